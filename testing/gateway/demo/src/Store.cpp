#include "Store.h"

#include "platform_base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <stdexcept>
#include <string_view>

namespace gateway_demo {

namespace {

// The page cache is kept small (8 MiB): the pages of a large value written
// spill to the log as they are made rather than being held whole beside its
// request; reads go through the memory map.
//
// A value larger than kInlineBytes is kept out of its load's or cell's
// record, in `blobs` (a table with rowids), and its record keeps its first
// bytes and the blob's rowid: the records are keys of WITHOUT ROWID tables
// and indexes, and SQLite reads a key that overflows its page whole each
// time it compares one with it, so a large value there made every write
// and seek beside it cost its size. A blob is written once and may be
// shared by the records of a copied load; it goes with its last record.
const char kSchema[] = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
PRAGMA cache_size = -8192;
PRAGMA mmap_size = 268435456;
PRAGMA recursive_triggers = ON;
CREATE TABLE IF NOT EXISTS kinds(
  kind TEXT PRIMARY KEY, columns TEXT NOT NULL, privilege INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS objects(
  kind TEXT NOT NULL, id INTEGER NOT NULL, vspace INTEGER NOT NULL, profile INTEGER NOT NULL,
  status INTEGER NOT NULL, locked INTEGER NOT NULL, second INTEGER NOT NULL, third INTEGER NOT NULL,
  created INTEGER NOT NULL, PRIMARY KEY(kind, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS cells(
  kind TEXT NOT NULL, id INTEGER NOT NULL, col INTEGER NOT NULL, value TEXT NOT NULL, blob INTEGER,
  PRIMARY KEY(kind, id, col)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS cells_by_value ON cells(kind, col, value, id);
CREATE TABLE IF NOT EXISTS dictionaries(
  key TEXT NOT NULL, position INTEGER NOT NULL, id INTEGER NOT NULL, name TEXT NOT NULL, second TEXT NOT NULL,
  PRIMARY KEY(key, position));
CREATE TABLE IF NOT EXISTS loads(
  function TEXT NOT NULL, id INTEGER NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, blob INTEGER,
  PRIMARY KEY(function, id, name)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS blobs(id INTEGER PRIMARY KEY, bytes BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS logins(
  fingerprint TEXT PRIMARY KEY, account INTEGER NOT NULL, type INTEGER NOT NULL, vspace INTEGER NOT NULL,
  ra INTEGER NOT NULL, ident TEXT NOT NULL, name TEXT NOT NULL, vspace_name TEXT NOT NULL, ra_name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS privileges(
  account INTEGER NOT NULL, privilege INTEGER NOT NULL, PRIMARY KEY(account, privilege));
CREATE TABLE IF NOT EXISTS issued(
  cert_id INTEGER PRIMARY KEY, serial INTEGER NOT NULL UNIQUE, der BLOB NOT NULL,
  revoked INTEGER, reason INTEGER);
CREATE TABLE IF NOT EXISTS account_certs(
  account INTEGER PRIMARY KEY, cert_id INTEGER NOT NULL UNIQUE, der BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS crls(
  crl_id INTEGER PRIMARY KEY, der BLOB NOT NULL);
)";

// Made once the records have their blob column (a store of an earlier
// version gets it first).
const char kBlobSchema[] = R"(
CREATE INDEX IF NOT EXISTS loads_by_blob ON loads(blob) WHERE blob IS NOT NULL;
CREATE INDEX IF NOT EXISTS cells_by_blob ON cells(blob) WHERE blob IS NOT NULL;
CREATE TRIGGER IF NOT EXISTS load_blob_gone AFTER DELETE ON loads WHEN old.blob IS NOT NULL BEGIN
  DELETE FROM blobs WHERE id = old.blob AND NOT EXISTS(SELECT 1 FROM loads WHERE blob = old.blob)
    AND NOT EXISTS(SELECT 1 FROM cells WHERE blob = old.blob);
END;
CREATE TRIGGER IF NOT EXISTS cell_blob_gone AFTER DELETE ON cells WHEN old.blob IS NOT NULL BEGIN
  DELETE FROM blobs WHERE id = old.blob AND NOT EXISTS(SELECT 1 FROM loads WHERE blob = old.blob)
    AND NOT EXISTS(SELECT 1 FROM cells WHERE blob = old.blob);
END;
)";

// A cell keeps no separator of the wire texts.
std::string Clean(std::string text)
{
    for (char& c : text)
        if (c == kFieldSep[0] || c == kRecordSep[0])
            c = ' ';
    return text;
}

size_t TotalSize(const Parts& parts)
{
    size_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    return size;
}

// The first bytes of the parts, at most limit of them, cut before a
// character that would not fit whole; separators made spaces when clean.
std::string Head(const Parts& parts, size_t limit, bool clean)
{
    std::string head;
    for (const std::string_view part : parts) {
        head.append(part.substr(0, limit + 1 - head.size()));
        if (head.size() > limit)
            break;
    }
    if (head.size() > limit) {
        size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(head[end]) & 0xC0) == 0x80)
            --end;
        head.resize(end);
    }
    return clean ? Clean(std::move(head)) : head;
}

// Writes the parts into a new blob, a piece at a time: its rowid.
int64_t AddBlob(sqlite3* db, const Parts& parts, bool clean)
{
    constexpr size_t kPiece = 64u << 10; // cleaned through a buffer of this size
    sql::Statement(db, "INSERT INTO blobs(bytes) VALUES(zeroblob(?))").Run({static_cast<int64_t>(TotalSize(parts))});
    const int64_t rowid = sqlite3_last_insert_rowid(db);
    sql::BlobHandle blob(db, "blobs", "bytes", rowid, sql::BlobHandle::kWrite);
    size_t offset = 0;
    std::string piece;
    for (std::string_view part : parts) {
        while (!part.empty()) {
            std::string_view bytes = part;
            if (clean) {
                piece = Clean(std::string(part.substr(0, kPiece)));
                bytes = piece;
            }
            blob.Write(offset, bytes);
            offset += bytes.size();
            part.remove_prefix(bytes.size());
        }
    }
    return rowid;
}

// A value as its record keeps it: whole when it is small; else its first
// bytes, and the blob holding it.
struct Kept {
    std::string head;
    sql::Param blob = nullptr;
};

Kept Keep(sqlite3* db, const Parts& parts, bool clean)
{
    Kept kept{Head(parts, kInlineBytes, clean)};
    if (TotalSize(parts) > kInlineBytes)
        kept.blob = AddBlob(db, parts, clean);
    return kept;
}

// The value of the statement's row (its value and blob columns), read
// whole into bytes of its own: from the blob, in place, when it has one.
template <class Bytes>
Bytes Stored(sqlite3* db, const sql::Statement& s, int value_col, int blob_col)
{
    if (s.IsNull(blob_col)) {
        const std::string_view value = s.View(value_col);
        return Bytes(value.begin(), value.end());
    }
    sql::BlobHandle blob(db, "blobs", "bytes", s.Int(blob_col));
    Bytes bytes(blob.Size(), 0);
    blob.Read(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
}

// The character of UTF-8 text at byte at, lower-cased for the Latin letters
// (ASCII, Latin-1 and Latin Extended-A: the Polish ones among them); a byte
// that starts no character stands for itself. at moves past it.
char32_t NextFolded(std::string_view text, size_t& at)
{
    const auto b = static_cast<unsigned char>(text[at]);
    const int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    char32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
    bool ok = extra > 0 || b < 0x80;
    for (int k = 1; ok && k <= extra; ++k) {
        const auto next = at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
        ok = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
    }
    if (!ok) {
        c = b;
        at += 1;
    } else {
        at += static_cast<size_t>(extra) + 1;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        c += 0x20;
    else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        c |= 1;
    else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        c += c & 1;
    else if (c == 0x178)
        c = 0xFF;
    return c;
}

// A search value against a cell, both read in place (a cell may be large):
// "*" any text, "?" one character, the rest literal, letters of either case
// alike. Positions are byte offsets at character starts.
bool Matches(std::string_view pattern, std::string_view text)
{
    constexpr size_t kNoStar = std::string_view::npos;
    size_t p = 0, t = 0, after_star = kNoStar, resume = 0;
    while (t < text.size()) {
        size_t p_next = p, t_next = t;
        const bool more = p < pattern.size();
        const char32_t wanted = more ? NextFolded(pattern, p_next) : 0;
        const char32_t seen = NextFolded(text, t_next);
        if (more && wanted == U'*') {
            after_star = p = p_next;
            resume = t;
        } else if (more && (wanted == U'?' || wanted == seen)) {
            p = p_next;
            t = t_next;
        } else if (after_star != kNoStar) {
            p = after_star;
            NextFolded(text, resume);
            t = resume;
        } else {
            return false;
        }
    }
    for (size_t next = p; p < pattern.size() && NextFolded(pattern, next) == U'*';)
        p = next;
    return p == pattern.size();
}

// tarnel_match(pattern, value, blob): the search of the lists. A cell kept
// apart is matched whole, read once from its blob (its record keeps only
// its first bytes).
void MatchFunction(sqlite3_context* context, int, sqlite3_value** args)
{
    const auto text = [](sqlite3_value* v) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return std::string_view(p ? p : "", p ? static_cast<size_t>(sqlite3_value_bytes(v)) : 0);
    };
    if (sqlite3_value_type(args[2]) == SQLITE_NULL) {
        sqlite3_result_int(context, Matches(text(args[0]), text(args[1])) ? 1 : 0);
        return;
    }
    sql::BlobHandle blob(sqlite3_context_db_handle(context), "blobs", "bytes", sqlite3_value_int64(args[2]));
    std::string cell(blob.Size(), '\0');
    blob.Read(0, {reinterpret_cast<uint8_t*>(cell.data()), cell.size()});
    sqlite3_result_int(context, Matches(text(args[0]), cell) ? 1 : 0);
}

// Every connection of the store searches with the lists' function.
void AddListFunctions(sqlite3* db)
{
    sql::AddFunction<MatchFunction>(db, "tarnel_match", 3);
}

// A store made by an earlier version keeps every value in its record: the
// records get their blob column, and their large values are moved out, in
// one transaction.
void KeepLargeValuesApart(sql::Database& db)
{
    struct Records {
        const char* table;
        const char* keys; // of a record, in its primary key's order
    };
    for (const Records r : {Records{"loads", "function, id, name"}, Records{"cells", "kind, id, col"}}) {
        const std::string table = r.table;
        sql::Statement has(db.handle(), "SELECT count(*) FROM pragma_table_info(?) WHERE name = 'blob'");
        if (has.Bind({table}).Step() && has.Int(0) > 0)
            continue;
        const std::string where = " WHERE (" + std::string(r.keys) + ") = (?1, ?2, ?3)";
        sql::Transaction(db, [&] {
            db.Exec(("ALTER TABLE " + table + " ADD COLUMN blob INTEGER").c_str());
            std::vector<std::array<std::string, 3>> large;
            sql::Statement find(db.handle(), "SELECT " + std::string(r.keys) + " FROM " + table +
                                                 " WHERE length(CAST(value AS BLOB)) > ?");
            for (find.Bind({static_cast<int64_t>(kInlineBytes)}); find.Step();)
                large.push_back({find.Text(0), find.Text(1), find.Text(2)});
            sql::Statement value(db.handle(), "SELECT value FROM " + table + where);
            sql::Statement move(db.handle(), "UPDATE " + table + " SET value = ?4, blob = ?5" + where);
            for (const auto& key : large) {
                if (!value.Bind({key[0], key[1], key[2]}).Step())
                    continue;
                const Kept kept = Keep(db.handle(), {value.View(0)}, false);
                move.Run({key[0], key[1], key[2], kept.head, kept.blob});
            }
        });
    }
}

// A read-only connection to the store's file, with the main connection's
// page cache and the lists' search function. It reads through its page
// cache, not a memory map: a map of its own for each of them would hold the
// file's pages read once for each connection, beside what the calls count.
std::unique_ptr<sql::Database> OpenReadConnection(const std::string& path)
{
    auto db = std::make_unique<sql::Database>(path, sql::Database::kReadOnly);
    sqlite3_exec(db->handle(), "PRAGMA cache_size = -8192; PRAGMA mmap_size = 0;", nullptr, nullptr, nullptr);
    AddListFunctions(db->handle());
    return db;
}

// The reads of one list see one state of the file: its count and its rows
// agree. Begun by its first read, ended when the list is made.
class ListSnapshot {
public:
    explicit ListSnapshot(sqlite3* db) : db_(db)
    {
        if (sqlite3_exec(db_, "BEGIN; SELECT 1 FROM kinds LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const std::string why = sqlite3_errmsg(db_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw sql::Error("cannot begin a read: " + why);
        }
    }
    // Ended whatever the call's count refused: a read left open would hold
    // its connection's view for the next list.
    ~ListSnapshot()
    {
        const gateway::UncountedCallMemory uncounted;
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    ListSnapshot(const ListSnapshot&) = delete;
    ListSnapshot& operator=(const ListSnapshot&) = delete;

private:
    sqlite3* db_;
};

constexpr size_t kMaxCachedQueries = 64;
// What a cached query or page start takes beside its texts: map nodes and
// string headers.
constexpr size_t kCacheEntryBytes = 128;
// Rows before a page from which its start is looked up in the sort index
// alone rather than stepped over with the filters.
constexpr int32_t kIndexWalkFrom = 1000;

void AddPart(std::string* key, std::string_view part)
{
    *key += std::to_string(part.size());
    *key += ':';
    *key += part;
}

// Everything of a query that decides its rows and their order.
std::string QueryKey(const PageQuery& q)
{
    std::string key;
    for (const int64_t n : {int64_t{q.vspace}, int64_t{q.profile}, int64_t{q.select_mode}, q.from, q.to,
                            int64_t{q.key}, int64_t{q.sort}, int64_t{q.ascending}})
        AddPart(&key, std::to_string(n));
    AddPart(&key, q.kind);
    AddPart(&key, q.value);
    for (const auto& [column, value] : q.criteria) {
        AddPart(&key, std::to_string(column));
        AddPart(&key, value);
    }
    return key;
}

// The statements of a list query. The filters are shared by the count and
// the page; every value is bound: the query's as ?1 to ?11, the criteria as
// ?12 and on, and after them the sort key a page seeks from.
class ListStatements {
public:
    explicit ListStatements(const PageQuery& q)
        : q_(q), pattern_(q.value.empty() ? std::string("*") : q.value),
          where_(" WHERE o.kind = ?1 AND (?2 <= 0 OR o.vspace IN (0, ?2)) AND (?3 <= 0 OR o.profile = ?3)"
                 " AND (?4 <> 1 OR (o.created >= ?5 AND (?6 <= 0 OR o.created <= ?6)))"
                 " AND (?4 <> 2 OR ?8 = '*' OR EXISTS(SELECT 1 FROM cells k WHERE k.kind = o.kind AND k.id = o.id"
                 " AND k.col = ?7 AND tarnel_match(?8, k.value, k.blob)))"),
          values_{q.kind,          int64_t{q.vspace}, int64_t{q.profile}, int64_t{q.select_mode},
                  q.from,          q.to,              int64_t{q.key},     std::string_view(pattern_),
                  int64_t{q.count}, int64_t{q.first}, int64_t{q.sort}}
    {
        for (size_t i = 0; i < q.criteria.size(); ++i) {
            where_ += " AND EXISTS(SELECT 1 FROM cells c WHERE c.kind = o.kind AND c.id = o.id AND c.col = " +
                      Slot(12 + 2 * i) + " AND tarnel_match(" + Slot(13 + 2 * i) + ", c.value, c.blob))";
            values_.push_back(int64_t{q.criteria[i].first});
            values_.push_back(std::string_view(q.criteria[i].second));
        }
    }
    ListStatements(const ListStatements&) = delete;
    ListStatements& operator=(const ListStatements&) = delete;

    std::string Count() const { return "SELECT count(*) FROM objects o" + where_; }
    const std::vector<sql::Param>& Values() const { return values_; }

    // A page's rows, sorted by the column's text as its cells' records keep
    // it (column 0: the identifier), then by identifier: a cell kept apart
    // (larger than kInlineBytes) sorts by the head its record keeps, its
    // first 4,096 bytes at most, so two such cells that begin alike sort by
    // their identifiers whatever follows. A sort by a cell is driven by
    // the index of the column's cells, so a page reads only its rows. One
    // row more than the page is read: where the next page starts. seeks:
    // the rows from a sort key on.
    std::string Rows(bool seeks) const
    {
        const std::string direction = q_.ascending ? " ASC" : " DESC", from = q_.ascending ? " >= " : " <= ";
        const std::string value_at = Slot(12 + 2 * q_.criteria.size()), id_at = Slot(13 + 2 * q_.criteria.size());
        const std::string page = " LIMIT ?9 + 1 OFFSET ?10";
        if (q_.sort <= 0)
            return "SELECT o.id, o.status, '' FROM objects o" + where_ + (seeks ? " AND o.id" + from + id_at : "") +
                   " ORDER BY o.id" + direction + page;
        return "SELECT o.id, o.status, s.value FROM cells s JOIN objects o ON o.kind = s.kind AND o.id = s.id" +
               where_ + " AND s.kind = ?1 AND s.col = ?11" +
               (seeks ? " AND (s.value, s.id)" + from + "(" + value_at + ", " + id_at + ")" : "") +
               " ORDER BY s.value" + direction + ", s.id" + direction + page;
    }

    // The values of Rows: skip rows stepped over from the start.
    std::vector<sql::Param> PageValues(int32_t skip, std::string_view start_value, int64_t start_id) const
    {
        std::vector<sql::Param> values = values_;
        values[9] = int64_t{skip};
        values.push_back(start_value);
        values.push_back(start_id);
        return values;
    }

private:
    static std::string Slot(size_t n) { return "?" + std::to_string(n); }

    const PageQuery& q_;
    const std::string pattern_;
    std::string where_;
    std::vector<sql::Param> values_;
};

// A row of a page: "identifier U+001F status", then its cells in the
// columns asked for (all when none are named), each after a U+001F; the
// identifier stands for column 0 when that comes first. The row's head,
// and its cells' columns in order (one past the cells it has is empty):
// the page's size is counted and its text written by this one rule.
std::string RecordHead(int64_t id, int64_t status)
{
    return std::to_string(id) + kFieldSep + std::to_string(status);
}

std::vector<int> RecordColumns(size_t cells, const std::vector<int>& columns)
{
    std::vector<int> shown;
    if (columns.empty())
        for (size_t c = 1; c < cells; ++c)
            shown.push_back(static_cast<int>(c));
    for (size_t i = 0; i < columns.size(); ++i)
        if (i > 0 || columns[0] != 0)
            shown.push_back(columns[i]);
    return shown;
}

// The sizes of a row's cells by column (read by the statement of
// kCellSizes), a cell kept apart counted without being read.
constexpr const char* kCellSizes =
    "SELECT col, CASE WHEN blob IS NULL THEN length(CAST(value AS BLOB)) "
    "ELSE (SELECT length(b.bytes) FROM blobs b WHERE b.id = cells.blob) END FROM cells WHERE kind = ? AND id = ?";

std::vector<size_t> CellSizesOf(sql::Statement& sizes, const std::string& kind, int64_t id)
{
    std::vector<size_t> by_column;
    for (sizes.Bind({kind, id}); sizes.Step();) {
        const auto col = static_cast<size_t>(sizes.Int(0));
        if (col >= by_column.size())
            by_column.resize(col + 1);
        by_column[col] = static_cast<size_t>(sizes.Int(1));
    }
    return by_column;
}

// The store's file and SQLite's journal files beside it.
std::vector<std::string> StoreFiles(const std::string& path)
{
    return {path, path + "-wal", path + "-shm", path + "-journal"};
}

// Refuses a file the server keeps secrets in that another user owns or that
// a second hard link reaches, given its status.
void CheckOwnFile(const std::string& path, const struct stat& st)
{
    if (st.st_uid != geteuid())
        throw std::runtime_error("the store file " + path + " belongs to another user");
    if (st.st_nlink > 1)
        throw std::runtime_error("the store file " + path + " has another hard link");
}

// The store's path, emptied when fresh, in a folder only its owner writes,
// its file made owner-only before SQLite opens it (the journal files SQLite
// makes take the file's mode). A store file that is a symbolic link, another
// user's or one with a second hard link is refused, its mode unchanged; a
// new one is made exclusively.
std::string OwnerOnlyFile(const std::string& path, bool fresh)
{
    const std::string folder = std::filesystem::path(path).parent_path().string();
    platform_base::CheckOwnFolder("the store folder", folder.empty() ? "." : folder);
    if (fresh)
        for (const std::string& file : StoreFiles(path))
            std::remove(file.c_str());
    for (const std::string& file : StoreFiles(path)) {
        int fd = open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT && file != path)
            continue;
        if (fd < 0 && errno == ENOENT)
            fd = open(file.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == ELOOP)
            throw std::runtime_error("the store file " + file + " is a symbolic link");
        if (fd < 0)
            throw std::runtime_error("cannot open the store file " + file);
        struct stat st {};
        try {
            if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
                throw std::runtime_error("the store file " + file + " is not a regular file");
            CheckOwnFile(file, st);
        } catch (...) {
            close(fd);
            throw;
        }
        fchmod(fd, 0600);
        close(fd);
    }
    return path;
}

} // namespace

std::string StoredText(sqlite3* db, const sql::Statement& s, int value_col, int blob_col)
{
    return Stored<std::string>(db, s, value_col, blob_col);
}

void AppendStored(sqlite3* db, const sql::Statement& s, int value_col, int blob_col, std::vector<uint8_t>* out)
{
    if (s.IsNull(blob_col)) {
        const std::string_view value = s.View(value_col);
        out->insert(out->end(), value.begin(), value.end());
        return;
    }
    sql::BlobHandle blob(db, "blobs", "bytes", s.Int(blob_col));
    const size_t at = out->size();
    out->resize(at + blob.Size());
    blob.Read(0, {out->data() + at, blob.Size()});
}

void KeepOwnerOnly(const std::string& path)
{
    namespace fs = std::filesystem;
    const auto narrow = [](const fs::path& p) {
        std::error_code error;
        const fs::file_status st = fs::symlink_status(p, error);
        if (error)
            return;
        if (fs::is_directory(st))
            fs::permissions(p, fs::perms::owner_all, error);
        else if (fs::is_regular_file(st))
            fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, error);
    };
    std::error_code error;
    narrow(path);
    for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error))
        narrow(it->path());
}

Store::Store(const std::string& path, bool fresh) : path_(path), db_(OwnerOnlyFile(path, fresh))
{
    db_.Exec(kSchema);
    KeepLargeValuesApart(db_);
    db_.Exec(kBlobSchema);
    for (const std::string& file : StoreFiles(path))
        chmod(file.c_str(), 0600);
    AddListFunctions(db_.handle());
    reader_.reset(new Store(path, ReadOnly{}));
}

Store::Store(const std::string& path, ReadOnly) : path_(path), db_(path, sql::Database::kReadOnly) {}

Store::Reading::Reading(Store& store) : store_(store)
{
    std::unique_lock lock(store_.readers_mutex_);
    ++store_.waiting_readers_;
    store_.reader_given_back_.wait(
        lock, [&] { return !store_.idle_readers_.empty() || store_.open_readers_ < store_.read_connections_; });
    --store_.waiting_readers_;
    if (!store_.idle_readers_.empty()) {
        db_ = std::move(store_.idle_readers_.back());
        store_.idle_readers_.pop_back();
        return;
    }
    ++store_.open_readers_;
    lock.unlock();
    try {
        db_ = OpenReadConnection(store_.path_);
    } catch (...) {
        lock.lock();
        --store_.open_readers_;
        store_.reader_given_back_.notify_one();
        throw;
    }
}

Store::Reading::~Reading()
{
    // Given back whatever the call's count refused; a connection still in a
    // read is closed rather than handed to the next one.
    const gateway::UncountedCallMemory uncounted;
    if (!sqlite3_get_autocommit(db_->handle()))
        sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    {
        std::lock_guard lock(store_.readers_mutex_);
        if (sqlite3_get_autocommit(db_->handle()) && store_.open_readers_ <= store_.read_connections_)
            store_.idle_readers_.push_back(std::move(db_));
        else
            --store_.open_readers_;
    }
    store_.reader_given_back_.notify_one();
}

bool Store::Empty()
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(), "SELECT count(*) FROM kinds");
    return s.Step() && s.Int(0) == 0;
}

// Kept in the file's header, written with the transaction it is set in.
int32_t Store::SeedVersion()
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(), "PRAGMA user_version");
    return s.Step() ? static_cast<int32_t>(s.Int(0)) : 0;
}

