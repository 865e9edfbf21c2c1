// Card profiling on SoftHSM2, whose free slot is the blank card.
#include "PersCoreKit.h"

#include "personalization/Profiler.h"

#include "card_devices/PcSc.h"

#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace personalization;
using perstest::Pki;

namespace {

// Each test gets its own token copy, a reader matched to the blank slot and a model whose profile
// takes its codes from the transport codes. Tests change the model and call Profile again.
class Profiling : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Profiling initialises a token, so it works on a copy. The copy's configuration is also
        // what pkcs11-tool is given below.
        copy = std::make_unique<testpki::TokenCopy>(Pki());
        // The slot descriptions by position; the blank card is the slot
        // that is not the test token's.
        const int tokenSlot = testpki::FindSlot(Pki().module, Pki().token_label);
        ASSERT_GE(tokenSlot, 0);
        pkcs11_t* ctx = nullptr;
        // The context is opened on the test token's slot merely to list the slots, and is freed
        // before profiling starts.
        ASSERT_EQ(pkcs11_new(&ctx, 0, Pki().module.c_str(), tokenSlot), 0);
        int count = 0;
        pkcs11_get_slot_count(ctx, &count);
        for (int i = 0; i < count; ++i) {
            char text[256] = {};
            pkcs11_get_slot_info_by_pos(ctx, i, text, sizeof text, nullptr);
            // Pushed for each position in turn, so the index in this list equals the slot
            // position. The reader's name and MatchSlots rely on that.
            descriptions.push_back(QString::fromUtf8(text));
            if (i != tokenSlot)
                blank = i;
        }
        pkcs11_free(&ctx);
        ASSERT_GE(blank, 0);
        reader = std::make_unique<card_devices::CPcScReader>(u"Vendor"_s, descriptions[size_t(blank)], u"ifd"_s,
                                                             u"1"_s, u"Czytnik kart"_s);
        reader->MatchSlots(descriptions);
        // Without this match the tests would profile some other slot than the blank one.
        ASSERT_EQ(reader->GetFirstSlot(), blank);

        model.supportsProfiling = true;
        model.modelName = u"Karta testowa"_s;
        // These stand in for $USERPIN and $SOPIN in the profile below, so the card should end up
        // with 4321 and 87654321.
        model.transportPin = u"4321"_s;
        model.transportSoPin = u"87654321"_s;
        // The label holds markup characters, to show that they come through the XML unchanged.
        model.profilerXml = Xml("$SOPIN", "$USERPIN", "Karta <1> & 2");
    }
    // Builds a profile that starts with a UTF-8 byte order mark, which the parser has to accept.
    // The label is escaped, so <1> is written as &lt;1&gt;; the codes go in as given.
    static QByteArray Xml(const QByteArray& so, const QByteArray& user, const QByteArray& label,
                          const QByteArray& type = "ProfileAse")
    {
        QString l = QString::fromUtf8(label).toHtmlEscaped();
        return "\xEF\xBB\xBF<profiler_data><name>Profil testowy</name><type>" + type + "</type><params><sopin>" + so +
               "</sopin><userpin>" + user + "</userpin><label>" + l.toUtf8() + "</label></params></profiler_data>";
    }
    // Gives the slot of the token with this label, or a negative number when there is none.
    int FindLabel(const std::string& label) { return testpki::FindSlot(Pki().module, label); }
    bool Profile() { return ProfileToken(&report, reader.get(), &model, QString::fromStdString(Pki().module), log); }

    std::unique_ptr<testpki::TokenCopy> copy;
    std::vector<QString> descriptions;
    int blank = -1;
    std::unique_ptr<card_devices::CPcScReader> reader;
    ProfilingModel model;
    perstest::Report report;
    QStringList logLines;
    ProfilerLog log = [this](const QString& line) { logLines << line; };
};

} // namespace

TEST_F(Profiling, BlankCardGetsTheProfilesLabelAndCodes)
{
    ASSERT_TRUE(Profile()) << report.All().toStdString() << logLines.join(u'\n').toStdString();
    EXPECT_EQ(report.Count(3, u"Początek profilowania tokenu"_s), 1);
    EXPECT_EQ(report.Count(3, u"\tProfil: Profil testowy (ProfileAse)"_s), 1);
    EXPECT_EQ(report.Count(2, u"\tProfilowanie zakończone pomyślnie"_s), 1);
    // C_InitToken is the PKCS#11 call that sets the label and the SO-PIN; 0 is its success code.
    EXPECT_TRUE(logLines.contains(u"C_InitToken RETURN = 0"_s)) << logLines.join(u'\n').toStdString();
    EXPECT_FALSE(logLines.join(u'\n').contains(u"87654321"_s)) << "no code in the log";
    EXPECT_GE(FindLabel("Karta <1> & 2"), 0) << "the token carries the profile's label";

    // The transport codes went in as the profile's codes.
    std::string out, err;
    // A separate process logs in with the user code, so the proof rests on what the token stored
    // and not on a session of this process.
    EXPECT_EQ(testpki::Run({"pkcs11-tool", "--module", Pki().module, "--token-label", "Karta <1> & 2", "--login",
                            "--pin", "4321", "--list-objects"},
                           &out, &err, {"SOFTHSM2_CONF=" + copy->conf()}),
              0)
        << err;
    // Setting the user PIN takes an SO login, which proves the SO-PIN. The new PIN equals the old
    // one, so the card's codes stay the same.
    EXPECT_EQ(testpki::Run({"pkcs11-tool", "--module", Pki().module, "--token-label", "Karta <1> & 2", "--login",
                            "--login-type", "so", "--so-pin", "87654321", "--init-pin", "--new-pin", "4321"},
                           &out, &err, {"SOFTHSM2_CONF=" + copy->conf()}),
              0)
        << err;

    // Profiled again, the card is initialised already and left as it is.
    reader->MatchSlots(descriptions);
    report.lines.clear();
    // Other codes and another label are used so that a second initialisation would show: this
    // label must not turn up, although the call still reports success.
    model.profilerXml = Xml("11112222", "3333", "Inna etykieta");
    EXPECT_TRUE(Profile());
    EXPECT_LT(FindLabel("Inna etykieta"), 0);
}

