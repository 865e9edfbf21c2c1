// Register records: the fields of one audit event taken from its deciphered
// payload, their display texts, the match against a condition, the sort
// comparisons and the record list with the program's own sort.
#pragma once

#include "log_viewer_core/query.h"

#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace sevrin {

// Field indexes, shared by the records, the list columns and the conditions.
enum TnField : int {
    kFieldNumber = 0,
    kFieldSaveTime = 1,
    kFieldAppName = 2,
    kFieldAppId = 3,
    kFieldEventTime = 4,
    kFieldHost = 5,
    kFieldSession = 6,
    kFieldIdentity = 7,
    kFieldDomain = 8,
    kFieldSubdomain = 9,
    kFieldElement = 10,
    kFieldType = 11,
    kFieldCode = 12,
    kFieldDetails = 13,
    kFieldState = 14,
};
constexpr int kNamedFields = 14;

// The list name of a named field in the UI language; empty for any other index.
QString GetFieldName(int index);
// A time as local time, "%Y.%m.%d %H:%M:%S".
QString FormatTime(int64_t time);

class TnLogRecord {
public:
    explicit TnLogRecord(int32_t number = 0) : number_(number) {}
    TnLogRecord(const TnLogRecord&) = delete;
    TnLogRecord& operator=(const TnLogRecord&) = delete;

    // Fills the fields from the payload text; false for an empty text or a
    // time field of fewer than five parts.
    bool Parse(const QString& payload);
    // The display text of the field whose list name is the name; empty for
    // an unknown name.
    QString GetFieldText(const QString& name) const;
    // The display text of a named field by index.
    QString FieldText(int index) const;
    // True when the record satisfies the condition. A relative time
    // condition takes its limit from now, so the condition is updated.
    bool Match(TnCondition& condition) const;

    int32_t number() const { return number_; }
    int64_t save_time() const { return save_time_; }
    int64_t event_time() const { return event_time_; }
    // The text of field 2, 3 or 5 to 13, a part of the payload kept; empty
    // for any other index.
    QStringView text(int field) const;

    // Written by the background check while the list may read it.
    int state() const { return state_.load(std::memory_order_relaxed); }
    void set_state(int state) { state_.store(state, std::memory_order_relaxed); }

private:
    int32_t number_ = 0;
    int64_t save_time_ = 0;
    int64_t event_time_ = 0;
    // The payload as parsed, shared with the caller's text, and where each
    // text field lies in it: one string a record, not one a field.
    QString payload_;
    struct Span {
        uint32_t at = 0, length = 0;
    };
    std::array<Span, 11> texts_{};
    std::atomic<int> state_{0};
};

// Order of two records by one field: negative when the first goes before
// the second. Equal numbers or times compare the same both ways (-1
// ascending, 1 descending), and so do states: they are no strict weak
// orders, so use them with Sort only.
int CompareAscending(const TnLogRecord& a, const TnLogRecord& b, int field);
int CompareDescending(const TnLogRecord& a, const TnLogRecord& b, int field);

class TnLogRecordsArray {
public:
    using Compare = int (*)(const TnLogRecord&, const TnLogRecord&, int);

    int GetSize() const { return static_cast<int>(items_.size()); }
    TnLogRecord* GetAt(int index) const { return items_[static_cast<size_t>(index)]; }
    void Add(TnLogRecord* record) { items_.push_back(record); }
    void RemoveAll() { items_.clear(); }
    // Sorts by the field with one of the comparisons above; records that
    // compare equal keep their order (a stable sort, n log n).
    void Sort(Compare compare, int field);

private:
    std::vector<TnLogRecord*> items_;
};

} // namespace sevrin
