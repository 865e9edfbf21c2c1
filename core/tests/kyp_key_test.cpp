// Key wrappers and key pair generation: on the SoftHSM2 token (checked with
// pkcs11-tool), in software, by the CA, and the CryptoAPI path that this
// system has not.
#include "KypTestSupport.h"

#include "core/KeyArchive.h"
#include "core/X509Ecdsa.h"

#include "kyp/mem.h"

#include <algorithm>
#include <functional>

namespace {

// PKCS#11 return values the tests make the token give.
constexpr unsigned long kCkrDeviceMemory = 0x31;
// As a refusal of C_GenerateKeyPair this is expected in the reports as code 0x254A, while
// kCkrDeviceMemory is expected as 0x312532.
constexpr unsigned long kCkrMechanismInvalid = 0x70;

// Makes the named PKCS#11 function fail with ckr for as long as the object lives. The destructor
// clears the injection instead of restoring an earlier one, so a nested instance would switch the
// outer one off too.
struct Injection {
    Injection(const char* function, unsigned long ckr) { pkcs11_test_inject(function, ckr); }
    ~Injection() { pkcs11_test_inject(nullptr, 0); }
};

// Hands out the PIN of the test token. A PIN longer than the buffer is refused before pin or
// length is written. The length is the number of characters; no terminating null is copied.
int AnswerPin(pkcs11_t*, int, const char*, int, char* pin, uint32_t size, uint32_t* length, void*)
{
    const std::string& userPin = Pki().user_pin;
    if (userPin.size() > size)
        return KYP_ERR_BUFFER_SMALL;
    std::copy(userPin.begin(), userPin.end(), pin);
    *length = static_cast<uint32_t>(userPin.size());
    return 0;
}

// The test token's copy, opened through the wrapper.
class Token {
    // Declared ahead of context, so it is built first and destroyed last: the context closes while
    // the token's copy still exists.
    testpki::TokenCopy copy_;

public:
    Token() : copy_(Pki())
    {
        // Flags, library and slot have to be in place before Create, which throws when the slot is
        // not set.
        context.SetFlags(KYP_P11_LOGIN | KYP_P11_CACHE_PIN);
        context.SetLibraryPath(Pki().module.c_str());
        context.SetSlot(testpki::FindSlot(Pki().module, Pki().token_label));
        context.Create();
        // The callback is attached to the handle, which exists only once Create has succeeded.
        pkcs11_set_pin_cb(context.GetHandle(), AnswerPin, nullptr);
    }
    // pkcs11-tool's listing of the objects, logged in.
    static std::string Objects()
    {
        const auto& p = Pki();
        std::string out;
        // A failed run is only an EXPECT, because ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_EQ(testpki::Run({"pkcs11-tool", "--module", p.module, "--token-label", p.token_label, "--login",
                                "--pin", p.user_pin, "--list-objects"},
                               &out),
                  0);
        return out;
    }
    Cpkcs11 context;
};

// The number of objects of the kind with the identifier (lower-case hex).
int Listed(const std::string& listing, const std::string& kind, const std::string& id)
{
    // Cuts the listing into entries and counts those with the identifier. An entry runs from its
    // heading to the next " Object;". For the last one next is npos, and substr clamps the length
    // to the end of the text.
    int n = 0;
    for (size_t at = listing.find(kind); at != std::string::npos; at = listing.find(kind, at + 1)) {
        // The search starts behind kind, which itself ends in " Object", so an entry's own heading
        // is not taken for the next one.
        const size_t next = listing.find(" Object;", at + kind.size());
        // The newline behind the identifier demands a full match: 0a0b does not count an entry
        // with 0a0bc0. The comparison adds 1 or 0.
        n += listing.substr(at, next - at).find("ID:         " + id + "\n") != std::string::npos;
    }
    return n;
}

// Identifiers are compared in lower case throughout: the bytes 0A 0B C0 become 0a0bc0.
std::string LowerHex(const QByteArray& bytes)
{
    return bytes.toHex().toStdString();
}