TEST_F(Profiling, LabelIsBlankPadded)
{
    CProfilerAse profiler;
    ASSERT_TRUE(profiler.Init(QString::fromStdString(Pki().module)));
    ASSERT_TRUE(profiler.ParseXML(QString::fromUtf8(Xml("12345678", "1234", "Abcde"))));
    // A PKCS#11 token label is 32 bytes, filled with blanks and without a terminating null: 5
    // letters and 27 blanks.
    EXPECT_EQ(profiler.GetLabel(), QByteArray("Abcde") + QByteArray(27, ' '));
}

TEST_F(Profiling, RefusedProfilesTouchNoCard)
{
    struct Case {
        const char* what;
        QByteArray xml;
        QString module;
        bool result;
        QString line;
    };
    const QString path = QString::fromStdString(Pki().module);
    // Profiles that cannot be read end with the message about errors in the profile; readable ones
    // with a refused value or module end with the closing line. An unknown scheme counts as
    // success, yet its label L3 must not appear on a token.
    const Case cases[] = {
        {"SO-PIN of 17 bytes", Xml("12345678901234567", "1234", "L1"), path, false, u"Koniec profilowania"_s},
        {"label of 33 bytes", Xml("12345678", "1234", QByteArray(33, 'x')), path, false, u"Koniec profilowania"_s},
        {"no name", "<profiler_data><type>ProfileAse</type></profiler_data>", path, false, u"Profil zawiera błędy"_s},
        {"not XML", "<profiler_data>", path, false, u"Profil zawiera błędy"_s},
        {"a module by bare name", Xml("12345678", "1234", "L2"), u"libsofthsm2.so"_s, false,
         u"Koniec profilowania"_s},
        {"another scheme", Xml("12345678", "1234", "L3", "ProfileOther"), path, true,
         u"\tProfilowanie zakończone pomyślnie"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected line must occur exactly once per case, so lines of the case before are
        // cleared.
        report.lines.clear();
        model.profilerXml = c.xml;
        EXPECT_EQ(ProfileToken(&report, reader.get(), &model, c.module, log), c.result) << report.All().toStdString();
        EXPECT_EQ(report.Count(c.line), 1) << report.All().toStdString();
        // The labels of all cases are looked for after each one, whichever case is running.
        for (const char* label : {"L1", "L2", "L3"})
            EXPECT_LT(FindLabel(label), 0);
    }
}

TEST_F(Profiling, ModelWithoutProfilingOrInputs)
{
    model.supportsProfiling = false;
    // A model that does not support profiling is no failure: the step succeeds and writes no line.
    EXPECT_TRUE(Profile());
    EXPECT_TRUE(report.lines.empty());
    // Both messages come from this one call, so a missing model does not hide the missing reader.
    EXPECT_FALSE(ProfileToken(&report, nullptr, nullptr, {}, log));
    EXPECT_EQ(report.Count(1, u"Brak załadowanego modelu"_s), 1);
    EXPECT_EQ(report.Count(1, u"Brak czytnika MIFARE"_s), 1);
}

// A reader whose first slot is beyond the module's list gives no slot, and
// the token information of no slot fails.
TEST_F(Profiling, ReaderBeyondTheModulesSlots)
{
    std::vector<QString> more = descriptions;
    // The list is stretched to 8 names and the reader matched to position 7, which the module's
    // own list does not reach.
    more.resize(8);
    more[7] = u"Czytnik spoza modułu"_s;
    card_devices::CPcScReader far(u"V"_s, more[7], u"ifd"_s, u"2"_s, u"dev"_s);
    far.MatchSlots(more);
    // The profiler is used directly here, because ProfileToken would not give access to its base
    // slot and last result.
    CProfilerAse profiler(log);
    ASSERT_TRUE(profiler.Init(QString::fromStdString(Pki().module)));
    EXPECT_FALSE(profiler.Profile(far, QString::fromUtf8(Xml("12345678", "1234", "L4"))));
    // -1 means that no slot was found, and the non-zero result below is the error of asking for
    // its token information.
    EXPECT_EQ(profiler.GetBaseSlot(), -1);
    EXPECT_NE(profiler.GetLastResult(), 0u);
}
