// CA-management requests signed as the runs sign them (checked with openssl
// cms), every field read back as the server reads it, and responses as the
// server writes them and the program reads them.
#include "dask/dask.h"

#include "kyp/mem.h"
#include "kyp/oid.h"
#include "testpki/process.h"
#include "testpki/testkit.h"
#include "testpki/testpki.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testpki::Bytes;
using testpki::Own;
using testpki::ReadBytes;
using testpki::Scratch;
using testpki::WriteBytes;
using Req = Own<dask_req_t, dask_req_free>;
using Res = Own<dask_res_t, dask_res_free>;
using Cinfo = Own<p7cinfo_t, p7cinfo_free>;
using Cert = Own<x509cert_t, x509cert_free>;
using Key = Own<pkey_t, pkey_free>;
using Name = Own<distname_t, distname_free>;

// Creates its buffer at once, so it can be handed directly to functions that fill one. bytes()
// returns a copy that outlives the buffer.
struct Buffer : Own<buffer_t, buffer_free> {
    Buffer() : Own(buffer_new()) {}
    Bytes bytes() const { return Bytes(buffer_data(p), buffer_data(p) + buffer_size(p)); }
};

const testpki::Pki& Pki()
{
    return testpki::Shared();
}

// The operator's key and certificate from the test PKI's files.
struct Operator {
    Key key;
    Cert cert;
    // Uses EXPECT because the ASSERT macros return from the function and cannot be used in a
    // constructor. A failed read is recorded and the test goes on.
    Operator()
    {
        EXPECT_EQ(pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, Pki().operator_key.c_str()), KYP_OK);
        EXPECT_EQ(x509cert_new_file(&cert, KYP_FORMAT_PEM, Pki().operator_cert.c_str()), KYP_OK);
    }
};

// Adds the RDNs of a Polish subject with the common name.
void AddRdns(distname_t* dn, const char* common_name)
{
    const std::pair<int, const char*> attrs[] = {{KYP_OID_COUNTRY_NAME, "PL"}, {KYP_OID_COMMON_NAME, common_name}};
    for (const auto& [id, value] : attrs) {
        rdn_t* rdn = nullptr;
        typeval_t* tv = nullptr;
        EXPECT_EQ(rdn_new(&rdn), KYP_OK);
        // The country name is a PrintableString, as X.520 defines it; the common name may hold any
        // letters and so is UTF-8.
        EXPECT_EQ(typeval_new_str(&tv, id, id == KYP_OID_COUNTRY_NAME ? KYP_ASN1_PRINTABLESTRING : KYP_ASN1_UTF8STRING,
                                  value, -1),
                  KYP_OK);
        // Built from the inside out: the attribute goes into the RDN and the RDN into the name.
        // Nothing is freed here, because each object passes to its container.
        EXPECT_EQ(rdn_add_attr(rdn, tv), KYP_OK);
        EXPECT_EQ(distname_add_rdn(dn, rdn), KYP_OK);
    }
}

// The caller gets a plain pointer and must either hand it to a request or wrap it in an owner.
distname_t* Subject(const char* common_name)
{
    distname_t* dn = nullptr;
    EXPECT_EQ(distname_new(&dn), KYP_OK);
    AddRdns(dn, common_name);
    return dn;
}

extensions_t* Extensions()
{
    Buffer value;
    // The explicit length is 2 + 2 + 8: the outer header, the name's header and its eight
    // characters. The inner lengths 0x0A and 0x08 must follow any change of the name. A name
    // starting with a hex digit would also be swallowed by the \x08 escape, so the literal would
    // have to be split.
    buffer_set(value, "\x30\x0A\x82\x08host.pl.", 12); // GeneralNames { dNSName "host.pl." }
    extension_t* san = nullptr;
    extensions_t* list = nullptr;
    EXPECT_EQ(extension_new_id(&san, KYP_OID_SUBJECT_ALT_NAME, 0, value), KYP_OK);
    EXPECT_EQ(extensions_new(&list), KYP_OK);
    EXPECT_EQ(extensions_add_ext(list, san), KYP_OK);
    return list;
}

// The private key enveloped for the archive's certificate, in a content-info.
p7cinfo_t* ArchivedKey(const x509cert_t* ka, const pkey_t* key)
{
    unsigned char der[4096];
    // Goes in as the room available and comes out as the length written. A PKCS#1 private key
    // takes about four and a half times the modulus size, so ten times is ample: 2560 bytes for a
    // 2048-bit key. The result must stay within der, which holds for a modulus of up to 409 bytes.
    uint32_t len = static_cast<uint32_t>(10 * rsa_size(pkey_get_rsa(key)));
    EXPECT_EQ(rsa_write_mem_priv(pkey_get_rsa(key), der, &len), KYP_OK);
    p7env_t* env = nullptr;
    p7cinfo_t* ci = nullptr;
    EXPECT_EQ(p7env_new(&env), KYP_OK);
    EXPECT_EQ(p7env_encrypt_data(env, ka, KYP_CIPHER_AES256_CBC, der, len), KYP_OK);
    EXPECT_EQ(p7cinfo_new(&ci, KYP_OID_DATA), KYP_OK);
    // Setting the content also changes the type from plain data to enveloped data. The envelope
    // now belongs to the content-info, so it is not freed here.
    EXPECT_EQ(p7cinfo_set_content(ci, KYP_OID_ENVELOPED_DATA, env), KYP_OK);
    return ci;
}