void Store::SetSeedVersion(int32_t version)
{
    std::lock_guard lock(mutex_);
    db_.Exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

void Store::SetColumns(const std::string& kind, const std::string& columns, int32_t privilege)
{
    std::lock_guard lock(mutex_);
    Changed();
    sql::Statement(db_.handle(), "INSERT OR REPLACE INTO kinds(kind, columns, privilege) VALUES(?, ?, ?)")
        .Run({kind, columns, int64_t{privilege}});
}

std::optional<std::string> Store::Header(const std::string& kind)
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(), "SELECT columns FROM kinds WHERE kind = ?");
    if (!s.Bind({kind}).Step())
        return std::nullopt;
    return s.Text(0);
}

int32_t Store::ListPrivilege(const std::string& kind)
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(), "SELECT privilege FROM kinds WHERE kind = ?");
    return s.Bind({kind}).Step() ? static_cast<int32_t>(s.Int(0)) : 0;
}

int32_t Store::Put(Object o)
{
    std::lock_guard lock(mutex_);
    Changed();
    if (o.id == 0) {
        sql::Statement next(db_.handle(), "SELECT coalesce(max(id), 0) + 1 FROM objects WHERE kind = ?");
        next.Bind({o.kind}).Step();
        o.id = static_cast<int32_t>(next.Int(0));
        // Groups are accounts of group types, read and granted by one id: a
        // new one of either kind passes over the other kind's ids.
        if (o.kind == "Account" || o.kind == "Group") {
            sql::Statement taken(db_.handle(), "SELECT 1 FROM objects WHERE kind = ? AND id = ?");
            const std::string other = o.kind == "Account" ? "Group" : "Account";
            while (taken.Bind({other, int64_t{o.id}}).Step())
                ++o.id;
        }
        if (!o.cells.empty())
            o.cells[0] = std::to_string(o.id);
    }
    if (o.cells.empty())
        o.cells.push_back(std::to_string(o.id));
    // Every column has a cell, so sorting by any column finds every object.
    sql::Statement header(db_.handle(), "SELECT columns FROM kinds WHERE kind = ?");
    if (header.Bind({o.kind}).Step()) {
        const std::string columns = header.Text(0);
        const size_t count = 1 + static_cast<size_t>(std::count(columns.begin(), columns.end(), kFieldSep[0]));
        if (o.cells.size() < count)
            o.cells.resize(count);
    }
    Whole([&] {
        sql::Statement(db_.handle(), "INSERT OR REPLACE INTO objects VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .Run({o.kind, int64_t{o.id}, int64_t{o.vspace}, int64_t{o.profile}, int64_t{o.status},
                  int64_t{o.locked}, int64_t{o.second}, int64_t{o.third}, o.created});
        sql::Statement(db_.handle(), "DELETE FROM cells WHERE kind = ? AND id = ?").Run({o.kind, int64_t{o.id}});
        sql::Statement cell(db_.handle(), "INSERT INTO cells VALUES(?, ?, ?, ?, ?)");
        for (size_t i = 0; i < o.cells.size(); ++i) {
            const Kept kept = Keep(db_.handle(), {o.cells[i]}, true);
            cell.Run({o.kind, int64_t{o.id}, static_cast<int64_t>(i), kept.head, kept.blob});
        }
    });
    return o.id;
}

