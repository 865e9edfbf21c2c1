// Key archiving: the policies that ask for it, the KA certificate's checks
// and the envelope in the request, opened with openssl cms.
#include "KypTestSupport.h"

#include "core/KeyArchive.h"
#include "core/KypDask.h"

#include "dask/dask.h"

#include <filesystem>
#include <map>

namespace {

// A session that answers from the public fields below, which a test fills before the call. It also
// logs the policies it was asked about, so a test can see how far a search went and in which
// order.
class FakeSession : public IKeyArchiveSession {
public:
    std::vector<uint32_t> LoadTokenPolicyCertIds(int32_t) override { return entries; }
    std::optional<int32_t> FindCertPolicyOfEntry(uint32_t entry) override
    {
        auto it = policyOfEntry.find(entry);
        return it == policyOfEntry.end() ? std::nullopt : std::optional<int32_t>(it->second);
    }
    int GetCertPolicyPublishAndArch(int32_t policy, int32_t& value, uint8_t& archive) override
    {
        // The log entry comes before the lookup, so a query that fails is recorded too.
        asked.push_back(policy);
        auto it = archiveOfPolicy.find(policy);
        if (it == archiveOfPolicy.end())
            return 54;
        value = 1;
        archive = it->second;
        return 0;
    }
    int GetKaCertByVspaceID(QByteArray& der) override
    {
        if (kaFile.empty())
            return 54;
        const Bytes bytes = ReadBytes(kaFile);
        // This constructor copies the bytes, so the result stays valid after the local vector is
        // gone.
        der = QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
        return 0;
    }
    QStringList GetTrustedCaFiles() override { return trusted; }

    std::vector<uint32_t> entries;
    std::map<uint32_t, int32_t> policyOfEntry;
    std::map<int32_t, uint8_t> archiveOfPolicy;
    std::vector<int32_t> asked;
    std::string kaFile;  // DER
    QStringList trusted;
};

// Converts a PEM certificate to DER in the scratch folder and returns the new path. The name is
// the input's base name plus ".der", so signer.pem becomes signer.pem.der; two inputs with the
// same base name would overwrite each other.
std::string Der(const Scratch& scratch, const std::string& pem)
{
    const std::string der = scratch(std::filesystem::path(pem).filename().string() + ".der");
    Openssl({"x509", "-in", pem, "-outform", "DER", "-out", der});
    return der;
}

} // namespace

TEST(KeyArchive, TokenPolicyArchivesWhenOneOfItsCertificatePoliciesDoes)
{
    FakeSession doc;
    doc.entries = {1, 2, 3, 4};
    doc.policyOfEntry = {{1, 10}, {2, 20}, {3, 30}};  // entry 4 is not cached
    doc.archiveOfPolicy = {{10, 0}, {20, 1}, {30, 1}};
    EXPECT_TRUE(TokenPolicyNeedsKeyArchive(doc, 5));
    // Policy 10 does not archive and policy 20 does, so the search ends there and 30 is never
    // asked.
    EXPECT_EQ(doc.asked, (std::vector<int32_t>{10, 20}));

    // With 20 and 30 gone from the map their queries return an error. An error counts as "does not
    // archive" and the search goes on to the next policy.
    doc.archiveOfPolicy = {{10, 0}};  // the others fail
    doc.asked.clear();
    EXPECT_FALSE(TokenPolicyNeedsKeyArchive(doc, 5));
    // Entry 4 maps to no policy, so it is skipped and three queries are made for four entries.
    EXPECT_EQ(doc.asked, (std::vector<int32_t>{10, 20, 30}));
    doc.entries.clear();
    EXPECT_FALSE(TokenPolicyNeedsKeyArchive(doc, 5));
}

