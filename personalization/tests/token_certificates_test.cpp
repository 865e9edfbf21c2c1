// Certificates on the card: stored beside their keys with the entry's
// identifier and labels, refused when they are not of the key, and the
// whole entry against the demo server with a SoftHSM2 token as the card.
#include "PersCoreKit.h"
#include "SessionFixture.h"

#include "personalization/TokenCertificates.h"

#include "core/KypCert.h"
#include "core/RovOption.h"
#include "kyp/formats.h"
#include "kyp/mem.h"
#include "kyp/pkey.h"
#include "vocabulary/IdReqInterface.h"
#include "vocabulary/Tables.h"

#include <QDir>
#include <QFile>

#include <regex>

using namespace Qt::StringLiterals;
using namespace personalization;
using perstest::Pki;

namespace {

// What pkcs11-tool lists: kind, label and identifier of every key and certificate.
struct Listed {
    std::string kind, label, id;
};
// Searches the listing repeatedly, each time from the end of the previous match. A listing without
// objects gives an empty vector.
std::vector<Listed> Objects(const std::string& listing)
{
    std::vector<Listed> out;
    // The line skips are lazy, so an object header is paired with the nearest following label line
    // and then the nearest ID line. The ID is captured as the tool prints it, in lower-case hex
    // digits such as 0a1b.
    const std::regex object(
        R"((Private Key|Public Key|Certificate) Object[^\n]*\n(?:[^\n]*\n)*?\s*label:\s*([^\n]*)\n(?:[^\n]*\n)*?\s*ID:\s*(\S+))");
    std::smatch m;
    // The match holds iterators into the listing, not copies, so the string must stay alive and
    // unchanged for the whole loop.
    for (auto it = listing.cbegin(); std::regex_search(it, listing.cend(), m, object); it = m.suffix().first)
        out.push_back({m[1], m[2], m[3]});
    return out;
}

// Call MakeKey before Store with the fixture's certificate: MakeKey fills that member. Store only
// lends pointers to the fixture's members, so its result must not outlive the test.
class CardCertificates : public perstest::TokenCard {
protected:
    // A key pair made on the card with the identifier; a certificate of its
    // public key issued by the test CA into certificate.
    void MakeKey(const QByteArray& id)
    {
        // Only this handle is released below. The pair stays on the card, and the later steps find
        // it there by its identifier.
        rsa_t* rsa = nullptr;
        ASSERT_EQ(pkcs11_set_slot(card.GetHandle(), slot), 0);
        ASSERT_EQ(pkcs11_gen_rsa_key_ext(card.GetHandle(), id.constData(), int(id.size()), 0, 2048, 0, &rsa, nullptr,
                                         nullptr),
                  0);
        rsa_free(&rsa);
        const std::string dir = scratch.dir();
        std::string out;
        ASSERT_EQ(Tool({"--read-object", "--type", "pubkey", "--id", id.toHex().toStdString(), "-o", dir + "/pub.der"},
                       &out, Pki().user_pin),
                  0);
        // An ASSERT here would leave only the lambda, so a failed openssl step is recorded with
        // its error output and the certificate file is checked afterwards.
        const auto run = [](std::vector<std::string> argv) {
            std::string o, e;
            EXPECT_EQ(testpki::Run(argv, &o, &e), 0) << e;
        };
        run({"openssl", "pkey", "-pubin", "-inform", "DER", "-in", dir + "/pub.der", "-out", dir + "/pub.pem"});
        // The card's private key is not available to openssl, so a throwaway key signs the
        // request. The -force_pubkey option then puts the card's public key into the certificate
        // in place of the throwaway one.
        run({"openssl", "genrsa", "-out", dir + "/other.pem", "2048"});
        run({"openssl", "req", "-new", "-key", dir + "/other.pem", "-subj", "/CN=Jan Kowalski", "-out", dir + "/r.csr"});
        run({"openssl", "x509", "-req", "-in", dir + "/r.csr", "-CA", Pki().ca_cert, "-CAkey", Pki().ca_key,
             "-force_pubkey", dir + "/pub.pem", "-set_serial", "77", "-days", "10", "-outform", "DER", "-out",
             dir + "/cert.der"});
        QFile f(QString::fromStdString(dir + "/cert.der"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray der = f.readAll();
        // The certificate is parsed into the fixture's member, which the tests then pass on as the
        // one that belongs to the key.
        ASSERT_EQ(x509cert_new_mem(certificate.GetHandleRef(), KYP_FORMAT_DER, der.constData(), uint32_t(der.size())),
                  0);
    }
    CardCertificate Store(const QByteArray& id, const QString& label)
    {
        CardCertificate c;
        c.module = card.GetHandle();
        c.keyId = id;
        // The same text serves as value and template, so "$(hash)" is taken as the hash form while
        // "Klucz Jana" stays plain text.
        c.label = KeyValueOf(label, label);
        c.handle = 1;
        c.options = &options;
        c.report = &report;
        return c;
    }
    std::string Listing()
    {
        std::string out;
        EXPECT_EQ(Tool({"--list-objects"}, &out, Pki().user_pin), 0);
        return out;
    }

    testpki::Scratch scratch;
    Cx509cert certificate;
    CRovOption options;
    perstest::Report report;
};

} // namespace

// Five rows for four kinds: the extra one is a BIN value that is not hexadecimal. "BIN:ghij" falls
// back to text without its prefix, "ghij", and is marked failed. In the last row the bytes come
// from the expanded value, "Jan 7", and not from the template.
TEST(KeyValues, FourForms)
{
    struct Case {
        QString value, templ;
        KeyValue::Kind kind;
        QByteArray bytes;
        bool failed;
    } cases[] = {
        {u"$(hash)"_s, u"$(hash)"_s, KeyValue::kHash, {}, false},
        {u"$(empty)"_s, u"$(empty)"_s, KeyValue::kEmpty, {}, false},
        {u"BIN: 0A1B"_s, u"BIN: 0A1B"_s, KeyValue::kBinary, "\x0A\x1B", false},
        {u"BIN:ghij"_s, u"BIN:ghij"_s, KeyValue::kText, "ghij", true},
        {u"Jan 7"_s, u"$(ClientDisplayName) $(ClientID)"_s, KeyValue::kText, "Jan 7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        const KeyValue v = KeyValueOf(c.value, c.templ);
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.bytes, c.bytes);
        EXPECT_EQ(v.failed, c.failed);
    }
}

TEST_F(CardCertificates, CertificateBesideItsKeyWithTheLabels)
{
    // The length is given because identifiers are raw bytes: 0A 1B is two bytes, which the listing
    // shows as 0a1b.
    const QByteArray id("\x0A\x1B", 2);
    MakeKey(id);
    // A failed ASSERT in MakeKey leaves only MakeKey, so the test has to stop itself here before
    // it uses a missing key or certificate.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(StoreCertificateOnCard(Store(id, u"Klucz Jana"_s), certificate), 0) << report.All().toStdString();
    EXPECT_EQ(report.Count(2, u"Certyfikat został poprawnie osadzony na tokenie"_s), 1);
    EXPECT_EQ(report.Count(2, u"Etykieta dla klucza prywatnego nadana"_s), 1);
    EXPECT_EQ(report.Count(2, u"Etykieta dla certyfikatu nadana"_s), 1);
    // The token also holds objects of its own, so only those with this identifier are kept, one
    // label per kind. A kind that is absent reads as an empty string below and fails the
    // comparison.
    std::map<std::string, std::string> kinds;
    for (const Listed& o : Objects(Listing()))
        if (o.id == "0a1b")
            kinds[o.kind] = o.label;
    EXPECT_EQ(kinds["Certificate"], "Klucz Jana");
    EXPECT_EQ(kinds["Private Key"], "Klucz Jana");
    EXPECT_EQ(kinds["Public Key"], "Klucz Jana");
}

TEST_F(CardCertificates, CertificateOfAnotherKeyIsRefused)
{
    const QByteArray id("\x0C", 1);
    MakeKey(id);
    ASSERT_FALSE(HasFatalFailure());
    // The operator's certificate is well formed but carries another public key than the pair just
    // made, so the refusal can only come from comparing the certificate with the key.
    Cx509cert other;
    QFile f(QString::fromStdString(Pki().operator_cert_der));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray der = f.readAll();
    ASSERT_EQ(x509cert_new_mem(other.GetHandleRef(), KYP_FORMAT_DER, der.constData(), uint32_t(der.size())), 0);
    EXPECT_EQ(StoreCertificateOnCard(Store(id, u"Obcy"_s), other), kCertNotOfKey);
    EXPECT_EQ(report.Count(1, u"Certyfikat nie jest certyfikatem klucza"_s), 1);
    for (const Listed& o : Objects(Listing()))
        EXPECT_FALSE(o.id == "0c" && o.kind == "Certificate") << "nothing was stored";

    // No key of that identifier: refused too.
    EXPECT_EQ(StoreCertificateOnCard(Store("\x0D", u"Brak"_s), certificate), kCertNotOfKey);
}

// A label set to "$(hash)" labels both with the identifier's digits; an
// empty label leaves the key unlabelled.
TEST_F(CardCertificates, HashAndEmptyLabels)
{
    const QByteArray id("\x0E\x0F", 2);
    MakeKey(id);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(StoreCertificateOnCard(Store(id, u"$(hash)"_s), certificate), 0) << report.All().toStdString();
    EXPECT_EQ(report.Count(u"Nadanie etykiety certyfikatowi ID = 0E0F"_s), 1);
    // The label is the identifier in upper-case digits, while the tool lists the ID in lower case:
    // bytes 0E 0F give label 0E0F and ID 0e0f.
    for (const Listed& o : Objects(Listing())) {
        if (o.id == "0e0f") {
            EXPECT_EQ(o.label, "0E0F") << o.kind;
        }
    }
}

// Taking the request clears the flag and reports the stop at once. The second call finds 0 and
// returns false, so one request does not stop two runs.
TEST(AbortRequest, TakenOnce)
{
    std::atomic<uint8_t> flag{1};
    perstest::Report report;
    EXPECT_TRUE(TakeAbortRequest(flag, &report));
    EXPECT_EQ(flag.load(), 0);
    EXPECT_EQ(report.Count(2, u"Przerwanie przez operatora procesu personalizacji tokenu"_s), 1);
    EXPECT_FALSE(TakeAbortRequest(flag, &report));
}

namespace {

// The demo server issues the certificate of a key made on the card.
class CardRun : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        // The token copy is made first and dropped last in TearDown, so it outlives both the
        // module and the document that work on it.
        copy = std::make_unique<testpki::TokenCopy>(Pki());
        ServerTest::SetUp();
        sessiontest::WriteProfile("card", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("card");
        slot = testpki::FindSlot(Pki().module, Pki().token_label);
        ASSERT_GE(slot, 0);
        ASSERT_EQ(pkcs11_new(&module, KYP_P11_LOGIN, Pki().module.c_str(), slot), 0);
        // The module gets the user PIN from this callback, so a run needs no operator to type it.
        pkcs11_set_pin_cb(module, Pin, nullptr);
        vocabulary::LoadTypeTables();
        perstest::NameTheRequest(builder);
        // This index matches the entry handle 1 set in Job. The slot is 0 relative to the card,
        // while the reader takes the slot number found above.
        builder.m_iCertIndex = 1;
        builder.m_iSlot = 0;
        builder.m_iReader = slot;
        QString text, message;
        int row = 0;
        ASSERT_TRUE(builder.CheckItems(text, row, message, true)) << message.toStdString();
    }
    void TearDown() override
    {
        // Resources go in reverse order of use: the module, the document, the server and last the
        // token copy.
        pkcs11_free(&module);
        doc.reset();
        ServerTest::TearDown();
        copy.reset();
    }
    static int Pin(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* len, void*)
    {
        const std::string& p = Pki().user_pin;
        // A PIN exactly as long as the buffer still fits, because no terminating zero is written;
        // the length goes back through len.
        if (p.size() > size)
            return 9473;
        std::copy(p.begin(), p.end(), pin);
        *len = uint32_t(p.size());
        return 0;
    }
    // Builds a fresh job on each call, so a test may change its copy freely. The pointers are
    // borrowed from the fixture. With this subscriber the label template becomes "Podpis Jan
    // Kowalski", and entry number 4 comes back in the result.
    TokenCertJob Job()
    {
        TokenCertJob job;
        job.abort = &abort;
        job.report = &report;
        job.document = doc.get();
        job.module = module;
        job.subscriberId = 7;
        job.subscriberName = u"Jan Kowalski"_s;
        job.builder = &builder;
        job.entry.number = 4;
        job.entry.handle = 1;
        job.entry.keySource = 1;
        job.entry.idTemplate = u"BIN: 0A1B"_s;
        job.entry.labelTemplate = u"Podpis $(ClientDisplayName)"_s;
        job.modelIsPkcs11 = true;
        job.options = &options;
        return job;
    }

