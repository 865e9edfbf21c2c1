// The CRL policy dialogs against the demo server: a policy of each scope and
// mode is created and read back as sent, a change is stored, the form check
// stops at the first missing entry, periods come back as entered, and the
// list's commands open the dialogs.
#include "../../lists/tests/ShownList.h"
#include "../../shell/tests/ShellSession.h"

#include "policies/Commands.h"
#include "policies/CrlPeriod.h"
#include "policies/DlgCrlPolicy.h"

#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/ListText.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvObjects.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace {

// Saves the window's picture once its layout has settled.
void ShotDialog(QWidget& widget, const char* name)
{
    QCoreApplication::processEvents();
    gui_test::SaveShot(widget.grab(), name);
}

// Takes each period from the entry to seconds, on to what a dialog shows, and back to seconds.
TEST(CrlPeriod, ValuesAndSecondsBothWays)
{
    // value and unit entered -> seconds; seconds stored -> value and unit shown.
    struct Case {
        // What is shown may differ from what was entered, but it has to stand for the same number
        // of seconds.
        const char* value;
        int unit;
        int64_t seconds;
        const char* shownValue;
        int shownUnit;
    };
    // Exactly one month, week, day, hour or minute is shown in a smaller unit: 2592000 seconds
    // become 30 days and 86400 become 24 hours. From two on the unit is kept, as with 2 months,
    // and a single year stays a year. 4 years are 1461 days, one of them a leap day.
    const Case cases[] = {
        {"1", kPeriodYears, 31536000, "1", kPeriodYears},
        {"4", kPeriodYears, 126230400, "4", kPeriodYears},
        {"2", kPeriodMonths, 5184000, "2", kPeriodMonths},
        {"1", kPeriodMonths, 2592000, "30", kPeriodDays},
        {"1", kPeriodWeeks, 604800, "7", kPeriodDays},
        {"1", kPeriodDays, 86400, "24", kPeriodHours},
        {"1", kPeriodHours, 3600, "60", kPeriodMinutes},
        {"1", kPeriodMinutes, 60, "60", kPeriodSeconds},
        {"90", kPeriodSeconds, 90, "90", kPeriodSeconds},
        {"2", kPeriodMinutes, 120, "2", kPeriodMinutes},
        {"3", kPeriodWeeks, 1814400, "3", kPeriodWeeks},
        {"0", kPeriodSeconds, 0, "0", kPeriodSeconds},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeriodSeconds(QString::fromLatin1(c.value), c.unit), c.seconds) << c.value << " " << c.unit;
        QString value;
        // Starts as no unit, so a conversion that leaves it unset fails the comparison below.
        int unit = -1;
        PeriodFromSeconds(c.seconds, value, unit);
        EXPECT_EQ(value, QString::fromLatin1(c.shownValue)) << c.seconds;
        EXPECT_EQ(unit, c.shownUnit) << c.seconds;
        // Ensures that opening a policy and pressing OK without a change stores the same period
        // again.
        EXPECT_EQ(PeriodSeconds(value, unit), c.seconds) << c.seconds;
    }
    // An empty value counts as zero, while a missing unit gives no result at all. The two must
    // stay distinct, because a result of 0 would not pass the next line.
    EXPECT_EQ(PeriodSeconds(QString(), kPeriodDays), 0);
    EXPECT_FALSE(PeriodSeconds(u"5"_s, -1));
    // Too long for the server: neither wraps round nor passes as a small number.
    for (const auto& [value, unit] : {std::pair{u"69"_s, int(kPeriodYears)}, std::pair{u"32767"_s, int(kPeriodYears)},
                                      std::pair{u"2147483648"_s, int(kPeriodSeconds)},
                                      std::pair{u"99999999999999999999999"_s, int(kPeriodSeconds)}})
        EXPECT_GT(PeriodSeconds(value, unit).value_or(0), kMaxPeriodSeconds) << value.toStdString();
    // The largest signed 32-bit number is still accepted as it stands; one second more is among
    // the values that have to exceed the limit.
    EXPECT_EQ(PeriodSeconds(u"2147483647"_s, kPeriodSeconds), kMaxPeriodSeconds);
}

