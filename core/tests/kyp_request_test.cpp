// CA-management requests signed through the wrappers, replies read through
// them, and PKCS#10 requests; checked with openssl cms and openssl req.
#include "KypTestSupport.h"

#include "core/KypDask.h"
#include "core/KypP7.h"

#include "dask/dask.h"
#include "kyp/mem.h"
#include "kyp/p10.h"
#include "kyp/p7.h"

namespace {

// An extension through the wrappers: basicConstraints (empty SEQUENCE),
// made critical afterwards.
void AddBasicConstraints(Cextensions& list)
{
    Cextension ext;
    // The length is given explicitly because the second byte is 0, where a C string would end.
    buffer_t* value = buffer_new_mem("\x30\x00", 2);
    ASSERT_EQ(extension_new_id(ext.GetHandleRef(), KYP_OID_BASIC_CONSTRAINTS, 0, value), KYP_OK);
    // The buffer still belongs to this function after extension_new_id, so it is freed here.
    buffer_free(&value);
    ext.SetCritical(1);
    // AddExt takes the extension over and leaves ext empty, so the critical flag has to be set
    // before this.
    list.AddExt(ext);
    EXPECT_FALSE(ext.IsSet());
}

// Made on first use and then shared by the tests, which saves repeated RSA generation. A caller
// must not release it: the next call would make a different key, and signatures made before would
// no longer verify with it.
Cpkey& SubscriberKey()
{
    static Cpkey key;
    if (!key.IsSet()) {
        EXPECT_TRUE(key.GenerateInSoftware(kKeyAlgRsa, 2048, 65537, {}, nullptr));
    }
    return key;
}

// The request's encoding signed as the program sends it.
Bytes SignRequest(const Cbuffer& request, OperatorCredentials& op)
{
    // The layers are built from the inside out: the request becomes a data content, this goes into
    // the signed data, and that into the outer content info, which is written as bytes. Handing
    // data and sd over leaves their wrappers empty.
    Cp7cinfo data;
    data.p7cinfo_new(KYP_OID_DATA);
    data.p7cinfo_set_data(request);
    Cp7signed sd;
    sd.Create();
    sd.p7signed_set_version(2);
    sd.p7signed_add_digest(KYP_MD_SHA256);
    sd.p7signed_set_content(data);
    EXPECT_FALSE(data.IsSet());
    Cattribs attributes;
    // Added before signing, so that the signer's entry carries the decision along with the
    // signature.
    EXPECT_EQ(attributes.AddIntAttrib(1, KYP_OID_REQUEST_DECISION), 0);
    EXPECT_EQ(sd.p7signed_add_signer_ext(KYP_MD_SHA256, op.cert, op.key, attributes, 0), 0);
    // With the operator's certificate inside the message, openssl finds the signer without being
    // given it separately.
    sd.p7signed_add_cert(op.cert);
    Cp7cinfo outer;
    outer.p7cinfo_new(KYP_OID_SIGNED_DATA);
    outer.p7cinfo_set_content(sd);
    EXPECT_FALSE(sd.IsSet());
    Cbuffer out;
    out.Create();
    outer.p7cinfo_write_buf(out);
    return BytesOf(out);
}

} // namespace

