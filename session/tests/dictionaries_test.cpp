// Server dictionaries: list texts as the server sends them, the fillers,
// the token handle copies, and readers while the loader runs.
#include "SessionFixture.h"

#include "kyp/mem.h"

#include <QComboBox>
#include <QListWidget>
#include <QTreeWidget>

#include <atomic>
#include <future>
#include <cstring>
#include <thread>

using namespace sessiontest;

namespace {

// FakeList is a template argument and so a plain function that cannot carry data of its own. Its
// answer is passed through these two globals, which must be set before each load.
QString g_text;
int g_result = 0;

// A nonzero result returns before out is touched. Otherwise the caller receives a buffer from the
// kyp allocator, and nothing here frees it.
int FakeList(brixapi_t*, uint32_t, uint32_t, char16_t** out)
{
    if (g_result)
        return g_result;
    // The extra unit is the terminating zero, which utf16() supplies: the text 1^A has 3
    // characters and needs 4 units, 8 bytes.
    const size_t bytes = (static_cast<size_t>(g_text.size()) + 1) * sizeof(char16_t);
    auto* p = static_cast<char16_t*>(kyp_rel_new_mem(bytes));
    std::memcpy(p, g_text.utf16(), bytes);
    *out = p;
    return 0;
}

// The null connection is harmless here because FakeList ignores its handles.
struct NoDocument : IBrixDocument {
    brixapi_t* GetConnection() override { return nullptr; }
    uint32_t GetUserContext() override { return 0; }
    uint32_t GetSessionContext() override { return 0; }
    bool HasPrivilege(int) override { return true; }
};

// Second is passed on to the dictionary template: with 1, iteration gives an entry's second name
// in place of its first.
template <int Second>
struct Dict : CRovDictTemplate<FakeList, Second> {
    // Loads at once, so each case is one declaration. The globals are overwritten by the next
    // Dict, but a dictionary already loaded keeps its own entries, and the document is needed only
    // during Load.
    explicit Dict(const QString& text, int result = 0) : CRovDictTemplate<FakeList, Second>(nullptr, "Fake")
    {
        g_text = text;
        g_result = result;
        NoDocument doc;
        loadResult = this->Load(&doc);
    }
    // Walks the entries by position, in the order of the list, so duplicate ids stay visible where
    // a lookup by id would show a single name.
    std::vector<std::pair<int, QString>> Entries() const
    {
        std::vector<std::pair<int, QString>> out;
        int position = 0, id = 0;
        QString text;
        this->GetStartPosition(position);
        while (this->GetNext(position, id, text))
            out.push_back({id, text});
        return out;
    }
    int loadResult = 0;
};

using Entries = std::vector<std::pair<int, QString>>;

// U+001E and U+001F written as | and ^ in the cases.
QString L(const char* text)
{
    // Both characters are replaced everywhere, so a name in a case cannot contain a literal | or
    // ^.
    QString s = QString::fromUtf8(text);
    s.replace(u'|', u'\x1E');
    s.replace(u'^', u'\x1F');
    return s;
}

} // namespace

