// Values of every size the server takes are stored and given back whole:
// a large one apart from its record, written and read a piece at a time,
// so a call's memory follows its own values, not what is stored beside.
#include "DemoFixture.h"
#include "Sql.h"
#include "Store.h"

#include "gateway_demo/DemoServer.h"

#include "testpki/testkit.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <tuple>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace storevalues {

using demotest::Demo;
using gateway_demo::kInlineBytes;
using gateway_demo::Object;
using gateway_demo::Parts;
using gateway_demo::Store;

// Bytes that differ from their neighbours, so a value moved by a few bytes
// or cut short does not compare equal; salt tells values apart.
std::string Pattern(size_t size, int salt = 0)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + static_cast<size_t>(salt)) % 26);
    return bytes;
}

int64_t Count(sqlite3* db, const char* sql)
{
    gateway_demo::sql::Statement s(db, sql);
    return s.Step() ? s.Int(0) : -1;
}

std::vector<uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// At the bound a value stays in its record; past it, it goes apart, and
// comes back whole from every read, a cell cleaned of separators however
// far in they are.
TEST(StoreValues, EverySizeComesBackWholeFromLoadsAndCells)
{
    testpki::Scratch scratch;
    Store store(scratch("values.db"), true);
    store.SetColumns("Doc", "ID\x1FStatus\x1FNazwa", 0);
    int32_t id = 0;
    for (const size_t size : {size_t{0}, size_t{1}, kInlineBytes, kInlineBytes + 1, size_t{(1u << 20) + 3}}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        const bool apart = size > kInlineBytes;
        const std::string value = Pattern(size, ++id);
        store.SetLoad("Load", id, {{"small", "1"}, {"value", value}});
        EXPECT_TRUE(store.Load("Load", id)->at("value") == value);
        EXPECT_TRUE(store.LoadText("Load", id, "value") == value);
        EXPECT_TRUE(store.LoadBytes("Load", id, "value") == Bytes(value));
        std::vector<std::string> held;
        const auto small = store.Load("Load", id, &held);
        EXPECT_EQ(held, apart ? std::vector<std::string>{"value"} : std::vector<std::string>{});
        EXPECT_EQ(small->count("value"), apart ? 0u : 1u);
        EXPECT_EQ(small->at("small"), "1");

        std::string cell = value, cleaned = value;
        if (size > 0) {
            cell.back() = '\x1F';
            cleaned.back() = ' ';
        }
        store.Put(Object{"Doc", id, 1, 0, 1, 0, 0, 0, 0, {std::to_string(id), "Aktywny", cell}});
        EXPECT_TRUE(store.Get("Doc", id)->cells.at(2) == cleaned);
        std::vector<size_t> cells_apart;
        const auto light = store.Get("Doc", id, &cells_apart);
        EXPECT_EQ(cells_apart, apart ? std::vector<size_t>{2} : std::vector<size_t>{});
        EXPECT_TRUE(light->cells.at(2) == (apart ? std::string() : cleaned));
    }
    EXPECT_EQ(Count(store.db().handle(), "SELECT count(*) FROM blobs"), 4)
        << "two values apart, each a load's and a cell's";
}

// A list shows a cell kept apart whole, and its search looks at the whole
// cell, not only the first bytes its record keeps.
TEST(StoreValues, AListShowsAndSearchesACellKeptApartWhole)
{
    testpki::Scratch scratch;
    Store store(scratch("values.db"), true);
    store.SetColumns("Client", "ID\x1FStatus\x1FNazwisko", 0);
    const std::string surname = std::string(kInlineBytes + 100, 'x') + "Nowak";
    store.Put(Object{"Client", 0, 1, 1, 101, 0, 0, 0, 0, {"", "Aktywny", surname}});
    store.Put(Object{"Client", 0, 1, 1, 101, 0, 0, 0, 0, {"", "Aktywny", "Kowalski"}});
    gateway_demo::PageQuery q;
    q.kind = "Client";
    q.count = 10;
    q.select_mode = 2;
    q.key = 2;
    for (const auto& [value, found] : {std::pair<std::string, int32_t>{"*nOWAK", 1}, {"x*", 1}, {"*x", 0}}) {
        SCOPED_TRACE(value);
        q.value = value;
        const gateway_demo::Page page = store.List(q);
        EXPECT_EQ(page.total, found);
        EXPECT_EQ(page.Text().find(surname) != std::string::npos, found == 1);
    }
}

