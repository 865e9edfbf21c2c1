// The list commands of accounts, groups, registration points and spaces:
// registered with the lists, enabled by the lists' rules, and each run once
// on a list view of the administrator's session.
#include "administration/Commands.h"

#include "../../session/tests/SessionFixture.h"
#include "AdminTestKit.h"

#include "lists/CommandHandlers.h"
#include "lists/CommandRules.h"
#include "lists/FormListBase.h"
#include "lists/ListPageModel.h"
#include "lists/ListViewCommands.h"
#include "core/Format.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/RovOption.h"
#include "session/SessionOptions.h"
#include "gui/RovPropertyPage.h"
#include "resources/string_ids.h"
#include "testpki/process.h"

#include <QComboBox>
#include <QLabel>
#include <QDir>
#include <QLineEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

#include <sqlite3.h>

using namespace sessiontest;
using admintest::RowOf;
using admintest::Select;

namespace {

constexpr int kRegistered[] = {1190, 1191, 1192, 1193, 1200, 1201, 1202, 1203, 1204, 1206, 1207, 1208, 1209, 1210,
                               1211, 1212, 1214, 1220, 1221, 1222, 1223, 1224, 1226, 1424, 1425, 1426, 1427,
                               1429, 1440, 1442, 1443};

TEST(AdministrationCommands, AllRegisteredWithThePermanentBlocking)
{
    lists::ClearListCommandHandlers();
    administration::RegisterCommands();
    for (int id : kRegistered)
        EXPECT_TRUE(lists::ListCommandHandlers().contains(id)) << id;
}

// Who may run what: the administrators change, the auditors only show.
TEST(AdministrationCommands, EnablingTable)
{
    lists::CommandState selected;
    selected.m_nSelItem = 0;
    selected.m_bModifiable = true;
    selected.m_bCanActivate = true;
    lists::CommandState none;
    const struct {
        int command;
        lists::ListKind kind;
        int accountType;
        bool rowSelected;
        bool enabled;
    } cases[] = {
        {1202, 0x1009, 1, true, true},   {1202, 0x1009, 2, true, false},  {1208, 0x1009, 2, true, true},
        {1208, 0x1009, 2, false, false}, {1220, 0x100A, 3, false, true},  {1220, 0x100A, 4, false, false},
        {1222, 0x100A, 1, true, true},   {1222, 0x100A, 1, false, false}, {1226, 0x100A, 21, true, true},
        {1223, 0x100A, 1, true, true},   {1190, 0x1008, 1, false, true},  {1191, 0x1008, 6, true, false},
        {1424, 0x1007, 1, false, true},  {1429, 0x1007, 2, true, true},   {1477, 0x1007, 1, true, false},
        {1478, 0x1007, 1, true, false},
        {1200, 0x1009, 1, false, true},  {1200, 0x1009, 2, false, false}, {1209, 0x1009, 1, true, true},
        {1210, 0x1009, 2, true, false},  {1214, 0x1009, 3, true, true},   {1214, 0x1009, 2, true, false},
        {1475, 0x1009, 1, true, true},   {1475, 0x1009, 1, false, false},
    };
    for (const auto& c : cases) {
        lists::EnablingContext context;
        context.kind = c.kind;
        context.accountType = c.accountType;
        EXPECT_EQ(lists::IsListCommandEnabled(c.command, c.rowSelected ? selected : none, context), c.enabled)
            << c.command << " type " << c.accountType;
    }
}

class Commands : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        lists::ClearListCommandHandlers();
        administration::RegisterCommands();
        WriteProfile("adm", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("caadmin"));
        admintest::TrustDemoCa("adm", *server);
        // The personalization token's library is there; no reader holds it.
        ProfileKey("adm").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
        doc = Open("adm");
    }
    void TearDown() override { lists::ClearListCommandHandlers(); }
    std::unique_ptr<lists::CFormListBase> Shown(lists::ListKind kind, const CRovOption* options = nullptr)
    {
        return admintest::ShownList(*doc, kind, options);
    }
    // The system administrator's session: the spaces are his to change (the
    // CA's administrator above works on operators' accounts).
    CRovDoc& Top()
    {
        if (!top) {
            WriteProfile("top", server->gw->Port(), BRIXAPI_LOGIN_FILES, &server->Cred("admin"));
            admintest::TrustDemoCa("top", *server);
            ProfileKey("top").WriteString(u"HSM", u"WorkPkcs11", Q(Pki().module));
            top = Open("top");
        }
        return *top;
    }
    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc, top;
};

} // namespace

