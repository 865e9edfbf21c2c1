// PKCS#7 signed and enveloped data checked with openssl cms, read back,
// and reused the way a batch reuses them.
#include "own.h"
#include "pki_support.h"

#include "kyp/mem.h"
#include "kyp/oid.h"
#include "kyp/p7.h"

using namespace pkitest;
using namespace kyptest;

namespace {

using Cinfo = Own<p7cinfo_t, p7cinfo_free>;
using Signed = Own<p7signed_t, p7signed_free>;

// The signed attribute set of a request: the decision INTEGER 1.
attribs_t* Decision(long value)
{
    attribs_t* set = nullptr;
    attrib_t* attr = nullptr;
    asn1_str_t* num = nullptr;
    EXPECT_EQ(attribs_new(&set), KYP_OK);
    EXPECT_EQ(attrib_new(&attr, 0), KYP_OK);
    EXPECT_EQ(asn1_int_new_long(&num, KYP_ASN1_INTEGER, value), KYP_OK);
    EXPECT_EQ(attrib_set_value_obj(attr, KYP_OID_REQUEST_DECISION, num), KYP_OK);
    // The number belongs to the attribute and the attribute to the set, so the caller frees only
    // the set.
    EXPECT_EQ(attribs_add_attr(set, attr), KYP_OK);
    return set;
}

// The sequence of a signed request: data, signed data, outer content-info.
Bytes SignedBytes(const Bytes& payload, const Credential& signer)
{
    // These two stay raw pointers because each is handed on: the data to the signed data, and that
    // to the outer content-info, whose holder frees them all.
    p7cinfo_t* data = nullptr;
    p7signed_t* sd = nullptr;
    EXPECT_EQ(p7cinfo_new(&data, KYP_OID_DATA), KYP_OK);
    EXPECT_EQ(p7cinfo_set_data(data, payload.data(), static_cast<uint32_t>(payload.size())), KYP_OK);
    EXPECT_EQ(p7signed_new(&sd), KYP_OK);
    EXPECT_EQ(p7signed_set_version(sd, 2), KYP_OK);
    EXPECT_EQ(p7signed_add_digest(sd, KYP_MD_SHA256), KYP_OK);
    EXPECT_EQ(p7signed_set_content(sd, data), KYP_OK);
    // The signer call does not take over the attribute set, so the set keeps its own holder here.
    Own<attribs_t, attribs_free> attrs(Decision(1));
    EXPECT_EQ(p7signed_add_signer_ext(sd, KYP_MD_SHA256, signer.cert(), signer.key(), attrs, 0), KYP_OK);
    // The message has to carry the signer's certificate, because CmsVerify gives openssl only the
    // CA certificate to check against.
    EXPECT_EQ(p7signed_add_cert(sd, signer.cert()), KYP_OK);
    Cinfo outer;
    EXPECT_EQ(p7cinfo_new(&outer, KYP_OID_SIGNED_DATA), KYP_OK);
    EXPECT_EQ(p7cinfo_set_content(outer, KYP_OID_SIGNED_DATA, sd), KYP_OK);
    Buffer out(buffer_new());
    // Signing happens during this write, over whatever content is linked at that moment. That is
    // why the batch test can add its signer once and still get a valid signature for each entry.
    EXPECT_EQ(p7cinfo_write_buf(outer, KYP_FORMAT_DER, out), KYP_OK);
    return BytesOf(out);
}

// openssl cms -verify against the test CA; the content it gives out.
int CmsVerify(const Bytes& der, Bytes* content)
{
    Scratch scratch;
    WriteBytes(scratch("sd.der"), der);
    // Without "-purpose any" openssl would demand a certificate fit for S/MIME signing, and
    // without "-binary" it could convert line endings in the content.
    const int rc = Openssl({"cms", "-verify", "-inform", "DER", "-in", scratch("sd.der"), "-CAfile", Pki().ca_cert,
                            "-purpose", "any", "-binary", "-out", scratch("content")});
    *content = ReadBytes(scratch("content"));
    return rc;
}

TEST(P7signed, VerifiesWithOpensslForFileAndTokenKeys)
{
    // The zero byte and the 0xFF catch any step that treats the content as zero-terminated text.
    const Bytes payload{0x30, 0x03, 0x02, 0x01, 0x05, 0x00, 0xFF};
    for (Source source : {Source::File, Source::Token, Source::Pkcs12}) {
        SCOPED_TRACE(Name(source));
        Credential signer(source, false);
        ASSERT_EQ(signer.result(), KYP_OK);
        const Bytes der = SignedBytes(payload, signer);
        Bytes content;
        EXPECT_EQ(CmsVerify(der, &content), 0);
        EXPECT_EQ(content, payload);
        Scratch scratch;
        WriteBytes(scratch("sd.der"), der);
        std::string printed;
        ASSERT_EQ(Openssl({"cms", "-cmsout", "-print", "-inform", "DER", "-in", scratch("sd.der")}, &printed), 0);
        // openssl's dump must show the signed attribute's identifier, and below it the value that
        // SignedBytes sets through Decision(1).
        EXPECT_NE(printed.find("2.25.27537041920770452820244589530640856004.1"), std::string::npos) << printed;
        EXPECT_NE(printed.find("INTEGER:1"), std::string::npos) << printed;
    }
}

TEST(P7signed, ReadsBackAndVerifiesAgainstAStore)
{
    Credential signer(Source::File, false);
    const Bytes payload{'d', 'a', 's', 'k'};
    // Not const, because one byte of it is changed further down.
    Bytes der = SignedBytes(payload, signer);
    Own<x509store_t, x509store_free> store;
    ASSERT_EQ(x509store_new(&store, 1), KYP_OK);
    ASSERT_EQ(x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, Pki().ca_cert.c_str()), KYP_OK);

