// The subscriber data columns (50 value columns, 5 date columns) a subscriber
// profile's attributes are stored in.
#pragma once

#include "vocabulary/VocabTable.h"

#include <map>
#include <optional>

namespace vocabulary {

class CRovAClientColumnIdx {
public:
    enum COLUMN_TYPE : int32_t { AnyColumn = 0, ValueColumn = 1, DateColumn = 2 };

    CRovAClientColumnIdx() = default;
    CRovAClientColumnIdx(const CRovAClientColumnIdx& other) { Assign(other); }
    CRovAClientColumnIdx& operator=(const CRovAClientColumnIdx& other)
    {
        if (this != &other)
            Assign(other);
        return *this;
    }
    virtual ~CRovAClientColumnIdx() = default;

    // The default index: the 55 columns; once.
    bool Fill();
    void Assign(const CRovAClientColumnIdx& other);
    // Empties the index; the flags stay.
    void Clear();
    QString GetName(int32_t id) const;
    static void ResetPosition(int& pos) { pos = 0; }
    // False (pos unchanged) past the last column or while the index is not valid.
    bool GetNext(int& pos, int32_t& id, QString& title, COLUMN_TYPE& kind) const;
    // The columns of the kind (AnyColumn: all) with the index of selectId;
    // nothing when the index is not valid.
    std::optional<Selection> GetSelection(COLUMN_TYPE kind, int32_t selectId) const;
    // The list-box texts: title, suffix, and the number the map holds for the
    // position (when it holds one other than -1).
    std::optional<Items> GetListItems(const QString& suffix,
                                      const std::map<int, int>* numbers) const;
    // Drops the column; the remaining keep their order.
    bool Remove(int32_t id);
    bool IsLoaded() const { return loaded_.load(std::memory_order_acquire); }
    bool IsValid() const { return valid_; }

private:
    struct Column {
        int32_t id;
        QString title;
        COLUMN_TYPE kind;
    };
    void EnsureLoaded() const;
    std::vector<Column> columns_;
    std::atomic<bool> loaded_{false};
    bool valid_ = false;
};

extern CRovAClientColumnIdx g_RovAClientColumnIdx;

} // namespace vocabulary