TEST(Dictionary, ListTextsAsTheServerSendsThem)
{
    struct Case {
        const char* text;
        Entries entries;
    };
    // Numbers are read from their leading digits: 12ab gives 12, and x gives 0. Of two records
    // with the same id the later name counts for both. The literal with \x1F is split in two
    // because the B after it would otherwise be read as another hex digit.
    const Case cases[] = {
        {"1^A|2^B", {{1, "A"}, {2, "B"}}},
        {"1^A|", {{1, "A"}}},
        {"1^A|X|3^C", {{1, "A"}}},   // a record without a field ends the list
        {"", {}},
        {"5^A|5^B", {{5, "B"}, {5, "B"}}},
        {"x^N", {{0, "N"}}},
        {"12ab^N", {{12, "N"}}},
        {"1^A^B", {{1, "A\x1F" "B"}}},  // one name: the separator stays in it
    };
    for (const Case& c : cases) {
        Dict<0> d(L(c.text));
        // An empty text is a successful load of no entries, distinct from the failed load tested
        // further down.
        EXPECT_EQ(d.loadResult, 1);
        EXPECT_TRUE(d.IsLoaded());
        EXPECT_EQ(d.Entries(), c.entries) << c.text;
    }
    Dict<0> d(L("1^A|2^B"));
    EXPECT_EQ(d.GetName(2), QStringLiteral("B"));
    EXPECT_EQ(d.GetName(3), QString());
    std::vector<int> ids;
    EXPECT_TRUE(d.GetIds(ids));
    EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

TEST(Dictionary, SecondNamesShowInIterationAndNamesInGetName)
{
    struct Case {
        const char* text;
        const char* name;
        const char* shown;
    };
    // A missing second field falls back to the first name, but an empty one does not: 1^A shows A,
    // while 1^A^ shows an empty text.
    for (const Case& c : {Case{"1^A^B", "A", "B"}, Case{"1^A", "A", "A"}, Case{"1^A^", "A", ""}}) {
        Dict<1> d(L(c.text));
        EXPECT_EQ(d.GetName(1), QString::fromUtf8(c.name));
        EXPECT_EQ(d.Entries(), (Entries{{1, QString::fromUtf8(c.shown)}})) << c.text;
    }
}

TEST(Dictionary, AFailedListLeavesEverythingEmptyAndControlsUntouched)
{
    Dict<0> d(L("1^A"), 37);
    EXPECT_EQ(d.loadResult, 0);
    EXPECT_FALSE(d.IsLoaded());
    EXPECT_EQ(d.GetName(1), QString());
    QComboBox combo;
    // An item is put in beforehand to show that a refused fill does not clear the control. The 7
    // in ids below serves the same purpose.
    combo.addItem(QStringLiteral("kept"));
    EXPECT_FALSE(d.FillCombo(&combo));
    EXPECT_EQ(combo.count(), 1);
    std::vector<int> ids{7};
    EXPECT_FALSE(d.GetIds(ids));
    EXPECT_EQ(ids, std::vector<int>{7});
    QTreeWidget list;
    EXPECT_FALSE(d.FillList(&list));
}

TEST(Dictionary, FillComboSelectsTheIdentifierAndKeepsAFirstItemUnselected)
{
    Dict<0> d(L("1^A|2^B|3^C"));
    QComboBox combo;
    const QString first = QStringLiteral("(wszystkie)");
    // The first item takes row 0 with the data -1 and pushes the entries down by one, so id 2 is
    // found at row 2.
    ASSERT_TRUE(d.FillCombo(&combo, 2, &first));
    ASSERT_EQ(combo.count(), 4);
    EXPECT_EQ(combo.itemData(0).toInt(), -1);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.currentData().toInt(), 2);
    // No entry has the id 9, so nothing is selected. The count of 3 shows that the earlier items,
    // including the first one, were replaced and not added to.
    ASSERT_TRUE(d.FillCombo(&combo, 9));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), -1);
    Dict<0> empty{QString()};
    ASSERT_TRUE(empty.FillCombo(&combo, -1, &first));
    EXPECT_EQ(combo.count(), 1);
    QTreeWidget list;
    ASSERT_TRUE(d.FillList(&list));
    ASSERT_EQ(list.topLevelItemCount(), 3);
    EXPECT_EQ(list.topLevelItem(1)->data(0, Qt::UserRole).toInt(), 2);
}