// The demo policy dialogs' control identifiers.
struct Ids {
    // Both dialogs hold the same controls under different numbers, so Fill and ClickOk take one of
    // these tables and work for either.
    int ca, name, scope, mode, reaction, sort, fullProfile, genKind, fullValue, fullUnit, fullPeriodValue,
        fullPeriodUnit, fullSchedule, deltaProfile, deltaGenKind, deltaValue, deltaUnit, deltaPeriodValue,
        deltaPeriodUnit, deltaSchedule, delay, deltaGroup, ok;
};
// The numbers are matched to the members by position, here and in the next table. A member added
// in the middle needs its number at the same place in both, or the later ones shift without an
// error.
constexpr Ids kNew{11301, 11307, 11347, 11348, 11312, 11349, 11303, 11353, 11327, 11329, 11339, 11341,
                   11356, 11305, 11355, 11331, 11337, 11343, 11345, 11357, 11333, 11350, 11319};
constexpr Ids kMod{29500, 29502, 29504, 29505, 29506, 29507, 29508, 29529, 29510, 29511, 29513, 29514,
                   29533, 29517, 29531, 29519, 29520, 29521, 29522, 29534, 29527, 29516, 29526};

// Chooses the entry as the operator does.
void ChooseData(QDialog& d, int id, int data)
{
    auto* combo = gui::ctrl<QComboBox>(&d, id);
    ASSERT_TRUE(combo) << id;
    // Finds the entry by the id or code stored with it, so the choice depends neither on the order
    // of the list nor on the language.
    const int index = combo->findData(data);
    ASSERT_GE(index, 0) << id << " " << data;
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so it
    // is sent by hand to reach what the dialog connects to it.
    emit combo->activated(index);
}
void ChooseIndex(QDialog& d, int id, int index)
{
    auto* combo = gui::ctrl<QComboBox>(&d, id);
    ASSERT_TRUE(combo) << id;
    // An index of -1 is allowed and clears the choice; the rows use it for a period without a
    // unit.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}
void Type(QDialog& d, int id, const QString& text)
{
    auto* edit = gui::ctrl<QLineEdit>(&d, id);
    ASSERT_TRUE(edit) << id;
    edit->setText(text);
}
void ClickOk(QDialog& d, const Ids& ids)
{
    // A real mouse click, so the dialog runs its own handling of OK; a disabled button would
    // ignore it.
    QTest::mouseClick(gui::ctrl<QPushButton>(&d, ids.ok), Qt::LeftButton);
}

// The value as typed and the position in the unit list. An empty text with -1 stands for a period
// left blank.
struct Period {
    const char* value;
    int unit;
};

// One policy as the dialog is given it, and the values the server keeps.
struct Row {
    // Scope 1 is a full list alone and 2 adds the delta list; mode 1 is manual and 2 automatic.
    // Kind 1 is periodic, 2 follows a schedule, and 0 leaves the dialog's own choice alone.
    int scope, mode, genKind, deltaGenKind;
    Period fullValidity, fullPeriod, deltaValidity, deltaPeriod;
    const char *fullSchedule, *deltaSchedule;
    // sent: delta profile (true: the delta CRL profile), full validity, delta validity,
    // full kind, full period, delta kind, delta period
    bool deltaProfile;
    // In seconds for validities and periods. Parts that are switched off are expected as 1 in
    // kinds and periods, and as 0 in the delta validity.
    int fullValiditySent, deltaValiditySent, genKindSent, fullPeriodSent, deltaGenKindSent, deltaPeriodSent;
};

// Registers the policy commands for each test and holds the ids of the two CRL profiles that the
// forms need.
class CrlPolicies : public shelltest::AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        // Clearing first keeps handlers registered elsewhere in the process out of the table.
        lists::ClearListCommandHandlers();
        RegisterCommands();
    }
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        gui::SetUiLanguage(kLangPolish);
    }

    // Two CRL profiles in the space: of a full and of a delta list.
    void MakeCrlProfiles(CRovDoc& doc)
    {
        const BrixHandles h = doc.GetHandles();
        // Type 5 is offered for full lists and type 6 for delta lists. The GUIDs are fixed, so
        // this is meant to run once for a server.
        const struct {
            int type;
            const char16_t *guid, *name;
        } profiles[] = {{5, u"5a3e0f5c-0000-4000-8000-000000000005", u"Profil listy CRL"},
                        {6, u"5a3e0f5c-0000-4000-8000-000000000006", u"Profil listy przyrostowej"}};
        for (const auto& p : profiles)
            ASSERT_EQ(brix_CreateX509Prof(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), p.type,
                                          p.guid, p.name, u"", u"<x509Profile><header/></x509Profile>"),
                      0);
        // The create call is given no place to return an id, so the profiles are looked up by name
        // in the lists for their kind.
        fullProfile = ProfileOf(doc, false, profiles[0].name);
        deltaProfile = ProfileOf(doc, true, profiles[1].name);
        ASSERT_GT(fullProfile, 0);
        ASSERT_GT(deltaProfile, 0);
    }
    // The id of the CRL (or delta CRL) profile of the name; -1 when none.
    static int ProfileOf(CRovDoc& doc, bool delta, const char16_t* name)
    {
        const BrixHandles h = doc.GetHandles();
        CDynBuff text;
        int count = 0;
        // The call writes its text through this pointer into the buffer, which therefore has to
        // stay alive until the lines are read.
        const auto out = reinterpret_cast<char16_t**>(text.GetDataRef());
        const int result =
            delta ? brix_GetX509ProfDeltaCRL(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), out, &count)
                  : brix_GetX509ProfCRL(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), out, &count);
        if (result != 0)
            return -1;
        // A line is the id, a colon and the name: "7:Profil listy CRL" gives 7. Taking all that
        // follows the first colon keeps a name that contains colons whole.
        for (const QString& line : ListTextView(text).toString().split(u'\n'))
            if (line.section(u':', 1) == QString::fromUtf16(name))
                return line.section(u':', 0, 0).toInt();
        return -1;
    }
    // The policy of the name in the list; -1 when none.
    static int PolicyId(CRovDoc& doc, const QString& name)
    {
        const BrixHandles h = doc.GetHandles();
        CDynBuff text;
        int count = 0;
        if (brix_GetAllCrlPolicyByVsID(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(),
                                       reinterpret_cast<char16_t**>(text.GetDataRef()), &count) != 0)
            return -1;
        // The same form of line as in the profile lists, cut at the first colon.
        for (const QString& line : ListTextView(text).toString().split(u'\n'))
            if (line.section(u':', 1) == name)
                return line.section(u':', 0, 0).toInt();
        return -1;
    }

    // Fills the form of either dialog with the row and presses OK.
    void Fill(QDialog& d, const Ids& ids, const Row& r, const QString& name, bool isNew)
    {
        ChooseData(d, ids.ca, 1);
        // setText also works on a read-only field, so the name is skipped for a dialog that shows
        // a stored policy.
        if (isNew)
            Type(d, ids.name, name);
        // No reaction is set here, because choosing the scope picks one. ExpectStored counts on it
        // having the same number as the scope.
        ChooseData(d, ids.scope, r.scope);
        ChooseData(d, ids.mode, r.mode);
        // The fixed entries, CA 1, sorting 2 and a delay of 30, are repeated as plain numbers in
        // ExpectStored and have to change together with it.
        ChooseData(d, ids.sort, 2);
        ChooseData(d, ids.fullProfile, fullProfile);
        // With kind 0 the box is left as it is, which suits the manual rows, where the kind sent
        // does not depend on it.
        if (r.genKind > 0)
            ChooseData(d, ids.genKind, r.genKind);
        Type(d, ids.fullValue, QString::fromLatin1(r.fullValidity.value));
        ChooseIndex(d, ids.fullUnit, r.fullValidity.unit);
        Type(d, ids.fullPeriodValue, QString::fromLatin1(r.fullPeriod.value));
        ChooseIndex(d, ids.fullPeriodUnit, r.fullPeriod.unit);
        Type(d, ids.fullSchedule, QString::fromLatin1(r.fullSchedule));
        Type(d, ids.delay, u"30"_s);
        // For scope 1 the delta entries stay untouched; those rows leave the delta periods without
        // a text.
        if (r.scope == 2) {
            ChooseData(d, ids.deltaProfile, deltaProfile);
            if (r.deltaGenKind > 0)
                ChooseData(d, ids.deltaGenKind, r.deltaGenKind);
            Type(d, ids.deltaValue, QString::fromLatin1(r.deltaValidity.value));
            ChooseIndex(d, ids.deltaUnit, r.deltaValidity.unit);
            Type(d, ids.deltaPeriodValue, QString::fromLatin1(r.deltaPeriod.value));
            ChooseIndex(d, ids.deltaPeriodUnit, r.deltaPeriod.unit);
            Type(d, ids.deltaSchedule, QString::fromLatin1(r.deltaSchedule));
        }
    }

    void ExpectStored(CRovDoc& doc, int id, const Row& r, const QString& what)
    {
        CUlvCrlPol p(doc);
        p.Load(id);
        ASSERT_EQ(p.GetLastResult(), 0) << what.toStdString();
        // Both lists follow the same order, so a new value goes to the same place in each.
        // Comparing them whole prints the complete set on a mismatch, instead of stopping at the
        // first field.
        const std::vector<int> sent{r.deltaProfile ? deltaProfile : 0, r.fullValiditySent, r.deltaValiditySent,
                                    r.genKindSent, r.fullPeriodSent, r.deltaGenKindSent, r.deltaPeriodSent,
                                    r.mode, r.scope, 2, 30, fullProfile, 1};
        const std::vector<int> stored{p.GetDeltaProfileId(), p.GetFullValidity(), p.GetDeltaValidity(),
                                      p.GetFullGenMode(), p.GetFullGenPeriod(), p.GetDeltaGenMode(),
                                      p.GetDeltaGenPeriod(), p.GetMode(), p.GetRevocationReaction(),
                                      p.GetEntryOrder(), p.GetDelay(), p.GetFullProfileId(), p.GetCaId()};
        EXPECT_EQ(stored, sent) << what.toStdString();
        EXPECT_EQ(QString::fromUtf16(p.GetFullGenSchedule()), QString::fromLatin1(r.fullSchedule)) << what.toStdString();
        // A policy without a delta list must come back with no delta schedule.
        const QString deltaSchedule = r.scope == 2 ? QString::fromLatin1(r.deltaSchedule) : QString();
        EXPECT_EQ(QString::fromUtf16(p.GetDeltaGenSchedule()), deltaSchedule) << what.toStdString();
    }

    gui_test::Script script;
    // -1 until MakeCrlProfiles has run; Fill would then find no such entry, so tests that fill a
    // form call it first.
    int fullProfile = -1, deltaProfile = -1;
};

