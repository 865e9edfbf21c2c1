// The demo server's store: one SQLite file holding the objects of every
// list (their cells in column order), the dictionaries, the accounts that
// may log in with their privileges, and the demo CA's certificates and CRLs.
// The schema is made when the file is new; every call is thread-safe. The
// file and its journal files are its owner's only.
#pragma once

#include "Sql.h"

#include "gateway/memory.h"

#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gateway_demo {

inline constexpr char kFieldSep[] = "\x1F";  // U+001F
inline constexpr char kRecordSep[] = "\x1E"; // U+001E

// A value given in place, as parts that follow one another: a value made
// of a call's inputs is written as they came, not put together first.
using Parts = std::vector<std::string_view>;

// A value longer than this is kept apart from its record, and is written
// and read a piece at a time; a cell keeps its first bytes for the lists.
inline constexpr size_t kInlineBytes = 4096;

// One object of a list kind ("Client", "Cert", ...: the prefix of its
// remote list functions).
struct Object {
    std::string kind;
    int32_t id = 0;
    int32_t vspace = 0;  // 0: in every space
    int32_t profile = 0; // subscriber profile, 0: none
    int32_t status = 0;
    int32_t locked = 0;  // the protected flag of its information
    int32_t second = 0;  // kind-specific values of its information
    int32_t third = 0;
    int64_t created = 0; // seconds since 1970, UTC
    std::vector<std::string> cells; // in column order; cell 0 is the identifier
};

// The cell of an object's name: identifier, status, name, ...
inline constexpr size_t kNameCell = 2;

// The inputs of a list page.
struct PageQuery {
    std::string kind;
    int32_t vspace = 0;  // 0 or less: all spaces
    int32_t profile = 0; // 0 or less: all profiles
    int select_mode = 0; // 1 by date, 2 by a column's value
    int64_t from = 0, to = 0;
    int32_t key = -1;
    std::string value;   // "*" and "?" are wildcards; "*" alone matches all
    int32_t first = 0, count = 0;
    int32_t sort = 0;
    bool ascending = true;
    std::vector<int> columns; // visible columns in display order; empty: all
    // Extended criteria: every one must match (column, value with wildcards).
    std::vector<std::pair<int, std::string>> criteria;
    // Bytes the page's text may take: a page holds the rows that fit, in
    // order, and says how many (fewer than count when the next would pass).
    size_t room = SIZE_MAX;
    size_t largest = SIZE_MAX; // the most any page's text may ever take
};

struct Page {
    std::vector<uint8_t> bytes; // the text, made once at its size (an answer's output takes it as it is)
    int32_t rows = 0;
    int32_t total = 0;
    // Its first row alone would pass the query's room: no row, text empty;
    // never_fits when it would pass the largest too.
    bool past_room = false;
    bool never_fits = false;
    std::string_view Text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

// An account that logs in with a certificate.
struct Account {
    int32_t id = 0;
    int32_t type = 0;
    int32_t vspace = 0;
    int32_t ra = 0;
    std::string ident, name, vspace_name, ra_name;
};

// The value of a load's or a cell's record that the statement read (its
// value and blob columns), whole: one kept apart is read from its blob.
std::string StoredText(sqlite3* db, const sql::Statement& s, int value_col, int blob_col);
// The same appended to out, one kept apart read from its blob straight
// into out's end.
void AppendStored(sqlite3* db, const sql::Statement& s, int value_col, int blob_col, std::vector<uint8_t>* out);

// Narrows a file, or a folder with everything under it, to its owner:
// folders 0700, files 0600 (links are left alone).
void KeepOwnerOnly(const std::string& path);

class Store {
public:
    // Opens the file, making the schema when it is new; fresh empties it first.
    Store(const std::string& path, bool fresh);

    // The same file through a second connection that only reads, under a
    // lock of its own: what logins ask of the store never waits behind
    // another call's long read or change. It sees what has been committed.
    Store& Reader() { return *reader_; }

