// What SQLite allocates for a call counts against the call's account's room.
#include "DemoFixture.h"
#include "Sql.h"
#include "Store.h"

#include "raw_client.h"

#include "testpki/testkit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace raw;
using gateway_demo::sql::Database;
using gateway_demo::sql::Statement;
using demotest::Demo;

namespace {

// Gives "Hold" a handler that takes bytes of its account's room and keeps
// them until the gate returned opens.
GateOpener HoldRoomAtGate(gateway::Gateway& gw, size_t bytes)
{
    auto gate = std::make_shared<Gate>();
    gw.On("Hold", [gate, bytes](const gateway::Call&) {
        std::vector<uint8_t> block(bytes, 1);
        gate->Pass();
        return gateway::Reply{};
    });
    return GateOpener{gate};
}

// Shares of 8 MiB of the calls' memory whose waits outlast the clients',
// logged to log.
gateway::Config EightMiBShares(LogWatch& log)
{
    gateway::Config config;
    config.call_memory_share = 8u << 20;
    config.call_memory_budget = 32u << 20;
    config.budget_wait_ms = 600'000;
    config.log = log.Sink();
    return config;
}

struct SqlCase {
    const char* what;
    int64_t bytes; // of the blob the query makes
    uint32_t result;
};

// A query making a blob past its account's share is refused as too large
// (41), and so is a write that makes one midway: its transaction is rolled
// back, and the next write goes through.
TEST(SqlMemory, AQueryPastItsAccountsShareIsRefusedAndAWriteRolledBack)
{
    ASSERT_EQ(gateway_demo::sql::CountCallMemory(), "");
    constexpr int64_t kShare = 8 << 20;
    const SqlCase cases[] = {
        {"within the share", 2 << 20, 0},
        {"past the share", 256 << 20, gateway::kInvalidValue},
    };
    testpki::Scratch scratch;
    Database db(scratch("memory.db"));
    db.Exec("CREATE TABLE t(v INTEGER)");
    gateway::Config config;
    config.call_memory_share = kShare;
    config.call_memory_budget = 4 * kShare;
    auto gw = StartGateway(config);
    // Reads the blob's length, or writes a row and then reads it.
    gw->On("Blob", [&](const gateway::Call& call) {
        const int64_t bytes = call.inputs.at(0).Number();
        Statement length(db.handle(), "SELECT length(randomblob(?))");
        if (call.inputs.size() > 1) {
            try {
                gateway_demo::sql::Transaction(db, [&] {
                    Statement(db.handle(), "INSERT INTO t VALUES(1)").Run();
                    length.Bind({bytes}).Step();
                });
            } catch (const gateway_demo::sql::Error&) {
                return gateway::Reply{39, {}};
            }
            return gateway::Reply{0, {gateway::Value::I64(bytes)}};
        }
        return gateway::Reply{0, {gateway::Value::I64(length.Bind({bytes}).Step() ? length.Int(0) : -1)}};
    });
    const auto rows = [&] {
        Statement count(db.handle(), "SELECT count(*) FROM t");
        return count.Step() ? count.Int(0) : -1;
    };
    Client c;
    c.wait_limit = 60;
    ASSERT_TRUE(c.Ready(gw->Port()));
    int64_t written = 0;
    for (const auto& test : cases) {
        const Response read = c.Call("Blob", {I64(test.bytes)}, c.user, c.session);
        EXPECT_EQ(read.result, test.result) << test.what;
        if (read.result == 0) {
            EXPECT_EQ(GetBE(read.outputs.at(0).value, 0, 8), static_cast<uint64_t>(test.bytes)) << test.what;
        }
        EXPECT_EQ(c.Call("Blob", {I64(test.bytes), I64(1)}, c.user, c.session).result, test.result) << test.what;
        written += test.result == 0;
        EXPECT_EQ(rows(), written) << test.what << ": the rows written";
    }
    EXPECT_EQ(c.Call("Blob", {I64(1), I64(1)}, c.user, c.session).result, 0u) << "a write after";
    EXPECT_EQ(rows(), written + 1);
}

// A list's search compares a large cell in place: it is served within a
// share that holds SQLite's read of the cell and its page cache, but not
// four copies of the cell more. Its memory is the call's: within a share
// smaller than the cell it is refused as too large.
TEST(SqlMemory, ASearchComparesALargeCellInPlace)
{
    ASSERT_EQ(gateway_demo::sql::CountCallMemory(), "");
    constexpr size_t kCell = 16u << 20;
    const SqlCase cases[] = {
        {"a share of three cells", 3 * kCell, 0},
        {"a share smaller than the cell", kCell / 2, gateway::kInvalidValue},
    };
    testpki::Scratch scratch;
    for (const auto& test : cases) {
        // A store of its own: no list of it has searched before.
        gateway_demo::Store store(scratch(std::to_string(&test - cases) + ".db"), true);
        store.SetColumns("Client", "ID\x1FStatus\x1FNazwisko", 0);
        store.Put({"Client", 0, 1, 1, 101, 0, 0, 0, 1767225600, {"", "Aktywny", std::string(kCell, 'x') + "Nowak"}});
        store.Put({"Client", 0, 1, 1, 101, 0, 0, 0, 1767225600, {"", "Aktywny", "Kowalski"}});
        gateway::Config config;
        config.call_memory_share = static_cast<size_t>(test.bytes);
        config.call_memory_budget = 4 * config.call_memory_share;
        auto gw = StartGateway(config);
        // The rows whose surname ends as asked; the page itself is not made.
        gw->On("Search", [&](const gateway::Call&) {
            gateway_demo::PageQuery q;
            q.kind = "Client";
            q.select_mode = 2;
            q.key = 2;
            q.value = "*NOWAK";
            try {
                return gateway::Reply{0, {gateway::Value::I64(store.List(q).total)}};
            } catch (const gateway_demo::sql::Error&) {
                return gateway::Reply{39, {}};
            }
        });
        Client c;
        c.wait_limit = 60;
        ASSERT_TRUE(c.Ready(gw->Port())) << test.what;
        const Response found = c.Call("Search", {}, c.user, c.session);
        ASSERT_EQ(found.result, test.result) << test.what;
        if (found.result == 0) {
            EXPECT_EQ(GetBE(found.outputs.at(0).value, 0, 8), 1u) << test.what;
        }
    }
}

// A call that needs room its account's other call holds waits for it
// outside the store's lock: a value kept apart is read into room made
// before the lock is taken, so another account's call on the store is
// served meanwhile, also after a list on the same connection has tried the
// lock and let it go. A call that holds the lock does not wait for its
// account's room, which would keep every other call waiting: it is busy.
TEST(SqlMemory, ACallWaitsForItsAccountsRoomOutsideTheStoresLock)
{
    constexpr size_t kMiB = 1u << 20;
    testpki::Scratch scratch;
    gateway_demo::Store store(scratch("store.db"), true);
    const std::string value(5 * kMiB, 'v');
    store.SetLoadField("Value", 1, "v", std::string_view(value));
    LogWatch log;
    auto gw = StartGateway(EightMiBShares(log));
    gw->On("Take", [](const gateway::Call&) {
        std::vector<uint8_t> block(5 * kMiB, 1);
        return gateway::Reply{};
    });
    gw->On("Read", [&](const gateway::Call&) {
        const auto read = store.LoadBytes("Value", 1, "v");
        return gateway::Reply{read && read->size() == value.size() ? 0u : 1u, {}};
    });
    gw->On("Locked", [&](const gateway::Call&) {
        std::lock_guard lock(store.mutex());
        std::vector<uint8_t> block(5 * kMiB, 1);
        return gateway::Reply{};
    });
    gw->On("Touch", [&](const gateway::Call&) { return gateway::Reply{store.HasLoad("Value", 1) ? 0u : 1u, {}}; });
    gw->On("List", [&](const gateway::Call&) {
        gateway_demo::PageQuery q;
        q.kind = "Client";
        return gateway::Reply{store.List(q).total == 0 ? 0u : 1u, {}};
    });
    Client holder, same, other;
    holder.wait_limit = same.wait_limit = other.wait_limit = 60;
    ASSERT_TRUE(holder.Ready(gw->Port()) && same.Ready(gw->Port()) &&
                other.Ready(gw->Port(), 0, Pki().terminal_cert, Pki().terminal_key));
    uint32_t holding = 99, reading = 99;
    std::jthread hold, read;
    // The account's earlier call holds 5 of its 8 MiB until the gate opens
    // (before the threads are joined).
    const GateOpener held = HoldRoomAtGate(*gw, 5 * kMiB);
    hold = std::jthread([&] { holding = holder.Call("Hold", {}, holder.user, holder.session).result; });
    ASSERT_TRUE(held.gate->Reached(1));
    EXPECT_EQ(same.Call("Locked", {}, same.user, same.session).result, gateway::kBusy)
        << "it waited for its account's room holding the store's lock";
    EXPECT_EQ(same.Call("List", {}, same.user, same.session).result, 0u);
    read = std::jthread([&] { reading = same.Call("Read", {}, same.user, same.session).result; });
    ASSERT_TRUE(log.Wait("waits for its account's room"));
    EXPECT_EQ(other.Call("Touch", {}, other.user, other.session).result, 0u)
        << "another account's call waited for the store's lock";
    held.gate->Open();
    hold.join();
    read.join();
    EXPECT_EQ(holding, 0u);
    EXPECT_EQ(reading, 0u) << "the read waited for its account's room and was served";
    EXPECT_EQ(same.Call("Take", {}, same.user, same.session).result, 0u) << "the room was given back";
}

// A call holding one of the store's read connections does not wait there
// for room its account's other call holds: it is answered busy at once, and
// another account's read is served on the connection meanwhile. The store
// has one read connection; a wait would keep it for the budget's wait.
TEST(SqlMemory, ACallHoldingAReadConnectionDoesNotWaitForItsAccountsRoom)
{
    constexpr size_t kMiB = 1u << 20;
    constexpr uint32_t kNone = 99;
    testpki::Scratch scratch;
    gateway_demo::Store store(scratch("store.db"), true);
    store.ReadConnections(1);
    LogWatch log;
    auto gw = StartGateway(EightMiBShares(log));
    gw->On("Read", [&](const gateway::Call& call) {
        const gateway_demo::Store::Reading reading(store);
        std::vector<uint8_t> block(static_cast<size_t>(call.inputs.at(0).Number()), 1);
        return gateway::Reply{};
    });
    Client holder, same, other;
    holder.wait_limit = same.wait_limit = 60;
    other.wait_limit = 10;
    ASSERT_TRUE(holder.Ready(gw->Port()) && same.Ready(gw->Port()) &&
                other.Ready(gw->Port(), 0, Pki().terminal_cert, Pki().terminal_key));
    std::atomic<uint32_t> holding{kNone}, reading{kNone};
    std::jthread hold, read;
    // The account's earlier call holds 5 of its 8 MiB until the gate opens
    // (before the threads are joined).
    const GateOpener held = HoldRoomAtGate(*gw, 5 * kMiB);
    hold = std::jthread([&] { holding = holder.Call("Hold", {}, holder.user, holder.session).result; });
    ASSERT_TRUE(held.gate->Reached(1));
    read = std::jthread([&] { reading = same.Call("Read", {I64(5 * kMiB)}, same.user, same.session).result; });
    // Refused, or waiting for the room: either is logged so.
    ASSERT_TRUE(log.Wait("its account's room"));
    EXPECT_EQ(other.Call("Read", {I64(1)}, other.user, other.session).result, 0u)
        << "another account's read waited for the connection";
    held.gate->Open();
    read.join();
    hold.join();
    EXPECT_EQ(reading, gateway::kBusy) << "it waited for its account's room holding the connection";
    EXPECT_EQ(holding, 0u);
    EXPECT_EQ(same.Call("Read", {I64(5 * kMiB)}, same.user, same.session).result, 0u) << "the room was given back";
}

// An account's later call whose allocation inside SQLite its earlier call
// leaves no room for is refused at once (busy), never waiting there: SQLite
// holds its memory mutex around it, which every other thread's SQLite
// allocation waits for. Meanwhile another account logs in and is served
// within 2 s, and the earlier call ends with its result.
TEST_F(Demo, AnAllocationInsideSqliteNeverWaitsForItsAccountsRoom)
{
    constexpr size_t kMiB = 1u << 20;
    constexpr uint32_t kNone = 99;
    Start(true, [](gateway::Config& config) {
        config.call_memory_share = 8 * kMiB;
        config.call_memory_budget = 64 * kMiB;
        config.budget_wait_ms = 60'000; // past the row's bounds
    });
    Database db(scratch("query.db"));
    const auto holder = As("operator", 60), same = As("operator", 60);
    std::atomic<uint32_t> holding{kNone}, querying{kNone};
    std::jthread hold, query;
    // The earlier call holds 6 of its account's 8 MiB until the gate opens
    // (before the threads are joined); the later one makes a blob of 4 MiB
    // inside SQLite.
    const GateOpener held = HoldRoomAtGate(*gw, 6 * kMiB);
    gw->On("Query", [&db](const gateway::Call&) {
        Statement length(db.handle(), "SELECT length(randomblob(?))");
        try {
            return gateway::Reply{length.Bind({int64_t{4 * kMiB}}).Step() ? 0u : 1u, {}};
        } catch (const gateway_demo::sql::Error&) {
            return gateway::Reply{39, {}};
        }
    });
    hold = std::jthread([&] { holding = holder->Call("Hold", {}, holder->user, holder->session).result; });
    ASSERT_TRUE(held.gate->Reached(1));
    query = std::jthread([&] { querying = same->Call("Query", {}, same->user, same->session).result; });
    ASSERT_TRUE(Eventually([&] { return querying != kNone || Logged("waits for its account's room"); }));
    const auto start = std::chrono::steady_clock::now();
    const auto admin = As("admin", 10);
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(admin->Call(load->remoteName, demotest::LoadInputs(*load, 1), admin->user, admin->session).result, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
        << "the login and call waited for SQLite's memory";
    query.join();
    EXPECT_EQ(querying, gateway::kBusy);
    held.gate->Open();
    hold.join();
    EXPECT_EQ(holding, 0u);
    EXPECT_EQ(same->Call("Query", {}, same->user, same->session).result, 0u) << "the room was given back";
}

} // namespace
