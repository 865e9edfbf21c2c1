// PKCS#10 requests built with software and token keys, checked with
// openssl req, and read back.
#include "own.h"
#include "pki_support.h"

#include "kyp/ext.h"
#include "kyp/gname.h"
#include "kyp/oid.h"
#include "kyp/p10.h"

using namespace pkitest;
using namespace kyptest;

namespace {

using Req = Own<p10req_t, p10req_free>;

// Each attribute gets its own RDN, and the order of the table is the order openssl prints. Every
// object passes to the one above it, so the caller has only the returned name to free.
distname_t* Subject()
{
    distname_t* dn = nullptr;
    EXPECT_EQ(distname_new(&dn), KYP_OK);
    const std::tuple<int, int, std::string> attrs[] = {
        {KYP_OID_COUNTRY_NAME, KYP_ASN1_PRINTABLESTRING, "PL"},
        {KYP_OID_ORGANIZATION_NAME, KYP_ASN1_UTF8STRING, "Urząd Testowy"},
        {KYP_OID_COMMON_NAME, KYP_ASN1_UTF8STRING, "Łukasz Źrebiec"},
    };
    for (const auto& [id, tag, value] : attrs) {
        rdn_t* rdn = nullptr;
        typeval_t* tv = nullptr;
        EXPECT_EQ(rdn_new(&rdn), KYP_OK);
        // The length is in bytes, not characters: the common name has 14 characters but takes 16
        // bytes in UTF-8, because two of its letters need two bytes each.
        EXPECT_EQ(typeval_new_str(&tv, id, tag, value.data(), static_cast<int>(value.size())), KYP_OK);
        EXPECT_EQ(rdn_add_attr(rdn, tv), KYP_OK);
        EXPECT_EQ(distname_add_rdn(dn, rdn), KYP_OK);
    }
    return dn;
}

// The extension request attribute with one subjectAltName e-mail.
attrib_t* ExtensionRequest()
{
    gnames_t* names = nullptr;
    gname_t* email = nullptr;
    asn1_str_t* text = nullptr;
    EXPECT_EQ(gnames_new(&names), KYP_OK);
    EXPECT_EQ(gname_new(&email), KYP_OK);
    EXPECT_EQ(asn1_str_new_str(&text, KYP_ASN1_IA5STRING, "lukasz@example.pl", -1), KYP_OK);
    EXPECT_EQ(gname_set_value_obj(email, KYP_GN_RFC822_NAME, text), KYP_OK);
    EXPECT_EQ(gnames_add_name(names, email), KYP_OK);
    Buffer der(buffer_new());
    EXPECT_EQ(gnames_write_buf(names, der), KYP_OK);
    // The names can go now because the extension is built from their encoded bytes in der, not
    // from the objects.
    gnames_free(&names);
    extension_t* san = nullptr;
    extensions_t* list = nullptr;
    EXPECT_EQ(extension_new_id(&san, KYP_OID_SUBJECT_ALT_NAME, 0, der), KYP_OK);
    EXPECT_EQ(extensions_new(&list), KYP_OK);
    EXPECT_EQ(extensions_add_ext(list, san), KYP_OK);
    attrib_t* attr = nullptr;
    EXPECT_EQ(attrib_new(&attr, 0), KYP_OK);
    // The attribute takes over the extension list, which already owns the extension, so returning
    // the attribute hands over the whole chain.
    EXPECT_EQ(attrib_set_value_obj(attr, KYP_OID_EXTENSION_REQUEST, list), KYP_OK);
    return attr;
}

// Builds and signs a request the way the account and issuance runs do.
void Build(p10req_t* req, pkey_t* key, int md)
{
    // This name is freed when Build returns, yet the request is written afterwards, so the request
    // must keep its own hold on the subject. The attribute, by contrast, is given away to it.
    Own<distname_t, distname_free> subject(Subject());
    // PKCS#10 numbers its versions from zero, so 0 means version 1, which the printed form shows
    // as "Version: 1 (0x0)".
    ASSERT_EQ(p10req_set_version(req, 0), KYP_OK);
    ASSERT_EQ(p10req_set_subject_obj(req, subject), KYP_OK);
    ASSERT_EQ(p10req_add_attr(req, ExtensionRequest()), KYP_OK);
    // An EC key has no RSA part, so a null result here selects the general key calls. In both
    // branches signing comes last, because the signature covers the subject, the attributes and
    // the public key.
    if (rsa_t* rsa = pkey_get_rsa(key)) {
        ASSERT_EQ(p10req_set_rsa_pubkey(req, rsa), KYP_OK);
        ASSERT_EQ(p10req_rsa_sign(req, md, rsa), KYP_OK);
    } else {
        ASSERT_EQ(p10req_set_pubkey(req, key), KYP_OK);
        ASSERT_EQ(p10req_sign(req, md, key), KYP_OK);
    }
    EXPECT_EQ(p10req_verify(req, key), KYP_OK);
    // With a null key the request is checked against the public key it carries itself.
    EXPECT_EQ(p10req_verify(req, nullptr), KYP_OK);
}

TEST(P10req, SignedRequestsPassOpensslVerify)
{
    Credential file(Source::File, false), token(Source::Token, false);
    ASSERT_EQ(file.result(), KYP_OK);
    ASSERT_EQ(token.result(), KYP_OK);
    Own<pkey_t, pkey_free> ec;
    Own<ecc_t, ecc_free> part;
    ASSERT_EQ(pkey_new(&ec), KYP_OK);
    ASSERT_EQ(ecc_new(&part), KYP_OK);
    ASSERT_EQ(ecc_generate_key(part, KYP_CURVE_SECP256R1), KYP_OK);
    // release() gives the part to the key object; without it both holders would free the same
    // part.
    ASSERT_EQ(pkey_set_key(ec, part.release(), KYP_KEY_EC), KYP_OK);
    const struct {
        const char* name;
        pkey_t* key;
        int md;
    } cases[] = {{"file key", file.key(), KYP_MD_SHA1}, {"token key", token.key(), KYP_MD_SHA256},
                 {"EC key", ec, KYP_MD_SHA256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scratch scratch;
        Req req;
        ASSERT_EQ(p10req_new(&req), KYP_OK);
        Build(req, c.key, c.md);
        ASSERT_EQ(p10req_write_file(req, KYP_FORMAT_PEM, scratch("req.pem").c_str()), KYP_OK);
        std::string text;
        // -esc_msb turns off the escaping of non-ASCII bytes, so the Polish letters come out as
        // UTF-8 and can be matched directly.
        EXPECT_EQ(Openssl({"req", "-verify", "-noout", "-text", "-nameopt", "oneline,-esc_msb", "-in",
                           scratch("req.pem")},
                          &text),
                  0);
        EXPECT_NE(text.find("Subject: C = PL, O = Urząd Testowy, CN = Łukasz Źrebiec"), std::string::npos) << text;
        EXPECT_NE(text.find("X509v3 Subject Alternative Name: \n                    email:lukasz@example.pl"),
                  std::string::npos)
            << text;
    }
}

TEST(P10req, ReadsBackSubjectKeyAndNames)
{
    Credential file(Source::File, false), other(Source::File, true);
    ASSERT_EQ(file.result(), KYP_OK);
    Scratch scratch;
    {
        Req req;
        ASSERT_EQ(p10req_new(&req), KYP_OK);
        Build(req, file.key(), KYP_MD_SHA256);
        ASSERT_EQ(p10req_write_file(req, KYP_FORMAT_DER, scratch("req.der").c_str()), KYP_OK);
    }
    Req req;
    // The file holds DER although PEM is asked for: the reader must accept the other encoding than
    // the one named.
    ASSERT_EQ(p10req_new_file(&req, KYP_FORMAT_PEM, scratch("req.der").c_str()), KYP_OK);
    EXPECT_EQ(p10req_verify(req, other.key()), KYP_ERR_VERIFY);

    Own<distname_t, distname_free> subject;
    ASSERT_EQ(p10req_get_subject_obj(req, &subject), KYP_OK);
    EXPECT_EQ(distname_get_length(subject), 3);
    uint32_t len = 0;
    // This length query reports KYP_ERR_BUFFER_SMALL while setting len, unlike rsapub_get_hash,
    // which answers such a query with KYP_OK.
    EXPECT_EQ(p10req_get_subject_rdn(req, KYP_OID_COMMON_NAME, nullptr, &len), KYP_ERR_BUFFER_SMALL);
    std::string cn(len, '\0');
    ASSERT_EQ(p10req_get_subject_rdn(req, KYP_OID_COMMON_NAME, cn.data(), &len), KYP_OK);
    EXPECT_STREQ(cn.c_str(), "Łukasz Źrebiec");
    EXPECT_EQ(p10req_get_subject_rdn(req, KYP_OID_SURNAME, cn.data(), &len), KYP_ERR_ABSENT);

    Own<pkey_t, pkey_free> pub;
    ASSERT_EQ(p10req_get_pubkey(req, &pub), KYP_OK);
    EXPECT_EQ(p10req_verify(req, pub), KYP_OK);

    void* value = nullptr;
    ASSERT_EQ(p10req_get_attr_value_by_id(req, KYP_OID_EXTENSION_REQUEST, &value), KYP_OK);
    // The value comes back as void*, and its real type follows from the attribute id. The caller
    // owns it, while the extension found inside still belongs to the list and is not freed.
    Own<extensions_t, extensions_free> exts(static_cast<extensions_t*>(value));
    extension_t* san = nullptr;
    ASSERT_EQ(extensions_get_extension_by_id(exts, KYP_OID_SUBJECT_ALT_NAME, &san), KYP_OK);
    EXPECT_EQ(p10req_get_attr_value_by_id(req, KYP_OID_CHALLENGE_PASSWORD, &value), KYP_ERR_ABSENT);

    Buffer printed(buffer_new());
    ASSERT_EQ(p10req_print_buf(req, printed, 0), KYP_OK);
    const Bytes b = BytesOf(printed);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and the rest of the printout is left open.
    EXPECT_EQ(std::string(b.begin(), b.end()).rfind("Certificate Request:\n    Data:\n        Version: 1 (0x0)", 0),
              0u);
}

TEST(P10req, ReadingFailuresGiveTheirCodes)
{
    Scratch scratch;
    Req req;
    EXPECT_EQ(p10req_new_file(&req, KYP_FORMAT_PEM, scratch("missing.pem").c_str()), KYP_ERR_FILE_OPEN);
    WriteBytes(scratch("cert.pem"), ReadBytes(Pki().ca_cert));
    // The file opens and is valid PEM but holds a certificate, so the failure is one of decoding
    // and not of opening. The request pointer stays null.
    EXPECT_EQ(p10req_new_file(&req, KYP_FORMAT_PEM, scratch("cert.pem").c_str()), KYP_ERR_DECODE);
    EXPECT_EQ(req.p, nullptr);
    ASSERT_EQ(p10req_new(&req), KYP_OK);
    EXPECT_EQ(p10req_set_version(req, 2), KYP_ERR_INVALID_ARG);
    Own<distname_t, distname_free> subject;
    // A new request has no subject yet, which is reported as absent.
    EXPECT_EQ(p10req_get_subject_obj(req, &subject), KYP_ERR_ABSENT);
}

} // namespace