// The RFC 5280 key identifier of the public key, computed by the test kit.
std::string KeyIdOf(const Cpkey& key)
{
    // The identifier is taken from the encoded public key, so it works alike for RSA, DSA and EC.
    // The tests also use equal identifiers as proof that two wrappers hold the same public key.
    Cbuffer spki;
    spki.Create();
    EXPECT_EQ(pkey_write_pubkey_buf(key.GetHandle(), spki.GetHandle()), KYP_OK);
    return testpki::KeyIdentifierHex(spki.Data(), spki.Size());
}

// Takes the place of the wait between generation attempts: it returns without sleeping and keeps
// the requested milliseconds. The entry is stored before onPause runs, so the first pause calls it
// with 1.
class CountingPause : public IKeyGenPause {
public:
    void Pause(int milliseconds) override
    {
        pauses.push_back(milliseconds);
        if (onPause)
            onPause(static_cast<int>(pauses.size()));
    }
    std::vector<int> pauses;
    // Optional. Pause tests it first because invoking an empty std::function throws
    // std::bad_function_call.
    std::function<void(int)> onPause;
};

// One call of GenerateOnToken with its inputs and outputs. params points at id, idLength and
// report inside the same object, so params in a copy would still lead to the original. Tests
// adjust params between construction and Run.
struct Generation {
    KeyGenParams params;
    CKypChar id;
    uint32_t idLength = 0;
    RecordingReport report;
    Cpkey key;
    bool result = false;

    Generation(pkcs11_t* context, int32_t algorithm, int32_t bitsOrZero, const char* curve = "")
    {
        params.place = kKeyGenOperatorCard;
        params.algorithm = algorithm;
        params.pkcs11 = context;
        // Zero is passed for ECDSA, where the curve name settles the size.
        params.keyLength = bitsOrZero;
        params.curveName = QString::fromLatin1(curve);
        params.keyUsage = KYP_KU_DIGITAL_SIGNATURE | KYP_KU_NON_REPUDIATION;
        params.idOut = &id;
        params.idOutLength = &idLength;
        params.report = &report;
    }
    bool Run() { return result = key.GenerateOnToken(params); }
    // Meaningful after Run, which fills id and idLength through the pointers in params.
    std::string Id() const { return LowerHex(QByteArray(id.Get(), static_cast<int>(idLength))); }
};

} // namespace

TEST(KypKeys, PairsGeneratedOnTheTokenAreListedWithTheirIdentifiers)
{
    CountingPause pause;
    ScopedSeam<IKeyGenPause> installed(pause);
    Token token;

    Generation rsa(token.context.GetHandle(), kKeyAlgRsa, 2048);
    const unsigned char given[] = {0x0A, 0x0B, 0xC0};
    // An identifier given here is used as it is, and the closing report line then has no hash
    // part.
    rsa.params.keyId = given;
    rsa.params.keyIdLength = 3;
    ASSERT_TRUE(rsa.Run()) << rsa.report.Texts().join(u'\n').toStdString();
    EXPECT_EQ(pkey_get_kind(rsa.key.GetHandle()), KYP_KEY_RSA);
    EXPECT_EQ(rsa.Id(), "0a0bc0");
    EXPECT_EQ(rsa.report.Texts().last(), QStringLiteral("Wygenerowano klucze RSA"));
    EXPECT_EQ(rsa.report.Texts()[1],
              QStringLiteral("Trwa generacja pary kluczy RSA o długości = 2048, digitalSignature, nonRepudiation"));

    Generation ec(token.context.GetHandle(), kKeyAlgEcdsa, 0, "secp256r1");
    // With this rule the identifier comes from the public key, so it is known only after
    // generation and is compared with KeyIdOf.
    ec.params.idRule = QStringLiteral("$(hash)");
    ASSERT_TRUE(ec.Run()) << ec.report.Texts().join(u'\n').toStdString();
    EXPECT_EQ(pkey_get_kind(ec.key.GetHandle()), KYP_KEY_EC);
    const std::string hash = KeyIdOf(ec.key);
    EXPECT_EQ(ec.Id(), hash);
    // The report has the hash in upper case, the listing in lower case. toUpper applies to the
    // hash alone, not to the text before it.
    EXPECT_EQ(ec.report.Texts().last(),
              QStringLiteral("Wygenerowano klucze ECDSA hash ID = 0x") + QString::fromStdString(hash).toUpper());

    const std::string listing = Token::Objects();
    for (const std::string& id : {std::string("0a0bc0"), hash}) {
        // Exactly 1 also catches a key stored twice under one identifier.
        EXPECT_EQ(Listed(listing, "Private Key Object", id), 1) << listing;
        EXPECT_EQ(Listed(listing, "Public Key Object", id), 1) << listing;
    }
    EXPECT_NE(listing.find("RSA 2048 bits"), std::string::npos) << listing;
    EXPECT_NE(listing.find("EC_POINT 256 bits"), std::string::npos) << listing;
    EXPECT_TRUE(pause.pauses.empty());
}