void Store::SetCell(const std::string& kind, int32_t id, size_t column, const Parts& value)
{
    std::lock_guard lock(mutex_);
    Changed();
    Whole([&] {
        const Kept kept = Keep(db_.handle(), value, true);
        sql::Statement(db_.handle(), "INSERT OR REPLACE INTO cells VALUES(?, ?, ?, ?, ?)")
            .Run({kind, int64_t{id}, static_cast<int64_t>(column), kept.head, kept.blob});
    });
}

void Store::PutMany(const std::vector<Object>& objects)
{
    Batch([&] {
        Changed();
        sql::Statement object(db_.handle(), "INSERT OR REPLACE INTO objects VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sql::Statement cell(db_.handle(), "INSERT OR REPLACE INTO cells VALUES(?, ?, ?, ?, ?)");
        for (const Object& o : objects) {
            object.Run({o.kind, int64_t{o.id}, int64_t{o.vspace}, int64_t{o.profile}, int64_t{o.status},
                        int64_t{o.locked}, int64_t{o.second}, int64_t{o.third}, o.created});
            for (size_t i = 0; i < o.cells.size(); ++i) {
                const Kept kept = Keep(db_.handle(), {o.cells[i]}, true);
                cell.Run({o.kind, int64_t{o.id}, static_cast<int64_t>(i), kept.head, kept.blob});
            }
        }
    });
}

std::optional<Object> Store::Get(const std::string& kind, int32_t id, std::vector<size_t>* cells_apart)
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(),
                     "SELECT vspace, profile, status, locked, second, third, created FROM objects "
                     "WHERE kind = ? AND id = ?");
    if (!s.Bind({kind, int64_t{id}}).Step())
        return std::nullopt;
    Object o{kind,
             id,
             static_cast<int32_t>(s.Int(0)),
             static_cast<int32_t>(s.Int(1)),
             static_cast<int32_t>(s.Int(2)),
             static_cast<int32_t>(s.Int(3)),
             static_cast<int32_t>(s.Int(4)),
             static_cast<int32_t>(s.Int(5)),
             s.Int(6),
             {}};
    sql::Statement c(db_.handle(), "SELECT value, blob FROM cells WHERE kind = ? AND id = ? ORDER BY col");
    for (c.Bind({kind, int64_t{id}}); c.Step();) {
        if (cells_apart && !c.IsNull(1)) {
            cells_apart->push_back(o.cells.size());
            o.cells.emplace_back();
        } else {
            o.cells.push_back(Stored<std::string>(db_.handle(), c, 0, 1));
        }
    }
    return o;
}

