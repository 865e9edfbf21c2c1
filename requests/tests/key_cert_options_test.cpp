// The options step of an issue with a generated key pair, against the demo
// server: its checks on Next, the options remembered per policy, and what
// Back and Cancel keep.
#include "FormControls.h"
#include "SessionFixture.h"

#include "requests/DlgReqKeyCert.h"

#include "core/Registry.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>

#include <sqlite3.h>

using namespace sessiontest;
using requests::CDlgReqKeyCert;

using requests_test::Ctrl;

namespace {

constexpr int kProfile = 1;

// SetUp removes the dialog's registry key, so each test starts from the defaults. Whatever options
// a test later finds were stored by dialogs that it closed itself. The tests share that key
// between their dialogs, which is how they see what Next, Back and Cancel store.
class KeyCertOptions : public OpenSessionTest {
protected:
    void SetUp() override
    {
        OpenSessionTest::SetUp();
        // Stored options outlive a dialog and a test run, so a leftover key would make the checks
        // of default values fail.
        CRegistry reg;
        reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\DATA"));
        reg.DeleteKey(u"\\CDlgReqKeyCert");
    }

    // The operator may use policy 3 as well (the demo grants policy 1 only).
    void GrantSecondPolicy()
    {
        {
            CDlgReqKeyCert warm(nullptr, kProfile, doc.get(), true, nullptr);
            warm.show();
            QCoreApplication::processEvents();
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(scratch("server.db").c_str(), &db), SQLITE_OK);
        // The demo server works on the same database file. Without a timeout a lock it holds would
        // fail the insert at once with SQLITE_BUSY; this waits up to 5000 ms instead.
        sqlite3_busy_timeout(db, 5000);
        const std::string sql = "INSERT OR IGNORE INTO admin_relations VALUES('cert', " +
                                std::to_string(doc->GetOperID()) + ", 3)";
        // A failed insert is only recorded, not fatal, so that the function still gets to closing
        // the connection.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // Picks a policy by its id, which is the item data, not by its place in the list. Qt emits
    // activated only when a user chooses an item, so setCurrentIndex alone would not do what a
    // user's choice does; the signal is emitted by hand. A missing policy ends only this helper,
    // and the calling test goes on.
    static void Choose(CDlgReqKeyCert& dlg, int policyId)
    {
        auto* combo = Ctrl<QComboBox>(dlg, 22795);
        const int index = combo->findData(policyId);
        ASSERT_GE(index, 0) << policyId;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Shows the dialog as a wizard would and lets the fill run.
    static void Show(CDlgReqKeyCert& dlg)
    {
        dlg.show();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(KeyCertOptions, NextChecksPolicySubfolderAndTheVisiblePage)
{
    struct Case {
        const char* name;
        std::function<void(CDlgReqKeyCert&)> edit;
        QString message;  // empty: Next ends the dialog
        // Read only when a message is expected, so the passing cases leave it 0.
        int focus;
    };
    // Fills the PKCS#12 page far enough for Next to accept it. The cases that expect a refusal
    // after calling it then break exactly one thing, so the message can have only that cause.
    const auto p12Ready = [](CDlgReqKeyCert& d) {
        Ctrl<QRadioButton>(d, 5124)->setChecked(true);
        Ctrl<QLineEdit>(d, 5136)->setText(QStringLiteral("$(CLIENT).p12"));
    };
    const Case cases[] = {
        {"no policy", [](CDlgReqKeyCert& d) { Ctrl<QComboBox>(d, 22795)->setCurrentIndex(-1); },
         GetResString(IDS_KEYCERT_NO_POLICY), 22795},
        {"subfolder without a name",
         [&](CDlgReqKeyCert& d) {
             Choose(d, 1);
             p12Ready(d);
             // The box asks for a subfolder while its name field 22806 is still empty, since no
             // case of this test types a name there.
             Ctrl<QCheckBox>(d, 22808)->setChecked(true);
         },
         GetResString(IDS_KEYCERT_NO_SUBFOLDER), 22806},
        {"PKCS#12 page without a file name",
         [&](CDlgReqKeyCert& d) {
             Choose(d, 1);
             p12Ready(d);
             Ctrl<QLineEdit>(d, 5136)->clear();
         },
         GetResString(IDS_P12_NO_FILE_NAME), 5136},
        {"no subfolder, no name, counts of 0",
         [&](CDlgReqKeyCert& d) {
             Choose(d, 1);
             p12Ready(d);
             Ctrl<QCheckBox>(d, 22805)->setChecked(true);
             Ctrl<QSpinBox>(d, 22803)->setValue(0);
         },
         QString(), 0},
        {"separate files: only their page is checked",
         [&](CDlgReqKeyCert& d) {
             Choose(d, 1);
             // click() emits clicked as well as toggled, like a user's press, whereas setChecked
             // emits only toggled.
             Ctrl<QRadioButton>(d, 22777)->click();
             // The empty name that the PKCS#12 case was refused for. Here it must not matter,
             // because the page it belongs to is not the chosen one.
             Ctrl<QLineEdit>(d, 5136)->clear();
             Ctrl<QComboBox>(d, 28916)->setCurrentText("PEM");
             Ctrl<QLineEdit>(d, 28913)->setText("k.key");
             Ctrl<QComboBox>(d, 28917)->setCurrentText("DER");
             Ctrl<QLineEdit>(d, 28914)->setText("k.cer");
         },
         QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog is new for each case but the registry is shared: the Next of the fourth case
        // stores its options and the fifth case loads them. A case therefore has to set every
        // option that its result depends on.
        CDlgReqKeyCert dlg(nullptr, kProfile, doc.get(), true, nullptr);
        Show(dlg);
        ASSERT_TRUE(dlg.isVisible());
        c.edit(dlg);
        // Scripted before the click, because the check that raises the box runs inside click().
        if (!c.message.isEmpty())
            script.MessageBox(IDOK, c.message, MB_OK | MB_ICONERROR);
        Ctrl<QPushButton>(dlg, CDlgReqKeyCert::kNext)->click();
        script.CheckDone();
        if (c.message.isEmpty()) {
            EXPECT_EQ(dlg.result(), CDlgReqKeyCert::kNext);
            EXPECT_EQ(dlg.Data().m_iCbxCertPolicy, 1);
            EXPECT_EQ(dlg.Data().m_strCbxCertPolicy, QStringLiteral("Certyfikaty osobiste"));
            // Both parts of the record exist whichever page was chosen: the fourth case leaves by
            // the PKCS#12 page, the fifth by the separate files.
            ASSERT_TRUE(dlg.Data().m_pP12 && dlg.Data().m_pKeyCert);
        } else {
            EXPECT_TRUE(dlg.isVisible());
            QWidget* focus = gui::ctrl<QWidget>(&dlg, c.focus);
            ASSERT_TRUE(focus);
            // The focus may sit in a child of the control, such as the edit of a combo box. Where
            // the window is not active there is no focus widget at all, and the last alternative
            // accepts that.
            EXPECT_TRUE(focus->hasFocus() || focus->isAncestorOf(QApplication::focusWidget()) ||
                        QApplication::focusWidget() == nullptr)
                << "focus on " << c.focus;
        }
    }
}

// The first dialog goes through policies 1, 3, 1, 3 and leaves by Next on policy 3. The second
// must then find the options of both, including those of policy 1, which was not shown when Next
// was clicked.
TEST_F(KeyCertOptions, EachPolicyKeepsItsOwnOptions)
{
    GrantSecondPolicy();
    {
        CDlgReqKeyCert dlg(nullptr, kProfile, doc.get(), true, nullptr);
        Show(dlg);
        Choose(dlg, 1);
        Ctrl<QRadioButton>(dlg, 22777)->click();
        Ctrl<QCheckBox>(dlg, 22808)->setChecked(true);
        Ctrl<QLineEdit>(dlg, 22806)->setText(QStringLiteral("pierwsza"));
        Ctrl<QCheckBox>(dlg, 22796)->setChecked(true);
        // 3 differs from the default of 1 checked below, so a field that is not reset for policy
        // 3, or not restored for policy 1, shows up.
        Ctrl<QSpinBox>(dlg, 22798)->setValue(3);
        // The second policy starts from the defaults.
        Choose(dlg, 3);
        EXPECT_TRUE(Ctrl<QRadioButton>(dlg, 22809)->isChecked());
        EXPECT_FALSE(Ctrl<QCheckBox>(dlg, 22808)->isChecked());
        EXPECT_EQ(Ctrl<QLineEdit>(dlg, 22806)->text(), QString());
        EXPECT_EQ(Ctrl<QSpinBox>(dlg, 22798)->value(), 1);
        Ctrl<QLineEdit>(dlg, 5136)->setText(QStringLiteral("trzecia.p12"));
        // Back to the first: what was on screen when it was left.
        Choose(dlg, 1);
        EXPECT_TRUE(Ctrl<QRadioButton>(dlg, 22777)->isChecked());
        // Restoring the radio button has to switch the page as well: 28913 belongs to the separate
        // files and 5136 to the PKCS#12 page.
        EXPECT_TRUE(gui::ctrl<QWidget>(&dlg, 28913)->isVisible());
        EXPECT_FALSE(gui::ctrl<QWidget>(&dlg, 5136)->isVisible());
        EXPECT_EQ(Ctrl<QLineEdit>(dlg, 22806)->text(), QStringLiteral("pierwsza"));
        EXPECT_EQ(Ctrl<QSpinBox>(dlg, 22798)->value(), 3);
        Choose(dlg, 3);
        EXPECT_EQ(Ctrl<QLineEdit>(dlg, 5136)->text(), QStringLiteral("trzecia.p12"));
        Ctrl<QRadioButton>(dlg, 5124)->setChecked(true);
        Ctrl<QPushButton>(dlg, CDlgReqKeyCert::kNext)->click();
        EXPECT_EQ(dlg.result(), CDlgReqKeyCert::kNext);
    }
    // The next time: the last policy, then each policy's own options.
    CDlgReqKeyCert dlg(nullptr, kProfile, doc.get(), true, nullptr);
    // Checked before Show: the constructor alone already has to bring back the last policy.
    EXPECT_EQ(dlg.Data().m_iCbxCertPolicy, 3);
    Show(dlg);
    EXPECT_EQ(Ctrl<QComboBox>(dlg, 22795)->currentData().toInt(), 3);
    EXPECT_EQ(Ctrl<QLineEdit>(dlg, 5136)->text(), QStringLiteral("trzecia.p12"));
    Choose(dlg, 1);
    EXPECT_EQ(Ctrl<QLineEdit>(dlg, 22806)->text(), QStringLiteral("pierwsza"));
    EXPECT_TRUE(Ctrl<QCheckBox>(dlg, 22796)->isChecked());
    EXPECT_EQ(Ctrl<QSpinBox>(dlg, 22798)->value(), 3);
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(CDlgReqKeyCert::kKey));
    EXPECT_EQ(reg.ReadDword(u"1", u"m_iEdLabelCount", 0), 3u);
    // Each policy's options lie in a subkey named after its id. The default of 9 would come back
    // if the value were missing, so a 1 proves that it was stored.
    EXPECT_EQ(reg.ReadDword(u"1", u"m_iP12File", 9), 1u);
}

TEST_F(KeyCertOptions, BackKeepsNothingAndCancelKeepsEvenInvalidOptions)
{
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(CDlgReqKeyCert::kKey));
    {
        // With false as the fourth argument the dialog has its Back button; the batch test passes
        // true and finds it hidden.
        CDlgReqKeyCert dlg(nullptr, kProfile, doc.get(), false, nullptr);
        Show(dlg);
        EXPECT_TRUE(Ctrl<QPushButton>(dlg, CDlgReqKeyCert::kBack)->isVisible());
        Choose(dlg, 1);
        // Deleted after the policy was chosen, so that anything written up to here is gone and a
        // value found later can only come from Back.
        reg.DeleteKey(u"");
        Ctrl<QCheckBox>(dlg, 22808)->setChecked(true);
        Ctrl<QPushButton>(dlg, CDlgReqKeyCert::kBack)->click();
        EXPECT_EQ(dlg.result(), CDlgReqKeyCert::kBack);
        // 77 is neither a policy id nor a flag used here. Reading it back means that the value
        // does not exist.
        EXPECT_EQ(reg.ReadDword(u"", u"m_iCbxCertPolicy", 77), 77u) << "Back stored the policy";
        EXPECT_EQ(reg.ReadDword(u"1", u"m_bBtnCreateDir", 77), 77u) << "Back stored the options";
    }
    {
        CDlgReqKeyCert dlg(nullptr, kProfile, doc.get(), false, nullptr);
        Show(dlg);
        Choose(dlg, 1);
        Ctrl<QCheckBox>(dlg, 22808)->setChecked(true);
        // With the subfolder box checked and no name given, and the PKCS#12 file name empty too,
        // Next would refuse this state.
        Ctrl<QLineEdit>(dlg, 5136)->clear();
        // No question, no check.
        Ctrl<QPushButton>(dlg, IDCANCEL)->click();
        EXPECT_EQ(dlg.result(), IDCANCEL);
    }
    EXPECT_EQ(reg.ReadDword(u"", u"m_iCbxCertPolicy", 77), 1u);
    EXPECT_EQ(reg.ReadDword(u"1", u"m_bBtnCreateDir", 77), 1u);
    CDlgReqKeyCert again(nullptr, kProfile, doc.get(), false, nullptr);
    Show(again);
    // The incomplete choice comes back as it was left: the box checked, the name still empty.
    EXPECT_TRUE(Ctrl<QCheckBox>(again, 22808)->isChecked());
    EXPECT_EQ(Ctrl<QLineEdit>(again, 22806)->text(), QString());
}

TEST_F(KeyCertOptions, BatchIssueAndSubscriberDescriptions)
{
    {
        CDlgReqKeyCert dlg(nullptr, 0, doc.get(), true, nullptr);
        Show(dlg);
        EXPECT_FALSE(Ctrl<QPushButton>(dlg, CDlgReqKeyCert::kBack)->isVisible());
        EXPECT_EQ(dlg.Data().m_strClientDesc, GetResString(IDS_KEYCERT_BATCH_DESCRIPTION));
        EXPECT_EQ(dlg.Data().m_strStatus, dlg.Data().m_strClientDesc);
        EXPECT_TRUE(dlg.Data().m_strClientDesc2.isEmpty());
        EXPECT_TRUE(dlg.findChild<QStatusBar*>()->findChildren<QLabel*>().size() >= 1);
    }
    // A profile that no policy serves: the operator is told and the step ends.
    CDlgReqKeyCert none(nullptr, 999, doc.get(), true, nullptr);
    // Scripted after the constructor and before Show, because the box is raised while the dialog
    // fills, not while it is built.
    script.MessageBox(IDOK, GetResString(IDS_P10_NO_POLICIES), MB_OK | MB_ICONERROR);
    Show(none);
    QCoreApplication::processEvents();
    script.CheckDone();
    EXPECT_EQ(none.result(), IDCANCEL);
    EXPECT_FALSE(none.isVisible());
}

TEST_F(KeyCertOptions, Shots)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        // Set before the dialog is built, so that the texts it creates are in this language.
        gui::SetUiLanguage(language);
        {
            CDlgReqKeyCert dlg(nullptr, kProfile, doc.get(), false, nullptr);
            Show(dlg);
            Choose(dlg, 1);
            gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "DlgReqKeyCert_pl" : "DlgReqKeyCert_en");
            Ctrl<QRadioButton>(dlg, 22777)->click();
            gui_test::SaveShot(dlg.grab(), language == kLangPolish ? "DlgReqKeyCert_files_pl" : "DlgReqKeyCert_files_en");
            dlg.SetChanged(false);
            // The qualified call runs the base class's done directly and passes by any override in
            // the dialog, so closing after the shots does not go through the dialog's own handling
            // of Cancel.
            dlg.CRovDialog::done(IDCANCEL);
        }
    }
    // The language outlives the dialogs and the loop ends on English, so Polish is put back for
    // the tests that follow.
    gui::SetUiLanguage(kLangPolish);
}