TEST(Dictionary, NextDistributionStatuses)
{
    struct Case {
        int current;
        bool ra;
        std::vector<int> shown;
    };
    // The flag chooses between two ranges ten apart: from 0 the choices are 1 to 10 or 11 to 20,
    // and 9 leads to 10 or 20. A step such as 5 to 6 or 17 to 18 goes to the next number. A status
    // with no continuation, such as 21, gives an empty list.
    const Case cases[] = {
        {0, false, {1, 3, 5, 7, 9, 10}}, {0, true, {11, 13, 15, 17, 19, 20}}, {5, false, {6}},
        {17, true, {18}},                {9, false, {10}},                    {9, true, {20}},
        {19, false, {10}},               {19, true, {}},                      {4, false, {1, 3, 5, 7, 9}},
        {4, true, {}},                   {14, true, {11, 13, 15, 17, 19}},    {14, false, {}},
        {21, false, {}},                 {21, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRovTokenDist::NextStatuses(c.current, c.ra), c.shown) << c.current << " " << c.ra;
}

TEST(Dictionary, ACopyOfAHandleListThatIsNotLoadedIsEmpty)
{
    CRovDictionaries set;
    // The set was never loaded, so the copy must refuse to fill and report no entries.
    CRovAHandle failed = set.tokenHandles;
    QComboBox combo;
    EXPECT_FALSE(failed.FillCombo(&combo));
    EXPECT_EQ(failed.GetCount(), 0);
}

TEST(Dictionary, TokenHandleRemoveIdRenumbersTheCopy)
{
    // A handle list filled through the base's load with the fake function.
    struct Handles : CRovAHandle {
        Handles() : CRovAHandle(nullptr) {}
        // Replaces only the call that fetches the list, so parsing and storing are still done by
        // the base's Load.
        int CallList(const BrixHandles& h, CDynBuff& text) override
        {
            return FakeList(h.connection, h.userContext, h.sessionContext,
                            reinterpret_cast<char16_t**>(text.GetDataRef()));
        }
    } handles;
    g_text = L("4^Karta|7^Klucz|9^Podpis");
    g_result = 0;
    NoDocument doc;
    ASSERT_EQ(handles.Load(&doc), 1);
    CRovAHandle copy = handles;
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_TRUE(copy.RemoveId(7));
    // Removing an id that is not in the list also reports success, so the result does not tell
    // whether an entry was removed.
    EXPECT_TRUE(copy.RemoveId(8));
    // Positions run without a gap after the removal: 0 holds id 4 and 1 holds id 9, formerly the
    // third entry.
    int position = 0, id = 0;
    QString name;
    ASSERT_TRUE(copy.GetNext(position, id, name));
    EXPECT_EQ(id, 4);
    ASSERT_TRUE(copy.GetNext(position, id, name));
    EXPECT_EQ(id, 9);
    EXPECT_FALSE(copy.GetNext(position, id, name));
    // The original still has its three entries, so the copy does not share its storage.
    EXPECT_EQ(handles.GetCount(), 3);

    QListWidget list;
    // The keys are row positions after the removal, not handle ids: row 0 is Karta with slot 3.
    // The value -1 for row 1 leaves the slot text empty.
    const std::map<int, int> slotsOf{{0, 3}, {1, -1}};
    ASSERT_TRUE(copy.FillList(&list, QStringLiteral("\t:\t"), &slotsOf));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("Karta\t:\t3"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("Podpis\t:\t"));
    EXPECT_EQ(list.item(1)->data(Qt::UserRole).toInt(), 9);
}

namespace {

class DictionaryServer : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        WriteProfile("dict", server->gw->Port(), BRIXAPI_LOGIN_FILES);
    }
    // The text is converted first and captured by value, because the handler is called long after
    // this function has returned.
    void Answer(const std::string& function, const char* text)
    {
        const std::string t = L(text).toStdString();
        server->gw->On(function, [t](const gateway::Call&) { return gateway::Reply{0, {gateway::Value::WString(t)}}; });
    }
    gui_test::Script script;
};

std::vector<int> ComboIds(const QComboBox& combo)
{
    std::vector<int> ids;
    for (int i = 0; i < combo.count(); ++i)
        ids.push_back(combo.itemData(i).toInt());
    return ids;
}

} // namespace