std::vector<size_t> Store::CellSizes(const std::string& kind, int32_t id)
{
    std::lock_guard lock(mutex_);
    sql::Statement sizes(db_.handle(), kCellSizes);
    return CellSizesOf(sizes, kind, id);
}

bool Store::AppendCell(const std::string& kind, int32_t id, size_t column, std::vector<uint8_t>* out)
{
    std::lock_guard lock(mutex_);
    sql::Statement c(db_.handle(), "SELECT value, blob FROM cells WHERE kind = ? AND id = ? AND col = ?");
    if (!c.Bind({kind, int64_t{id}, static_cast<int64_t>(column)}).Step())
        return false;
    AppendStored(db_.handle(), c, 0, 1, out);
    return true;
}

bool Store::SetStatus(const std::string& kind, int32_t id, int32_t status)
{
    std::lock_guard lock(mutex_);
    Changed();
    sql::Statement(db_.handle(), "UPDATE objects SET status = ? WHERE kind = ? AND id = ?")
        .Run({int64_t{status}, kind, int64_t{id}});
    return sqlite3_changes(db_.handle()) > 0;
}

bool Store::Remove(const std::string& kind, int32_t id, const std::string& loadFunction)
{
    std::lock_guard lock(mutex_);
    Changed();
    bool removed = false;
    sql::Transaction(db_, [&] {
        sql::Statement(db_.handle(), "DELETE FROM objects WHERE kind = ? AND id = ?").Run({kind, int64_t{id}});
        removed = sqlite3_changes(db_.handle()) > 0;
        sql::Statement(db_.handle(), "DELETE FROM cells WHERE kind = ? AND id = ?").Run({kind, int64_t{id}});
        sql::Statement(db_.handle(), "DELETE FROM loads WHERE function = ? AND id = ?").Run({loadFunction, int64_t{id}});
    });
    return removed;
}

