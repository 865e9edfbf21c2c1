// List pages of the store: a page that seeks from where an earlier page
// ended gives the same rows as one that steps over every row before it.
#include "Sql.h"
#include "Store.h"
#include "StoreSeam.h"

#include "gateway_demo/DemoServer.h"

#include "testpki/testkit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <iterator>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

using gateway_demo::Object;
using gateway_demo::PageQuery;

// Enough rows that a deep page's start is looked up in the sort index.
constexpr int kObjects = 1500;
constexpr int32_t kPage = 37;

// The records of a page text.
std::vector<std::string> Records(std::string_view text)
{
    std::vector<std::string> out;
    for (size_t start = 0; !text.empty();) {
        const size_t end = text.find('\x1E', start);
        out.emplace_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

class StorePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.SetColumns("Client", "ID\x1FStatus\x1FNazwisko", 0);
        // Few surnames, so many rows share a sort value; every fifth row in
        // another space.
        static const char* const kSurnames[] = {"Nowak", "Kowalski", "Wójcik", "Zając", "Nowak-Kos"};
        std::vector<Object> objects;
        for (int i = 1; i <= kObjects; ++i)
            objects.push_back({"Client", i, i % 5 == 0 ? 2 : 1, 1, 101, 0, 0, 0, 1767225600 + i,
                               {std::to_string(i), "Aktywny", kSurnames[(i * 7) % 5]}});
        store.PutMany(objects);
    }

    // Every row of the query in one page, read with nothing remembered.
    std::vector<std::string> Whole(PageQuery q)
    {
        gateway_demo::Store fresh(scratch("store.db"), false);
        q.first = 0;
        q.count = kObjects + 10;
        return Records(fresh.List(q).Text());
    }

    // The clients of space 1 by surname.
    static PageQuery BySurname()
    {
        PageQuery q;
        q.kind = "Client";
        q.vspace = 1;
        q.sort = 2;
        return q;
    }

    std::vector<std::string> PageAt(PageQuery q, int32_t first)
    {
        q.first = first;
        q.count = kPage;
        return Records(store.List(q).Text());
    }

    testpki::Scratch scratch;
    gateway_demo::Store store{scratch("store.db"), true};
};

struct Order {
    const char* what;
    int32_t sort;
    bool ascending;
    int32_t vspace;
    std::string search; // a pattern of the surname, empty for none
};

TEST_F(StorePages, PagesInAnyOrderMatchTheWholeList)
{
    const Order orders[] = {{"by surname", 2, true, 1, ""},
                            {"by surname descending", 2, false, 1, ""},
                            {"by surname descending, every space", 2, false, 0, ""},
                            {"by identifier", 0, true, 0, ""},
                            {"by identifier descending", 0, false, 1, ""},
                            {"by surname, searched", 2, true, 0, "Nowak*"}};
    std::mt19937 random(7);
    for (const Order& o : orders) {
        SCOPED_TRACE(o.what);
        PageQuery q;
        q.kind = "Client";
        q.vspace = o.vspace;
        q.sort = o.sort;
        q.ascending = o.ascending;
        if (!o.search.empty()) {
            q.select_mode = 2;
            q.key = 2;
            q.value = o.search;
        }
        const std::vector<std::string> whole = Whole(q);
        ASSERT_GT(whole.size(), 2u * kPage);
        const auto slice = [&](int32_t first) {
            const auto begin = whole.begin() + std::min<size_t>(first, whole.size());
            return std::vector<std::string>(begin, whole.begin() + std::min<size_t>(first + kPage, whole.size()));
        };
        std::vector<int32_t> starts;
        for (int32_t first = 0; first < static_cast<int32_t>(whole.size()) + kPage; first += kPage)
            starts.push_back(first);
        std::vector<int32_t> backwards(starts.rbegin(), starts.rend());
        // Deep first, while nothing is remembered, then anywhere.
        std::vector<int32_t> jumps{static_cast<int32_t>(whole.size() * 3 / 4)};
        for (int i = 0; i < 40; ++i)
            jumps.push_back(static_cast<int32_t>(random() % whole.size()));
        for (const auto* run : {&jumps, &starts, &backwards})
            for (int32_t first : *run)
                EXPECT_EQ(PageAt(q, first), slice(first)) << "from row " << first;

        // A change moves rows; the next pages follow it.
        const Object before = *store.Get("Client", 3);
        Object moved = before;
        moved.cells[2] = "Aaron";
        store.Put(moved);
        const std::vector<std::string> changed = Whole(q);
        EXPECT_EQ(PageAt(q, 0), std::vector<std::string>(changed.begin(), changed.begin() + kPage));
        EXPECT_EQ(PageAt(q, 3 * kPage),
                  std::vector<std::string>(changed.begin() + 3 * kPage, changed.begin() + 4 * kPage));
        EXPECT_EQ(store.List(q).total, static_cast<int32_t>(changed.size()));
        store.Put(before);
    }
}

