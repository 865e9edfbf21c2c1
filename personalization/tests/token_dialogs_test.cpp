// The token dialogs against the demo server: each shows what the server
// holds, offers the status changes the token's status allows, and the
// server itself refuses what a role or a status does not allow.
#include "SessionFixture.h"

#include "AdminSession.h"

#include "personalization/DlgTokenCert.h"
#include "personalization/DlgTokenDist.h"
#include "personalization/DlgTokenEdition.h"
#include "personalization/DlgTokenObject.h"
#include "personalization/DlgTokenPins.h"
#include "personalization/DlgTokenUnique.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "gui/ControlHelpers.h"
#include "gui/Language.h"
#include "gui/SortedListCtrl.h"
#include "gui_test/Shots.h"
#include "remote/BrixFunctions.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <fstream>
#include <sstream>

using namespace sessiontest;
using namespace personalization;

namespace {

// Fixture for the dialog tests. Each test calls OpenAs first, because doc stays null until then,
// and builds its dialogs on doc.get(). A message box or modal dialog that a step will raise is
// scripted before that step runs, and CheckDone afterwards confirms that the scripted answers were
// used up.
class TokenDialogs : public ServerTest {
protected:
    // Logs in under the role named by who and leaves the open session in doc. The role decides
    // what the server permits, while each dialog's own read-only flag is passed separately by the
    // test.
    void OpenAs(const char* who)
    {
        const bool admin = std::string(who) == "admin";
        WriteProfile("tokens", server->gw->Port(), BRIXAPI_LOGIN_FILES,
                     std::string(who) == "operator" ? nullptr : &server->Cred(who));
        // Registered before Open, so that a message raised while the session opens is already
        // expected. The matching wait can only come after Open.
        if (admin)
            ExpectWorkTokenMessage(script);
        doc = Open("tokens");
        if (admin)
            AwaitWorkTokenMessage(script);
    }
    // Saves the window in Polish, then made anew in English.
    template <class Make>
    void Shots(const char* name, Make make)
    {
        // The language is set before make() runs, so the window is built with that language's
        // texts instead of being retranslated. Handling pending events before the grab lets layout
        // and painting catch up.
        for (const uint16_t language : {kLangPolish, kLangEnglish}) {
            gui::SetUiLanguage(language);
            auto window = make();
            window->show();
            QCoreApplication::processEvents();
            gui_test::SaveShot(window->grab(), (QByteArray(name) + (language == kLangPolish ? "_pl" : "_en")).constData());
        }
        // Back to Polish, since the text checks in the other tests compare Polish strings.
        gui::SetUiLanguage(kLangPolish);
    }
    // What the store file holds, to look for secrets kept in the clear.
    std::string StoredBytes()
    {
        std::string bytes;
        // With SQLite's write-ahead logging, recent commits may exist only in the -wal file next
        // to the database, so both are read. A file that cannot be opened adds nothing to the
        // result, which is why the caller must check that the result is not empty.
        for (const char* suffix : {"", "-wal"}) {
            std::ifstream in(scratch("server.db") + suffix, std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            bytes += s.str();
        }
        return bytes;
    }

    gui_test::Script script;
    std::unique_ptr<CRovDoc> doc;
};

// Takes the displayed text of one column in the model's row order, so comparisons check the order
// of rows as well as their content.
QStringList Column(CSortedListCtrl* list, int column)
{
    QStringList cells;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        cells << list->model()->index(row, column).data().toString();
    return cells;
}

// Makes the row both current and selected, replacing any earlier selection, as a click would.
// Buttons and commands that depend on a chosen row can then be checked.
void Select(CSortedListCtrl* list, int row)
{
    list->selectionModel()->setCurrentIndex(list->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString Text(QWidget* window, int id)
{
    return gui::ctrl<QLabel>(window, id)->text();
}

bool ButtonOn(QWidget* window, int id)
{
    return gui::ctrl<QPushButton>(window, id)->isEnabled();
}

// Keeps the order in which the ids were asked, so an expected list must follow that order too.
// Asking for 1331 to 1336 with 1331, 1334 and 1335 enabled gives {1331, 1334, 1335}.
std::vector<int> EnabledOf(gui::CCmdTarget& target, std::initializer_list<int> ids)
{
    std::vector<int> on;
    for (int id : ids)
        if (IsCommandEnabled(target, id))
            on.push_back(id);
    return on;
}

} // namespace

// Follows one subscriber's token from personalised to blocked, checking which commands are offered
// before and after. The dialog's second argument is its read-only flag and the third the
// subscriber's id.
TEST_F(TokenDialogs, SubscriberObjectsShowTheServersListsAndTheCardsStatusChanges)
{
    OpenAs("operator");
    CDlgTokenObject dlg(doc.get(), false, 1, nullptr);
    dlg.show();
    auto* requests = gui::ctrl<CSortedListCtrl>(&dlg, 10113);
    auto* certs = gui::ctrl<CSortedListCtrl>(&dlg, 10111);
    auto* tokens = gui::ctrl<CSortedListCtrl>(&dlg, 10116);
    EXPECT_EQ(Column(requests, 0), QStringList({"2"}));
    EXPECT_EQ(Column(certs, 0), QStringList({"1"}));
    EXPECT_EQ(Column(tokens, 0), QStringList({"1"}));
    EXPECT_EQ(Column(tokens, 1), QStringList({"0001-0001"}));
    // Nothing is selected yet, so the buttons that act on a row must all be off.
    for (int id : {30013, 30014, 1294, 1295, 1291, 1290, 1296, 1297, 1299, 10132, 10118, 10112, 10119})
        EXPECT_FALSE(ButtonOn(&dlg, id)) << id;
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 10121)->isVisible());
    EXPECT_FALSE(gui::ctrl<QPushButton>(&dlg, 10123)->isVisible());