// The signed envelope of a request: data, signed data with the decision
// attribute, outer content-info, written in DER.
Bytes Sign(const Bytes& request, const Operator& op)
{
    p7cinfo_t* data = nullptr;
    p7signed_t* sd = nullptr;
    EXPECT_EQ(p7cinfo_new(&data, KYP_OID_DATA), KYP_OK);
    EXPECT_EQ(p7cinfo_set_data(data, request.data(), static_cast<uint32_t>(request.size())), KYP_OK);
    EXPECT_EQ(p7signed_new(&sd), KYP_OK);
    EXPECT_EQ(p7signed_set_version(sd, 2), KYP_OK);
    // CMS lists the digest algorithms ahead of the signers, so this must name the same digest as
    // the signer added below.
    EXPECT_EQ(p7signed_add_digest(sd, KYP_MD_SHA256), KYP_OK);
    // The content has to be in place before the signer is added, since the signature depends on
    // its digest.
    EXPECT_EQ(p7signed_set_content(sd, data), KYP_OK);
    // This list stays with the function and is freed on return, while the attribute and the
    // integer put into it go with the list.
    Own<attribs_t, attribs_free> attrs;
    attrib_t* attr = nullptr;
    asn1_str_t* one = nullptr;
    EXPECT_EQ(attribs_new(&attrs), KYP_OK);
    EXPECT_EQ(attrib_new(&attr, 0), KYP_OK);
    EXPECT_EQ(asn1_int_new_long(&one, KYP_ASN1_INTEGER, 1), KYP_OK);
    EXPECT_EQ(attrib_set_value_obj(attr, KYP_OID_REQUEST_DECISION, one), KYP_OK);
    EXPECT_EQ(attribs_add_attr(attrs, attr), KYP_OK);
    EXPECT_EQ(p7signed_add_signer_ext(sd, KYP_MD_SHA256, op.cert, op.key, attrs, 0), KYP_OK);
    // The signer's certificate travels in the envelope, because the openssl command that checks it
    // is given only the CA certificate.
    EXPECT_EQ(p7signed_add_cert(sd, op.cert), KYP_OK);
    Cinfo outer;
    EXPECT_EQ(p7cinfo_new(&outer, KYP_OID_SIGNED_DATA), KYP_OK);
    EXPECT_EQ(p7cinfo_set_content(outer, KYP_OID_SIGNED_DATA, sd), KYP_OK);
    Buffer out;
    EXPECT_EQ(p7cinfo_write_buf(outer, KYP_FORMAT_DER, out), KYP_OK);
    // The bytes are copied out before the buffer and the content-info are freed.
    return out.bytes();
}

