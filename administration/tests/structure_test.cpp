// Accounts, groups, CAs, registration points and virtual spaces against the
// demo server, logged in as the system's administrator: the account sheet's
// pages, confirmation codes, the CA serial schemes and the space's dates as
// the server keeps them, and the list commands that open them.
#include "administration/AccountSheet.h"
#include "administration/CaDialogs.h"
#include "administration/Commands.h"
#include "administration/GroupDialogs.h"
#include "administration/RaDialogs.h"
#include "administration/SpaceDialogs.h"

#include "../../session/tests/SessionFixture.h"
#include "AdminTestKit.h"

#include "lists/CommandHandlers.h"
#include "lists/CommandRules.h"
#include "lists/FormListBase.h"
#include "lists/ListViewCommands.h"
#include "core/Format.h"
#include "core/ResString.h"
#include "core/Registry.h"
#include "core/XmlChars.h"
#include "gui/Language.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Shots.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace sessiontest;
using namespace administration;
using namespace admintest;

namespace {

// Saves the window in Polish and, translated, in English.
void Shots(QWidget& w, const std::string& name)
{
    // The window is grabbed as it stands, in the current language, and the suffix is fixed:
    // "admin-new-ca" is saved as "admin-new-ca-pl".
    gui_test::SaveShot(w.grab(), (name + "-pl").c_str());
}

// Calls that change the server.
const char* const kChanges[] = {"CreateAccountAttr", "RemoveAccountAttr", "CreateAccountGroup", "RemoveAccountGroup",
                                "CreateAccountPriv", "RemoveAccountPriv", "AddAccountClientProfile",
                                "RemoveAccountClientProfile", "AddAccountCertPolicy", "RemoveAccountCertPolicy",
                                "AddAccountTokenPolicy", "RemoveAccountTokenPolicy", "SetAccountBaseClient",
                                "ModifyVspace", "AddVspaceHsm", "RemoveVspaceHsm", "AddVspaceDataItem",
                                "RemoveVspaceDataItem"};

// Gives a test a demo server and a document opened on it with the "admin" credentials. Windows are
// driven through the script: the handler of a dialog and the expected message boxes are queued
// before the call that brings them up, and CheckDone() follows once that call has returned.
class Structure : public ServerTest {
protected:
    // The order matters: the base class starts the server whose port and credentials go into the
    // profile, and the profile has to be complete before Open() uses it.
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("adm", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
        // The personalization token's library is there; no reader holds it.
        ProfileKey("adm").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        doc = Open("adm");
    }
    // Sums the server's counters for the names in kChanges, so 0 means that none of those calls
    // was made. Calls outside the list, such as CreateGroup, ModifyRA or RemoveGroup, don't show
    // here; tests that care about them ask for their counters by name.
    int Changes() const
    {
        int n = 0;
        for (const char* name : kChanges)
            n += server->gw->Calls(name);
        return n;
    }
    // Holds the queued dialog handlers and message boxes. Handlers capture locals of the test by
    // reference, so those locals must live until the dialog has run.
    gui_test::Script script;
    // Owned here and lent to the dialogs as a raw pointer or a reference, so a test may replace it
    // only while no dialog is using it.
    std::unique_ptr<CRovDoc> doc;
    QWidget parent;
};

// Every page of the sheet shown, and the object names of the pages in tab order.
QStringList ShowAllPages(QDialog& d)
{
    // The cast is unchecked: the caller must pass a property sheet. The handlers that call this
    // are queued for "CAccountSheet" and "CVspaceSheet".
    auto& sheet = static_cast<CRovPropertySheet&>(d);
    QStringList names;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        sheet.SetActivePage(i);
        // Events posted by the page change run before the next page is taken, so a page that fills
        // itself on being shown has had its turn.
        QApplication::processEvents();
        names << sheet.GetPage(i)->objectName();
    }
    // The last page stays active here. A handler that goes on to work with a certain page has to
    // activate it again.
    return names;
}

} // namespace