// A list held in the middle of its read holds nobody else: another list
// and a change are served meanwhile. It ends with the page of the state it
// began in, and keeps nothing it found: the next page sees the change.
TEST_F(StorePages, AListHeldInItsReadHoldsNeitherListsNorChanges)
{
    PageQuery q = BySurname();
    const std::vector<std::string> before = Whole(q);
    ASSERT_GT(before.size(), static_cast<size_t>(kPage));
    PageQuery first = q;
    first.count = kPage;
    demotest::ListHold hold(store, [](const PageQuery& asked) { return asked.vspace == 1; });
    auto held = std::async(std::launch::async, [&] { return store.List(first); });
    ASSERT_TRUE(hold.WaitHeld()) << "the list was not held";

    auto meanwhile = std::async(std::launch::async, [&] {
        PageQuery other = q;
        other.vspace = 2;
        other.count = kPage;
        const int32_t others = store.List(other).total;
        store.Put({"Client", 0, 1, 1, 101, 0, 0, 0, 1767225600, {"", "Aktywny", "Aaron"}});
        return others;
    });
    // Not a speed goal: a minute only tells a call that waits for the held
    // list (it never would end) from one served.
    const bool served = meanwhile.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    hold.Release();
    EXPECT_TRUE(served) << "another list and a change waited behind the held list";
    EXPECT_EQ(meanwhile.get(), kObjects / 5);
    const gateway_demo::Page page = held.get();
    EXPECT_EQ(Records(page.Text()), std::vector<std::string>(before.begin(), before.begin() + kPage));
    EXPECT_EQ(page.total, static_cast<int32_t>(before.size()));

    const std::vector<std::string> after = Whole(q);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(PageAt(q, 0), std::vector<std::string>(after.begin(), after.begin() + kPage));
    q.count = kPage;
    EXPECT_EQ(store.List(q).total, static_cast<int32_t>(after.size()));
}

// A list begun while another thread holds the store's lock in the middle
// of a change neither waits for the lock nor gives it up: it reads what was
// committed, and keeps nothing it found (the change moves rows).
TEST_F(StorePages, AListBesideAHolderOfTheLockReadsWhatWasCommitted)
{
    PageQuery q = BySurname();
    const std::vector<std::string> before = Whole(q);
    q.count = kPage;
    std::promise<void> changing, done;
    std::thread holder([&] {
        store.Batch([&] {
            store.Put({"Client", 0, 1, 1, 101, 0, 0, 0, 1767225600, {"", "Aktywny", "Aaron"}});
            changing.set_value();
            done.get_future().wait();
        });
    });
    changing.get_future().wait();
    gateway_demo::Page page;
    EXPECT_NO_THROW(page = store.List(q));
    const size_t kept = store.ListCacheBytes();
    done.set_value();
    holder.join();
    EXPECT_EQ(Records(page.Text()), std::vector<std::string>(before.begin(), before.begin() + kPage));
    EXPECT_EQ(page.total, static_cast<int32_t>(before.size()));
    EXPECT_EQ(kept, 0u) << "a list kept what it found beside a change";
    EXPECT_EQ(store.List(q).total, static_cast<int32_t>(before.size()) + 1) << "the change, once committed";
}