// Each handler once on its list: the dialogs and sheets open for the
// selected object, the status changes reach the server and the row.
TEST_F(Commands, EachHandlerRunsOnce)
{
    const auto reject = [](QDialog&) { return QDialog::Rejected; };
    const struct {
        lists::ListKind kind;
        int id;
        int command;
        const char* dialog;  // null: a message box
        uint32_t message;
        const char* call;    // the remote call it makes, or null
        const char* status;  // what the row's status cell reads after, or null
    } cases[] = {
        {0x1009, 4, 1202, "CAccountSheet", 0, "AccountEditableAttrList", nullptr},
        {0x1009, 7, 1208, "CAccountSheet", 0, nullptr, nullptr},
        {0x1009, 10, 1203, nullptr, IDS_ACCOUNT_ACTIVATED, "ChangeAccountStatus", "Aktywne"},
        {0x1009, 10, 1204, nullptr, IDS_ACCOUNT_DISABLED, "ChangeAccountStatus", "Zablokowane"},
        {0x1009, 10, 1206, "CDlgPermAcc", 0, "GetAccountByID", nullptr},
        {0x100A, 101, 1221, "CAccountSheet", 0, "AccountPrivList", nullptr},
        {0x100A, 101, 1226, "CAccountSheet", 0, nullptr, nullptr},
        {0x100A, 102, 1223, nullptr, IDS_GROUP_ACTIVATED, "ChangeGroupStatus", "Aktywne"},
        {0x100A, 102, 1224, nullptr, IDS_GROUP_DISABLED, "ChangeGroupStatus", "Zablokowane"},
        {0x100A, 0, 1220, "CDlgNewGroup", 0, nullptr, nullptr},
        {0x100A, 102, 1222, "CDlgDeleteGroup", 0, "GetAccountByID", nullptr},
        {0x1008, 0, 1190, "CDlgNewRa", 0, nullptr, nullptr},
        {0x1008, 2, 1191, "CDlgModRa", 0, "GetRAByID", nullptr},
        {0x1008, 2, 1192, nullptr, IDS_RA_ACTIVATED, "ChangeRAStatus", "Aktywny"},
        {0x1008, 2, 1193, nullptr, IDS_RA_DISABLED, "ChangeRAStatus", "Zablokowany"},
        {0x1007, 0, 1424, "CDlgNewVspace", 0, nullptr, nullptr},
        {0x1007, 2, 1425, "CVspaceSheet", 0, "GetVspaceByID", nullptr},
        {0x1007, 2, 1429, "CVspaceSheet", 0, "GetVspaceByID", nullptr},
        {0x1007, 2, 1427, nullptr, IDS_VSPACE_DISABLED, "ChangeVSpaceStatus", "Zablokowana"},
        {0x1007, 2, 1426, nullptr, IDS_VSPACE_ACTIVATED, "ChangeVSpaceStatus", "Aktywna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        CRovDoc& session = c.kind == 0x1007 ? Top() : *doc;
        auto view = admintest::ShownList(session, c.kind);
        lists::CListViewCommands commands(*view, session);
        if (c.id)
            Select(*view, c.id);
        const int before = c.call ? server->gw->Calls(c.call) : 0;
        if (c.dialog) {
            script.Dialog(QString::fromLatin1(c.dialog), [&](QDialog& d) {
                if (auto* sheet = qobject_cast<CRovPropertySheet*>(&d))
                    sheet->SetActivePage(0);
                return reject(d);
            });
        } else {
            script.MessageBox(IDOK, FormatRes(c.message, c.id));
        }
        // The handler itself: the lists' rules read the demo data's statuses their own way.
        ASSERT_TRUE(commands.GetSelectedId() || !c.id);
        lists::ListCommandContext context{*view, session, commands, c.command};
        lists::ListCommandHandlers().at(c.command)(context);
        script.CheckDone();
        if (c.call) {
            EXPECT_EQ(server->gw->Calls(c.call), before + 1) << c.call;
        }
        // The status cell follows at once, without a new search.
        if (c.status) {
            const int column = static_cast<int>(view->Model().Columns().indexOf(QStringLiteral("Status")));
            EXPECT_EQ(view->Model().CellText(RowOf(*view, c.id), column).toString().toStdString(), c.status);
        }
    }
}

// Deleting a group: the confirmation, the removal and the row gone at once.
TEST_F(Commands, DeletedGroupLeavesTheList)
{
    auto view = Shown(0x100A);
    lists::CListViewCommands commands(*view, *doc);
    Select(*view, 102);
    const int rows = view->Model().rowCount();
    script.Dialog("CDlgDeleteGroup", [](QDialog& d) {
        const QString code = d.findChild<QLabel*>("codeText")->text();
        d.findChild<QLineEdit*>("codeEdit")->setText(code);
        d.findChild<QPushButton*>("okButton")->click();
        return d.result();
    });
    script.MessageBox(IDOK, FormatRes(IDS_GROUP_REMOVED, 102));
    commands.Commands().Run(1222);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("RemoveGroup"), 1);
    EXPECT_EQ(view->Model().rowCount(), rows - 1);
    EXPECT_EQ(RowOf(*view, 102), -1);
}