// Runs in three stages: build and sign an issue request, let openssl verify the signature and
// print the structure, then read the verified content back through the library. An independent
// tool in the middle catches mistakes that writer and reader might share.
TEST(DaskRequest, SignedIssueRequestVerifiesWithOpensslAndReadsBack)
{
    Operator op;
    Key subscriber;
    ASSERT_EQ(pkey_new(&subscriber), KYP_OK);
    rsa_t* rsa = nullptr;
    ASSERT_EQ(rsa_new_ex(&rsa), KYP_OK);
    ASSERT_EQ(rsa_generate_key(rsa, 2048, 65537), KYP_OK);
    // The RSA key passes to the pkey here, so it has no owner or free call of its own.
    ASSERT_EQ(pkey_set_key(subscriber, rsa, KYP_KEY_RSA), KYP_OK);

    // The fields of an issue request, in the order the issuance run sets them.
    Req req;
    ASSERT_EQ(dask_req_new(&req, DASK_REQ_CREATE_CERT), KYP_OK);
    // The name and the extensions are created in place and handed over; the request frees them.
    // Only the public key below has another owner.
    ASSERT_EQ(dask_req_set_subject(req, Subject("Jan Kowalski")), KYP_OK);
    ASSERT_EQ(dask_req_set_extensions(req, Extensions()), KYP_OK);
    ASSERT_EQ(dask_req_set_pubkey(req, subscriber), KYP_OK); // stays with its owner
    ASSERT_EQ(dask_req_set_client_id(req, 4711), KYP_OK);
    ASSERT_EQ(dask_req_set_policy_id(req, 12), KYP_OK);
    ASSERT_EQ(dask_req_set_key_validity_str(req, "20240101000000Z", "20260101000000Z"), KYP_OK);
    ASSERT_EQ(dask_req_set_cert_validity_str(req, "20240101000000Z", "20250101000000Z"), KYP_OK);
    ASSERT_EQ(dask_req_set_publish_accept(req, 1), KYP_OK);
    // The operator's certificate stands in as the archive's, so that the operator's key can open
    // the envelope at the end of the test.
    ASSERT_EQ(dask_req_set_content_info(req, ArchivedKey(op.cert, subscriber)), KYP_OK);
    Buffer request;
    ASSERT_EQ(dask_req_write_buf(req, request), KYP_OK);
    // Both req and subscriber would otherwise free the same key when the test ends.
    dask_req_unlink_pubkey(req);

    Scratch scratch;
    WriteBytes(scratch("req.p7"), Sign(request.bytes(), op));
    // The -binary option keeps openssl from changing line endings, which matters because the
    // output is compared byte for byte. The -purpose any option leaves out the check that the
    // certificate is meant for signing mail.
    ASSERT_EQ(testpki::Openssl({"cms", "-verify", "-inform", "DER", "-in", scratch("req.p7"), "-CAfile", Pki().ca_cert,
                                "-purpose", "any", "-binary", "-out", scratch("content")}),
              0);
    const Bytes content = ReadBytes(scratch("content"));
    ASSERT_EQ(content, request.bytes());
    std::string parsed;
    ASSERT_EQ(testpki::Openssl({"asn1parse", "-inform", "DER", "-i", "-in", scratch("content")}, &parsed), 0);
    // Each search starts where the previous match was found, so the lines must appear in this
    // order, not merely somewhere. The dump shows integers in hexadecimal: the client id 4711
    // appears as 1267.
    size_t at = 0;
    for (const char* line : {"INTEGER           :01", "INTEGER           :03ED", "cont [ 7 ]",
                             "INTEGER           :1267", "cont [ 10 ]", "GENERALIZEDTIME   :20240101000000Z",
                             "cont [ 12 ]", "OBJECT            :commonName", "cont [ 13 ]",
                             "OBJECT            :X509v3 Subject Alternative Name", "cont [ 14 ]",
                             "OBJECT            :rsaEncryption", "cont [ 26 ]", "cont [ 30 ]",
                             "OBJECT            :pkcs7-envelopedData"}) {
        at = parsed.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << parsed;
    }

    // The server's side: the request and its objects read back.
    Req read;
    ASSERT_EQ(dask_req_new_mem(&read, content.data(), static_cast<uint32_t>(content.size())), KYP_OK);
    int32_t type = 0, value = 0;
    ASSERT_EQ(dask_req_get_type(read, &type), KYP_OK);
    EXPECT_EQ(type, DASK_REQ_CREATE_CERT);
    ASSERT_EQ(dask_req_get_int(read, DASK_F_CLIENT_ID, &value), KYP_OK);
    EXPECT_EQ(value, 4711);
    // A field that was never set is reported as absent, not as zero.
    EXPECT_EQ(dask_req_get_int(read, DASK_F_CA_ID, &value), KYP_ERR_ABSENT);
    char text[64];
    // The two times come back as one text joined by a hyphen: 15 + 1 + 15 = 31 characters, plus
    // the terminator.
    ASSERT_EQ(dask_req_get_text(read, DASK_F_CERT_VALIDITY, text, sizeof text, nullptr), KYP_OK);
    EXPECT_STREQ(text, "20240101000000Z-20250101000000Z");
    Buffer der;
    ASSERT_EQ(dask_req_get_der(read, DASK_F_SUBJECT, der), KYP_OK);
    Name subject;
    ASSERT_EQ(distname_new_buf(&subject, der), KYP_OK);
    // One RDN for the country and one for the common name.
    EXPECT_EQ(distname_get_length(subject), 2);
    // The same buffer is filled again for each object, so the subject had to be parsed before this
    // call.
    ASSERT_EQ(dask_req_get_der(read, DASK_F_PUBLIC_KEY, der), KYP_OK);
    Key pub;
    ASSERT_EQ(pkey_new_mem(&pub, KYP_FORMAT_DER, buffer_data(der), static_cast<uint32_t>(buffer_size(der))), KYP_OK);
    ASSERT_EQ(dask_req_get_der(read, DASK_F_CONTENT_INFO, der), KYP_OK);
    Cinfo archived;
    ASSERT_EQ(p7cinfo_new_mem(&archived, KYP_FORMAT_DER, buffer_data(der), static_cast<uint32_t>(buffer_size(der))),
              KYP_OK);
    void* env = nullptr;
    // The envelope is only borrowed: it still belongs to archived and must not be freed
    // separately.
    ASSERT_EQ(p7cinfo_get_content(archived, &env), KYP_OK);
    unsigned char* key_der = nullptr;
    uint32_t key_len = 0;
    ASSERT_EQ(p7env_decrypt_data(static_cast<p7env_t*>(env), op.cert, op.key, &key_der, &key_len), KYP_OK);
    rsa_t* opened = nullptr;
    // Parsing the decrypted bytes shows that the envelope really held an RSA private key. It does
    // not compare that key with the subscriber's.
    EXPECT_EQ(rsa_read_mem_priv(&opened, key_der, key_len), KYP_OK);
    rsa_free(&opened);
    // The decrypted data was allocated by the library and goes back through the library's own
    // release function.
    kyp_rel_free(key_der);
}