// count lists held, one more waits; set: the store's bound, when not 0.
void ListsBeyondTheConnections(size_t set, int count)
{
    testpki::Scratch scratch;
    auto store = std::make_shared<gateway_demo::Store>(scratch("store.db"), true);
    if (set)
        store->ReadConnections(set);
    store->SetColumns("Client", "ID\x1FStatus\x1FNazwisko", 0);
    store->PutMany({{"Client", 1, 1, 1, 101, 0, 0, 0, 1767225600, {"1", "Aktywny", "Nowak"}},
                    {"Client", 2, 2, 1, 101, 0, 0, 0, 1767225600, {"2", "Aktywny", "Kowalski"}}});
    PageQuery held_query, other;
    held_query.kind = other.kind = "Client";
    held_query.count = other.count = 10;
    held_query.vspace = 1;
    other.vspace = 2;
    std::vector<std::future<gateway_demo::Page>> held;
    {
        demotest::ListHold hold(*store, [](const PageQuery& q) { return q.vspace == 1; });
        for (int i = 0; i < count; ++i)
            held.push_back(std::async(std::launch::async, [store, held_query] { return store->List(held_query); }));
        ASSERT_TRUE(hold.WaitHeld(count)) << "the lists were not held";
        auto next = demotest::Detached([store, other] { return store->List(other); });
        // Not a speed goal: the read is seen waiting, or set-up failed.
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (gateway_demo::StoreTestSeam::WaitingReads(*store) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(gateway_demo::StoreTestSeam::WaitingReads(*store), 1u)
            << "a list beyond the connections did not wait for one";
        hold.Release();
        const auto page = demotest::WithinAMinute(std::move(next));
        ASSERT_TRUE(page) << "a connection given back did not serve the list waiting";
        EXPECT_EQ(page->total, 1);
    }
    for (auto& list : held)
        EXPECT_EQ(list.get().total, 1);
    for (int i = 0; i < 2 * count; ++i) {
        const auto page = demotest::WithinAMinute(demotest::Detached([store, other] { return store->List(other); }));
        ASSERT_TRUE(page) << "list " << i << " after all connections had been taken at once did not end";
        EXPECT_EQ(page->total, 1);
    }
}

// Lists beyond the store's read connections (eight, or as set) wait for
// one given back, and connections given back serve every list after,
// however many have run at once.
TEST(StoreReads, AListBeyondTheConnectionsIsServedByOneGivenBack)
{
    for (const size_t connections : {size_t{0}, size_t{2}}) {
        const int count = connections ? static_cast<int>(connections) : 8; // 0: as the store starts
        SCOPED_TRACE(count);
        ListsBeyondTheConnections(connections, count);
    }
}

// A room of the budget that tells what it holds, and finds none past room.
struct CountedRoom : gateway::KeptRoom {
    explicit CountedRoom(size_t room) : room(room) {}
    bool Resize(size_t bytes) override
    {
        if (bytes > room)
            return false;
        held = bytes;
        return true;
    }
    size_t room, held = 0;
};

struct CacheCase {
    const char* what;
    size_t bound, room;
    bool kept; // some page start is kept
};

// Page starts sorted on a large value are kept within the cache's bound in
// bytes and held in the budget's room; with no room, or a value past the
// bound, none is, and the pages are the same.
TEST_F(StorePages, TheListCacheIsBoundedInBytesAndHeldInTheBudget)
{
    constexpr size_t kLarge = gateway_demo::kInlineBytes; // the longest sort value a cell keeps
    constexpr int32_t kKeys = 16;
    const CacheCase cases[] = {
        {"a bound below the sort values", kLarge, 64u << 20, false},
        {"a bound of a few sort values", 4 * kLarge, 64u << 20, true},
        {"no room in the budget", 64u << 20, 0, false},
    };
    for (int i = 1; i <= 3; ++i) {
        Object o = *store.Get("Client", i);
        o.cells[2] = std::string(kLarge, static_cast<char>('A' + i));
        store.Put(o);
    }
    for (const auto& test : cases) {
        auto room = std::make_shared<CountedRoom>(test.room);
        store.BoundListCache(test.bound, room);
        for (int32_t key = 0; key < kKeys; ++key) {
            PageQuery q;
            q.kind = "Client";
            q.sort = 2;
            q.profile = key == 0 ? 0 : 1; // another query key each time
            q.to = key;
            q.select_mode = 0;
            EXPECT_EQ(PageAt(q, 0).size(), static_cast<size_t>(kPage)) << test.what;
        }
        const size_t cached = store.ListCacheBytes();
        EXPECT_LE(cached, test.bound) << test.what;
        EXPECT_EQ(room->held, cached) << test.what << ": the budget holds what the cache keeps";
        EXPECT_EQ(cached >= kLarge, test.kept) << test.what << ": " << cached << " bytes kept";
    }
}

// The list cache keeps at most 64 queries: the next one empties it, and
// with it the bytes it counts and holds in the budget, before it is kept.
TEST_F(StorePages, TheListCacheEmptiedAtItsQueryBoundCountsOnlyWhatItKeepsAfter)
{
    constexpr int kQueries = 64;
    auto room = std::make_shared<CountedRoom>(64u << 20);
    store.BoundListCache(4u << 20, room);
    // Queries of keys of one length, each keeping its first two page starts.
    const auto list = [&](int n) {
        PageQuery q;
        q.kind = "Client";
        q.to = 100 + n;
        EXPECT_EQ(PageAt(q, 0).size(), static_cast<size_t>(kPage));
        return store.ListCacheBytes();
    };
    const size_t one = list(0);
    ASSERT_GT(one, 0u);
    for (int n = 1; n < kQueries; ++n)
        list(n);
    EXPECT_EQ(store.ListCacheBytes(), kQueries * one) << "every query up to the bound kept";
    EXPECT_EQ(list(kQueries), one) << "the query past the bound kept alone";
    EXPECT_EQ(room->held, one);
}

struct ThrowCase {
    const char* what;
    bool in_call;          // inside a call's writes (a savepoint of them), or alone
    std::exception_ptr thrown;
};

// A batch whose body throws leaves none of its writes, whatever it throws:
// alone, and inside a call's writes, whose own writes it leaves. The store
// takes the next batch.
TEST(StoreBatches, ABatchThatThrowsLeavesNoneOfItsWrites)
{
    testpki::Scratch scratch;
    gateway_demo::Store store(scratch("store.db"), true);
    const ThrowCase cases[] = {
        {"an allocation refused, alone", false, std::make_exception_ptr(std::bad_alloc())},
        {"a check of the body, alone", false, std::make_exception_ptr(std::runtime_error("refused"))},
        {"an error SQLite reports, alone", false, std::make_exception_ptr(gateway_demo::sql::Error("failed"))},
        {"an allocation refused, in a call", true, std::make_exception_ptr(std::bad_alloc())},
        {"a check of the body, in a call", true, std::make_exception_ptr(std::runtime_error("refused"))},
        {"an error SQLite reports, in a call", true, std::make_exception_ptr(gateway_demo::sql::Error("failed"))},
    };
    int32_t id = 0;
    const auto put = [&](int32_t at) { return store.Put({"Doc", at, 1, 0, 1, 0, 0, 0, 1767225600, {}}); };
    for (const auto& test : cases) {
        const int32_t call_write = ++id, batch_write = ++id, next = ++id;
        {
            std::optional<gateway_demo::sql::CallWrites> call;
            if (test.in_call) {
                call.emplace(store.db(), store.mutex());
                put(call_write);
            }
            try {
                store.Batch([&] {
                    put(batch_write);
                    std::rethrow_exception(test.thrown);
                });
                ADD_FAILURE() << test.what << ": not thrown";
            } catch (...) {
            }
            if (call) {
                EXPECT_NO_THROW(call->Commit()) << test.what;
            }
        }
        EXPECT_FALSE(store.Get("Doc", batch_write)) << test.what << ": the batch's write was kept";
        EXPECT_EQ(store.Get("Doc", call_write).has_value(), test.in_call) << test.what << ": the call's own write";
        EXPECT_NO_THROW(store.Batch([&] { put(next); })) << test.what;
        EXPECT_TRUE(store.Get("Doc", next)) << test.what << ": the next batch";
    }
}

// A transaction SQLite has ended itself, as an out-of-memory error ends it,
// is not rolled back again: the batch tells its own error, alone and inside
// a call's writes; the call then writes nothing more and its commit tells
// that its writes were lost.
TEST(StoreBatches, ATransactionSQLiteEndedIsNotRolledBackAgain)
{
    testpki::Scratch scratch;
    gateway_demo::Store store(scratch("store.db"), true);
    const auto put = [&](int32_t at) { return store.Put({"Doc", at, 1, 0, 1, 0, 0, 0, 1767225600, {}}); };
    for (const bool in_call : {false, true}) {
        const char* what = in_call ? "in a call" : "alone";
        std::optional<gateway_demo::sql::CallWrites> call;
        if (in_call)
            call.emplace(store.db(), store.mutex());
        try {
            store.Batch([&] {
                put(1);
                store.db().Exec("ROLLBACK");
                throw gateway_demo::sql::Error("out of memory");
            });
        } catch (const gateway_demo::sql::Error& e) {
            EXPECT_STREQ(e.what(), "out of memory") << what;
        }
        if (call) {
            EXPECT_THROW(put(2), gateway_demo::sql::Error) << "a write after the call's transaction ended";
            EXPECT_THROW(call->Commit(), gateway_demo::sql::Error);
        }
        call.reset();
        EXPECT_FALSE(store.Get("Doc", 1)) << what;
        EXPECT_FALSE(store.Get("Doc", 2)) << what;
        EXPECT_NO_THROW(store.Batch([&] { put(3); })) << what;
        EXPECT_TRUE(store.Remove("Doc", 3, "")) << what;
    }
}

struct LinkCase {
    const char* what;
    const char* suffix; // of the store file made a link
};

// A store file that is a symbolic link is refused, not followed: the file
// it names keeps its mode and content. A fresh start replaces the link.
// Groups are accounts of group types, read and granted by one id: a new
// account never takes a group's id, nor a new group an account's; other
// kinds keep their own numbering.
TEST(StoreIds, AccountsAndGroupsShareOneNumbering)
{
    testpki::Scratch scratch;
    gateway_demo::Store store(scratch("store.db"), true);
    const auto put = [&store](const char* kind, int32_t id) {
        return store.Put({kind, id, 1, 0, 12, 0, 0, 0, 1767225600, {}});
    };
    put("Account", 100);
    put("Group", 101);
    put("Group", 102);
    EXPECT_EQ(put("Account", 0), 103);
    EXPECT_EQ(put("Group", 0), 104);
    EXPECT_EQ(put("Account", 0), 105);
    EXPECT_EQ(put("Client", 0), 1);
}

TEST(StoreFile, ASymbolicLinkIsRefusedNotFollowed)
{
    namespace fs = std::filesystem;
    for (const LinkCase& c : {LinkCase{"store", ""}, LinkCase{"journal", "-wal"}}) {
        SCOPED_TRACE(c.what);
        testpki::Scratch scratch;
        const std::string outside = scratch("outside.txt"), store = scratch("demo.db");
        std::ofstream(outside) << "not the store";
        fs::permissions(outside, fs::perms(0644));
        if (*c.suffix)
            gateway_demo::Store(store, true);
        fs::remove(store + c.suffix);
        fs::create_symlink(outside, store + c.suffix);
        EXPECT_THROW(gateway_demo::Store(store, false), std::runtime_error);
        EXPECT_EQ(fs::status(outside).permissions() & fs::perms::all, fs::perms(0644));
        gateway_demo::Store fresh(store, true);
        EXPECT_FALSE(fs::is_symlink(store + c.suffix));
        std::ifstream in(outside);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the store");
    }
}

// A store path another user owns, may write or reaches by a second hard
// link is refused with a message naming the path and the reason, and what
// is refused keeps its owner, mode and entries: a folder, the store file and
// its journals (to the store), and the credentials folder (with a "ready"
// planted in it) and the store's folder (to the whole server, which then
// reads and makes no credentials).
struct ShareCase {
    const char* what;
    const char* path; // set up, in the scratch folder
    enum { kMode, kOwner, kGroup, kLink } how;
    unsigned mode;    // given to the path (kMode, kOwner, kGroup) or the other link
    const char* reason;
    bool server = false;
};

void PrintTo(const ShareCase& c, std::ostream* os)
{
    *os << c.what;
}

class StoreShares : public ::testing::TestWithParam<ShareCase> {};

INSTANTIATE_TEST_SUITE_P(
    Paths, StoreShares,
    ::testing::Values(
        ShareCase{"FolderGroupWritable", "store", ShareCase::kGroup, 0770, "may be written by other users"},
        ShareCase{"FolderWritableByAll", "store", ShareCase::kMode, 01777, "may be written by other users"},
        ShareCase{"FolderOfAnotherUser", "store", ShareCase::kOwner, 0700, "belongs to another user"},
        ShareCase{"FileOfAnotherUser", "store/demo.db", ShareCase::kOwner, 0644, "belongs to another user"},
        ShareCase{"JournalOfAnotherUser", "store/demo.db-wal", ShareCase::kOwner, 0644, "belongs to another user"},
        ShareCase{"FileLinkedTwice", "store/demo.db", ShareCase::kLink, 0644, "has another hard link"},
        ShareCase{"JournalLinkedTwice", "store/demo.db-shm", ShareCase::kLink, 0644, "has another hard link"},
        ShareCase{"CredentialsOfAnotherUser", "store/demo.db.credentials", ShareCase::kOwner, 0755,
                  "belongs to another user", true},
        ShareCase{"ServerFolderOfAnotherUser", "store", ShareCase::kOwner, 0700, "belongs to another user", true}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_P(StoreShares, AreRefusedUnchanged)
{
    namespace fs = std::filesystem;
    const ShareCase& c = GetParam();
    testpki::Scratch scratch;
    const std::string folder = scratch("store"), store = folder + "/demo.db", path = scratch(c.path);
    ASSERT_TRUE(fs::create_directory(folder));
    fs::permissions(folder, fs::perms::owner_all);
    const bool credentials = path.ends_with(".credentials");
    if (credentials) {
        ASSERT_TRUE(fs::create_directory(path));
        std::ofstream(path + "/ready") << "ok\n";
    } else if (path != folder) {
        std::ofstream(path).close();
    }
    const std::string other = scratch("elsewhere");
    if (c.how == ShareCase::kLink) {
        fs::create_hard_link(path, other);
        fs::permissions(other, fs::perms(c.mode));
    } else {
        fs::permissions(path, fs::perms(c.mode));
    }
    const unsigned nobody = 65534;
    if (c.how == ShareCase::kOwner && chown(path.c_str(), nobody, nobody) != 0)
        GTEST_SKIP() << "only root gives a file to another user";
    // Nobody's group is a group of other users.
    if (c.how == ShareCase::kGroup && chown(path.c_str(), -1, nobody) != 0)
        GTEST_SKIP() << "only root gives a folder to a group of other users";
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    const auto entries = [&] {
        return fs::is_directory(path) ? std::distance(fs::directory_iterator(path), fs::directory_iterator()) : 0;
    };
    const auto entries_before = entries();

    try {
        if (c.server)
            gateway_demo::DemoServer(
                {.database = store, .credentials = store + ".credentials", .data = {}, .fresh = true, .log = {}},
                testpki::Shared());
        else
            gateway_demo::Store(store, false);
        ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(entries(), entries_before);
    if (c.how == ShareCase::kLink) {
        EXPECT_EQ(fs::status(other).permissions(), fs::perms(c.mode));
    }
}

} // namespace