    Select(tokens, 0);
    EXPECT_EQ(Text(&dlg, 10126), QStringLiteral("0001-0001"));
    EXPECT_EQ(Text(&dlg, 10122), QStringLiteral("Spersonalizowany"));
    // A personalised token can be blocked (1332) but not unblocked, so 1331 is missing. After the
    // block below the two swap places, and 1333 is no longer offered either.
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1331, 1332, 1333, 1334, 1335, 1336}), (std::vector<int>{1332, 1333, 1334, 1335}));
    // The test takes ownership of the built menu. It has six entries although only four of the six
    // commands just checked are enabled.
    std::unique_ptr<QMenu> menu(dlg.BuildMenu(3));
    EXPECT_EQ(menu->actions().size(), 6);

    // The answer has to be scripted first, because the command raises its message box before
    // OnCmdMsg returns.
    script.MessageBox(IDOK, QStringLiteral("Token o ID = 1 został zablokowany."));
    ASSERT_TRUE(dlg.Commands().OnCmdMsg(1332));
    script.CheckDone();
    EXPECT_EQ(Column(tokens, 2), QStringList({"Zablokowany"}));
    // The reload took the selection: nothing more is offered until a row is chosen again.
    EXPECT_TRUE(EnabledOf(dlg.Commands(), {1331, 1332, 1333, 1334, 1335, 1336}).empty());
    Select(tokens, 0);
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1331, 1332, 1333, 1334, 1335, 1336}), (std::vector<int>{1331, 1334, 1335}));

    Select(certs, 0);
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1294, 1295, 1291, 1290, 1296, 1297, 1299}),
              (std::vector<int>{1294, 1295, 1291, 1290, 1296}));
    Select(requests, 0);
    EXPECT_TRUE(ButtonOn(&dlg, 30013) && ButtonOn(&dlg, 30014));
}