    Cinfo read;
    ASSERT_EQ(p7cinfo_new_mem(&read, KYP_FORMAT_DER, der.data(), static_cast<uint32_t>(der.size())), KYP_OK);
    int type = 0;
    ASSERT_EQ(p7cinfo_get_type_id(read, &type), KYP_OK);
    ASSERT_EQ(type, KYP_OID_SIGNED_DATA);
    void* content = nullptr;
    ASSERT_EQ(p7cinfo_get_content(read, &content), KYP_OK);
    // The signed data still belongs to read and must not be freed here; it stays in use until the
    // last check of this test.
    auto* sd = static_cast<p7signed_t*>(content);
    EXPECT_EQ(p7signed_verify(sd, store), KYP_OK);
    p7cinfo_t* inner = nullptr;
    ASSERT_EQ(p7signed_get_content(sd, &inner), KYP_OK);
    EXPECT_EQ(Bytes(p7cinfo_get_data_str(inner), p7cinfo_get_data_str(inner) + p7cinfo_get_data_length(inner)),
              payload);
    Own<x509cert_t, x509cert_free> cert;
    // The certificate, unlike the content above, comes back as an object for the caller to free.
    ASSERT_EQ(p7signed_get_signer_cert(sd, &cert), KYP_OK);
    EXPECT_EQ(x509cert_cmp(cert, signer.cert()), KYP_OK);
    // Written again unchanged.
    Buffer again(buffer_new());
    ASSERT_EQ(p7cinfo_write_buf(read, KYP_FORMAT_DER, again), KYP_OK);
    // Writing a message that was read must keep its signature and not make a new one, so the bytes
    // have to be identical.
    EXPECT_EQ(BytesOf(again), der);

    // A changed content byte or a store without the CA fails.
    const size_t at = std::search(der.begin(), der.end(), payload.begin(), payload.end()) - der.begin();
    // If the payload were not found, at would equal the size and the next line would write past
    // the end.
    ASSERT_LT(at, der.size());
    // Flipping the lowest bit turns 'd' into 'e' and leaves all lengths intact, so the message
    // still decodes and the failure has to come from the signature check.
    der[at] ^= 1;
    Cinfo tampered;
    ASSERT_EQ(p7cinfo_new_mem(&tampered, KYP_FORMAT_DER, der.data(), static_cast<uint32_t>(der.size())), KYP_OK);
    ASSERT_EQ(p7cinfo_get_content(tampered, &content), KYP_OK);
    EXPECT_EQ(p7signed_verify(static_cast<p7signed_t*>(content), store), KYP_ERR_VERIFY);
    Own<x509store_t, x509store_free> other;
    ASSERT_EQ(x509store_new(&other, 1), KYP_OK);
    ASSERT_EQ(x509store_add_ca_cert_file(other, KYP_FORMAT_PEM, Pki().other_ca_cert.c_str()), KYP_OK);
    // The unchanged message is used here, so the missing CA is the only reason left for the
    // failure.
    EXPECT_EQ(p7signed_verify(sd, other), KYP_ERR_VERIFY);
}