TEST(KeyArchive, OnlyATrustedValidEnciphermentCertificateGetsTheKey)
{
    const auto& p = Pki();
    Scratch scratch;
    CommandLineCa ca(scratch);
    const std::string expired = ca.Issue("expired", "20000101000000Z", "20010101000000Z");
    const std::string signer = scratch("signer.pem");
    std::string error;
    ASSERT_TRUE(testpki::IssueCertificate(p, "Signer", 40, false, signer, scratch("signer.key"), &error)) << error;
    // Just one CA is trusted here, which is why a certificate from the other CA must be refused
    // although it is otherwise a usable server certificate.
    const QStringList trusted{QString::fromStdString(p.ca_cert)};
    // A missing certificate has its own code and text. The three refused certificates share one
    // code and one text, so the row name in the trace is what tells them apart when a check fails.
    const struct {
        const char* name;
        std::string ka;
        int result;
        const char* line;
    } cases[] = {
        {"no KA certificate", "", 9535, "Certyfikat KA nie został pobrany, operacja zostaje przerwana."},
        {"another CA's certificate", Der(scratch, p.other_server_cert), KYP_ERR_CERT_VERIFY,
         "Certyfikat KA nie jest zaufany, jest nieważny lub nie służy do szyfrowania kluczy, operacja zostaje "
         "przerwana."},
        {"expired", Der(scratch, expired), KYP_ERR_CERT_VERIFY,
         "Certyfikat KA nie jest zaufany, jest nieważny lub nie służy do szyfrowania kluczy, operacja zostaje "
         "przerwana."},
        {"signing only", Der(scratch, signer), KYP_ERR_CERT_VERIFY,
         "Certyfikat KA nie jest zaufany, jest nieważny lub nie służy do szyfrowania kluczy, operacja zostaje "
         "przerwana."},
    };
    // The key is only read by the calls below, so one key serves all rows and the slow generation
    // runs once.
    Cpkey key;
    ASSERT_TRUE(key.GenerateInSoftware(kKeyAlgRsa, 1024, 65537, {}, nullptr));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSession doc;
        doc.kaFile = c.ka;
        doc.trusted = trusted;
        RecordingReport report;
        Cdask_req request;
        request.dask_req_new(DASK_REQ_CREATE_CERT);
        EXPECT_EQ(EnvelopePrivateKey(doc, &report, request, kKeyAlgRsa, key), c.result);
        // The whole list is compared, so a second report line would fail as well as a wrong one.
        EXPECT_EQ(report.Texts(), QStringList{QString::fromUtf8(c.line)});
        // Writing the request and reading it back looks at what would be sent: after a refusal
        // there must be no content-info in it.
        Cbuffer written;
        written.Create();
        request.dask_req_write_buf(written);
        dask_req_t* read = nullptr;
        ASSERT_EQ(dask_req_new_mem(&read, written.Data(), static_cast<uint32_t>(written.Size())), KYP_OK);
        EXPECT_EQ(dask_req_get_der(read, DASK_F_CONTENT_INFO, written.GetHandle()), KYP_ERR_ABSENT);
        dask_req_free(&read);
    }
}