void Store::Changed()
{
    std::lock_guard lock(cache_mutex_);
    ++cache_generation_;
    EmptyListCache();
}

void Store::EmptyListCache()
{
    list_cache_.clear();
    list_cache_bytes_ = 0;
    if (list_cache_room_)
        list_cache_room_->Resize(0);
}

bool Store::KeepInCache(size_t more)
{
    if (more > list_cache_bound_ - std::min(list_cache_bytes_, list_cache_bound_))
        return false;
    if (list_cache_room_ && !list_cache_room_->Resize(list_cache_bytes_ + more))
        return false;
    list_cache_bytes_ += more;
    return true;
}

void Store::ReadConnections(size_t count)
{
    {
        std::lock_guard lock(readers_mutex_);
        read_connections_ = std::max<size_t>(count, 1);
        while (open_readers_ > read_connections_ && !idle_readers_.empty()) {
            idle_readers_.pop_back();
            --open_readers_;
        }
    }
    reader_given_back_.notify_all();
}

void Store::BoundListCache(size_t bytes, std::shared_ptr<gateway::KeptRoom> room)
{
    std::lock_guard lock(cache_mutex_);
    if (list_cache_room_)
        list_cache_room_->Resize(0);
    list_cache_bound_ = bytes;
    list_cache_room_ = std::move(room);
    ++cache_generation_;
    EmptyListCache();
}

