// Filter conditions and named queries of conditions, their comparisons and
// the query files (".qlf") of the saved-query folder.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sevrin {

// Operator codes.
enum TnOperator : int32_t {
    kOpLess = 311,
    kOpGreater = 312,
    kOpEqual = 313,
    kOpNotEqual = 314,
    kOpLessEqual = 315,
    kOpGreaterEqual = 316,
    kOpContains = 317,
    kOpNotContains = 318,
    kOpEmpty = 319,
    kOpNotEmpty = 320,
};

// Time kinds and relative signs of a condition.
enum : int32_t { kTimeAbsolute = 3, kTimeRelative = 4 };
enum : int32_t { kRelativePlus = 1, kRelativeMinus = 2 };
// Query modes: OR; any other value is AND.
enum : int32_t { kModeAnd = 0, kModeOr = 1 };

// The symbols of the six comparison operators (index = code - 311).
const QString& OperatorSymbol(int32_t op);

class TnCondition {
public:
    TnCondition(); // time: now

    bool CompareNumber(int32_t value) const;
    bool CompareTime(int64_t value) const;
    // Sets the condition's time to now plus or minus the days, then
    // compares as CompareTime.
    bool CompareRelativeTime(int64_t value);
    bool CompareText(QStringView value) const;

    int32_t field = 0;
    int32_t time_kind = kTimeAbsolute;
    int32_t relative_sign = kRelativePlus;
    int32_t number = 0;
    QString text;
    int64_t time = 0;
    int32_t days = 0;
    int32_t op = kOpContains;
};

class TnQuery {
public:
    std::vector<TnCondition> conditions;
    QString name;
    int32_t mode = kModeAnd;
    QString path; // not stored in the file
};

using TnQueryList = std::vector<std::unique_ptr<TnQuery>>;

// The query's file bytes: name, mode and conditions.
std::vector<uint8_t> SerializeQuery(const TnQuery& query);
// Reads the bytes of a query file into the query (path untouched); false
// when they are no query file. Bytes after the query are ignored.
bool DeserializeQuery(const uint8_t* data, size_t size, TnQuery* query);

bool ReadQueryFile(const QString& path, TnQuery* query);
bool WriteQueryFile(const QString& path, const TnQuery& query);

// Reads every "*.qlf" below the folder (subfolders before their parents,
// each in name order) and appends each query whose name is not in the list
// yet, with its path set.
// Files that are no query files are skipped and listed in *skipped.
void LoadQueryFolder(const QString& folder, TnQueryList& list, QStringList* skipped = nullptr);
// Writes every query of the list to its file, giving a query without one a
// path in the folder made from its name. false (message 243) when the
// folder cannot be made; files that cannot be written are listed in *failed.
bool SaveQueryFolder(const QString& folder, TnQueryList& list, QStringList* failed = nullptr);
// The file name a query's name gets in the folder.
QString QueryFileName(const QString& name);

} // namespace sevrin
