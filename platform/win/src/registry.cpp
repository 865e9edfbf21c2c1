/*
 * Stores a registry of keys and typed values in one SQLite database per root. The public calls
 * that touch a database go through Transact, directly or by way of OnKey or OnPath: it locks the
 * root's connection, opens or reuses it, and runs a callback as one transaction. Code under the
 * callback throws Failure, which Transact turns into a rollback and a status code. Keys form a
 * tree through parent ids, with 0 for the root, and names are matched by their folded form while
 * the first spelling is kept.
 */
#include "win/registry.h"

#include <sqlite3.h>

#include <locale.h>
#include <unistd.h>
#include <wctype.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace win {

// Builds, reads and clears the state of a RegKey for the functions below. A key records the
// database path it was opened on, so OnKey can tell when the root has since moved to another file.
struct RegAccess {
    static RegKey Make(RegRoot root, const std::string& db, int64_t id)
    {
        RegKey k;
        k.root_ = root;
        k.db_ = db;
        k.id_ = id;
        k.open_ = true;
        return k;
    }
    static const std::string& Db(const RegKey& k) { return k.db_; }
    static int64_t Id(const RegKey& k) { return k.id_; }
    static void Close(RegKey& k) { k = RegKey(); }
};

namespace {

// How long SQLite itself waits for a lock held elsewhere before a statement gives SQLITE_BUSY;
// RetryBusy adds its own retries on top.
constexpr int kBusyTimeoutMs = 15000;

// The root has no row: its children carry parent 0. The unique pairs make names that differ only
// in case the same entry, and SetValue's ON CONFLICT clause needs the one on vals. The data column
// refuses NULL, so an empty value has to be stored as a zero-length blob.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL,"
    " name TEXT NOT NULL, fold TEXT NOT NULL, UNIQUE(parent, fold));"
    "CREATE TABLE IF NOT EXISTS vals(key INTEGER NOT NULL, name TEXT NOT NULL,"
    " fold TEXT NOT NULL, type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, fold));";

// Thrown inside a transaction to end it with a registry code.
struct Failure {
    LSTATUS code;
};

[[noreturn]] void Fail(LSTATUS code)
{
    throw Failure{code};
}

// Gives the form under which names are compared: upper case, one UTF-16 unit at a time, so the
// length stays the same. ASCII letters are shifted directly ('a' 0x61 to 'A' 0x41) and others go
// through the C.UTF-8 table, whatever locale the process uses. Surrogates stay as they are, as do
// all non-ASCII units if that locale cannot be had. The result is stored in the databases, so a
// change here would leave existing rows unfindable.
std::u16string Fold(std::u16string_view name)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    std::u16string out(name);
    for (char16_t& c : out) {
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - 0x20);
        } else if ((c < 0xD800 || c > 0xDFFF) && utf8) {
            wint_t up = towupper_l(c, utf8);
            if (up <= 0xFFFF)
                c = static_cast<char16_t>(up);
        }
    }
    return out;
}