    // A read-only connection of the store's own, held for the length of one
    // read and given back: a long read on it holds no other call behind the
    // store's lock. Each statement (or an explicit transaction) reads what
    // had been committed when it began. A few are opened as they are
    // needed (ReadConnections); when all are taken, a read waits for one to
    // be given back. While it holds one, its call's memory does not wait for
    // its account's room (gateway::HoldingShared): other calls may wait for
    // the connection. A call past its room there is answered busy.
    class Reading {
    public:
        explicit Reading(Store& store);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        sqlite3* handle() const { return db_->handle(); }

    private:
        const gateway::SharedHeld held_; // to the end, the connection given back
        Store& store_;
        std::unique_ptr<sql::Database> db_;
    };

    // True until data have been added.
    bool Empty();
    // The version of the demo data the store was seeded by or last brought
    // up to date with; 0 for a store of a version that recorded none.
    int32_t SeedVersion();
    void SetSeedVersion(int32_t version);

    void SetColumns(const std::string& kind, const std::string& columns, int32_t privilege);
    std::optional<std::string> Header(const std::string& kind);
    // The privilege an operator needs to read the kind's list, 0 for none.
    int32_t ListPrivilege(const std::string& kind);
    // Adds or replaces an object; id 0 takes the next free one. Its id.
    int32_t Put(Object object);
    // Adds many objects with their ids given, in one transaction.
    void PutMany(const std::vector<Object>& objects);
    // The object; given cells_apart, its cells kept apart (longer than
    // kInlineBytes) are not read: left empty, their columns added to it.
    std::optional<Object> Get(const std::string& kind, int32_t id, std::vector<size_t>* cells_apart = nullptr);
    // The sizes of an object's cells in column order (one kept apart is not
    // read), and one cell's bytes appended to out (a large one read in
    // place); false when there is no such cell.
    std::vector<size_t> CellSizes(const std::string& kind, int32_t id);
    bool AppendCell(const std::string& kind, int32_t id, size_t column, std::vector<uint8_t>* out);
    // Replaces one cell of a stored object, given in parts.
    void SetCell(const std::string& kind, int32_t id, size_t column, const Parts& value);
    bool SetStatus(const std::string& kind, int32_t id, int32_t status);
    // Removes the object with its cells and the loads of its identifier
    // under the named function; false when it was not stored.
    bool Remove(const std::string& kind, int32_t id, const std::string& loadFunction);
    // Reads on a connection of its own, off the store's lock.
    Page List(const PageQuery& query);

    // The outputs of an object load (by output name), replacing earlier ones
    // (in a batch when it goes with other changes).
    void SetLoad(const std::string& function, int32_t id, const std::map<std::string, std::string>& fields);
    // One output of an object load, added to the others (or replacing its
    // namesake): its value is written as it is given, a piece at a time, so
    // a large one is not copied on its way to the store.
    void SetLoadField(const std::string& function, int32_t id, const std::string& name, std::string_view value);
    void SetLoadField(const std::string& function, int32_t id, const std::string& name, const Parts& value);
    // The outputs of a load. Given held_apart, the values kept apart from
    // their records (longer than kInlineBytes) are not read: their names
    // are added to it, for LoadText or LoadBytes.
    std::optional<std::map<std::string, std::string>> Load(const std::string& function, int32_t id,
                                                           std::vector<std::string>* held_apart = nullptr);
    // One output of a load, read straight into the bytes returned (a large
    // one in pieces, with no copy beside them).
    std::optional<std::string> LoadText(const std::string& function, int32_t id, const std::string& name);
    std::optional<std::vector<uint8_t>> LoadBytes(const std::string& function, int32_t id, const std::string& name);
    bool HasLoad(const std::string& function, int32_t id);
    // The ids, in order, of the function's loads whose value of name is
    // value, whole: a value kept apart is compared a piece at a time.
    std::vector<int32_t> LoadsWhere(const std::string& function, const std::string& name, std::string_view value);
    // Copies the named outputs of one load to another inside the store,
    // replacing those it had: large values are not read out on the way.
    void CopyLoad(const std::string& from, int32_t from_id, const std::string& to, int32_t to_id,
                  const std::vector<std::string>& names);
    std::vector<std::string> LoadFunctions();

