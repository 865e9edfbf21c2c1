// The token request pages against the demo server: the token request page,
// the certificate request content page of a token policy with two
// certificate configurations, the validity periods page and the binding of
// a central card request to a subscriber.
#include "SessionFixture.h"
#include "DialogKit.h"
#include "TokenPolicyData.h"

#include "requests/BatchValidity.h"
#include "requests/DlgReqToken.h"
#include "requests/DlgReqTokenPolicy.h"
#include "requests/DlgReqTokenTime.h"
#include "requests/DlgRequestClient.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core_test/InputFiles.h"
#include "gui/PropertyGrid.h"
#include "gui/PropertyGridItems.h"
#include "gui/PropertyGridModel.h"
#include "core/ResString.h"
#include "gui/Language.h"
#include "gui_test/Shots.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/SessionOptions.h"
#include "session/TokenModel.h"
#include "session/TokenPolicy.h"
#include "win/registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace sessiontest;
using requests::CDlgReqToken;
using requests::CDlgReqTokenBatchMain;
using requests::CDlgReqTokenPolicy;
using requests::CDlgReqTokenPolicyBatch;
using requests::CDlgReqTokenTime;
using requests::CDlgRequestClient;
using requests_test::Choose;
using requests_test::Ctrl;
using requests_test::Shots;