TEST(KypRequests, SignedCreateCertRequestVerifiesWithOpenssl)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    OperatorCredentials op;
    Scratch scratch;

    Cdask_req request;
    request.dask_req_new(DASK_REQ_CREATE_CERT);
    Cdistname subject;
    subject.Create();
    AddRdns(subject, {{KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, "Jan Kowalski"}});
    request.dask_req_set_subject(subject);
    // The subject is handed over and its wrapper left empty, as are the extensions below. The
    // public key stays with its wrapper, since other tests share it.
    EXPECT_FALSE(subject.IsSet());
    Cextensions extensions;
    extensions.Create();
    AddBasicConstraints(extensions);
    request.dask_req_set_extensions(extensions);
    EXPECT_FALSE(extensions.IsSet());
    request.dask_req_set_pubkey(SubscriberKey());
    EXPECT_TRUE(SubscriberKey().IsSet());
    request.dask_req_set_client_id(17);
    request.dask_req_set_policy_id(3);
    request.dask_req_set_key_validity_str("20250101000000Z", "20270101000000Z");
    request.dask_req_set_cert_validity_str("20250101000000Z", "20260101000000Z");
    request.dask_req_set_publish_accept(1);
    Cbuffer encoded;
    encoded.Create();
    request.dask_req_write_buf(encoded);

    const std::string p7 = scratch("request.p7"), content = scratch("content.der");
    WriteBytes(p7, SignRequest(encoded, op));
    // Purpose "any" keeps openssl from rejecting the operator's certificate for not being meant
    // for S/MIME. The signed content goes to a file of its own.
    Openssl({"cms", "-verify", "-inform", "DER", "-in", p7, "-CAfile", Pki().ca_cert, "-purpose", "any", "-out",
             content});
    const Bytes signedContent = ReadBytes(content);
    EXPECT_EQ(signedContent, BytesOf(encoded));
    // The signer's attributes carry the operator's decision.
    const std::string printed = Openssl({"cms", "-cmsout", "-print", "-inform", "DER", "-in", p7});
    EXPECT_NE(printed.find(oid_id_to_oid(KYP_OID_REQUEST_DECISION)), std::string::npos) << printed;

    dask_req_t* read = nullptr;
    // Parsed from the content openssl extracted, not from the buffer written earlier, so the
    // fields are checked after the whole way through the signature.
    ASSERT_EQ(dask_req_new_mem(&read, signedContent.data(), static_cast<uint32_t>(signedContent.size())), KYP_OK);
    int32_t type = 0, client = 0;
    EXPECT_EQ(dask_req_get_type(read, &type), KYP_OK);
    EXPECT_EQ(type, DASK_REQ_CREATE_CERT);
    EXPECT_EQ(dask_req_get_int(read, DASK_F_CLIENT_ID, &client), KYP_OK);
    EXPECT_EQ(client, 17);
    dask_req_free(&read);

    EXPECT_EQ(status.texts.front(), QStringLiteral("Tworzenie nowego zlecenia"));
    // Only the presence of these texts is checked, not their order; the first text alone has a
    // fixed place.
    for (const char* text : {"Dodanie do zlecenia podmiotu", "Tworzenie nowego podpisanego zlecenia P7",
                             "Tworzenie podpisu operatora", "Zapisywanie obiektu P7 INFO do strumienia"})
        EXPECT_NE(std::find(status.texts.begin(), status.texts.end(), QString::fromUtf8(text)), status.texts.end())
            << text;
}

TEST(KypRequests, SharedSubjectExtensionsAndContentStayWithTheirWrappers)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    Cdistname subject;
    subject.Create();
    AddRdns(subject, {{KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, "A"}});
    Cextensions extensions;
    extensions.Create();
    AddBasicConstraints(extensions);
    for (int entry = 0; entry < 2; ++entry) {
        // The owner's Release runs before destruction; a forgotten one must not free the shared objects either.
        Cdask_req request;
        request.dask_req_new(DASK_REQ_CREATE_CERT);
        // Both flags have to be on before the objects are set, because the setters otherwise empty
        // the two wrappers.
        request.SetKeepSubject(true);
        request.SetKeepExtensions(true);
        request.dask_req_set_subject(subject);
        request.dask_req_set_extensions(extensions);
        request.dask_req_set_pubkey(SubscriberKey());
        // The first pass releases explicitly, the second leaves it to the destructor.
        if (entry == 0)
            request.Release();
    }
    // Both requests are gone by now, so one that had freed or changed the shared objects would
    // show in these reads.
    EXPECT_EQ(subject.GetLength(), 1);
    EXPECT_EQ(extensions_get_length(extensions.GetHandle()), 1);
    EXPECT_TRUE(SubscriberKey().IsSet());

    Cp7signed sd;
    sd.Create();
    sd.SetKeep(true);
    Cp7cinfo outer;
    outer.p7cinfo_new(KYP_OID_SIGNED_DATA);
    // Remembered to show that the wrapper still has the same object after the hand-over. Without
    // SetKeep it would be empty, as in SignRequest.
    p7signed_t* held = sd.GetHandle();
    outer.p7cinfo_set_content(sd);
    EXPECT_EQ(sd.GetHandle(), held);
    EXPECT_TRUE(outer.IsContentShared());
    outer.Release();
    EXPECT_FALSE(outer.IsSet());
    sd.p7signed_set_version(2);  // still alive
}

