// Values of every size the server takes are stored and given back whole:
// a large one apart from its record, written and read a piece at a time,
// so a call's memory follows its own values, not what is stored beside.
#include "DemoFixture.h"
#include "Sql.h"
#include "Store.h"

#include "gateway_demo/DemoServer.h"

#include "testpki/testkit.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(page.text.find(surname) != std::string::npos, found == 1);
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

// A size of the values' table. request: the request bound its server takes
// (0: the default), with a call share of one copy of such a request and the
// store's bound, so a call that makes a second copy of its value is refused.
struct ValueSize {
    const char* name;
    size_t bytes; // kLargest: the largest the request carries beside the call's other inputs
    uint32_t request = 0;
    bool given_back = true; // false: the subscriber's load would not fit in an answer (41, stored nowhere)
};
constexpr size_t kLargest = SIZE_MAX;

void PrintTo(const ValueSize& size, std::ostream* out)
{
    *out << size.name;
}

class DemoValueSizes : public Demo, public ::testing::WithParamInterface<ValueSize> {};

// Documents and subscriber values of each size up to the largest a request
// carries are stored ten times in a row, told apart by their last byte
// only; then the first of each, nine values stored after it, is read back
// byte for byte by every call that gives it, the last is found by its
// whole value, and changed to another.
TEST_P(DemoValueSizes, AreStoredTenTimesInARowAndComeBackWholeFromEveryCall)
{
    const ValueSize& row = GetParam();
    if (row.request)
        Start(true, [&](gateway::Config& config) {
            config.max_packet = row.request;
            config.call_memory_share = gateway_demo::CallMemoryFor(row.request) - row.request;
        });
    const uint32_t request = row.request ? row.request : gateway::ConfigFor(testpki::Shared()).max_packet;
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    const remote::BrixFunction* version = remote::FindBrixFunction("GetClientByHistID");
    ASSERT_TRUE(load && version);
    auto op = As("operator");
    op->wait_limit = 120;
    op->max_response = 2 * size_t{request};
    const auto call = [&](const std::string& name, std::vector<raw::Block> in) {
        return op->Call(name, std::move(in), op->user, op->session);
    };
    const auto sized = [&](const char* function, const std::vector<raw::Block>& empty) {
        return row.bytes == kLargest ? request - raw::Encode({function, empty}).size() : row.bytes;
    };
    const size_t document_bytes = sized("CreateDoc", DocumentOf(""));
    const size_t value_bytes = sized("CreateClient", SubscriberOf(""));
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

INSTANTIATE_TEST_SUITE_P(
    Sizes, DemoValueSizes,
    ::testing::Values(ValueSize{"Empty", 0}, ValueSize{"OneByte", 1}, ValueSize{"OneMiB", 1u << 20},
                      ValueSize{"Of30MiB", 30u << 20}, ValueSize{"Of48MiB", 48u << 20},
                      ValueSize{"Of60MiB", 60u << 20},
                      // A load's answer frames more outputs than its request's
                      // inputs: it would pass the account's share.
                      ValueSize{"TheLargest", kLargest, 0, false},
                      ValueSize{"TheLargestOf16MiBInOneCopysShare", kLargest, 16u << 20}),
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

// A node is found by a display name kept apart, compared whole: one that
// shares only its first bytes, or is only those bytes, is another node.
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
    const std::string name = Pattern(kInlineBytes + 2000);
    std::string other = name;
    other.back() = '#';
    const int64_t first = create(name), second = create(other);
    EXPECT_EQ(found(name), first);
    EXPECT_EQ(found(other), second);
    EXPECT_EQ(found(name.substr(0, kInlineBytes)), -41);
}

} // namespace storevalues
