// The signed envelope of CA-management requests (checked with openssl cms)
// and the reply check over every outcome a reply can have.
#include "KypTestSupport.h"

#include "core/CaRequest.h"
#include "core/Format.h"
#include "core/KypDask.h"
#include "core/KypP7.h"

#include "dask/dask.h"
#include "kyp/md.h"
#include "kyp/oid.h"
#include "kyp/p7.h"
#include "kyp/pkey.h"
#include "resources/string_ids.h"

namespace {

// Any certificate with its RSA key in PEM, loaded through the library. The reply tests use it for
// the right signer as well as the wrong ones.
struct Credentials {
    Credentials(const std::string& certFile, const std::string& keyFile)
    {
        EXPECT_TRUE(cert.NewFile(certFile.c_str()));
        EXPECT_EQ(pkey_read_file(key.GetHandleRef(), KYP_KEY_RSA, KYP_FORMAT_PEM, keyFile.c_str()), KYP_OK);
    }
    Cx509cert cert;
    Cpkey key;
};

Bytes Sha256(const Bytes& bytes)
{
    md_ctx_t ctx = {};
    unsigned char out[KYP_MD_MAX_SIZE];
    uint32_t n = 0;
    EXPECT_EQ(md_init(&ctx, KYP_MD_SHA256), KYP_OK);
    md_update(&ctx, bytes.data(), bytes.size());
    md_final(&ctx, out, &n);
    // The buffer has room for the largest digest; only the n bytes that md_final reports are kept,
    // 32 for SHA-256.
    return Bytes(out, out + n);
}

// The response's bytes.
Bytes ResponseDer(int32_t type, int32_t result, const char* descr, const Bytes& answered)
{
    Cdask_res res;
    EXPECT_EQ(dask_res_new(res.GetHandleRef(), type), KYP_OK);
    dask_res_set_result(res.GetHandle(), result);
    // A null description leaves the field unset, which is a case of its own in the reply check.
    // The length is in bytes, not characters: "Brak uprawnień" has 14 characters but 15 bytes in
    // UTF-8.
    if (descr)
        dask_res_set_error_descr(res.GetHandle(), descr, static_cast<uint32_t>(strlen(descr)));
    // The digest ties a response to its request. It covers the whole signed envelope as sent, not
    // the bare request inside it.
    const Bytes digest = Sha256(answered);
    dask_res_set_request_digest(res.GetHandle(), digest.data(), static_cast<uint32_t>(digest.size()));
    Cbuffer encoded;
    encoded.Create();
    EXPECT_EQ(dask_res_write_buf(res.GetHandle(), encoded.GetHandle()), KYP_OK);
    return BytesOf(encoded);
}

// A server's reply: the response as PKCS#7 data, signed when a signer is given.
Bytes MakeReply(int32_t type, int32_t result, const char* descr, const Bytes& answered, Credentials* signer)
{
    const Bytes response = ResponseDer(type, result, descr, answered);
    Cbuffer encoded;
    encoded.Create();
    buffer_set(encoded.GetHandle(), response.data(), response.size());
    Cp7cinfo data;
    data.p7cinfo_new(KYP_OID_DATA);
    data.p7cinfo_set_data(encoded);
    Cbuffer out;
    out.Create();
    // Without a signer the plain data content-info is itself the reply, so its outer type is data
    // where the check wants signed data.
    if (!signer) {
        data.p7cinfo_write_buf(out);
        return BytesOf(out);
    }
    Cp7signed sd;
    sd.Create();
    // The signed-data object gets its digest algorithm and content first, then the signer, whose
    // signature depends on both.
    sd.p7signed_add_digest(KYP_MD_SHA256);
    sd.p7signed_set_content(data);
    Cattribs none;
    EXPECT_EQ(none.AddIntAttrib(1, KYP_OID_REQUEST_DECISION), 0);
    EXPECT_EQ(sd.p7signed_add_signer_ext(KYP_MD_SHA256, signer->cert, signer->key, none, 0), 0);
    sd.p7signed_add_cert(signer->cert);
    Cp7cinfo outer;
    // Signed data is only the inner structure; the reply on the wire is a content-info that names
    // the signed-data type and holds it.
    outer.p7cinfo_new(KYP_OID_SIGNED_DATA);
    outer.p7cinfo_set_content(sd);
    outer.p7cinfo_write_buf(out);
    return BytesOf(out);
}

// The server's signature over content of the given type (dotted), by openssl.
Bytes SignedAs(const Bytes& content, const std::string& contentType)
{
    Scratch scratch;
    EXPECT_FALSE(scratch.dir().empty());
    const std::string in = scratch("content.der"), out = scratch("signed.der");
    WriteBytes(in, content);
    // -nodetach embeds the content in the output, and -binary stops openssl from rewriting line
    // ends, which would change DER bytes. -econtent_type labels the content without looking at it,
    // so a response can be signed correctly and still claim to be of another type.
    Openssl({"cms", "-sign", "-binary", "-nodetach", "-outform", "DER", "-md", "sha256", "-econtent_type", contentType,
             "-signer", Pki().server_cert, "-inkey", Pki().server_key, "-in", in, "-out", out});
    return ReadBytes(out);
}

// The CRL id goes into the signed content, so requests with different ids give different envelopes
// and digests.
Bytes SignedCrlRequest(OperatorCredentials& op, int32_t crl)
{
    Cdask_req request;
    request.dask_req_new(DASK_REQ_PUBLISH_CRL);
    request.dask_req_set_crl_id(crl);
    carequest::Bytes sent;
    EXPECT_EQ(carequest::SignRequest(request, op.cert, op.key, sent), 0);
    return sent;
}

} // namespace