namespace {

// show() returns at once, unlike exec(), so the test can drive the page itself. The events are
// processed before visibility or contents are read.
void Show(QDialog& dlg)
{
    dlg.show();
    QCoreApplication::processEvents();
}

// One refusal after another: each change, then the button, then its message.
struct Refusal {
    // Runs while the page is open. Nothing is undone between steps, so each change adds to those
    // before it.
    std::function<void()> change;
    QString message;
};
// The steps must follow the order in which the page makes its checks, since each click is expected
// to stop at the first value still missing. An ASSERT in this helper leaves only the helper, and
// the calling test goes on.
void ExpectRefusals(gui_test::Script& script, QDialog& dlg, int button, const std::vector<Refusal>& steps)
{
    for (const auto& s : steps) {
        s.change();
        // Queued before the click because the message box opens, and has to be answered, within
        // it.
        script.MessageBox(IDOK, s.message);
        requests_test::Ctrl<QPushButton>(dlg, button)->click();
        script.CheckDone();
        ASSERT_TRUE(dlg.isVisible()) << s.message.toStdString();
    }
}

// A certificate ending one second after its key is refused, the page open.
void ExpectCertOutlastsKey(gui_test::Script& script, QDialog& page, vocabulary::IdReqInterface& b)
{
    // Midnight of the day after the key's last day: with a key ending on 10 March at 23:59:59, the
    // certificate ends on 11 March at 00:00:00, one second later. Date and time are separate
    // fields, so both are set. The callers change the configuration whose tab is not on display,
    // so the editors on screen do not hold its old period.
    b.m_certToDate = QDateTime(b.m_keyToDate.date().addDays(1), QTime(0, 0));
    b.m_certToTime = b.m_certToDate;
    script.MessageBox(IDOK, GetResString(IDS_TOKEN_CERT_OUTSIDE_KEY), MB_OK | MB_ICONERROR);
    requests_test::Ctrl<QPushButton>(page, 1)->click();
    script.CheckDone();
    EXPECT_TRUE(page.isVisible());
}

// Fixture for the pages: each test gets a server of its own on fresh demo data, an open session
// and subscriber 1 loaded through it. Derived fixtures change the data by overriding KeysArchived
// and ExtraData, which SetUp asks before the server starts. Choices that the pages remember live
// in the registry, outside the scratch directory, so they are deleted for every test.
class TokenPages : public ServerTest {
protected:
    // The order matters: the data set is made first, the server starts on it, the profile needs
    // the port of the running server, and the session opened from that profile is needed to load
    // the subscriber.
    void SetUp() override
    {
        ResetDictionaries();
        // Each case starts with nothing remembered by the pages.
        for (const char16_t* page : {u"CDlgReqToken", u"CDlgReqTokenBatchMain", u"CDlgReqTokenTime"})
            win::RegDeleteTree(win::HKEY_CURRENT_USER, std::u16string(u"Software\\Halvor\\Tarnel\\DATA\\") + page);
        std::filesystem::create_directory(scratch("data"));
        // The two virtual hooks may be called here because SetUp runs on the fully built fixture;
        // in a constructor the overrides would not be reached.
        const std::string data = requests_test::TokenDemoData(scratch("data"), KeysArchived(), ExtraData());
        server = std::make_unique<Server>(scratch("server.db"), data);
        WriteProfile("open", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("open");
        subscriber = std::make_unique<CUlvClient>(*doc, 0, 0, 1);
        subscriber->Load(1);
        // A failed load ends SetUp here, and the test framework then skips the test body.
        ASSERT_EQ(subscriber->GetResult(), 0);
    }
    // The session options are shared by the process, so a test must not leave its own behind for
    // the next one.
    void TearDown() override { SetSessionOptions(nullptr); }
    // Whether certificate policy 1 archives keys, as in the demo data set.
    virtual bool KeysArchived() const { return false; }
    // Lines of the demo data set that replace or add to it.
    virtual std::string ExtraData() const { return {}; }

    // The token request page gone through to Next with model and offset.
    std::unique_ptr<CDlgReqToken> NextWith(int model, const QString& days)
    {
        // The fourth argument opens the page as the first of its sequence, without a Back button.
        auto dlg = std::make_unique<CDlgReqToken>(false, subscriber.get(), doc.get(), true, nullptr);
        Show(*dlg);
        Choose(Ctrl<QComboBox>(*dlg, 23401), 1);
        Choose(Ctrl<QComboBox>(*dlg, 23402), model);
        Ctrl<QLineEdit>(*dlg, 23427)->setText(days);
        // Entry 3 of the unit list is days, so "2" becomes 172800 seconds.
        Ctrl<QComboBox>(*dlg, 23429)->setCurrentIndex(3);
        Ctrl<QPushButton>(*dlg, 12324)->click();
        // The page is returned even when Next was refused, so callers check result(). Those that
        // keep a reference to Data() must also keep this pointer alive.
        return dlg;
    }

    // Counts the rows of the server's object table that meet an SQL condition. It returns -1 when
    // the database cannot be opened or the query fails, which no real count can be.
    int Count(const std::string& where)
    {
        sqlite3* db = nullptr;
        int n = -1;
        // Read-only access leaves the running server's database untouched and does not create the
        // file if it is missing.
        if (sqlite3_open_v2(scratch("server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            const std::string sql = "SELECT count(*) FROM objects WHERE " + where;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
                n = sqlite3_column_int(s, 0);
            // The statement must go before the connection, since sqlite3_close refuses to close
            // one with statements left. Finalizing a null statement, after a failed prepare, does
            // nothing.
            sqlite3_finalize(s);
        }
        // Called after a failed open as well, because SQLite usually hands back a handle even
        // then; closing a null one does nothing.
        sqlite3_close(db);
        return n;
    }

    gui_test::Script script;
    // Members are destroyed in reverse order, so the subscriber, which was built on this document,
    // goes first. Keep the document declared before it.
    std::unique_ptr<CRovDoc> doc;
    std::unique_ptr<CUlvClient> subscriber;
};

} // namespace

TEST(TokenHandles, AHandleWithoutSlotIsNamedAndTheMapStaysAsItWas)
{
    // The keys count from 0 while handles count from 1. Handle 1 finds key 0 and slot 0; handle 2
    // finds key 1, whose -1 means that it has no slot.
    const std::map<int, int> map{{0, 0}, {1, -1}};
    const struct {
        std::vector<int32_t> certs, objects;
        bool refused, object;
        // The index is that of the handle that failed, so handle 2 gives 1. It is not looked at in
        // cases that are not refused.
        int index;
    } cases[] = {
        {{1}, {}, false, false, -1},
        {{1, 2}, {}, true, false, 1},
        {{1}, {2}, true, true, 1},
        {{3}, {}, true, false, 2}, // beyond the model's map
        {{}, {}, false, false, -1},
    };
    for (const auto& c : cases) {
        const auto unmapped = requests::FindUnmappedHandle(map, c.certs, c.objects);
        ASSERT_EQ(unmapped.has_value(), c.refused);
        if (unmapped) {
            EXPECT_EQ(unmapped->object, c.object);
            EXPECT_EQ(unmapped->index, c.index);
        }
    }
    // Handle 3 looks for key 2, which is absent. A lookup that inserted missing keys would leave
    // three entries here.
    EXPECT_EQ(map.size(), 2u);
}

TEST_F(TokenPages, NextChecksEachValueInTurnAndLeavesTheRecordForTheNextPages)
{
    // With false as the first argument and true as the fourth, this is the first page of a single
    // request, which is why Back is hidden below.
    CDlgReqToken dlg(false, subscriber.get(), doc.get(), true, nullptr);
    Show(dlg);
    auto* policies = Ctrl<QComboBox>(dlg, 23401);
    ASSERT_EQ(policies->count(), 1) << "the active policy of the subscriber's profile";
    EXPECT_EQ(policies->itemText(0), u"(ID:1) Legitymacja pracownicza");
    EXPECT_EQ(Ctrl<QComboBox>(dlg, 23402)->count(), 3);
    EXPECT_EQ(Ctrl<QComboBox>(dlg, 23404)->itemText(0), GetResString(IDS_TOKEN_FEED_MANUAL));
    EXPECT_FALSE(Ctrl<QPushButton>(dlg, 12323)->isVisible());
    EXPECT_FALSE(Ctrl<QCheckBox>(dlg, 23425)->isVisible()) << "advanced options are off";
    EXPECT_EQ(Ctrl<QLabel>(dlg, 23430)->text(), QString());

    // The steps give the order of the checks: policy, model, feed method, offset value, offset
    // unit, card printer and last the slots of the model's handles. Model 1 stops at the printer
    // check; model 3 passes it and then fails on certificate handle 1.
    ExpectRefusals(script, dlg, 12324, {
        {[] {}, GetResString(IDS_OPT_NO_PRINTER_TYPE)},
        {[&] { Choose(policies, 1); }, GetResString(IDS_REPORT_NO_TOKEN_MODEL)},
        {[&] { Choose(Ctrl<QComboBox>(dlg, 23402), 1); }, GetResString(IDS_TOKEN_NO_FEED_METHOD)},
        {[&] { Ctrl<QComboBox>(dlg, 23404)->setCurrentIndex(0); }, GetResString(IDS_TOKEN_NO_OFFSET_VALUE)},
        {[&] { Ctrl<QLineEdit>(dlg, 23427)->setText("1"); }, GetResString(IDS_TOKEN_NO_OFFSET_UNIT)},
        // A model that prints the card face needs a card printer; feeding by hand uses none.
        {[&] { Ctrl<QComboBox>(dlg, 23429)->setCurrentIndex(0); }, GetResString(IDS_MODEL_NEEDS_CARD_PRINTER)},
        {[&] { Choose(Ctrl<QComboBox>(dlg, 23402), 3); }, FormatRes(IDS_TOKEN_CERT_HANDLE_UNMAPPED, 1)},
    });
    // The offset was completed by the refused steps, so the label in seconds follows the entries
    // without a successful Next.
    EXPECT_EQ(Ctrl<QLabel>(dlg, 23430)->text(), u"31536000") << "one year";
    Ctrl<QLineEdit>(dlg, 23427)->setText("4");
    // Four times 365 days and one more make 1461 days of 86400 seconds.
    EXPECT_EQ(Ctrl<QLabel>(dlg, 23430)->text(), u"126230400") << "four years hold a leap day";

    Choose(Ctrl<QComboBox>(dlg, 23402), 2);
    Ctrl<QLineEdit>(dlg, 23427)->setText("2");
    // The unit changes from years to days, so the 2 now stands for 172800 seconds, the value
    // expected in the record.
    Ctrl<QComboBox>(dlg, 23429)->setCurrentIndex(3);
    Ctrl<QPushButton>(dlg, 12324)->click();
    // Next ends the page with a result of its own, so the caller can tell it from Back and Cancel.
    EXPECT_EQ(dlg.result(), requests::kPageNext);
    // The record belongs to the page; this reference is good only as long as dlg lives.
    const CDlgReqToken::DATA& d = dlg.Data();
    EXPECT_EQ(d.m_iCbxTokenPolicy, 1);
    EXPECT_EQ(d.m_iCbxTokenModel, 2);
    // The test chooses no card type: the page puts this value into the record itself.
    EXPECT_EQ(d.m_iCbxCardType, 1);
    EXPECT_EQ(d.m_offsetSeconds, 2 * 86400);
    EXPECT_EQ(d.m_offsetSpan.count(), 2 * 86400);
    EXPECT_EQ(d.m_certHandles, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(d.m_objectHandles.empty());
    // Handles 1 and 2 appear here under keys 0 and 1, the same shift by one that
    // FindUnmappedHandle works with.
    EXPECT_EQ(d.m_handleMap, (std::map<int, int>{{0, 0}, {1, 1}}));
    // Both pointers are used in the lines that follow, so a missing one has to end the test here.
    ASSERT_TRUE(d.m_model && d.m_policy);
    EXPECT_TRUE(d.m_model->HasMapBlock());
    EXPECT_EQ(d.m_policy->GetId(), 1);
    EXPECT_EQ(d.m_strClientText.isEmpty(), false);
    EXPECT_EQ(d.m_bBtnClearToken, 0);
    EXPECT_EQ(d.m_bBtnInitToken, 0);
}

// Certificate policy 1 archives keys, and the demo space has no key-archive
// certificate to give.
class TokenArchive : public TokenPages {
protected:
    void SetUp() override
    {
        TokenPages::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function. Without this
        // check the next line could use a server that was never created.
        if (!HasFatalFailure())
            server->demo->WithoutKaCertificate();
    }
    bool KeysArchived() const override { return true; }
};

TEST_F(TokenArchive, APolicyThatArchivesKeysNeedsTheSpacesKeyArchiveCertificate)
{
    CDlgReqToken dlg(false, subscriber.get(), doc.get(), true, nullptr);
    Show(dlg);
    Choose(Ctrl<QComboBox>(dlg, 23401), 1);
    // Choosing the policy raises no message yet; the missing certificate is told only when Next is
    // pressed.
    script.CheckDone();
    Choose(Ctrl<QComboBox>(dlg, 23402), 2);
    Ctrl<QLineEdit>(dlg, 23427)->setText("1");
    Ctrl<QComboBox>(dlg, 23429)->setCurrentIndex(3);
    script.MessageBox(IDOK, GetResString(IDS_TOKEN_NO_KA_CERT), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(dlg, 12324)->click();
    script.CheckDone();
    EXPECT_TRUE(dlg.isVisible());
}

// With the space's key-archive certificate the same request goes on.
class TokenArchiveWithCertificate : public TokenPages {
protected:
    bool KeysArchived() const override { return true; }
};

TEST_F(TokenArchiveWithCertificate, APolicyThatArchivesKeysGoesOnWithTheSpacesKeyArchiveCertificate)
{
    const auto dlg = NextWith(2, "1");
    script.CheckDone();
    EXPECT_EQ(dlg->result(), requests::kPageNext);
}

// Four pages are opened in turn, each showing what the one before it stored: 3 days after Next,
// still 3 after Back dropped a 5, and 7 after Cancel kept it.
TEST_F(TokenPages, NextAndCancelRememberTheChoicesBackDoesNot)
{
    auto first = NextWith(2, "3");
    ASSERT_EQ(first->result(), requests::kPageNext);

    // Back keeps nothing of what was changed.
    CDlgReqToken back(false, subscriber.get(), doc.get(), false, nullptr);
    // Opened with false as its fourth argument, this page has the Back button that is pressed
    // below.
    Show(back);
    EXPECT_EQ(Ctrl<QComboBox>(back, 23401)->currentData().toInt(), 1);
    EXPECT_EQ(Ctrl<QComboBox>(back, 23402)->currentData().toInt(), 2);
    EXPECT_EQ(Ctrl<QLineEdit>(back, 23427)->text(), u"3");
    // Three days of 86400 seconds: the label is worked out again from the remembered value and
    // unit.
    EXPECT_EQ(Ctrl<QLabel>(back, 23430)->text(), u"259200");
    Ctrl<QLineEdit>(back, 23427)->setText("5");
    Ctrl<QPushButton>(back, 12323)->click();
    EXPECT_EQ(back.result(), requests::kPageBack);

    CDlgReqToken cancel(false, subscriber.get(), doc.get(), true, nullptr);
    Show(cancel);
    // The 3 from Next is still there, so the 5 typed before Back was not stored.
    EXPECT_EQ(Ctrl<QLineEdit>(cancel, 23427)->text(), u"3");
    // Cancel discards the request but not the entry: the next page has to open with this 7.
    Ctrl<QLineEdit>(cancel, 23427)->setText("7");
    Ctrl<QPushButton>(cancel, 2)->click();
    EXPECT_EQ(cancel.result(), IDCANCEL);

    CDlgReqToken again(false, subscriber.get(), doc.get(), true, nullptr);
    Show(again);
    EXPECT_EQ(Ctrl<QLineEdit>(again, 23427)->text(), u"7");
}

// The country of every configuration that asks for one.
void SetCountries(CDlgReqTokenPolicy& page)
{
    // Writes into the page's data instead of the cells, so configurations whose tab is not on
    // display are filled as well. Items are taken by reference, since a copy would leave the page
    // unchanged, and get_if gives null for an item of another kind, which is then skipped.
    for (auto& b : page.Data().builders)
        for (auto& item : b->m_items)
            if (auto* rdn = std::get_if<vocabulary::CDlgRDN_DATA>(&item.value); rdn && rdn->attributeName == u"countryName")
                rdn->defaultValue = QStringLiteral("PL");
}

TEST_F(TokenPages, ContentOfTwoCertificateConfigurationsIsCheckedAndHandedOnWithUtcValidity)
{
    auto token = NextWith(2, "1");
    ASSERT_EQ(token->result(), requests::kPageNext);
    // The record lives in the first page, so token must outlive each use of d.
    const CDlgReqToken::DATA& d = token->Data();
    // Queued before the page is built, because loading the configurations raises this message
    // before Show returns.
    script.MessageBox(IDOK, FormatRes(IDS_TOKEN_UPDATED_ELEMENTS, 1), MB_OK | MB_ICONINFORMATION);
    CDlgReqTokenPolicy page(subscriber.get(), d.m_iCbxTokenPolicy, d.m_offsetSeconds, d.m_offsetSpan,
                            d.m_strClientText, doc.get(), nullptr);
    Show(page);
    script.CheckDone();
    auto* tabs = Ctrl<QTabBar>(page, 11904);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), u"1. Certyfikaty osobiste");
    EXPECT_EQ(tabs->tabText(1), u"2. Certyfikaty serwerów");
    ASSERT_EQ(page.Data().builders.size(), 2u);
    EXPECT_FALSE(Ctrl<QDateEdit>(page, 11916)->isEnabled());

    // The subject of the first configuration: the mapped name is filled and locked.
    auto* list = Ctrl<QTreeWidget>(page, 11905);
    // The rows are country, organization and name. Column 2 holds the attribute name, column 3 the
    // value and column 5 the flags in words.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    QTreeWidgetItem* name = list->topLevelItem(2);
    EXPECT_EQ(name->text(2), u"commonName");
    EXPECT_EQ(name->text(3), u"Jan Kowalski");
    EXPECT_EQ(name->text(5), GetResString(IDS_GN_EDIT_LOCKED) + QStringLiteral(", ") + GetResString(IDS_GN_REQUIRED));
    EXPECT_EQ(name->foreground(3).color(), QColor(0x80, 0, 0));
    EXPECT_FALSE(name->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(list->topLevelItem(0)->flags() & Qt::ItemIsEditable) << "the country is typed";
    EXPECT_FALSE(list->topLevelItem(1)->flags() & Qt::ItemIsEditable) << "the organization is fixed";

    // The first configuration's certificate period is capped by the configuration.
    const auto& first = *page.Data().builders[0];
    // The offset of one day moves the start from today to tomorrow. From there the certificate
    // runs 365 days and the key 730.
    const QDate start = QDate::currentDate().addDays(1);
    EXPECT_EQ(first.m_keyFromDate.date(), start);
    EXPECT_EQ(first.m_certToDate.date(), start.addDays(365)) << "capped at the configuration's year";
    EXPECT_EQ(first.m_keyToDate.date(), start.addDays(730));

    // Ctrl+2 stores the first tab and shows the second; Ctrl+Page Down goes back, and no further.
    QTest::keyClick(&page, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(page.CurrentTab(), 1);
    QTest::keyClick(&page, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(page.CurrentTab(), 0);
    QTest::keyClick(&page, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(page.CurrentTab(), 0);

    // A double click opens the country picker for the country; a fixed or a
    // locked value opens nothing.
    script.Dialog("CDlgCountryCode", [](QDialog&) { return int(QDialog::Rejected); });
    // The signal is emitted directly, so the row needs no position on the screen. It also reaches
    // the page for rows that cannot be edited.
    emit list->itemDoubleClicked(list->topLevelItem(0), 0);
    script.CheckDone();
    emit list->itemDoubleClicked(list->topLevelItem(1), 0);
    emit list->itemDoubleClicked(list->topLevelItem(2), 0);
    script.CheckDone();

    // A value typed into its cell goes into the request; a locked one does not change.
    list->topLevelItem(0)->setText(3, QStringLiteral("PL"));
    // Setting the text from code works in spite of the missing edit flag and still tells the page
    // of a change. The page's own handling therefore has to keep the locked name, as the flag
    // alone would not.
    list->topLevelItem(2)->setText(3, QStringLiteral("Ktoś inny"));
    const auto& subject = page.Data().builders[0]->m_items;
    EXPECT_EQ(std::get<vocabulary::CDlgRDN_DATA>(subject[0].value).defaultValue, u"PL");
    EXPECT_EQ(std::get<vocabulary::CDlgRDN_DATA>(subject[2].value).defaultValue, u"Jan Kowalski");

    // Only the first configuration has its country so far; the second needs one too before OK can
    // pass.
    SetCountries(page);
    Ctrl<QPushButton>(page, 1)->click();
    script.CheckDone();
    ASSERT_EQ(page.result(), IDOK);
    for (const auto& b : page.Data().builders) {
        // Validity starts at local midnight and is sent in UTC. One hour ahead of UTC, a start on
        // 11 March 2026 gives 20260310230000Z, a text with the day before.
        const QDateTime keyFrom(start, QTime(0, 0));
        EXPECT_EQ(b->m_strKeyValidFrom, keyFrom.toUTC().toString("yyyyMMddHHmmss") + "Z");
        // The last day counts in full, up to 23:59:59 local time, before the conversion to UTC.
        const QDateTime certTo(b->m_certToDate.date(), QTime(23, 59, 59));
        EXPECT_EQ(b->m_strCertValidTo, certTo.toUTC().toString("yyyyMMddHHmmss") + "Z");
    }
    CSmartTag& tags = page.Data().tags;
    std::map<QString, QString> seen;
    // The position of the walk is kept in the tag object itself, so it has to be set back before
    // the first GetNextTag. A null pointer ends the walk.
    tags.ResetIterator();
    while (const CSmartTag::Tag* t = tags.GetNextTag())
        seen[t->name] = t->value;
    // Indexing the map with a tag that was not seen gives an empty string, so a missing tag fails
    // the comparison.
    EXPECT_EQ(seen[QStringLiteral("$(CERT_POLICYNAME[0])")], u"Certyfikaty osobiste");
    // Tag values are escaped for RTF. The name of the second policy has a letter outside ASCII and
    // so differs from its plain text; the first name has none and can be compared as it is.
    EXPECT_EQ(seen[QStringLiteral("$(CERT_POLICYNAME[1])")], EscapeRtf(u"Certyfikaty serwerów"));
    EXPECT_TRUE(seen[QStringLiteral("$(CERT_REQ)")].contains(u"Jan Kowalski"));
}

TEST_F(TokenPages, ACertificateOutlastingItsKeyOrAnEmptyRequiredValueKeepsThePageOpen)
{
    auto token = NextWith(2, "0");
    const CDlgReqToken::DATA& d = token->Data();
    // Answers the message about updated elements without naming its text, which the test before
    // this one checks.
    script.MessageBox(IDOK);
    CDlgReqTokenPolicy page(subscriber.get(), d.m_iCbxTokenPolicy, d.m_offsetSeconds, d.m_offsetSpan,
                            d.m_strClientText, doc.get(), nullptr);
    Show(page);
    script.CheckDone();
    ASSERT_EQ(page.Data().builders.size(), 2u);

    // The country left empty: the first configuration is shown with its row selected.
    QTest::keyClick(&page, Qt::Key_2, Qt::ControlModifier);
    script.MessageBox(IDOK, {}, MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(page, 1)->click();
    script.CheckDone();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(page.CurrentTab(), 0);
    auto* list = Ctrl<QTreeWidget>(page, 11905);
    ASSERT_TRUE(list->currentItem());
    EXPECT_EQ(list->currentItem()->text(2), u"countryName");

    // The certificate one second past the key, on the second configuration only.
    SetCountries(page);
    // Refers into a configuration held by the page. SetTokenRequest below loads new ones, so b
    // must not be used after it.
    auto& b = *page.Data().builders[1];
    ExpectCertOutlastsKey(script, page, b);
    // The first tab was showing, so the page has moved to the configuration at fault.
    EXPECT_EQ(page.CurrentTab(), 1);

    // Back ends at once; the page shown again keeps its entries.
    Ctrl<QPushButton>(page, 12323)->click();
    // The refused period is still in place, so Back ends the page without running the checks of
    // OK.
    EXPECT_EQ(page.result(), requests::kPageBack);
    Show(page);
    EXPECT_EQ(page.Data().builders[1]->m_certToDate.date(), b.m_keyToDate.date().addDays(1));
    page.hide();

    // Another offset on the token request page: the configurations are loaded afresh.
    script.MessageBox(IDOK);
    // The offset is passed twice, as plain seconds and as a time span, and both must say the same.
    // It was 0 before; one day moves the start of the keys to tomorrow.
    page.SetTokenRequest(d.m_iCbxTokenPolicy, 86400, std::chrono::seconds(86400), d.m_strClientText);
    Show(page);
    script.CheckDone();
    ASSERT_EQ(page.Data().builders.size(), 2u);
    EXPECT_EQ(page.Data().builders[0]->m_keyFromDate.date(), QDate::currentDate().addDays(1));
    page.hide();
}

TEST(TokenValidity, AMomentWithoutUtcFormFailsAndChangesNoText)
{
    requests::POLICY_TOKEN b;
    // Each of the four moments is stored as a date field and a time field, so all eight are filled
    // before the conversion can succeed.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
    for (QDateTime* t : {&b.m_keyFromDate, &b.m_keyFromTime, &b.m_keyToDate, &b.m_keyToTime, &b.m_certFromDate,
                         &b.m_certFromTime, &b.m_certToDate, &b.m_certToTime})
        *t = now;
    ASSERT_TRUE(requests::SetUtcValidity(b));
    EXPECT_EQ(b.m_strKeyValidFrom, now.toUTC().toString("yyyyMMddHHmmss") + "Z");
    // A null date has no UTC form. The marker text set next shows that a failed conversion leaves
    // the old text and does not write an empty or partial one.
    b.m_certToDate = QDateTime();
    b.m_strCertValidTo = QStringLiteral("kept");
    EXPECT_FALSE(requests::SetUtcValidity(b));
    EXPECT_EQ(b.m_strCertValidTo, u"kept");
}

TEST_F(TokenPages, ValidityPeriodsPageChecksTheRelativePeriodAndRemembersPerPolicy)
{
    // Settings that were never stored leave the record at its defaults: mode 0 and no certificate
    // type chosen.
    CDlgReqTokenTime::DATA none;
    EXPECT_FALSE(requests::LoadTokenTimeSettings(77, none));
    EXPECT_EQ(none.m_iBtnFRA, 0);
    EXPECT_EQ(none.m_iCbxCertType, -1);

    // The first argument is the policy id under which OK stores the settings.
    CDlgReqTokenTime dlg(77, 0, 0, nullptr);
    Show(dlg);
    Ctrl<QRadioButton>(dlg, 22519)->click();
    Ctrl<QRadioButton>(dlg, 22516)->click();
    // The offset comes first, then the certificate period, then the key period, each with its
    // value before its unit. The two radio buttons chosen above are what make the offset and the
    // periods required.
    ExpectRefusals(script, dlg, 1, {
        {[] {}, GetResString(IDS_TIME_NO_OFFSET_VALUE)},
        {[&] { Ctrl<QLineEdit>(dlg, 22512)->setText("2"); }, GetResString(IDS_TIME_NO_OFFSET_UNIT)},
        {[&] { Ctrl<QComboBox>(dlg, 22514)->setCurrentIndex(4); }, GetResString(IDS_CP_NO_RENEWED_CERT_VALUE)},
        {[&] { Ctrl<QLineEdit>(dlg, 22504)->setText("1"); }, GetResString(IDS_CP_NO_RENEWED_CERT_UNIT)},
        {[&] { Ctrl<QComboBox>(dlg, 22506)->setCurrentIndex(0); }, GetResString(IDS_CP_NO_RENEWED_KEY_VALUE)},
        {[&] { Ctrl<QLineEdit>(dlg, 22508)->setText("2"); }, GetResString(IDS_CP_NO_RENEWED_KEY_UNIT)},
    });
    // Entry 4 of this unit list is hours, and twice 3600 seconds makes 7200.
    EXPECT_EQ(Ctrl<QLabel>(dlg, 22517)->text(), u"7200");
    // The unit of the key period was the last thing missing, so the next OK goes through.
    Ctrl<QComboBox>(dlg, 22510)->setCurrentIndex(0);
    Ctrl<QCheckBox>(dlg, 22530)->setChecked(true);
    // A leap day has to survive storing and loading. Date and time are kept in separate fields:
    // the date comes back with midnight, the time is compared by its clock value only.
    Ctrl<QDateEdit>(dlg, 22522)->setDate(QDate(2024, 2, 29));
    Ctrl<QTimeEdit>(dlg, 22525)->setTime(QTime(23, 59, 59));
    Ctrl<QPushButton>(dlg, 1)->click();
    EXPECT_EQ(dlg.result(), IDOK);

    CDlgReqTokenTime::DATA d;
    ASSERT_TRUE(requests::LoadTokenTimeSettings(77, d));
    EXPECT_EQ(d.m_iBtnFRA, 1);
    EXPECT_EQ(d.m_iBtnRNDT, 1);
    EXPECT_EQ(d.m_strEdTimeValue, u"2");
    EXPECT_EQ(d.m_iCbxTimeType, 4);
    EXPECT_EQ(d.m_strEdKeyValue, u"2");
    EXPECT_EQ(d.m_iBtnDisabled, 1);
    EXPECT_EQ(d.m_tmCertDateFrom, QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    EXPECT_EQ(d.m_tmCertTimeTo.time(), QTime(23, 59, 59));
    EXPECT_FALSE(requests::LoadTokenTimeSettings(78, d)) << "another policy has its own settings";

    // Modes 0 and 2 take the relative values unchecked.
    CDlgReqTokenTime full(79, 0, 0, nullptr);
    Show(full);
    // The relative values are empty on this page, which was refused above in the relative mode.
    Ctrl<QRadioButton>(full, 22520)->click();
    Ctrl<QPushButton>(full, 1)->click();
    EXPECT_EQ(full.result(), IDOK);
}

TEST_F(TokenPages, ACentralCardRequestIsRegisteredForTheSubscriber)
{
    // The demo data may already hold requests, so later counts are compared with this one.
    const int before = Count("kind = 'TokenRequest'");
    // The first argument is the subscriber's id, shown in the label. The 3 is found again in the
    // stored row as third = 3.
    CDlgRequestClient dlg(1, 1, 3, doc.get(), nullptr);
    Show(dlg);
    EXPECT_TRUE(Ctrl<QLabel>(dlg, 29628)->text().startsWith(u"(ID:1) "));
    auto* policies = Ctrl<QComboBox>(dlg, 29635);
    ASSERT_EQ(policies->count(), 1);
    // Even a single policy is not preselected, so the operator has to choose it.
    EXPECT_EQ(policies->currentIndex(), -1);
    script.MessageBox(IDOK, GetResString(IDS_OPT_NO_PRINTER_TYPE));
    Ctrl<QPushButton>(dlg, 1)->click();
    script.CheckDone();
    EXPECT_EQ(Count("kind = 'TokenRequest'"), before);

    policies->setCurrentIndex(0);
    // Only the first ten characters are compared, as the id in the message is not fixed
    // beforehand. The stored row is checked below by the id that the dialog returns.
    script.MessageBox(IDOK, FormatRes(IDS_TOKEN_REQUEST_REGISTERED, before + 1).left(10), MB_OK | MB_ICONINFORMATION);
    Ctrl<QPushButton>(dlg, 1)->click();
    script.CheckDone();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.GetPolicy(), 1);
    EXPECT_EQ(Count("kind = 'TokenRequest'"), before + 1);
    // All conditions apply to one row, so the id, the status and the third column must belong to
    // the same request.
    EXPECT_EQ(Count("kind = 'TokenRequest' AND status = 201 AND third = 3 AND id = " +
                    std::to_string(dlg.GetRequestId())),
              1);

    // With -1 there is no subscriber to register for: OK is disabled, although the policies are
    // still listed.
    CDlgRequestClient none(-1, 1, 3, doc.get(), nullptr);
    Show(none);
    EXPECT_FALSE(Ctrl<QPushButton>(none, 1)->isEnabled());
    EXPECT_EQ(Ctrl<QComboBox>(none, 29635)->count(), 1);
}

// A profile of one file value, in storage column 102.
struct OneFileProfile : remote::ISubscriberProfile {
    OneFileProfile()
    {
        attr.dataType = 10;
        attr.column = 102;
        attr.label = QStringLiteral("Wniosek");
    }
    int GetId() const override { return 1; }
    QString GetName() const override { return QStringLiteral("Plik"); }
    std::span<const remote::SubscriberAttr* const> GetAttrs() const override { return {&view, 1}; }
    remote::SubscriberAttr attr;
    // Points at this object's own attr, and GetAttrs gives out a span over this one pointer. A
    // copy would still point at the attribute of the original, so the profile is used in place and
    // must outlive the spans.
    const remote::SubscriberAttr* view = &attr;
};

// A file chosen for a value that no longer reads (gone, no regular file,
// over the bound) stops the request with the reason; one that reads goes whole.
TEST(TokenRequestValues, AChosenFileThatNoLongerReadsStopsTheRequest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    core_test::RefusedInputs refused(dir.path().toStdString(), kMaxInputFileBytes);
    ASSERT_TRUE(refused.Ok());
    std::vector<core_test::RefusedInput> inputs = refused.Inputs();
    // Adds the case of a file that is gone: nothing was created under this name in the new
    // directory.
    inputs.push_back({"removed", dir.filePath(QStringLiteral("usunięty.bin")), RegularFileResult::OpenFailed});
    OneFileProfile profile;
    CPropertyGridModel grid;
    subscribers::CAttrItems items;
    items.BuildNew(grid, profile);
    ASSERT_EQ(items.Items().size(), 1u);
    const int32_t item = items.Items()[0];
    // The cast gives null for any other kind of item, which the next line catches.
    auto* file = dynamic_cast<CBinaryItem*>(grid.GetCustomItem(item));
    ASSERT_TRUE(file);
    // Marks the value as chosen by hand, in place of picking a file in the dialog.
    file->m_fileChosen = true;
    for (const core_test::RefusedInput& input : inputs) {
        SCOPED_TRACE(input.kind);
        file->m_path = input.path;
        const requests::TokenRequestValues values = requests::CollectRequestValues(grid, items.Items());
        ASSERT_TRUE(values.unread);
        // The result names the item as well as the reason, so a dialog can put the focus on the
        // value at fault.
        EXPECT_EQ(values.unread->item, item);
        EXPECT_EQ(values.unread->message, RegularFileMessage(input.result, input.path));
    }
    file->m_path = dir.filePath(QStringLiteral("wniosek.bin"));
    QFile f(file->m_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the content starts with a zero byte: taken as a plain C string
    // it would end there and be empty. The 5 counts that byte and the four letters.
    ASSERT_EQ(f.write(QByteArray("\x00plik", 5)), 5);
    // Closing writes out the buffered bytes before the file is read below.
    f.close();
    const requests::TokenRequestValues values = requests::CollectRequestValues(grid, items.Items());
    EXPECT_FALSE(values.unread);
    // The zero byte must come through too. The file of the attribute in column 102 is found under
    // key 1.
    EXPECT_EQ(values.binaries[1], QByteArray("\x00plik", 5));
}

// Subscriber profile 1 with a file value of its own, in storage column 102.
class TokenRequestWithFile : public TokenPages {
protected:
    std::string ExtraData() const override
    {
        // Takes the demo line for profile 1, raises its attribute count from 4 to 5 and appends a
        // fifth attribute, with data type 10 and column 102 as in OneFileProfile.
        std::ifstream in(TARNEL_DEMO_DATA_FILE);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("load GetClientProfileByID 1 |")) {
                // The 11 is the length of "attrCount=4". If that text were not in the line,
                // replace would throw and the test would fail.
                line.replace(line.find("attrCount=4"), 11, "attrCount=5");
                return line + "␞5␟10␟102␟Wniosek␟Plik wniosku␟␟␟␟␟␟0␟0␟0␟4\n";
            }
        // Without the profile line nothing is added, and the test stops at its check for five
        // items.
        return {};
    }
};

// A file chosen for a value that no longer reads at OK is told, its item
// takes the focus, and no token request is registered.
TEST_F(TokenRequestWithFile, AChosenFileThatNoLongerReadsIsToldAndNothingSent)
{
    const int before = Count("kind = 'TokenRequest'");
    CDlgRequestClient dlg(1, 1, 3, doc.get(), nullptr);
    Show(dlg);
    Ctrl<QComboBox>(dlg, 29635)->setCurrentIndex(0);
    CPropertyGridModel& grid = Ctrl<CPropertyGrid>(dlg, 29629)->Model();
    ASSERT_EQ(dlg.Items().size(), 5u);
    // The appended attribute is the last of the five, at index 4.
    const int32_t item = dlg.Items()[4];
    auto* file = dynamic_cast<CBinaryItem*>(grid.GetCustomItem(item));
    ASSERT_TRUE(file);
    // No file is ever made under this name, so reading it at OK fails to open it.
    file->m_path = QString::fromStdString(scratch("usunięty.bin"));
    file->m_fileChosen = true;
    script.MessageBox(IDOK, RegularFileMessage(RegularFileResult::OpenFailed, file->m_path), MB_OK | MB_ICONERROR);
    Ctrl<QPushButton>(dlg, 1)->click();
    script.CheckDone();
    EXPECT_TRUE(dlg.isVisible());
    // The focus leads the operator to the value to correct, and the unchanged count shows that no
    // request was registered.
    EXPECT_EQ(grid.GetFocusedItem(), item);
    EXPECT_EQ(Count("kind = 'TokenRequest'"), before);
}

TEST_F(TokenPages, TheBatchPageOffersModelsForBulkWorkAndAsksForNoOffset)
{
    CDlgReqTokenBatchMain dlg(1, doc.get(), false, nullptr);
    Show(dlg);
    EXPECT_FALSE(Ctrl<QComboBox>(dlg, 23404)->isVisible()) << "no feed method";
    auto* policies = Ctrl<QComboBox>(dlg, 23401);
    ASSERT_EQ(policies->count(), 1);
    EXPECT_EQ(policies->itemText(0), u"Legitymacja pracownicza") << "names only";
    EXPECT_EQ(Ctrl<QComboBox>(dlg, 23402)->count(), 3) << "PKCS#11 models map handles";

    // Fewer steps than on the page for a single token: after policy and model the slots of the
    // handles are checked at once, with no feed method or offset asked for.
    ExpectRefusals(script, dlg, 12324, {
        {[] {}, GetResString(IDS_OPT_NO_PRINTER_TYPE)},
        {[&] { Choose(policies, 1); }, GetResString(IDS_REPORT_NO_TOKEN_MODEL)},
        {[&] { Choose(Ctrl<QComboBox>(dlg, 23402), 3); }, FormatRes(IDS_TOKEN_BATCH_CERT_UNMAPPED, 1)},
    });
    // An empty offset and no unit: no offset.
    Choose(Ctrl<QComboBox>(dlg, 23402), 2);
    Ctrl<QPushButton>(dlg, 12324)->click();
    EXPECT_EQ(dlg.result(), requests::kPageNext);
    // The record is complete without an offset: an empty one stands for zero both in seconds and
    // as a span.
    EXPECT_EQ(dlg.Data().m_iCbxTokenModel, 2);
    EXPECT_EQ(dlg.Data().m_offsetSpan.count(), 0);
    EXPECT_EQ(dlg.Data().m_offsetSeconds, 0);

    CDlgReqTokenBatchMain again(1, doc.get(), false, nullptr);
    Show(again);
    EXPECT_EQ(Ctrl<QComboBox>(again, 23402)->currentData().toInt(), 2) << "remembered under the policy";
}

TEST_F(TokenPages, TheBatchCertificatePageFollowsTheStoredRuleOfEachPolicy)
{
    // A locking rule for the second configuration's certificate policy.
    CDlgReqTokenTime lock(2, 0, 0, nullptr);
    Show(lock);
    Ctrl<QCheckBox>(lock, 22530)->setChecked(true);
    Ctrl<QPushButton>(lock, 1)->click();
    ASSERT_EQ(lock.result(), IDOK);

    CDlgReqTokenPolicyBatch page(1, 0, std::chrono::seconds(0), GetResString(IDS_TOKEN_BATCH_STATUS), doc.get(),
                                 nullptr);
    Show(page);
    ASSERT_EQ(Ctrl<QTabBar>(page, 22559)->count(), 2);
    ASSERT_EQ(page.Data().builders.size(), 2u);
    // Both tabs share the same date field, so whether it is enabled has to follow the
    // configuration on display.
    EXPECT_TRUE(Ctrl<QDateEdit>(page, 22564)->isEnabled()) << "no rule stored for the first";
    EXPECT_FALSE(Ctrl<QPushButton>(page, 22573)->isEnabled());
    QTest::keyClick(&page, Qt::Key_2, Qt::ControlModifier);
    EXPECT_FALSE(Ctrl<QDateEdit>(page, 22564)->isEnabled()) << "the rule locks the second";

    // The certificate one second past its key on the first configuration.
    auto& b = *page.Data().builders[0];
    ExpectCertOutlastsKey(script, page, b);
    // A certificate may end at the same moment as its key; only a later end is refused.
    b.m_certToDate = b.m_keyToDate;
    b.m_certToTime = b.m_keyToTime;
    Ctrl<QPushButton>(page, 1)->click();
    EXPECT_EQ(page.result(), IDOK);
    // The locked configuration gets its UTC text as well: the lock affects editing, not what is
    // handed on.
    EXPECT_FALSE(page.Data().builders[1]->m_strCertValidTo.isEmpty());
}

TEST_F(TokenPages, AValidityRuleSetsTheMomentsOfItsMode)
{
    // The current moment is passed in, so the expected dates can be fixed.
    const QDateTime now(QDate(2026, 3, 10), QTime(14, 30, 15));
    requests::POLICY_TOKEN b;
    b.m_iPolicyId = 401;
    b.m_iCertPeriod = 86400;
    b.m_iKeyPeriod = 2 * 86400;
    // No rule: the policy's full periods from now.
    requests::ApplyValidityRule(b, now);
    EXPECT_EQ(b.m_keyFromDate, now);
    EXPECT_EQ(b.m_certToDate, now.addDays(1));
    EXPECT_EQ(b.m_keyToTime, now.addDays(2));

    // Relative from the next day, full days, certificate 1 year, key 2 years.
    CDlgReqTokenTime relative(401, 0, 0, nullptr);
    Show(relative);
    Ctrl<QRadioButton>(relative, 22519)->click();
    Ctrl<QCheckBox>(relative, 21042)->setChecked(true);
    Ctrl<QLineEdit>(relative, 22504)->setText("1");
    Ctrl<QComboBox>(relative, 22506)->setCurrentIndex(0);
    Ctrl<QLineEdit>(relative, 22508)->setText("2");
    Ctrl<QComboBox>(relative, 22510)->setCurrentIndex(0);
    Ctrl<QPushButton>(relative, 1)->click();
    ASSERT_EQ(relative.result(), IDOK);
    requests::ApplyValidityRule(b, now);
    // Full days move the start to the midnight after now, so the 14:30:15 is dropped.
    const QDateTime start(QDate(2026, 3, 11), QTime(0, 0));
    EXPECT_EQ(b.m_keyFromDate, start);
    EXPECT_EQ(b.m_certFromTime, start);
    // A year counts as 365 days, and the end is the last second before the next midnight: 11 March
    // 2026 gives 10 March 2027 at 23:59:59. The key's 730 days cross a leap day and end on 9 March
    // 2028.
    EXPECT_EQ(b.m_certToDate, start.addDays(365).addSecs(-1));
    EXPECT_EQ(b.m_keyToDate, start.addDays(730).addSecs(-1));
    EXPECT_EQ(b.m_keyToTime.time(), QTime(23, 59, 59));

    // Absolute: the stored moments, whatever the periods.
    CDlgReqTokenTime absolute(402, 0, 0, nullptr);
    Show(absolute);
    Ctrl<QRadioButton>(absolute, 22520)->click();
    Ctrl<QDateEdit>(absolute, 22526)->setDate(QDate(2027, 1, 2));
    Ctrl<QTimeEdit>(absolute, 22529)->setTime(QTime(8, 0, 0));
    Ctrl<QPushButton>(absolute, 1)->click();
    // The record still holds the moments of the relative rule. The new policy id makes the next
    // call use the absolute rule, which has to overwrite them.
    b.m_iPolicyId = 402;
    requests::ApplyValidityRule(b, now);
    EXPECT_EQ(b.m_keyFromDate, QDateTime(QDate(2027, 1, 2), QTime(0, 0)));
    EXPECT_EQ(b.m_keyToTime.time(), QTime(8, 0, 0));
}

TEST_F(TokenPages, Shots)
{
    Shots("token_request", [&] { return std::make_unique<CDlgReqToken>(false, subscriber.get(), doc.get(), false, nullptr); });
    auto token = NextWith(2, "1");
    // The factory below reads d, which lives in token, so token has to stay alive until the shots
    // are taken.
    const CDlgReqToken::DATA& d = token->Data();
    // Loading the content page raises its message about updated elements, so the answers are
    // queued ahead of the shots.
    script.MessageBox(IDOK).MessageBox(IDOK);
    Shots("token_request_content", [&] {
        return std::make_unique<CDlgReqTokenPolicy>(subscriber.get(), d.m_iCbxTokenPolicy, d.m_offsetSeconds,
                                                    d.m_offsetSpan, d.m_strClientText, doc.get(), nullptr);
    });
    Shots("token_validity_periods", [] { return std::make_unique<CDlgReqTokenTime>(5, 0, 0, nullptr); });
    Shots("token_batch_request", [&] { return std::make_unique<CDlgReqTokenBatchMain>(1, doc.get(), false, nullptr); });
    Shots("token_batch_policies", [&] {
        return std::make_unique<CDlgReqTokenPolicyBatch>(1, 0, std::chrono::seconds(0),
                                                         GetResString(IDS_TOKEN_BATCH_STATUS), doc.get(), nullptr);
    });
    Shots("token_central_request", [&] { return std::make_unique<CDlgRequestClient>(1, 1, 3, doc.get(), nullptr); });
}