size_t Store::ListCacheBytes()
{
    std::lock_guard lock(cache_mutex_);
    return list_cache_bytes_;
}

// One list: where it reads, what the cache knows of its query, and what it
// finds beside that to keep.
class Store::ListRun {
public:
    ListRun(Store& store, const PageQuery& q);
    ListRun(const ListRun&) = delete;
    ListRun& operator=(const ListRun&) = delete;

    // The rows the filters leave, counted unless the cache knows them.
    int32_t Total();
    // The page's rows, from the nearest start known, within the query's room.
    void ReadPage(Page* page);
    // Keeps what the list found, when it may.
    void Keep();

private:
    void LookUpCache();
    std::optional<SortKey> Start(int32_t* skip);
    void KeepStart(int32_t position, std::string_view value, int64_t id);

    Store& store_;
    const PageQuery& q_;
    Reading reading_;
    std::unique_lock<sql::StoreMutex> change_; // held: the list reads its caller's change
    sqlite3* db_;
    std::optional<ListSnapshot> snapshot_;
    bool may_keep_ = false;
    const std::string key_;
    uint64_t generation_ = 0;
    size_t bound_ = 0;       // a page start larger is not kept
    ListCache known_, found_; // the cache's starts shared, not copied
    const ListStatements statements_;
};

Page Store::List(const PageQuery& q)
{
    ListRun run(*this, q);
    Page page;
    page.total = run.Total();
    if (q.count > 0 && q.first >= 0)
        run.ReadPage(&page);
    run.Keep();
    return page;
}

// A list asked inside its caller's own change reads that change on the main
// connection, under the lock the caller holds. Any other reads what was
// committed on a connection of its own, in one snapshot, off the lock (when
// another thread holds it, the list neither waits nor releases it). What it
// finds may be kept only when no change was under way as it began (a change
// runs under the store's lock from the cache's emptying to its commit): its
// snapshot and its look-up of the cache then see one generation, and it
// keeps only if none has begun since.
Store::ListRun::ListRun(Store& store, const PageQuery& q)
    : store_(store), q_(q), reading_(store), db_(reading_.handle()), key_(QueryKey(q)), statements_(q)
{
    std::unique_lock quiet(store_.mutex_, std::try_to_lock);
    if (quiet.owns_lock() && !sqlite3_get_autocommit(store_.db_.handle())) {
        db_ = store_.db_.handle();
        change_ = std::move(quiet);
    } else {
        snapshot_.emplace(db_);
        may_keep_ = quiet.owns_lock();
    }
    LookUpCache();
}

void Store::ListRun::LookUpCache()
{
    std::lock_guard lock(store_.cache_mutex_);
    generation_ = store_.cache_generation_;
    bound_ = store_.list_cache_bound_;
    if (const auto known = store_.list_cache_.find(key_); known != store_.list_cache_.end())
        known_ = known->second;
}

int32_t Store::ListRun::Total()
{
    if (!known_.total) {
        sql::Statement count(db_, statements_.Count());
        known_.total = count.Bind(statements_.Values()).Step() ? static_cast<int32_t>(count.Int(0)) : 0;
        sql::Statement all(db_, "SELECT count(*) FROM objects WHERE kind = ?");
        known_.whole = all.Bind({q_.kind}).Step() && all.Int(0) == *known_.total;
        found_.total = known_.total;
        found_.whole = known_.whole;
    }
    return *known_.total;
}

// The nearest known row at or before the first one asked for, and in *skip
// the rows from it to the first: the page seeks to its key and steps over
// the rest. When the filters leave every object in, the sort index alone
// tells where a deep page starts.
std::optional<Store::SortKey> Store::ListRun::Start(int32_t* skip)
{
    std::optional<SortKey> start;
    *skip = q_.first;
    if (auto at = known_.starts.upper_bound(q_.first); at != known_.starts.begin()) {
        --at;
        start = *at->second;
        *skip = q_.first - at->first;
    }
    if (known_.whole && *skip > kIndexWalkFrom) {
        const std::string order = q_.ascending ? " ASC" : " DESC";
        sql::Statement walk(db_, q_.sort <= 0 ? "SELECT '', id FROM objects WHERE kind = ?1 ORDER BY id" + order +
                                                    " LIMIT 1 OFFSET ?3"
                                              : "SELECT value, id FROM cells WHERE kind = ?1 AND col = ?2 "
                                                "ORDER BY value" + order + ", id" + order + " LIMIT 1 OFFSET ?3");
        if (walk.Bind({q_.kind, int64_t{q_.sort}, int64_t{q_.first}}).Step()) {
            start = SortKey{walk.Text(0), walk.Int(1)};
            *skip = 0;
            KeepStart(q_.first, start->value, start->id);
        }
    }
    return start;
}