TEST(CaRequest, EnvelopeVerifiesWithOpensslAndCarriesTheRequest)
{
    RecordingStatus status;
    // Declared after the recorder, so the seam is released before the object it points to is
    // destroyed.
    ScopedSeam<IStatusTextSink> installed(status);
    OperatorCredentials op;
    Scratch scratch;
    Cdask_req request;
    request.dask_req_new(DASK_REQ_CREATE_CRL);
    request.dask_req_set_ca_id(1);
    carequest::Bytes sent;
    ASSERT_EQ(carequest::SignRequest(request, op.cert, op.key, sent), 0);

    const std::string p7 = scratch("request.p7"), content = scratch("content.der");
    WriteBytes(p7, sent);
    // An independent check of the envelope: the signer's chain must lead to the test CA. "-purpose
    // any" drops openssl's default demand for an e-mail signing certificate. The output file gets
    // the inner content alone, ready to be parsed as a request.
    Openssl({"cms", "-verify", "-inform", "DER", "-in", p7, "-CAfile", Pki().ca_cert, "-purpose", "any", "-out",
             content});
    const Bytes inner = ReadBytes(content);
    dask_req_t* read = nullptr;
    ASSERT_EQ(dask_req_new_mem(&read, inner.data(), static_cast<uint32_t>(inner.size())), KYP_OK);
    int32_t type = 0, ca = 0;
    dask_req_get_type(read, &type);
    dask_req_get_int(read, DASK_F_CA_ID, &ca);
    // The parsed request is a raw handle without a holder, so it is freed by hand, after both
    // values have been copied out.
    dask_req_free(&read);
    EXPECT_EQ(type, DASK_REQ_CREATE_CRL);
    EXPECT_EQ(ca, 1);
    const std::string printed = Openssl({"cms", "-cmsout", "-print", "-inform", "DER", "-in", p7});
    EXPECT_NE(printed.find("sha256"), std::string::npos);
    // Looks for the text anywhere in the list, so other status texts may come before or after it.
    EXPECT_NE(std::find(status.texts.begin(), status.texts.end(), QStringLiteral("Tworzenie bufora na zlecenie")),
              status.texts.end());
}

