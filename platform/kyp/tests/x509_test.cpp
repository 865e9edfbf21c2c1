/*
 * Tests reading, writing, comparing and inspecting certificates, and verifying them against a
 * store of CA certificates. Expected results come from the shared test PKI's DER files or from the
 * openssl command line, so the library is not measured against itself alone. CertHolder owns each
 * certificate handle and CertDer turns one back into bytes for an exact comparison. Stores are
 * made with x509store_new, filled from CA files, asked about a certificate and then freed by hand.
 */
#include "pki_support.h"

#include "kyp/buffer.h"
#include "kyp/formats.h"

using namespace pkitest;

namespace {

// Frees its certificate when it goes out of scope, also when a failed ASSERT leaves the test
// early. The library fills the handle through &holder.cert. A holder must not be copied, as both
// copies would free the same handle.
struct CertHolder {
    x509cert_t* cert = nullptr;
    ~CertHolder() { x509cert_free(&cert); }
};

// The DER form of a certificate, for comparing byte by byte. The bytes are copied out before the
// buffer that owns them is freed.
Bytes CertDer(const x509cert_t* cert)
{
    buffer_t* buf = buffer_new();
    EXPECT_EQ(x509cert_write_buf(cert, KYP_FORMAT_DER, buf), KYP_OK);
    Bytes out(buffer_data(buf), buffer_data(buf) + buffer_size(buf));
    buffer_free(&buf);
    return out;
}

// Reads one CA certificate from its PEM and DER files under matching and mismatching format
// numbers. Each must give the same DER, because the content and not the number decides how it is
// read. Reading from memory has to agree with reading from the file.
TEST(X509Cert, ReadsPemAndDerWhateverFormatNumber)
{
    const auto& p = Pki();
    const Bytes expected = ReadBytes(p.ca_cert_der);
    const struct {
        std::string path;
        int format;
    } cases[] = {
        {p.ca_cert, KYP_FORMAT_PEM}, {p.ca_cert, KYP_FORMAT_DER}, {p.ca_cert, KYP_FORMAT_ANY},
        {p.ca_cert_der, KYP_FORMAT_DER}, {p.ca_cert_der, KYP_FORMAT_PEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " format " + std::to_string(c.format));
        CertHolder file, mem;
        ASSERT_EQ(x509cert_new_file(&file.cert, c.format, c.path.c_str()), KYP_OK);
        EXPECT_EQ(CertDer(file.cert), expected);
        const Bytes bytes = ReadBytes(c.path);
        ASSERT_EQ(x509cert_new_mem(&mem.cert, c.format, bytes.data(), static_cast<uint32_t>(bytes.size())), KYP_OK);
        EXPECT_EQ(x509cert_cmp(file.cert, mem.cert), KYP_OK);
    }
}

TEST(X509Cert, BadInputGivesItsCode)
{
    const auto& p = Pki();
    const Bytes der = ReadBytes(p.ca_cert_der);
    const std::string pem = Text(ReadBytes(p.ca_cert));
    Bytes bad_length = der;
    // A certificate of this size starts with 30 82 and a two-byte length, so byte 2 is the high
    // byte of that length. Flipping 0x40 moves it by 16384: a length of 0x0345 becomes 0x4345, far
    // beyond the data.
    bad_length[2] ^= 0x40; // outer SEQUENCE length
    std::string bad_base64 = pem;
    // Ten characters past the first line break lies inside the first line of base64, and '*' is
    // not in that alphabet.
    bad_base64[pem.find('\n') + 10] = '*';
    // Each input is spoiled in one way, and all give the same decoding error. One byte too many is
    // refused just as one too few is, and sound PEM that holds a key is no certificate.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated DER", Bytes(der.begin(), der.begin() + static_cast<long>(der.size() / 2))},
        {"DER one byte short", Bytes(der.begin(), der.end() - 1)},
        {"DER with wrong length", bad_length},
        {"DER with trailing garbage", [&] { Bytes b = der; b.push_back(0x30); return b; }()},
        {"truncated PEM", Bytes(pem.begin(), pem.begin() + static_cast<long>(pem.size() / 2))},
        {"PEM without end line", Bytes(pem.begin(), pem.begin() + static_cast<long>(pem.rfind("-----END")))},
        {"PEM with bad base64", Bytes(bad_base64.begin(), bad_base64.end())},
        {"PEM private key", ReadBytes(p.ca_key)},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}},
    };
    Scratch scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CertHolder mem, file;
        // The memory call is told DER and the file call PEM for every input, so half of the
        // attempts name the wrong format; the code must be the same all the same.
        EXPECT_EQ(x509cert_new_mem(&mem.cert, KYP_FORMAT_DER, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
                  KYP_ERR_DECODE);
        EXPECT_EQ(mem.cert, nullptr);
        WriteBytes(scratch("bad"), c.bytes);
        EXPECT_EQ(x509cert_new_file(&file.cert, KYP_FORMAT_PEM, scratch("bad").c_str()), KYP_ERR_DECODE);
    }
    // A file that cannot be opened is told apart from one that cannot be decoded.
    CertHolder missing;
    EXPECT_EQ(x509cert_new_file(&missing.cert, KYP_FORMAT_PEM, scratch("absent").c_str()), KYP_ERR_FILE_OPEN);
}

