/*
 * Tests log values against the conditions of a query and keeps queries as binary archive files.
 * Saving goes from the query list through a file name and a byte writer to one file per query;
 * loading runs the same layout backwards through a bounds-checked reader, and a query is accepted
 * only when all its conditions parse. Writer and reader mirror each other field by field, so a
 * change to one needs the same change in the other. The path held in each query ties it to its
 * file between a load and the next save.
 */
#include "log_viewer_core/query.h"

#include "log_viewer_core/dir_reader.h"

#include "log_viewer_core/text.h"
#include "log_viewer_core/messages.h"

#include "platform_base/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <array>
#include <ctime>
#include <optional>

namespace sevrin {

using namespace Qt::StringLiterals;

namespace {

constexpr uint32_t kMsgNoQueryFolder = IDS_LV_NO_QUERY_FOLDER;
// Stored in the files as the class name, without the terminating null, so its 11 characters are
// part of the format.
constexpr char kConditionClass[] = "TnCondition";
constexpr uint16_t kConditionSchema = 1;
// Stands where older data holds a 32-bit time and announces that a 64-bit time follows.
constexpr uint32_t kTime64Marker = 0x8000000Au;
constexpr int64_t kDaySeconds = 86400;

// An operator outside these six, such as a text operator, gives false, so the condition matches
// nothing.
template <class T>
bool Holds(int32_t op, T value, T limit)
{
    switch (op) {
    case kOpLess: return value < limit;
    case kOpGreater: return value > limit;
    case kOpEqual: return value == limit;
    case kOpNotEqual: return value != limit;
    case kOpLessEqual: return value <= limit;
    case kOpGreaterEqual: return value >= limit;
    default: return false;
    }
}

// The class library's archive: little-endian numbers, counts and strings.
class Writer {
public:
    void Byte(uint8_t v) { out.push_back(v); }
    void Word(uint16_t v)
    {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    void Dword(uint32_t v)
    {
        Word(static_cast<uint16_t>(v));
        Word(static_cast<uint16_t>(v >> 16));
    }
    void Qword(uint64_t v)
    {
        Dword(static_cast<uint32_t>(v));
        Dword(static_cast<uint32_t>(v >> 32));
    }
    // 0xFFFF is the escape for a 32-bit count, so a count of exactly 65535 must already take the
    // long form.
    void Count(uint32_t n)
    {
        if (n < 0xFFFF) {
            Word(static_cast<uint16_t>(n));
        } else {
            Word(0xFFFF);
            Dword(n);
        }
    }
    // Writes the wide form: the bytes FF FE FF, then the length in UTF-16 units, then the units
    // themselves. The length grows from one byte to two or four behind escape values. A text of
    // 300 units starts FF FE FF, FF, 2C 01.
    void String(const QString& s)
    {
        Byte(0xFF);
        Word(0xFFFE);
        const uint32_t n = static_cast<uint32_t>(s.size());
        if (n < 0xFF) {
            Byte(static_cast<uint8_t>(n));
        } else if (n < 0xFFFE) {
            Byte(0xFF);
            Word(static_cast<uint16_t>(n));
        } else {
            Byte(0xFF);
            Word(0xFFFF);
            Dword(n);
        }
        for (QChar c : s)
            Word(c.unicode());
    }
    std::vector<uint8_t> out;
};

// Walks a buffer it doesn't own, so the buffer must outlive the reader. Reads that would pass the
// end return nullopt; only Skip() and at() leave the bounds check to the caller, through left().
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    // Assembles a little-endian number of at most four bytes, the width of the result. A failed
    // read leaves the position where it was.
    std::optional<uint32_t> Bytes(size_t n)
    {
        if (static_cast<size_t>(end_ - p_) < n)
            return std::nullopt;
        uint32_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint32_t{p_[i]} << (8 * i);
        p_ += n;
        return v;
    }
    std::optional<uint32_t> Byte() { return Bytes(1); }
    std::optional<uint32_t> Word() { return Bytes(2); }
    std::optional<uint32_t> Dword() { return Bytes(4); }
    std::optional<uint32_t> Count()
    {
        auto w = Word();
        return w && *w == 0xFFFF ? Dword() : w;
    }
    // Accepts both narrow and wide text. FF followed by FFFE marks wide text and the length then
    // starts over with a byte; otherwise the word after FF is itself the length, or FFFF to
    // announce a 32-bit one.
    std::optional<QString> String()
    {
        bool wide = false;
        auto n = Byte();
        if (n && *n == 0xFF) {
            n = Word();
            if (n && *n == 0xFFFE) {
                wide = true;
                n = Byte();
                if (n && *n == 0xFF)
                    n = Word();
            }
            if (n && *n == 0xFFFF)
                n = Dword();
        }
        if (!n)
            return std::nullopt;
        const size_t bytes = size_t{*n} * (wide ? 2 : 1);
        // Checked before the resize below, so a damaged length can't ask for more text than the
        // buffer holds.
        if (static_cast<size_t>(end_ - p_) < bytes)
            return std::nullopt;
        QString s;
        if (wide) {
            s.resize(static_cast<qsizetype>(*n));
            for (qsizetype i = 0; i < s.size(); ++i)
                s[i] = QChar(static_cast<char16_t>(p_[2 * i] | (p_[2 * i + 1] << 8)));
        } else {
            s = AnsiText(p_, *n);
        }
        p_ += bytes;
        return s;
    }
    size_t left() const { return static_cast<size_t>(end_ - p_); }
    const uint8_t* at() const { return p_; }
    void Skip(size_t n) { p_ += n; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// The order and widths of these fields are the file format, and ReadCondition() depends on them.
void WriteCondition(Writer& w, const TnCondition& c)
{
    w.Dword(static_cast<uint32_t>(c.field));
    w.Dword(static_cast<uint32_t>(c.number));
    w.String(c.text);
    w.Dword(kTime64Marker);
    w.Qword(static_cast<uint64_t>(c.time));
    w.Dword(static_cast<uint32_t>(c.time_kind));
    w.Dword(static_cast<uint32_t>(c.relative_sign));
    w.Dword(static_cast<uint32_t>(c.days));
    w.Dword(static_cast<uint32_t>(c.op));
}

// May have set the time already when it returns false, so the caller has to discard the condition.
bool ReadCondition(Reader& r, TnCondition* c)
{
    auto field = r.Dword(), number = r.Dword();
    auto text = r.String();
    auto marker = r.Dword();
    if (!field || !number || !text || !marker)
        return false;
    if (*marker == kTime64Marker) {
        auto low = r.Dword(), high = r.Dword();
        if (!low || !high)
            return false;
        c->time = static_cast<int64_t>((uint64_t{*high} << 32) | *low);
    } else {
        // Without the marker, the value just read is the time itself; the cast through int32_t
        // keeps the sign of times before 1970.
        c->time = static_cast<int32_t>(*marker);
    }
    auto kind = r.Dword(), sign = r.Dword(), days = r.Dword(), op = r.Dword();
    if (!kind || !sign || !days || !op)
        return false;
    c->field = static_cast<int32_t>(*field);
    c->number = static_cast<int32_t>(*number);
    c->text = *text;
    c->time_kind = static_cast<int32_t>(*kind);
    c->relative_sign = static_cast<int32_t>(*sign);
    c->days = static_cast<int32_t>(*days);
    c->op = static_cast<int32_t>(*op);
    return true;
}

// The archive's object references: every new class and every new object
// takes the next index from 1; only class references to a condition class
// and new condition objects are valid in a query file.
class ObjectMap {
public:
    // Consumes the tag in front of a condition. The first condition defines the class as index 1
    // and becomes object 2; a following tag 0x8001 refers to class 1, and that condition becomes
    // object 3.
    bool ReadClass(Reader& r)
    {
        auto tag = r.Word();
        if (!tag)
            return false;
        if (*tag == 0xFFFF)
            return NewClass(r);
        uint32_t ob = 0;
        if (*tag == 0x7FFF) {
            auto big = r.Dword();
            if (!big)
                return false;
            ob = *big;
        } else {
            // Moves the class bit from bit 15 to bit 31, so short and long tags are tested alike:
            // 0x8001 becomes 0x80000001, index 1.
            ob = ((*tag & 0x8000u) << 16) | (*tag & 0x7FFFu);
        }
        if (!(ob & 0x80000000u))
            return false; // a null or an earlier object: no new condition
        const uint32_t index = ob & 0x7FFFFFFFu;
        if (index >= is_class_.size() || !is_class_[index])
            return false;
        // The new object takes an index too. Without this entry, later references would be looked
        // up in the wrong slot.
        is_class_.push_back(false);
        return true;
    }

private:
    bool NewClass(Reader& r)
    {
        auto schema = r.Word(), length = r.Word();
        constexpr size_t n = sizeof kConditionClass - 1;
        // The check on the remaining bytes must stand before the name comparison, which reads n
        // bytes straight from the buffer.
        if (!schema || !length || *schema != kConditionSchema || *length != n || r.left() < n ||
            std::string_view(reinterpret_cast<const char*>(r.at()), n) != kConditionClass)
            return false;
        r.Skip(n);
        // The class takes its index first, then the object that follows it.
        is_class_.push_back(true);
        is_class_.push_back(false);
        return true;
    }

    std::vector<bool> is_class_{false}; // index 0 stands for null
};

} // namespace

// Returns references to static strings, so they stay valid after the call. The array must follow
// the numeric order of the constants from kOpLess to kOpGreaterEqual; other operators give an
// empty string.
const QString& OperatorSymbol(int32_t op)
{
    static const std::array<QString, 6> symbols = {u"<"_s, u">"_s, u"=="_s, u"!="_s, u"<="_s, u">="_s};
    static const QString none;
    return op >= kOpLess && op <= kOpGreaterEqual ? symbols[static_cast<size_t>(op - kOpLess)] : none;
}

TnCondition::TnCondition() : time(static_cast<int64_t>(std::time(nullptr))) {}

bool TnCondition::CompareNumber(int32_t value) const
{
    return Holds(op, value, number);
}

bool TnCondition::CompareTime(int64_t value) const
{
    return Holds(op, value, time);
}

// Recomputes the limit from the current clock on each call and stores it in time, overwriting what
// was there. With days 2 and kRelativeMinus the limit is now minus 172800 seconds, so kOpGreater
// accepts values from the last two days. An unknown sign matches nothing.
bool TnCondition::CompareRelativeTime(int64_t value)
{
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Widened before multiplying, since 24856 days or more would overflow 32 bits.
    const int64_t span = int64_t{days} * kDaySeconds;
    if (relative_sign == kRelativePlus)
        time = now + span;
    else if (relative_sign == kRelativeMinus)
        time = now - span;
    else
        return false;
    return CompareTime(value);
}

// Contains tests are case-sensitive. An empty search text is contained in every value, so
// kOpContains then holds and kOpNotContains fails.
bool TnCondition::CompareText(QStringView value) const
{
    switch (op) {
    case kOpContains: return value.contains(text);
    case kOpNotContains: return !value.contains(text);
    case kOpEmpty: return value.isEmpty();
    case kOpNotEmpty: return !value.isEmpty();
    default: return false;
    }
}

// The query's path is not part of the data; loading sets it from the file's location.
std::vector<uint8_t> SerializeQuery(const TnQuery& query)
{
    Writer w;
    w.String(query.name);
    w.Dword(static_cast<uint32_t>(query.mode));
    w.Count(static_cast<uint32_t>(query.conditions.size()));
    for (size_t i = 0; i < query.conditions.size(); ++i) {
        // Only the first condition carries the class definition.
        if (i == 0) {
            w.Word(0xFFFF);
            w.Word(kConditionSchema);
            w.Word(static_cast<uint16_t>(sizeof kConditionClass - 1));
            for (const char* c = kConditionClass; *c; ++c)
                w.Byte(static_cast<uint8_t>(*c));
        } else {
            // A reference to class index 1, which the first condition's definition has always
            // taken.
            w.Word(0x8001);
        }
        WriteCondition(w, query.conditions[i]);
    }
    // A member of a local isn't moved implicitly on return, so without std::move the buffer would
    // be copied.
    return std::move(w.out);
}

// Gathers everything in locals and assigns at the end, so a failure leaves *query unchanged. Bytes
// after the last condition are ignored.
bool DeserializeQuery(const uint8_t* data, size_t size, TnQuery* query)
{
    Reader r(data, size);
    auto name = r.String();
    auto mode = r.Dword();
    auto count = r.Count();
    if (!name || !mode || !count)
        return false;
    std::vector<TnCondition> conditions;
    ObjectMap map;
    for (uint32_t i = 0; i < *count; ++i) {
        TnCondition c;
        if (!map.ReadClass(r) || !ReadCondition(r, &c))
            return false;
        conditions.push_back(std::move(c));
    }
    query->name = *name;
    query->mode = static_cast<int32_t>(*mode);
    query->conditions = std::move(conditions);
    return true;
}

bool ReadQueryFile(const QString& path, TnQuery* query)
{
    std::vector<unsigned char> bytes;
    if (platform_base::ReadWholeFile(QFile::encodeName(path).toStdString(), bytes) != platform_base::FileResult::Ok)
        return false;
    return DeserializeQuery(bytes.data(), bytes.size(), query);
}

bool WriteQueryFile(const QString& path, const TnQuery& query)
{
    const std::vector<uint8_t> bytes = SerializeQuery(query);
    return platform_base::WriteFileAtomic(QFile::encodeName(path).toStdString(), bytes.data(), bytes.size()) ==
           platform_base::FileResult::Ok;
}

namespace {

bool HasName(const TnQueryList& list, const QString& name)
{
    for (const auto& q : list)
        if (q->name == name)
            return true;
    return false;
}

void LoadFolder(const QString& folder, TnQueryList& list, QStringList* skipped)
{
    CDirReader reader;
    reader.SetRoot(folder, true);
    // A folder whose listing breaks off still gives what was read of it.
    reader.CollectFiles(u"*.qlf"_s, true, false);
    for (const auto& e : reader.files()) {
        auto query = std::make_unique<TnQuery>();
        if (!ReadQueryFile(e->path, query.get())) {
            if (skipped)
                skipped->append(e->path);
            continue;
        }
        // The first query with a name wins, including one already in the list from an earlier
        // call. Duplicates are dropped without being reported in skipped.
        if (HasName(list, query->name))
            continue;
        query->path = e->path;
        list.push_back(std::move(query));
    }
}

} // namespace

void LoadQueryFolder(const QString& folder, TnQueryList& list, QStringList* skipped)
{
    LoadFolder(folder, list, skipped);
}

// Different names can give the same result: "a/b" and "a|b" both become "a-b.qlf".
// SaveQueryFolder() resolves such clashes.
QString QueryFileName(const QString& name)
{
    static const std::pair<const char16_t*, const char16_t*> kReplacements[] = {
        {u"<", u" less than"}, {u">", u" more than"}, {u":", u"-"}, {u"\"", u"'"},
        {u"/", u"-"},         {u"\\", u"-"},        {u"|", u"-"},
    };
    QString file = name;
    for (const auto& [from, to] : kReplacements)
        file.replace(QString::fromUtf16(from), QString::fromUtf16(to));
    return file + u".qlf"_s;
}

// Returns false only when the folder can't be had. Failed writes still give true and are listed in
// failed, if the caller passed it. A query that already has a path is written back there, even if
// that lies outside folder.
bool SaveQueryFolder(const QString& folder, TnQueryList& list, QStringList* failed)
{
    QDir dir(folder);
    if (!dir.exists())
        dir.mkpath(u"."_s);
    if (!dir.exists()) {
        Fail(kMsgNoQueryFolder);
        return false;
    }
    // Collected before any new name is given, so that a new query can't take the path of a loaded
    // one further down the list.
    QSet<QString> taken;
    for (const auto& q : list)
        if (!q->path.isEmpty())
            taken.insert(q->path);
    for (auto& q : list) {
        if (q->path.isEmpty()) {
            // Two names that give one file name: the later query gets a number.
            const QString file = QueryFileName(q->name);
            QString path = dir.filePath(file);
            // Cuts off ".qlf" and adds a number: if "a-b.qlf" is taken, the next try is "a-b
            // (2).qlf".
            for (int n = 2; taken.contains(path); ++n)
                path = dir.filePath(file.chopped(4) + u" (%1).qlf"_s.arg(n));
            q->path = path;
            taken.insert(path);
        }
        // The write must stay on the left of &&, so that it also happens when failed is null.
        if (!WriteQueryFile(q->path, *q) && failed)
            failed->append(q->path);
    }
    return true;
}

} // namespace sevrin