constexpr int kYears = kPeriodYears, kDays = kPeriodDays, kHours = kPeriodHours, kMinutes = kPeriodMinutes;

// Every scope with every mode and generation kind.
const Row kRows[] = {
    // scope 1, manual: no delta, kinds and periods 1
    {1, 1, 0, 0, {"1", kDays}, {"", -1}, {}, {}, "", "", false, 86400, 0, 1, 1, 1, 1},
    // scope 1, automatic, periodic
    {1, 2, 1, 0, {"2", kDays}, {"2", kHours}, {}, {}, "", "", false, 172800, 0, 1, 7200, 1, 1},
    // scope 1, automatic, on a schedule: the period is off
    {1, 2, 2, 0, {"1", kYears}, {"", -1}, {}, {}, "0 3 * * *", "", false, 31536000, 0, 2, 1, 1, 1},
    // scope 2, manual: kinds and periods 1 whatever the combos show
    {2, 1, 0, 0, {"1", kDays}, {"", -1}, {"30", kMinutes}, {"", -1}, "", "", true, 86400, 1800, 1, 1, 1, 1},
    // scope 2, automatic, both periodic
    {2, 2, 1, 1, {"1", kDays}, {"1", kDays}, {"4", kYears}, {"15", kMinutes}, "", "", true, 86400, 126230400, 1,
     86400, 1, 900},
    // scope 2, automatic, both on a schedule
    {2, 2, 2, 2, {"7", kDays}, {"", -1}, {"6", kHours}, {"", -1}, "0 1 * * 0", "0 */6 * * *", true, 604800, 21600,
     2, 1, 2, 1},
};