    void AddDictionaryEntry(const std::string& key, int32_t id, const std::string& name, const std::string& second);
    // The dictionary text: "id U+001F name [U+001F second]" records joined by U+001E.
    std::optional<std::string> Dictionary(const std::string& key);
    std::vector<std::string> DictionaryKeys();

    void AddLogin(const std::string& fingerprint, const Account& account);
    std::optional<Account> Login(const std::string& fingerprint);
    // Removes every login of the account: those credentials no longer log it in.
    void RemoveLogins(int32_t account);
    void AddPrivilege(int32_t account, int32_t privilege);
    // False when the account did not hold it.
    bool RemovePrivilege(int32_t account, int32_t privilege);
    std::vector<int32_t> Privileges(int32_t account);

    // What the list cache may keep, in bytes, and the room in the gateway's
    // budget it is held in (none: the bound alone). A page start that does
    // not fit, or finds no room, is not kept.
    void BoundListCache(size_t bytes, std::shared_ptr<gateway::KeptRoom> room);
    // The bytes the list cache keeps now.
    size_t ListCacheBytes();
    // How many read-only connections the reads may hold at once (8 unless
    // set; at least 1). Those open beyond a lower bound close as they are
    // given back.
    void ReadConnections(size_t count);

    // Runs the body in one transaction under the store's lock.
    template <class Body>
    void Batch(Body&& body)
    {
        std::lock_guard lock(mutex_);
        sql::Transaction(db_, body);
    }
    sql::StoreMutex& mutex() { return mutex_; }
    sql::Database& db() { return db_; }

private:
    friend struct StoreTestSeam;

    template <class Bytes>
    std::optional<Bytes> LoadValue(const std::string& function, int32_t id, const std::string& name);
    // Runs the body in a transaction of its own unless one is open: a value
    // and its record are written together.
    template <class Body>
    void Whole(Body&& body)
    {
        if (sqlite3_get_autocommit(db_.handle()))
            sql::Transaction(db_, body);
        else
            body();
    }

    // What earlier pages of a query found: its number of rows, and the sort
    // key of the row at some positions, from which a later page seeks
    // instead of stepping over every row before it. Any change empties it.
    struct SortKey {
        std::string value;
        int64_t id = 0;
    };
    struct ListCache {
        std::optional<int32_t> total;
        bool whole = false; // the filters leave out no object of the kind
        std::map<int32_t, std::shared_ptr<const SortKey>> starts;
    };
    // Empties the list cache: a list begun before keeps nothing it found.
    void Changed();
    void EmptyListCache(); // under cache_mutex_
    // Whether more bytes fit in the cache's bound and room: then counted
    // (under cache_mutex_).
    bool KeepInCache(size_t more);

    // One list, step by step (Store.cpp).
    class ListRun;

    struct ReadOnly {};
    Store(const std::string& path, ReadOnly);

    sql::StoreMutex mutex_;
    std::string path_;
    sql::Database db_;
    // The read-only connections not taken, how many are open, and the reads
    // waiting for one.
    std::mutex readers_mutex_;
    std::condition_variable reader_given_back_;
    std::vector<std::unique_ptr<sql::Database>> idle_readers_;
    size_t open_readers_ = 0;
    size_t waiting_readers_ = 0;
    size_t read_connections_ = 8;
    // The list cache, shared by the lists running at once; a change moves
    // its generation on.
    std::mutex cache_mutex_;
    uint64_t cache_generation_ = 0;
    std::map<std::string, ListCache> list_cache_;
    size_t list_cache_bytes_ = 0;
    size_t list_cache_bound_ = 4u << 20;
    std::shared_ptr<gateway::KeptRoom> list_cache_room_;
    std::unique_ptr<Store> reader_;
    // Tests only: called by a list before each row it reads, off every lock
    // of the store.
    std::function<void(const PageQuery&)> before_row_;
};

} // namespace gateway_demo