// Needs no server: the page lists come from plain functions. The vectors are compared in order, so
// a moved tab fails the test just as a missing one does.
TEST(AccountSheetPages, ByTypeAndMode)
{
    using enum AccountPage;
    // Type 21 is the one listed in both modes, and there the mode decides: editable it has
    // Attributes, Privileges and Location, read-only just Attributes. Types 7 and 8 have the same
    // seven pages although one row is editable and the other is not.
    const struct {
        int type;
        bool editable;
        std::vector<AccountPage> pages;
    } cases[] = {
        {7, true, {Attributes, Groups, ClientProfiles, Privileges, CertPolicies, TokenPolicies, Location}},
        {8, false, {Attributes, Groups, ClientProfiles, Privileges, CertPolicies, TokenPolicies, Location}},
        {2, true, {Attributes, ClientProfiles, Location}},
        {4, false, {Attributes, ClientProfiles, Location}},
        {6, true, {Attributes, ClientProfiles, Location}},
        {21, true, {Attributes, Privileges, Location}},
        {21, false, {Attributes}},
        {1, true, {Attributes}},
        {9, true, {Attributes}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountSheetPages(c.type, c.editable), c.pages) << c.type << " " << c.editable;
    // Groups have a fixed set that depends on neither type nor mode, and it starts with Privileges
    // instead of Attributes.
    EXPECT_EQ(GroupSheetPages(), (std::vector{Privileges, ClientProfiles, CertPolicies, TokenPolicies}));
}

// The sheet of an operator shows its seven pages filled from the server; the
// read-only sheet, with every button pressed and every row double-clicked,
// sends nothing that changes.
TEST_F(Structure, ReadOnlySheetSendsNothing)
{
    // Filled inside the handler and compared after the sheet has closed, so it has to live outside
    // the handler.
    QStringList names;
    script.Dialog("CAccountSheet", [&](QDialog& d) {
        names = ShowAllPages(d);
        // findChildren() reaches the lists on hidden pages too, so no page has to be activated
        // again. An empty list is skipped because it has no row to click.
        for (QListWidget* list : d.findChildren<QListWidget*>())
            if (list->count() > 0) {
                list->setCurrentRow(0);
                // The signal is emitted directly, as a real double-click would need the row's page
                // to be the visible one.
                emit list->itemDoubleClicked(list->item(0));
            }
        for (QComboBox* combo : d.findChildren<QComboBox*>())
            if (combo->count() > 0) {
                // Enabled by force, so that the result doesn't rest on the controls being greyed
                // out: the handlers behind them must refuse as well.
                combo->setEnabled(true);
                combo->setCurrentIndex(0);
                // Qt emits activated() on a user's choice and not on setCurrentIndex(), so the
                // handler is triggered by hand.
                emit combo->activated(0);
            }
        // With text in the fields, a button that adds something cannot stop early merely because
        // its value is empty.
        for (QLineEdit* edit : d.findChildren<QLineEdit*>())
            edit->setText(QStringLiteral("x"));
        // OK and Anuluj are left out because they would end the sheet before the other buttons had
        // been pressed. They are told apart by their Polish text, so the test needs the Polish
        // interface.
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
            if (b->text() != QStringLiteral("OK") && b->text() != QStringLiteral("Anuluj")) {
                // click() does nothing on a disabled button, so without this line the greyed
                // buttons would not be tested.
                b->setEnabled(true);
                b->click();
            }
        return QDialog::Rejected;
    });
    // Account 4 as type 7, read-only: the type for which AccountSheetPages() gives seven pages.
    RunAccountSheet(*doc, &parent, 4, 7, false);
    script.CheckDone();
    // CDlgModAccountPki stands twice because the certificate policies and the token policies are
    // two pages with the same object name. They can be told apart by position only, 4 and 5.
    EXPECT_EQ(names, (QStringList{"CDlgModAccountAttr", "CDlgModAccountGroup", "CDlgModAccountCliProf",
                                  "CDlgModAccountPriv", "CDlgModAccountPki", "CDlgModAccountPki",
                                  "CDlgModAccountParent"}));
    EXPECT_EQ(Changes(), 0);
    // The second call also shows that the forced clicks above did reach their handlers, so the
    // zero from Changes() means something.
    EXPECT_EQ(server->gw->Calls("AccountPrivList"), 2) << "filled, and read again by Odśwież";
}

// Editable, by the CA's administrator, who manages operators: an attribute,
// a group, a privilege, a profile and a policy are granted at once; a second
// attribute of a once-only type is refused without a call; a node of the
// lazily filled tree becomes the binding.
TEST_F(Structure, EditableSheetChangesAtOnce)
{
    // The session opened by SetUp() as "admin" is given up first; the rest of the test runs in one
    // opened with the "caadmin" credentials.
    doc.reset();
    WriteProfile("caadm", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
    ProfileKey("caadm").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
    doc = Open("caadm");
    script.Dialog("CAccountSheet", [&](QDialog& d) {
        auto& sheet = static_cast<CRovPropertySheet&>(d);
        ShowAllPages(d);
        // Page numbers here follow the seven-page order for type 7: 0 attributes, 3 privileges, 6
        // location. They would shift if a page were added or moved.
        sheet.SetActivePage(0);
        QWidget& page = *sheet.GetPage(0);
        auto* attrs = Find<CSortedListCtrl>(page, "attrList");
        EXPECT_EQ(attrs->GetColumnCount(), 2);
        EXPECT_EQ(attrs->Model()->GetColumnTitle(0), Res(IDS_COL_TYPE));
        EXPECT_EQ(attrs->Model()->rowCount(), 1);
        // The account already has its one telephone attribute, so this add brings up the once-only
        // message and the list stays at one row. The next add, of another type, makes it two.
        Choose(Find<QComboBox>(page, "typeCombo"), 1);
        Type(Find<QLineEdit>(page, "valueEdit"), "+48 1");
        Find<QPushButton>(page, "addButton")->click();
        EXPECT_EQ(attrs->Model()->rowCount(), 1) << "Telefon once only";
        Choose(Find<QComboBox>(page, "typeCombo"), 2);
        Type(Find<QLineEdit>(page, "valueEdit"), "olga@example.pl");
        Find<QPushButton>(page, "addButton")->click();
        EXPECT_EQ(attrs->Model()->rowCount(), 2);
        // An unusual width, looked for again when the sheet is opened a second time at the end of
        // the test.
        attrs->SetColumnWidth(1, 333);
        Shots(d, "admin-account-sheet");

        sheet.SetActivePage(3);
        auto* priv = sheet.GetPage(3);
        auto* privList = priv->findChild<QListWidget*>("privList");
        const int before = privList->count();
        // Enabled by hand before a row is selected, since click() on a disabled button would do
        // nothing and the count below would not change.
        priv->findChild<QPushButton*>("removeButton")->setEnabled(true);
        privList->setCurrentRow(0);
        priv->findChild<QPushButton*>("removeButton")->click();
        EXPECT_EQ(privList->count(), before - 1);
        // Olga's group gives the removed privilege too: read again, the page
        // lists what was granted to her.
        priv->findChild<QPushButton*>("refreshButton")->click();
        EXPECT_EQ(privList->count(), before - 1) << "the removed privilege came back";

        sheet.SetActivePage(6);
        auto* tree = sheet.GetPage(6)->findChild<QTreeWidget*>("clientTree");
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        // ShowAllPages() has already shown this page, so the zero proves that showing it loads
        // just the root.
        EXPECT_EQ(server->gw->Calls("GetClientTreeInfo"), 0) << "children only when a node opens";
        tree->expandItem(tree->topLevelItem(0));
        EXPECT_EQ(server->gw->Calls("GetClientTreeInfo"), 1);
        EXPECT_GT(tree->topLevelItem(0)->childCount(), 0);
        tree->collapseItem(tree->topLevelItem(0));
        tree->expandItem(tree->topLevelItem(0));
        EXPECT_EQ(server->gw->Calls("GetClientTreeInfo"), 1) << "a node is filled once";
        // The root has children only after the expansion above; taken earlier, child(0) would be
        // null.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0));
        // Kept before the click, to be compared with the label that the page sets afterwards.
        const QString node = tree->topLevelItem(0)->child(0)->text(0);
        sheet.GetPage(6)->findChild<QPushButton*>("setButton")->click();
        EXPECT_EQ(sheet.GetPage(6)->findChild<QLabel*>("bindingText")->text(), node);
        Shots(d, "admin-account-location");
        return QDialog::Rejected;
    });
    // Both boxes come up while the sheet is running, in this order: the refused telephone on page
    // 0, then the binding on page 6. For the first, just the first eight characters of the text
    // are given.
    script.MessageBox(IDOK, Res(IDS_ATTR_ONCE_ONLY).left(8));
    script.MessageBox(IDOK, Res(IDS_BINDING_SET));
    RunAccountSheet(*doc, &parent, 4, 7, true);
    script.CheckDone();
    // Add was pressed twice and one call arrived: the once-only rule is checked before the server
    // is asked.
    EXPECT_EQ(server->gw->Calls("CreateAccountAttr"), 1);
    EXPECT_EQ(server->gw->Calls("RemoveAccountPriv"), 1);
    EXPECT_EQ(server->gw->Calls("SetAccountBaseClient"), 1);

    // The attribute list's column layout comes back under its registry name.
    CRegistry reg;
    reg.SetBasePath(QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgModAccountAttr"));
    // The stored count equals the list's two columns.
    EXPECT_EQ(reg.ReadDword(u"", u"Counts", 0), 2u);
    // A second sheet, built anew: the width must come from the registry, and the two rows from the
    // server, the one there at the start and the added address.
    script.Dialog("CAccountSheet", [&](QDialog& d) {
        static_cast<CRovPropertySheet&>(d).SetActivePage(0);
        auto* attrs = Find<CSortedListCtrl>(*static_cast<CRovPropertySheet&>(d).GetPage(0), "attrList");
        EXPECT_EQ(attrs->GetColumnCount(), 2);
        EXPECT_EQ(attrs->GetColumnWidth(1), 333);
        EXPECT_EQ(attrs->Model()->rowCount(), 2);
        return QDialog::Rejected;
    });
    RunAccountSheet(*doc, &parent, 4, 7, true);
    script.CheckDone();
}

// A typed name or attribute value holding a NUL (which would cut it) or a
// separator (which would split its record) is told where it was typed, its
// field takes the focus, and it is never sent, neither to check the name nor
// to store it.
TEST_F(Structure, ATypedNameOrValueThatWouldBeCutOrSplitIsToldAndNotSent)
{
    // Read as a NUL-terminated string this would be just "Nowa", a name nobody typed.
    const QString nul = QStringLiteral("Nowa") + QChar(0) + QStringLiteral("nazwa");
    // Each row builds a dialog, fills the other fields so that the name is what remains to be
    // refused, and gives the two server calls that must not happen. The group's name holds a NUL,
    // the other two hold the separators U+001E and U+001F.
    const struct {
        const char* what;
        std::function<std::unique_ptr<CRovDialog>()> make;
        std::function<void(QWidget&)> fill;
        QString name;
        const char *check, *create;
    } cases[] = {
        {"group", [&] { return std::make_unique<CDlgNewGroup>(doc.get(), &parent); },
         [](QWidget& d) { Find<QComboBox>(d, "typeCombo")->setCurrentIndex(0); }, nul, "CheckGroupName",
         "CreateGroup"},
        {"registration point", [&] { return std::make_unique<CDlgNewRa>(doc.get(), &parent); },
         [](QWidget& d) { Find<QComboBox>(d, "typeCombo")->setCurrentIndex(0); }, QStringLiteral("Punkt\u001E7"),
         "CheckRAName", "CreateRA"},
        {"space", [&] { return std::make_unique<CDlgNewVspace>(doc.get(), &parent); },
         [](QWidget& d) {
             Type(Find<QLineEdit>(d, "countryEdit"), QStringLiteral("PL"));
             Type(Find<QLineEdit>(d, "organizationEdit"), QStringLiteral("Tarnel"));
             Type(Find<QLineEdit>(d, "unitEdit"), QStringLiteral("Testy"));
         },
         QStringLiteral("Przestrzeń\u001Fx"), "CheckVspaceName", "CreateVspace"},
    };
    // The message names the field by its Polish label, and the three dialogs are expected to use
    // the same label.
    const QString refused = GetResString(kMsgFieldNotStorable).arg(QStringLiteral("Nazwa"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CRovDialog> dlg = c.make();
        // Shown without DoModal(), so the test itself presses the buttons and needs no dialog
        // handler in the script.
        dlg->show();
        QApplication::processEvents();
        c.fill(*dlg);
        auto* name = Find<QLineEdit>(*dlg, "nameEdit");
        Type(name, c.name);
        // Checking the name and pressing OK are separate ways to the server, and both must stop at
        // the same refusal.
        for (const char* button : {"checkNameButton", "okButton"}) {
            SCOPED_TRACE(button);
            script.MessageBox(IDOK, refused, MB_OK | MB_ICONERROR);
            // Moves the focus away from the name first. Otherwise it could still be there from the
            // typing, and the check below would prove nothing.
            Find<QAbstractButton>(*dlg, button)->setFocus();
            Find<QAbstractButton>(*dlg, button)->click();
            script.CheckDone();
            const QWidget* focus = dlg->focusWidget();
            // With no focus widget at all the name is compared with an empty string, which fails
            // the check instead of dereferencing null.
            EXPECT_EQ(focus ? focus->objectName().toStdString() : std::string(), "nameEdit");
        }
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(server->gw->Calls(c.check), 0);
        EXPECT_EQ(server->gw->Calls(c.create), 0);
        // The typed fields have marked the form as changed; the mark is cleared before the dialog
        // is destroyed at the end of the pass.
        dlg->SetChanged(false);
    }

    script.Dialog("CAccountSheet", [&](QDialog& d) {
        auto& sheet = static_cast<CRovPropertySheet&>(d);
        ShowAllPages(d);
        sheet.SetActivePage(0);
        QWidget& page = *sheet.GetPage(0);
        Choose(Find<QComboBox>(page, "typeCombo"), 2);
        Type(Find<QLineEdit>(page, "valueEdit"), nul);
        // Queued from within the handler, just before the click that raises it. Here the field
        // named is the value, not the name.
        script.MessageBox(IDOK, GetResString(kMsgFieldNotStorable).arg(QStringLiteral("Wartość")), MB_OK | MB_ICONERROR);
        Find<QPushButton>(page, "addButton")->click();
        // The one row is the attribute the account had before; a refused value must not show up in
        // the list either.
        EXPECT_EQ(Find<CSortedListCtrl>(page, "attrList")->Model()->rowCount(), 1);
        return QDialog::Rejected;
    });
    RunAccountSheet(*doc, &parent, 4, 7, true);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("CreateAccountAttr"), 0);
}

// A form read with the messages off (the registration point's on a
// double-click of a correspondence label, the space's with the messages
// switched off) refuses such a name without a box.
TEST_F(Structure, ANameThatWouldBeSplitIsRefusedWithoutABoxWhenMessagesAreOff)
{
    // The two rows reach the silent reading of the form in different ways: a double-click on a
    // label, and OK after the messages were switched off.
    const struct {
        const char* what;
        std::function<std::unique_ptr<CRovDialog>()> make;
        std::function<void(CRovDialog&)> read;
        const char* create;
    } cases[] = {
        {"registration point", [&] { return std::make_unique<CDlgNewRa>(doc.get(), &parent); },
         [](CRovDialog& d) {
             Find<QComboBox>(d, "typeCombo")->setCurrentIndex(0);
             Type(Find<QLineEdit>(d, "regCityEdit"), QStringLiteral("Kraków"));
             // The double-click copies the registration city into the correspondence city. The
             // copied text below shows that the handler ran to its end although the name cannot be
             // stored.
             QTest::mouseDClick(Find<QLabel>(d, "corrCityLabel"), Qt::LeftButton);
             EXPECT_EQ(Find<QLineEdit>(d, "corrCityEdit")->text(), QStringLiteral("Kraków"));
         },
         "CreateRA"},
        {"space", [&] { return std::make_unique<CDlgNewVspace>(doc.get(), &parent); },
         [](CRovDialog& d) {
             d.SetShowValidationMessages(false);
             Find<QPushButton>(d, "okButton")->click();
         },
         "CreateVspace"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<CRovDialog> dlg = c.make();
        dlg->show();
        QApplication::processEvents();
        Type(Find<QLineEdit>(*dlg, "nameEdit"), QStringLiteral("Punkt\u001E7"));
        c.read(*dlg);
        // An empty list means no box was raised; the open dialog and the zero calls then show that
        // the name was refused all the same.
        EXPECT_EQ(script.TakeMessages(), QStringList());
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(server->gw->Calls(c.create), 0);
        dlg->SetChanged(false);
    }
}

// The code confirms only when typed exactly: empty, with a blank after it or
// one digit short is refused (also with the messages off), and an unknown
// group closes the dialog before anything is asked.
TEST_F(Structure, ConfirmationCodesAcceptOnlyTheExactCode)
{
    // Kept for the whole test: its form is checked after the dialog has closed, and the next
    // dialog's code is compared with it.
    QString code;
    script.Dialog("CDlgDeleteGroup", [&](QDialog& d) {
        code = Find<QLabel>(d, "codeText")->text();
        EXPECT_EQ(Find<QLabel>(d, "nameText")->text(), QString::fromUtf8("Stażyści"));
        EXPECT_EQ(Find<QLabel>(d, "thirdText")->text(), QString::fromUtf8("Przestrzeń demonstracyjna"));
        auto* edit = Find<QLineEdit>(d, "codeEdit");
        auto* ok = Find<QPushButton>(d, "okButton");
        // With the code 12345678 the tries are an empty text, "12345678 " and "1234567". They
        // match the three boxes queued below: one for a missing code, two for a wrong one.
        for (const QString& typed : {QString(), code + u' ', code.left(7)}) {
            edit->setText(typed);
            ok->click();
            EXPECT_TRUE(d.isVisible()) << typed.toStdString();
        }
        // From here no box is queued, so one raised by the next wrong code would not be expected
        // by the script.
        static_cast<CRovDialog&>(d).SetShowValidationMessages(false);
        // The last digit is swapped for one that surely differs: 12345678 becomes 12345670, and
        // 12345670 becomes 12345671.
        edit->setText(code.left(7) + QLatin1Char(code[7] == u'0' ? '1' : '0'));
        ok->click();
        EXPECT_TRUE(d.isVisible());
        Shots(d, "admin-delete-group");
        edit->setText(code);
        ok->click();
        return d.result();
    });
    script.MessageBox(IDOK, Res(IDS_CONFIRM_CODE_MISSING));
    script.MessageBox(IDOK, Res(IDS_CONFIRM_CODE_WRONG));
    script.MessageBox(IDOK, Res(IDS_CONFIRM_CODE_WRONG));
    CDlgDeleteGroup dlg(102, doc.get(), &parent);
    EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
    script.CheckDone();
    // The tries above take left(7) and code[7], so they rely on this length of eight.
    EXPECT_EQ(code.size(), 8);
    EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); }));

    // Group 999 cannot be loaded. The handler presses nothing and returns the result the dialog
    // has by itself, which must be Rejected.
    script.Dialog("CDlgDeleteGroup", [](QDialog& d) {
        QApplication::processEvents();
        EXPECT_TRUE(d.findChild<QLabel*>("nameText")->text().isEmpty()) << "the fill stopped";
        return d.result();
    });
    CDlgDeleteGroup unknown(999, doc.get(), &parent);
    EXPECT_EQ(unknown.DoModal(), QDialog::Rejected);
    // The accepted dialog for group 102 has removed nothing: it confirms, and the removal is left
    // to its caller.
    EXPECT_EQ(server->gw->Calls("RemoveGroup"), 0);

    script.Dialog("CDlgAckOper", [&](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(d, "thirdText")->text(), Res(IDS_PUBLISH_ALL_CERTS));
        const QString shown = Find<QLabel>(d, "codeText")->text();
        EXPECT_NE(shown, code) << "a new code each time";
        Find<QLineEdit>(d, "codeEdit")->setText(shown);
        Find<QPushButton>(d, "okButton")->click();
        Shots(d, "admin-ack-oper");
        return d.result();
    });
    // The texts to show are passed in by the caller; the third one is what the handler finds in
    // thirdText.
    CDlgAckOper ack(1, QStringLiteral("Certyfikaty osobiste"), Res(IDS_PUBLISH_ALL_CERTS), doc.get(), &parent);
    EXPECT_EQ(ack.DoModal(), QDialog::Accepted);
}

