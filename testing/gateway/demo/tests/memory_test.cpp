// What SQLite allocates for a call counts against the call's account's room.
#include "Sql.h"
#include "Store.h"

#include "raw_client.h"

#include "testpki/testkit.h"

#include <gtest/gtest.h>

using namespace raw;
using gateway_demo::sql::Database;
using gateway_demo::sql::Statement;

namespace {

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
// four copies of the cell more.
TEST(SqlMemory, ASearchComparesALargeCellInPlace)
{
    ASSERT_EQ(gateway_demo::sql::CountCallMemory(), "");
    constexpr size_t kCell = 16u << 20;
    testpki::Scratch scratch;
    gateway_demo::Store store(scratch("store.db"), true);
    store.SetColumns("Client", "ID\x1FStatus\x1FNazwisko", 0);
    store.Put({"Client", 0, 1, 1, 101, 0, 0, 0, 1767225600, {"", "Aktywny", std::string(kCell, 'x') + "Nowak"}});
    store.Put({"Client", 0, 1, 1, 101, 0, 0, 0, 1767225600, {"", "Aktywny", "Kowalski"}});
    gateway::Config config;
    config.call_memory_share = 3 * kCell;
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
    ASSERT_TRUE(c.Ready(gw->Port()));
    const Response found = c.Call("Search", {}, c.user, c.session);
    ASSERT_EQ(found.result, 0u);
    EXPECT_EQ(GetBE(found.outputs.at(0).value, 0, 8), 1u);
}

} // namespace