// PEM text gives its first certificate whatever follows, as openssl x509 reads it.
TEST(X509Cert, PemGivesItsFirstCertificate)
{
    const auto& p = Pki();
    Scratch scratch;
    const std::string trusted = scratch("trusted.pem");
    // The trusted form carries openssl's trust settings after the certificate. They must not show
    // up in the DER compared below.
    ASSERT_EQ(Openssl({"x509", "-in", p.terminal_cert, "-trustout", "-addtrust", "clientAuth", "-out", trusted}), 0);
    // Makes sure openssl really wrote the trusted form; otherwise the cases built on it would pass
    // as ordinary PEM and prove nothing.
    ASSERT_NE(Text(ReadBytes(trusted)).find("BEGIN TRUSTED CERTIFICATE"), std::string::npos);
    const Bytes terminal = ReadBytes(p.terminal_cert), ca = ReadBytes(p.ca_cert), key = ReadBytes(p.terminal_key);
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& b : parts)
            out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    // The terminal's certificate is the first one in each input, so one expected value serves all.
    // The last case shows that a PEM block of another type is skipped and not taken as an error.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"two certificates", join({terminal, ca})},
        {"trusted form", ReadBytes(trusted)},
        {"trusted form and another certificate", join({ReadBytes(trusted), ca})},
        {"key before the certificate", join({key, terminal})},
    };
    const Bytes expected = ReadBytes(p.terminal_cert_der);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CertHolder mem, file;
        ASSERT_EQ(x509cert_new_mem(&mem.cert, KYP_FORMAT_PEM, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())),
                  KYP_OK);
        EXPECT_EQ(CertDer(mem.cert), expected);
        WriteBytes(scratch("case.pem"), c.bytes);
        ASSERT_EQ(x509cert_new_file(&file.cert, KYP_FORMAT_PEM, scratch("case.pem").c_str()), KYP_OK);
        EXPECT_EQ(CertDer(file.cert), expected);
    }
    // A store takes the trusted form of a CA certificate as well.
    const std::string trustedCa = scratch("trusted-ca.pem");
    ASSERT_EQ(Openssl({"x509", "-in", p.ca_cert, "-trustout", "-out", trustedCa}), 0);
    ASSERT_NE(Text(ReadBytes(trustedCa)).find("BEGIN TRUSTED CERTIFICATE"), std::string::npos);
    x509store_t* store = nullptr;
    ASSERT_EQ(x509store_new(&store, 0), KYP_OK);
    EXPECT_EQ(x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, trustedCa.c_str()), KYP_OK);
    CertHolder terminalCert;
    ASSERT_EQ(x509cert_new_file(&terminalCert.cert, KYP_FORMAT_PEM, p.terminal_cert.c_str()), KYP_OK);
    // The terminal's certificate verifies only if the CA was really taken from the trusted form,
    // as the store holds nothing else.
    EXPECT_EQ(x509store_verify_cert(store, terminalCert.cert), KYP_OK);
    x509store_free(&store);
}

// Compares the text for four certificates and two digests with openssl's own output, including the
// colons and the case of the letters.
TEST(X509Cert, FingerprintIsWhatOpensslPrints)
{
    const auto& p = Pki();
    const struct {
        int md;
        const char* option;
    } digests[] = {{KYP_MD_SHA256, "-sha256"}, {KYP_MD_SHA1, "-sha1"}};
    for (const std::string& path : {p.ca_cert, p.terminal_cert, p.operator_cert, p.server_cert}) {
        for (const auto& d : digests) {
            SCOPED_TRACE(path + " " + d.option);
            std::string out;
            ASSERT_EQ(Openssl({"x509", "-noout", "-fingerprint", d.option, "-in", path}, &out), 0);
            // Takes what stands between '=' and the line end. For "sha256 Fingerprint=AB:CD..."
            // the '=' is at 18 and the line end at 114, so 114 - 18 - 1 = 95 characters are taken
            // from 19 on.
            const std::string expected = out.substr(out.find('=') + 1, out.find('\n') - out.find('=') - 1);
            CertHolder c;
            ASSERT_EQ(x509cert_new_file(&c.cert, KYP_FORMAT_PEM, path.c_str()), KYP_OK);
            char text[129];
            ASSERT_EQ(x509cert_get_fingerprint(c.cert, d.md, text, sizeof text), KYP_OK);
            EXPECT_EQ(text, expected);
        }
    }
}