// Each serial-number scheme: what is typed or generated goes to the server
// with the other serial fields fixed; the AES key and IV are never read
// back. Wrong values are refused with their messages.
TEST_F(Structure, CaWithEachSerialScheme)
{
    // Three rows are created and three refused. "013" fails because its digits don't pair up into
    // bytes. An AES key needs 64 hex digits (32 bytes) and the IV 32 (16 bytes), so 62 and 30
    // digits are each one byte short.
    const struct {
        int kind;
        const char* initial;
        int keyDigits, ivDigits, maxLength;
        uint32_t refusal; // 0: created
        QString sentInitial;
        int sentMax;
    } cases[] = {
        {kSerialCounted, "013F", 0, 0, 6, 0, "013F", 1},
        {kSerialCounted, "013", 0, 0, 6, IDS_CA_SERIAL_NOT_HEX, {}, 0},
        {kSerialAes, "", 64, 32, 6, 0, "00", 1},
        {kSerialAes, "", 62, 32, 6, IDS_AES_KEY_LENGTH, {}, 0},
        {kSerialAes, "", 64, 30, 6, IDS_AES_IV_LENGTH, {}, 0},
        {kSerialRandom, "", 0, 0, 12, 0, "00", 12},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        // The trace above has taken n before this increment, so a failure traced as 0 belongs to
        // "Urząd testowy 1".
        const QString name = QStringLiteral("Urząd testowy %1").arg(++n);
        QString key, iv;
        script.Dialog("CDlgNewCa", [&](QDialog& d) {
            Choose(Find<QComboBox>(d, "typeCombo"), 3);
            auto* profiles = Find<QComboBox>(d, "profileCombo");
            EXPECT_GT(profiles->count(), 0);
            profiles->setCurrentIndex(0);
            Type(Find<QLineEdit>(d, "nameEdit"), name);
            Choose(Find<QComboBox>(d, "serialCombo"), c.kind);
            // isVisibleTo() asks whether the field itself is hidden within the dialog, so the
            // answer follows the chosen scheme and not the state of the window.
            EXPECT_EQ(Find<QLineEdit>(d, "initialEdit")->isVisibleTo(&d), c.kind == kSerialCounted);
            EXPECT_EQ(Find<QLineEdit>(d, "keyEdit")->isVisibleTo(&d), c.kind == kSerialAes);
            EXPECT_EQ(Find<QLineEdit>(d, "keyEdit")->echoMode(), QLineEdit::Password);
            Find<QLineEdit>(d, "initialEdit")->setText(QString::fromLatin1(c.initial));
            if (c.keyDigits) {
                Find<QToolButton>(d, "keyButton")->click();
                Find<QToolButton>(d, "ivButton")->click();
                // The generated value is cut to the digits the row asks for: 64 keeps it whole, 62
                // makes it one byte short while it is still valid hex.
                key = Find<QLineEdit>(d, "keyEdit")->text().left(c.keyDigits);
                iv = Find<QLineEdit>(d, "ivEdit")->text().left(c.ivDigits);
                Find<QLineEdit>(d, "keyEdit")->setText(key);
                Find<QLineEdit>(d, "ivEdit")->setText(iv);
            }
            Find<QSpinBox>(d, "maxLengthSpin")->setValue(c.maxLength);
            // n was raised before the dialog opened, so 3 is the third row, the AES one that is
            // created, with key and IV filled in.
            if (n == 3)
                Shots(d, "admin-new-ca");
            Find<QPushButton>(d, "okButton")->click();
            // The refused dialog is still open, so the handler ends it with its own result. The
            // proof of the refusal is the message that CheckDone() looks for.
            if (c.refusal)
                return static_cast<int>(QDialog::Rejected);
            return d.result();
        });
        if (c.refusal)
            script.MessageBox(IDOK, Res(c.refusal).left(20));
        else
            script.MessageBox(IDOK, FormatRes(IDS_CA_CREATED, name));
        CDlgNewCa dlg(doc.get(), &parent, -1);
        const int result = dlg.DoModal();
        script.CheckDone();
        if (c.refusal) {
            EXPECT_EQ(result, QDialog::Rejected);
            continue;
        }
        ASSERT_EQ(result, QDialog::Accepted);
        if (c.kind == kSerialAes) {
            EXPECT_EQ(key.size(), 64);
            EXPECT_NE(key, QString(64, u'0'));
        }
    }
    // Every CA made is read back by its identifier (ids follow the demo CAs).
    const struct {
        // The created rows are the first, third and sixth, yet their ids are consecutive: the
        // refused ones took none. A length of 6 was typed for the counted and the AES scheme, but
        // 1 is stored; the random scheme keeps its 12.
        int id, kind;
        QString initial;
        int max;
    } made[] = {{3, kSerialCounted, "013F", 1}, {4, kSerialAes, "00", 1}, {5, kSerialRandom, "00", 12}};
    for (const auto& m : made) {
        // A new form in each pass, so that no value of the CA before can pass for one that was
        // loaded.
        CaForm form;
        ASSERT_TRUE(LoadCaForm(*doc, m.id, form)) << m.id;
        EXPECT_EQ(form.serial, m.kind);
        EXPECT_EQ(form.initial, m.initial);
        EXPECT_EQ(form.maxLength, m.max);
        EXPECT_EQ(form.type, 3);
        EXPECT_TRUE(form.key.isEmpty()) << "the key is not read back";
        CUlvCa ca(*doc);
        ca.Load(m.id);
        // Asked again of the remote object itself, so an empty key in the form cannot be merely a
        // field that LoadCaForm() left out.
        EXPECT_EQ(QString::fromUtf16(ca.GetAesKey()), QString());
    }
}