// Each subscriber used here has a single certificate in a different state. The first four commands
// are offered in all three cases and only the last differs: 1296 for status 53, 1297 for 56 and
// 1299 for 57.
TEST_F(TokenDialogs, ACertificatesStatusDecidesRevocationCancellationOrRepair)
{
    OpenAs("operator");
    struct Case {
        int client;
        // Only labels a failure. The test does not compare it with the certificate, so it has to
        // be kept in step with the demo data by hand.
        int status;
        std::vector<int> offered;
    } cases[] = {
        {1, 53, {1294, 1295, 1291, 1290, 1296}},
        {2, 56, {1294, 1295, 1291, 1290, 1297}},
        {3, 57, {1294, 1295, 1291, 1290, 1299}},
    };
    for (const Case& c : cases) {
        CDlgTokenObject dlg(doc.get(), false, c.client, nullptr);
        dlg.show();
        auto* certs = gui::ctrl<CSortedListCtrl>(&dlg, 10111);
        // Stops the test here if the row is missing, since the selection and the checks after it
        // rely on exactly one certificate.
        ASSERT_EQ(certs->model()->rowCount(), 1) << c.client;
        Select(certs, 0);
        EXPECT_EQ(EnabledOf(dlg.Commands(), {1294, 1295, 1291, 1290, 1296, 1297, 1299}), c.offered) << c.status;
    }
}

// Checks the restriction twice: first through a dialog opened read-only, then by calling the
// server functions directly with the auditor's session.
TEST_F(TokenDialogs, AnAuditorOnlyLooksAndTheServerRefusesHisChanges)
{
    OpenAs("auditor");
    CDlgTokenObject dlg(doc.get(), true, 1, nullptr);
    dlg.show();
    auto* tokens = gui::ctrl<CSortedListCtrl>(&dlg, 10116);
    auto* certs = gui::ctrl<CSortedListCtrl>(&dlg, 10111);
    ASSERT_EQ(tokens->model()->rowCount(), 1);
    Select(tokens, 0);
    Select(certs, 0);
    EXPECT_TRUE(ButtonOn(&dlg, 10132) && ButtonOn(&dlg, 10112));
    EXPECT_FALSE(ButtonOn(&dlg, 10118) || ButtonOn(&dlg, 10119));
    EXPECT_TRUE(Text(&dlg, 10126).isEmpty());
    // Only 1294 and 1295 survive read-only mode, even with both a token and a certificate
    // selected. No token status command does.
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1294, 1295, 1291, 1290, 1296, 1331, 1332, 1333, 1334, 1335, 1336}),
              (std::vector<int>{1294, 1295}));

    // Not only the window: the server itself refuses the auditor.
    const BrixHandles h = doc->GetHandles();
    // The operator's same change of token 1 to status 75 returns 0 in the status test below, so
    // the 54 here comes from the role and not from the token's status.
    EXPECT_EQ(brix_ChangeTokenUniqueStatus(h.connection, h.userContext, h.sessionContext, 1, 75), 54);
    int32_t record = 0;
    EXPECT_EQ(brix_AddTokenUniqueDist(h.connection, h.userContext, h.sessionContext, 1, 1, u"", &record), 54);
    CDynBuff codes, unlock;
    int32_t count = 0, edition = 0;
    // This box is raised by the call itself, with no dialog involved, so it needs a scripted
    // answer as well.
    script.MessageBox(IDOK, QStringLiteral("Brak uprawnień do pobranie kodów edycji"));
    EXPECT_EQ(brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, 1,
                                           reinterpret_cast<char16_t**>(codes.GetDataRef()), &count, &edition,
                                           reinterpret_cast<char16_t**>(unlock.GetDataRef())),
              54);
    script.CheckDone();
}

