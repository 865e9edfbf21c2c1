/*
 * Holds the columns a client list can show, 50 value columns with ids 1 to 50 and 5 date columns
 * with ids 101 to 105, titled from two string resources. Fill or Assign builds the list and then
 * publishes it through the atomic loaded flag. The readers call EnsureLoaded first, which waits
 * for the type tables while that flag is not set, and give an empty result when valid_ is false.
 */
#include "vocabulary/ClientColumnIdx.h"

#include "vocabulary/Tables.h"

#include "core/ResString.h"

namespace vocabulary {

namespace {

constexpr uint32_t kValueTitle = 31851;  // "wartość-%d"
constexpr uint32_t kDateTitle = 31855;   // "data-%d"

QString Title(uint32_t resId, int32_t id)
{
    // Puts the id in place of "%d", so id 7 with the value title gives "wartość-7".
    QString format = GetResString(resId);
    return format.replace(QStringLiteral("%d"), QString::number(id));
}

} // namespace

bool CRovAClientColumnIdx::Fill()
{
    if (IsLoaded())
        return true;
    columns_.clear();
    for (int32_t id = 1; id <= 50; ++id)
        columns_.push_back({id, Title(kValueTitle, id), ValueColumn});
    for (int32_t id = 101; id <= 105; ++id)
        columns_.push_back({id, Title(kDateTitle, id), DateColumn});
    valid_ = true;
    // The flag goes last, with release order: a thread that reads it with acquire order then also
    // sees the finished columns and valid_.
    loaded_.store(true, std::memory_order_release);
    return true;
}

void CRovAClientColumnIdx::Assign(const CRovAClientColumnIdx& other)
{
    const bool loaded = other.IsLoaded();
    columns_ = other.columns_;
    valid_ = loaded;
    loaded_.store(loaded, std::memory_order_release);
}

void CRovAClientColumnIdx::Clear()
{
    columns_.clear();
}

void CRovAClientColumnIdx::EnsureLoaded() const
{
    if (!IsLoaded())
        WaitForTypeTables();
}

QString CRovAClientColumnIdx::GetName(int32_t id) const
{
    EnsureLoaded();
    if (valid_)
        for (const Column& c : columns_)
            if (c.id == id)
                return c.title;
    return {};
}

bool CRovAClientColumnIdx::GetNext(int& pos, int32_t& id, QString& title, COLUMN_TYPE& kind) const
{
    EnsureLoaded();
    // pos counts from 0 and moves on only when a column is handed out; at the end the outputs stay
    // as they were.
    if (!valid_ || pos < 0 || size_t(pos) >= columns_.size())
        return false;
    const Column& c = columns_[size_t(pos++)];
    id = c.id;
    title = c.title;
    kind = c.kind;
    return true;
}

std::optional<Selection> CRovAClientColumnIdx::GetSelection(COLUMN_TYPE kind, int32_t selectId) const
{
    EnsureLoaded();
    if (!valid_)
        return std::nullopt;
    Selection s;
    for (const Column& c : columns_) {
        if (kind != AnyColumn && kind != c.kind)
            continue;
        // Taken before the push, so it is the index in the filtered list: dates only with selectId
        // 103 gives 2.
        if (selectId != -1 && c.id == selectId)
            s.selected = int(s.items.size());
        s.items.push_back({c.id, c.title});
    }
    return s;
}

std::optional<Items> CRovAClientColumnIdx::GetListItems(const QString& suffix,
                                                        const std::map<int, int>* numbers) const
{
    EnsureLoaded();
    if (!valid_)
        return std::nullopt;
    Items items;
    for (size_t pos = 0; pos < columns_.size(); ++pos) {
        QString text = columns_[pos].title + suffix;
        if (numbers) {
            // The key is the position in columns_, not the id: key 0 belongs to the column with id
            // 1. A number of -1 adds nothing.
            auto it = numbers->find(int(pos));
            if (it != numbers->end() && it->second != -1)
                text += QString::number(it->second);
        }
        items.push_back({columns_[pos].id, text});
    }
    return items;
}

bool CRovAClientColumnIdx::Remove(int32_t id)
{
    std::erase_if(columns_, [id](const Column& c) { return c.id == id; });
    return true;
}

} // namespace vocabulary
