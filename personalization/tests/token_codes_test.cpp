// The card's codes and contents on a SoftHSM2 token: PINs, SO-PINs, unlock
// passwords, additional objects, clearing, and the PIN callbacks.
#include "PersCoreKit.h"

#include "personalization/TokenPersParams.h"

#include "card_devices/PcSc.h"
#include "core/RovOption.h"
#include "core/TextHelpers.h"
#include "vocabulary/IdReqInterface.h"

#include <QFile>
#include <QRegularExpression>

#include <memory>
#include <p11-kit/pkcs11.h>

using namespace Qt::StringLiterals;
using namespace personalization;
using perstest::Pki;

namespace {

// Connects the parameters under test to the card, the report and the scripted prompts. The maps
// and vectors are shared by pointer, so entries that a test adds after SetUp are seen by the next
// call.
class TokenCodesTest : public perstest::TokenCard {
protected:
    void SetUp() override
    {
        TokenCard::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is checked
        // before the card is used.
        if (HasFatalFailure())
            return;
        p.SetReport(&report);
        p.SetPrompts(&prompts);
        p.SetOptions(&options);
        p.pkcs11 = &card;
        p.hasCodes = true;
        // These are the model's codes, separate from those the card object holds through
        // SetTransportCodes. A result of TRANSPORT therefore came from the model.
        p.codes.transportPin = u"TRANSPORT"_s;
        p.codes.transportSoPin = u"SOTRANSPORT"_s;
        p.handleMap = &handles;
        p.certEntries = &entries;
    }
    // A certificate entry of key handle H.
    void AddEntry(int handle, int relativeSlot)
    {
        // This vector owns the entries, while the other one lends raw pointers to the code under
        // test. The objects sit behind unique_ptr, so the pointers stay valid when the vector
        // grows.
        owned.push_back(std::make_unique<vocabulary::IdReqInterface>());
        owned.back()->m_iCertIndex = handle;
        owned.back()->m_iSlot = relativeSlot;
        owned.back()->m_iReader = slot;
        entries.push_back(owned.back().get());
        // Handles count from 1 and the map's keys from 0: handle 1 in relative slot 0 is stored as
        // handles[0] = 0.
        handles[handle - 1] = relativeSlot;
    }
    // Source 0 takes a given code, 1 asks the operator and 2 generates one. Syntax 0 gives decimal
    // digits, while 1 and 2 give hexadecimal with the length counted in bytes and in digits
    // respectively.
    static CCode_DATA Rule(int source, int syntax, int length)
    {
        CCode_DATA c;
        c.source = source;
        c.syntax = syntax;
        c.length = length;
        return c;
    }
    std::string Listing()
    {
        std::string out;
        EXPECT_EQ(Tool({"--list-objects"}, &out, Pki().user_pin), 0);
        return out;
    }

    perstest::Report report;
    perstest::Prompts prompts;
    CRovOption options;
    CTokenPersParams p;
    std::map<int, int> handles;
    std::vector<vocabulary::IdReqInterface*> entries;
    std::vector<std::unique_ptr<vocabulary::IdReqInterface>> owned;
    // Codes by slot number relative to the card, not by the order in which the entries were added.
    SlotCodes out;
};

} // namespace

TEST(NewCodes, GeneratedByType)
{
    CCode_DATA r;
    r.source = 2;
    r.syntax = 0;
    r.length = 6;
    // The code is random, so the pattern is checked on several draws and not on one lucky result.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(QRegularExpression(u"^[0-9]{6}$"_s).match(NewCode(r, {}, false, false, nullptr)).hasMatch());
    r.syntax = 1;
    r.length = 4;
    // Length 4 counts bytes here, which gives eight digits after the 0x.
    EXPECT_TRUE(QRegularExpression(u"^0x[0-9A-F]{8}$"_s).match(NewCode(r, {}, false, false, nullptr)).hasMatch());
    r.syntax = 2;
    r.length = 5;
    // Length 5 counts digits here and is rounded up to whole bytes: five digits need three bytes,
    // which are written as six digits.
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{6}$"_s).match(NewCode(r, {}, true, true, nullptr)).hasMatch())
        << "plain hexadecimal only for a common SO-PIN";
    EXPECT_TRUE(NewCode(r, {}, false, false, nullptr).startsWith(u"0x"_s));
    r.source = 0;
    EXPECT_EQ(NewCode(r, u"1234"_s, false, false, nullptr), u"1234"_s);
    r.source = 1;
    // The code passed in is not used as a fallback when the operator should have typed one.
    EXPECT_TRUE(NewCode(r, u"1234"_s, false, false, nullptr).isEmpty()) << "no prompt: nothing typed";
}

