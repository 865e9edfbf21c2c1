// The subscriber list against the demo server when its rows are large: the
// program's first page fills though the server gives it in parts, and a
// page the server refuses tells what the server answered.
#include "ListTestKit.h"
#include "SessionFixture.h"

#include "lists/FormListBase.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "gateway_demo/DemoServer.h"
#include "gui/Controls.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"

#include <QPushButton>
#include <QTest>

#include <sstream>

using namespace sessiontest;
using namespace lists;

namespace {

constexpr ListKind kSubscribers = 0x2005;
constexpr int kLarge = 12;          // subscribers of space 1 whose PESEL is kCell bytes
constexpr size_t kCell = 200'000;
constexpr size_t kShare = 700'000;  // an account's share: three of their rows to an answer

// The demo data with kLarge more subscribers, their PESELs large.
std::string DataWithLargeSubscribers(const std::string& dir)
{
    std::stringstream rows;
    for (int i = 0; i < kLarge; ++i)
        rows << "row Client " << 100 + i << " vspace=1 profile=1 status=101 created=2026-03-01 | Aktywny | Jan Duży"
             << i << " | Jan | Duży" << i << " | " << std::string(kCell, static_cast<char>('0' + i % 10))
             << " | duzy@example.pl | | 2026-03-01\n";
    return listtest::DemoDataWith(dir, "large.txt", rows.str());
}

class LargeRows : public ServerTest {
protected:
    void SetUp() override
    {
        ResetDictionaries();
        server = std::make_unique<Server>(scratch("server.db"), DataWithLargeSubscribers(scratch.dir()));
        listtest::ClearListSettings();
    }
    // The operator's subscriber list after a search, in pages of 10, on a
    // server whose accounts may each take share bytes (busy: that answers
    // every page busy); the status texts it gave land in status.
    std::unique_ptr<CFormListBase> Searched(size_t share, bool busy = false)
    {
        status.clear();
        server->Restart(false, [share](gateway::Config& config) { config.account_share = share; });
        if (busy)
            server->gw->On("ClientList", [](const gateway::Call&) { return gateway::Reply{2, {}}; });
        WriteProfile("large", server->gw->Port(), BRIXAPI_LOGIN_FILES);
        doc = Open("large");
        auto view = listtest::RecordingView(*doc, queries);
        view->resize(1400, 700);
        view->show();
        view->OnInitialUpdate(kSubscribers);
        view->SetVisibleRows(11);
        QObject::connect(view.get(), &CFormListBase::StatusText, [this](const QString& text) { status << text; });
        queries.clear();
        QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
        return view;
    }

    std::unique_ptr<CRovDoc> doc;
    std::vector<ListQuery> queries;
    QStringList status;
};

} // namespace

// Three rows fit an answer: the page of 10 is asked on from where each
// answer stopped, and shows its rows whole.
TEST_F(LargeRows, TheFirstPageFillsFromAnswersOfFewerRows)
{
    const auto view = Searched(kShare);
    const CListPageModel& rows = view->Model();
    ASSERT_EQ(rows.rowCount(), 10) << view->PageInfoText().toStdString();
    EXPECT_TRUE(view->PageInfoText().startsWith(QStringLiteral("Elementy od 1 do 10 z "))) << view->PageInfoText().toStdString();
    const auto pesel = static_cast<int>(rows.Columns().indexOf(QStringLiteral("PESEL")));
    ASSERT_GE(pesel, 0);
    int large = 0;
    for (int row = 0; row < rows.rowCount(); ++row)
        large += rows.CellText(row, pesel).size() == static_cast<qsizetype>(kCell);
    EXPECT_GT(large, 3) << "more large rows than one answer holds";
    EXPECT_GT(queries.size(), 1u) << "one answer held the page";
    for (const ListQuery& q : queries)
        EXPECT_LE(q.start + q.count, 10) << "asked past the page";
}

// A subscriber made at the largest value the server accepts in a list
// column (a byte more is refused) is the first row of the first page,
// whole, among rows of which three fit an answer.
TEST_F(LargeRows, ASubscriberAtTheLargestValueAcceptedShowsOnTheFirstPage)
{
    auto view = Searched(kShare);
    const auto [api, user, session] = doc->GetHandles();
    // The subscriber's id, or the call's result negated.
    const auto create = [&, api = api, user = user, session = session](qsizetype bytes) {
        const QString attrs = QStringLiteral("2\x1FNowak\x1E" "3\x1F") + QString(bytes, QLatin1Char('7'));
        int id = 0;
        const int rc = brix_CreateClient(api, user, session, 1, 5, 1, reinterpret_cast<const char16_t*>(attrs.utf16()),
                                         "", 0, "", 0, "", 0, "", 0, "", 0, &id);
        return rc == 0 ? id : -rc;
    };
    // A request the share holds, with a value its answer would not.
    qsizetype accepted = 0, refused = static_cast<qsizetype>(kShare) - 1024;
    ASSERT_EQ(create(refused), -41);
    while (refused - accepted > 1) {
        const qsizetype middle = (accepted + refused) / 2;
        (create(middle) > 0 ? accepted : refused) = middle;
    }
    EXPECT_EQ(create(accepted + 1), -41);
    const int largest = create(accepted);
    ASSERT_GT(largest, 0);
    queries.clear();
    QTest::mouseClick(gui::ctrl<QPushButton>(view.get(), 11814), Qt::LeftButton);
    const CListPageModel& rows = view->Model();
    ASSERT_EQ(rows.rowCount(), 10) << view->PageInfoText().toStdString();
    EXPECT_EQ(rows.RowId(0), largest);
    const auto pesel = static_cast<int>(rows.Columns().indexOf(QStringLiteral("PESEL")));
    ASSERT_GE(pesel, 0);
    EXPECT_EQ(rows.CellText(0, pesel).size(), accepted);
    EXPECT_GT(queries.size(), 1u) << "one answer held the page";
}

// A page the server refuses clears the rows and tells what it answered:
// busy, to try again; a row no answer could hold, the function's result.
TEST_F(LargeRows, ARefusedPageTellsWhatTheServerAnswered)
{
    struct Case {
        const char* what;
        size_t share;
        bool busy; // the server answers the list busy
        QString told;
    };
    for (const Case& c : {Case{"busy", kShare, true, GetResString(IDS_LIST_SERVER_BUSY)},
                          Case{"a row past the share", kCell / 2, false,
                               FormatRes(IDS_FUNCTION_ERROR, QStringLiteral("ClientList"), 41, 41u)}}) {
        SCOPED_TRACE(c.what);
        const auto view = Searched(c.share, c.busy);
        EXPECT_EQ(view->Model().rowCount(), 0);
        EXPECT_EQ(view->PageInfoText().toStdString(), c.told.toStdString());
        EXPECT_TRUE(status.contains(c.told));
    }
}
