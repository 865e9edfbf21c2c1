// Subject and serial number texts of certificates against what the openssl
// command line prints for them.
#include "pki_support.h"
#include "tool.h"

#include "kyp/x509.h"

#include <cstring>

using namespace pkitest;

namespace {

using Cert = testpki::Own<x509cert_t, x509cert_free>;

// What openssl prints for the certificate after "<what>=", without the line end.
std::string Printed(const std::string& path, const std::string& what, const std::vector<std::string>& extra = {})
{
    // The option name doubles as the printed label: "serial" becomes "-serial" here and "serial="
    // in the prefix check.
    std::vector<std::string> args{"x509", "-in", path, "-noout", "-" + what};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out;
    EXPECT_EQ(Openssl(args, &out), 0);
    // rfind at position 0 is a starts-with test. EXPECT does not stop on a mismatch, and erase
    // clips its count, so empty output yields an empty text instead of throwing.
    const std::string prefix = what + "=";
    EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
    out.erase(0, prefix.size());
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

std::string Cp1250(const std::string& utf8)
{
    // Without //TRANSLIT iconv would fail on letters the code page lacks, such as the Greek ones
    // below, and the status check would fail with it.
    const kyp_test::ToolResult r = kyp_test::RunTool("iconv -f UTF-8 -t CP1250//TRANSLIT", utf8);
    EXPECT_EQ(r.status, 0);
    return r.out;
}

TEST(X509Text, SubjectAndSerialAsOpensslPrintsThem)
{
    const auto& p = Pki();
    Scratch scratch;
    // Serials sit on encoding borders: 0xA1... has its top bit set, so its 8 bytes need a leading
    // zero byte in DER, while the 16 bytes starting 0x7F need none.
    const struct {
        const char* name;
        std::string subject, serial;
    } made[] = {
        {"polish", "/C=PL/O=Firma, \"Kowalski\" & Syn+OU=Dział/CN=Zażółć gęślą jaźń/emailAddress=a@b.pl",
         "0x00A1B2C3D4E5F60718"},
        {"negative", "/CN=  leading blanks;#x/L=Łódź", "-5"},
        {"zero", "/CN=x", "0"},
        {"outside the code page", "/CN=Ελλάδα Straße", "0x7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
    };
    std::vector<std::string> paths{p.ca_cert, p.server_cert, p.operator_cert};
    for (const auto& m : made) {
        const std::string path = scratch(std::string(m.name) + ".pem");
        // Each round overwrites key.pem, since no later step reads the key; certificates get their
        // own path because the loop below reads them all. -utf8 makes openssl take the subject's
        // bytes as UTF-8.
        ASSERT_EQ(Openssl({"req", "-x509", "-newkey", "rsa:1024", "-nodes", "-keyout", scratch("key.pem"), "-out",
                           path, "-days", "1", "-utf8", "-subj", m.subject, "-set_serial", m.serial}),
                  0);
        paths.push_back(path);
    }
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Cert cert;
        ASSERT_EQ(x509cert_new_file(&cert, KYP_FORMAT_PEM, path.c_str()), KYP_OK);
        char text[8192];
        uint32_t len = 0;
        ASSERT_EQ(x509cert_get_subject_str(cert, text, sizeof text, &len), KYP_OK);
        const std::string subject(text, len);
        // Equal lengths show that len leaves out the terminator and that no NUL sits inside the
        // text.
        EXPECT_EQ(std::strlen(text), len);
        // Letters beyond ASCII kept, in the 8-bit code page; '?' where it has none.
        EXPECT_EQ(subject, Cp1250(Printed(path, "subject", {"-nameopt", "oneline,-esc_msb"})));
        // Where nothing is beyond ASCII, it is exactly the command line's default text.
        const std::string plain = Printed(path, "subject");
        // By default openssl prints bytes beyond ASCII as backslash escapes, so "/CN=x" is
        // compared here while a subject with "Łódź" is skipped.
        if (plain.find('\\') == std::string::npos) {
            EXPECT_EQ(subject, plain);
        }

        ASSERT_EQ(x509cert_get_serial_str(cert, KYP_SERIAL_HEX, text, sizeof text, &len), KYP_OK);
        EXPECT_EQ(std::string(text, len), Printed(path, "serial"));
    }
}

TEST(X509Text, SizesAndArguments)
{
    Cert cert;
    ASSERT_EQ(x509cert_new_file(&cert, KYP_FORMAT_PEM, Pki().ca_cert.c_str()), KYP_OK);
    char text[8192];
    uint32_t full = 0, len = 0;
    ASSERT_EQ(x509cert_get_subject_str(cert, text, sizeof text, &full), KYP_OK);
    // The terminator needs its byte too.
    std::memset(text, 'Z', sizeof text);
    // full excludes the NUL, so a text of 20 bytes needs 21. The failed call still reports the
    // length and leaves the buffer untouched, so a caller can retry with len + 1.
    EXPECT_EQ(x509cert_get_subject_str(cert, text, full, &len), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(len, full);
    EXPECT_EQ(text[0], 'Z');
    EXPECT_EQ(x509cert_get_subject_str(cert, text, full + 1, nullptr), KYP_OK);
    EXPECT_EQ(std::strlen(text), full);

    // One byte has room for the terminator alone.
    EXPECT_EQ(x509cert_get_serial_str(cert, KYP_SERIAL_HEX, text, 1, &len), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(x509cert_get_serial_str(cert, KYP_FORMAT_DER, text, sizeof text, &len), KYP_ERR_UNSUPPORTED);
    // A handle from x509cert_new holds no certificate yet, which is refused just like a null
    // handle.
    Cert empty;
    ASSERT_EQ(x509cert_new(&empty), KYP_OK);
    EXPECT_EQ(x509cert_get_subject_str(empty, text, sizeof text, &len), KYP_ERR_INVALID_ARG);
    EXPECT_EQ(x509cert_get_serial_str(nullptr, KYP_SERIAL_HEX, text, sizeof text, &len), KYP_ERR_INVALID_ARG);
    // A null buffer of size 0 is an error, not a way to ask for the length.
    EXPECT_EQ(x509cert_get_subject_str(cert, nullptr, 0, &len), KYP_ERR_INVALID_ARG);
}

} // namespace
