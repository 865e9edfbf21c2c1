/*
 * Wraps SQLite connections, statements and blobs so that failed calls surface as Error, and
 * gathers the writes of one call into one transaction. A statement that may write passes through
 * Step, which first calls CallWrites::Join; that finds the gatherer for the connection in a
 * per-thread chain and, at the first write, takes the store's lock and begins the transaction. The
 * lock is then held until Commit succeeds or the rollback is done. Actions handed to WhenCommitted
 * wait in the gatherer until RunCommitted, which belongs after Commit.
 */
#include "Sql.h"

#include "gateway/memory.h"

#include <new>
#include <utility>

namespace gateway_demo::sql {

namespace {

[[noreturn]] void Fail(sqlite3* db, std::string_view what)
{
    throw Error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

} // namespace

// Must be called from inside a catch block: the bare throw raises the current exception again to
// sort it by type, and with none in flight it would terminate the program.
void ReportThrown(sqlite3_context* context) noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(context, "the function failed", -1);
    }
}

Statement::Statement(sqlite3* db, std::string_view text) : db_(db)
{
    if (sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &stmt_, nullptr) != SQLITE_OK)
        Fail(db, "prepare");
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

// SQLITE_TRANSIENT makes SQLite copy the values, so the caller's may go away before the first
// Step.
Statement& Statement::Bind(const std::vector<Param>& params)
{
    return Bind(params, SQLITE_TRANSIENT);
}

Statement& Statement::Bind(const std::vector<Param>& params, sqlite3_destructor_type lifetime)
{
    // Clearing matters when a statement is reused: a parameter that gets no value this time is
    // NULL, not the value of the run before.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    int i = 0;
    const int slot_count = sqlite3_bind_parameter_count(stmt_);
    for (const Param& p : params) {
        if (++i > slot_count)
            break; // values a shorter form of a statement does not take
        int rc = SQLITE_OK;
        // SQLite binds a value with no pointer as NULL, and an empty value
        // seen in place (a request's empty buffer) has none: it is bound as
        // empty, as a copy of it would be.
        const auto bytes = [](std::string_view v) { return v.data() ? v.data() : ""; };
        if (const auto* n = std::get_if<int64_t>(&p))
            rc = sqlite3_bind_int64(stmt_, i, *n);
        else if (const auto* t = std::get_if<std::string_view>(&p))
            rc = sqlite3_bind_text(stmt_, i, bytes(*t), static_cast<int>(t->size()), lifetime);
        else if (const auto* b = std::get_if<Blob>(&p))
            rc = sqlite3_bind_blob(stmt_, i, bytes(b->bytes), static_cast<int>(b->bytes.size()), lifetime);
        else
            rc = sqlite3_bind_null(stmt_, i);
        if (rc != SQLITE_OK)
            Fail(db_, "bind");
    }
    return *this;
}

namespace {

thread_local uint64_t changes = 0;
// The call's writes gathered on this thread, if any.
thread_local CallWrites* t_call_writes = nullptr;

} // namespace

uint64_t ChangesOnThisThread()
{
    return changes;
}