// Calls the server functions directly, so the result does not depend on which commands a dialog
// would enable.
TEST_F(TokenDialogs, TheServerChangesATokensStatusOnlyAlongTheAllowedWays)
{
    OpenAs("operator");
    const BrixHandles h = doc->GetHandles();
    using Change = int (*)(brixapi_t*, uint32_t, uint32_t, int, int);
    // The steps run in one session and build on each other, so their order matters. A refused
    // change must leave the status as it was: token 1 is refused 79 while issued, and the next
    // step can still take it to 78, from where 79 is accepted.
    struct Step {
        Change change;
        // The result is the call's return value: 0 for an accepted change and 41 for a refused
        // one. Token 99 gets the same 41. Ids are separate for each kind of token, so the MIFARE
        // steps on token 1 are unaffected by the destroyed token 1 above them.
        int token, status, result;
    } steps[] = {
        {brix_ChangeTokenUniqueStatus, 1, 75, 0},  // issued -> blocked
        {brix_ChangeTokenUniqueStatus, 1, 75, 41}, // blocked -> blocked
        {brix_ChangeTokenUniqueStatus, 1, 73, 0},  // blocked -> issued
        {brix_ChangeTokenUniqueStatus, 1, 79, 41}, // issued -> destroyed
        {brix_ChangeTokenUniqueStatus, 1, 78, 0},  // issued -> damaged
        {brix_ChangeTokenUniqueStatus, 1, 79, 0},  // damaged -> destroyed
        {brix_ChangeTokenUniqueStatus, 1, 73, 41}, // destroyed stays so
        {brix_ChangeTokenUniqueStatus, 99, 73, 41},
        {brix_ChangeTokenStatus, 2, 73, 0},        // new chip -> issued
        {brix_ChangeTokenStatus, 2, 88, 0},
        {brix_ChangeTokenStatus, 2, 75, 41},       // initialised -> blocked
        {brix_ChangeTokenMifareStatus, 1, 77, 0},
        {brix_ChangeTokenMifareStatus, 1, 78, 41}, // lost -> damaged
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.change(h.connection, h.userContext, h.sessionContext, s.token, s.status), s.result)
            << s.token << " -> " << s.status;
}

// Marks a chip as lost through the dialog, then tries a change that its new status forbids.
TEST_F(TokenDialogs, TheEditionsOfAChipAndItsStatusMenu)
{
    OpenAs("operator");
    CDlgTokenEdition dlg(doc.get(), false, 1, nullptr);
    dlg.show();
    EXPECT_EQ(Text(&dlg, 22950), QStringLiteral("1"));
    EXPECT_EQ(Text(&dlg, 22956), QStringLiteral("Spersonalizowany"));
    EXPECT_EQ(Text(&dlg, 22957), QStringLiteral("CHIP-0001"));
    EXPECT_EQ(Text(&dlg, 22958), QStringLiteral("Karta demonstracyjna"));
    auto* list = gui::ctrl<CSortedListCtrl>(&dlg, 22955);
    EXPECT_EQ(Column(list, 0), QStringList({"1", "2"}));
    EXPECT_FALSE(ButtonOn(&dlg, 29312) || ButtonOn(&dlg, 22952) || ButtonOn(&dlg, 22953));
    // Row 1 is edition 2. The three buttons checked as off above need a chosen edition.
    Select(list, 1);
    EXPECT_TRUE(ButtonOn(&dlg, 29312) && ButtonOn(&dlg, 22952) && ButtonOn(&dlg, 22953));
    std::unique_ptr<QMenu> menu(dlg.BuildMenu(true));
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1351, 1352, 1353, 1354, 1355, 1356, 22951, 22953}),
              (std::vector<int>{1352, 1353, 1354, 1355, 22951, 22953}));

    script.MessageBox(IDOK, QStringLiteral("Zmiana statusu tokena o ID = 1 na Zagubiony została wykonana."));
    ASSERT_TRUE(dlg.Commands().OnCmdMsg(1354));
    script.CheckDone();
    EXPECT_EQ(Text(&dlg, 22956), QStringLiteral("Zagubiony"));
    // The server refuses what the new status does not allow.
    script.MessageBox(IDOK, QStringLiteral("Token o ID = 1 nie został zastrzeżony."));
    // For a lost chip only 1351 and 1352 are offered, as the last check shows, but OnCmdMsg still
    // carries out 1353, and so the server's refusal can be seen. The true return means the command
    // was handled, not that the change succeeded, and the status label has to stay as it was.
    ASSERT_TRUE(dlg.Commands().OnCmdMsg(1353));
    script.CheckDone();
    EXPECT_EQ(Text(&dlg, 22956), QStringLiteral("Zagubiony"));
    menu.reset(dlg.BuildMenu(false));
    Select(list, 0);
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1351, 1352, 1353, 1354, 1355, 1356}), (std::vector<int>{1351, 1352}));
}