// Blanks after the prefix are ignored, so "BIN:  3031" gives the bytes 30 31, the text "01". Bad
// digits, or an odd number of them as in "BIN:303", leave the rest as text and set the failed
// mark.
TEST(Labels, TextBinaryAndUndecodable)
{
    struct Case {
        QString label;
        QByteArray bytes;
        bool binary, failed;
    } cases[] = {
        {u"Klucz"_s, "Klucz", false, false},
        {u"BIN:  3031"_s, "01", true, false},
        {u"BIN:0A1B"_s, "\x0A\x1B", true, false},
        {u"BIN: zz"_s, "zz", false, true},
        {u"BIN:303"_s, "303", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        const LabelValue v = ParseLabel(c.label);
        EXPECT_EQ(v.bytes, c.bytes);
        EXPECT_EQ(v.binary, c.binary);
        EXPECT_EQ(v.failed, c.failed);
    }
}

TEST_F(TokenCodesTest, IndividualGeneratedPinReplacesTheTransportPin)
{
    options.SetShowPinPuk(true);
    p.codes.pinMode = 1;
    p.codes.pins = {Rule(2, 0, 6)};
    AddEntry(1, 0);
    p.SetPins(out);
    ASSERT_EQ(out.size(), 1u) << report.All().toStdString();
    // The PIN is random, so the checks below use the value returned for slot 0.
    const QString pin = out.at(0);
    EXPECT_TRUE(QRegularExpression(u"^[0-9]{6}$"_s).match(pin).hasMatch());
    EXPECT_EQ(report.Count(2, u"Ustawiono nowy PIN dla slotu 0"_s), 1);
    EXPECT_EQ(report.owned[u"$(PIN[0])"_s], pin);
    EXPECT_FALSE(report.All().contains(pin)) << "a new PIN never goes into the report";
    // Trying both PINs on the token proves that the code changed on the card itself and not just
    // in the returned map.
    EXPECT_TRUE(UserPinWorks(pin.toStdString()));
    EXPECT_FALSE(UserPinWorks(Pki().user_pin));
}

// Two entries of one slot: asked twice, changed once with the first answer.
TEST_F(TokenCodesTest, TwoEntriesOfOneSlotChangeItOnce)
{
    p.codes.pinMode = 1;
    p.codes.pins = {Rule(1, 0, 6)};
    AddEntry(1, 0);
    AddEntry(2, 0);
    // Two different answers show which one was used: the slot gets 111111, and the second answer
    // is asked for but dropped.
    prompts.codes = {u"111111"_s, u"222222"_s};
    p.SetPins(out);
    EXPECT_EQ(prompts.codeAsks, 2);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.at(0), u"111111"_s);
    EXPECT_EQ(report.Count(u"Ustawiono nowy PIN"_s), 1);
    EXPECT_TRUE(UserPinWorks("111111"));
}

TEST_F(TokenCodesTest, CancelledCommonPinChangesNothing)
{
    // Mode 2 uses one PIN for all slots, so it is asked for once even with two entries. No answer
    // is queued, which counts as a cancel, and the slot is recorded with the model's transport
    // PIN.
    p.codes.pinMode = 2;
    p.codes.pins = {Rule(1, 0, 6)};
    AddEntry(1, 0);
    AddEntry(2, 0);
    p.SetPins(out);
    EXPECT_EQ(report.Count(1, u"użytkownik anulował wprowadzenie PINu"_s), 1);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.at(0), u"TRANSPORT"_s);
    EXPECT_TRUE(UserPinWorks(Pki().user_pin));
}