std::vector<std::u16string_view> SplitPath(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    // With A\B (size 3), start goes 0, 2, 4: the last part ends at the size, and the step past it
    // ends the loop.
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Owns one prepared statement and turns SQLite errors into a thrown Failure, so callers need not
// test return codes. Parameters count from 1 and columns from 0. As a local of a transaction's
// callback it is finalized before Transact commits or rolls back.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            Fail(ERROR_REGISTRY_IO_FAILED);
    }
    ~Stmt() { sqlite3_finalize(st_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Bind(int i, int64_t v)
    {
        Check(sqlite3_bind_int64(st_, i, v));
        return *this;
    }
    Stmt& Bind(int i, std::u16string_view s)
    {
        // SQLite takes the length in bytes, two per unit. SQLITE_TRANSIENT makes it copy the text,
        // because callers bind temporaries such as Fold(name) that are gone before Step runs.
        Check(sqlite3_bind_text16(st_, i, s.data(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& Bind(int i, std::span<const uint8_t> b)
    {
        static const uint8_t empty = 0;
        // A null pointer would bind NULL, which the data column refuses; a pointer to a dummy byte
        // with length 0 binds an empty blob.
        Check(sqlite3_bind_blob(st_, i, b.empty() ? &empty : b.data(), static_cast<int>(b.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool Step()
    {
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        Fail(ERROR_REGISTRY_IO_FAILED);
    }
    void Run()
    {
        while (Step()) {
        }
    }
    void Reset() { sqlite3_reset(st_); }
    int64_t Int(int col) { return sqlite3_column_int64(st_, col); }
    std::u16string Text(int col)
    {
        // The text is fetched before its length, since the fetch may convert the column to UTF-16
        // and the byte count has to be that of the converted text.
        auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st_, col));
        int n = sqlite3_column_bytes16(st_, col);
        return p ? std::u16string(p, static_cast<size_t>(n) / 2) : std::u16string();
    }
    std::vector<uint8_t> Blob(int col)
    {
        auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st_, col));
        int n = sqlite3_column_bytes(st_, col);
        return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
    }

private:
    static void Check(int rc)
    {
        if (rc != SQLITE_OK)
            Fail(ERROR_REGISTRY_IO_FAILED);
    }
    sqlite3_stmt* st_ = nullptr;
};

void Exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(ERROR_REGISTRY_IO_FAILED);
}

// The open connection of one root, shared by the threads of the process under
// the root's mutex.
struct Connection {
    std::mutex mutex;
    sqlite3* db = nullptr;
    std::string path;
    // The process that opened db. After a fork the child sees a different pid and opens a
    // connection of its own.
    pid_t pid = 0;
    bool writable = false;
    bool hasSchema = false;

    void Drop()
    {
        // A connection inherited over fork must not be closed in the child.
        if (db && pid == getpid())
            sqlite3_close_v2(db);
        // An inherited handle is only forgotten here, not closed, and the next Open makes a new
        // one.
        db = nullptr;
        path.clear();
        writable = hasSchema = false;
    }
};

// The connections are made on first use and kept until the process ends, so that calls on a root
// share one open database.
Connection& ConnectionOf(RegRoot root)
{
    static std::array<Connection, 2> conns;
    return conns[root == RegRoot::CurrentUser ? 0 : 1];
}

// A variable set to an empty string counts as unset.
std::string EnvOr(const char* name, const std::string& fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

bool SchemaPresent(sqlite3* db)
{
    // Both tables have to be there; a count of 1 or 0 means no schema.
    Stmt st(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('keys','vals')");
    return st.Step() && st.Int(0) == 2;
}

// Runs f with retries while another process holds a lock for longer than
// the busy timeout allows (switching to WAL takes an exclusive lock).
void RetryBusy(sqlite3* db, const char* sql)
{
    // Tries up to 51 times with 50 pauses of 20 ms between, so about one second on top of whatever
    // SQLite's own timeout waits.
    for (int i = 0;; ++i) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        // The low byte of an extended result code is the primary one: SQLITE_BUSY_SNAPSHOT, 517 or
        // 0x205, masks to 5, SQLITE_BUSY. Other errors end the loop at once.
        if ((rc & 0xFF) != SQLITE_BUSY || i == 50)
            Fail(ERROR_REGISTRY_IO_FAILED);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Opens the root's database. For a read, a missing file gives no database
// (null) and nothing is created.
sqlite3* Open(Connection& c, const std::string& path, bool write)
{
    // The kept connection no longer serves if the environment now names another file, if this is a
    // forked child, or if a write finds a connection opened only for reading.
    if (c.db && (c.path != path || c.pid != getpid() || (write && !c.writable)))
        c.Drop();
    if (c.db)
        return c.db;

    std::error_code ec;
    if (!write && !std::filesystem::exists(path, ec))
        return nullptr;
    if (write) {
        auto dir = std::filesystem::path(path).parent_path();
        if (!dir.empty())
            std::filesystem::create_directories(dir, ec);
    }
    sqlite3* db = nullptr;
    // SQLite's own connection mutex is left out because Transact holds the root's mutex during
    // every use.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (write ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    bool writable = rc == SQLITE_OK;
    if (!writable) {
        // SQLite usually hands back a handle even when the open fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close_v2(db);
        db = nullptr;
        if (write)
            Fail(ERROR_ACCESS_DENIED);
        // A database of another user that this one may only read.
        std::string uri = "file:" + path + "?mode=ro";
        rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        // Opening does not yet read the file, so a first query shows whether this connection can
        // really be used.
        if (rc == SQLITE_OK && sqlite3_exec(db, "SELECT 1 FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // A WAL database in a folder this user cannot write: read it as it stands.
            sqlite3_close_v2(db);
            db = nullptr;
            uri = "file:" + path + "?immutable=1";
            // With immutable set, SQLite takes no locks and needs no shared-memory file beside the
            // database.
            rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        }
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(db);
            Fail(ERROR_REGISTRY_IO_FAILED);
        }
    }
    // Stored before the steps below that may throw, so the handle has an owner that can close it
    // later.
    c.db = db;
    c.path = path;
    c.pid = getpid();
    c.writable = writable;
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (writable) {
        // In WAL mode readers can go on while another connection writes.
        RetryBusy(db, "PRAGMA journal_mode=WAL");
        Exec(db, "PRAGMA synchronous=NORMAL");
    }
    c.hasSchema = SchemaPresent(db);
    if (!c.hasSchema && write) {
        // Two processes may both find the tables missing. The second waits here for the first to
        // commit, and IF NOT EXISTS then makes its own creation do nothing.
        RetryBusy(db, "BEGIN IMMEDIATE");
        try {
            Exec(db, kSchema);
            Exec(db, "COMMIT");
        } catch (const Failure&) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        c.hasSchema = true;
    }
    return db;
}

// Runs f(db) as one transaction on the root's database. For a read of a root
// without a database (or one not yet written), f gets null.
template <class F>
LSTATUS Transact(RegRoot root, bool write, F&& f)
{
    Connection& c = ConnectionOf(root);
    // Worked out on every call, so a change of the environment takes effect with the next one.
    const std::string path = RegDatabasePath(root);
    // Held until the transaction has ended, since a connection can have only one at a time. The
    // mutex is not recursive: f must not call a public function on the same root.
    std::lock_guard lock(c.mutex);
    sqlite3* db = nullptr;
    try {
        db = Open(c, path, write);
        // Another process may have created the tables since this connection was opened.
        if (db && !c.hasSchema)
            c.hasSchema = SchemaPresent(db);
        if (!db || !c.hasSchema)
            return f(static_cast<sqlite3*>(nullptr), path);
        // Takes the write lock before f reads anything. Otherwise another process could insert
        // between a lookup and the insert that relies on it, as in CreateChild.
        if (write)
            RetryBusy(db, "BEGIN IMMEDIATE");
        else
            Exec(db, "BEGIN");
    } catch (const Failure& e) {
        return e.code;
    }
    try {
        LSTATUS rc = f(db, path);
        // A read has nothing to undo, so it is committed even when f reports a missing key. A
        // write is kept only if f succeeds.
        if (rc == ERROR_SUCCESS || !write) {
            if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return ERROR_REGISTRY_IO_FAILED;
            }
        } else {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return rc;
    } catch (const Failure& e) {
        // The connection is reused, so the transaction has to end on every way out; a BEGIN inside
        // one left open would fail.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return e.code;
    } catch (const std::bad_alloc&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return ERROR_REGISTRY_IO_FAILED;
    }
}

std::optional<int64_t> FindChild(sqlite3* db, int64_t parent, std::u16string_view name)
{
    Stmt st(db, "SELECT id FROM keys WHERE parent=?1 AND fold=?2");
    st.Bind(1, parent).Bind(2, Fold(name));
    if (st.Step())
        return st.Int(0);
    return std::nullopt;
}

// Walks down from id 0 with one lookup per part. An empty path gives 0, the root, without a query.
std::optional<int64_t> FindKey(sqlite3* db, std::u16string_view path)
{
    int64_t id = 0;
    for (auto part : SplitPath(path)) {
        auto child = FindChild(db, id, part);
        if (!child)
            return std::nullopt;
        id = *child;
    }
    return id;
}

// An existing child is returned as it is and keeps the spelling it was first given. Runs inside a
// write transaction, so the key cannot appear between the lookup and the insert.
int64_t CreateChild(sqlite3* db, int64_t parent, std::u16string_view name)
{
    if (auto id = FindChild(db, parent, name))
        return *id;
    Stmt st(db, "INSERT INTO keys(parent, name, fold) VALUES(?1, ?2, ?3)");
    st.Bind(1, parent).Bind(2, name).Bind(3, Fold(name)).Run();
    // The id column is an INTEGER PRIMARY KEY, which SQLite makes the rowid itself.
    return sqlite3_last_insert_rowid(db);
}

int64_t CreatePath(sqlite3* db, std::u16string_view path)
{
    int64_t id = 0;
    for (auto part : SplitPath(path))
        id = CreateChild(db, id, part);
    return id;
}

bool KeyExists(sqlite3* db, int64_t id)
{
    // The root has no row to find and counts as existing.
    if (id == 0)
        return true;
    Stmt st(db, "SELECT 1 FROM keys WHERE id=?1");
    st.Bind(1, id);
    return st.Step();
}

// Fills value only when there is a row. The name returned is the stored spelling, not the one
// asked for.
LSTATUS QueryValue(sqlite3* db, int64_t key, std::u16string_view name, RegValue& value)
{
    Stmt st(db, "SELECT name, type, data FROM vals WHERE key=?1 AND fold=?2");
    st.Bind(1, key).Bind(2, Fold(name));
    if (!st.Step())
        return ERROR_FILE_NOT_FOUND;
    value.name = st.Text(0);
    value.type = static_cast<uint32_t>(st.Int(1));
    value.data = st.Blob(2);
    return ERROR_SUCCESS;
}

// Replacing a value changes its type and data in the same row, so it keeps its first spelling and
// its place in RegEnumValue's rowid order.
void SetValue(sqlite3* db, int64_t key, std::u16string_view name, uint32_t type, std::span<const uint8_t> data)
{
    Stmt st(db, "INSERT INTO vals(key, name, fold, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                " ON CONFLICT(key, fold) DO UPDATE SET type=excluded.type, data=excluded.data");
    st.Bind(1, key).Bind(2, name).Bind(3, Fold(name)).Bind(4, static_cast<int64_t>(type)).Bind(5, data).Run();
}

LSTATUS DeleteValue(sqlite3* db, int64_t key, std::u16string_view name)
{
    Stmt st(db, "DELETE FROM vals WHERE key=?1 AND fold=?2");
    st.Bind(1, key).Bind(2, Fold(name)).Run();
    // Counts the rows removed by the statement just run: 0 when there was no such value, otherwise
    // 1, as the folded name is unique within a key.
    return sqlite3_changes(db) > 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

// A copy of a key and everything beneath it, held in memory without ids so that it can be written
// to another database. The name of the topmost node is left empty, as the copy's target path names
// it.
struct Tree {
    std::u16string name;
    std::vector<RegValue> values;
    std::vector<Tree> children;
};

// Collects values in rowid order, so that copies of them made in a new key enumerate alike.
void ReadTree(sqlite3* db, int64_t id, Tree& tree)
{
    {
        Stmt st(db, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY rowid");
        st.Bind(1, id);
        while (st.Step())
            tree.values.push_back({st.Text(0), static_cast<uint32_t>(st.Int(1)), st.Blob(2)});
    }
    // Both statements are closed before the recursion, so deep trees do not pile up open ones.
    // ids[i] belongs to children[i], and children no longer grows once references into it are
    // handed down.
    std::vector<int64_t> ids;
    {
        Stmt st(db, "SELECT id, name FROM keys WHERE parent=?1 ORDER BY fold");
        st.Bind(1, id);
        while (st.Step()) {
            ids.push_back(st.Int(0));
            tree.children.push_back({st.Text(1), {}, {}});
        }
    }
    for (size_t i = 0; i < ids.size(); ++i)
        ReadTree(db, ids[i], tree.children[i]);
}

// Merges into what is there: values of the same name are replaced, keys that exist are reused, and
// the rest is left alone.
void WriteTree(sqlite3* db, int64_t id, const Tree& tree)
{
    for (const RegValue& v : tree.values)
        SetValue(db, id, v.name, v.type, v.data);
    for (const Tree& child : tree.children)
        WriteTree(db, CreateChild(db, id, child.name), child);
}

// Runs f(db, key id) on an open key, checking that it still exists.
template <class F>
LSTATUS OnKey(const RegKey& key, bool write, F&& f)
{
    if (!key.IsOpen())
        return ERROR_INVALID_PARAMETER;
    return Transact(key.Root(), write, [&](sqlite3* db, const std::string& path) -> LSTATUS {
        int64_t id = RegAccess::Id(key);
        // An id means something only in the database it came from, so a root that now points to
        // another file makes the key count as deleted. The root itself, id 0, needs neither a row
        // nor a database.
        if (path != RegAccess::Db(key) || (id != 0 && (!db || !KeyExists(db, id))))
            return ERROR_KEY_DELETED;
        if (!db)
            return f(nullptr, id);
        return f(db, id);
    });
}

// Runs f(db, key id) on the key of a path; missing key or database: ERROR_FILE_NOT_FOUND.
template <class F>
LSTATUS OnPath(RegRoot root, std::u16string_view path, bool write, F&& f)
{
    return Transact(root, write, [&](sqlite3* db, const std::string&) -> LSTATUS {
        if (!db)
            return ERROR_FILE_NOT_FOUND;
        auto id = FindKey(db, path);
        if (!id)
            return ERROR_FILE_NOT_FOUND;
        return f(db, *id);
    });
}

} // namespace

std::string RegDatabasePath(RegRoot root)
{
    if (root == RegRoot::LocalMachine)
        return EnvOr("TARNEL_REGISTRY_MACHINE", "/etc/halvor/registry.db");
    // Without XDG_CONFIG_HOME this is .config under HOME, or ./.config when HOME is unset too.
    std::string config = EnvOr("XDG_CONFIG_HOME", EnvOr("HOME", ".") + "/.config");
    return EnvOr("TARNEL_REGISTRY_USER", config + "/halvor/registry.db");
}

LSTATUS RegOpenKeyEx(RegRoot root, std::u16string_view path, RegKey& key)
{
    // Closed first, so a failed open does not leave the caller with its earlier key.
    RegAccess::Close(key);
    return Transact(root, false, [&](sqlite3* db, const std::string& dbPath) -> LSTATUS {
        // With no database only the root can be opened: an empty path, or one of backslashes
        // alone, gives id 0 and any other path is missing.
        std::optional<int64_t> id = db ? FindKey(db, path) : (SplitPath(path).empty() ? std::optional<int64_t>(0) : std::nullopt);
        if (!id)
            return ERROR_FILE_NOT_FOUND;
        key = RegAccess::Make(root, dbPath, *id);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCreateKeyEx(RegRoot root, std::u16string_view path, RegKey* key)
{
    if (key)
        RegAccess::Close(*key);
    return Transact(root, true, [&](sqlite3* db, const std::string& dbPath) -> LSTATUS {
        // Creates the missing keys along the path and reuses the others, so creating a key that
        // exists succeeds and gives that key.
        int64_t id = CreatePath(db, path);
        if (key)
            *key = RegAccess::Make(root, dbPath, id);
        return ERROR_SUCCESS;
    });
}

// Clears the caller's key only. The connection belongs to the root and stays open.
LSTATUS RegCloseKey(RegKey& key)
{
    RegAccess::Close(key);
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueEx(const RegKey& key, std::u16string_view name, RegValue& value)
{
    return OnKey(key, false, [&](sqlite3* db, int64_t id) {
        return db ? QueryValue(db, id, name, value) : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegSetValueEx(const RegKey& key, std::u16string_view name, uint32_t type, std::span<const uint8_t> data)
{
    return OnKey(key, true, [&](sqlite3* db, int64_t id) {
        SetValue(db, id, name, type, data);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValue(const RegKey& key, std::u16string_view name)
{
    return OnKey(key, true, [&](sqlite3* db, int64_t id) { return DeleteValue(db, id, name); });
}

// The index is a position in folded-name order, worked out anew in each call: b, C and a come out
// as a, b, C. Adding or deleting subkeys between calls shifts the positions.
LSTATUS RegEnumKeyEx(const RegKey& key, uint32_t index, std::u16string& name)
{
    return OnKey(key, false, [&](sqlite3* db, int64_t id) -> LSTATUS {
        if (!db)
            return ERROR_NO_MORE_ITEMS;
        Stmt st(db, "SELECT name FROM keys WHERE parent=?1 ORDER BY fold LIMIT 1 OFFSET ?2");
        st.Bind(1, id).Bind(2, static_cast<int64_t>(index));
        if (!st.Step())
            return ERROR_NO_MORE_ITEMS;
        name = st.Text(0);
        return ERROR_SUCCESS;
    });
}

// Goes by rowid, which is the order in which the values were first set, and finds the position
// anew in each call.
LSTATUS RegEnumValue(const RegKey& key, uint32_t index, RegValue& value)
{
    return OnKey(key, false, [&](sqlite3* db, int64_t id) -> LSTATUS {
        if (!db)
            return ERROR_NO_MORE_ITEMS;
        Stmt st(db, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
        st.Bind(1, id).Bind(2, static_cast<int64_t>(index));
        if (!st.Step())
            return ERROR_NO_MORE_ITEMS;
        value = {st.Text(0), static_cast<uint32_t>(st.Int(1)), st.Blob(2)};
        return ERROR_SUCCESS;
    });
}

LSTATUS RegGetValue(RegRoot root, std::u16string_view path, std::u16string_view name, RegValue& value)
{
    return OnPath(root, path, false, [&](sqlite3* db, int64_t id) { return QueryValue(db, id, name, value); });
}

LSTATUS RegSetKeyValue(RegRoot root, std::u16string_view path, std::u16string_view name, uint32_t type,
                       std::span<const uint8_t> data)
{
    return Transact(root, true, [&](sqlite3* db, const std::string&) {
        // Path and value are written in one transaction, so if the value fails, no keys created
        // for it stay behind.
        SetValue(db, CreatePath(db, path), name, type, data);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteKeyValue(RegRoot root, std::u16string_view path, std::u16string_view name)
{
    return OnPath(root, path, true, [&](sqlite3* db, int64_t id) { return DeleteValue(db, id, name); });
}

// The root cannot be deleted, and the check on the split path also catches a path of backslashes
// alone.
LSTATUS RegDeleteTree(RegRoot root, std::u16string_view path)
{
    if (SplitPath(path).empty())
        return ERROR_ACCESS_DENIED;
    return OnPath(root, path, true, [&](sqlite3* db, int64_t id) {
        static const char* const kTree =
            "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM keys k JOIN t ON k.parent=t.id) ";
        // Values go first: the list of ids is found by walking keys, and once those rows are gone
        // it could not be found again.
        Stmt(db, (std::string(kTree) + "DELETE FROM vals WHERE key IN t").c_str()).Bind(1, id).Run();
        Stmt(db, (std::string(kTree) + "DELETE FROM keys WHERE id IN t").c_str()).Bind(1, id).Run();
        return ERROR_SUCCESS;
    });
}

// Reads the whole source into memory and then writes it in one transaction, so a copy that fails
// part way leaves the target as it was.
LSTATUS RegCopyTree(RegRoot srcRoot, std::u16string_view srcPath, RegRoot dstRoot, std::u16string_view dstPath)
{
    Tree tree;
    auto write = [&](sqlite3* db) {
        WriteTree(db, CreatePath(db, dstPath), tree);
        return ERROR_SUCCESS;
    };
    if (srcRoot == dstRoot) {
        // One transaction: the snapshot is taken before anything is written,
        // so a key copied into itself does not grow while it is copied.
        return Transact(dstRoot, true, [&](sqlite3* db, const std::string&) -> LSTATUS {
            auto id = FindKey(db, srcPath);
            if (!id)
                return ERROR_FILE_NOT_FOUND;
            ReadTree(db, *id, tree);
            return write(db);
        });
    }
    // The read has ended and its root's mutex is free before the write begins. Two copies in
    // opposite directions thus cannot block each other.
    LSTATUS rc = OnPath(srcRoot, srcPath, false, [&](sqlite3* db, int64_t id) {
        ReadTree(db, id, tree);
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS)
        return rc;
    return Transact(dstRoot, true, [&](sqlite3* db, const std::string&) { return write(db); });
}

} // namespace win
