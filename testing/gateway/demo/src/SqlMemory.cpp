#include "Sql.h"

#include "gateway/memory.h"

#include <mutex>

namespace gateway_demo::sql {

namespace {

// SQLite's own allocator, under the methods that count a call's share.
// SQLite calls them holding its memory mutex, which every thread's SQLite
// allocations wait for: they take the call's room at once or refuse
// (SQLITE_NOMEM, the call answered as any refused allocation makes it),
// never waiting for the account's other calls, and throw nothing.
sqlite3_mem_methods g_sqlite_memory{};

void* CountedMalloc(int size) noexcept
{
    void* p = g_sqlite_memory.xMalloc(size);
    if (p && gateway::CallMemoryCounted() && !gateway::TakeCallMemory(static_cast<size_t>(g_sqlite_memory.xSize(p)))) {
        g_sqlite_memory.xFree(p);
        return nullptr; // SQLITE_NOMEM: the call is answered busy
    }
    return p;
}

void CountedFree(void* p) noexcept
{
    if (p && gateway::CallMemoryCounted())
        gateway::GiveCallMemory(static_cast<size_t>(g_sqlite_memory.xSize(p)));
    g_sqlite_memory.xFree(p);
}

// The growth is taken before the block grows: a failed reallocation must
// leave the old block as it was.
void* CountedRealloc(void* p, int size) noexcept
{
    if (!gateway::CallMemoryCounted())
        return g_sqlite_memory.xRealloc(p, size);
    const size_t before = p ? static_cast<size_t>(g_sqlite_memory.xSize(p)) : 0;
    const size_t guess = static_cast<size_t>(g_sqlite_memory.xRoundup(size));
    if (guess > before && !gateway::TakeCallMemory(guess - before))
        return nullptr;
    void* q = g_sqlite_memory.xRealloc(p, size);
    const size_t after = q ? static_cast<size_t>(g_sqlite_memory.xSize(q)) : before;
    if (after > guess)
        gateway::TakeCallMemory(after - guess); // rounded beyond the guess: counted, as it is in use now
    else if (std::max(guess, before) > after)
        gateway::GiveCallMemory(std::max(guess, before) - after);
    return q;
}

int Size(void* p) noexcept
{
    return g_sqlite_memory.xSize(p);
}

int Roundup(int size) noexcept
{
    return g_sqlite_memory.xRoundup(size);
}

int Init(void* data) noexcept
{
    return g_sqlite_memory.xInit(data);
}

void Shutdown(void* data) noexcept
{
    g_sqlite_memory.xShutdown(data);
}

} // namespace

const std::string& CountCallMemory()
{
    static const std::string problem = [] {
        if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_sqlite_memory) != SQLITE_OK)
            return std::string("SQLite's memory methods cannot be read");
        sqlite3_mem_methods counted = g_sqlite_memory;
        counted.xMalloc = CountedMalloc;
        counted.xFree = CountedFree;
        counted.xRealloc = CountedRealloc;
        counted.xSize = Size;
        counted.xRoundup = Roundup;
        counted.xInit = Init;
        counted.xShutdown = Shutdown;
        const int rc = sqlite3_config(SQLITE_CONFIG_MALLOC, &counted);
        if (rc == SQLITE_MISUSE)
            return std::string("SQLite was initialised before its memory methods could be set: "
                               "its memory is not counted against the calls' rooms");
        if (rc != SQLITE_OK)
            return "SQLite refused its memory methods: " + std::string(sqlite3_errstr(rc));
        return std::string();
    }();
    return problem;
}

} // namespace gateway_demo::sql