TEST_F(TokenCodesTest, SlotBeyondTheTransportCodesIsOutOfRange)
{
    p.codes.pinMode = 1;
    // There are two rules, but the card has transport codes for one slot only. Relative slot 1
    // thus has no current PIN to change from, and no code is recorded for it.
    p.codes.pins = {Rule(2, 0, 6), Rule(2, 0, 6)};
    AddEntry(1, 1);
    p.SetPins(out);
    EXPECT_EQ(report.Count(1, u"slotu 1 zakończona błędem - poza zakresem"_s), 1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(UserPinWorks(Pki().user_pin));
}

// A transport PIN the token refuses: the slot keeps its PIN and the model's
// transport PIN is kept for it.
TEST_F(TokenCodesTest, WrongTransportPinIsReported)
{
    // Only the user PIN is wrong. Changing the PIN needs the current one, so the token refuses
    // 9999 and its real PIN goes on working.
    card.SetTransportCodes({u"9999"_s}, {QString::fromStdString(Pki().so_pin)});
    p.codes.pinMode = 1;
    p.codes.pins = {Rule(2, 0, 6)};
    AddEntry(1, 0);
    p.SetPins(out);
    EXPECT_EQ(report.Count(1, u"Operacja zmiany PINu zakończona błędem 0x"_s), 1) << report.All().toStdString();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.at(0), u"TRANSPORT"_s);
    EXPECT_TRUE(UserPinWorks(Pki().user_pin));
}

