// Blocking operator accounts for good: the confirmation accepts only the
// exact code shown, and the command blocks the selected or the checked
// accounts on the demo server only after it.
#include "administration/Commands.h"
#include "administration/DlgPermAcc.h"

#include "../../session/tests/SessionFixture.h"
#include "AdminTestKit.h"

#include "lists/CommandHandlers.h"
#include "lists/FormListBase.h"
#include "lists/ListPageModel.h"
#include "lists/ListViewCommands.h"
#include "core/Format.h"
#include "core/RovOption.h"
#include "gui/Controls.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "session/SessionOptions.h"
#include "resources/string_ids.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using namespace sessiontest;
using namespace administration;
using namespace admintest;

namespace {

constexpr int kBlockedForGood = 15;

class PermAcc : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        lists::ClearListCommandHandlers();
        RegisterCommands();
        WriteProfile("adm", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
        ProfileKey("adm").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        doc = Open("adm");
    }
    void TearDown() override
    {
        lists::ClearListCommandHandlers();
        gui::SetUiLanguage(kLangPolish);
    }
    std::unique_ptr<lists::CFormListBase> Shown(const CRovOption* options = nullptr)
    {
        auto view = std::make_unique<lists::CFormListBase>(doc.get(), true);
        if (options)
            view->SetOptions(options);
        view->resize(1000, 500);
        view->show();
        view->OnInitialUpdate(0x1009);
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        return view;
    }
    // The account's status as the server keeps it: a fresh list's row.
    int StoredStatus(int id)
    {
        auto view = Shown();
        const int row = RowOf(*view, id);
        return row < 0 ? -1 : view->Model().StatusOf(row);
    }
    // The command with the account selected.
    void Run(lists::CFormListBase& view, int selected)
    {
        lists::CListViewCommands commands(view, *doc);
        view.List()->selectionModel()->clear();
        Select(view, selected);
        ASSERT_TRUE(commands.GetSelectedId());
        lists::ListCommandContext context{view, *doc, commands, 1206};
        lists::ListCommandHandlers().at(1206)(context);
        script.CheckDone();
    }
    // Confirms with the code shown; the identifiers shown into *ids.
    static QDialog::DialogCode Confirm(QDialog& d, QString* ids = nullptr)
    {
        if (ids)
            *ids = Find<QLabel>(d, "idText")->text();
        Find<QLineEdit>(d, "codeEdit")->setText(Find<QLabel>(d, "codeText")->text());
        Find<QPushButton>(d, "okButton")->click();
        return static_cast<QDialog::DialogCode>(d.result());
    }
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
    QWidget parent;
};

} // namespace

// The account shown in full; an empty, a wrong or a blank-padded code keeps
// the dialog open with its message and the focus on the code, the exact code
// confirms. Nothing is sent to the server.
TEST_F(PermAcc, DialogAcceptsOnlyTheExactCode)
{
    for (const uint16_t language : {kLangPolish, kLangEnglish}) {
        ASSERT_TRUE(gui::SetUiLanguage(language));
        QString code;
        script.Dialog("CDlgPermAcc", [&](QDialog& d) {
            code = Find<QLabel>(d, "codeText")->text();
            EXPECT_EQ(Find<QLabel>(d, "idText")->text(), QStringLiteral("4"));
            EXPECT_EQ(Find<QLabel>(d, "typeText")->text(), QStringLiteral("Operator"));
            EXPECT_EQ(Find<QLabel>(d, "nameText")->text(), QStringLiteral("Olga Operator"));
            EXPECT_EQ(Find<QLabel>(d, "spaceText")->text(), QString::fromUtf8("Przestrzeń demonstracyjna"));
            EXPECT_EQ(Find<QLabel>(d, "raText")->text(), QStringLiteral("Punkt rejestracji Centrum"));
            auto* edit = Find<QLineEdit>(d, "codeEdit");
            const QString wrong = code.left(7) + QLatin1Char(code[7] == u'0' ? '1' : '0');
            for (const QString& typed : {QString(), wrong, code + u' '}) {
                edit->setText(typed);
                Find<QPushButton>(d, "okButton")->click();
                EXPECT_TRUE(d.isVisible()) << typed.toStdString();
                EXPECT_EQ(d.focusWidget(), edit) << typed.toStdString();
            }
            gui_test::SaveShot(d.grab(), language == kLangPolish ? "admin-perm-acc-pl" : "admin-perm-acc-en");
            edit->setText(code);
            Find<QPushButton>(d, "okButton")->click();
            return static_cast<QDialog::DialogCode>(d.result());
        });
        script.MessageBox(IDOK, Res(IDS_PERM_ACC_CODE_MISSING));
        script.MessageBox(IDOK, Res(IDS_PERM_ACC_CODE_WRONG));
        script.MessageBox(IDOK, Res(IDS_PERM_ACC_CODE_WRONG));
        CDlgPermAcc dlg(4, doc.get(), &parent);
        EXPECT_EQ(dlg.DoModal(), QDialog::Accepted);
        script.CheckDone();
        EXPECT_EQ(code.size(), 8);
        EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](QChar c) { return c.isDigit(); }));
    }
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 0);
}