// A value given in parts is their bytes in order; a cell's separators are
// cleaned in every piece it is written in.
TEST(StoreValues, PartsAreWrittenInOrder)
{
    testpki::Scratch scratch;
    Store store(scratch("values.db"), true);
    const std::string big = Pattern(200'000);
    store.SetLoadField("Load", 1, "value", Parts{"1", "\x1F", big, "\x1E", "2"});
    EXPECT_TRUE(store.LoadText("Load", 1, "value") == "1\x1F" + big + "\x1E" "2");
    store.SetColumns("Doc", "ID\x1FStatus\x1FNazwa", 0);
    store.Put(Object{"Doc", 1, 1, 0, 1, 0, 0, 0, 0, {"1", "Aktywny", ""}});
    store.SetCell("Doc", 1, 2, Parts{big, "\x1F", big, "\x1E"});
    EXPECT_TRUE(store.Get("Doc", 1)->cells.at(2) == big + " " + big + " ");
}

// A copied load shares its values apart; a value apart goes with the last
// record that names it, whether it is replaced or removed.
TEST(StoreValues, AValueApartGoesWithItsLastRecord)
{
    testpki::Scratch scratch;
    Store store(scratch("values.db"), true);
    sqlite3* db = store.db().handle();
    const std::string big = Pattern(3 * kInlineBytes);
    store.SetLoadField("Load", 1, "value", big);
    store.CopyLoad("Load", 1, "Copy", 7, {"value"});
    EXPECT_EQ(Count(db, "SELECT count(*) FROM blobs"), 1);
    store.SetLoadField("Load", 1, "value", "small");
    EXPECT_EQ(Count(db, "SELECT count(*) FROM blobs"), 1) << "the copy names it still";
    EXPECT_TRUE(store.LoadText("Copy", 7, "value") == big);
    store.SetLoad("Copy", 7, {});
    EXPECT_EQ(Count(db, "SELECT count(*) FROM blobs"), 0);

    store.SetColumns("Doc", "ID\x1FStatus\x1FNazwa", 0);
    store.Put(Object{"Doc", 1, 1, 0, 1, 0, 0, 0, 0, {"1", "Aktywny", big}});
    store.Put(Object{"Doc", 2, 1, 0, 1, 0, 0, 0, 0, {"2", "Aktywny", big}});
    EXPECT_EQ(Count(db, "SELECT count(*) FROM blobs"), 2);
    store.Put(Object{"Doc", 1, 1, 0, 1, 0, 0, 0, 0, {"1", "Aktywny", "Umowa"}});
    EXPECT_TRUE(store.Remove("Doc", 2, "DocContent"));
    EXPECT_EQ(Count(db, "SELECT count(*) FROM blobs"), 0);
}

// Writes and reads beside large values take SQLite's memory for their own
// values only: a record is never read whole beside the one looked for.
TEST(StoreValues, ACallBesideLargeValuesCostsWhatItsOwnValuesDo)
{
    constexpr size_t kLarge = 16u << 20;
    constexpr int64_t kBound = 4 << 20;
    testpki::Scratch scratch;
    Store store(scratch("values.db"), true);
    ASSERT_GT(sqlite3_memory_used(), 0) << "SQLite counts its memory";
    store.SetColumns("Client", "ID\x1FStatus\x1FNazwisko", 0);
    for (int32_t id = 1; id <= 4; ++id) {
        store.SetLoad("GetClientByID", id, {{"attrValues", Pattern(kLarge, id)}, {"raId", "1"}});
        store.Put(Object{"Client", id, 1, 0, 101, 0, 0, 0, 0, {std::to_string(id), "Aktywny", Pattern(kLarge, id)}});
    }
    const int64_t before = sqlite3_memory_used();
    sqlite3_memory_highwater(1);
    store.SetLoadField("GetClientByID", 2, "authPin", "1234");
    store.Put(Object{"Client", 5, 1, 0, 101, 0, 0, 0, 0, {"5", "Aktywny", "Nowak"}});
    std::vector<std::string> held;
    EXPECT_EQ(store.Load("GetClientByID", 3, &held)->at("raId"), "1");
    std::vector<size_t> cells_apart;
    EXPECT_TRUE(store.Get("Client", 3, &cells_apart));
    EXPECT_TRUE(store.LoadText("GetClientByID", 2, "authPin") == "1234");
    const int64_t grown = sqlite3_memory_highwater(0) - before;
    EXPECT_LT(grown, kBound) << grown / 1024 << " KiB";
}

// A store of the earlier form, with every value in its record, keeps its
// values: the large ones are moved apart when it is opened, once.
TEST(StoreValues, AStoreOfTheEarlierFormIsKept)
{
    testpki::Scratch scratch;
    const std::string path = scratch("earlier.db");
    const std::string big = Pattern(5 * kInlineBytes);
    {
        gateway_demo::sql::Database db(path);
        db.Exec("CREATE TABLE objects(kind TEXT NOT NULL, id INTEGER NOT NULL, vspace INTEGER NOT NULL,"
                " profile INTEGER NOT NULL, status INTEGER NOT NULL, locked INTEGER NOT NULL, second INTEGER NOT NULL,"
                " third INTEGER NOT NULL, created INTEGER NOT NULL, PRIMARY KEY(kind, id)) WITHOUT ROWID;"
                "CREATE TABLE cells(kind TEXT NOT NULL, id INTEGER NOT NULL, col INTEGER NOT NULL, value TEXT NOT NULL,"
                " PRIMARY KEY(kind, id, col)) WITHOUT ROWID;"
                "CREATE INDEX cells_by_value ON cells(kind, col, value, id);"
                "CREATE TABLE loads(function TEXT NOT NULL, id INTEGER NOT NULL, name TEXT NOT NULL,"
                " value TEXT NOT NULL, PRIMARY KEY(function, id, name)) WITHOUT ROWID;"
                "INSERT INTO objects VALUES('Client', 1, 1, 1, 101, 0, 0, 0, 0)");
        gateway_demo::sql::Statement cell(db.handle(), "INSERT INTO cells VALUES('Client', 1, ?, ?)");
        cell.Run({int64_t{0}, std::string_view("1")});
        cell.Run({int64_t{1}, std::string_view("Aktywny")});
        cell.Run({int64_t{2}, std::string_view(big)});
        gateway_demo::sql::Statement(db.handle(), "INSERT INTO loads VALUES('GetClientByID', 1, ?, ?)")
            .Run({std::string_view("attrValues"), std::string_view(big)});
        gateway_demo::sql::Statement(db.handle(), "INSERT INTO loads VALUES('GetClientByID', 1, ?, ?)")
            .Run({std::string_view("raId"), std::string_view("3")});
    }
    for (int opened = 1; opened <= 2; ++opened) {
        SCOPED_TRACE("opened " + std::to_string(opened) + " times");
        Store store(path, false);
        std::vector<std::string> held;
        const auto load = store.Load("GetClientByID", 1, &held);
        ASSERT_TRUE(load);
        EXPECT_EQ(load->at("raId"), "3");
        EXPECT_EQ(held, std::vector<std::string>{"attrValues"});
        EXPECT_TRUE(store.LoadText("GetClientByID", 1, "attrValues") == big);
        std::vector<size_t> cells_apart;
        ASSERT_TRUE(store.Get("Client", 1, &cells_apart));
        EXPECT_EQ(cells_apart, std::vector<size_t>{2});
        EXPECT_TRUE(store.Get("Client", 1)->cells.at(2) == big);
        EXPECT_EQ(Count(store.db().handle(), "SELECT count(*) FROM blobs"), 2);
    }
}

// The defaults let the largest request in be served within a call's share;
// a share below what it needs is refused before the server starts.
TEST_F(Demo, TheLargestRequestIsServedWithinTheCallShare)
{
    gateway::Config config = gateway::ConfigFor(testpki::Shared());
    EXPECT_EQ(config.max_packet, 64u << 20);
    EXPECT_LE(gateway_demo::CallMemoryFor(config.max_packet), config.call_memory_share);
    EXPECT_NO_THROW(demo->Configure(config));
    config.call_memory_share = gateway_demo::CallMemoryFor(config.max_packet);
    EXPECT_NO_THROW(demo->Configure(config));
    config.call_memory_share -= 1;
    EXPECT_THROW(demo->Configure(config), std::runtime_error);
}

std::vector<raw::Block> DocumentOf(std::string_view content)
{
    return demotest::DocumentInputs(1, content);
}

const std::string kSubscriberName = "2\x1FNowak\x1E";

// A subscriber of profile 1 whose attribute 3 (a list column) is the value.
std::vector<raw::Block> SubscriberOf(std::string_view value, int32_t id = 0)
{
    std::vector<raw::Block> in = id ? std::vector<raw::Block>{raw::I32(id)}
                                    : std::vector<raw::Block>{raw::I32(1), raw::I32(5), raw::I32(1)};
    in.push_back(raw::Str(kSubscriberName + "3\x1F"));
    in.back().value.insert(in.back().value.end(), value.begin(), value.end()); // a large value copied once
    in.insert(in.end(), 5, raw::Bin(""));
    return in;
}

// Whether a block holds the parts' bytes in order (a large value is
// compared where it is, not copied).
bool Holds(const raw::Block& b, std::initializer_list<std::string_view> parts)
{
    auto at = b.value.begin();
    for (const std::string_view part : parts) {
        if (static_cast<size_t>(b.value.end() - at) < part.size() || !std::equal(part.begin(), part.end(), at))
            return false;
        at += static_cast<std::ptrdiff_t>(part.size());
    }
    return at == b.value.end();
}

// What the store holds of subscribers: their records, and the values kept
// apart from every record.
std::pair<int64_t, int64_t> StoredSubscribers(const std::string& database)
{
    gateway_demo::sql::Database db(database, gateway_demo::sql::Database::kReadOnly);
    return {Count(db.handle(), "SELECT count(*) FROM objects WHERE kind = 'Client'"),
            Count(db.handle(), "SELECT count(*) FROM blobs")};
}

// The bytes of a block, in place.
std::string_view View(const raw::Block& b)
{
    return {reinterpret_cast<const char*>(b.value.data()), b.value.size()};
}

// The parts of a text between separators, viewed in place.
std::vector<std::string_view> Fields(std::string_view text, char sep)
{
    std::vector<std::string_view> out;
    for (size_t start = 0;;) {
        const size_t end = text.find(sep, start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return out;
        start = end + 1;
    }
}

// The rows of the program's page (ListPaging::PageSize: its visible rows
// less one, at least 5) for a list view of 21 rows.
constexpr int32_t kProgramPage = 20;

// A page asked as the program asks it: when the server gives fewer rows
// than asked while the list goes on, the rest from where it stopped. Each
// record is handed to seen in place; the first refusal ends it.
struct Listed {
    uint32_t result = 0;
    int32_t rows = 0, total = 0;
    int answers = 0;
};
template <class Call>
Listed AskPage(Call&& call, const remote::BrixFunction& f, demotest::PageArgs args,
               const std::function<void(std::string_view)>& seen)
{
    Listed listed;
    for (;;) {
        const raw::Response part = call(f.remoteName, demotest::PageInputs(f, args));
        if (part.result != 0) {
            listed.result = part.result;
            return listed;
        }
        ++listed.answers;
        const auto rows = static_cast<int32_t>(demotest::Number(part.outputs.at(1)));
        listed.total = static_cast<int32_t>(demotest::Number(part.outputs.at(2)));
        if (rows > 0)
            for (const std::string_view record : Fields(View(part.outputs.at(0)), demotest::kRecord))
                seen(record);
        listed.rows += rows;
        args.first += rows;
        args.count -= rows;
        if (rows == 0 || args.count == 0 || args.first >= listed.total)
            return listed;
    }
}

// A size of the values' table. request: the request bound its server takes
// (0: the default), with a call share of one copy of such a request and the
// store's bound, so a call that makes a second copy of its value is refused.
struct ValueSize {
    const char* name;
    size_t bytes; // kLargest: the largest the request carries beside the call's other inputs
    uint32_t request = 0;
    bool given_back = true; // false: the subscriber's load would not fit in an answer (41, stored nowhere)
    // A subscriber whose first name (which his name repeats, and the tree
    // shows twice) is the value: false when he would not fit (41, stored nowhere).
    bool name_given_back = true;
};
constexpr size_t kLargest = SIZE_MAX;

void PrintTo(const ValueSize& size, std::ostream* out)
{
    *out << size.name;
}

// A server started at a row's request bound, and its operator.
class ValueRow : public Demo {
protected:
    // Starts the row's server and logs the operator in; the call it gives is his.
    auto StartRow(const ValueSize& row)
    {
        if (row.request)
            Start(true, [&](gateway::Config& config) {
                config.max_packet = row.request;
                config.call_memory_share = gateway_demo::CallMemoryFor(row.request) - row.request;
            });
        request_ = row.request ? row.request : gateway::ConfigFor(testpki::Shared()).max_packet;
        bytes_ = row.bytes;
        op_ = As("operator");
        op_->wait_limit = 120;
        op_->max_response = 2 * size_t{request_};
        return [this](const std::string& name, std::vector<raw::Block> in) {
            return op_->Call(name, std::move(in), op_->user, op_->session);
        };
    }
    // The bytes of the row's value in a call of function whose inputs are
    // empty without it.
    size_t Sized(const char* function, const std::vector<raw::Block>& empty) const
    {
        return bytes_ == kLargest ? request_ - raw::Encode({function, empty}).size() : bytes_;
    }
    // The row's value of a subscriber's list column.
    std::string SubscriberValue() const { return Pattern(Sized("CreateClient", SubscriberOf(""))); }

    uint32_t request_ = 0;
    size_t bytes_ = 0;
    std::unique_ptr<raw::Client> op_;
};

class DemoValueSizes : public ValueRow, public ::testing::WithParamInterface<ValueSize> {};

// Documents and subscriber values of each size up to the largest a request
// carries are stored ten times in a row, told apart by their last byte
// only; then the first of each, nine values stored after it, is read back
// byte for byte by every call that gives it, the last is found by its
// whole value, and changed to another.
TEST_P(DemoValueSizes, AreStoredTenTimesInARowAndComeBackWholeFromEveryCall)
{
    const ValueSize& row = GetParam();
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    const remote::BrixFunction* version = remote::FindBrixFunction("GetClientByHistID");
    ASSERT_TRUE(load && version);
    const auto call = StartRow(row);
    const size_t document_bytes = Sized("CreateDoc", DocumentOf(""));
    const size_t value_bytes = Sized("CreateClient", SubscriberOf(""));
    // The document and the value of a time: one text, its last bytes marked.
    std::string text = Pattern(std::max(document_bytes, value_bytes));
    const std::string_view document = std::string_view(text).substr(0, document_bytes);
    const std::string_view value = std::string_view(text).substr(0, value_bytes);
    const auto mark = [&](int time) {
        for (const size_t end : {document_bytes, value_bytes})
            if (end > 0)
                text[end - 1] = static_cast<char>('A' + time);
    };
    std::vector<int32_t> documents, subscribers;
    for (int time = 1; time <= 10; ++time) {
        SCOPED_TRACE("time " + std::to_string(time));
        mark(time);
        const raw::Response stored = call("CreateDoc", DocumentOf(document));
        ASSERT_EQ(stored.result, 0u) << document_bytes << " bytes";
        documents.push_back(static_cast<int32_t>(demotest::Number(stored.outputs.at(0))));
        const auto before = StoredSubscribers(scratch("demo.db"));
        const raw::Response made = call("CreateClient", SubscriberOf(value));
        ASSERT_EQ(made.result, row.given_back ? 0u : 41u) << value_bytes << " bytes";
        if (!row.given_back) {
            EXPECT_EQ(StoredSubscribers(scratch("demo.db")), before);
            continue;
        }
        subscribers.push_back(static_cast<int32_t>(demotest::Number(made.outputs.at(0))));
    }
    mark(1);
    {
        const raw::Response exported = call("DocExport", {raw::I32(documents.front())});
        ASSERT_EQ(exported.result, 0u);
        EXPECT_TRUE(Holds(exported.outputs.at(2), {document}));
    }
    if (!row.given_back)
        return;
    const std::string attribute = kSubscriberName + "3\x1F";
    {
        const raw::Response loaded = call(load->remoteName, demotest::LoadInputs(*load, subscribers.front()));
        ASSERT_EQ(loaded.result, 0u);
        EXPECT_TRUE(Holds(demotest::OutputBlock(*load, loaded, "attrValues"), {attribute, value}));
    }
    {
        const raw::Response history = call("ClientHistory", {raw::I32(subscribers.front())});
        ASSERT_EQ(history.result, 0u);
        const auto rows = demotest::Split(demotest::Text(history.outputs.at(0)), demotest::kRecord);
        ASSERT_EQ(rows.size(), 2u);
        const int32_t kept = std::stoi(demotest::Split(rows[1], demotest::kField)[0]);
        const raw::Response old = call(version->remoteName, demotest::LoadInputs(*version, kept));
        ASSERT_EQ(old.result, 0u);
        EXPECT_TRUE(Holds(demotest::OutputBlock(*version, old, "attrValues"), {attribute, value}));
    }
    mark(10);
    {
        const raw::Response found =
            call("FindClient", {raw::I32(1), raw::I32(5), raw::I32(1), raw::Str(std::string("3\x1F").append(value))});
        ASSERT_EQ(found.result, value_bytes == 0 ? 41u : 0u)
            << (value_bytes == 0 ? "an empty value is no criterion" : "");
        if (value_bytes > 0) {
            EXPECT_EQ(demotest::Number(found.outputs.at(0)), subscribers.back());
        }
    }
    mark(11);
    ASSERT_EQ(call("ModifyClient", SubscriberOf(value, subscribers.back())).result, 0u);
    const raw::Response loaded = call(load->remoteName, demotest::LoadInputs(*load, subscribers.back()));
    ASSERT_EQ(loaded.result, 0u);
    EXPECT_TRUE(Holds(demotest::OutputBlock(*load, loaded, "attrValues"), {attribute, value}));
}

// Every size a value may take, and whether it is given back.
const ValueSize kValueSizes[] = {
    ValueSize{"Empty", 0}, ValueSize{"OneByte", 1}, ValueSize{"OneMiB", 1u << 20},
    // A name past half an answer would not fit his load.
    ValueSize{"Of30MiB", 30u << 20}, ValueSize{"Of48MiB", 48u << 20, 0, true, false},
    ValueSize{"Of60MiB", 60u << 20, 0, true, false},
    // A load's answer frames more outputs than its request's inputs: it
    // would pass the account's share.
    ValueSize{"TheLargest", kLargest, 0, false, false},
    // A list's text is made in the call's memory: one copy of the request
    // beside the store's bound holds a row of the value, not a name the
    // tree shows twice.
    ValueSize{"TheLargestOf16MiBInOneCopysShare", kLargest, 16u << 20, true, false}};

INSTANTIATE_TEST_SUITE_P(Sizes, DemoValueSizes, ::testing::ValuesIn(kValueSizes),
    [](const auto& info) { return std::string(info.param.name); });

// Accounts each send the largest document at the same moment, two and then
// four, more than the request budget holds at once: each request takes its
// whole room or waits for it holding none, so they are stored one after
// another, each within seconds of the one before, none answered busy.
// Their wait for room (30 s) is past the row's bound.
TEST_F(Demo, TheLargestDocumentsOfAccountsAtOnceAreStoredOneAfterAnother)
{
    using Clock = std::chrono::steady_clock;
    constexpr uint32_t kRequest = 8u << 20, kNoAnswer = 0xFFFFFFFF;
    constexpr auto kWithin = std::chrono::seconds(10);
    Start(true, [](gateway::Config& config) {
        config.max_packet = kRequest;
        config.request_budget = kRequest + kRequest / 2;
        config.budget_wait_ms = 30'000;
    });
    const std::string document = Pattern(kRequest - raw::Encode({"CreateDoc", DocumentOf("")}).size());
    const std::pair<const char*, int32_t> accounts[] = {
        {"operator", 1}, {"trainer", 2}, {"caadmin", 1}, {"raoperator", 1}}; // and the space each stores in
    for (const size_t count : {size_t{2}, size_t{4}}) {
        SCOPED_TRACE(std::to_string(count) + " accounts");
        std::vector<std::unique_ptr<raw::Client>> clients;
        std::vector<raw::Bytes> requests;
        for (size_t i = 0; i < count; ++i) {
            clients.push_back(As(accounts[i].first, 120));
            raw::Client& c = *clients.back();
            requests.push_back(raw::Encode({"CreateDoc", demotest::DocumentInputs(accounts[i].second, document),
                                            c.NextOperation(), c.user, c.session}));
            ASSERT_EQ(requests.back().size(), kRequest);
        }
        std::vector<uint32_t> results(count, kNoAnswer);
        std::vector<Clock::time_point> stored(count, Clock::time_point::max());
        std::atomic<size_t> ready{0};
        const Clock::time_point start = Clock::now();
        {
            std::vector<std::jthread> senders;
            for (size_t i = 0; i < count; ++i)
                senders.emplace_back([&, i] {
                    for (++ready; ready < count;) // all at the same moment
                        std::this_thread::yield();
                    raw::Client& c = *clients[i];
                    if (!c.Write(requests[i]))
                        return;
                    const raw::Bytes ack = c.Read(9);
                    if (ack == raw::AckBusy())
                        results[i] = gateway::kBusy;
                    if (ack != raw::AckAccepted())
                        return;
                    const raw::Response r = c.ReadResponse();
                    if (r.complete)
                        results[i] = r.result;
                    stored[i] = Clock::now();
                });
        }
        EXPECT_EQ(results, std::vector<uint32_t>(count, 0u));
        std::sort(stored.begin(), stored.end());
        for (size_t i = 0; i < count; ++i)
            EXPECT_LT(stored[i] - (i == 0 ? start : stored[i - 1]), kWithin) << "document " << i + 1;
    }
}

// How a list gives the values back: each asked ten times in a row on a
// server of its own, so a row moves a few times the value, not the lot.
enum class Listing {
    ProgramPage,     // the holders' list column (PESEL, column 5) in the program's page of every column
    Search,          // the first holder's by a search
    ExtendedSearch,  // the first holder's by the extended search
    Information,     // the first holder's in his information
    NameInList,      // a subscriber whose first name is the value: his name in the program's page
    NameInTree,      // ... in the tree, twice
    NameInDocuments, // ... in the documents made for him
};
constexpr std::pair<Listing, const char*> kListings[] = {
    {Listing::ProgramPage, "ProgramPage"},       {Listing::Search, "Search"},
    {Listing::ExtendedSearch, "ExtendedSearch"}, {Listing::Information, "Information"},
    {Listing::NameInList, "NameInList"},         {Listing::NameInTree, "NameInTree"},
    {Listing::NameInDocuments, "NameInDocuments"}};

void PrintTo(Listing listing, std::ostream* out)
{
    *out << std::find_if(std::begin(kListings), std::end(kListings), [&](const auto& l) {
                return l.first == listing;
            })->second;
}

class DemoValueSizesInLists : public ValueRow,
                              public ::testing::WithParamInterface<std::tuple<ValueSize, Listing>> {};

// The program's page of every subscriber column, newest first.
demotest::PageArgs ProgramPage()
{
    demotest::PageArgs page;
    page.profile = 1;
    page.count = kProgramPage;
    page.ascending = 0;
    page.columns = "0\x1F" "1\x1F" "2\x1F" "3\x1F" "4\x1F" "5\x1F" "6\x1F" "7\x1F" "8";
    return page;
}

// The lists give a value of each size back whole, answered 0 ten times in a
// row, a page asked on where the server stops as the program asks it. The
// holders, told apart by their last byte, are as many as the program's page
// needs to pass an account's share, so a page of the large values spans
// several answers. A value or a name that could not be given back is
// refused (41) and stored nowhere.
TEST_P(DemoValueSizesInLists, ComeBackWholeTenTimesInARow)
{
    const auto& [row, listing] = GetParam();
    const remote::BrixFunction* list = remote::FindBrixFunction("ClientList");
    const remote::BrixFunction* criteria_list = remote::FindBrixFunction("ClientListXml");
    const remote::BrixFunction* doc_list = remote::FindBrixFunction("DocList");
    ASSERT_TRUE(list && criteria_list && doc_list);
    const auto call = StartRow(row);
    // The value of a time: its last byte marked.
    std::string text = SubscriberValue();
    const std::string_view value = text;
    const auto mark = [&](int time) {
        if (!text.empty())
            text.back() = static_cast<char>('A' + time);
    };
    const size_t share = gateway::ConfigFor(testpki::Shared()).account_share;
    const bool named = listing >= Listing::NameInList;
    const int holders = listing == Listing::ProgramPage
                            ? static_cast<int>(std::min<size_t>(5, share / std::max<size_t>(value.size(), 1) + 1))
                        : named ? (listing == Listing::NameInList && row.name_given_back ? 1 : 0)
                                : 2;
    std::map<int64_t, int> time_of; // holder -> the time his value was stored
    std::vector<int64_t> order;     // the holders as stored
    for (int time = 1; time <= holders; ++time) {
        mark(time);
        const auto before = StoredSubscribers(scratch("demo.db"));
        const raw::Response made = call("CreateClient", SubscriberOf(value));
        ASSERT_EQ(made.result, row.given_back ? 0u : 41u) << value.size() << " bytes";
        if (!row.given_back) {
            EXPECT_EQ(StoredSubscribers(scratch("demo.db")), before);
            return;
        }
        order.push_back(demotest::Number(made.outputs.at(0)));
        time_of[order.back()] = time;
    }
    // The subscriber whose first name is the value, and the documents made for him.
    int32_t id = 0;
    const std::string name = value.empty() ? "Nowak" : std::string(value) + " Nowak";
    if (named) {
        std::string attrs = "1\x1F";
        attrs.append(value);
        attrs += "\x1E" "2\x1FNowak";
        std::vector<raw::Block> in{raw::I32(1), raw::I32(5), raw::I32(1), raw::Str(attrs)};
        attrs = std::string();
        in.insert(in.end(), 5, raw::Bin(""));
        const auto before = StoredSubscribers(scratch("demo.db"));
        const raw::Response made = call("CreateClient", std::move(in));
        ASSERT_EQ(made.result, row.name_given_back ? 0u : 41u) << value.size() << " bytes";
        if (!row.name_given_back) {
            EXPECT_EQ(StoredSubscribers(scratch("demo.db")), before);
            return;
        }
        id = static_cast<int32_t>(demotest::Number(made.outputs.at(0)));
        for (int doc = 0; listing == Listing::NameInDocuments && doc < 3; ++doc) {
            std::vector<raw::Block> document = DocumentOf("");
            document.at(2) = raw::I32(id);
            ASSERT_EQ(call("CreateDoc", std::move(document)).result, 0u);
        }
    }
    // Whether a record of every column holds the value of the holder it
    // names, or the name of the named subscriber, whole.
    std::set<int64_t> listed;
    int named_rows = 0;
    const auto listed_whole = [&](std::string_view record) {
        const auto fields = Fields(record, demotest::kField);
        ASSERT_EQ(fields.size(), 10u);
        const int64_t of = std::stoll(std::string(fields[0]));
        if (named && of == id) {
            ++named_rows;
            EXPECT_TRUE(fields[3] == name && fields[4] == value) << "the named subscriber " << id;
        }
        const auto time = time_of.find(of);
        if (time == time_of.end())
            return;
        mark(time->second);
        EXPECT_TRUE(fields[6] == value) << "holder " << time->first << " of time " << time->second;
        listed.insert(time->first);
    };
    const demotest::PageArgs program_page = ProgramPage();
    mark(1);
    const std::string first_ends = "*" + std::string(value.substr(value.size() - std::min<size_t>(value.size(), 8)));
    demotest::PageArgs searched = program_page;
    searched.mode = 2;
    searched.key = 5;
    searched.value = first_ends;
    demotest::PageArgs by_criteria = program_page;
    by_criteria.criteria = "PESEL\x1F" + first_ends + "\x1F";
    demotest::PageArgs docs;
    docs.count = kProgramPage;
    docs.ascending = 0;
    docs.columns = "0\x1F" "1\x1F" "2\x1F" "3\x1F" "4";
    for (int time = 1; time <= 10; ++time) {
        SCOPED_TRACE("asked " + std::to_string(time) + " times");
        listed.clear();
        named_rows = 0;
        switch (listing) {
        case Listing::ProgramPage:
        case Listing::NameInList: {
            const Listed page = AskPage(call, *list, program_page, listed_whole);
            ASSERT_EQ(page.result, 0u);
            EXPECT_EQ(std::tuple(listed.size(), named_rows), std::tuple(order.size(), named ? 1 : 0))
                << page.rows << " rows of " << page.total;
            // Values past an account's share come in several answers.
            const size_t listed_bytes = value.size() * (order.size() + (named ? 2 : 0));
            EXPECT_EQ(page.answers > 1, listed_bytes > share) << page.answers << " answers";
            break;
        }
        case Listing::Search:
        case Listing::ExtendedSearch: {
            mark(1);
            const bool extended = listing == Listing::ExtendedSearch;
            const Listed found = AskPage(call, extended ? *criteria_list : *list, extended ? by_criteria : searched,
                                         listed_whole);
            ASSERT_EQ(found.result, 0u);
            EXPECT_TRUE(listed.count(order.front()));
            EXPECT_EQ(listed.size(), value.empty() ? order.size() : 1u);
            break;
        }
        case Listing::Information: {
            mark(1);
            const raw::Response info = call("ClientInfo", {raw::I32(static_cast<int32_t>(order.front()))});
            ASSERT_EQ(info.result, 0u);
            EXPECT_TRUE(Fields(View(info.outputs.at(2)), demotest::kRecord).at(5) == "PESEL\x1F" + std::string(value));
            break;
        }
        case Listing::NameInTree: {
            const raw::Response tree = call("GetClientTree", {raw::I32(5)});
            ASSERT_EQ(tree.result, 0u);
            int nodes = 0;
            for (const std::string_view node : Fields(View(tree.outputs.at(0)), demotest::kRecord)) {
                const auto fields = Fields(node, demotest::kField);
                if (fields.at(2) == std::to_string(id)) {
                    ++nodes;
                    EXPECT_TRUE(fields.at(1) == name && fields.at(3) == name);
                }
            }
            EXPECT_EQ(nodes, 1);
            break;
        }
        case Listing::NameInDocuments: {
            int docs_for_him = 0;
            const Listed documents = AskPage(call, *doc_list, docs, [&](std::string_view record) {
                docs_for_him += Fields(record, demotest::kField).at(5) == name;
            });
            ASSERT_EQ(documents.result, 0u);
            EXPECT_EQ(docs_for_him, 3);
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DemoValueSizesInLists,
                         ::testing::Combine(::testing::ValuesIn(kValueSizes),
                                            ::testing::Values(Listing::ProgramPage, Listing::Search, Listing::ExtendedSearch,
                                                              Listing::Information, Listing::NameInList,
                                                              Listing::NameInTree, Listing::NameInDocuments)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    ::testing::PrintToString(std::get<1>(info.param));
                         });

// A subscriber whose load could not be answered (its name repeats its
// first attribute) is refused at once, and nothing of it is stored; one
// at the bound is stored and given back whole.
TEST_F(Demo, ASubscriberTooLargeToGiveBackIsRefusedAndStoredNowhere)
{
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    ASSERT_TRUE(load);
    auto op = As("operator");
    op->wait_limit = 120;
    op->max_response = 128u << 20;
    const size_t answer = gateway::ConfigFor(testpki::Shared()).account_share - (64u << 10);
    const auto create = [&](const std::string& first) {
        std::vector<raw::Block> in{raw::I32(1), raw::I32(5), raw::I32(1), raw::Str("1\x1F" + first)};
        in.insert(in.end(), 5, raw::Bin(""));
        return op->Call("CreateClient", in, op->user, op->session);
    };
    const auto stored = [&] { return StoredSubscribers(scratch("demo.db")); };
    const auto before = stored();
    EXPECT_EQ(create(Pattern(answer / 2 + 1)).result, 41u);
    EXPECT_EQ(stored(), before);

    const std::string first = Pattern(answer / 2 - 64);
    const raw::Response made = create(first);
    ASSERT_EQ(made.result, 0u);
    const raw::Response loaded = op->Call(
        load->remoteName, demotest::LoadInputs(*load, static_cast<int32_t>(demotest::Number(made.outputs.at(0)))),
        op->user, op->session);
    ASSERT_EQ(loaded.result, 0u);
    EXPECT_TRUE(Holds(demotest::OutputBlock(*load, loaded, "attrValues"), {"1\x1F", first}));
    EXPECT_TRUE(Holds(demotest::OutputBlock(*load, loaded, "displayName"), {first}));
}

// A change that would make a subscriber too large to give back is refused
// at once as his making is (41, never busy, never done), and nothing of it
// is stored: ModifyClient with a first name the display name repeats, and
// MergeClient, of the subscriber who holds its values (Nowak, 2) with a
// binary attribute, and of a new one.
TEST_F(Demo, AChangeMakingASubscriberTooLargeToGiveBackIsRefusedAndStoredNowhere)
{
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    ASSERT_TRUE(load);
    auto op = As("operator");
    op->wait_limit = 120;
    // What the load's values may take beside its frames.
    const size_t answer = gateway::ConfigFor(testpki::Shared()).account_share - (64u << 10);
    const auto subscriber = [](std::vector<raw::Block> head, const std::string& attrs, const std::string& binary) {
        head.push_back(raw::Str(attrs));
        head.push_back(raw::Bin(binary));
        head.insert(head.end(), 4, raw::Bin(""));
        return head;
    };
    const std::vector<raw::Block> space{raw::I32(1), raw::I32(5), raw::I32(1)};
    const struct {
        const char* what;
        const char* function;
        std::vector<raw::Block> inputs;
    } rows[] = {
        {"a first name", "ModifyClient", subscriber({raw::I32(2)}, "1\x1F" + Pattern(answer / 2 + 1), "")},
        {"a binary attribute of the holder", "MergeClient", subscriber(space, "2\x1FNowak", Pattern(answer + 1))},
        {"a new subscriber's first name", "MergeClient", subscriber(space, "1\x1F" + Pattern(answer / 2 + 1), "")},
    };
    const auto nowak = [&] {
        return op->Call(load->remoteName, demotest::LoadInputs(*load, 2), op->user, op->session).outputs;
    };
    const auto stored = [&] { return StoredSubscribers(scratch("demo.db")); };
    const auto before = stored();
    const auto held = nowak();
    ASSERT_FALSE(held.empty());
    for (const auto& row : rows) {
        EXPECT_EQ(op->Call(row.function, row.inputs, op->user, op->session).result, 41u) << row.what;
        EXPECT_EQ(stored(), before) << row.what;
        EXPECT_EQ(nowak(), held) << row.what;
    }
}

// A node is found by a display name kept apart, compared whole: one that
// shares only its first bytes, or is only those bytes, is another node; a
// name of several pieces of the blob is compared piece by piece, each
// where it lies. The tree shows such a name whole.
TEST_F(Demo, ANodeIsFoundByADisplayNameKeptApartComparedWhole)
{
    auto op = As("operator");
    const auto create = [&](const std::string& first) {
        std::vector<raw::Block> in{raw::I32(1), raw::I32(5), raw::I32(1), raw::Str("1\x1F" + first)};
        in.insert(in.end(), 5, raw::Bin(""));
        const raw::Response made = op->Call("CreateClient", in, op->user, op->session);
        EXPECT_EQ(made.result, 0u);
        return made.result == 0 ? demotest::Number(made.outputs.at(0)) : -1;
    };
    const auto found = [&](const std::string& node) {
        const raw::Response r =
            op->Call("GetClientNodeByUnique", {raw::Str(node), raw::Str("Pracownik")}, op->user, op->session);
        return r.result == 0 ? demotest::Number(r.outputs.at(0)) : -static_cast<int64_t>(r.result);
    };
    // The records of the nodes under node 5, where they are made: the text
    // shown of each by its identifier.
    const auto shown = [&] {
        const raw::Response r = op->Call("GetClientTree", {raw::I32(5)}, op->user, op->session);
        EXPECT_EQ(r.result, 0u);
        std::map<int64_t, std::string> texts;
        const std::string text = r.result == 0 ? demotest::Text(r.outputs.at(0)) : std::string();
        for (const std::string& record : demotest::Split(text, demotest::kRecord))
            if (const auto fields = demotest::Split(record, demotest::kField); fields.size() == 4)
                texts[std::stoll(fields[2])] = fields[3];
        return texts;
    };
    for (const size_t size : {kInlineBytes + 2000, (size_t{3} << 16) + 100}) {
        SCOPED_TRACE(size);
        const std::string name = Pattern(size, static_cast<int>(size));
        std::string other = name;
        other.back() = '#';
        const int64_t first = create(name), second = create(other);
        EXPECT_EQ(found(name), first);
        EXPECT_EQ(found(other), second);
        EXPECT_EQ(found(name.substr(0, kInlineBytes)), -41);
        const auto tree = shown();
        EXPECT_TRUE(tree.count(first) && tree.at(first) == name) << "the tree's text of a name kept apart";
    }
}

} // namespace storevalues