TEST(KypKeys, ArchivedKeyFallsBackToSoftwareAndIsPutOnTheToken)
{
    CountingPause pause;
    ScopedSeam<IKeyGenPause> installed(pause);
    Token token;
    Generation g(token.context.GetHandle(), kKeyAlgRsa, 2048);
    // This flag brings the fallback: in the retry test below, which does not set it, the same
    // lasting refusal ends in failure.
    g.params.archived = 1;
    {
        // The inner scope limits the refusal to Run, so it is gone before the later checks.
        Injection refused("C_GenerateKeyPair", kCkrMechanismInvalid);
        ASSERT_TRUE(g.Run()) << g.report.Texts().join(u'\n').toStdString();
    }
    CKypChar hash;
    uint32_t hashLength = 0;
    ASSERT_TRUE(g.key.PublicKeyHash(hash, hashLength));
    // Neither an identifier nor a rule was given, so the key's own hash serves. It is checked
    // against the wrapper's hash and against the test kit's.
    EXPECT_EQ(g.Id(), LowerHex(QByteArray(hash.Get(), static_cast<int>(hashLength))));
    EXPECT_EQ(g.Id(), KeyIdOf(g.key));
    // The device's refusal and the key made in its place are warnings.
    const auto& lines = g.report.lines;
    const auto refused = std::find_if(lines.begin(), lines.end(), [](const RecordingReport::Entry& e) {
        return e.text == QStringLiteral("Klucze nie wygenerowane kod 0x254A");
    });
    // ASSERT is needed here and for the following entry, since both iterators are dereferenced
    // right after their checks.
    ASSERT_NE(refused, lines.end()) << g.report.Texts().join(u'\n').toStdString();
    EXPECT_EQ(refused->state, IReportSink::kFailure);
    ASSERT_NE(refused + 1, lines.end());
    EXPECT_EQ((refused + 1)->text, QStringLiteral("Koniec generacji klucza do archiwizacji"));
    EXPECT_EQ((refused + 1)->state, IReportSink::kFailure);
    EXPECT_EQ(g.report.Texts().last(), QStringLiteral("\tKlucz został osadzony na karcie"));
    const std::string listing = Token::Objects();
    EXPECT_EQ(Listed(listing, "Private Key Object", g.Id()), 1) << listing;
}

TEST(KypKeys, TokenFailuresAreRetriedOrEndTheGeneration)
{
    const struct Case {
        const char* name;
        unsigned long ckr;
        bool withReport;
        // Number of the pause at which the fault is cleared. Pauses count from 1, so -1 is not
        // reached and the fault stays.
        int failuresBeforeSuccess;  // -1: it keeps failing
        bool result;
        // Three attempts have two pauses between them; none follows the last. With two failures,
        // attempts 1 and 2 fail, the second pause clears the fault and attempt 3 succeeds.
        std::vector<int> pauses;
        QStringList failureLines;
    } cases[] = {
        {"card memory full ends at once", kCkrDeviceMemory, true, -1, false, {},
         {QStringLiteral("Klucze nie wygenerowane kod 0x312532"),
          QStringLiteral("Brak pamięci na karcie, operacja generacji kluczy przerwana")}},
        {"without a report every failure is retried", kCkrDeviceMemory, false, -1, false, {1500, 1500}, {}},
        {"two failures, then success", kCkrMechanismInvalid, true, 2, true, {1500, 1500},
         {QStringLiteral("Klucze nie wygenerowane kod 0x254A"), QStringLiteral("Klucze nie wygenerowane kod 0x254A")}},
        {"three failures", kCkrMechanismInvalid, true, -1, false, {1500, 1500},
         {QStringLiteral("Klucze nie wygenerowane kod 0x254A"), QStringLiteral("Klucze nie wygenerowane kod 0x254A"),
          QStringLiteral("Klucze nie wygenerowane kod 0x254A")}},
    };
    Token token;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingPause pause;
        ScopedSeam<IKeyGenPause> installed(pause);
        // Made anew for each row: a fault cleared by the previous row's pause is active again, and
        // one left standing ends with its row.
        Injection fault("C_GenerateKeyPair", c.ckr);
        pause.onPause = [&](int count) {
            if (count == c.failuresBeforeSuccess)
                pkcs11_test_inject(nullptr, 0);
        };
        Generation g(token.context.GetHandle(), kKeyAlgRsa, 1024);
        // g.report then stays empty, so only the result and the pauses show what happened. Without
        // a report even a full card is retried.
        if (!c.withReport)
            g.params.report = nullptr;
        EXPECT_EQ(g.Run(), c.result);
        EXPECT_EQ(pause.pauses, c.pauses);
        QStringList failures;
        for (const auto& line : g.report.lines)
            if (line.state == IReportSink::kFailure)
                failures << line.text;
        EXPECT_EQ(failures, c.failureLines);
    }
}