TEST(CaRequest, CaseDecisionSignsTheCaseContentWithTheDecision)
{
    OperatorCredentials op;
    Scratch scratch;
    Cbuffer bytes;
    bytes.Create();
    // The length is that of the text without its terminating zero.
    buffer_set(bytes.GetHandle(), "case content", 12);
    Cp7cinfo data;
    data.p7cinfo_new(KYP_OID_DATA);
    data.p7cinfo_set_data(bytes);
    Cbuffer written;
    written.Create();
    data.p7cinfo_write_buf(written);
    // SignCaseDecision takes an encoded content-info, not the bare text, so the twelve bytes are
    // wrapped first.
    const Bytes content = BytesOf(written);

    for (const bool accept : {true, false}) {
        carequest::Bytes sent;
        ASSERT_EQ(carequest::SignCaseDecision(content, accept, op.cert, op.key, sent), 0);
        const std::string p7 = scratch(accept ? "accept.p7" : "reject.p7"), out = scratch("out.bin");
        WriteBytes(p7, sent);
        Openssl({"cms", "-verify", "-inform", "DER", "-in", p7, "-CAfile", Pki().ca_cert, "-purpose", "any", "-out",
                 out});
        // In DER the twelve content bytes are the last of the content-info. Comparing with that
        // tail shows that the text itself was signed as the content, not the wrapper around it.
        EXPECT_EQ(ReadBytes(out), Bytes(content.end() - 12, content.end()));
        // The decision attribute: INTEGER 1 to accept, 0 to reject.
        const std::string printed = Openssl({"cms", "-cmsout", "-print", "-inform", "DER", "-in", p7});
        const size_t at = printed.find(oid_id_to_oid(KYP_OID_REQUEST_DECISION));
        ASSERT_NE(at, std::string::npos) << printed;
        // Only the 200 characters from the attribute's identifier on are searched, so an integer
        // elsewhere in the dump is less likely to pass for the decision.
        const std::string value = printed.substr(at, 200);
        EXPECT_NE(value.find(accept ? "INTEGER:1" : "INTEGER:0"), std::string::npos) << value;
    }
    // Content that is no content-info is not signed.
    carequest::Bytes sent;
    const Bytes garbage{1, 2, 3};
    EXPECT_EQ(carequest::SignCaseDecision(garbage, true, op.cert, op.key, sent), carequest::kException);
    // A failed call must leave the output empty, so that no partial envelope can be sent.
    EXPECT_TRUE(sent.empty());
}