// A row is selected and the menu built as in the operator's test, so the missing commands come
// from read-only mode and not from a missing selection.
TEST_F(TokenDialogs, InReadOnlyModeTheEditionsOfferNoStatusChange)
{
    OpenAs("auditor");
    CDlgTokenEdition dlg(doc.get(), true, 1, nullptr);
    dlg.show();
    Select(gui::ctrl<CSortedListCtrl>(&dlg, 22955), 0);
    EXPECT_TRUE(ButtonOn(&dlg, 29312) && ButtonOn(&dlg, 22953));
    EXPECT_FALSE(ButtonOn(&dlg, 22952));
    std::unique_ptr<QMenu> menu(dlg.BuildMenu(true));
    EXPECT_TRUE(EnabledOf(dlg.Commands(), {1351, 1352, 1353, 1354, 1355, 1356}).empty());
}

// The third argument is the edition whose certificates are listed. Button 1298 works without a
// selection, whereas the others checked here need a row.
TEST_F(TokenDialogs, TheCertificatesOfAnEdition)
{
    OpenAs("operator");
    CDlgTokenCert dlg(doc.get(), false, 2, nullptr);
    dlg.show();
    auto* list = gui::ctrl<CSortedListCtrl>(&dlg, 10150);
    EXPECT_EQ(Column(list, 0), QStringList({"2"}));
    EXPECT_EQ(Column(list, 1), QStringList({"Ważny"}));
    EXPECT_TRUE(ButtonOn(&dlg, 1298));
    EXPECT_FALSE(ButtonOn(&dlg, 1302) || ButtonOn(&dlg, 1294));
    Select(list, 0);
    for (int id : {1294, 1295, 1291, 1290, 1296, 1302})
        EXPECT_TRUE(ButtonOn(&dlg, id)) << id;
    for (int id : {1297, 1299})
        EXPECT_FALSE(ButtonOn(&dlg, id)) << id;

    // The entry's hash names the certificate itself.
    script.MessageBox(IDOK, QStringLiteral("Licznik prób odnowień certyfikatu został wyzerowany."));
    ASSERT_TRUE(dlg.Commands().OnCmdMsg(1302));
    script.CheckDone();

    CDlgTokenCert readOnly(doc.get(), true, 2, nullptr);
    readOnly.show();
    Select(gui::ctrl<CSortedListCtrl>(&readOnly, 10150), 0);
    // Includes 1298, which was on without any selection in the editable dialog, so read-only mode
    // has to switch it off by itself.
    for (int id : {1291, 1290, 1296, 1297, 1299, 1298, 1302})
        EXPECT_FALSE(ButtonOn(&readOnly, id)) << id;
    EXPECT_TRUE(ButtonOn(&readOnly, 1294) && ButtonOn(&readOnly, 1295));
}

// Fetches the codes from the server first and uses them as the expected values, so no code is
// written into the test. The dialog must show them, and the store must not contain them.
TEST_F(TokenDialogs, TheCodesOfTheLastEditionAreShownAndKeptSealed)
{
    OpenAs("operator");
    const BrixHandles h = doc->GetHandles();
    CDynBuff codes, unlock;
    int32_t count = 0, edition = 0;
    ASSERT_EQ(brix_GetLastTokenEditionPins(h.connection, h.userContext, h.sessionContext, 1,
                                           reinterpret_cast<char16_t**>(codes.GetDataRef()), &count, &edition,
                                           reinterpret_cast<char16_t**>(unlock.GetDataRef())),
              0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edition, 2);
    // The fields of a record are separated by the character 0x1F. With a count of 1 the whole text
    // is one record of three fields.
    const QStringList fields = ListTextView(codes).toString().split(QChar(0x1F));
    ASSERT_EQ(fields.size(), 3);
    const QString unlockCode = ListTextView(unlock).toString();

    CDlgTokenPins dlg(doc.get(), 1, nullptr);
    dlg.show();
    auto* list = gui::ctrl<CSortedListCtrl>(&dlg, 29361);
    EXPECT_EQ(Column(list, 0), QStringList({fields[0]}));
    // The dialog shows the last two fields in swapped order: field 2 in column 1 and field 1 in
    // column 2.
    EXPECT_EQ(Column(list, 1), QStringList({fields[2]}));
    EXPECT_EQ(Column(list, 2), QStringList({fields[1]}));
    EXPECT_EQ(Text(&dlg, 29370), unlockCode);

    // Neither the codes nor the unlock code are in the server's store as they are.
    const std::string stored = StoredBytes();
    // Without this check an unreadable store would pass the search below, as nothing is found in
    // an empty string. An empty code would fail instead, because an empty string is found at
    // position 0.
    ASSERT_FALSE(stored.empty());
    for (const QString& secret : {fields[1], fields[2], unlockCode})
        EXPECT_EQ(stored.find(secret.toStdString()), std::string::npos);

    // A chip without codes: the list is empty and says so.
    script.MessageBox(IDOK, QStringLiteral("Lista PINów jest pusta."));
    CDlgTokenPins none(doc.get(), 3, nullptr);
    none.show();
    script.CheckDone();
}