TEST_F(TokenCodesTest, CommonSoPins)
{
    AddEntry(1, 0);
    // A common SO-PIN fills the plain tag and also the numbered ones up to 3, although only slot 0
    // has an entry.
    p.codes.soPinMode = 2;
    p.codes.soPins = {Rule(2, 0, 8)};
    p.SetSoPins(out);
    ASSERT_EQ(out.size(), 1u) << report.All().toStdString();
    const QString decimal = out.at(0);
    EXPECT_EQ(report.tags[u"$(SOPIN)"_s], decimal);
    EXPECT_EQ(report.tags[u"$(SOPIN[3])"_s], decimal);
    EXPECT_EQ(report.Count(2, u"Ustawiono nowy SO-PIN dla slotu 0"_s), 1);
    EXPECT_TRUE(SoPinWorks(decimal.toStdString()));

    // Hexadecimal bytes from the new SO-PIN as the current one.
    WipeCodes(out);
    // The first round changed the SO-PIN on the token. The next change has to start from that new
    // value, so it becomes the transport SO-PIN here.
    card.SetTransportCodes({QString::fromStdString(Pki().user_pin)}, {decimal});
    // Syntax 1 with length 4 gives four bytes, written as 0x and eight digits.
    p.codes.soPins = {Rule(2, 1, 4)};
    p.SetSoPins(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(QRegularExpression(u"^0x[0-9A-F]{8}$"_s).match(out.at(0)).hasMatch());
    EXPECT_FALSE(SoPinWorks(decimal.toStdString()));
}

TEST_F(TokenCodesTest, NoModeSetsTheTransportTags)
{
    AddEntry(1, 0);
    // With no mode set the token is left alone and no code is returned, but the tags are still
    // filled from the model.
    p.SetPins(out);
    EXPECT_TRUE(out.empty());
    for (const QString& tag : {u"$(PIN)"_s, u"$(PIN[0])"_s, u"$(PIN[3])"_s})
        EXPECT_EQ(report.tags[tag], u"TRANSPORT"_s);
    p.codes.fromStock = true;
    // Cleared so that the values of the first call cannot satisfy the checks on the second.
    report.tags.clear();
    p.SetPins(out);
    EXPECT_EQ(report.tags[u"$(PIN[0])"_s], QString::fromStdString(Pki().user_pin));
    // Uses count because reading the tag with brackets would insert it.
    EXPECT_EQ(report.tags.count(u"$(PIN[1])"_s), 0u) << "the stock has one code";

    // An objects-only run changes no code.
    p.objectsOnly = 1;
    // This mode and rule would generate a new PIN in an ordinary run, so the empty result comes
    // from the objects-only setting.
    p.codes.pinMode = 1;
    p.codes.pins = {Rule(2, 0, 6)};
    p.SetPins(out);
    EXPECT_TRUE(out.empty());
}

// Four passwords of 24 hex digits, that is 12 bytes each. The tag without a number repeats the
// first one.
TEST_F(TokenCodesTest, UnlockPasswords)
{
    QStringList passwords;
    p.MakeUnlockPasswords(passwords);
    ASSERT_EQ(passwords.size(), 4);
    for (const QString& s : passwords)
        EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{24}$"_s).match(s).hasMatch());
    EXPECT_EQ(report.tags[u"$(UNLOCKPASS)"_s], passwords[0]);
    EXPECT_EQ(report.tags[u"$(UNLOCKPASS[3])"_s], passwords[3]);
}

TEST_F(TokenCodesTest, AdditionalObjectsAndClearing)
{
    QFile caFile(QString::fromStdString(Pki().ca_cert_der));
    ASSERT_TRUE(caFile.open(QIODevice::ReadOnly));
    handles[0] = 0;
    // A first field of 2 stores a data object and 1 a certificate. The third field is the key
    // handle, which finds its slot through the map: handle 1 uses handles[0].
    std::vector<AdditionalObject> objects = {
        {2, 0, 1, u"BIN:  3031"_s, "abc"},
        {2, 0, 1, u"Dane $(ClientDisplayName)"_s, "xyz"},
        {2, 0, 1, u"BIN:zz"_s, "123"},
        {1, 0, 1, u"CA"_s, caFile.readAll()},
        {1, 0, 1, u"Zły"_s, "not a certificate"},
    };
    p.additionalObjects = &objects;
    p.clientName = u"Jan"_s;
    int element = 3;
    EXPECT_TRUE(p.PutAdditionalObjects(element)) << report.All().toStdString();
    // The counter moves on for each of the five objects, from 3 to 8, including the one that is
    // not a certificate. That object is reported and left out, but it does not fail the call.
    EXPECT_EQ(element, 8);
    EXPECT_EQ(report.Count(1, u"[Etykieta binarna (błąd) ustawiono tekstowy tryb: zz]"_s), 1);
    EXPECT_EQ(report.Count(1, u"Obiekt nie jest certyfikatem"_s), 1);
    const std::string listing = Listing();
    // The labels show the three conversions: 3031 decoded to 01, the client's name put into the
    // template, and the undecodable zz kept as text.
    for (const char* label : {"'01'", "'Dane Jan'", "'zz'", "label:      CA"})
        EXPECT_NE(listing.find(label), std::string::npos) << label << "\n" << listing;
    EXPECT_EQ(listing.find("Zły"), std::string::npos);

    // A handle the map does not know writes nothing and fails the run.
    std::vector<AdditionalObject> stray = {{2, 0, 7, u"stray"_s, "1"}};
    p.additionalObjects = &stray;
    EXPECT_FALSE(p.PutAdditionalObjects(element));
    // Unlike a bad certificate, an unknown handle also marks the whole run as personalized with
    // errors.
    EXPECT_EQ(p.runStatus, kStatusPersonalizedWithErrors);
    EXPECT_EQ(Listing().find("stray"), std::string::npos);

    // Clearing removes every object of the card's slot.
    AddEntry(1, 0);
    p.clearToken = 1;
    EXPECT_TRUE(p.ClearToken()) << report.All().toStdString();
    EXPECT_EQ(report.Count(2, u"Wszystkie obiekty z tokenu usunięto"_s), 1);
    EXPECT_EQ(Listing().find("Object"), std::string::npos) << Listing();
}

TEST_F(TokenCodesTest, NothingToClearOnANewToken)
{
    AddEntry(1, 0);
    p.clearToken = 1;
    // The new-token mark wins over the request to clear: the call succeeds without a report line,
    // and the objects already on the token stay.
    p.chipTokenNew = 1;
    EXPECT_TRUE(p.ClearToken());
    EXPECT_TRUE(report.lines.empty());
    EXPECT_NE(Listing().find("TARNEL_ACCOUNT"), std::string::npos);
}

TEST_F(TokenCodesTest, TransportPinCallback)
{
    char buffer[64] = {};
    uint32_t length = 0;
    ASSERT_EQ(TransportPinCallback(nullptr, 0, nullptr, 0, buffer, sizeof buffer, &length, &card), 0);
    EXPECT_EQ(std::string(buffer, length), Pki().user_pin);
    // Two bytes are too few for the user PIN, and the callback reports no PIN instead of passing
    // on a shortened one.
    EXPECT_EQ(TransportPinCallback(nullptr, 0, nullptr, 0, buffer, 2, &length, &card), kNoPin)
        << "a PIN longer than the buffer is not copied";

    // With the base one past the card's slot, no transport code belongs to the slot. The base is
    // put back before the next check, which would otherwise get the same result for this reason.
    card.SetBaseSlot(slot + 1);
    EXPECT_EQ(TransportPinCallback(nullptr, 0, nullptr, 0, buffer, sizeof buffer, &length, &card), kNoPin);
    card.SetBaseSlot(slot);
    // A code is present for the slot but empty, and that counts as having none.
    card.SetTransportCodes({QString()}, {QString()});
    EXPECT_EQ(TransportPinCallback(nullptr, 0, nullptr, 0, buffer, sizeof buffer, &length, &card), kNoPin);

    // The module logs in with the callback's PIN.
    card.SetTransportCodes({QString::fromStdString(Pki().user_pin)}, {});
    EXPECT_EQ(pkcs11_login(card.GetHandle()), 0);
    // Without the logout the next login would find the session already logged in, and the wrong
    // PIN would not be tried.
    pkcs11_logout(card.GetHandle());
    card.SetTransportCodes({u"0000"_s}, {});
    EXPECT_NE(pkcs11_login(card.GetHandle()), 0) << "a wrong transport PIN is refused";

    // Opened again, the module logs in with the transport PIN once more.
    ASSERT_EQ(card.InstallTokenPinCallback(nullptr), 0);
    card.SetTransportCodes({QString::fromStdString(Pki().user_pin)}, {});
    card.Reopen();
    EXPECT_EQ(pkcs11_login(card.GetHandle()), 0);
}

TEST_F(TokenCodesTest, TokenPinCallbackAsksTheOperator)
{
    ASSERT_EQ(card.InstallTokenPinCallback(&prompts), 0);
    char buffer[64] = {};
    uint32_t length = 0;
    // The answers are used up in order, one for each call below. An outcome that is neither OK nor
    // cancel, such as 7, ends as no PIN.
    prompts.pins = {{IPersPrompts::kPinOk, QString::fromStdString(Pki().user_pin)},
                    {IPersPrompts::kPinCancel, QString()},
                    {7, QString()}};
    EXPECT_EQ(TokenPinCallback(nullptr, 0, nullptr, 0, buffer, sizeof buffer, &length, &card), 0);
    EXPECT_EQ(std::string(buffer, length), Pki().user_pin);
    EXPECT_EQ(TokenPinCallback(nullptr, 0, nullptr, 0, buffer, sizeof buffer, &length, &card), kPinCancelled);
    EXPECT_EQ(TokenPinCallback(nullptr, 0, nullptr, 0, buffer, sizeof buffer, &length, &card), kNoPin);
}

// The slot logged in again (a new session after the slot is chosen again)
// takes the PIN the card accepted: the operator is asked once. A kept PIN
// serves one login: refused there, the operator is asked again.
TEST_F(TokenCodesTest, ThePinTheCardTookLogsInAgainWithoutAsking)
{
    ASSERT_EQ(card.InstallTokenPinCallback(&prompts), 0);
    prompts.pins = {{IPersPrompts::kPinOk, QString::fromStdString(Pki().user_pin)}};
    // Hides the fixture's slot on purpose of scope: this value comes from the card object, and
    // SetSlot gets the same number back.
    int slot = -1;
    ASSERT_EQ(card.GetCurrentSlot(slot), 0);
    EXPECT_EQ(pkcs11_login(card.GetHandle()), 0);
    ASSERT_EQ(card.SetSlot(slot), 0);
    EXPECT_EQ(pkcs11_login(card.GetHandle()), 0);
    // Only one answer was queued, so the second login had to use the kept PIN.
    EXPECT_TRUE(prompts.pins.empty());

    // Puts a wrong PIN in the kept place. The next login uses it and fails with no answer queued.
    // The login after that has to ask again, which takes the new answer from the queue.
    card.KeepAcceptedPin("0000");
    ASSERT_EQ(card.SetSlot(slot), 0);
    EXPECT_NE(pkcs11_login(card.GetHandle()), 0);
    prompts.pins = {{IPersPrompts::kPinOk, QString::fromStdString(Pki().user_pin)}};
    ASSERT_EQ(card.SetSlot(slot), 0);
    EXPECT_EQ(pkcs11_login(card.GetHandle()), 0);
    EXPECT_TRUE(prompts.pins.empty());
}

TEST_F(TokenCodesTest, UsedCardWithLoginOnlyIsOnlyMarked)
{
    p.reinitUsedTokens = 1;
    p.chipStatus = 73;
    options.SetPersonalizationDoLoginOnly(true);
    EXPECT_TRUE(p.InitTokenPins());
    EXPECT_EQ(report.Count(u"Inicjowanie tokenu"_s), 0);
    EXPECT_TRUE(UserPinWorks(Pki().user_pin)) << "the card keeps its codes";
    p.chipStatus = 88;
    options.SetPersonalizationDoLoginOnly(false);
    EXPECT_TRUE(p.InitTokenPins()) << "an initialized card needs nothing";
    // The report is not cleared between the two calls, so this shows that neither of them wrote a
    // line.
    EXPECT_TRUE(report.lines.empty());
}

namespace {

// A used card: the edition's codes on it, to go back to the transport codes.
class UsedCard : public TokenCodesTest {
protected:
    void SetUp() override
    {
        TokenCodesTest::SetUp();
        if (HasFatalFailure())
            return;
        int count = 0;
        pkcs11_get_slot_count(card.GetHandle(), &count);
        std::vector<QString> descriptions;
        // Descriptions are collected in order of position, because the fixture's slot number is
        // used as an index into this list.
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            pkcs11_get_slot_info_by_pos(card.GetHandle(), i, text, sizeof text, nullptr);
            descriptions.push_back(QString::fromUtf8(text));
        }
        reader = std::make_unique<card_devices::CPcScReader>(u"V"_s, descriptions[size_t(slot)], u"ifd"_s, u"1"_s,
                                                             u"dev"_s);
        // The reader is first matched to the module's slots and then reads its token. The single
        // slot checked below is what makes a record for slot 1 fall outside the card.
        reader->MatchSlots(descriptions);
        reader->ReadTokenInfo(card_devices::NewKypSlots(card.GetHandle()).get());
        ASSERT_EQ(reader->GetTokenSlotCount(), 1);
        p.chipReader = reader.get();
        // The card's transport codes, which the edition's codes replaced.
        card.SetTransportCodes({u"4321"_s}, {u"87654321"_s});
    }
    std::unique_ptr<card_devices::CPcScReader> reader;
};

} // namespace