// The account's certificate to a file: offered as "account_cert_N"; an
// account without one leaves no file.
TEST_F(Commands, AccountCertificateExport)
{
    auto view = Shown(0x1009);
    lists::CListViewCommands commands(*view, *doc);
    Select(*view, 4);
    const QString path = QDir(QString::fromStdString(scratch.dir())).filePath(QStringLiteral("account_cert_4.cer"));
    script.SaveFile(path);
    script.MessageBox(IDOK);
    script.MessageBox(IDOK, LoadResString(IDS_CERT_NOT_FETCHED).value_or(QString()));
    lists::ListCommandContext context{*view, *doc, commands, 1211};
    lists::ListCommandHandlers().at(1211)(context);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("AccountCertExport"), 1);
    EXPECT_FALSE(QFile::exists(path));
    const auto seen = script.Seen();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().text, LoadResString(IDS_ACCOUNT_CERT_SAVE_TITLE).value_or(QString()));
}

// Checked accounts change together: one already active is counted apart,
// and only the changed one's row takes the new status.
TEST_F(Commands, CheckedAccountsActivatedTogether)
{
    CRovOption options = SessionOptions();
    options.SetShowListCheckBox(true);
    auto view = Shown(0x1009, &options);
    lists::CListViewCommands commands(*view, *doc);
    for (int id : {4, 10})
        view->Model().SetChecked(RowOf(*view, id), true);
    script.MessageBox(IDOK, FormatRes(IDS_ACCOUNTS_ACTIVATED_ERRORS, 1, 0, 1));
    lists::ListCommandContext context{*view, *doc, commands, 1203};
    lists::ListCommandHandlers().at(1203)(context);
    script.CheckDone();
    EXPECT_EQ(server->gw->Calls("ChangeAccountStatus"), 2);
    EXPECT_EQ(script.Seen().back().type & 0xF0u, static_cast<uint32_t>(MB_ICONWARNING));
    const int column = static_cast<int>(view->Model().Columns().indexOf(QStringLiteral("Status")));
    EXPECT_EQ(view->Model().CellText(RowOf(*view, 10), column).toString().toStdString(), "Aktywne");
}