// A new space with its period read back to the second; the "Pokaż" sheet
// stores nothing on OK, the "Modyfikuj" sheet stores an edited page with the
// same dates.
TEST_F(Structure, SpaceDatesReadBackEqual)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Both ends lie on whole minutes, so an editor that shows no seconds would lose nothing and
    // the comparisons can be exact.
    const QDateTime from(now.date().addDays(1), QTime(8, 30));
    const QDateTime to(now.date().addDays(40), QTime(17, 45));
    script.Dialog("CDlgNewVspace", [&](QDialog& d) {
        Type(Find<QLineEdit>(d, "nameEdit"), QStringLiteral("Przestrzeń testowa"));
        // The button asks for the country in a prompt, which the script answers with "pl"; the
        // space is later read back with "PL".
        Find<QToolButton>(d, "countryButton")->click();
        Type(Find<QLineEdit>(d, "organizationEdit"), QStringLiteral("Tarnel"));
        Type(Find<QLineEdit>(d, "unitEdit"), QStringLiteral("Testy"));
        Find<QDateTimeEdit>(d, "fromEdit")->setDateTime(from);
        Find<QDateTimeEdit>(d, "toEdit")->setDateTime(to);
        Shots(d, "admin-new-vspace");
        Find<QPushButton>(d, "okButton")->click();
        return d.result();
    });
    script.Prompt(QStringLiteral("pl"));
    script.MessageBox(IDOK, FormatRes(IDS_VSPACE_CREATED, QStringLiteral("Przestrzeń testowa")));
    CDlgNewVspace dlg(doc.get(), &parent);
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    script.CheckDone();
    const int id = dlg.GetCreatedId();
    // Space 2 is one the demo server already has, so a new one must come after it.
    ASSERT_GT(id, 2);
    CUlvVspace space(*doc);
    space.Load(id);
    ASSERT_EQ(space.GetResult(), 0);
    // The local times typed are compared as seconds since the epoch, so a shift by the time zone
    // on the way would show.
    EXPECT_EQ(space.GetValidFrom(), from.toSecsSinceEpoch());
    EXPECT_EQ(space.GetValidTo(), to.toSecsSinceEpoch());
    EXPECT_EQ(QString::fromUtf16(space.GetCountry()), QStringLiteral("PL"));

    script.Dialog("CVspaceSheet", [&](QDialog& d) {
        ShowAllPages(d);
        static_cast<CRovPropertySheet&>(d).SetActivePage(0);
        EXPECT_EQ(Find<QDateTimeEdit>(d, "fromEdit")->dateTime(), from);
        EXPECT_EQ(Find<QDateTimeEdit>(d, "toEdit")->dateTime(), to);
        EXPECT_TRUE(Find<QLineEdit>(d, "organizationEdit")->isReadOnly());
        // Ends the sheet as OK does, the path on which an editable sheet would store its pages.
        static_cast<CRovPropertySheet&>(d).Finish();
        return d.result();
    });
    RunVspaceSheet(*doc, &parent, id, false);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("ModifyVspace"), 0) << "a sheet that shows stores nothing";

    // Set up before the sheet opens, so the status text shown while the items page loads can be
    // checked from within the handler.
    StatusLog status;
    script.Dialog("CVspaceSheet", [&](QDialog& d) {
        auto& sheet = static_cast<CRovPropertySheet&>(d);
        ShowAllPages(d);
        sheet.SetActivePage(1);
        EXPECT_TRUE(status.ShownInOrder({IDS_VSPACE_ITEMS_LOADING}));
        QWidget& items = *sheet.GetPage(1);
        Choose(Find<QComboBox>(items, "typeCombo"), 1);
        Type(Find<QLineEdit>(items, "infoEdit"), QStringLiteral("https://example.pl"));
        Find<QPushButton>(items, "addButton")->click();
        // The item is listed as soon as it is added, before the sheet is finished.
        EXPECT_EQ(Find<QTreeWidget>(items, "itemList")->topLevelItemCount(), 1);
        sheet.SetActivePage(2);
        QWidget& hsm = *sheet.GetPage(2);
        auto* available = Find<QListWidget>(hsm, "availableList");
        EXPECT_EQ(available->count(), 2) << "the active modules";
        available->setCurrentRow(0);
        Find<QPushButton>(hsm, "addButton")->click();
        EXPECT_EQ(Find<QListWidget>(hsm, "assignedList")->count(), 1);
        Shots(d, "admin-vspace-hsm");
        sheet.SetActivePage(0);
        // setPlainText() emits textChanged(), so this counts as an edit without a signal sent by
        // hand.
        Find<QPlainTextEdit>(d, "descriptionEdit")->setPlainText(QStringLiteral("Opis zmieniony"));
        Shots(d, "admin-vspace-sheet");
        sheet.Finish();
        return d.result();
    });
    RunVspaceSheet(*doc, &parent, id, true);
    script.CheckDone();
    // One call in the whole test: the sheet that only showed the space added none, and this one
    // stored its edited first page once.
    EXPECT_EQ(server->gw->Calls("ModifyVspace"), 1);
    space.Load(id);
    EXPECT_EQ(QString::fromUtf16(space.GetDescription()), QStringLiteral("Opis zmieniony"));
    // The dates were not touched in this sheet, so storing the description must send them back
    // unchanged to the second.
    EXPECT_EQ(space.GetValidFrom(), from.toSecsSinceEpoch());
    EXPECT_EQ(space.GetValidTo(), to.toSecsSinceEpoch());
}