// The rows that fit the query's room are chosen by their cells' sizes
// first; the text is then made at its size, each large cell read straight
// into it: one copy of the page, however large its cells.
void Store::ListRun::ReadPage(Page* page)
{
    int32_t skip = 0;
    const std::optional<SortKey> start = Start(&skip);
    sql::Statement rows(db_, statements_.Rows(start.has_value()));
    sql::Statement sizes(db_, kCellSizes);
    struct Row {
        int64_t id, status;
        size_t cells; // columns it has cells of
    };
    std::vector<Row> fit;
    size_t bytes = 0;
    const auto page_values =
        statements_.PageValues(skip, start ? std::string_view(start->value) : std::string_view(), start ? start->id : 0);
    for (rows.Bind(page_values); rows.Step();) {
        if (store_.before_row_)
            store_.before_row_(q_);
        const int64_t id = rows.Int(0);
        const auto position = static_cast<int32_t>(fit.size());
        if (position == 0 || position == q_.count)
            KeepStart(q_.first + position, rows.View(2), id);
        if (position == q_.count)
            break;
        const std::vector<size_t> cell_sizes = CellSizesOf(sizes, q_.kind, id);
        size_t record = RecordHead(id, rows.Int(1)).size();
        for (const int c : RecordColumns(cell_sizes.size(), q_.columns))
            record += 1 + (c >= 0 && static_cast<size_t>(c) < cell_sizes.size() ? cell_sizes[static_cast<size_t>(c)] : 0);
        const size_t with = bytes + (fit.empty() ? 0 : 1) + record;
        if (with > q_.room) {
            // The next page starts here; a page whose first row does not fit holds none.
            if (fit.empty()) {
                page->past_room = true;
                page->never_fits = record > q_.largest;
            } else {
                KeepStart(q_.first + position, rows.View(2), id);
            }
            break;
        }
        bytes = with;
        fit.push_back({id, rows.Int(1), cell_sizes.size()});
    }
    page->bytes.reserve(bytes);
    sql::Statement cells(db_, "SELECT col, value, blob FROM cells WHERE kind = ? AND id = ? AND col = ?");
    for (const Row& row : fit) {
        if (!page->bytes.empty())
            page->bytes.push_back(static_cast<uint8_t>(kRecordSep[0]));
        const std::string head = RecordHead(row.id, row.status);
        page->bytes.insert(page->bytes.end(), head.begin(), head.end());
        for (const int c : RecordColumns(row.cells, q_.columns)) {
            page->bytes.push_back(static_cast<uint8_t>(kFieldSep[0]));
            if (c >= 0 && cells.Bind({q_.kind, row.id, int64_t{c}}).Step())
                AppendStored(db_, cells, 1, 2, &page->bytes);
        }
        ++page->rows;
    }
}

void Store::ListRun::KeepStart(int32_t position, std::string_view value, int64_t id)
{
    if (!known_.starts.count(position) && !found_.starts.count(position) && value.size() + kCacheEntryBytes <= bound_)
        found_.starts.emplace(position, std::make_shared<const SortKey>(SortKey{std::string(value), id}));
}

void Store::ListRun::Keep()
{
    if (!may_keep_)
        return;
    std::lock_guard lock(store_.cache_mutex_);
    if (generation_ != store_.cache_generation_)
        return;
    auto kept = store_.list_cache_.find(key_);
    if (kept == store_.list_cache_.end()) {
        if (store_.list_cache_.size() >= kMaxCachedQueries)
            store_.EmptyListCache();
        if (!store_.KeepInCache(key_.size() + kCacheEntryBytes))
            return;
        kept = store_.list_cache_.emplace(key_, ListCache{}).first;
    }
    if (found_.total && !kept->second.total) {
        kept->second.total = found_.total;
        kept->second.whole = found_.whole;
    }
    for (auto& [position, start] : found_.starts)
        if (!kept->second.starts.count(position) && store_.KeepInCache(start->value.size() + kCacheEntryBytes))
            kept->second.starts.emplace(position, std::move(start));
}

void Store::SetLoad(const std::string& function, int32_t id, const std::map<std::string, std::string>& fields)
{
    std::lock_guard lock(mutex_);
    Whole([&] {
        sql::Statement(db_.handle(), "DELETE FROM loads WHERE function = ? AND id = ?").Run({function, int64_t{id}});
        sql::Statement add(db_.handle(), "INSERT INTO loads VALUES(?, ?, ?, ?, ?)");
        for (const auto& [name, value] : fields) {
            const Kept kept = Keep(db_.handle(), {value}, false);
            add.Run({function, int64_t{id}, name, kept.head, kept.blob});
        }
    });
}

void Store::SetLoadField(const std::string& function, int32_t id, const std::string& name, std::string_view value)
{
    SetLoadField(function, id, name, Parts{value});
}

void Store::SetLoadField(const std::string& function, int32_t id, const std::string& name, const Parts& value)
{
    std::lock_guard lock(mutex_);
    Whole([&] {
        const Kept kept = Keep(db_.handle(), value, false);
        sql::Statement(db_.handle(), "INSERT OR REPLACE INTO loads VALUES(?, ?, ?, ?, ?)")
            .Run({function, int64_t{id}, name, kept.head, kept.blob});
    });
}

std::optional<std::map<std::string, std::string>> Store::Load(const std::string& function, int32_t id,
                                                              std::vector<std::string>* held_apart)
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(), "SELECT name, value, blob FROM loads WHERE function = ? AND id = ?");
    std::optional<std::map<std::string, std::string>> fields;
    for (s.Bind({function, int64_t{id}}); s.Step();) {
        if (!fields)
            fields.emplace();
        if (held_apart && !s.IsNull(2))
            held_apart->push_back(s.Text(0));
        else
            (*fields)[s.Text(0)] = Stored<std::string>(db_.handle(), s, 1, 2);
    }
    return fields;
}

template <class Bytes>
std::optional<Bytes> Store::LoadValue(const std::string& function, int32_t id, const std::string& name)
{
    // A value kept apart is read into room made before the store's lock is
    // taken: making it may wait for the account's other calls, which must
    // not keep every other account waiting for the lock. Made under the
    // lock only when the value changed size meanwhile, twice.
    Bytes bytes;
    for (int tries = 0;; ++tries) {
        size_t size = 0;
        {
            std::lock_guard lock(mutex_);
            sql::Statement s(db_.handle(), "SELECT value, blob FROM loads WHERE function = ? AND id = ? AND name = ?");
            if (!s.Bind({function, int64_t{id}, name}).Step())
                return std::nullopt;
            if (s.IsNull(1))
                return Stored<Bytes>(db_.handle(), s, 0, 1);
            sql::BlobHandle blob(db_.handle(), "blobs", "bytes", s.Int(1));
            if (blob.Size() == bytes.size() || tries == 2) {
                bytes.resize(blob.Size());
                blob.Read(0, {reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()});
                return bytes;
            }
            size = blob.Size();
        }
        Bytes().swap(bytes);
        bytes = Bytes(size, 0);
    }
}