TEST_F(TokenDialogs, TheDistributionStatusIsChosenFromWhatMayFollow)
{
    OpenAs("operator");
    CDlgTokenDist dlg(7, 0, doc.get(), nullptr);
    // The handler runs once DoModal opens the dialog. It presses OK twice: first with nothing
    // chosen, which must raise a message and leave the dialog open, then with a status and a
    // description filled in.
    script.Dialog(QStringLiteral("CDlgTokenDist"), [](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Status dystrybucji karty [7]"));
        auto* combo = gui::ctrl<QComboBox>(&d, 28901);
        EXPECT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentIndex(), -1);
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        combo->setCurrentIndex(1);
        gui::ctrl<QPlainTextEdit>(&d, 28902)->setPlainText(QStringLiteral("Wysłana kurierem"));
        QTest::mouseClick(gui::ctrl<QPushButton>(&d, IDOK), Qt::LeftButton);
        // Passes on the result set by the second OK, so the Accepted checked below comes from the
        // dialog and not from the script.
        return d.result();
    });
    script.MessageBox(IDOK, QStringLiteral("Brak wybranego statusu dystrybucji karty"));
    ASSERT_EQ(dlg.DoModal(), QDialog::Accepted);
    script.CheckDone();
    // The stored value is the status code, not the position in the list: index 1 stands for status
    // 3.
    EXPECT_EQ(dlg.m_nStatus, 3);
    EXPECT_EQ(dlg.m_strDescription, QStringLiteral("Wysłana kurierem"));
}

// Compares nothing itself and only saves pictures for a person to look at. Where the interesting
// state needs a chosen row, the maker shows the window and selects one before handing it over.
TEST_F(TokenDialogs, LookRightInPolishAndEnglish)
{
    OpenAs("operator");
    Shots("token_objects", [&] {
        auto d = std::make_unique<CDlgTokenObject>(doc.get(), false, 1, nullptr);
        d->show();
        Select(gui::ctrl<CSortedListCtrl>(d.get(), 10116), 0);
        return d;
    });
    Shots("token_certs", [&] { return std::make_unique<CDlgTokenCert>(doc.get(), false, 2, nullptr); });
    Shots("token_editions", [&] { return std::make_unique<CDlgTokenEdition>(doc.get(), false, 1, nullptr); });
    Shots("token_pins", [&] { return std::make_unique<CDlgTokenPins>(doc.get(), 1, nullptr); });
    Shots("token_dist", [&] { return std::make_unique<CDlgTokenDist>(1, 0, doc.get(), nullptr); });
    Shots("token_contents", [&] {
        auto d = std::make_unique<CDlgTokenUnique>(doc.get(), false, 1, 3, nullptr);
        d->show();
        Select(gui::ctrl<CSortedListCtrl>(d.get(), 23501), 1);
        return d;
    });
}