// Every window of the folder, in Polish and in English, for a person to look at.
TEST_F(Structure, WindowsInBothLanguages)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        const std::string suffix = language == kLangPolish ? "-pl" : "-en";
        // Makes a dialog handler for a picture name. The name and suffix are captured by value
        // because the handler is run after this call has returned.
        const auto shoot = [&](const char* name) {
            return [name, suffix](QDialog& d) {
                // A sheet gives one picture for each page, such as "admin-account-0-pl"; a plain
                // dialog gives one, such as "admin-new-ra-pl".
                if (auto* sheet = qobject_cast<CRovPropertySheet*>(&d)) {
                    for (int i = 0; i < sheet->GetPageCount(); ++i) {
                        sheet->SetActivePage(i);
                        QApplication::processEvents();
                        gui_test::SaveShot(d.grab(), (std::string(name) + "-" + std::to_string(i) + suffix).c_str());
                    }
                } else {
                    gui_test::SaveShot(d.grab(), (std::string(name) + suffix).c_str());
                }
                // Rejecting means that no window stores anything, which is why Changes() can be
                // expected to be 0 at the end.
                return static_cast<int>(QDialog::Rejected);
            };
        };
        script.Dialog("CAccountSheet", shoot("admin-account"));
        RunAccountSheet(*doc, &parent, 4, 7, true);
        // The group's sheet also answers to "CAccountSheet"; just the picture's name keeps the two
        // apart.
        script.Dialog("CAccountSheet", shoot("admin-group"));
        RunGroupSheet(*doc, &parent, 101, 101, true);
        script.Dialog("CVspaceSheet", shoot("admin-vspace"));
        RunVspaceSheet(*doc, &parent, 2, true);
        script.Dialog("CDlgNewGroup", shoot("admin-new-group"));
        CDlgNewGroup(doc.get(), &parent).DoModal();
        script.Dialog("CDlgDeleteGroup", shoot("admin-delete-group"));
        CDlgDeleteGroup(101, doc.get(), &parent).DoModal();
        script.Dialog("CDlgAckOper", shoot("admin-ack-oper"));
        CDlgAckOper(1, QStringLiteral("Certyfikaty osobiste"), Res(IDS_PUBLISH_ALL_CERTS), doc.get(), &parent).DoModal();
        script.Dialog("CDlgNewCa", shoot("admin-new-ca"));
        CDlgNewCa(doc.get(), &parent, -1).DoModal();
        CDlgModCa modCa(doc.get(), &parent, 1, true);
        // The caller has to load this dialog's form before DoModal(), unlike CDlgModRa below,
        // which is given an id and no form.
        ASSERT_TRUE(LoadCaForm(*doc, 1, modCa.Form()));
        script.Dialog("CDlgModCa", shoot("admin-mod-ca"));
        modCa.DoModal();
        script.Dialog("CDlgNewRa", shoot("admin-new-ra"));
        CDlgNewRa(doc.get(), &parent).DoModal();
        script.Dialog("CDlgModRa", shoot("admin-mod-ra"));
        CDlgModRa(doc.get(), 1, &parent).DoModal();
        script.Dialog("CDlgNewVspace", shoot("admin-new-vspace"));
        CDlgNewVspace(doc.get(), &parent).DoModal();
        script.CheckDone();
    }
    // The language is shared by the whole program, and other tests compare Polish texts, so it is
    // set back.
    gui::SetUiLanguage(kLangPolish);
    EXPECT_EQ(Changes(), 0);
}