// Creates one policy for each row through the dialog, then reads it back from the server.
TEST_F(CrlPolicies, EachScopeAndModeIsStoredAsSent)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    MakeCrlProfiles(*doc);
    // Numbers the names so that they differ, as the server refuses a name already in use; the last
    // part of the test repeats "Polityka CRL 1" for that reason.
    int n = 0;
    for (const Row& r : kRows) {
        const QString name = u"Polityka CRL %1"_s.arg(++n);
        // Queued before DoModal, which blocks until the dialog closes. The function captures by
        // reference, which holds because it runs inside that call.
        script.Dialog(u"CDlgNewCrlPolicy"_s, [&](QDialog& d) {
            Fill(d, kNew, r, name, true);
            ClickOk(d, kNew);
            // Counts only if OK has not closed the dialog already, so a form that is refused gives
            // Rejected and fails the check below.
            return int(QDialog::Rejected);
        });
        script.MessageBox(IDOK, u"Nowa polityka wydawania list CRL '%1' została utworzona"_s.arg(name));
        CDlgNewCrlPolicy dlg(doc.get(), nullptr);
        EXPECT_EQ(dlg.DoModal(), QDialog::Accepted) << n;
        script.CheckDone();
        const int id = PolicyId(*doc, name);
        ASSERT_GT(id, 0) << n;
        // The second row, for example, enters 2 days and 2 hours and must give 172800 and 7200,
        // with the unused delta kind and period stored as 1.
        ExpectStored(*doc, id, r, name);
    }
    // The same name again: the server refuses it and the dialog says why.
    script.Dialog(u"CDlgNewCrlPolicy"_s, [&](QDialog& d) {
        Fill(d, kNew, kRows[0], u"Polityka CRL 1"_s, true);
        ClickOk(d, kNew);
        // The dialog stays open after the refusal, so the operator can change the name without
        // typing the rest again.
        EXPECT_TRUE(d.isVisible());
        return int(QDialog::Rejected);
    });
    script.MessageBox(IDOK, u"Polityka CRL 'Polityka CRL 1' juz istnieje w przestrzeni"_s);
    CDlgNewCrlPolicy again(doc.get(), nullptr);
    EXPECT_EQ(again.DoModal(), QDialog::Rejected);
    script.CheckDone();
}