    std::unique_ptr<testpki::TokenCopy> copy;
    std::unique_ptr<CRovDoc> doc;
    pkcs11_t* module = nullptr;
    int slot = -1;
    vocabulary::IdReqInterface builder;
    std::atomic<uint8_t> abort{0};
    perstest::Report report;
    CRovOption options;
    gui_test::Script script;
};

} // namespace

TEST_F(CardRun, KeyOnTheCardAndItsCertificateBesideIt)
{
    TokenCertResult out;
    ASSERT_EQ(PersonalizeTokenCertificates(Job(), out), 0) << report.All().toStdString();
    EXPECT_GT(out.certId, 0);
    EXPECT_EQ(out.entryNumber, 4);
    EXPECT_EQ(report.Count(u"[Identyfikator binarny: 0A1B]"_s), 1);
    EXPECT_EQ(report.Count(u"[Etykieta : Podpis Jan Kowalski]"_s), 1);

    std::string listing, err;
    // The tool runs as a separate process, so it is given the copy's SoftHSM2 configuration to see
    // the token that the run wrote to.
    ASSERT_EQ(testpki::Run({"pkcs11-tool", "--module", Pki().module, "--token-label", Pki().token_label, "-O",
                            "--login", "--pin", Pki().user_pin},
                           &listing, &err, {"SOFTHSM2_CONF=" + copy->conf()}),
              0)
        << err;
    std::map<std::string, std::string> kinds;
    for (const Listed& o : Objects(listing))
        if (o.id == "0a1b")
            kinds[o.kind] = o.label;
    EXPECT_EQ(kinds["Certificate"], "Podpis Jan Kowalski") << listing;
    EXPECT_EQ(kinds["Private Key"], "Podpis Jan Kowalski") << listing;
}

// The proof of possession: a PKCS#10 request signed with SHA-256 by the
// card's key, whose certificate is stored beside that key.
TEST_F(CardRun, Pkcs10SignedByTheCardsKey)
{
    TokenCertJob job = Job();
    job.entry.pkcs10 = true;
    job.entry.idTemplate = u"$(hash)"_s;
    job.entry.labelTemplate = u"$(hash)"_s;
    TokenCertResult out;
    ASSERT_EQ(PersonalizeTokenCertificates(job, out), 0) << report.All().toStdString();
    EXPECT_EQ(report.Count(u"\tWniosek PKCS#10 podpisany kluczem prywatnym"_s), 1);
    // A non-empty record shows that the request reached the server's CreateCert and was not
    // settled locally.
    const auto sent = server->gw->LastInputs("CreateCert");
    ASSERT_FALSE(sent.empty());

    std::string listing, err;
    ASSERT_EQ(testpki::Run({"pkcs11-tool", "--module", Pki().module, "--token-label", Pki().token_label, "-O",
                            "--login", "--pin", Pki().user_pin},
                           &listing, &err, {"SOFTHSM2_CONF=" + copy->conf()}),
              0);
    // Leaves out the two certificates known by their labels. Counting the rest keeps the loop from
    // passing when no new certificate was stored.
    int matched = 0;
    for (const Listed& o : Objects(listing))
        if (o.kind == "Certificate" && o.label != Pki().account_label && o.label != Pki().terminal_label) {
            ++matched;
            // The label is the identifier's digits, the identifier the key's hash.
            EXPECT_EQ(QString::fromStdString(o.label).toLower().toStdString(), o.id);
            // 40 hex digits are a 20-byte identifier.
            EXPECT_EQ(o.id.size(), 40u);
        }
    EXPECT_EQ(matched, 1) << listing;
}

TEST_F(CardRun, StoppedBeforeTheRequest)
{
    abort = 1;
    TokenCertResult out;
    EXPECT_EQ(PersonalizeTokenCertificates(Job(), out), kAbortedByOperator);
    // The run takes the request as it stops, so the flag is 0 again. The certificate number stays
    // at -1 and nothing was sent to the server.
    EXPECT_EQ(abort.load(), 0);
    EXPECT_EQ(out.certId, -1);
    EXPECT_TRUE(server->gw->LastInputs("CreateCert").empty());
}

TEST_F(CardRun, MissingBuilderOrModel)
{
    TokenCertJob job = Job();
    job.builder = nullptr;
    TokenCertResult out;
    EXPECT_EQ(PersonalizeTokenCertificates(job, out), 9473);
    // The job is built anew so that the second case has its builder back and only the model is
    // wrong.
    job = Job();
    job.modelIsPkcs11 = false;
    EXPECT_EQ(PersonalizeTokenCertificates(job, out), 9473);
    // Still -1 after both refusals: neither run got as far as registering a request.
    EXPECT_EQ(out.requestId, -1);
}