TEST_F(DictionaryServer, TheFilteredFillersShowOnlyTheirEntries)
{
    // The answers are set before the session is opened, so the dictionaries it loads are built
    // from them.
    Answer("RevReasonList", "0^a|1^b|2^c|3^d|4^e|5^f|6^g|7^h|8^i|9^j|10^k");
    Answer("CaseTypeList", "1^a|2^b|3^c|4^d|5^e|6^f|199^g");
    Answer("TokenDistList", "1^a|9^b|10^c|20^d");
    auto doc = Open("dict");
    const CRovDictionaries& d = doc->Dictionaries();
    QComboBox combo;
    ASSERT_TRUE(d.revReasons.FillReasonCombo(false, &combo));
    // The plain list leaves out 2, 8 and 10. With the flag set 2 is offered as well, while 8 and
    // 10 stay out.
    EXPECT_EQ(ComboIds(combo), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 9}));
    ASSERT_TRUE(d.revReasons.FillReasonCombo(true, &combo));
    EXPECT_EQ(ComboIds(combo), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 9}));
    ASSERT_TRUE(d.caseTypes.FillCaseCombo(&combo, false, -1, nullptr));
    // The flag divides the case types: 3, 4 and 5 are offered without it, 199 alone with it, and
    // 1, 2 and 6 in neither.
    EXPECT_EQ(ComboIds(combo), (std::vector<int>{3, 4, 5}));
    ASSERT_TRUE(d.caseTypes.FillCaseCombo(&combo, true, -1, nullptr));
    EXPECT_EQ(ComboIds(combo), (std::vector<int>{199}));
    ASSERT_TRUE(d.tokenDist.FillNextStatusCombo(&combo, 9, false));
    EXPECT_EQ(ComboIds(combo), (std::vector<int>{10}));
    ASSERT_TRUE(d.tokenDist.FillNextStatusCombo(&combo, 9, true));
    EXPECT_EQ(ComboIds(combo), (std::vector<int>{20}));
    // A status without successors is still a successful fill, and it empties the combo of its
    // earlier item.
    ASSERT_TRUE(d.tokenDist.FillNextStatusCombo(&combo, 21, true));
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(DictionaryServer, ReadersOnAnyThreadWaitOnlyWhileTheLoaderRuns)
{
    auto doc = Open("dict");
    // A second set for the same session, loaded while readers ask.
    std::promise<void> go;
    // Shared, so the handler can hold its own copy of the future and wait on it.
    std::shared_future<void> gate = go.get_future().share();
    server->gw->On("StatusList", [gate](const gateway::Call&) {
        // The wait has a limit, so a test that stops before releasing the gate does not hang for
        // good.
        gate.wait_for(std::chrono::seconds(20));
        return gateway::Reply{0, {gateway::Value::WString(L("11^Aktywne^Konto aktywne").toStdString())}};
    });
    CRovDictionaries set;
    ASSERT_TRUE(set.StartLoader(doc.get()));
    EXPECT_FALSE(set.StartLoader(doc.get()));  // one worker at a time
    // Several threads count here, so a plain int would be a data race.
    std::atomic<int> right{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            // A reader that did not wait for the loader would get an empty name and would not be
            // counted.
            if (set.status.GetName(11) == QStringLiteral("Aktywne"))
                ++right;
        });
    // This must come before the window thread's own GetName, which would otherwise sit waiting for
    // a list that nobody releases until the gate's limit runs out.
    go.set_value();
    // The window thread waits too, handling its events.
    EXPECT_EQ(set.status.GetName(11), QStringLiteral("Aktywne"));
    // The readers hold references to the set and the counter, so they are joined before either is
    // checked or destroyed.
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(right.load(), 4);
    EXPECT_FALSE(set.IsLoading());
    EXPECT_TRUE(set.AllLoaded());
}