TEST_F(CrlPolicies, ChangeKeepsWhatItDoesNotTouchAndSwitchesTheDeltaListOff)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    MakeCrlProfiles(*doc);
    // Scope 2, automatic, both lists periodic: its delta values are not zero, so switching them
    // off later is a visible change.
    const Row& both = kRows[4];
    script.Dialog(u"CDlgNewCrlPolicy"_s, [&](QDialog& d) {
        Fill(d, kNew, both, u"Zmieniana"_s, true);
        ClickOk(d, kNew);
        return int(QDialog::Rejected);
    });
    script.MessageBox(IDOK, u"Zmieniana"_s);
    CDlgNewCrlPolicy create(doc.get(), nullptr);
    ASSERT_EQ(create.DoModal(), QDialog::Accepted);
    const int id = PolicyId(*doc, u"Zmieniana"_s);
    ASSERT_GT(id, 0);
    // Loads the policy anew on each call, so the dialogs below start from what the server holds at
    // that moment.
    const auto stored = [&] {
        CUlvCrlPol p(*doc);
        p.Load(id);
        return CrlPolicyValues::FromRecord(p);
    };

    // Unchanged: everything comes back as stored, the delay and reaction included.
    script.Dialog(u"CDlgModCrlPolicy"_s, [&](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, kMod.delay)->text(), u"30"_s);
        // The 126230400 seconds stored for the delta validity are shown as 4 years again.
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, kMod.deltaValue)->text(), u"4"_s);
        EXPECT_TRUE(gui::ctrl<QLineEdit>(&d, kMod.name)->isReadOnly());
        ClickOk(d, kMod);
        return int(QDialog::Rejected);
    });
    script.MessageBox(IDOK, u"Polityka wydawania list CRL 'Zmieniana' zostala zmodyfikowana"_s);
    CDlgModCrlPolicy same(doc.get(), nullptr, id, false, stored());
    ASSERT_EQ(same.DoModal(), QDialog::Accepted);
    script.CheckDone();
    // Pressing OK without a change sends the whole form, so the complete record is compared to
    // show that nothing was lost on the way.
    ExpectStored(*doc, id, both, u"unchanged"_s);

    // Scope 1 and manual mode: the delta list and the off periods send 0.
    script.Dialog(u"CDlgModCrlPolicy"_s, [&](QDialog& d) {
        // The scope goes first because it selects a reaction by itself; set afterwards, it would
        // undo the reaction chosen on the next line.
        ChooseData(d, kMod.scope, 1);
        ChooseData(d, kMod.reaction, 2);
        ChooseData(d, kMod.mode, 1);
        EXPECT_FALSE(gui::ctrl<QGroupBox>(&d, kMod.deltaGroup)->isEnabled());
        ClickOk(d, kMod);
        return int(QDialog::Rejected);
    });
    script.MessageBox(IDOK, u"zmodyfikowana"_s);
    CDlgModCrlPolicy changed(doc.get(), nullptr, id, true, stored());
    ASSERT_EQ(changed.DoModal(), QDialog::Accepted);
    script.CheckDone();
    // The change sends 0 for periods that are off, where the dialog for a new policy sends 1. The
    // full validity was not touched and keeps its one day, 86400 seconds.
    const CrlPolicyValues after = stored();
    EXPECT_EQ(after.deltaProfileId, 0);
    EXPECT_EQ(after.deltaValidity, 0);
    EXPECT_EQ(after.deltaPeriod, 0);
    EXPECT_EQ(after.fullPeriod, 0);
    EXPECT_EQ(after.mode, 1);
    EXPECT_EQ(after.fullValidity, 86400);
    EXPECT_EQ(after.name, u"Zmieniana"_s);

    // Only administrators change policies.
    auto auditor = OpenAs("auditor");
    ASSERT_TRUE(auditor);
    const BrixHandles h = auditor->GetHandles();
    // Calls the server directly, without a dialog, to show that the refusal comes from the server
    // and not from a disabled command.
    EXPECT_NE(brix_ModifyCrlPolicy(h.connection, h.userContext, h.sessionContext, id, 1, fullProfile, 0, u"", 1, 1,
                                   0, 1, 86400, 0, 1, 0, u"", 1, 0, u"", 0),
              0);
}