TEST(KypRequests, EmptyNamesAndListsChangeNothing)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    Cdask_req request;
    request.dask_req_new(DASK_REQ_CREATE_CERT);
    status.texts.clear();
    Cdistname empty;
    empty.Create();
    // Cleared again, so that texts from the set-up cannot count against the calls under test.
    status.texts.clear();
    request.dask_req_set_subject(empty);
    // Never created, whereas empty above is created but has no names. Both cases are passed over
    // without a status text, and empty keeps its object.
    Cextensions none;
    request.dask_req_set_extensions(none);
    Cp10req p10;
    p10.AddExtensionRequest(none);
    EXPECT_TRUE(status.texts.empty());
    EXPECT_TRUE(empty.IsSet());

    request.dask_req_set_cert_validity_str("20250101000000Z", "20260101000000Z");
    // A null identifier of length 0 is not passed over like the empty lists above: it still writes
    // its status text.
    request.dask_req_set_key_id(nullptr, 0);
    EXPECT_EQ(status.texts, (std::vector<QString>{QStringLiteral("Dodanie do zlecenia czasu ważności klucza"),
                                                  QStringLiteral("Dodanie do zelecenia ID klucza urzędu ")}));
}

TEST(KypRequests, FailedRequestHandOverShowsTheFunctionAndKeepsTheRequest)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    Cdask_req request;  // no request object: the library refuses with 0x2501
    Cp10req p10;
    p10.Create();
    EXPECT_THROW(request.dask_req_set_cert_request(p10), RovAPIException);
    // Compared exactly, including the two spaces before the code.
    EXPECT_EQ(status.texts.back(), QStringLiteral("Funkcja 'dask_req_set_cert_request' zakończyła się błędem  0x2501"));
    // Ownership passes only on success, so the wrapper must still hold its request after the
    // exception.
    EXPECT_TRUE(p10.IsSet());
    EXPECT_EQ(request.GetLastResult(), 0x2501);
}