// An account without a registration point shows an empty one; an account
// that cannot be loaded ends the dialog before anything is asked.
TEST_F(PermAcc, RegistrationPointAndLoadFailure)
{
    script.Dialog("CDlgPermAcc", [](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(d, "nameText")->text(), QStringLiteral("Irena Inspektor"));
        EXPECT_TRUE(Find<QLabel>(d, "raText")->text().isEmpty());
        return QDialog::Rejected;
    });
    CDlgPermAcc dlg(7, doc.get(), &parent);
    EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
    script.CheckDone();

    script.Dialog("CDlgPermAcc", [](QDialog& d) {
        QApplication::processEvents();
        EXPECT_TRUE(Find<QLabel>(d, "nameText")->text().isEmpty()) << "the fill stopped";
        return static_cast<QDialog::DialogCode>(d.result());
    });
    CDlgPermAcc unknown(999, doc.get(), &parent);
    EXPECT_EQ(unknown.DoModal(), QDialog::Rejected);
}

// The selected account: a cancelled confirmation sends nothing; the right
// code blocks it for good on the server and in its row.
TEST_F(PermAcc, SelectedAccountBlockedOnlyAfterTheCode)
{
    auto view = Shown();
    script.Dialog("CDlgPermAcc", [](QDialog&) { return QDialog::Rejected; });
    Run(*view, 4);
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 0);
    EXPECT_EQ(StoredStatus(4), 12);

    script.Dialog("CDlgPermAcc", [](QDialog& d) { return Confirm(d); });
    script.MessageBox(IDOK, FormatRes(IDS_ACCOUNT_PERM_DISABLED, 4));
    Run(*view, 4);
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 1);
    EXPECT_EQ(StoredStatus(4), kBlockedForGood);
    EXPECT_EQ(view->Model().StatusOf(RowOf(*view, 4)), kBlockedForGood);
}

// Two checked accounts, the selected one not among them: the confirmation
// names both and shows one of them, both are blocked for good; a second run counts them as blocked already.
TEST_F(PermAcc, CheckedAccountsBlockedTogether)
{
    CRovOption options = SessionOptions();
    options.SetShowListCheckBox(true);
    auto view = Shown(&options);
    for (int id : {4, 12})
        view->Model().SetChecked(RowOf(*view, id), true);
    QString ids, name;
    script.Dialog("CDlgPermAcc", [&](QDialog& d) {
        name = Find<QLabel>(d, "nameText")->text();
        return Confirm(d, &ids);
    });
    script.MessageBox(IDOK, FormatRes(IDS_ACCOUNTS_PERM_DISABLED, 2));
    Run(*view, 2);
    QStringList shown = ids.split(QStringLiteral(", "));
    shown.sort();
    EXPECT_EQ(shown, QStringList({QStringLiteral("12"), QStringLiteral("4")}));
    EXPECT_TRUE(name == QStringLiteral("Olga Operator") || name == QStringLiteral("Kamil Wnioskowy"))
        << name.toStdString();
    EXPECT_EQ(StoredStatus(4), kBlockedForGood);
    EXPECT_EQ(StoredStatus(12), kBlockedForGood);
    EXPECT_EQ(StoredStatus(2), 12);

    script.Dialog("CDlgPermAcc", [](QDialog& d) { return Confirm(d); });
    script.MessageBox(IDOK, FormatRes(IDS_ACCOUNTS_PERM_DISABLED_ERRORS, 0, 0, 2));
    Run(*view, 2);
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 4);
}