// The fourth argument is the card's distribution status: 3 is shown as a text, while the -1 used
// at the end hides that label.
TEST_F(TokenDialogs, TheContentsOfACardAndItsChipEditions)
{
    OpenAs("operator");
    CDlgTokenUnique dlg(doc.get(), false, 1, 3, nullptr);
    dlg.show();
    EXPECT_EQ(Text(&dlg, 23511), QStringLiteral("0001-0001"));
    EXPECT_EQ(Text(&dlg, 23513), QStringLiteral("Spersonalizowany"));
    EXPECT_TRUE(gui::ctrl<QLabel>(&dlg, 23523)->isVisible());
    EXPECT_EQ(Text(&dlg, 23523), QStringLiteral("Wydany subskrybentowi"));
    auto* chips = gui::ctrl<CSortedListCtrl>(&dlg, 23501);
    EXPECT_EQ(Column(chips, 0), QStringList({"1", "2"}));
    for (int id : {23502, 23503, 23504, 23514, 23521, 23529, 23515, 23506, 23505, 23516})
        EXPECT_FALSE(ButtonOn(&dlg, id)) << id;

    Select(chips, 1);
    for (int id : {23502, 23503, 23504, 23514, 23521, 23529})
        EXPECT_TRUE(ButtonOn(&dlg, id)) << id;
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1351, 1352, 1353, 1354, 1355, 1356}), (std::vector<int>{1352, 1353, 1354, 1355}));

    // Three commands in a row, each scripted just before it is sent. The handlers look into the
    // nested dialogs while these are open, and a single CheckDone covers all three.
    script.MessageBox(IDOK, QStringLiteral("Blokada licznika została usunięta."));
    dlg.Commands().OnCmdMsg(23529);
    script.Dialog(QStringLiteral("CDlgTokenPins"), [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<CSortedListCtrl>(&d, 29361)->model()->rowCount(), 1);
        return QDialog::Accepted;
    });
    dlg.Commands().OnCmdMsg(23521);
    script.Dialog(QStringLiteral("CDlgTokenCert"), [](QDialog& d) {
        EXPECT_EQ(gui::ctrl<CSortedListCtrl>(&d, 10150)->model()->rowCount(), 1);
        return QDialog::Accepted;
    });
    dlg.Commands().OnCmdMsg(23502);
    script.CheckDone();

    // Damaged, then destroyed: the chip token itself changes, the MIFARE
    // token keeps its status.
    script.MessageBox(IDOK, QStringLiteral("Zmiana statusu tokena o ID = 1 na Uszkodzony została wykonana."));
    dlg.Commands().OnCmdMsg(1355);
    script.CheckDone();
    // The row is chosen again after the change before asking what is offered. Destroying (1356) is
    // now possible, which it was not while the chip was personalised, in line with the server's
    // damaged-to-destroyed step.
    Select(chips, 1);
    EXPECT_EQ(EnabledOf(dlg.Commands(), {1351, 1352, 1353, 1354, 1355, 1356}), (std::vector<int>{1351, 1356}));
    script.MessageBox(IDOK, QStringLiteral("Zmiana statusu tokena o ID = 1 na Zniszczony została wykonana."));
    dlg.Commands().OnCmdMsg(1356);
    script.CheckDone();
    const BrixHandles h = doc->GetHandles();
    int32_t status = 0;
    CDynBuff properties, mifareProperties;
    ASSERT_EQ(brix_TokenInfo(h.connection, h.userContext, h.sessionContext, 1, &status,
                             reinterpret_cast<char16_t**>(properties.GetDataRef())),
              0);
    // Checked before the next call, which writes the MIFARE token's status into the same variable.
    // Both calls ask for id 1 but reach different tokens: the chip is at 79 and the MIFARE token
    // still at 73.
    EXPECT_EQ(status, 79);
    ASSERT_EQ(brix_TokenMifareInfo(h.connection, h.userContext, h.sessionContext, 1, &status,
                                   reinterpret_cast<char16_t**>(mifareProperties.GetDataRef())),
              0);
    EXPECT_EQ(status, 73);

    CDlgTokenUnique readOnly(doc.get(), true, 1, -1, nullptr);
    readOnly.show();
    EXPECT_FALSE(gui::ctrl<QLabel>(&readOnly, 23523)->isVisible());
    Select(gui::ctrl<CSortedListCtrl>(&readOnly, 23501), 0);
    EXPECT_TRUE(ButtonOn(&readOnly, 23502) && ButtonOn(&readOnly, 23504));
    for (int id : {23503, 23514, 23521, 23529})
        EXPECT_FALSE(ButtonOn(&readOnly, id)) << id;
    EXPECT_TRUE(EnabledOf(readOnly.Commands(), {1351, 1352, 1353, 1354, 1355, 1356}).empty());
}