TEST(CaRequest, ReplyCheckOverEveryOutcome)
{
    OperatorCredentials op;
    Credentials server(Pki().server_cert, Pki().server_key);
    Credentials other(Pki().other_server_cert, Pki().other_server_key);
    Credentials signedByOperator(Pki().operator_cert, Pki().operator_key);
    const Bytes sent = SignedCrlRequest(op, 7);
    // Its digest stands in the reply to "another request". That reply also carries the rejection
    // code 0x1A2B, yet kWrongReply is expected: the match with the request counts before the
    // server's verdict.
    const Bytes another = SignedCrlRequest(op, 8);
    // Were the envelopes equal, their digests would be too, and the row for another request would
    // test nothing.
    ASSERT_NE(sent, another);
    const QString name = QStringLiteral("generacji listy CRL");
    // The expected message is this text, the description and a period. The period comes even
    // without a description, so that message ends in "0x1A2B. .".
    const QString refused = QStringLiteral("Zlecenie generacji listy CRL zostało odrzucone. Błąd numer: 0x1A2B. ");
    const carequest::ReplyTexts runTexts{IDS_NEW_ACCOUNT_READING_REPLY, IDS_NEW_ACCOUNT_REPLY_WRONG_TYPE};
    carequest::ReplyTexts lineTexts = carequest::kGenericReplyTexts;
    // With this line set, a wrong content type also gives back an error text that names the type
    // found. The generic texts leave the error empty in the other wrong-reply rows.
    lineTexts.wrongTypeLine = IDS_RUN_WRONG_P7_TYPE_LINE;
    const Bytes response = ResponseDer(DASK_REQ_PUBLISH_CRL, 0, nullptr, sent);

    // Only a rejection by the server puts up a message box. Replies that are malformed, unsigned,
    // wrongly signed or meant for another request differ in their result and mostly in their
    // status text, and must leave seen false.
    struct Case {
        const char* what;
        Bytes reply;
        int32_t result;
        bool seen;
        QString message; // given back, and shown when seen; empty: none
        const char* status; // the last status text; null: not checked
        // Rows that stop before this member use the generic texts.
        const carequest::ReplyTexts* texts = &carequest::kGenericReplyTexts;
    } cases[] = {
        {"accepted", MakeReply(DASK_REQ_PUBLISH_CRL, 0, nullptr, sent, &server), 0, false, {}, nullptr},
        {"rejected with a description", MakeReply(DASK_REQ_PUBLISH_CRL, 0x1A2B, "Brak uprawnień", sent, &server),
         0x1A2B, true, refused + QStringLiteral("Brak uprawnień."), nullptr},
        {"rejected without a description", MakeReply(DASK_REQ_PUBLISH_CRL, 0x1A2B, nullptr, sent, &server), 0x1A2B,
         true, refused + QStringLiteral("."), nullptr},
        {"another type", MakeReply(DASK_REQ_CREATE_CRL, 0, nullptr, sent, &server), carequest::kWrongReply, false, {},
         "Odpowiedź nie jest oczekiwanego typu"},
        {"garbage", Bytes{0x30, 0x03, 0x02, 0x01}, KYP_ERR_DECODE, false, {}, nullptr},
        {"unsigned", MakeReply(DASK_REQ_PUBLISH_CRL, 0, nullptr, sent, nullptr), carequest::kWrongReply, false, {},
         "Odpowiedź PKCS#7 nie jest oczekiwanego typu."},
        {"signed by another key", MakeReply(DASK_REQ_PUBLISH_CRL, 0, nullptr, sent, &other), KYP_ERR_VERIFY, false,
         {}, "Odpowiedź nie jest podpisana przez serwer."},
        {"signed by the operator", MakeReply(DASK_REQ_PUBLISH_CRL, 0, nullptr, sent, &signedByOperator),
         KYP_ERR_VERIFY, false, {}, nullptr},
        {"the answer to another request", MakeReply(DASK_REQ_PUBLISH_CRL, 0x1A2B, "x", another, &server),
         carequest::kWrongReply, false, {}, "Odpowiedź nie dotyczy wysłanego zlecenia."},
        {"unsigned, told with the caller's texts", MakeReply(DASK_REQ_PUBLISH_CRL, 0, nullptr, sent, nullptr),
         carequest::kWrongReply, false, {}, "Odpowiedź P7 nie jest oczekiwanego typu", &runTexts},
        {"signed, its content no data, told with the type found", SignedAs(response, "1.2.840.113549.1.7.3"),
         carequest::kWrongReply, false, FormatRes(IDS_RUN_WRONG_P7_TYPE_LINE, uint32_t{KYP_OID_ENVELOPED_DATA}),
         "Odpowiedź PKCS#7 nie jest oczekiwanego typu.", &lineTexts},
        {"signed data as openssl writes it", SignedAs(response, "1.2.840.113549.1.7.1"), 0, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStatus status;
        ScopedSeam<IStatusTextSink> installed(status);
        // A fresh script for each row: where no box is expected the queue stays empty, and a box
        // that appears fails the test.
        core_test::Script script;
        if (c.seen)
            script.MessageBox(IDOK, c.message, MB_OK);
        Cp7cinfo cinfo;
        Cdask_res res;
        // Starts as true, so the rows that expect false prove that the call clears it.
        bool seen = true;
        QString error;
        // The braces hold what the reply is checked against: the certificate that must have signed
        // it and the exact request bytes it must answer.
        EXPECT_EQ(Request_CheckReply(c.reply.data(), static_cast<uint32_t>(c.reply.size()), cinfo, res,
                                     DASK_REQ_PUBLISH_CRL, name, seen, error, {server.cert, sent}, *c.texts),
                  c.result);
        EXPECT_EQ(seen, c.seen);
        EXPECT_EQ(error, c.message);
        // Reports a missing box while the row's name is still in the trace.
        script.CheckDone();
        if (c.status) {
            ASSERT_FALSE(status.texts.empty());
            // Compares the last text only, as progress texts may come before it.
            EXPECT_EQ(status.texts.back(), QString::fromUtf8(c.status));
        }
    }
}