TEST_F(CrlPolicies, FormCheckStopsAtTheFirstMissingEntry)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    MakeCrlProfiles(*doc);
    // The message expected on OK, the control that must then hold the focus, and the entry that
    // satisfies this check so that the next OK gets one further.
    struct Step {
        QString message;
        int focus;
        std::function<void(QDialog&)> then;
    };
    // The order is that of the dialog's checks. The full validity is met three times: empty, then
    // 69 without a unit, then 69 years, which exceed 2147483647 seconds and are replaced by 1.
    const std::vector<Step> steps = {
        {u"Brak wybranego urzedu CA"_s, kNew.ca, [](QDialog& d) { ChooseData(d, kNew.ca, 1); }},
        {u"Brak określonej nazwy polityki"_s, kNew.name, [](QDialog& d) { Type(d, kNew.name, u"Sprawdzana"_s); }},
        {u"Brak wybranego zakesu"_s, kNew.scope, [](QDialog& d) { ChooseData(d, kNew.scope, 2); }},
        {u"Brak wybranego trybu"_s, kNew.mode, [](QDialog& d) { ChooseData(d, kNew.mode, 2); }},
        {u"Brak wybranego reakcji"_s, kNew.reaction, [](QDialog&) {}},  // never: the scope chose one
        {u"Brak wybranego sortowania"_s, kNew.sort, [](QDialog& d) { ChooseData(d, kNew.sort, 1); }},
        {u"Brak wybranego profilu X.509"_s, kNew.fullProfile,
         [this](QDialog& d) { ChooseData(d, kNew.fullProfile, fullProfile); }},
        {u"Brak wybranej wartości dla publikacji listy CRL"_s, kNew.genKind,
         [](QDialog& d) { ChooseData(d, kNew.genKind, 1); }},
        {u"Brak określonej wartości"_s, kNew.fullValue, [](QDialog& d) { Type(d, kNew.fullValue, u"69"_s); }},
        {u"Brak wybranej wartości czasu"_s, kNew.fullUnit, [](QDialog& d) { ChooseIndex(d, kNew.fullUnit, kYears); }},
        {u"2147483647"_s, kNew.fullValue, [](QDialog& d) { Type(d, kNew.fullValue, u"1"_s); }},
        {u"Brak określonej wartości"_s, kNew.fullPeriodValue,
         [](QDialog& d) { Type(d, kNew.fullPeriodValue, u"1"_s); }},
        {u"Brak wybranej wartości czasu"_s, kNew.fullPeriodUnit,
         [](QDialog& d) { ChooseIndex(d, kNew.fullPeriodUnit, kDays); }},
        {u"Brak wybranego profilu delta X.509"_s, kNew.deltaProfile,
         [this](QDialog& d) { ChooseData(d, kNew.deltaProfile, deltaProfile); }},
        {u"Brak wybranej wartości dla publikacji przyrostowej listy CRL"_s, kNew.deltaGenKind,
         [](QDialog& d) { ChooseData(d, kNew.deltaGenKind, 1); }},
        {u"Brak określonej wartości"_s, kNew.deltaValue, [](QDialog& d) { Type(d, kNew.deltaValue, u"6"_s); }},
        {u"Brak wybranej wartości czasu"_s, kNew.deltaUnit,
         [](QDialog& d) { ChooseIndex(d, kNew.deltaUnit, kHours); }},
        {u"Brak określonej wartości"_s, kNew.deltaPeriodValue,
         [](QDialog& d) { Type(d, kNew.deltaPeriodValue, u"1"_s); }},
        {u"Brak wybranej wartości czasu"_s, kNew.deltaPeriodUnit,
         [](QDialog& d) { ChooseIndex(d, kNew.deltaPeriodUnit, kHours); }},
    };
    script.Dialog(u"CDlgNewCrlPolicy"_s, [&](QDialog& d) {
        ShotDialog(d, "crl_policy_new_pl");
        for (const Step& step : steps) {
            // Left out before a box is queued, since an expected box that does not come would
            // upset the count of the next step.
            if (step.focus == kNew.reaction)
                continue;
            script.MessageBox(IDOK, step.message);
            ClickOk(d, kNew);
            // Exactly one box for each OK: the check has to stop at the first missing entry.
            // Taking the messages also empties the record for the next step.
            EXPECT_TRUE(script.TakeMessages().size() == 1) << step.message.toStdString();
            // Asks the dialog for its own focus widget, which it remembers even when its window is
            // not the active one.
            QWidget* focus = d.focusWidget();
            EXPECT_EQ(focus ? focus->property("ctrlId").toInt() : 0, step.focus) << step.message.toStdString();
            step.then(d);
        }
        // With the last entry repaired the same form is accepted, which shows that the steps cover
        // what the dialog requires.
        script.MessageBox(IDOK, u"Sprawdzana"_s);
        ClickOk(d, kNew);
        return int(QDialog::Rejected);
    });
    CDlgNewCrlPolicy dlg(doc.get(), nullptr);
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    script.CheckDone();
    EXPECT_GT(PolicyId(*doc, u"Sprawdzana"_s), 0);
}