TEST(X509Cert, FingerprintNeedsRoomForTheTerminator)
{
    CertHolder c;
    ASSERT_EQ(x509cert_new_file(&c.cert, KYP_FORMAT_PEM, Pki().ca_cert.c_str()), KYP_OK);
    // A SHA-256 fingerprint is 32 pairs of hex digits with 31 colons between them, 95 characters,
    // and the terminator makes 96. A size of 95 must therefore be refused, not answered with a
    // text that lacks its end.
    char text[96];
    EXPECT_EQ(x509cert_get_fingerprint(c.cert, KYP_MD_SHA256, text, 95), KYP_ERR_BUFFER_SMALL);
    EXPECT_EQ(x509cert_get_fingerprint(c.cert, KYP_MD_SHA256, text, 96), KYP_OK);
    // The buffer is large enough here, so the unknown digest number is the one reason left to
    // fail.
    EXPECT_EQ(x509cert_get_fingerprint(c.cert, 99, text, 96), KYP_ERR_UNSUPPORTED);
}

// Goes from DER to the library's PEM and back to DER through openssl, which must return the
// original bytes. Writing DER directly must give them as well.
TEST(X509Cert, WritesPemThatOpensslReads)
{
    const auto& p = Pki();
    Scratch scratch;
    CertHolder c;
    ASSERT_EQ(x509cert_new_file(&c.cert, KYP_FORMAT_DER, p.terminal_cert_der.c_str()), KYP_OK);
    ASSERT_EQ(x509cert_write_file(c.cert, KYP_FORMAT_PEM, scratch("out.pem").c_str()), KYP_OK);
    ASSERT_EQ(Openssl({"x509", "-in", scratch("out.pem"), "-outform", "DER", "-out", scratch("out.der")}), 0);
    EXPECT_EQ(ReadBytes(scratch("out.der")), ReadBytes(p.terminal_cert_der));
    ASSERT_EQ(x509cert_write_file(c.cert, KYP_FORMAT_DER, scratch("direct.der").c_str()), KYP_OK);
    EXPECT_EQ(ReadBytes(scratch("direct.der")), ReadBytes(p.terminal_cert_der));
}

TEST(X509Cert, ComparesCertificates)
{
    const auto& p = Pki();
    CertHolder a, same, other;
    ASSERT_EQ(x509cert_new_file(&a.cert, KYP_FORMAT_PEM, p.server_cert.c_str()), KYP_OK);
    ASSERT_EQ(x509cert_new_file(&same.cert, KYP_FORMAT_PEM, p.server_cert.c_str()), KYP_OK);
    // Same subject and serial number, another CA and key.
    ASSERT_EQ(x509cert_new_file(&other.cert, KYP_FORMAT_PEM, p.other_server_cert.c_str()), KYP_OK);
    EXPECT_EQ(x509cert_cmp(a.cert, same.cert), KYP_OK);
    // Comparing subject and serial number would call these two equal, so the comparison has to
    // cover more than the names.
    EXPECT_EQ(x509cert_cmp(a.cert, other.cert), KYP_ERR_CERT_DIFFERS);
}

// Gets the public key in both ways the library offers, as a new pkey_t and into an existing rsa_t.
// The size is in bytes: 256 for a 2048-bit key.
TEST(X509Cert, PublicKeyOfCertificate)
{
    CertHolder c;
    ASSERT_EQ(x509cert_new_file(&c.cert, KYP_FORMAT_PEM, Pki().operator_cert.c_str()), KYP_OK);
    pkey_t* key = nullptr;
    ASSERT_EQ(x509cert_get_pubkey(c.cert, &key), KYP_OK);
    EXPECT_EQ(pkey_get_kind(key), KYP_KEY_RSA);
    EXPECT_EQ(pkey_size(key), 256);
    pkey_free(&key);
    rsa_t* rsa = nullptr;
    ASSERT_EQ(rsa_new(&rsa), KYP_OK);
    // A new rsa_t holds no key yet and reports size 0, which shows that the 256 below comes from
    // the certificate.
    EXPECT_EQ(rsa_size(rsa), 0);
    EXPECT_EQ(x509cert_get_rsa_pubkey(c.cert, rsa), KYP_OK);
    EXPECT_EQ(rsa_size(rsa), 256);
    rsa_free(&rsa);
}