// Sets fields through their own setters and reads them back by tag, so a setter that writes to the
// wrong tag shows up. Finally the request that was read is written again and must give identical
// bytes.
TEST(DaskRequest, EveryFieldComesBackAsSet)
{
    Operator op;
    Req req;
    ASSERT_EQ(dask_req_new(&req, DASK_REQ_REVOKE_ALL_CERTS), KYP_OK);
    // The values include a negative number, the largest int32 and a zero. The zero matters because
    // a field set to 0 must come back as present with value 0, not as absent.
    const struct {
        int field;
        int (*set)(dask_req_t*, int32_t);
        int32_t value;
    } numbers[] = {
        {DASK_F_ACCOUNT_ID, dask_req_set_account_id, 1},   {DASK_F_CA_ID, dask_req_set_ca_id, 2},
        {DASK_F_CERT_ID, dask_req_set_cert_id, -3},        {DASK_F_CRL_ID, dask_req_set_crl_id, 4},
        {DASK_F_POLICY_ID, dask_req_set_policy_id, 5},     {DASK_F_PROFILE_ID, dask_req_set_profile_id, 6},
        {DASK_F_HSM_ID, dask_req_set_hsm_id, 7},           {DASK_F_CLIENT_ID, dask_req_set_client_id, 0x7FFFFFFF},
        {DASK_F_REASON_CODE, dask_req_set_reason_code, 6}, {DASK_F_HOLD_CODE, dask_req_set_hold_code, 2},
        {DASK_F_DELTA_CRL, dask_req_set_delta_crl, 1},     {DASK_F_PUBLISH_ACCEPT, dask_req_set_publish_accept, 0},
        {DASK_F_HASH_ALGORITHM, dask_req_set_oid_id, KYP_MD_SHA384},
    };
    for (const auto& n : numbers)
        ASSERT_EQ(n.set(req, n.value), KYP_OK) << n.field;
    ASSERT_EQ(dask_req_set_gen_key(req, 1), KYP_OK);
    // The dash and one letter take more than one byte in UTF-8, so 26 characters make 29 bytes.
    // Lengths are passed and compared in bytes.
    const std::string descr = "Utrata klucza — zgłoszenie";
    const struct {
        int field;
        int (*set)(dask_req_t*, const char*, uint32_t);
        std::string value;
    } texts[] = {
        {DASK_F_KEY_ID, dask_req_set_key_id, "key-7"},
        {DASK_F_SHA256, dask_req_set_sha256, "AB:CD:EF"},
        {DASK_F_REVOCATION_DESCR, dask_req_set_revocation_descr, descr},
        {DASK_F_AUTH_CODE, dask_req_set_auth_code, "kod"},
    };
    for (const auto& t : texts)
        ASSERT_EQ(t.set(req, t.value.data(), static_cast<uint32_t>(t.value.size())), KYP_OK) << t.field;
    ASSERT_EQ(dask_req_set_revocation_date_str(req, "20240315120000Z"), KYP_OK);
    // Two entries are needed to show that the list keeps its order and that the index is honoured.
    // Each entry passes to the request when added, so it is not freed here.
    for (int32_t id : {10, 11}) {
        dask_certid_t* certid = nullptr;
        ASSERT_EQ(dask_certid_new(&certid), KYP_OK);
        ASSERT_EQ(dask_certid_set_id(certid, id), KYP_OK);
        ASSERT_EQ(dask_certid_set_sha256(certid, "00:11", 5), KYP_OK);
        ASSERT_EQ(dask_req_add_cert_id_obj(req, certid), KYP_OK);
    }
    ASSERT_EQ(dask_req_set_wrapping_cert(req, op.cert), KYP_OK);
    x509cert_t* ca_cert = nullptr;
    ASSERT_EQ(x509cert_new_file(&ca_cert, KYP_FORMAT_PEM, Pki().ca_cert.c_str()), KYP_OK);
    // The request takes this certificate over. The plain pointer can still be used for the
    // comparison below, because req lives until the end of the test.
    ASSERT_EQ(dask_req_set_cert(req, ca_cert), KYP_OK);

    Buffer out;
    ASSERT_EQ(dask_req_write_buf(req, out), KYP_OK);
    Req read;
    ASSERT_EQ(dask_req_new_mem(&read, buffer_data(out), static_cast<uint32_t>(buffer_size(out))), KYP_OK);
    for (const auto& n : numbers) {
        int32_t v = 0;
        ASSERT_EQ(dask_req_get_int(read, n.field, &v), KYP_OK) << n.field;
        EXPECT_EQ(v, n.value) << n.field;
    }
    int32_t gen = 0;
    ASSERT_EQ(dask_req_get_int(read, DASK_F_GEN_KEY, &gen), KYP_OK);
    EXPECT_EQ(gen, 1);
    for (const auto& t : texts) {
        char buf[64];
        uint32_t len = 0;
        ASSERT_EQ(dask_req_get_text(read, t.field, buf, sizeof buf, &len), KYP_OK) << t.field;
        EXPECT_EQ(std::string(buf, len), t.value);
    }
    // Fifteen characters and a terminator fill the array exactly. With a size of 8 the text is
    // refused, not cut, unlike a response's error description.
    char date[16];
    EXPECT_EQ(dask_req_get_text(read, DASK_F_REVOCATION_DATE, date, 8, nullptr), KYP_ERR_BUFFER_SMALL);
    ASSERT_EQ(dask_req_get_text(read, DASK_F_REVOCATION_DATE, date, sizeof date, nullptr), KYP_OK);
    EXPECT_STREQ(date, "20240315120000Z");
    ASSERT_EQ(dask_req_get_cert_id_count(read), 2);
    int32_t id = 0;
    char sha[8];
    // The index counts from zero, so 1 is the entry added second, with id 11.
    ASSERT_EQ(dask_req_get_cert_id_at(read, 1, &id, sha, sizeof sha), KYP_OK);
    EXPECT_EQ(id, 11);
    EXPECT_STREQ(sha, "00:11");
    for (int field : {DASK_F_WRAPPING_CERT, DASK_F_CERT}) {
        Buffer der;
        ASSERT_EQ(dask_req_get_der(read, field, der), KYP_OK);
        Cert cert;
        ASSERT_EQ(x509cert_new_mem(&cert, KYP_FORMAT_DER, buffer_data(der), static_cast<uint32_t>(buffer_size(der))),
                  KYP_OK);
        // Each field must return its own certificate, so swapping the two would fail here. The
        // comparison returns KYP_OK for equal certificates.
        EXPECT_EQ(x509cert_cmp(cert, field == DASK_F_CERT ? ca_cert : op.cert.p), KYP_OK);
    }
    // Written again, the read request gives the same bytes.
    Buffer again;
    ASSERT_EQ(dask_req_write_buf(read, again), KYP_OK);
    EXPECT_EQ(again.bytes(), out.bytes());
}