std::optional<std::string> Store::LoadText(const std::string& function, int32_t id, const std::string& name)
{
    return LoadValue<std::string>(function, id, name);
}

std::optional<std::vector<uint8_t>> Store::LoadBytes(const std::string& function, int32_t id, const std::string& name)
{
    return LoadValue<std::vector<uint8_t>>(function, id, name);
}

std::vector<int32_t> Store::LoadsWhere(const std::string& function, const std::string& name, std::string_view value)
{
    // A record keeps a large value's first bytes: those match first, then
    // its blob, a piece at a time. A small value is only ever kept whole.
    const bool apart = value.size() > kInlineBytes;
    const auto same = [&](int64_t rowid) {
        sql::BlobHandle blob(db_.handle(), "blobs", "bytes", rowid);
        if (blob.Size() != value.size())
            return false;
        std::vector<uint8_t> piece(std::min<size_t>(value.size(), 64u << 10));
        for (size_t at = 0; at < value.size(); at += piece.size()) {
            const size_t n = std::min(piece.size(), value.size() - at);
            blob.Read(at, {piece.data(), n});
            if (value.substr(at, n) != std::string_view(reinterpret_cast<const char*>(piece.data()), n))
                return false;
        }
        return true;
    };
    std::vector<int32_t> ids;
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(),
                     "SELECT id, blob FROM loads WHERE function = ? AND name = ? AND value = ? ORDER BY id");
    for (s.Bind({function, name, Head({value}, kInlineBytes, false)}); s.Step();)
        if (apart ? !s.IsNull(1) && same(s.Int(1)) : s.IsNull(1))
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    return ids;
}

bool Store::HasLoad(const std::string& function, int32_t id)
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(), "SELECT 1 FROM loads WHERE function = ? AND id = ? LIMIT 1");
    return s.Bind({function, int64_t{id}}).Step();
}

void Store::CopyLoad(const std::string& from, int32_t from_id, const std::string& to, int32_t to_id,
                     const std::vector<std::string>& names)
{
    std::lock_guard lock(mutex_);
    // A value kept apart is shared, not copied: its blob goes with the
    // last record that names it.
    sql::Statement copy(db_.handle(), "INSERT OR REPLACE INTO loads SELECT ?3, ?4, name, value, blob FROM loads "
                                      "WHERE function = ?1 AND id = ?2 AND name = ?5");
    for (const std::string& name : names)
        copy.Run({from, int64_t{from_id}, to, int64_t{to_id}, name});
}

std::vector<std::string> Store::LoadFunctions()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    sql::Statement s(db_.handle(), "SELECT DISTINCT function FROM loads");
    for (s.Bind({}); s.Step();)
        names.push_back(s.Text(0));
    return names;
}

void Store::AddDictionaryEntry(const std::string& key, int32_t id, const std::string& name, const std::string& second)
{
    std::lock_guard lock(mutex_);
    sql::Statement(db_.handle(),
                   "INSERT INTO dictionaries VALUES(?1, (SELECT count(*) FROM dictionaries WHERE key = ?1), ?2, ?3, ?4)")
        .Run({key, int64_t{id}, Clean(name), Clean(second)});
}

std::optional<std::string> Store::Dictionary(const std::string& key)
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(), "SELECT id, name, second FROM dictionaries WHERE key = ? ORDER BY position");
    std::optional<std::string> text;
    for (s.Bind({key}); s.Step();) {
        if (text)
            *text += kRecordSep;
        else
            text.emplace();
        *text += std::to_string(s.Int(0)) + kFieldSep + s.Text(1);
        if (!s.Text(2).empty())
            *text += kFieldSep + s.Text(2);
    }
    return text;
}

std::vector<std::string> Store::DictionaryKeys()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    sql::Statement s(db_.handle(), "SELECT DISTINCT key FROM dictionaries");
    for (s.Bind({}); s.Step();)
        keys.push_back(s.Text(0));
    return keys;
}

void Store::AddLogin(const std::string& fingerprint, const Account& a)
{
    std::lock_guard lock(mutex_);
    sql::Statement(db_.handle(), "INSERT OR REPLACE INTO logins VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Run({fingerprint, int64_t{a.id}, int64_t{a.type}, int64_t{a.vspace}, int64_t{a.ra}, a.ident, a.name,
              a.vspace_name, a.ra_name});
}

std::optional<Account> Store::Login(const std::string& fingerprint)
{
    std::lock_guard lock(mutex_);
    sql::Statement s(db_.handle(),
                     "SELECT account, type, vspace, ra, ident, name, vspace_name, ra_name FROM logins "
                     "WHERE fingerprint = ?");
    if (!s.Bind({fingerprint}).Step())
        return std::nullopt;
    return Account{static_cast<int32_t>(s.Int(0)), static_cast<int32_t>(s.Int(1)), static_cast<int32_t>(s.Int(2)),
                   static_cast<int32_t>(s.Int(3)), s.Text(4), s.Text(5), s.Text(6), s.Text(7)};
}

void Store::RemoveLogins(int32_t account)
{
    std::lock_guard lock(mutex_);
    sql::Statement(db_.handle(), "DELETE FROM logins WHERE account = ?").Run({int64_t{account}});
}

void Store::AddPrivilege(int32_t account, int32_t privilege)
{
    std::lock_guard lock(mutex_);
    sql::Statement(db_.handle(), "INSERT OR IGNORE INTO privileges VALUES(?, ?)")
        .Run({int64_t{account}, int64_t{privilege}});
}

bool Store::RemovePrivilege(int32_t account, int32_t privilege)
{
    std::lock_guard lock(mutex_);
    sql::Statement(db_.handle(), "DELETE FROM privileges WHERE account = ? AND privilege = ?")
        .Run({int64_t{account}, int64_t{privilege}});
    return sqlite3_changes(db_.handle()) > 0;
}

std::vector<int32_t> Store::Privileges(int32_t account)
{
    std::lock_guard lock(mutex_);
    std::vector<int32_t> out;
    sql::Statement s(db_.handle(), "SELECT privilege FROM privileges WHERE account = ? ORDER BY privilege");
    for (s.Bind({int64_t{account}}); s.Step();)
        out.push_back(static_cast<int32_t>(s.Int(0)));
    return out;
}

} // namespace gateway_demo