TEST(X509Cert, KeyUsagesAsTheCommandLineMadeThem)
{
    const auto& p = Pki();
    Scratch scratch;
    // openssl req with an empty configuration writes no keyUsage extension.
    const std::string bare = scratch("bare.pem"), conf = scratch("empty.cnf");
    WriteBytes(conf, Bytes());
    ASSERT_EQ(Openssl({"req", "-x509", "-config", conf, "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                       "-nodes", "-subj", "/CN=bare", "-keyout", scratch("bare.key"), "-out", bare}),
              0);
    // The usage must match exactly, so an extra bit fails as well as a missing one. A certificate
    // without the extension gives its own code and a usage of 0, not a set of all permissions.
    const struct {
        std::string path;
        int rc, usage;
    } cases[] = {
        {p.ca_cert, KYP_OK, KYP_KU_KEY_CERT_SIGN | KYP_KU_CRL_SIGN},
        {p.server_cert, KYP_OK, KYP_KU_DIGITAL_SIGNATURE | KYP_KU_KEY_ENCIPHERMENT},
        {p.operator_cert, KYP_OK, KYP_KU_DIGITAL_SIGNATURE | KYP_KU_KEY_ENCIPHERMENT | KYP_KU_DATA_ENCIPHERMENT},
        {bare, KYP_ERR_ABSENT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CertHolder cert;
        ASSERT_EQ(x509cert_new_file(&cert.cert, KYP_FORMAT_PEM, c.path.c_str()), KYP_OK);
        // Starts at a value no case expects, so the 0 of the certificate without the extension
        // must have been written by the call.
        int usage = -1;
        EXPECT_EQ(x509cert_get_key_usage(cert.cert, &usage), c.rc);
        EXPECT_EQ(usage, c.usage);
    }
    int usage = 0;
    EXPECT_EQ(x509cert_get_key_usage(nullptr, &usage), KYP_ERR_INVALID_ARG);
}

TEST(X509Store, VerifiesAgainstItsCaFiles)
{
    const auto& p = Pki();
    Scratch scratch;
    const std::string both = scratch("both.pem");
    // Two CA certificates in one file. The store has to add both, whereas reading a certificate
    // from such a file takes just the first; the last two cases below need one CA each.
    WriteBytes(both, [&] {
        Bytes b = ReadBytes(p.ca_cert);
        Bytes o = ReadBytes(p.other_ca_cert);
        b.insert(b.end(), o.begin(), o.end());
        return b;
    }());
    const struct {
        std::string ca_file;
        int format;
        std::string cert;
        int expected;
    } cases[] = {
        {p.ca_cert, KYP_FORMAT_PEM, p.terminal_cert, KYP_OK},
        {p.ca_cert_der, KYP_FORMAT_PEM, p.operator_cert, KYP_OK},
        {p.ca_cert_der, KYP_FORMAT_DER, p.server_cert, KYP_OK},
        {p.ca_cert, KYP_FORMAT_PEM, p.other_server_cert, KYP_ERR_CERT_VERIFY},
        {p.other_ca_cert, KYP_FORMAT_PEM, p.terminal_cert, KYP_ERR_CERT_VERIFY},
        {both, KYP_FORMAT_PEM, p.other_server_cert, KYP_OK},
        {both, KYP_FORMAT_PEM, p.server_cert, KYP_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ca_file + " / " + c.cert);
        x509store_t* store = nullptr;
        // A fresh store for each case, so that no CA trusted earlier can make a later certificate
        // verify.
        ASSERT_EQ(x509store_new(&store, 1), KYP_OK);
        ASSERT_EQ(x509store_add_ca_cert_file(store, c.format, c.ca_file.c_str()), KYP_OK);
        CertHolder cert;
        ASSERT_EQ(x509cert_new_file(&cert.cert, KYP_FORMAT_PEM, c.cert.c_str()), KYP_OK);
        EXPECT_EQ(x509store_verify_cert(store, cert.cert), c.expected);
        x509store_free(&store);
        // Freeing also clears the caller's handle.
        EXPECT_EQ(store, nullptr);
    }
}

// Why a store refuses a certificate: a CA of the store is a trust anchor
// without its root; a certificate whose issuer (or whose issuer's
// certificate) the store lacks has an unknown issuer, not another reason.
TEST(X509Store, RefusalNamesItsReason)
{
    const auto& p = Pki();
    Scratch scratch;
    const std::string ext = scratch("ext.cnf");
    // Two sets of extensions in one file, picked by section name when a certificate is issued:
    // "ca" may sign certificates, "leaf" may not.
    WriteBytes(ext, [] {
        const std::string t = "[ca]\nbasicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                              "subjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n"
                              "[leaf]\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                              "authorityKeyIdentifier=keyid\n";
        return Bytes(t.begin(), t.end());
    }());
    // An intermediate CA of the test CA, and a certificate it issued.
    const auto issue = [&](const char* name, const char* subject, const std::string& ca, const std::string& caKey,
                           const char* section) {
        const std::string key = scratch(std::string(name) + ".key"), csr = scratch(std::string(name) + ".csr");
        // First makes a key and a signing request, then has the given CA sign it. The second
        // command runs only if the first succeeded, and the results land in scratch as name.key,
        // name.csr and name.pem.
        return Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-subj", subject, "-out", csr}) ==
                   0 &&
               Openssl({"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-days", "30", "-extfile", ext,
                        "-extensions", section, "-out", scratch(std::string(name) + ".pem")}) == 0;
    };
    ASSERT_TRUE(issue("sub", "/CN=Tarnel Sub CA", p.ca_cert, p.ca_key, "ca"));
    // Must come after the intermediate CA, whose certificate and key sign this one.
    ASSERT_TRUE(issue("leaf", "/CN=Tarnel Leaf", scratch("sub.pem"), scratch("sub.key"), "leaf"));
    // The leaf hangs from the intermediate, which hangs from the test CA. With the intermediate in
    // the store the chain may end there; with just the root in it, the link between is unknown and
    // the leaf is refused.
    const struct {
        const char* what;
        std::string ca_file, cert;
        int expected;
    } cases[] = {
        {"issued by the store's CA", p.ca_cert, p.terminal_cert, KYP_CERT_VALID},
        {"an intermediate CA trusted without its root", scratch("sub.pem"), scratch("leaf.pem"), KYP_CERT_VALID},
        {"the root trusted, its intermediate not", p.ca_cert, scratch("leaf.pem"), KYP_CERT_UNKNOWN_ISSUER},
        {"another CA's", p.ca_cert, p.other_server_cert, KYP_CERT_UNKNOWN_ISSUER},
        {"an intermediate CA itself, its root not trusted", p.other_ca_cert, scratch("sub.pem"),
         KYP_CERT_UNKNOWN_ISSUER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        x509store_t* store = nullptr;
        ASSERT_EQ(x509store_new(&store, 1), KYP_OK);
        ASSERT_EQ(x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, c.ca_file.c_str()), KYP_OK);
        CertHolder cert;
        ASSERT_EQ(x509cert_new_file(&cert.cert, KYP_FORMAT_PEM, c.cert.c_str()), KYP_OK);
        // Gives the reason itself, where x509store_verify_cert answers every refusal in these
        // tests with KYP_ERR_CERT_VERIFY.
        EXPECT_EQ(x509store_cert_refusal(store, cert.cert), c.expected);
        x509store_free(&store);
    }
}

// The same store goes through two failed additions and must still be usable and empty afterwards:
// a certificate that the test CA issued is refused, because nothing was ever trusted.
TEST(X509Store, RefusesBadCaFilesAndAnEmptyStore)
{
    Scratch scratch;
    WriteBytes(scratch("junk"), Bytes{1, 2, 3});
    x509store_t* store = nullptr;
    ASSERT_EQ(x509store_new(&store, 1), KYP_OK);
    EXPECT_EQ(x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, scratch("junk").c_str()), KYP_ERR_DECODE);
    EXPECT_EQ(x509store_add_ca_cert_file(store, KYP_FORMAT_PEM, scratch("absent").c_str()), KYP_ERR_FILE_OPEN);
    CertHolder cert;
    ASSERT_EQ(x509cert_new_file(&cert.cert, KYP_FORMAT_PEM, Pki().terminal_cert.c_str()), KYP_OK);
    EXPECT_EQ(x509store_verify_cert(store, cert.cert), KYP_ERR_CERT_VERIFY);
    x509store_free(&store);
    x509store_free(&store); // an empty handle is accepted
}

} // namespace