TEST_F(UsedCard, EditionCodesGoBackToTheTransportCodes)
{
    // A record is three fields: slot, SO-PIN and PIN. These are the codes now on the token, and
    // the restore replaces them with 4321 and 87654321.
    const QStringList fields = {u"0"_s, QString::fromStdString(Pki().so_pin), QString::fromStdString(Pki().user_pin)};
    EXPECT_TRUE(p.RestoreTransportCodes(fields)) << report.All().toStdString();
    EXPECT_EQ(report.Count(2, u"Nadano nowy PIN dla slotu 0"_s), 1);
    EXPECT_TRUE(UserPinWorks("4321"));
    EXPECT_TRUE(SoPinWorks("87654321"));
}

// A stale SO-PIN in the edition: a used card is tried once more with its
// transport SO-PIN; a card of another status is not, nor a card on its final
// SO-PIN try (a wrong transport SO-PIN would lock it for good).
TEST_F(UsedCard, StaleSoPinIsTriedOnceWithTheTransportSoPin)
{
    // The transport SO-PIN is the one really on the token and the edition's 00000000 is wrong, so
    // a restore can succeed only through the second try.
    card.SetTransportCodes({u"4321"_s}, {QString::fromStdString(Pki().so_pin)});
    const QStringList fields = {u"0"_s, u"00000000"_s, u"0000"_s};
    // The case that succeeds comes last because it changes the PIN to 4321; the cases before it
    // expect the original PIN to work.
    struct Case {
        const char* name;
        int status;
        bool finalTry;
        bool restored;
    } cases[] = {
        {"card not used", 71, false, false},
        {"final SO-PIN try", kStatusPersonalized, true, false},
        {"used card", kStatusPersonalized, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetTokenFlags(CKF_SO_PIN_FINAL_TRY, c.finalTry);
        unsigned long flags = 0;
        // The flag is read back through the library, so a case cannot pass with the token in a
        // state other than the one it names.
        ASSERT_EQ(pkcs11_get_token_flags(card.GetHandle(), &flags), 0);
        ASSERT_EQ((flags & CKF_SO_PIN_FINAL_TRY) != 0, c.finalTry);
        p.chipStatus = c.status;
        EXPECT_EQ(p.RestoreTransportCodes(fields), c.restored) << report.All().toStdString();
        EXPECT_TRUE(UserPinWorks(c.restored ? "4321" : Pki().user_pin));
    }
}

TEST_F(UsedCard, RecordsOutsideTheCardAreSkipped)
{
    // Slot 1 is a valid number but not on this one-slot card, so its record is passed over without
    // a report line.
    EXPECT_TRUE(p.RestoreTransportCodes({u"1"_s, u"x"_s, u"y"_s}));
    EXPECT_TRUE(report.lines.empty());
    EXPECT_FALSE(p.RestoreTransportCodes({u"zero"_s, u"x"_s, u"y"_s})) << "a slot that is no number fails";
}

// The edition's list pairs each slot's SO-PIN and PIN whatever order the
// entries met the slots in, and reads back into the slots' transport codes.
TEST_F(UsedCard, EditionListPairsCodesBySlot)
{
    card.SetTransportCodes({u"T0"_s, u"T1"_s, u"T2"_s}, {u"S0"_s, u"S1"_s, u"S2"_s});
    // The codes overlap only at slot 0. Slot 1 has no new SO-PIN and slot 2 no new PIN, so the
    // list takes S1 and T2 from the transport codes to complete their pairs.
    SlotCodes so{{2, u"so2"_s}, {0, u"so0"_s}};
    SlotCodes pins{{0, u"p0"_s}, {1, u"p1"_s}};
    const QString list = EditionPinList(so, pins, card);
    // 0x1F separates the fields of a record and 0x1E the records.
    const QChar f(0x1F), r(0x1E);
    EXPECT_EQ(list, u"0"_s + f + u"so0"_s + f + u"p0"_s + r + u"1"_s + f + u"S1"_s + f + u"p1"_s + r + u"2"_s + f +
                        u"so2"_s + f + u"T2"_s);
    // With no new codes the list is empty; it is not filled with transport codes alone.
    EXPECT_TRUE(EditionPinList({}, {}, card).isEmpty());

    // What the server keeps after a run restores the card.
    card.SetTransportCodes({u"4321"_s}, {u"87654321"_s});
    // The list names the codes the token holds now, while the transport codes set above are the
    // target. Parsed back into fields, it gives the restore its slot, SO-PIN and PIN.
    const QString kept = EditionPinList({{0, QString::fromStdString(Pki().so_pin)}},
                                        {{0, QString::fromStdString(Pki().user_pin)}}, card);
    QStringList fields;
    ASSERT_TRUE(ParseServerList(kept, fields));
    EXPECT_TRUE(p.RestoreTransportCodes(fields)) << report.All().toStdString();
    EXPECT_TRUE(UserPinWorks("4321"));
}