TEST(KypKeys, FirstLineAndKeysThatTheCaGenerates)
{
    // Makes the name lookup visible: rows with mode 0 expect its "Miejsce 3" and a remark on
    // archiving, rows with mode 1 a fixed text.
    class PlaceNames : public ITokenGenTypeNames {
    public:
        QString GetName(int32_t place) override { return QStringLiteral("Miejsce %1").arg(place); }
    } names;
    ScopedSeam<ITokenGenTypeNames> installed(names);
    // Places 1 and 2 with an unknown algorithm end after the first line.
    const struct {
        uint8_t mode;
        int32_t place, algorithm;
        uint8_t archived;
        const char* line;
        bool result;
        // 0 is expected for the unknown algorithm 7, even in the CA row where Run succeeds.
        int kind;
    } cases[] = {
        {1, kKeyGenOperatorCard, 7, 0, "\tKlucz prywatny generowany na karcie operatora", false, 0},
        {1, kKeyGenHsm, 7, 0, "\tKlucz prywatny generowany w HSM Rov", false, 0},
        {1, kKeyGenCa, kKeyAlgEcdsa, 0, "\tKlucz prywatny generowany w HSM CA", true, KYP_KEY_EC},
        {0, kKeyGenCa, kKeyAlgDsa, 1, "\tMiejsce 3 (przeznaczone do archiwizacji)", true, KYP_KEY_DSA},
        {0, kKeyGenCa, 7, 0, "\tMiejsce 3 (bez możliwości archiwizacji)", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A null context will do, since these rows either stop before the device is used or leave
        // the key to the CA.
        Generation g(nullptr, c.algorithm, 2048);
        g.params.reportMode = c.mode;
        g.params.place = c.place;
        g.params.archived = c.archived;
        EXPECT_EQ(g.Run(), c.result);
        EXPECT_EQ(pkey_get_kind(g.key.GetHandle()), c.kind);
        // Comparing the whole list shows that nothing is reported after the first line.
        EXPECT_EQ(g.report.Texts(), QStringList{QString::fromUtf8(c.line)});
    }
    // A key held before is replaced by the CA's kind alone.
    Generation again(nullptr, kKeyAlgRsa, 0);
    again.params.place = kKeyGenCa;
    // Starts from a real EC key, so the RSA kind and the null EC part below can only be the work
    // of Run.
    ASSERT_TRUE(again.key.GenerateInSoftware(kKeyAlgEcdsa, 0, 0, QStringLiteral("secp256r1"), nullptr));
    EXPECT_TRUE(again.Run());
    EXPECT_EQ(pkey_get_kind(again.key.GetHandle()), KYP_KEY_RSA);
    EXPECT_EQ(pkey_get_ecc(again.key.GetHandle()), nullptr);
}

TEST(KypKeys, SoftwareKeysCopyReadBackAndHash)
{
    const struct {
        int32_t algorithm;
        int32_t length;
        const char* curve;
        int kind;
        const char* done;
    } cases[] = {
        {kKeyAlgRsa, 1024, "", KYP_KEY_RSA, "Wygenerowano klucze RSA"},
        {kKeyAlgDsa, 1024, "", KYP_KEY_DSA, "Wygenerowano klucze DSA"},
        {kKeyAlgEcdsa, 0, "secp256r1", KYP_KEY_EC, "Wygenerowano klucze ECDSA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done);
        RecordingReport report;
        Cpkey key;
        ASSERT_TRUE(key.GenerateInSoftware(c.algorithm, c.length, 65537, QString::fromLatin1(c.curve), &report));
        EXPECT_EQ(pkey_get_kind(key.GetHandle()), c.kind);
        EXPECT_EQ(report.Texts().last(), QString::fromUtf8(c.done));

        Cpkey copy;
        ASSERT_TRUE(key.CopyTo(copy));
        EXPECT_EQ(KeyIdOf(copy), KeyIdOf(key));

        unsigned char der[4096];
        // In and out: the size of der going in, the number of bytes written coming out, which
        // ReadPrivate needs.
        uint32_t length = sizeof der;
        switch (c.kind) {
        case KYP_KEY_RSA: ASSERT_EQ(rsa_write_mem_priv(pkey_get_rsa(key.GetHandle()), der, &length), KYP_OK); break;
        case KYP_KEY_DSA: ASSERT_EQ(dsa_write_mem_priv(pkey_get_dsa(key.GetHandle()), der, &length), KYP_OK); break;
        default: ASSERT_EQ(ecc_write_mem_priv(pkey_get_ecc(key.GetHandle()), der, &length), KYP_OK); break;
        }
        Cpkey other;
        // Starts with a different key of the same kind, so equal identifiers after ReadPrivate can
        // come only from the bytes read.
        ASSERT_TRUE(other.GenerateInSoftware(c.algorithm, c.length, 65537, QString::fromLatin1(c.curve), nullptr));
        ASSERT_TRUE(other.ReadPrivate(der, length));
        EXPECT_EQ(KeyIdOf(other), KeyIdOf(key));
        // Three bytes cannot hold a whole key, so the cut encoding has to be refused.
        EXPECT_FALSE(other.ReadPrivate(der, 3));
        key.Release();
        EXPECT_EQ(pkey_get_kind(copy.GetHandle()), c.kind);  // the copy is its own

        CKypChar hash;
        uint32_t hashLength = 0;
        // Only the RSA row expects a hash; for DSA and EC the call gives false and the output is
        // not looked at.
        EXPECT_EQ(copy.PublicKeyHash(hash, hashLength), c.kind == KYP_KEY_RSA);
        if (c.kind == KYP_KEY_RSA) {
            EXPECT_EQ(LowerHex(QByteArray(hash.Get(), static_cast<int>(hashLength))), KeyIdOf(copy));
        }
    }
    RecordingReport report;
    Cpkey none;
    // An unknown algorithm fails without a report line. The single line expected below comes from
    // PutOnToken, called with neither key nor token.
    EXPECT_FALSE(none.GenerateInSoftware(9, 1024, 65537, {}, &report));
    EXPECT_FALSE(none.PutOnToken(0, nullptr, nullptr, 0, &report));
    EXPECT_EQ(report.Texts(), QStringList{QStringLiteral("\tKlucz nie został osadzony na karcie: kod 0x2501")});
}

TEST(KypKeys, CryptoApiKeysAreNotAvailable)
{
    const struct {
        int32_t algorithm;
        const char* line;
    } cases[] = {{kKeyAlgRsa, "Klucze RSA dla CSP nie wygenerowane"},
                 {kKeyAlgEcdsa, "Klucze ECDSA nie są wspierane w tej wersji"},
                 {kKeyAlgDsa, "Klucze DSA nie są wspierane w tej wersji"},
                 {8, "Nieznany typ klucza: 8"}};
    for (const auto& c : cases) {
        RecordingReport report;
        Cpkey key;
        EXPECT_FALSE(key.GenerateForCsp(c.algorithm, QStringLiteral("Reader"), QStringLiteral("Provider"), {}, kAtSignature, 2048, "1234",
                                        &report));
        EXPECT_EQ(report.Texts(), QStringList{QString::fromUtf8(c.line)});
        EXPECT_FALSE(key.IsSet());
    }

    // The expected results depend on key, algorithm and length, not on the digest's content, so
    // zeros will do. 64 bytes cover the lengths 28 and 32 used below.
    const unsigned char digest[64] = {};
    unsigned char signature[256];
    uint32_t signatureLength = sizeof signature;
    rsa_t* rsa = nullptr;
    ASSERT_EQ(rsa_new(&rsa), KYP_OK);
    // A null key gives -9473, and so do 32 bytes passed as SHA-1, whose digests have 20. SHA-224
    // with its proper 28 bytes gives -9478, and SHA-256 with 32 gives -9499.
    const struct {
        rsa_t* rsa;
        int md;
        uint32_t length;
        int result;
    } signs[] = {{nullptr, KYP_MD_SHA256, 32, -9473},
                 {rsa, KYP_MD_SHA1, 32, -9473},
                 {rsa, KYP_MD_SHA224, 28, -9478},
                 {rsa, KYP_MD_SHA256, 32, -9499}};
    for (const auto& s : signs)
        EXPECT_EQ(SignWithCspKey(s.rsa, s.md, digest, s.length, signature, &signatureLength), s.result) << s.md;
    rsa_free(&rsa);
    EXPECT_EQ(ReleaseCspKey(nullptr), -9473);
    auto* record = static_cast<CspKeyRecord*>(kyp_rel_new_mem(sizeof(CspKeyRecord)));
    EXPECT_EQ(ReleaseCspKey(record), 0);
    EXPECT_EQ(CspKeySpecName(kAtKeyExchange), QStringLiteral("AT_KEYEXCHANGE"));
    EXPECT_EQ(CspKeySpecName(kAtSignature), QStringLiteral("AT_SIGNATURE"));
}

TEST(KypKeys, TokenContextNeedsItsSettingsAndReopens)
{
    RecordingHook hook;
    ScopedSeam<IExceptionHook> installedHook(hook);
    Cpkcs11 incomplete;
    // The slot is left out on purpose, so Create must stop at its settings, reported under the
    // name "pkcs11".
    incomplete.SetFlags(1);
    incomplete.SetLibraryPath(Pki().module.c_str());
    try {
        incomplete.Create();
        FAIL() << "no exception";
    } catch (const RovAPIException& e) {
        EXPECT_EQ(e.GetFunctionName(), QStringLiteral("pkcs11"));
        EXPECT_EQ(e.GetResultCode(), KYP_ERR_INVALID_ARG);
    }
    EXPECT_FALSE(incomplete.IsSet());
    // With the slot set, the same object gets as far as pkcs11_new, which fails. The function name
    // tells the two failures apart.
    incomplete.SetSlot(99);
    try {
        incomplete.Create();
        FAIL() << "no exception";
    } catch (const RovAPIException& e) {
        EXPECT_EQ(e.GetFunctionName(), QStringLiteral("pkcs11_new"));
    }

    Token token;
    ASSERT_EQ(pkcs11_login(token.context.GetHandle()), KYP_OK);
    token.context.Reopen();
    ASSERT_TRUE(token.context.IsSet());
    // The PIN callback is attached again to the handle held after Reopen, before the certificate
    // is read.
    pkcs11_set_pin_cb(token.context.GetHandle(), AnswerPin, nullptr);
    Cx509cert cert;
    cert.Create();
    EXPECT_EQ(pkcs11_get_cert(token.context.GetHandle(), Pki().account_label.c_str(), -1, cert.GetHandle()), KYP_OK);

    core_test::Script noBox;
    Pkcs11StartupCleanup();
}

TEST(KypKeys, NamedCurves)
{
    // Names match exactly, including case: secp256r1 gives 13, but SECP256R1 gives 0, as does an
    // empty name.
    const struct {
        const char* name;
        int32_t id;
    } cases[] = {{"brainpoolP512r1", 66}, {"secp256r1", 13}, {"secp192r1", 9}, {"SECP256R1", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(CRovX509Ecdsa::GetIdByName(QString::fromLatin1(c.name)), c.id) << c.name;
}