TEST(DaskRequest, BatchReusesSharedSubjectAndExtensions)
{
    // The run keeps the subject and the extension list and unlinks them
    // from the request after each entry; the key stays with its owner.
    Name subject(Subject("first"));
    // Subject and extensions have owners outside the request here, unlike in the first test, which
    // is why this test must unlink them.
    Own<extensions_t, extensions_free> exts(Extensions());
    Key key;
    ASSERT_EQ(pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, Pki().terminal_key.c_str()), KYP_OK);
    std::vector<Bytes> written;
    {
        // The inner block ends the request while the shared objects are still alive, so the checks
        // after it can show that they were not freed along with it.
        Req req;
        ASSERT_EQ(dask_req_new(&req, DASK_REQ_CREATE_CERT), KYP_OK);
        for (const char* name : {"first", "second"}) {
            // The same name object gets the entry's RDNs.
            ASSERT_EQ(distname_clear_rdn(subject), KYP_OK);
            AddRdns(subject, name);
            // On the second pass the request still holds these same objects from the first, so it
            // must let go of them before they are set again. On the first pass there is nothing to
            // unlink.
            dask_req_unlink_subject(req);
            dask_req_unlink_extensions(req);
            ASSERT_EQ(dask_req_set_subject(req, subject), KYP_OK);
            ASSERT_EQ(dask_req_set_extensions(req, exts), KYP_OK);
            ASSERT_EQ(dask_req_set_pubkey(req, key), KYP_OK);
            Buffer out;
            ASSERT_EQ(dask_req_write_buf(req, out), KYP_OK);
            // Done in each pass, right after writing, so the request never holds the key when the
            // next entry begins.
            dask_req_unlink_pubkey(req);
            written.push_back(out.bytes());
        }
        // Before the request goes, its links to the shared objects go.
        dask_req_unlink_subject(req);
        dask_req_unlink_extensions(req);
    }
    // Both entries used one name object and differ only in its RDNs. Different bytes therefore
    // show that each write encodes the name as it stands at that moment.
    ASSERT_NE(written[0], written[1]);
    EXPECT_EQ(distname_get_length(subject), 2); // still whole after the request went
    EXPECT_EQ(extensions_get_length(exts), 1);
}

