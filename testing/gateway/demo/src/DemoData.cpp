/*
 * Turns the readable demo text into a DemoData and writes that into a Store. ReadDemoData goes
 * through the file once, line by line: an unindented line starts an entry by its first word, and
 * indented lines belong to the kind or dict above them. Meanwhile it digests all it reads into
 * data.version. Seed then writes everything, while Upgrade first asks the store what it already
 * holds. Neither of them records the version, which is left to the caller.
 */
#include "DemoData.h"

#include <algorithm>
#include <ctime>
#include <climits>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace gateway_demo {

namespace {

// Text of blanks alone gives an empty string. Stripping '\r' lets files with CRLF line ends read
// the same, since getline removes only the '\n'.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// Returns one part more than there are bars and keeps empty ones: "a | | b" gives "a", "", "b",
// and an empty string gives one empty part. Cell positions therefore stay fixed when a value is
// left out.
std::vector<std::string> SplitBars(const std::string& s)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t bar = s.find('|', start);
        parts.push_back(Trim(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
        if (bar == std::string::npos)
            return parts;
        start = bar + 1;
    }
}

std::vector<std::string> Words(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

int32_t Int(const std::string& text, const std::string& where)
{
    // stol throws on text without a number or beyond long, and the empty catch lets those cases
    // fall through to the error below. Comparing used with the length refuses trailing text such
    // as "12x", and the range check matters where long has 64 bits.
    try {
        size_t used = 0;
        const long v = std::stol(text, &used, 10);
        if (used == text.size() && v >= INT32_MIN && v <= INT32_MAX)
            return static_cast<int32_t>(v);
    } catch (const std::exception&) {
    }
    throw std::runtime_error(where + ": not a number: " + text);
}

// The separators of the wire texts, written as the symbols that show them.
std::string Separators(std::string text)
{
    // The search restarts at the beginning after each replacement, so a separator must not contain
    // its own symbol, or the loop would not end.
    for (const auto& [symbol, sep] : {std::pair{std::string("\u241F"), kFieldSep}, {std::string("\u241E"), kRecordSep}})
        for (size_t at; (at = text.find(symbol)) != std::string::npos;)
            text.replace(at, symbol.size(), sep);
    return text;
}

// A file of the data set's folder (a document kept whole, such as profile XML).
std::string Included(const std::string& data_path, const std::string& name, const std::string& where)
{
    // The name is taken relative to the folder of the data file: "data/demo.txt" with "p/a.xml"
    // gives "data/p/a.xml". Absolute names are refused, and so is any name containing "..", even
    // within a longer word.
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos)
        throw std::runtime_error(where + ": not a file of the data set: " + name);
    const size_t slash = data_path.rfind('/');
    const std::string path = (slash == std::string::npos ? std::string() : data_path.substr(0, slash + 1)) + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(where + ": cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int64_t ParseDate(const std::string& text)
{
    std::tm tm{};
    std::istringstream in(text);
    in >> std::get_time(&tm, "%Y-%m-%d");
    // The length check refuses what get_time would let pass, such as "2024-1-5" or text after the
    // date. timegm reads the fields as UTC whatever the local time zone is. Dates before 1970 come
    // out negative, so the row reader rejects them just like the -1.
    if (in.fail() || text.size() != 10)
        return -1;
    return static_cast<int64_t>(timegm(&tm));
}

DemoData ReadDemoData(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read the demo data " + path);
    DemoData data;
    // The version: a digest (FNV-1a) of the text and the files it takes,
    // and of what the seed makes of them.
    uint32_t digest = 2166136261u;
    // FNV-1a takes the xor before the multiplication, and the unsigned product is meant to wrap at
    // 32 bits.
    const auto mix = [&digest](std::string_view bytes) {
        for (const unsigned char c : bytes) {
            digest ^= c;
            digest *= 16777619u;
        }
    };
    mix("seed " + std::to_string(kSeedMakes) + "\n");
    enum class Block { None, Kind, Dictionary } block = Block::None;
    int lineno = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineno;
        // Lines are digested raw, before comments and blank lines are skipped, so editing a
        // comment changes the version too. The added newline makes the line breaks count.
        mix(raw);
        mix("\n");
        const std::string where = path + ":" + std::to_string(lineno);
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        // Indentation has to be read from raw, since line is already trimmed. Blank and comment
        // lines were skipped above and so do not end a block.
        if (raw[0] == ' ' || raw[0] == '\t') {
            if (block == Block::Kind) {
                std::string columns;
                for (const std::string& c : SplitBars(line))
                    columns += (columns.empty() ? "" : kFieldSep) + c;
                // Each indented line under a kind replaces its columns instead of adding to them,
                // so the whole column list must stand on one line.
                data.kinds.back().columns = columns;
            } else if (block == Block::Dictionary) {
                data.dictionaries.back().entries.push_back(SplitBars(line));
            } else {
                throw std::runtime_error(where + ": indented line outside a block");
            }
            continue;
        }
        // Any unindented entry closes the open block; only kind and dict open a new one.
        block = Block::None;
        const size_t bar = line.find('|');
        const std::vector<std::string> head = Words(line.substr(0, bar));
        // No bar means no cells, but a bar with nothing after it gives one empty cell.
        const std::vector<std::string> cells =
            bar == std::string::npos ? std::vector<std::string>{} : SplitBars(line.substr(bar + 1));
        const std::string& what = head.at(0);
        // key=value options after the positional words
        auto options = [&](size_t from, auto&& apply) {
            for (size_t i = from; i < head.size(); ++i) {
                const size_t eq = head[i].find('=');
                if (eq == std::string::npos)
                    throw std::runtime_error(where + ": expected key=value: " + head[i]);
                apply(head[i].substr(0, eq), head[i].substr(eq + 1));
            }
        };
        if (what == "kind" && head.size() >= 2) {
            data.kinds.push_back({head[1], {}, 0});
            options(2, [&](const std::string& k, const std::string& v) {
                if (k != "priv")
                    throw std::runtime_error(where + ": unknown option " + k);
                data.kinds.back().privilege = Int(v, where);
            });
            block = Block::Kind;
        } else if (what == "dict" && head.size() >= 2) {
            // Numbers after the name become part of the key in normal form: "dict state 07 2"
            // gives the key "state 7 2".
            std::string key = head[1];
            for (size_t i = 2; i < head.size(); ++i)
                key += " " + std::to_string(Int(head[i], where));
            data.dictionaries.push_back({key, {}});
            block = Block::Dictionary;
        } else if (what == "row" && head.size() >= 3) {
            Object o;
            o.kind = head[1];
            o.id = Int(head[2], where);
            options(3, [&](const std::string& k, const std::string& v) {
                if (k == "created") {
                    o.created = ParseDate(v);
                    if (o.created < 0)
                        throw std::runtime_error(where + ": not a date: " + v);
                    return;
                }
                const int32_t n = Int(v, where);
                if (k == "vspace")
                    o.vspace = n;
                else if (k == "profile")
                    o.profile = n;
                else if (k == "status")
                    o.status = n;
                else if (k == "locked")
                    o.locked = n;
                else if (k == "second")
                    o.second = n;
                else if (k == "third")
                    o.third = n;
                else
                    throw std::runtime_error(where + ": unknown option " + k);
            });
            // Cell 0 is the object's own id, so the cells written after the bar count from 1. The
            // column of a was line uses the same numbering.
            o.cells.push_back(std::to_string(o.id));
            o.cells.insert(o.cells.end(), cells.begin(), cells.end());
            data.objects.push_back(std::move(o));
        } else if (what == "load" && head.size() == 3) {
            DemoData::Load l{head[1], Int(head[2], where), {}};
            for (const std::string& cell : cells) {
                const size_t eq = cell.find('=');
                if (eq == std::string::npos)
                    throw std::runtime_error(where + ": expected name=value: " + cell);
                const std::string value = Trim(cell.substr(eq + 1));
                std::string& field = l.fields[Trim(cell.substr(0, eq))];
                // A value starting with "@" is replaced by the whole content of the named file,
                // with no symbols translated in it. If a name occurs twice on the line, the last
                // value wins.
                field = value.starts_with("@") ? Included(path, value.substr(1), where) : Separators(value);
                // The raw line holds only the file's name, so its content is digested as well;
                // otherwise an edit there would leave the version unchanged.
                if (value.starts_with("@"))
                    mix(field);
            }
            data.loads.push_back(std::move(l));
        } else if (what == "login" && head.size() >= 2) {
            LoginEntry e;
            e.credential = head[1];
            options(2, [&](const std::string& k, const std::string& v) {
                const int32_t n = Int(v, where);
                if (k == "account")
                    e.account.id = n;
                else if (k == "type")
                    e.account.type = n;
                else if (k == "vspace")
                    e.account.vspace = n;
                else if (k == "ra")
                    e.account.ra = n;
                else
                    throw std::runtime_error(where + ": unknown option " + k);
            });
            // Cells fill these four texts in order. Missing ones keep their defaults and cells
            // beyond the fourth are ignored.
            std::string* texts[] = {&e.account.ident, &e.account.name, &e.account.vspace_name, &e.account.ra_name};
            for (size_t i = 0; i < cells.size() && i < 4; ++i)
                *texts[i] = cells[i];
            data.logins.push_back(std::move(e));
        } else if (what == "was" && head.size() == 4 && cells.size() == 1) {
            const int32_t column = Int(head[3], where);
            // Column 0 is the id and cannot be given an earlier value. The check also keeps a
            // negative number from turning into a huge size_t below.
            if (column < 1)
                throw std::runtime_error(where + ": not a cell: " + head[3]);
            data.earlier.push_back({head[1], Int(head[2], where), static_cast<size_t>(column), cells[0]});
        } else if (what == "priv" && head.size() >= 2) {
            DemoData::Privileges p{Int(head[1], where), {}};
            for (size_t i = 2; i < head.size(); ++i)
                p.ids.push_back(Int(head[i], where));
            data.privileges.push_back(std::move(p));
        } else {
            // Known words with the wrong number of words or cells end here too, such as a load
            // without an id.
            throw std::runtime_error(where + ": cannot read: " + line);
        }
    }
    // Dropping the top bit keeps the version positive as an int32_t, and 0 is moved to 1 because a
    // version is never 0.
    data.version = static_cast<int32_t>(digest & 0x7FFFFFFFu);
    if (data.version == 0)
        data.version = 1;
    return data;
}

void Seed(Store& store, const DemoData& data, const std::function<std::string(const std::string&)>& fingerprint_of)
{
    store.Batch([&] {
        for (const auto& k : data.kinds)
            store.SetColumns(k.name, k.columns, k.privilege);
        for (const auto& o : data.objects)
            store.Put(o);
        for (const auto& l : data.loads)
            store.SetLoad(l.function, l.id, l.fields);
        // Dictionary ids are converted only here, not while reading, so a bad one throws from
        // inside the batch and the message names the dictionary's key instead of a line. The name
        // and second text are optional and default to empty.
        for (const auto& d : data.dictionaries)
            for (const auto& e : d.entries)
                store.AddDictionaryEntry(d.key, Int(e.at(0), d.key), e.size() > 1 ? e[1] : std::string(),
                                         e.size() > 2 ? e[2] : std::string());
        for (const auto& l : data.logins)
            store.AddLogin(fingerprint_of(l.credential), l.account);
        for (const auto& p : data.privileges)
            for (int32_t id : p.ids)
                store.AddPrivilege(p.account, id);
    });
}

void Upgrade(Store& store, const DemoData& data, const std::function<std::string(const std::string&)>& fingerprint_of)
{
    // Takes a query whose first step yields a row as proof that the thing exists; the values are
    // bound in the order of the placeholders.
    const auto exists = [&store](const char* query, std::vector<sql::Param> params) {
        sql::Statement s(store.db().handle(), query);
        return s.Bind(params).Step();
    };
    store.Batch([&] {
        // A kind the store already has keeps its columns and privilege, even if the data now say
        // otherwise.
        for (const auto& k : data.kinds)
            if (!store.Header(k.name))
                store.SetColumns(k.name, k.columns, k.privilege);
        for (const auto& o : data.objects)
            if (!exists("SELECT 1 FROM objects WHERE kind = ? AND id = ?", {o.kind, int64_t{o.id}}))
                store.Put(o);
        for (const auto& e : data.earlier) {
            // The new value comes from the object as the data hold it now. If the object has gone
            // from the data or has become shorter, there is nothing to put in the cell and the
            // line is passed over.
            const auto now = std::find_if(data.objects.begin(), data.objects.end(),
                                          [&](const Object& o) { return o.kind == e.kind && o.id == e.id; });
            if (now == data.objects.end() || e.column >= now->cells.size())
                continue;
            // The stored value must equal the earlier one exactly. After "was user 5 2 | Old",
            // with cell 2 now "New", a stored "Old" becomes "New" while a cell edited to "Mine"
            // stays. Several was lines for one cell cover several earlier values.
            if (exists("SELECT 1 FROM cells WHERE kind = ? AND id = ? AND col = ? AND value = ? AND blob IS NULL",
                       {e.kind, int64_t{e.id}, static_cast<int64_t>(e.column), e.value}))
                store.SetCell(e.kind, e.id, e.column, Parts{now->cells[e.column]});
        }
        for (const auto& l : data.loads)
            if (!store.HasLoad(l.function, l.id))
                store.SetLoad(l.function, l.id, l.fields);
        for (const auto& d : data.dictionaries)
            for (const auto& e : d.entries)
                if (!exists("SELECT 1 FROM dictionaries WHERE key = ? AND id = ?", {d.key, int64_t{Int(e.at(0), d.key)}}))
                    store.AddDictionaryEntry(d.key, Int(e.at(0), d.key), e.size() > 1 ? e[1] : std::string(),
                                             e.size() > 2 ? e[2] : std::string());
        // A credential logs in to an account the store does not know yet:
        // one whose credentials were retired by a certificate made since
        // logs in with that certificate alone.
        for (const auto& l : data.logins)
            if (!exists("SELECT 1 FROM logins WHERE account = ?1 UNION ALL SELECT 1 FROM account_certs WHERE account = ?1",
                        {int64_t{l.account.id}}))
                store.AddLogin(fingerprint_of(l.credential), l.account);
        // Privileges are granted without asking first, so AddPrivilege has to accept one the
        // account already holds.
        for (const auto& p : data.privileges)
            for (int32_t id : p.ids)
                store.AddPrivilege(p.account, id);
    });
}

} // namespace gateway_demo
