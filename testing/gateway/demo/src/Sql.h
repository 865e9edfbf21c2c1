// A thin layer over SQLite: one connection, prepared statements with bound
// parameters only (no value ever enters a statement's text).
#pragma once

#include "gateway/memory.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gateway_demo::sql {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The store's lock, taken again by the thread that holds it. While a
// thread holds it, every other account's call waits for it, so a call's
// memory does not wait meanwhile for its own account's room
// (gateway::HoldingShared): it is refused, and the call answered busy.
class StoreMutex {
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    std::recursive_mutex mutex_;
};

struct Blob {
    std::string_view bytes;
};
using Param = std::variant<std::nullptr_t, int64_t, std::string_view, Blob>;

// Sets SQLite's memory methods, once, to count what it allocates on a
// call's thread against the call's room (gateway/memory.h): called before
// SQLite initialises, that is before the first database opens. Empty, or
// why SQLite's memory is not counted (SQLite already initialised).
const std::string& CountCallMemory();

class Statement {
public:
    Statement(sqlite3* db, std::string_view text);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the parameters in order (after a reset).
    Statement& Bind(const std::vector<Param>& params);
    // Next row: true while there is one.
    bool Step();
    // Runs to the end; the values are bound as they are, not copied (they
    // outlive the run).
    void Run(const std::vector<Param>& params = {});
    int64_t Int(int col) const;
    std::string Text(int col) const;
    // The column's bytes in place, valid until the next step or reset.
    std::string_view View(int col) const;
    bool IsNull(int col) const;

private:
    Statement& Bind(const std::vector<Param>& params, sqlite3_destructor_type lifetime);

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Database {
public:
    // Opens the file, made when missing; kReadOnly: an existing one, to read only.
    static constexpr bool kReadOnly = true;
    explicit Database(const std::string& path, bool read_only = false);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs statements that take no values (schema, transactions).
    void Exec(const char* text);
    int64_t LastId() const { return sqlite3_last_insert_rowid(db_); }

private:
    sqlite3* db_ = nullptr;
};

// A value of a table with rowids read or written in place, a piece at a
// time (SQLite's incremental blob I/O): neither side holds it whole beside
// the caller's own bytes. The row's blob is made first at its full length
// (zeroblob(n)).
class BlobHandle {
public:
    static constexpr bool kWrite = true;
    BlobHandle(sqlite3* db, const char* table, const char* column, int64_t rowid, bool write = false);
    ~BlobHandle();
    BlobHandle(const BlobHandle&) = delete;
    BlobHandle& operator=(const BlobHandle&) = delete;

    size_t Size() const { return static_cast<size_t>(sqlite3_blob_bytes(blob_)); }
    void Read(size_t offset, std::span<uint8_t> into);
    void Write(size_t offset, std::string_view bytes);

private:
    sqlite3* db_;
    sqlite3_blob* blob_ = nullptr;
};

// A scalar function of SQL, run by SQLite inside its own frames.
using FunctionBody = void (*)(sqlite3_context*, int, sqlite3_value**);

// Reports the exception being handled to SQLite as the function's error:
// out of memory for std::bad_alloc, its message for any other.
void ReportThrown(sqlite3_context* context) noexcept;

// The body as SQLite calls it: nothing it throws unwinds through SQLite's
// frames (they would keep the connection's mutex held); it is reported.
// Inside those frames its allocations never wait for the account's room.
template <FunctionBody Body>
void Guarded(sqlite3_context* context, int count, sqlite3_value** args) noexcept
{
    try {
        const gateway::SharedHeld inside_sqlite;
        Body(context, count, args);
    } catch (...) {
        ReportThrown(context);
    }
}

// Registers a deterministic function of UTF-8 text under name, taking args
// values, on the connection; every function a connection gets goes through
// this one guard.
template <FunctionBody Body>
void AddFunction(sqlite3* db, const char* name, int args)
{
    if (sqlite3_create_function_v2(db, name, args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Guarded<Body>,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        throw Error(std::string("cannot add the function ") + name + ": " + sqlite3_errmsg(db));
}

// Statements that may change a database run on the calling thread so far
// (every Exec counts): a call that leaves it as it was changed nothing.
uint64_t ChangesOnThisThread();

// The writes of one call on a connection, made one transaction: the first
// change the call's thread makes on the connection while it lives begins it
// (Statement::Step, Transaction), under the connection's lock, which it then
// holds to its end so that no other thread's statement joins it. Commit
// keeps the writes; ending without it (an exception, a call whose memory
// was refused) rolls them back. A second one on the thread, for the same
// connection, leaves the writes to the first.
class CallWrites {
public:
    CallWrites(Database& db, StoreMutex& lock);
    ~CallWrites();
    CallWrites(const CallWrites&) = delete;
    CallWrites& operator=(const CallWrites&) = delete;

    // Whether the call has changed something on the connection.
    bool Begun() const { return lock_.owns_lock(); }
    // Commits what the call wrote; throws Error, nothing kept, when SQLite
    // fails the commit or has already rolled the transaction back.
    void Commit();
    // Runs what waited for the writes to stand (WhenCommitted), once
    // committed.
    void RunCommitted();

    // Begins the call's transaction before a change on db, when a call's
    // writes are gathered on this thread for that connection; throws Error
    // when SQLite has already ended it (an out-of-memory error rolls it
    // back), so that no later change of the call is made alone.
    static void Join(sqlite3* db);
    // Runs the action once the writes of the call on this thread stand: at
    // once when it has written nothing on db (or no call's writes are
    // gathered for it), never when they are rolled back. What other
    // connections read (logins) sees a change only once it is committed.
    static void WhenCommitted(sqlite3* db, std::function<void()> action);

private:
    // The call's writes gathered on this thread for the connection, if any.
    static CallWrites* GatheredFor(sqlite3* db);

    Database& db_;
    StoreMutex& mutex_;
    std::unique_lock<StoreMutex> lock_;
    CallWrites* outer_;
    bool own_ = true; // not left to an outer one
    std::vector<std::function<void()>> committed_;
};

// Ends the connection's transaction without its changes: nothing to do
// when SQLite has already ended it. Throws Error when the rollback fails.
void RollBack(Database& db);
// Undoes what was changed since the savepoint and ends it: nothing to do
// when SQLite has already ended the whole transaction.
void RollBackTo(Database& db, const char* savepoint);

// Runs the body inside a transaction: committed when it returns, rolled
// back when it throws, whatever it throws. Inside a transaction (a call's,
// or another batch's) it is a savepoint of it, undone alone when the body
// throws.
template <class Body>
void Transaction(Database& db, Body&& body)
{
    CallWrites::Join(db.handle());
    if (!sqlite3_get_autocommit(db.handle())) {
        db.Exec("SAVEPOINT batch");
        try {
            body();
        } catch (...) {
            RollBackTo(db, "batch");
            throw;
        }
        db.Exec("RELEASE batch");
        return;
    }
    db.Exec("BEGIN IMMEDIATE");
    try {
        body();
        db.Exec("COMMIT");
    } catch (...) {
        RollBack(db);
        throw;
    }
}

} // namespace gateway_demo::sql
