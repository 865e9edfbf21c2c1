// The certificate policy sheets against the demo server: a policy made on
// every page is stored as entered and modified the same way, the form checks
// stop at the first bad field, and the list's commands open the sheets.
#include "../../session/tests/SessionFixture.h"

#include "policies/CertExpNotify.h"
#include "policies/CertPolicyCommands.h"
#include "policies/CertPolicySheets.h"
#include "policies/Commands.h"

#include "core/DateTime.h"
#include "core/ResString.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Script.h"
#include "gui_test/Shots.h"
#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "resources/string_ids.h"

#include <QTest>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeView>

using namespace Qt::Literals::StringLiterals;
using namespace policies;

namespace {

// Drives the certificate policy sheets and the expiry notice dialog against a demo server and
// compares what the server then returns. Small helpers find controls by number and set them, and
// FillMain uses them to bring the main page to one known valid state that the tests submit, spoil
// or photograph. Message boxes and modal dialogs are answered by the fixture's script, so an
// expectation has to be queued before the action that raises it. Stored results are read through a
// record loaded from the server or through a new window, not from the widgets that were filled in.
template <class T>
T* C(QWidget* page, int id)
{
    T* w = gui::ctrl<T>(page, id);
    // A missing control is recorded with its number and the test goes on, so callers that use the
    // result at once rely on the number existing on that page.
    EXPECT_NE(w, nullptr) << id;
    return w;
}

void Choose(QWidget* page, int id, const QString& text)
{
    QComboBox* combo = C<QComboBox>(page, id);
    // Part of an entry's text is enough and the first match wins, so the text must be distinctive.
    // "Demo CA" is not contained in "Demo CVCA", so each of the two finds its own entry.
    const int at = combo->findText(text, Qt::MatchContains);
    // The assertion returns from this helper only; the calling test carries on with the old
    // selection.
    ASSERT_GE(at, 0) << id << " " << text.toStdString();
    combo->setCurrentIndex(at);
}

void Type(QWidget* page, int id, const QString& text)
{
    // setText emits textChanged but not textEdited, so a page reacts here only through the former.
    C<QLineEdit>(page, id)->setText(text);
}

void Click(QWidget* page, int id, bool on = true)
{
    QAbstractButton* b = C<QAbstractButton>(page, id);
    // Uses click() rather than setChecked() so that the clicked signal fires as for an operator. A
    // button already in the wanted state is left alone, since another click would toggle a check
    // box back.
    if (b->isChecked() != on)
        b->click();
}

void Shot(QWidget& w, const char* name)
{
    // Lets pending layout and paint events run, so the picture shows the state just set.
    QCoreApplication::processEvents();
    gui_test::SaveShot(w.grab(), name);
}

// Gives each test an administrator's session on its own demo server, and a script for the boxes
// and dialogs that follow once the session is open.
class CertPolicies : public sessiontest::ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The profile needs the port of the running gateway, so the base SetUp comes first, and
        // Open below finds the profile by this name.
        sessiontest::WriteProfile(u"policies-admin"_s, server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        {
            // The administrator's session warns that the profile names no
            // personalization token.
            core_test::Script warning;
            warning.MessageBox(IDOK, GetResString(IDS_NO_WORK_TOKEN));
            doc = Open(u"policies-admin"_s);
            // The warning may come after Open has returned, so the event loop runs until the box
            // is seen, for at most 2000 waits of 5 ms, about 10 seconds. The local script has to
            // live that long to answer it.
            for (int i = 0; i < 2000 && warning.Seen().empty(); ++i)
                QTest::qWait(5);
        }
        ASSERT_TRUE(doc);
    }
    void TearDown() override
    {
        // The handler table and the language are shared by the whole process; left as they are,
        // they would leak into the next test.
        lists::ClearListCommandHandlers();
        gui::SetUiLanguage(kLangPolish);
    }

    // The sheet shown with the page of the index in front.
    static void Visit(CSheetNewCertPol& sheet, int index)
    {
        // Finish on a new policy depends on page 1 having been active, so a test that expects
        // success has to come through here first.
        ASSERT_TRUE(sheet.SetActivePage(index));
        QCoreApplication::processEvents();
    }

