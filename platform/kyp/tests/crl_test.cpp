// Certificates and CRLs written in DER and PEM exactly as the openssl
// command line writes them, certificates of any length into memory, and
// their times and printable form.
#include "own.h"
#include "pki_support.h"

#include "kyp/crl.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

using namespace pkitest;
using namespace kyptest;

namespace {

using Cert = Own<x509cert_t, x509cert_free>;
using Crl = Own<x509crl_t, x509crl_free>;

// A CRL of the test CA revoking one serial number, in PEM.
std::string MakeCrl(const Scratch& scratch)
{
    const auto& p = Pki();
    BIO* kb = BIO_new_file(p.ca_key.c_str(), "r");
    BIO* cb = BIO_new_file(p.ca_cert.c_str(), "r");
    EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
    X509* ca = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
    X509_CRL* crl = X509_CRL_new();
    X509_REVOKED* entry = X509_REVOKED_new();
    ASN1_INTEGER* serial = ASN1_INTEGER_new();
    // Fixed times in seconds since 1970, falling in November 2023 and January 2027.
    ASN1_TIME* now = ASN1_TIME_set(nullptr, 1700000000);
    ASN1_TIME* next = ASN1_TIME_set(nullptr, 1800000000);
    ASN1_INTEGER_set(serial, 4242);
    // The entry takes copies of the serial and the date, which is why both are still freed below.
    X509_REVOKED_set_serialNumber(entry, serial);
    X509_REVOKED_set_revocationDate(entry, now);
    // The stored number is one less than the version, so 1 means a version 2 CRL.
    X509_CRL_set_version(crl, 1);
    X509_CRL_set_issuer_name(crl, X509_get_subject_name(ca));
    X509_CRL_set1_lastUpdate(crl, now);
    X509_CRL_set1_nextUpdate(crl, next);
    // The CRL owns the entry from here on, so the entry has no free of its own.
    X509_CRL_add0_revoked(crl, entry);
    X509_CRL_sort(crl);
    // Signing comes after the fields are set because the signature covers them. It returns the
    // signature's size, hence the test for more than 0.
    EXPECT_GT(X509_CRL_sign(crl, key, EVP_sha256()), 0);
    const std::string path = scratch("made.crl.pem");
    BIO* out = BIO_new_file(path.c_str(), "w");
    PEM_write_bio_X509_CRL(out, crl);
    // Closing the file flushes it, which has to happen before a caller reads the path.
    BIO_free(out);
    ASN1_TIME_free(now);
    ASN1_TIME_free(next);
    ASN1_INTEGER_free(serial);
    X509_CRL_free(crl);
    X509_free(ca);
    EVP_PKEY_free(key);
    BIO_free(kb);
    BIO_free(cb);
    return path;
}

// What openssl x509 or openssl crl writes for the input in the form asked.
Bytes ToolForm(const std::string& tool, const std::string& in, bool der_in, bool der_out)
{
    // A scratch of its own lets each call use the name "out" again; the bytes are read before it
    // goes out of scope.
    Scratch scratch;
    std::vector<std::string> args{tool, "-in", in, "-out", scratch("out")};
    // PEM is the tool's default on both sides, so only DER needs an option.
    if (der_in)
        args.insert(args.end(), {"-inform", "DER"});
    if (der_out)
        args.insert(args.end(), {"-outform", "DER"});
    EXPECT_EQ(Openssl(args), 0);
    return ReadBytes(scratch("out"));
}

TEST(CertAndCrl, RoundTripsMatchTheCommandLine)
{
    Scratch scratch;
    const std::string crl_pem = MakeCrl(scratch);
    const std::string crl_der = scratch("made.crl.der");
    // The DER input comes from the tool, not from the library, so a fault in the library's writer
    // cannot hide one in its reader.
    WriteBytes(crl_der, ToolForm("crl", crl_pem, false, true));
    const auto& p = Pki();
    // Each input read by the library and written in each form equals what
    // the tool makes of it.
    const struct {
        // The tool name picks both the openssl command and the library calls. The der flag is for
        // the tool alone, as the library gets KYP_FORMAT_ANY and has to find the form itself.
        std::string tool, path;
        bool der;
    } cases[] = {{"x509", p.operator_cert, false}, {"x509", p.operator_cert_der, true}, {"crl", crl_pem, false},
                 {"crl", crl_der, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        for (bool der_out : {true, false}) {
            const int format = der_out ? KYP_FORMAT_DER : KYP_FORMAT_PEM;
            Buffer mine(buffer_new());
            // The same two names serve each case, so a later write must replace the earlier file
            // entirely to match.
            const std::string file = scratch(der_out ? "mine.der" : "mine.pem");
            if (c.tool == "x509") {
                Cert cert;
                ASSERT_EQ(x509cert_new_file(&cert, KYP_FORMAT_ANY, c.path.c_str()), KYP_OK);
                ASSERT_EQ(x509cert_write_buf(cert, format, mine), KYP_OK);
                ASSERT_EQ(x509cert_write_file(cert, format, file.c_str()), KYP_OK);
            } else {
                Crl crl;
                ASSERT_EQ(x509crl_new_file(&crl, KYP_FORMAT_ANY, c.path.c_str()), KYP_OK);
                ASSERT_EQ(x509crl_write_buf(crl, format, mine), KYP_OK);
                ASSERT_EQ(x509crl_write_file(crl, format, file.c_str()), KYP_OK);
            }
            const Bytes expected = ToolForm(c.tool, c.path, c.der, der_out);
            EXPECT_EQ(BytesOf(mine), expected);
            EXPECT_EQ(ReadBytes(file), expected);
        }
    }
}

TEST(Crl, BadInputAndFormats)
{
    Scratch scratch;
    const Bytes der = ReadBytes(MakeCrl(scratch));
    Crl crl;
    EXPECT_EQ(x509crl_new_mem(&crl, KYP_FORMAT_DER, der.data(), static_cast<uint32_t>(der.size() - 9)),
              KYP_ERR_DECODE);
    EXPECT_EQ(x509crl_new_file(&crl, KYP_FORMAT_DER, scratch("missing").c_str()), KYP_ERR_FILE_OPEN);
    const Bytes cert = ReadBytes(Pki().ca_cert);
    // Well-formed PEM, but of a certificate, which the CRL reader must not accept.
    EXPECT_EQ(x509crl_new_mem(&crl, KYP_FORMAT_PEM, cert.data(), static_cast<uint32_t>(cert.size())), KYP_ERR_DECODE);
    // The failed reads above must leave the pointer null.
    EXPECT_EQ(crl.p, nullptr);
    ASSERT_EQ(x509crl_new_mem(&crl, KYP_FORMAT_DER, der.data(), static_cast<uint32_t>(der.size())), KYP_OK);
    Buffer buf(buffer_new());
    EXPECT_EQ(x509crl_write_buf(crl, 7, buf), KYP_ERR_UNSUPPORTED);
}

TEST(X509Cert, WritesIntoMemorySizedFromTheCertificate)
{
    // A certificate far longer than the usual 2000-byte buffers.
    Scratch scratch;
    // The 80 names have 42 or 43 characters, 3430 together; two bytes of tag and length for each
    // make 3590. The 2048-bit key and the signature add 256 bytes each, which takes the
    // certificate past 4000.
    std::string san = "subjectAltName=";
    for (int i = 0; i < 80; ++i)
        san += (i ? ",DNS:host" : "DNS:host") + std::to_string(i) + ".a-rather-long-domain-name.example.pl";
    ASSERT_EQ(Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch("k.pem"), "-out",
                       scratch("c.pem"), "-subj", "/CN=long", "-days", "1", "-addext", san}),
              0);
    const Bytes expected = ToolForm("x509", scratch("c.pem"), false, true);
    // Guards the premise of the test: the 2000-byte buffer below has to be too small.
    ASSERT_GT(expected.size(), 4000u);
    Cert cert;
    ASSERT_EQ(x509cert_new_file(&cert, KYP_FORMAT_PEM, scratch("c.pem").c_str()), KYP_OK);