TEST(P7signed, SharedObjectsSignOneBatchEntryAfterAnother)
{
    Credential signer(Source::File, false);
    // The run keeps the data content-info and the signed data and only
    // unlinks them from their receivers between entries.
    Cinfo data, outer;
    Signed sd;
    ASSERT_EQ(p7cinfo_new(&data, KYP_OID_DATA), KYP_OK);
    ASSERT_EQ(p7signed_new(&sd), KYP_OK);
    ASSERT_EQ(p7cinfo_new(&outer, KYP_OID_SIGNED_DATA), KYP_OK);
    Own<attribs_t, attribs_free> attrs(Decision(1));
    // The signer and the certificate are added once, before there is any content, and serve both
    // entries.
    ASSERT_EQ(p7signed_add_signer_ext(sd, KYP_MD_SHA256, signer.cert(), signer.key(), attrs, 0), KYP_OK);
    ASSERT_EQ(p7signed_add_cert(sd, signer.cert()), KYP_OK);
    for (const Bytes& entry : {Bytes{1, 2, 3}, Bytes{4, 5, 6, 7}}) {
        // The links are cut before the old payload is freed, so no receiver refers to data that is
        // being replaced. In the first round nothing is linked yet and the calls have no effect.
        p7signed_unlink_content(sd);
        p7cinfo_unlink_content(outer);
        // Only the payload is dropped: the content-info itself stays and takes the next entry's
        // bytes.
        p7cinfo_free_buffer(data);
        ASSERT_EQ(p7cinfo_set_data(data, entry.data(), static_cast<uint32_t>(entry.size())), KYP_OK);
        ASSERT_EQ(p7signed_set_content(sd, data), KYP_OK);
        ASSERT_EQ(p7cinfo_set_content(outer, KYP_OID_SIGNED_DATA, sd), KYP_OK);
        Buffer out(buffer_new());
        ASSERT_EQ(p7cinfo_write_buf(outer, KYP_FORMAT_DER, out), KYP_OK);
        Bytes content;
        EXPECT_EQ(CmsVerify(BytesOf(out), &content), 0);
        EXPECT_EQ(content, entry);
    }
    // All three objects have their own holders. Left linked, the outer one would free the signed
    // data, and that the content, a second time when the holders go.
    p7signed_unlink_content(sd);
    p7cinfo_unlink_content(outer);
}

TEST(P7signed, RefusesAKeyOfAnotherCertificate)
{
    Credential op(Source::File, false), term(Source::File, true);
    Signed sd;
    ASSERT_EQ(p7signed_new(&sd), KYP_OK);
    // The certificate is one credential's and the key the other's, so the pair is refused when the
    // signer is added, before anything is signed.
    EXPECT_EQ(p7signed_add_signer_ext(sd, KYP_MD_SHA256, op.cert(), term.key(), nullptr, 0), KYP_ERR_KEY_MISMATCH);
    EXPECT_EQ(p7signed_add_signer_ext(sd, 99, op.cert(), op.key(), nullptr, 0), KYP_ERR_UNSUPPORTED);
    // Nothing to sign: no content.
    Cinfo outer;
    ASSERT_EQ(p7cinfo_new(&outer, KYP_OID_SIGNED_DATA), KYP_OK);
    ASSERT_EQ(p7cinfo_set_content(outer, KYP_OID_SIGNED_DATA, sd.release()), KYP_OK);
    Buffer out(buffer_new());
    // The missing content shows only at the write, since that is where the signature would be
    // made. Linking the empty signed data into the outer object succeeds.
    EXPECT_EQ(p7cinfo_write_buf(outer, KYP_FORMAT_DER, out), KYP_ERR_ENCODE);
}