TEST(DaskRequest, RefusesBadValues)
{
    Req req;
    ASSERT_EQ(dask_req_new(&req, DASK_REQ_REVOKE_CERT), KYP_OK);
    EXPECT_EQ(dask_req_set_revocation_date_str(req, "2024-03-15"), KYP_ERR_INVALID_ARG);
    // The length and shape are right but the month is 13, so the value is checked and not only the
    // format.
    EXPECT_EQ(dask_req_set_revocation_date_str(req, "20241315120000Z"), KYP_ERR_INVALID_ARG);
    // Both ends of a validity must be given.
    EXPECT_EQ(dask_req_set_key_validity_str(req, "20240101000000Z", nullptr), KYP_ERR_INVALID_ARG);
    // The byte C3 announces a two-byte character, but 28 is not a continuation byte.
    EXPECT_EQ(dask_req_set_revocation_descr(req, "\xC3\x28", 2), KYP_ERR_CHARSET);
    EXPECT_EQ(dask_req_set_oid_id(req, 99), KYP_ERR_UNSUPPORTED);
    EXPECT_EQ(dask_req_set_subject(req, nullptr), KYP_ERR_INVALID_ARG);
    dask_certid_t* half = nullptr;
    ASSERT_EQ(dask_certid_new(&half), KYP_OK);
    // A certificate id with nothing set is refused. After a refusal it still belongs to the
    // caller, hence the free below, which an accepted one must not get.
    EXPECT_EQ(dask_req_add_cert_id_obj(req, half), KYP_ERR_INVALID_ARG);
    dask_certid_free(&half);
    Req none;
    EXPECT_EQ(dask_req_new(&none, 0), KYP_ERR_INVALID_ARG);
    // This is well-formed DER, a SEQUENCE with a single INTEGER, so it is refused for what it
    // lacks and not for a broken encoding.
    const Bytes junk{0x30, 0x03, 0x02, 0x01, 0x01};
    EXPECT_EQ(dask_req_new_mem(&none, junk.data(), static_cast<uint32_t>(junk.size())), KYP_ERR_DECODE);
    // Neither failed call may leave a pointer behind.
    EXPECT_EQ(none.p, nullptr);
}

// A response as the server sends it: its DER as the data of a content-info.
Bytes ResponseBytes(dask_res_t* res)
{
    Buffer der;
    // A helper that returns a value cannot use ASSERT, so failures here are recorded and the
    // function carries on.
    EXPECT_EQ(dask_res_write_buf(res, der), KYP_OK);
    Cinfo ci;
    EXPECT_EQ(p7cinfo_new(&ci, KYP_OID_DATA), KYP_OK);
    EXPECT_EQ(p7cinfo_set_data(ci, buffer_data(der), static_cast<uint32_t>(buffer_size(der))), KYP_OK);
    Buffer out;
    EXPECT_EQ(p7cinfo_write_buf(ci, KYP_FORMAT_DER, out), KYP_OK);
    return out.bytes();
}

// The program's side: the content-info, then the response from its data.
int ReadResponse(const Bytes& reply, dask_res_t** res)
{
    Cinfo ci;
    int rc = p7cinfo_new_mem(&ci, KYP_FORMAT_DER, reply.data(), static_cast<uint32_t>(reply.size()));
    int type = 0;
    // The type is looked at only if both earlier steps succeeded. Anything but plain data, such as
    // an enveloped content-info, counts as undecodable.
    if (rc == KYP_OK && (rc = p7cinfo_get_type_id(ci, &type)) == KYP_OK && type != KYP_OID_DATA)
        rc = KYP_ERR_DECODE;
    // The data belongs to ci, which is freed on return, so the response must not keep pointers
    // into it.
    return rc == KYP_OK ? dask_res_new_mem(res, p7cinfo_get_data_str(ci), p7cinfo_get_data_length(ci)) : rc;
}

