// The shape shared by the fixed certificate vocabularies: identifier to
// name, the order of filling, and a loaded flag that publishes the fill.
#pragma once

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vocabulary {

// One entry of a fixed table, as written in the table's source.
struct Row {
    int32_t id = 0;
    std::u16string_view name = {};  // a keyword, when nameRes is 0
    uint32_t nameRes = 0;           // the name is this string-table text
    uint32_t labelRes = 0;          // display label (string-table text), 0 for none
    bool flag = false;              // the table's per-entry flag (repeatable)
    std::array<std::u16string_view, 3> codes = {};  // code columns (ISO tables)
};

// An item that a combo or list box shows: the name, with the identifier as item data.
struct Item {
    int32_t id = 0;
    QString name;
    friend bool operator==(const Item&, const Item&) = default;
};
using Items = std::vector<Item>;

// What a combo box with selection needs: the items and the index to select (-1: none).
struct Selection {
    Items items;
    int selected = -1;
};

class VocabTable {
public:
    explicit VocabTable(std::span<const Row> rows) : rows_(rows) {}
    VocabTable(const VocabTable&) = delete;
    VocabTable& operator=(const VocabTable&) = delete;
    virtual ~VocabTable() = default;

    // Stores the rows in their order once; a later call changes nothing.
    bool Fill() { return FillRows(rows_); }
    bool IsLoaded() const { return loaded_.load(std::memory_order_acquire); }

    static void ResetPosition(int& pos) { pos = 0; }
    // Delivers the entry at pos in fill order and advances pos; false past the end
    // (the outputs then stay as they were).
    bool GetNext(int& pos, int32_t& id, QString& name) const;
    int GetCount() const;

    // The entries in fill order, for the combo and list fillers.
    Items GetItems() const;
    // The entries in fill order with the index of selectId (-1 when none has it).
    Selection GetSelection(int32_t selectId) const;

protected:
    struct Entry {
        int32_t id = 0;
        QString name;
        QString label;
        bool flag = false;
        std::array<QString, 3> codes;
    };

    bool FillRows(std::span<const Row> rows);
    // Waits for the type-table worker when this table is not filled yet.
    void EnsureLoaded() const;
    const Entry* Find(int32_t id) const;
    const Entry* At(int pos) const;
    // The entry at pos, advancing pos whatever it finds.
    const Entry* Next(int& pos) const
    {
        return At(pos++);
    }
    const std::vector<Entry>& Entries() const;
    // The identifier of the first entry in fill order whose name equals name
    // exactly, notFound when none does.
    int32_t FindByName(const QString& name, int32_t notFound) const;
    QString NameOf(int32_t id) const;

private:
    std::span<const Row> rows_;
    std::vector<Entry> entries_;
    std::unordered_map<int32_t, size_t> index_;
    std::atomic<bool> loaded_{false};
    std::mutex fillMutex_;
};

// The plain table: GetName by identifier.
class NamedTable : public VocabTable {
public:
    using VocabTable::VocabTable;
    // The name of the identifier, the empty text when the table lacks it.
    QString GetName(int32_t id) const { return NameOf(id); }
};

// A table whose names are looked up by name as well.
class LookupTable : public NamedTable {
public:
    using NamedTable::NamedTable;
    // The identifier of the name (compared exactly), -1 when no entry has it.
    int32_t GetIdByName(const QString& name) const { return FindByName(name, -1); }
};

} // namespace vocabulary