TEST(P7env, EnvelopedKeyOpensWithOpensslAndOnTheToken)
{
    const auto& p = Pki();
    // 300 bytes make 18 full AES blocks of 16 and 12 bytes over, so a correct result also shows
    // that the padding is added and removed.
    const Bytes secret(300, 0x5A);
    Credential op(Source::File, false);
    p7env_t* env = nullptr;
    ASSERT_EQ(p7env_new(&env), KYP_OK);
    // Encrypting needs only the recipient's certificate; the private key comes in when the
    // envelope is opened.
    ASSERT_EQ(p7env_encrypt_data(env, op.cert(), KYP_CIPHER_AES256_CBC, secret.data(),
                                 static_cast<uint32_t>(secret.size())),
              KYP_OK);
    Cinfo ci;
    ASSERT_EQ(p7cinfo_new(&ci, KYP_OID_DATA), KYP_OK);
    // Setting the content also sets the type: ci was created as plain data and becomes enveloped
    // data here. It takes over env as well.
    ASSERT_EQ(p7cinfo_set_content(ci, KYP_OID_ENVELOPED_DATA, env), KYP_OK);
    Buffer der(buffer_new());
    ASSERT_EQ(p7cinfo_write_buf(ci, KYP_FORMAT_DER, der), KYP_OK);

    Scratch scratch;
    WriteBytes(scratch("env.der"), BytesOf(der));
    std::string printed;
    ASSERT_EQ(Openssl({"cms", "-cmsout", "-print", "-inform", "DER", "-in", scratch("env.der")}, &printed), 0);
    EXPECT_NE(printed.find("aes-256-cbc"), std::string::npos);
    ASSERT_EQ(Openssl({"cms", "-decrypt", "-inform", "DER", "-in", scratch("env.der"), "-recip", p.operator_cert,
                       "-inkey", p.operator_key, "-binary", "-out", scratch("plain")}),
              0);
    EXPECT_EQ(ReadBytes(scratch("plain")), secret);

    Credential token(Source::Token, false), other(Source::File, true);
    ASSERT_EQ(token.result(), KYP_OK);
    Cinfo read;
    ASSERT_EQ(p7cinfo_new_mem(&read, KYP_FORMAT_DER, buffer_data(der), static_cast<uint32_t>(buffer_size(der))),
              KYP_OK);
    void* content = nullptr;
    ASSERT_EQ(p7cinfo_get_content(read, &content), KYP_OK);
    Own<p7env_t, p7env_free> opened(static_cast<p7env_t*>(content));
    // opened now owns the envelope, so read has to let go of it or both would free it.
    p7cinfo_unlink_content(read);
    // The file key and the token key both open the same envelope, one after the other, so
    // decrypting must leave it unchanged.
    for (const Credential* c : {&op, &token}) {
        unsigned char* out = nullptr;
        uint32_t len = 0;
        ASSERT_EQ(p7env_decrypt_data(opened, c->cert(), c->key(), &out, &len), KYP_OK);
        EXPECT_EQ(Bytes(out, out + len), secret);
        // The plaintext is allocated by the decrypting call and has to be given back with the
        // library's own free function.
        kyp_rel_free(out);
    }
    unsigned char* out = nullptr;
    uint32_t len = 0;
    // This credential is not a recipient of the envelope. The failure leaves out null, so there is
    // nothing to free.
    EXPECT_EQ(p7env_decrypt_data(opened, other.cert(), other.key(), &out, &len), KYP_ERR_DECODE);
    EXPECT_EQ(out, nullptr);
    Own<p7env_t, p7env_free> unknown;
    ASSERT_EQ(p7env_new(&unknown), KYP_OK);
    EXPECT_EQ(p7env_encrypt_data(unknown, op.cert(), 77, secret.data(), 1), KYP_ERR_UNSUPPORTED);
}

TEST(P7cinfo, DataRoundTripAndBadInput)
{
    const Bytes payload{9, 8, 7};
    Cinfo ci;
    ASSERT_EQ(p7cinfo_new(&ci, KYP_OID_DATA), KYP_OK);
    ASSERT_EQ(p7cinfo_set_data(ci, payload.data(), 3), KYP_OK);
    Buffer der(buffer_new());
    ASSERT_EQ(p7cinfo_write_buf(ci, KYP_FORMAT_DER, der), KYP_OK);
    // The encoding is fixed byte for byte, ending in the three payload bytes, so a change in the
    // writer shows even if the library could still read its own output.
    EXPECT_EQ(BytesOf(der), (Bytes{0x30, 0x12, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x01, 0xA0,
                                   0x05, 0x04, 0x03, 9, 8, 7}));
    Buffer pem(buffer_new());
    ASSERT_EQ(p7cinfo_write_buf(ci, KYP_FORMAT_PEM, pem), KYP_OK);
    // Both buffers are read as KYP_FORMAT_DER, though the second holds PEM: the reader has to
    // recognise the encoding itself.
    for (const buffer_t* b : {der.p, pem.p}) {
        Cinfo read;
        ASSERT_EQ(p7cinfo_new_mem(&read, KYP_FORMAT_DER, buffer_data(b), static_cast<uint32_t>(buffer_size(b))),
                  KYP_OK);
        int type = 0;
        ASSERT_EQ(p7cinfo_get_type_id(read, &type), KYP_OK);
        EXPECT_EQ(type, KYP_OID_DATA);
        EXPECT_EQ(p7cinfo_get_data_length(read), 3u);
    }
    Bytes bad = BytesOf(der);
    // With the last byte gone the outer length promises more than the buffer holds, so decoding
    // must fail.
    bad.pop_back();
    Cinfo read;
    EXPECT_EQ(p7cinfo_new_mem(&read, KYP_FORMAT_DER, bad.data(), static_cast<uint32_t>(bad.size())), KYP_ERR_DECODE);
    EXPECT_EQ(p7cinfo_new(&read, 99), KYP_ERR_UNSUPPORTED);
    // Freeing the buffer empties the object but keeps it usable: the data pointer is then null and
    // the content is reported as absent.
    p7cinfo_free_buffer(ci);
    EXPECT_EQ(p7cinfo_get_data_str(ci), nullptr);
    void* content = nullptr;
    EXPECT_EQ(p7cinfo_get_content(ci, &content), KYP_ERR_ABSENT);
}

} // namespace