// Sends three kinds of object and a wrapped key through a full write and read, then takes each out
// and checks that it still works: the certificate by comparison, the requests by their signatures
// and the key by decryption.
TEST(DaskResponse, CarriesIdentifiersCertificatesRequestsAndAWrappedKey)
{
    Operator op;
    Res res;
    ASSERT_EQ(dask_res_new(&res, DASK_REQ_CREATE_SUB_CA_REQ), KYP_OK);
    ASSERT_EQ(dask_res_set_result(res, 0), KYP_OK);
    ASSERT_EQ(dask_res_set_cert_id(res, 77), KYP_OK);
    ASSERT_EQ(dask_res_set_request_id(res, 5), KYP_OK);
    // A plain pointer, because the response takes the certificate over. It remains usable for the
    // later comparison while res lives.
    x509cert_t* issued = nullptr;
    ASSERT_EQ(x509cert_new_file(&issued, KYP_FORMAT_PEM, Pki().terminal_cert.c_str()), KYP_OK);
    ASSERT_EQ(dask_res_set_cert(res, issued), KYP_OK);
    p10req_t* p10 = nullptr;
    ASSERT_EQ(p10req_new(&p10), KYP_OK);
    ASSERT_EQ(p10req_set_rsa_pubkey(p10, pkey_get_rsa(op.key)), KYP_OK);
    // Signing comes after the public key is set, since the signature covers it.
    ASSERT_EQ(p10req_rsa_sign(p10, KYP_MD_SHA256, pkey_get_rsa(op.key)), KYP_OK);
    ASSERT_EQ(dask_res_set_cert_request(res, p10), KYP_OK);
    cvreq_t* cvreq = nullptr;
    ASSERT_EQ(cvreq_new(&cvreq), KYP_OK);
    // A holder reference is made of a country code, a name and a five-character sequence number:
    // PL, ABCDE and 00001.
    ASSERT_EQ(cvreq_set_chr(cvreq, "PLABCDE00001"), KYP_OK);
    ASSERT_EQ(cvreq_set_pubkey(cvreq, op.key, KYP_MD_SHA256), KYP_OK);
    ASSERT_EQ(cvreq_sign(cvreq, op.key, KYP_MD_SHA256), KYP_OK);
    ASSERT_EQ(dask_res_set_cvc_request(res, cvreq), KYP_OK);
    const Bytes secret{1, 2, 3, 4};
    p7env_t* env = nullptr;
    p7cinfo_t* wrapped = nullptr;
    ASSERT_EQ(p7env_new(&env), KYP_OK);
    ASSERT_EQ(p7env_encrypt_data(env, op.cert, KYP_CIPHER_AES256_CBC, secret.data(), 4), KYP_OK);
    ASSERT_EQ(p7cinfo_new(&wrapped, KYP_OID_DATA), KYP_OK);
    ASSERT_EQ(p7cinfo_set_content(wrapped, KYP_OID_ENVELOPED_DATA, env), KYP_OK);
    ASSERT_EQ(dask_res_set_wrapped_key(res, wrapped), KYP_OK);

    Res read;
    ASSERT_EQ(ReadResponse(ResponseBytes(res), &read), KYP_OK);
    int32_t v = 0;
    ASSERT_EQ(dask_res_get_type(read, &v), KYP_OK);
    EXPECT_EQ(v, DASK_REQ_CREATE_SUB_CA_REQ);
    ASSERT_EQ(dask_res_get_result(read, &v), KYP_OK);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(dask_res_get_cert_id(read, &v), KYP_OK);
    EXPECT_EQ(v, 77);
    ASSERT_EQ(dask_res_get_request_id(read, &v), KYP_OK);
    EXPECT_EQ(v, 5);
    // The CRL id was never set, so it must be absent even though its neighbours are present.
    EXPECT_EQ(dask_res_get_crl_id(read, &v), KYP_ERR_ABSENT);
    char descr[16];
    // A missing description is not an error: it reads as an empty text.
    ASSERT_EQ(dask_res_get_error_descr(read, descr, sizeof descr, nullptr), KYP_OK);
    EXPECT_STREQ(descr, "");

    // Each object taken out belongs to its taker once unlinked.
    Cert cert;
    ASSERT_EQ(dask_res_get_cert(read, &cert), KYP_OK);
    // Until this call both read and cert hold the same pointer and each would free it, so the
    // unlink follows the get at once.
    dask_res_unlink_cert(read);
    EXPECT_EQ(x509cert_cmp(cert, issued), KYP_OK);
    Own<p10req_t, p10req_free> req_back;
    ASSERT_EQ(dask_res_get_cert_request(read, &req_back), KYP_OK);
    dask_res_unlink_cert_request(read);
    EXPECT_EQ(p10req_verify(req_back, op.key), KYP_OK);
    Own<cvreq_t, cvreq_free> cv_back;
    ASSERT_EQ(dask_res_get_cvc_request(read, &cv_back), KYP_OK);
    dask_res_unlink_cvc_request(read);
    // No key is passed, because a CV request carries the public key that its signature is checked
    // with.
    EXPECT_EQ(cvreq_verify(cv_back), KYP_OK);
    Cinfo key_back;
    ASSERT_EQ(dask_res_get_wrapped_key(read, &key_back), KYP_OK);
    dask_res_unlink_wrapped_key(read);
    // After unlinking, the response no longer knows the object. Here wrapped serves only to
    // receive the result; the object it pointed to belongs to res.
    EXPECT_EQ(dask_res_get_wrapped_key(read, &wrapped), KYP_ERR_ABSENT);
    int type = 0;
    ASSERT_EQ(p7cinfo_get_type_id(key_back, &type), KYP_OK);
    EXPECT_EQ(type, KYP_OID_ENVELOPED_DATA);
    void* content = nullptr;
    ASSERT_EQ(p7cinfo_get_content(key_back, &content), KYP_OK);
    Own<p7env_t, p7env_free> opened(static_cast<p7env_t*>(content));
    // The same rule one level down: opened now owns the envelope, so key_back must let go of it.
    p7cinfo_unlink_content(key_back);
    unsigned char* plain = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(p7env_decrypt_data(opened, op.cert, op.key, &plain, &len), KYP_OK);
    EXPECT_EQ(Bytes(plain, plain + len), secret);
    kyp_rel_free(plain);
    cvcert_t* none = nullptr;
    EXPECT_EQ(dask_res_get_cvc_cert(read, &none), KYP_ERR_ABSENT);
}

