// The demo CA issues under a profile: the profile decides which extensions
// a certificate has, the request gives only the subscriber's values, and a
// profile the CA cannot follow issues nothing.
#include "DemoCa.h"
#include "ProfileExtensions.h"

#include "testpki/testkit.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using gateway_demo::ProfileCertExtensions;

// Leaves x509Profile and certificateExtensions open. Profile() appends a case's extension elements
// and closes both, so the profiles it builds differ only in their extensions.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x509Profile>\n<version>3</version>\n"
                          "<signatureAlgorithm>sha256</signatureAlgorithm>\n<algorithm>RSA</algorithm>\n"
                          "<keyLength>2048</keyLength>\n<certificateExtensions>\n";

std::string Profile(const std::string& extensions)
{
    return kHead + extensions + "</certificateExtensions>\n</x509Profile>\n";
}

// The encoder is a template argument, so one helper serves names, public keys and extension lists.
// Given a null pointer, an i2d function allocates the buffer itself and returns its length, so the
// buffer has to be released here with OPENSSL_free. A negative length, which means failure,
// becomes an empty string.
template <class T, int (*I2d)(const T*, unsigned char**)>
std::string Der(const T* value)
{
    unsigned char* p = nullptr;
    const int n = I2d(value, &p);
    std::string der(reinterpret_cast<char*>(p), static_cast<size_t>(n > 0 ? n : 0));
    OPENSSL_free(p);
    return der;
}

// What a request carries: the subject's e-mail name and a basicConstraints
// making it a CA.
std::string Requested()
{
    STACK_OF(X509_EXTENSION)* list = sk_X509_EXTENSION_new_null();
    // The "critical," prefix sets the extension's critical flag; the e-mail name has no prefix and
    // so is requested as not critical.
    for (const auto& [nid, value] : {std::pair{NID_subject_alt_name, "email:anna@example.pl"},
                                     std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        // The list takes a copy.
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, nullptr, nid, value);
        // Position -1 appends, so the encoded list keeps the order of the pairs above.
        X509v3_add_ext(&list, ext, -1);
        X509_EXTENSION_free(ext);
    }
    const std::string der = Der<STACK_OF(X509_EXTENSION), i2d_X509_EXTENSIONS>(list);
    sk_X509_EXTENSION_pop_free(list, X509_EXTENSION_free);
    return der;
}

TEST(ProfileExtensions, TheProfileDecidesWhatTheCertificateHolds)
{
    // Declared before the CA that works in its folder, so it is destroyed after it.
    testpki::Scratch scratch;
    ASSERT_FALSE(scratch.dir().empty());
    const auto extensions = ProfileCertExtensions(
        Profile("<subjectAltName critical=\"1\"/>\n"
                "<keyUsage critical=\"1\">digitalSignature nonRepudiation</keyUsage>\n"),
        Requested());
    ASSERT_TRUE(extensions);
    gateway_demo::DemoCa ca(scratch.dir());
    std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)> name(X509_NAME_new(), X509_NAME_free);
    X509_NAME_add_entry_by_txt(name.get(), "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Anna"), -1,
                               -1, 0);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const std::string der = ca.Issue(Der<X509_NAME, i2d_X509_NAME>(name.get()),
                                     Der<EVP_PKEY, i2d_PUBKEY>(key.get()), 5, gateway_demo::Validity::Days(1), &*extensions);
    ASSERT_FALSE(der.empty());
    // d2i_X509 moves the pointer it is given past what it parsed, so it gets a separate one.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())), X509_free);
    ASSERT_TRUE(cert);
    // The two are subjectAltName and keyUsage; a third would mean that the request's
    // basicConstraints came through.
    EXPECT_EQ(X509_get_ext_count(cert.get()), 2);
    EXPECT_LT(X509_get_ext_by_NID(cert.get(), NID_basic_constraints, -1), 0);
    const int san = X509_get_ext_by_NID(cert.get(), NID_subject_alt_name, -1);
    ASSERT_GE(san, 0);
    // The request's name was not critical, so this flag can only come from the profile.
    EXPECT_EQ(X509_EXTENSION_get_critical(X509_get_ext(cert.get(), san)), 1);
    // Equality also fails on an extra usage bit, and on a missing extension, for which OpenSSL
    // returns UINT32_MAX.
    EXPECT_EQ(X509_get_key_usage(cert.get()), static_cast<uint32_t>(KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION));
}

TEST(ProfileExtensions, AProfileTheCaCannotFollowIssuesNothing)
{
    // The first case is an element never closed. In the last, the comma in "x,y" is the separator
    // in OpenSSL's extension value syntax, so pasted in as text it would split one address in two.
    const struct {
        const char* what;
        std::string profile;
    } cases[] = {
        {"not a profile", "<x509Profile>"},
        {"no editor made it", Profile("<privateKeyUsagePeriod critical=\"0\"/>\n")},
        {"a list breaking value",
         Profile("<cRLDistributionPoints critical=\"0\"><distributionPoint><distributionPointName "
                 "type=\"fullName\"><fullName><generalName type=\"uniformResourceIdentifier\">"
                 "<uniformResourceIdentifier>http://a.example.pl/x,y</uniformResourceIdentifier></generalName>"
                 "</fullName></distributionPointName></distributionPoint></cRLDistributionPoints>\n")},
    };
    // The request is the one the test above gets extensions for, so a refusal here comes from the
    // profile.
    for (const auto& c : cases)
        EXPECT_FALSE(ProfileCertExtensions(c.profile, Requested())) << c.what;
}

} // namespace