TEST(KypRequests, ReplyGivesItsFieldsCertificateAndWrappedKey)
{
    const auto& p = Pki();
    const Bytes secret{1, 2, 3, 4, 5};
    // Longer than the 511 characters that GetErrorDescr is expected to return, so the cut shows.
    const std::string longText(600, 'x');
    // Builds an encoded reply, with or without a wrapped key, inside a plain data content info. It
    // is unsigned, so reading needs no verification.
    auto reply = [&](bool withKey) {
        dask_res_t* res = nullptr;
        EXPECT_EQ(dask_res_new(&res, DASK_REQ_CREATE_CERT), KYP_OK);
        dask_res_set_result(res, 0);
        dask_res_set_cert_id(res, 77);
        dask_res_set_request_id(res, 5);
        dask_res_set_error_descr(res, longText.data(), static_cast<uint32_t>(longText.size()));
        x509cert_t* cert = nullptr;
        EXPECT_EQ(x509cert_new_file(&cert, KYP_FORMAT_PEM, p.server_cert.c_str()), KYP_OK);
        dask_res_set_cert(res, cert);
        if (withKey) {
            p7env_t* env = nullptr;
            p7cinfo_t* wrapped = nullptr;
            p7env_new(&env);
            // Encrypted for the certificate the reply carries, so the server's private key can
            // open it further down.
            EXPECT_EQ(p7env_encrypt_data(env, cert, KYP_CIPHER_AES256_CBC, secret.data(), 5), KYP_OK);
            p7cinfo_new(&wrapped, KYP_OID_DATA);
            // Setting the content also replaces the data type given at creation: the reader below
            // finds enveloped data.
            p7cinfo_set_content(wrapped, KYP_OID_ENVELOPED_DATA, env);
            dask_res_set_wrapped_key(res, wrapped);
        }
        Cbuffer der;
        der.Create();
        EXPECT_EQ(dask_res_write_buf(res, der.GetHandle()), KYP_OK);
        dask_res_free(&res);
        Cp7cinfo info;
        info.p7cinfo_new(KYP_OID_DATA);
        info.p7cinfo_set_data(der);
        Cbuffer out;
        out.Create();
        info.p7cinfo_write_buf(out);
        return BytesOf(out);
    };

    const Bytes bytes = reply(true);
    Cp7cinfo info;
    info.p7cinfo_new_mem(KYP_FORMAT_DER, bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(info.p7cinfo_get_type_id(), KYP_OID_DATA);
    Cdask_res res;
    // The way back: the bytes were read as a content info, and the reply is now parsed from its
    // content.
    res.dask_res_new_mem(info);
    EXPECT_EQ(res.dask_res_get_type(), DASK_REQ_CREATE_CERT);
    EXPECT_EQ(res.dask_res_get_result(), 0);
    EXPECT_EQ(res.dask_res_get_cert_id(), 77);
    EXPECT_EQ(res.dask_res_get_request_id(), 5);
    EXPECT_EQ(std::string(res.GetErrorDescr()), longText.substr(0, 511));
    // The reply was built without a CRL identifier, and asking for it throws.
    EXPECT_THROW(res.dask_res_get_crl_id(), RovAPIException);

    Cx509cert cert, expected;
    cert.dask_res_get_cert(res);
    ASSERT_TRUE(expected.NewFile(p.server_cert.c_str()));
    EXPECT_EQ(x509cert_cmp(cert.GetHandle(), expected.GetHandle()), KYP_OK);

    CWrappedKey wrapped;
    wrapped.dask_res_get_wrapped_key(res);
    EXPECT_EQ(wrapped.p7cinfo_get_type_id(), KYP_OID_ENVELOPED_DATA);
    Cp7env env;
    env.TakeContent(wrapped);
    Cpkey serverKey;
    ASSERT_EQ(pkey_read_file(serverKey.GetHandleRef(), KYP_KEY_RSA, KYP_FORMAT_PEM, p.server_key.c_str()), KYP_OK);
    unsigned char* opened = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(p7env_decrypt_data(env.GetHandle(), cert.GetHandle(), serverKey.GetHandle(), &opened, &length), KYP_OK);
    EXPECT_EQ(Bytes(opened, opened + length), secret);
    // The library allocated the decrypted bytes, so they go back through its own release function
    // once compared.
    kyp_rel_free(opened);

    const Bytes withoutKey = reply(false);
    Cp7cinfo info2;
    info2.p7cinfo_new_mem(KYP_FORMAT_DER, withoutKey.data(), static_cast<uint32_t>(withoutKey.size()));
    Cdask_res res2;
    res2.dask_res_new_mem(info2);
    CWrappedKey none;
    // A missing wrapped key is a normal reply, unlike the missing CRL identifier: no exception, an
    // empty wrapper, and KYP_ERR_ABSENT as the last result to tell the case apart.
    EXPECT_NO_THROW(none.dask_res_get_wrapped_key(res2));
    EXPECT_FALSE(none.IsSet());
    EXPECT_EQ(none.GetLastResult(), KYP_ERR_ABSENT);
}

TEST(KypRequests, BuiltPkcs10PassesOpensslReqVerify)
{
    RecordingStatus status;
    ScopedSeam<IStatusTextSink> installed(status);
    Scratch scratch;
    Cp10req request;
    request.Create();
    EXPECT_EQ(status.texts, std::vector<QString>{QStringLiteral("Trwa tworzenie nowego wniosku")});
    request.p10req_set_version(0);
    Cdistname subject;
    subject.Create();
    AddRdns(subject, {{KYP_OID_COUNTRY_NAME, KYP_ASN1_PRINTABLESTRING, "PL"},
                      {KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, "Zażółć Gęślą"}});
    request.p10req_set_subject_obj(subject);
    // Unlike dask_req_set_subject, this setter leaves the subject with its wrapper.
    EXPECT_TRUE(subject.IsSet());
    request.p10req_set_rsa_pubkey(SubscriberKey());
    Cextensions extensions;
    extensions.Create();
    AddBasicConstraints(extensions);
    request.AddExtensionRequest(extensions);
    EXPECT_FALSE(extensions.IsSet());
    // Signing comes after version, subject, key and extensions because a PKCS#10 signature covers
    // them; changing one afterwards would make it invalid.
    request.p10req_rsa_sign(KYP_MD_SHA256, SubscriberKey());
    request.p10req_verify(SubscriberKey());

    const std::string path = scratch("request.pem");
    ASSERT_EQ(p10req_write_file(request.GetHandle(), KYP_FORMAT_PEM, path.c_str()), KYP_OK);
    const std::string text =
        Openssl({"req", "-verify", "-noout", "-text", "-nameopt", "utf8,sep_comma_plus_space", "-in", path});
    // The utf8 name option keeps openssl from escaping the Polish letters, so they can be searched
    // for as written.
    EXPECT_NE(text.find("C=PL, CN=Zażółć Gęślą"), std::string::npos) << text;
    EXPECT_NE(text.find("X509v3 Basic Constraints: critical"), std::string::npos) << text;

    Cp10req read;
    read.p10req_new_fileA(path.c_str());
    read.p10req_verify(SubscriberKey());
    try {
        // read holds a good request at this point, so the final check shows that a failed load
        // also drops the old one.
        read.p10req_new_file(QString::fromStdString(scratch("missing.pem")));
        FAIL() << "no exception";
    } catch (const RovAPIException& e) {
        EXPECT_EQ(e.GetFunctionName(), QStringLiteral("p10req_new_file"));
        EXPECT_EQ(e.GetResultCode(), KYP_ERR_FILE_OPEN);
    }
    EXPECT_FALSE(read.IsSet());
}