// A registration point or a space that did not load is never written over
// with the empty form.
TEST_F(Structure, NothingUnloadedIsWrittenOver)
{
    script.Dialog("CDlgModRa", [&](QDialog& d) {
        EXPECT_TRUE(Find<QLineEdit>(d, "organisationEdit")->text().isEmpty());
        // OK is pressed on the empty form on purpose: that is the moment when empty fields could
        // replace a stored record.
        Find<QPushButton>(d, "okButton")->click();
        return d.result();
    });
    script.MessageBox(IDOK, Res(IDS_RA_NOT_MODIFIED));
    CDlgModRa ra(doc.get(), 999, &parent);
    EXPECT_EQ(ra.DoModal(), QDialog::Rejected);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("ModifyRA"), 0);

    script.Dialog("CVspaceSheet", [&](QDialog& d) {
        Find<QLineEdit>(d, "organizationEdit")->setText(QStringLiteral("x"));
        // setText() doesn't emit textEdited() in Qt, so the user's edit is signalled by hand.
        // Without it the page could count as unchanged, and the missing ModifyVspace call would
        // prove nothing.
        emit Find<QLineEdit>(d, "organizationEdit")->textEdited(QStringLiteral("x"));
        static_cast<CRovPropertySheet&>(d).Finish();
        return d.result();
    });
    script.MessageBox(IDOK, Res(IDS_REMOTE_FUNCTION_FAILED));
    RunVspaceSheet(*doc, &parent, 999, true);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("ModifyVspace"), 0);

    // A loaded registration point keeps its permissions as bits.
    script.Dialog("CDlgModRa", [&](QDialog& d) {
        for (const char* box : {"perm0Check", "perm4Check"})
            Find<QCheckBox>(d, box)->setChecked(true);
        // The other boxes are cleared explicitly, so the result doesn't depend on the permissions
        // stored before.
        for (const char* box : {"perm1Check", "perm2Check", "perm3Check", "perm5Check"})
            Find<QCheckBox>(d, box)->setChecked(false);
        Find<QPushButton>(d, "okButton")->click();
        return d.result();
    });
    script.MessageBox(IDOK, QStringLiteral("Punkt rejestracji: Punkt mobilny"));
    CDlgModRa mod(doc.get(), 2, &parent);
    EXPECT_EQ(mod.DoModal(), QDialog::Accepted);
    script.CheckDone();
    const BrixHandles h = doc->GetHandles();
    // Read back through a new object on the same connection, so the flags come from the server and
    // not from the dialog.
    CUlvRa loaded(h.connection, h.userContext, h.sessionContext);
    loaded.Load(2);
    // 257 is 256 + 1, bits 8 and 0, for the two boxes that were checked. The number in a box's
    // name is therefore not its bit: bits 0 and 4 would have given 17.
    EXPECT_EQ(loaded.GetFlags(), 257);
}