    Bytes small(2000);
    // len goes in as the room and comes back as the size needed, even when the write is refused.
    uint32_t len = static_cast<uint32_t>(small.size());
    EXPECT_EQ(x509cert_write_mem(cert, KYP_FORMAT_DER, small.data(), &len), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(len, expected.size());
    // A null area with no room asks for the size alone.
    len = 0;
    EXPECT_EQ(x509cert_write_mem(cert, KYP_FORMAT_DER, nullptr, &len), KYP_ERR_BUFFER_SMALL);
    // Exactly the reported size, so the write must succeed with no byte to spare.
    Bytes sized(len);
    ASSERT_EQ(x509cert_write_mem(cert, KYP_FORMAT_DER, sized.data(), &len), KYP_OK);
    EXPECT_EQ(sized, expected);
}

TEST(X509Cert, ValidityTimesAndText)
{
    Cert cert;
    ASSERT_EQ(x509cert_new_file(&cert, KYP_FORMAT_PEM, Pki().operator_cert.c_str()), KYP_OK);
    Own<asn1_str_t, asn1_str_free> from, to;
    ASSERT_EQ(x509cert_get_not_before(cert, &from), KYP_OK);
    ASSERT_EQ(x509cert_get_not_after(cert, &to), KYP_OK);
    std::string out;
    // Prints one line, "notAfter=" and the time, so the text built below is searched for in it and
    // not compared whole.
    ASSERT_EQ(Openssl({"x509", "-noout", "-enddate", "-in", Pki().operator_cert}, &out), 0);
    int64_t start = 0, end = 0;
    ASSERT_EQ(asn1_time_get_time(from, &start), KYP_OK);
    ASSERT_EQ(asn1_time_get_time(to, &end), KYP_OK);
    EXPECT_LT(start, end);
    // notAfter=Jan  1 00:00:00 2030 GMT: the tool's text of the same time.
    char text[64];
    const time_t t = static_cast<time_t>(end);
    std::tm tm{};
    // Broken down in UTC because the tool prints GMT; %e pads a one-digit day with a space, as the
    // tool does in "Jan  1".
    gmtime_r(&t, &tm);
    strftime(text, sizeof text, "%b %e %H:%M:%S %Y GMT", &tm);
    EXPECT_NE(out.find(text), std::string::npos) << out << " vs " << text;

    Buffer printed(buffer_new());
    ASSERT_EQ(x509cert_print_buf(cert, printed, 0), KYP_OK);
    const Bytes b = BytesOf(printed);
    const std::string s(b.begin(), b.end());
    // rfind from position 0 can match only at the start, so this checks the beginning of the text.
    // Version 3 is stored as 2, hence the 0x2.
    EXPECT_EQ(s.rfind("Certificate:\n    Data:\n        Version: 3 (0x2)", 0), 0u) << s;
    std::string subject;
    // -esc_msb keeps bytes above 127 as they are instead of as escapes, to match the library's
    // printed text.
    ASSERT_EQ(Openssl({"x509", "-noout", "-subject", "-nameopt", "oneline,-esc_msb", "-in", Pki().operator_cert},
                      &subject),
              0);
    // Cuts at the first '=' and keeps the newline at the end, so the match below must reach the
    // end of the Subject line.
    subject = subject.substr(subject.find('=') + 1); // "subject=O = ..., CN = ...\n"
    EXPECT_NE(s.find("        Subject: " + subject), std::string::npos) << s;
}

} // namespace