TEST(DaskResponse, RejectionTextAndMalformedReplies)
{
    Res res;
    ASSERT_EQ(dask_res_new(&res, DASK_REQ_REVOKE_CERT), KYP_OK);
    ASSERT_EQ(dask_res_set_result(res, 1234), KYP_OK);
    // 300 two-byte letters: 600 bytes, cut to 511 at a letter's boundary.
    std::string long_text;
    for (int i = 0; i < 300; ++i)
        long_text += "ż";
    ASSERT_EQ(dask_res_set_error_descr(res, long_text.data(), static_cast<uint32_t>(long_text.size())), KYP_OK);
    Res read;
    ASSERT_EQ(ReadResponse(ResponseBytes(res), &read), KYP_OK);
    int32_t result = 0;
    ASSERT_EQ(dask_res_get_result(read, &result), KYP_OK);
    EXPECT_EQ(result, 1234);
    // 512 bytes leave 511 for text. Byte 511 is the second half of a letter, so the cut falls at
    // 510.
    char descr[512];
    uint32_t len = 0;
    ASSERT_EQ(dask_res_get_error_descr(read, descr, sizeof descr, &len), KYP_OK);
    // The length is that of the cut text; the response itself still holds all 600 bytes.
    EXPECT_EQ(len, 510u);
    EXPECT_EQ(std::string(descr), long_text.substr(0, 510));
    p7cinfo_t* wrapped = nullptr;
    EXPECT_EQ(dask_res_get_wrapped_key(read, &wrapped), KYP_ERR_ABSENT);

    Buffer der;
    // Written without the content-info, because the cases below go straight to dask_res_new_mem.
    ASSERT_EQ(dask_res_write_buf(res, der), KYP_OK);
    const Bytes good = der.bytes();
    // Each case stops at a different point: no input at all, a SEQUENCE longer than its data, a
    // complete response with a byte left over, a structure without the result number, and a
    // version that is not accepted.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"cut short", Bytes(good.begin(), good.end() - 1)},
        {"trailing byte", [&] { Bytes b = good; b.push_back(0); return b; }()},
        {"a request", [] { Bytes b{0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x05}; return b; }()},
        {"other version", [&] {
             Bytes b = good; // SEQUENCE header, then INTEGER 1
             // A DER header is two bytes when the length is below 128. Otherwise the low seven
             // bits of the second byte tell how many length bytes follow. This response is over
             // 600 bytes long, so the header is 2 + 2 = 4 bytes; the INTEGER's tag and length are
             // at 4 and 5, and its value is at 6.
             const size_t header = 2 + (b[1] & 0x80 ? b[1] & 0x7F : 0);
             b[header + 2] = 2;
             return b;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Res bad;
        EXPECT_EQ(dask_res_new_mem(&bad, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), KYP_ERR_DECODE);
        // The output pointer must remain null after each refusal, so that a caller never sees a
        // half-read response.
        EXPECT_EQ(bad.p, nullptr);
    }
}

} // namespace

TEST(DaskRequest, AKeyValidityMayStartAtNoTime)
{
    // A sub-CA certificate's key is valid from whenever its certificate is.
    Req req;
    ASSERT_EQ(dask_req_new(&req, DASK_REQ_CA_CERT_IMPORT), KYP_OK);
    ASSERT_EQ(dask_req_set_key_validity_str(req, "00000000000000Z", "20370101000000Z"), KYP_OK);
    Buffer der;
    ASSERT_EQ(dask_req_write_buf(req, der), KYP_OK);
    const Bytes bytes = der.bytes();
    Req back;
    // Reading back shows that the decoder accepts the all-zero start too, and not only the setter.
    ASSERT_EQ(dask_req_new_mem(&back, bytes.data(), static_cast<uint32_t>(bytes.size())), KYP_OK);
    char text[64] = {};
    ASSERT_EQ(dask_req_get_text(back, DASK_F_KEY_VALIDITY, text, sizeof text, nullptr), KYP_OK);
    EXPECT_STREQ(text, "00000000000000Z-20370101000000Z");
    // No other time may be none.
    EXPECT_EQ(dask_req_set_key_validity_str(req, "20270101000000Z", "00000000000000Z"), KYP_ERR_INVALID_ARG);
    // The same text that was accepted above as a start is refused here, so the exception belongs
    // to that one argument and not to the time format.
    EXPECT_EQ(dask_req_set_revocation_date_str(req, "00000000000000Z"), KYP_ERR_INVALID_ARG);
}
