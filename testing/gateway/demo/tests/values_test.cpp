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

namespace storevalues {

using demotest::Demo;
using demotest::OutputOf;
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

std::vector<raw::Block> DocumentOf(const std::string& content)
{
    return demotest::DocumentInputs(1, content);
}

const std::string kSubscriberName = "2\x1FNowak\x1E";

// A subscriber of profile 1 whose attribute 3 (a list column) is the value.
std::vector<raw::Block> SubscriberOf(const std::string& value, int32_t id = 0)
{
    std::vector<raw::Block> in = id ? std::vector<raw::Block>{raw::I32(id)}
                                    : std::vector<raw::Block>{raw::I32(1), raw::I32(5), raw::I32(1)};
    in.push_back(raw::Str(kSubscriberName + "3\x1F" + value));
    in.insert(in.end(), 5, raw::Bin(""));
    return in;
}

// Documents and subscriber values from empty to the largest a request
// carries are stored and read back byte for byte by every call that gives
// them, the largest ten times in a row, with each call's memory held to one
// copy of its value and the store's own bound: a call that makes a second
// copy, or whose cost grows with what is stored, passes it.
TEST_F(Demo, ValuesUpToTheLargestRequestComeBackWithinTheCallShare)
{
    constexpr uint32_t kRequest = 16u << 20;
    Start(true, [](gateway::Config& config) {
        config.max_packet = kRequest;
        config.call_memory_share = gateway_demo::CallMemoryFor(kRequest) - kRequest;
    });
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    const remote::BrixFunction* version = remote::FindBrixFunction("GetClientByHistID");
    ASSERT_TRUE(load && version);
    auto op = As("operator");
    op->wait_limit = 120;
    op->max_response = 128u << 20;
    const size_t largest_document = kRequest - raw::Encode({"CreateDoc", DocumentOf("")}).size();
    const size_t largest_value = kRequest - raw::Encode({"CreateClient", SubscriberOf("")}).size();
    struct Size {
        size_t document, value;
        int times;
    };
    const Size sizes[] = {{0, 0, 1}, {1, 1, 1}, {1u << 20, 1u << 20, 1}, {largest_document, largest_value, 10}};
    int32_t last = 0;
    for (const Size& s : sizes)
        for (int time = 1; time <= s.times; ++time) {
            SCOPED_TRACE(std::to_string(s.document) + " bytes, time " + std::to_string(time));
            const std::string content = Pattern(s.document, time);
            const raw::Response stored = op->Call("CreateDoc", DocumentOf(content), op->user, op->session);
            ASSERT_EQ(stored.result, 0u);
            const raw::Response exported = op->Call("DocExport", {stored.outputs.at(0)}, op->user, op->session);
            ASSERT_EQ(exported.result, 0u);
            EXPECT_TRUE(demotest::Text(exported.outputs.at(2)) == content);

            const std::string value = Pattern(s.value, time);
            const raw::Response made = op->Call("CreateClient", SubscriberOf(value), op->user, op->session);
            ASSERT_EQ(made.result, 0u);
            last = static_cast<int32_t>(demotest::Number(made.outputs.at(0)));
            const std::string attributes = kSubscriberName + "3\x1F" + value;
            const raw::Response loaded =
                op->Call(load->remoteName, demotest::LoadInputs(*load, last), op->user, op->session);
            ASSERT_EQ(loaded.result, 0u);
            EXPECT_TRUE(OutputOf(*load, loaded, "attrValues") == attributes);
            const raw::Response history = op->Call("ClientHistory", {raw::I32(last)}, op->user, op->session);
            ASSERT_EQ(history.result, 0u);
            const auto rows = demotest::Split(demotest::Text(history.outputs.at(0)), demotest::kRecord);
            ASSERT_EQ(rows.size(), 2u);
            const int32_t kept = std::stoi(demotest::Split(rows[1], demotest::kField)[0]);
            const raw::Response old =
                op->Call(version->remoteName, demotest::LoadInputs(*version, kept), op->user, op->session);
            ASSERT_EQ(old.result, 0u);
            EXPECT_TRUE(OutputOf(*version, old, "attrValues") == attributes);
            const std::vector<raw::Block> wanted{raw::I32(1), raw::I32(5), raw::I32(1), raw::Str("3\x1F" + value)};
            const raw::Response found = op->Call("FindClient", wanted, op->user, op->session);
            ASSERT_EQ(found.result, s.value == 0 ? 41u : 0u) << "an empty value is no criterion";
            if (s.value > 0) {
                EXPECT_EQ(demotest::Number(found.outputs.at(0)), last);
            }
        }
    const std::string changed = Pattern(largest_value, 99);
    ASSERT_EQ(op->Call("ModifyClient", SubscriberOf(changed, last), op->user, op->session).result, 0u);
    const raw::Response loaded = op->Call(load->remoteName, demotest::LoadInputs(*load, last), op->user, op->session);
    ASSERT_EQ(loaded.result, 0u);
    EXPECT_TRUE(OutputOf(*load, loaded, "attrValues") == kSubscriberName + "3\x1F" + changed);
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
    gateway_demo::sql::Database db(scratch("demo.db"), gateway_demo::sql::Database::kReadOnly);
    const auto stored = [&] {
        return std::pair(Count(db.handle(), "SELECT count(*) FROM objects WHERE kind = 'Client'"),
                         Count(db.handle(), "SELECT count(*) FROM blobs"));
    };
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
    EXPECT_TRUE(OutputOf(*load, loaded, "attrValues") == "1\x1F" + first);
    EXPECT_TRUE(OutputOf(*load, loaded, "displayName") == first);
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