TEST_F(CrlPolicies, CommandsOpenTheDialogsOnTheSelectedPolicy)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    // Nothing is selected yet: a new policy can be made, while the two commands that need a stored
    // policy are off.
    ShownList s(*doc, 0x1004);
    EXPECT_TRUE(s.commands->Commands().IsEnabled(1130));
    EXPECT_FALSE(s.commands->Commands().IsEnabled(1132));
    EXPECT_FALSE(s.commands->Commands().IsEnabled(1131));
    script.Dialog(u"CDlgNewCrlPolicy"_s, [](QDialog& d) {
        EXPECT_TRUE(gui::ctrl<QLineEdit>(&d, kNew.name)->text().isEmpty());
        // An empty form has no scope chosen, so the operator has to decide before OK is accepted.
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, kNew.scope)->currentIndex(), -1);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(s.commands->Commands().Run(1130));
    script.CheckDone();

    ASSERT_TRUE(s.Select(2));
    EXPECT_TRUE(s.commands->Commands().IsEnabled(1130));
    EXPECT_TRUE(s.commands->Commands().IsEnabled(1132));
    EXPECT_TRUE(s.commands->Commands().IsEnabled(1131));
    script.Dialog(u"CDlgNewCrlPolicy"_s, [](QDialog& d) {
        // From a stored policy: its name, the scope of its delta profile, no delay.
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, kNew.name)->text(), u"CRL przyrostowa"_s);
        // The scope is read from the entry's data, so the check does not depend on the order of
        // the list.
        EXPECT_EQ(gui::ctrl<QComboBox>(&d, kNew.scope)->currentData().toInt(), 2);
        EXPECT_TRUE(gui::ctrl<QGroupBox>(&d, kNew.deltaGroup)->isEnabled());
        EXPECT_TRUE(gui::ctrl<QLineEdit>(&d, kNew.delay)->text().isEmpty());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(s.commands->Commands().Run(1132));
    script.CheckDone();

    // Selects the row again, so the last command has its policy whatever the one before did to the
    // list.
    ASSERT_TRUE(s.Select(2));
    script.Dialog(u"CDlgModCrlPolicy"_s, [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<QLineEdit>(&d, kMod.name)->text(), u"CRL przyrostowa"_s);
        ShotDialog(d, "crl_policy_modify_pl");
        return int(QDialog::Rejected);
    });
    // Runs the handler from the table with a context built by hand, where the two commands above
    // went through Run.
    lists::ListCommandContext ctx{*s.view, *doc, *s.commands, 1131};
    lists::ListCommandHandlers().at(1131)(ctx);
    script.CheckDone();
}

TEST_F(CrlPolicies, DialogsInEnglish)
{
    auto doc = OpenAs("admin");
    ASSERT_TRUE(doc);
    // The session is already open; the language has to change before the dialogs are made, as the
    // title is checked in English.
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    CDlgNewCrlPolicy fresh(doc.get(), nullptr);
    // Shown without DoModal, so the test goes on at once and no script entry is needed to close
    // it.
    fresh.show();
    EXPECT_EQ(fresh.windowTitle(), u"New CRL issuing policy"_s);
    ShotDialog(fresh, "crl_policy_new_en");
    CUlvCrlPol record(*doc);
    // The modify dialog is handed its values rather than an id alone, so the record has to load
    // successfully before it is built.
    record.Load(2);
    ASSERT_EQ(record.GetLastResult(), 0);
    CDlgModCrlPolicy change(doc.get(), nullptr, 2, false, CrlPolicyValues::FromRecord(record));
    change.show();
    ShotDialog(change, "crl_policy_modify_en");
}

} // namespace