TEST(KeyArchive, EnvelopeInTheRequestOpensWithTheKaKey)
{
    const auto& p = Pki();
    Scratch scratch;
    FakeSession doc;
    doc.kaFile = Der(scratch, p.server_cert);
    // The CA that issued the KA certificate stands second, so the check has to look past the first
    // trusted file.
    doc.trusted = {QString::fromStdString(p.other_ca_cert), QString::fromStdString(p.ca_cert)};
    // The expected texts stop before the closing bracket because openssl may print more after the
    // bit count. It prints secp256r1 under its other name, prime256v1.
    const struct {
        int32_t algorithm;
        const char* curve;
        const char* pkeyType;  // what openssl pkey prints
    } cases[] = {{kKeyAlgRsa, "", "Private-Key: (1024 bit"},
                 {kKeyAlgDsa, "", "Private-Key: (1024 bit"},
                 {kKeyAlgEcdsa, "secp256r1", "ASN1 OID: prime256v1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        Cpkey key;
        ASSERT_TRUE(key.GenerateInSoftware(c.algorithm, 1024, 65537, QString::fromLatin1(c.curve), nullptr));
        Cdask_req request;
        request.dask_req_new(DASK_REQ_CREATE_CERT);
        RecordingReport report;
        ASSERT_EQ(EnvelopePrivateKey(doc, &report, request, c.algorithm, key), 0);
        EXPECT_TRUE(report.lines.empty());

        Cbuffer written;
        written.Create();
        request.dask_req_write_buf(written);
        dask_req_t* read = nullptr;
        ASSERT_EQ(dask_req_new_mem(&read, written.Data(), static_cast<uint32_t>(written.Size())), KYP_OK);
        Cbuffer envelope;
        envelope.Create();
        ASSERT_EQ(dask_req_get_der(read, DASK_F_CONTENT_INFO, envelope.GetHandle()), KYP_OK);
        dask_req_free(&read);
        const std::string in = scratch("envelope.der"), out = scratch("key.der");
        WriteBytes(in, BytesOf(envelope));
        // openssl opens the envelope with the KA certificate's private key, so the test does not
        // rely on the library to read back its own output.
        Openssl({"cms", "-decrypt", "-inform", "DER", "-in", in, "-recip", p.server_cert, "-inkey", p.server_key,
                 "-out", out});
        // The decrypted content has to parse as a plain DER private key of the algorithm that went
        // in.
        const std::string printed = Openssl({"pkey", "-inform", "DER", "-in", out, "-noout", "-text"});
        EXPECT_NE(printed.find(c.pkeyType), std::string::npos) << printed;
    }

    Cpkey key;
    Cdask_req request;
    request.dask_req_new(DASK_REQ_CREATE_CERT);
    RecordingReport report;
    // An unknown algorithm number is refused with a code alone; no report line is written for it.
    EXPECT_EQ(EnvelopePrivateKey(doc, &report, request, 9, key), 9535);
    EXPECT_TRUE(report.lines.empty());
    // The algorithm is known but the key wrapper is empty, so the failure comes from writing the
    // key, and this one is reported. The code is shown in upper-case hex after a lower-case 0x:
    // 9535 would read 0x253F.
    const int result = EnvelopePrivateKey(doc, &report, request, kKeyAlgRsa, key);  // no key to write
    EXPECT_NE(result, 0);
    EXPECT_EQ(report.Texts(), QStringList{QStringLiteral("Klucz RSA nie został zapisany kod 0x") +
                                          QString::number(result, 16).toUpper()});
}

TEST(KeyArchive, CertificateDerIsSizedFromTheCertificate)
{
    Scratch scratch;
    // A certificate of well over 2000 bytes: a long list of alternative names.
    std::string names = "subjectAltName=DNS:host0.example";
    // With host0 this makes 120 names. Each takes 13 to 15 characters and two bytes of tag and
    // length, about 1930 bytes in all, and the 2048-bit key and its signature carry the
    // certificate past 2000.
    for (int i = 1; i < 120; ++i)
        names += ",DNS:host" + std::to_string(i) + ".example";
    const std::string pem = scratch("long.pem"), der = scratch("long.der");
    Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=long", "-addext", names, "-keyout",
             scratch("long.key"), "-out", pem});
    Openssl({"x509", "-in", pem, "-outform", "DER", "-out", der});
    Cx509cert cert;
    ASSERT_TRUE(cert.NewFile(pem.c_str()));
    std::vector<unsigned char> mine;
    ASSERT_EQ(CertificateDer(cert.GetHandle(), mine), KYP_OK);
    const Bytes expected = ReadBytes(der);
    // Guards the test's own premise: with a shorter certificate, a fixed buffer of 2000 bytes
    // would pass unnoticed.
    EXPECT_GT(expected.size(), 2000u);
    EXPECT_EQ(Bytes(mine.begin(), mine.end()), expected);
    EXPECT_FALSE(SetCspKeyCertificate(QStringLiteral("Reader"), QStringLiteral("Provider"), {}, kAtKeyExchange,
                                      cert.GetHandle()));
}