// The CA list's commands: an empty new CA, a new one copied from the
// selected CA without its name, and the selected CA's change.
TEST_F(Commands, CaCommandsOpenTheirDialogs)
{
    auto view = Shown(0x1001);
    lists::CListViewCommands commands(*view, *doc);
    Select(*view, 1);
    ASSERT_TRUE(commands.GetSelectedId());
    const struct {
        int command;
        const char* dialog;
        QString name;
        bool typeChosen;
    } cases[] = {{1440, "CDlgNewCa", {}, false}, {1443, "CDlgNewCa", {}, true}, {1442, "CDlgModCa", "Demo CA", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        script.Dialog(QString::fromLatin1(c.dialog), [&](QDialog& d) {
            EXPECT_EQ(d.findChild<QLineEdit*>("nameEdit")->text(), c.name);
            EXPECT_EQ(d.findChild<QComboBox*>("typeCombo")->currentIndex() >= 0, c.typeChosen);
            return static_cast<int>(QDialog::Rejected);
        });
        lists::ListCommandContext context{*view, *doc, commands, c.command};
        lists::ListCommandHandlers().at(c.command)(context);
        script.CheckDone();
    }
    EXPECT_EQ(server->gw->Calls("GetCaByID"), 2);
}

// The account certificate commands on one account: a key and certificate in
// a PKCS#12 file; a certificate from a PKCS#10 file; onto the card only
// beside its key.
TEST_F(Commands, AccountCertificateCommands)
{
    auto view = Shown(0x1009);
    lists::CListViewCommands commands(*view, *doc);
    const auto run = [&](int command) {
        lists::ListCommandContext context{*view, *doc, commands, command};
        lists::ListCommandHandlers().at(command)(context);
        script.CheckDone();
    };
    const auto text = [](uint32_t id) { return LoadResString(id).value_or(QString()); };
    Select(*view, 1);
    script.MessageBox(IDOK, text(IDS_ACCOUNT_TYPE_NOT_PERSONALIZED));
    run(1209);

    Select(*view, 4);
    script.MessageBox(IDNO, text(IDS_P12_GENERATE_QUESTION));
    run(1214);
    const QString p12 = QDir(QString::fromStdString(scratch.dir())).filePath(QStringLiteral("konto.pfx"));
    script.MessageBox(IDYES).SaveFile(p12).Dialog("CDlgInputP12Pass", admintest::TypeP12Password("Haslo-2026!"));
    script.MessageBox(IDOK, text(IDS_P12_DONE));
    run(1214);
    std::string out, err;
    ASSERT_EQ(testpki::Run({"openssl", "pkcs12", "-info", "-in", p12.toStdString(), "-passin", "pass:Haslo-2026!",
                            "-nokeys"},
                           &out, &err),
              0)
        << err;
    EXPECT_NE(out.find("friendlyName: TARNEL_ACCOUNT"), std::string::npos) << out;

    const std::string request = scratch("konto.p10");
    ASSERT_EQ(testpki::Run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", scratch("konto.key"),
                            "-subj", "/CN=Olga Operator", "-out", request},
                           &out, &err),
              0)
        << err;
    script.OpenFile(QString::fromStdString(request)).MessageBox(IDOK, text(IDS_P10_CERT_CREATED));
    run(1209);
    EXPECT_EQ(server->gw->Calls("CreateAccountCert"), 2);

    // The key of that certificate is on no card in a reader.
    script.MessageBox(IDOK, QStringLiteral("Do czytnika")).MessageBox(IDOK, text(IDS_USER_CERT_NOT_WRITTEN));
    run(1210);
    script.MessageBox(IDCANCEL, QStringLiteral("Do czytnika"));
    run(1210);
    // A certificate the server sends over the input bound is told as too large.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(scratch("server.db").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 60000);
        const std::string grow =
            "UPDATE account_certs SET der = zeroblob(" + std::to_string(kMaxInputFileBytes + 1) + ")";
        const int rc = sqlite3_exec(db, grow.c_str(), nullptr, nullptr, nullptr);
        const int changed = sqlite3_changes(db);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
        ASSERT_GE(changed, 1);
    }
    script.MessageBox(IDOK, QStringLiteral("/account.cer jest zbyt duży."), MB_OK | MB_ICONERROR);
    run(1210);

    script.Dialog("CDlgNewAccountExt", [](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    run(1200);
    // The advanced creation asked for opens the classic dialog.
    script.Dialog("CDlgNewAccountExt", [](QDialog&) { return 1201; });
    script.Dialog("CDlgNewAccount", [](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    run(1201);
}