    // Every field of the main page, valid.
    static void FillMain(QWidget* p)
    {
        Choose(p, 29652, u"Pracownik"_s);
        // The CA is chosen before the profile, because a change of CA refills list 11204 and
        // leaves it without a selection. In the other order the profile would be lost.
        Choose(p, 11206, u"Demo CA"_s);
        Choose(p, 11204, u"Certyfikat osobisty"_s);
        Type(p, 11210, u"Polityka łączności"_s);
        C<QPlainTextEdit>(p, 11212)->setPlainText(u"Opis zażółć"_s);
        Type(p, 11201, u"$(certSerial)"_s);
        Choose(p, 11208, u"CRL dzienna"_s);
        // Value and unit are separate controls. 2 with years makes 63072000 seconds, and the 3
        // months below make 3 * 2592000 = 7776000, a month counting as 30 days.
        Type(p, 5106, u"2"_s);
        C<QComboBox>(p, 5108)->setCurrentIndex(kPeriodYears);
        Type(p, 21091, u"3"_s);
        C<QComboBox>(p, 21093)->setCurrentIndex(kPeriodMonths);
        Type(p, 11215, u"2"_s);
        Click(p, 29492, false);
        Click(p, 29493, true);
        Type(p, 11221, u"3"_s);
        Click(p, 11214, true);
        // 5 days, expected back as 432000 seconds in autoRevokeSuspended.
        Type(p, 5111, u"5"_s);
        C<QComboBox>(p, 5110)->setCurrentIndex(kPeriodDays);
        Choose(p, 11219, u"LDAP"_s);
        // This choice is stored as uniquenessRule 3 and goes with the overlap that follows: 2
        // weeks, or 1209600 seconds.
        Click(p, 21013);
        Type(p, 21142, u"2"_s);
        C<QComboBox>(p, 21144)->setCurrentIndex(kPeriodWeeks);
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

// The id of the stored policy of the name; 0 when none.
int PolicyIdOf(CRovDoc& doc, const QString& name)
{
    // Tries ids 1 to 99 and gives the lowest that matches. A new record for each id keeps a failed
    // load from being judged by the name of the one before.
    for (int id = 1; id < 100; ++id) {
        PolicyRecord r(doc);
        r.Load(id);
        if (r.GetResult() == 0 && r.Out<"name">().GetString() &&
            QString::fromUtf16(r.Out<"name">().GetString()) == name)
            return id;
    }
    return 0;
}

} // namespace

TEST(CertPolicyPeriods, SecondsAndTheirLimit)
{
    // Years include leap days: 4 years are 4 * 365 + 1 = 1461 days, or 126230400 seconds, and 68
    // years still fit in 32 bits. A result that does not fit, or a unit of -1, must give no value
    // at all rather than a wrapped number.
    const struct {
        const char* value;
        int unit;
        std::optional<int32_t> seconds;
    } cases[] = {
        {"1", kPeriodYears, 31536000},
        {"4", kPeriodYears, 126230400},
        {"2", kPeriodWeeks, 1209600},
        {"68", kPeriodYears, 2145916800},
        {"69", kPeriodYears, std::nullopt},  // beyond 2147483647 seconds
        {"32767", kPeriodMonths, std::nullopt},
        {"32767", kPeriodSeconds, 32767},
        {"5", -1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeriodSeconds({QString::fromLatin1(c.value), c.unit}), c.seconds) << c.value << " " << c.unit;
    // The way back must recognise the leap day too and show 4 years, not 1461 days.
    EXPECT_EQ(PeriodOf(126230400).value, u"4"_s);
    EXPECT_EQ(PeriodOf(126230400).unit, kPeriodYears);
}

// A change of CA refills the profile list with the profiles of the kind of
// the CA's own profile: the CV CA's policy is offered the CV profile only,
// the X.509 CA's the X.509 ones.
TEST_F(CertPolicies, ACaChangeOffersTheProfilesOfTheCasKind)
{
    // The CV CA comes a second time so that the switch is tried in both directions, which shows
    // that the list is replaced and not added to.
    const struct {
        QString ca;
        QStringList profiles;
    } rows[] = {
        {u"Demo CVCA"_s, {u"Certyfikat CVC"_s}},
        {u"Demo CA"_s, {u"Certyfikat osobisty"_s, u"Certyfikat serwera TLS"_s}},
        {u"Demo CVCA"_s, {u"Certyfikat CVC"_s}},
    };
    for (const auto& [lang, suffix] : {std::pair{kLangPolish, "pl"}, std::pair{kLangEnglish, "en"}}) {
        // Set before the sheet is built, because its caption and texts are fetched while it is
        // being made.
        ASSERT_TRUE(gui::SetUiLanguage(lang));
        CSheetNewCertPol sheet(-1, false, false, doc.get(), GetResString(IDS_CP_NEW_CAPTION));
        sheet.resize(900, 760);
        sheet.show();
        QWidget* main = sheet.MainPage();
        auto* profiles = C<QComboBox>(main, 11204);
        for (const auto& row : rows) {
            Choose(main, 11206, row.ca);
            QCoreApplication::processEvents();
            QStringList names;
            for (int i = 0; i < profiles->count(); ++i)
                names << profiles->itemText(i);
            // Compares the whole list in order, so an entry left over from the previous CA fails
            // as well as a missing one.
            EXPECT_EQ(names, row.profiles) << row.ca.toStdString() << " " << suffix;
            // No profile is preselected after a change of CA, even when the list holds a single
            // entry.
            EXPECT_EQ(profiles->currentIndex(), -1);
        }
        Shot(sheet, (std::string("cert_policy_cv_ca_") + suffix).c_str());
        profiles->showPopup();
        // The open list is a window of its own, so it is grabbed through its view; a picture of
        // the sheet would not contain it.
        Shot(*profiles->view()->window(), (std::string("cert_policy_cv_ca_profiles_") + suffix).c_str());
        profiles->hidePopup();
    }
    ASSERT_TRUE(gui::SetUiLanguage(kLangPolish));
    script.CheckDone();
}

TEST_F(CertPolicies, PolicyMadeOnEveryPageIsStoredAsEnteredThenModified)
{
    int id = 0;
    {
        CSheetNewCertPol sheet(-1, false, false, doc.get(), GetResString(IDS_CP_NEW_CAPTION));
        sheet.resize(900, 760);
        sheet.show();
        QWidget* main = sheet.MainPage();
        FillMain(main);
        // 2 * 31536000. The label has to follow the value and unit without anything being stored.
        EXPECT_EQ(C<QLabel>(main, 5109)->text(), u"63072000"_s);
        Visit(sheet, 1);
        QWidget* renew = sheet.RenewPage();
        Click(renew, 22503);
        Click(renew, 29437, true);
        Click(renew, 21015);
        Type(renew, 22319, u"4"_s);
        Type(renew, 21064, u"30"_s);
        C<QComboBox>(renew, 21071)->setCurrentIndex(kPeriodDays);
        Click(renew, 21027);
        // 1 year here is expected as renewalCertValidity and the 2 years below as
        // renewalKeyValidity, so a mix-up of the two would show.
        Type(renew, 22504, u"1"_s);
        C<QComboBox>(renew, 22506)->setCurrentIndex(kPeriodYears);
        Type(renew, 22508, u"2"_s);
        C<QComboBox>(renew, 22510)->setCurrentIndex(kPeriodYears);
        Visit(sheet, 2);
        QWidget* self = sheet.SelfServicePage();
        // Checked before the clicks because click() does nothing on a disabled button, and the
        // cause would then appear only as wrong stored values further down.
        EXPECT_TRUE(C<QAbstractButton>(self, 29451)->isEnabled());
        Click(self, 29451, true);
        Click(self, 29442);
        Click(self, 29453, true);
        Click(self, 29440, true);
        Click(self, 29441);
        Click(self, 29456);
        C<QSpinBox>(self, 29435)->setValue(3);
        // The pictures are taken in a second pass, when the three pages hold their final entries.
        for (int page = 0; page < 3; ++page) {
            Visit(sheet, page);
            Shot(sheet, ("cert_policy_new_" + std::to_string(page) + "_pl").c_str());
        }
        script.MessageBox(IDOK, u"Polityka łączności"_s, MB_OK | MB_ICONINFORMATION);
        // Finish stores the policy, so the confirmation box is queued before it. The assertion
        // stops the test here if the sheet refuses, as the rest needs the stored policy.
        ASSERT_TRUE(sheet.Finish());
        script.CheckDone();
    }
    id = PolicyIdOf(*doc, u"Polityka łączności"_s);
    // An id above 3 tells a newly made policy from the low ids that the demo data uses.
    ASSERT_GT(id, 3);

    struct Row {
        const char* input;
        int64_t got, want;
    };
    // Reports each differing field by name and goes on, so one run shows them together. The values
    // are read when the list is built, so a new list is needed after each load.
    const auto check = [&](const std::vector<Row>& rows) {
        for (const Row& r : rows)
            EXPECT_EQ(r.got, r.want) << r.input;
    };
    PolicyRecord p(*doc);
    p.Load(id);
    ASSERT_EQ(p.GetResult(), 0);
    EXPECT_EQ(QString::fromUtf16(p.Out<"description">().GetString()), u"Opis zażółć"_s);
    EXPECT_EQ(QString::fromUtf16(p.Out<"uniqueness">().GetString()), u"$(certSerial)"_s);
    // Periods are compared in seconds whatever unit was typed: the renewal window of 30 days comes
    // back as 2592000. Options that were not switched on, such as archiveKey, are listed with 0 so
    // that a stray value is caught too.
    check({
        {"clientProfileId", p.Out<"clientProfileId">(), 1},
        {"x509ProfileId", p.Out<"x509ProfileId">(), 1},
        {"caId", p.Out<"caId">(), 1},
        {"crlPolicyId", p.Out<"crlPolicyId">(), 1},
        {"keyUsagePeriod", p.Out<"keyUsagePeriod">(), 3 * 2592000},
        {"certValidity", p.Out<"certValidity">(), 63072000},
        {"archiveKey", p.Out<"archiveKey">(), 0},
        {"approvals", p.Out<"approvals">(), 2},
        {"revokingOperators", p.Out<"revokingOperators">(), 3},
        {"revokeWithCode", p.Out<"revokeWithCode">(), 0},
        {"publicationKind", p.Out<"publicationKind">(), 1},
        {"uniquenessRule", p.Out<"uniquenessRule">(), 3},
        {"overlapPeriod", p.Out<"overlapPeriod">(), 1209600},
        {"autoRevokeSuspended", p.Out<"autoRevokeSuspended">(), 5 * 86400},
        {"renewalOption", p.Out<"renewalOption">(), 3},
        {"renewalLimit", p.Out<"renewalLimit">(), 4},
        {"renewalWindow", p.Out<"renewalWindow">(), 30 * 86400},
        {"renewedFromExpiry", p.Out<"renewedFromExpiry">(), 1},
        {"renewalKeyValidity", p.Out<"renewalKeyValidity">(), 63072000},
        {"renewalCertValidity", p.Out<"renewalCertValidity">(), 31536000},
        {"keepingNotRequired", p.Out<"keepingNotRequired">(), 0},
        {"tokenSelfRenewal", p.Out<"tokenSelfRenewal">(), 1},
        {"tokenSelfRenewalAuth", p.Out<"tokenSelfRenewalAuth">(), 2},
        {"tokenUserCode", p.Out<"tokenUserCode">(), 0},
        {"tokenCardCode", p.Out<"tokenCardCode">(), 0},
        {"tokenCertCode", p.Out<"tokenCertCode">(), 0},
        {"selfRenewal", p.Out<"selfRenewal">(), 1},
        {"selfRenewalAuth", p.Out<"selfRenewalAuth">(), 3},
        {"userCode", p.Out<"userCode">(), 0},
        {"certCode", p.Out<"certCode">(), 1},
        {"downloadLimit", p.Out<"downloadLimit">(), 3},
    });

    {
        // The stored values come back on the pages; the name cannot change.
        CSheetModCertPol sheet(id, true, false, doc.get(), GetResString(IDS_CP_EDIT_CAPTION));
        sheet.resize(900, 760);
        sheet.show();
        QCoreApplication::processEvents();
        QWidget* main = sheet.MainPage();
        EXPECT_TRUE(C<QLineEdit>(main, 11210)->isReadOnly());
        EXPECT_EQ(C<QLineEdit>(main, 5106)->text(), u"2"_s);
        EXPECT_EQ(C<QComboBox>(main, 5108)->currentIndex(), kPeriodYears);
        // The entry's data holds the id of the CRL policy, which need not equal its position in
        // the list.
        EXPECT_EQ(C<QComboBox>(main, 11208)->currentData().toInt(), 1);
        Shot(sheet, "cert_policy_modify_pl");
        C<QPlainTextEdit>(main, 11212)->setPlainText(u"Nowy opis"_s);
        // Lowers the approvals from 2 to 1; the certificate validity is left alone so that the
        // comparison below covers both a changed and an untouched field.
        Type(main, 11215, u"1"_s);
        Click(main, 21008);  // many valid certificates: no overlap is sent
        Visit(sheet, 1);
        Click(sheet.RenewPage(), 22501);  // no renewal: nothing of the renewal is sent
        script.MessageBox(IDOK, u"zmodyfikowana"_s);
        ASSERT_TRUE(sheet.Finish());
        script.CheckDone();
    }
    // Loads the same record again; without this the values from before the change would be
    // compared.
    p.Load(id);
    ASSERT_EQ(p.GetResult(), 0);
    EXPECT_EQ(QString::fromUtf16(p.Out<"description">().GetString()), u"Nowy opis"_s);
    // Switching an option off has to clear what belonged to it: the overlap goes from 1209600 to
    // 0, the renewal limit from 4 to 0 and the download limit from 3 to 0. certValidity keeps its
    // 63072000, and renewedFromExpiry stays 1 even without renewal.
    check({
        {"approvals", p.Out<"approvals">(), 1},
        {"uniquenessRule", p.Out<"uniquenessRule">(), 1},
        {"overlapPeriod", p.Out<"overlapPeriod">(), 0},
        {"certValidity", p.Out<"certValidity">(), 63072000},
        {"renewalOption", p.Out<"renewalOption">(), 1},
        {"renewalLimit", p.Out<"renewalLimit">(), 0},
        {"renewalWindow", p.Out<"renewalWindow">(), 0},
        {"renewedFromExpiry", p.Out<"renewedFromExpiry">(), 1},
        {"keepingNotRequired", p.Out<"keepingNotRequired">(), 1},
        {"selfRenewal", p.Out<"selfRenewal">(), 0},
        {"selfRenewalAuth", p.Out<"selfRenewalAuth">(), 0},
        {"downloadLimit", p.Out<"downloadLimit">(), 0},
    });
}

TEST_F(CertPolicies, SheetsInEnglish)
{
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    {
        CSheetNewCertPol sheet(-1, false, false, doc.get(), GetResString(IDS_CP_NEW_CAPTION));
        sheet.resize(900, 760);
        sheet.show();
        // Works in English too, since the CA, profile and CRL policy names it looks for are data
        // on the demo server and not translated texts.
        FillMain(sheet.MainPage());
        for (int page = 0; page < 3; ++page) {
            Visit(sheet, page);
            Shot(sheet, ("cert_policy_new_" + std::to_string(page) + "_en").c_str());
        }
    }
    CSheetModCertPol sheet(1, true, true, doc.get(), GetResString(IDS_CP_EDIT_CAPTION));
    sheet.resize(900, 760);
    sheet.show();
    QCoreApplication::processEvents();
    // An active policy keeps its CA, profile, uniqueness, CRL policy and archiving.
    for (int id : {11206, 11204, 11201, 11208, 11213})
        EXPECT_FALSE(gui::ctrl<QWidget>(sheet.MainPage(), id)->isEnabled()) << id;
    Shot(sheet, "cert_policy_modify_en");
}

TEST_F(CertPolicies, FormCheckStopsAtTheFirstBadField)
{
    // Each case starts from a valid page and spoils one entry, so the message can come from that
    // check alone. "Period too long" changes just the number and keeps the unit of years: 32767
    // years are far more than 32 bits of seconds can hold.
    const struct {
        const char* name;
        std::function<void(QWidget*)> spoil;
        uint32_t message;
        int focus;
    } cases[] = {
        {"no subscriber profile", [](QWidget* p) { C<QComboBox>(p, 29652)->setCurrentIndex(-1); },
         IDS_CP_NO_CLIENT_PROFILE, 29652},
        {"no CA", [](QWidget* p) { C<QComboBox>(p, 11206)->setCurrentIndex(-1); }, IDS_CP_NO_CA, 11206},
        {"no name", [](QWidget* p) { Type(p, 11210, {}); }, IDS_CP_NO_NAME, 11210},
        {"period too long", [](QWidget* p) { Type(p, 5106, u"32767"_s); }, IDS_CP_PERIOD_TOO_LONG, 5106},
        {"no key unit", [](QWidget* p) { C<QComboBox>(p, 21093)->setCurrentIndex(-1); }, IDS_CP_NO_KEY_UNIT, 21093},
        {"zero approvals", [](QWidget* p) { Type(p, 11215, u"0"_s); }, IDS_CP_ZERO_APPROVALS, 11215},
        {"no overlap", [](QWidget* p) { Type(p, 21142, {}); }, IDS_CP_NO_OVERLAP_VALUE, 21142},
    };
    for (const auto& c : cases) {
        CSheetNewCertPol sheet(-1, false, false, doc.get(), GetResString(IDS_CP_NEW_CAPTION));
        // The sheet has to be on screen, because a hidden widget cannot take the focus that is
        // tested below.
        sheet.show();
        QCoreApplication::processEvents();
        FillMain(sheet.MainPage());
        // Runs after FillMain, which would otherwise put the spoiled entry right again.
        c.spoil(sheet.MainPage());
        script.MessageBox(IDOK, GetResString(c.message), MB_OK | MB_ICONERROR);
        EXPECT_FALSE(sheet.Finish()) << c.name;
        script.CheckDone();
        // No focus at all counts as 0, which is the number of no case, so it fails without a null
        // pointer being used.
        EXPECT_EQ(QApplication::focusWidget() ? gui::CtrlId(QApplication::focusWidget()) : 0, c.focus) << c.name;
    }
    // A new policy whose renewal page was never shown is not made.
    CSheetNewCertPol sheet(-1, false, false, doc.get(), GetResString(IDS_CP_NEW_CAPTION));
    sheet.show();
    QCoreApplication::processEvents();
    // The main page is valid, so the refusal below comes from the renewal page alone.
    FillMain(sheet.MainPage());
    script.MessageBox(IDOK, GetResString(IDS_CP_RENEWAL_NOT_SET), MB_OK | MB_ICONINFORMATION);
    EXPECT_FALSE(sheet.Finish());
    // The refusal also brings the renewal page to the front, so the operator sees what is left to
    // do.
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
}

TEST_F(CertPolicies, CommandsFollowTheRowAndEachRuns)
{
    lists::ClearListCommandHandlers();
    RegisterCommands();
    lists::CFormListBase view(doc.get(), true);
    view.resize(1000, 500);
    view.show();
    view.OnInitialUpdate(0x1005);
    QTest::mouseClick(gui::ctrl<QPushButton>(&view, 11814), Qt::LeftButton);
    lists::CListViewCommands commands(view, *doc);
    // Selects the whole row of the policy and drops the former selection. False means that the
    // policy is not listed, and the caller asserts on it so that no command runs on the wrong row.
    const auto select = [&](int id) {
        for (int row = 0; row < view.Model().rowCount(); ++row)
            if (view.GetRowId(row) == id) {
                view.List()->selectionModel()->setCurrentIndex(
                    view.Model().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                return true;
            }
        return false;
    };
    // With nothing selected a new policy can still be made, while editing and copying need a row
    // to work on.
    EXPECT_TRUE(commands.Commands().IsEnabled(kCertPolicyNew));
    EXPECT_FALSE(commands.Commands().IsEnabled(kCertPolicyEdit));
    EXPECT_FALSE(commands.Commands().IsEnabled(kCertPolicyNewTemplate));
    ASSERT_TRUE(select(1));
    for (int id : {kCertPolicyNew, kCertPolicyEdit, kCertPolicyNewTemplate})
        EXPECT_TRUE(commands.Commands().IsEnabled(id)) << id;

    // The dialog is named by its class, and the function runs when the command opens it. Returning
    // Rejected closes it without storing, so the next command finds policy 1 unchanged.
    script.Dialog(u"CSheetNewCertPol"_s, [](QDialog& d) {
        EXPECT_TRUE(d.findChild<QLineEdit*>(u"nameEdit"_s)->text().isEmpty());
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Commands().Run(kCertPolicyNew));
    script.Dialog(u"CSheetNewCertPol"_s, [](QDialog& d) {
        // From a template: the source's periods, no name.
        d.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.findChild<QLineEdit*>(u"nameEdit"_s)->text().isEmpty());
        // The 2 comes from policy 1, the selected row, and shows that the template was read rather
        // than an empty form opened.
        EXPECT_EQ(d.findChild<QLineEdit*>(u"certValueEdit"_s)->text(), u"2"_s);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Commands().Run(kCertPolicyNewTemplate));
    script.Dialog(u"CSheetModCertPol"_s, [](QDialog& d) {
        d.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(d.findChild<QLineEdit*>(u"nameEdit"_s)->text(), u"Certyfikaty osobiste"_s);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(commands.Commands().Run(kCertPolicyEdit));
    EXPECT_TRUE(commands.Commands().IsEnabled(kCertPolicyExpiryNotice));
    script.Dialog(u"CDlgCertExpNotify"_s, [](QDialog&) { return int(QDialog::Rejected); });
    ASSERT_TRUE(commands.Commands().Run(kCertPolicyExpiryNotice));
}

TEST_F(CertPolicies, ExpiryNoticesAreCheckedStoredAndReadBack)
{
    // The required one-line fields and their texts. The body, 11414, is required as well but is a
    // plain text box, which Type cannot fill, so it is set separately.
    const std::vector<std::pair<int, QString>> fields = {
        {11412, u"ca@example.pl"_s}, {11415, u"$(email)"_s}, {11413, u"Wygasa certyfikat"_s}};
    {
        // The second argument is the id of the policy the notice belongs to, which the label
        // checked below repeats.
        CDlgCertExpNotify dlg(doc.get(), 1);
        dlg.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(C<QLabel>(&dlg, 29013)->text().contains(u"Certyfikaty osobiste, ID = 1"_s));
        Click(&dlg, 29010, true);
        // Each empty required field stops the store, in order.
        const struct {
            int field;
            uint32_t message;
        } required[] = {{11412, IDS_CP_NOTIFY_NO_FROM},
                        {11415, IDS_CP_NOTIFY_NO_TO},
                        {11413, IDS_CP_NOTIFY_NO_TITLE},
                        {11414, IDS_CP_NOTIFY_NO_BODY}};
        // The first round finds the fields empty and stops at 11412. That field is then filled, so
        // the second round gets as far as 11415, and so on.
        for (const auto& r : required) {
            script.MessageBox(IDOK, GetResString(r.message), MB_OK | MB_ICONERROR);
            dlg.OnOK();
            script.CheckDone();
            EXPECT_EQ(gui::CtrlId(QApplication::focusWidget()), r.field);
            // The body comes last and is filled further down; nothing is left to repair here.
            if (r.field == 11414)
                break;
            for (const auto& [id, text] : fields)
                if (id == r.field)
                    Type(&dlg, id, text);
        }
        Type(&dlg, 29019, u"30"_s);
        // The seconds are set too, so a time kept only to the minute would not compare equal
        // below.
        C<QTimeEdit>(&dlg, 29011)->setTime(QTime(12, 34, 56));
        Type(&dlg, 11410, u"7"_s);
        Type(&dlg, 11416, u"kopia@example.pl"_s);
        // A line break, a placeholder and Polish letters are included to show that the text comes
        // back unchanged, with the placeholder not yet replaced.
        C<QPlainTextEdit>(&dlg, 11414)->setPlainText(u"Certyfikat $(certSerial) wygasa.\nZażółć"_s);
        Shot(dlg, "cert_expiry_notice_pl");
        dlg.OnOK();
        // Accepted means that the checks passed and the dialog closed; whether the values were
        // kept is for the second dialog to show.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    // What the server keeps comes back in a new dialog.
    CDlgCertExpNotify dlg(doc.get(), 1);
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(C<QAbstractButton>(&dlg, 29010)->isChecked());
    EXPECT_EQ(C<QLineEdit>(&dlg, 29019)->text(), u"30"_s);
    EXPECT_EQ(C<QTimeEdit>(&dlg, 29011)->time(), QTime(12, 34, 56));
    EXPECT_EQ(C<QLineEdit>(&dlg, 11410)->text(), u"7"_s);
    EXPECT_EQ(C<QLineEdit>(&dlg, 11416)->text(), u"kopia@example.pl"_s);
    // Nothing was typed into this field, so it has to come back empty and not with the text of a
    // neighbour.
    EXPECT_EQ(C<QLineEdit>(&dlg, 11417)->text(), QString());
    EXPECT_EQ(C<QPlainTextEdit>(&dlg, 11414)->toPlainText(), u"Certyfikat $(certSerial) wygasa.\nZażółć"_s);
    for (const auto& [id, text] : fields)
        EXPECT_EQ(C<QLineEdit>(&dlg, id)->text(), text) << id;
    ASSERT_TRUE(gui::SetUiLanguage(kLangEnglish));
    // A third dialog is needed for the English picture, as the one above was built while the
    // language was Polish.
    CDlgCertExpNotify english(doc.get(), 1);
    english.show();
    Shot(english, "cert_expiry_notice_en");
}