bool Statement::Step()
{
    // Joins before stepping, so that the write falls inside the call's transaction. The count
    // rises even if the step then fails or changes no row.
    if (!sqlite3_stmt_readonly(stmt_)) {
        CallWrites::Join(db_);
        ++changes;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        Fail(db_, "step");
    return false;
}

// The bindings still point at the caller's bytes afterwards, so the statement must be bound again
// before another Step.
void Statement::Run(const std::vector<Param>& params)
{
    Bind(params, SQLITE_STATIC);
    while (Step()) {
    }
}

int64_t Statement::Int(int col) const
{
    return sqlite3_column_int64(stmt_, col);
}

std::string Statement::Text(int col) const
{
    return std::string(View(col));
}

std::string_view Statement::View(int col) const
{
    // The pointer is fetched before the length, because fetching it may convert the value and
    // change its size. NULL and an empty value both give an empty view; IsNull tells them apart,
    // and should be asked first.
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string_view();
}

bool Statement::IsNull(int col) const
{
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

BlobHandle::BlobHandle(sqlite3* db, const char* table, const char* column, int64_t rowid, bool write) : db_(db)
{
    if (sqlite3_blob_open(db, "main", table, column, rowid, write ? 1 : 0, &blob_) != SQLITE_OK) {
        sqlite3_blob_close(blob_);
        Fail(db, "blob open");
    }
}

BlobHandle::~BlobHandle()
{
    sqlite3_blob_close(blob_);
}

void BlobHandle::Read(size_t offset, std::span<uint8_t> into)
{
    if (!into.empty() && sqlite3_blob_read(blob_, into.data(), static_cast<int>(into.size()),
                                           static_cast<int>(offset)) != SQLITE_OK)
        Fail(db_, "blob read");
}

// Cannot lengthen the value: a piece that reaches past its end fails. Unlike Step, this neither
// joins the call's transaction nor adds to the change count.
void BlobHandle::Write(size_t offset, std::string_view bytes)
{
    if (!bytes.empty() && sqlite3_blob_write(blob_, bytes.data(), static_cast<int>(bytes.size()),
                                             static_cast<int>(offset)) != SQLITE_OK)
        Fail(db_, "blob write");
}

Database::Database(const std::string& path, bool read_only)
{
    CountCallMemory();
    const int mode = read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &db_, mode | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // A failed open can still leave a handle, which holds the message and has to be closed
        // here, since the destructor does not run after a throwing constructor. The message is
        // copied before the close.
        const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw Error("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 5000);
}

Database::~Database()
{
    sqlite3_close(db_);
}

// Counts BEGIN and COMMIT too, and does not call Join, which itself uses Exec to begin the
// transaction.
void Database::Exec(const char* text)
{
    ++changes;
    char* message = nullptr;
    if (sqlite3_exec(db_, text, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string why = message ? message : "failed";
        sqlite3_free(message);
        throw Error(why);
    }
}

void StoreMutex::lock()
{
    mutex_.lock();
    gateway::HoldingShared(true);
}

bool StoreMutex::try_lock()
{
    if (!mutex_.try_lock())
        return false;
    gateway::HoldingShared(true);
    return true;
}

void StoreMutex::unlock()
{
    gateway::HoldingShared(false);
    mutex_.unlock();
}

CallWrites::CallWrites(Database& db, StoreMutex& lock)
    : db_(db), mutex_(lock), outer_(t_call_writes)
{
    // Looks outward for a gatherer on the same connection. If one is found, this object stays out
    // of the chain and its Commit does nothing; gatherers for different connections can nest.
    for (const CallWrites* w = outer_; w && own_; w = w->outer_)
        own_ = &w->db_ != &db_;
    if (own_)
        t_call_writes = this;
}

CallWrites::~CallWrites()
{
    // Restoring the outer pointer requires that gatherers end in reverse order, on the thread that
    // made them. The rollback below still runs under the lock, which the member lock_ releases
    // only after this body.
    if (own_)
        t_call_writes = outer_;
    if (!Begun())
        return;
    try {
        RollBack(db_);
    } catch (const Error&) {
        // Left open, the transaction is told to the next call that writes:
        // its BEGIN fails.
    }
}

CallWrites* CallWrites::GatheredFor(sqlite3* db)
{
    CallWrites* w = t_call_writes;
    while (w && w->db_.handle() != db)
        w = w->outer_;
    return w;
}

void CallWrites::Join(sqlite3* db)
{
    CallWrites* w = GatheredFor(db);
    if (!w)
        return;
    if (w->Begun()) {
        // Autocommit is on again only if SQLite has ended the transaction by itself; going on
        // would commit the next write alone.
        if (sqlite3_get_autocommit(db))
            throw Error("the call's transaction was rolled back: " + std::string(sqlite3_errmsg(db)));
        return;
    }
    // The lock moves into the gatherer only once BEGIN has succeeded. If it throws, the local lock
    // is released and Begun() stays false.
    std::unique_lock lock(w->mutex_);
    w->db_.Exec("BEGIN IMMEDIATE");
    w->lock_ = std::move(lock);
}

void CallWrites::Commit()
{
    if (!own_ || !Begun())
        return;
    const bool ended = sqlite3_get_autocommit(db_.handle());
    try {
        if (ended)
            throw Error("the call's transaction was rolled back: " + std::string(sqlite3_errmsg(db_.handle())));
        db_.Exec("COMMIT");
    } catch (const Error&) {
        // A failed COMMIT can leave the transaction open, so it is rolled back before the lock is
        // let go.
        RollBack(db_);
        lock_.unlock();
        throw;
    }
    // Releasing the lock also makes Begun() false, so the destructor does not roll back and a
    // second Commit does nothing.
    lock_.unlock();
}

void CallWrites::WhenCommitted(sqlite3* db, std::function<void()> action)
{
    if (CallWrites* w = GatheredFor(db); w && w->Begun())
        w->committed_.push_back(std::move(action));
    else
        action();
}

// What waits for the writes runs once they stand, whatever room the call
// has left: refused for its memory, it would leave them half told (the
// logins they end going on).
void CallWrites::RunCommitted()
{
    const gateway::UncountedCallMemory uncounted;
    // The list is emptied before the first action runs, so calling this again repeats none of
    // them.
    for (const auto& action : std::exchange(committed_, {}))
        action();
}

// A rollback is not refused for the memory it takes: it undoes a call whose
// own memory may have been refused, and left undone it would hold the
// store for the next call.
void RollBack(Database& db)
{
    const gateway::UncountedCallMemory uncounted;
    // SQLite reports ROLLBACK as an error when no transaction is open, hence the test.
    if (!sqlite3_get_autocommit(db.handle()))
        db.Exec("ROLLBACK");
}

void RollBackTo(Database& db, const char* savepoint)
{
    const gateway::UncountedCallMemory uncounted;
    if (sqlite3_get_autocommit(db.handle()))
        return;
    // ROLLBACK TO undoes the changes but keeps the savepoint, so RELEASE has to remove it. The
    // name goes into the text as it is and must be a plain identifier.
    db.Exec((std::string("ROLLBACK TO ") + savepoint + "; RELEASE " + savepoint).c_str());
}

} // namespace gateway_demo::sql
