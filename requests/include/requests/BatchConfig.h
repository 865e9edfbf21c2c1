// What a batch issue driven by a batch file checks before its run: the
// file's certificate column sets against the request builders, every
// record's subscriber data and every record's requests; and the default
// names of the run's registers.
#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace vocabulary {
class IdReqInterface;
}

namespace requests {

// The batch file reader of the personalization runs, as the configuration uses it.
class IBatchFileReader {
public:
    virtual ~IBatchFileReader() = default;
    // Reads the whole file (showing its own messages); true when it was read.
    virtual bool Load(const QString& path, bool headerless) = 0;
    virtual int GetRecordCount() const = 0;
    // -1 before a header was read.
    virtual int GetCertSetCount() const = 0;
    // Column j of certificate set i (from 0); empty when out of range.
    virtual QString GetCertColumnName(int set, int column) const = 0;
    // Checks the subscriber part of record (from 1) without creating anything.
    virtual bool CheckRecordClient(int record, QString& reason) = 0;
    // Fills the builder's items from the record's columns of the set.
    virtual bool FillRequest(vocabulary::IdReqInterface& builder, int set, int record) = 0;
};

// The five registers of a run: performed operations, errors, correctly and
// wrongly processed records, the operator's report.
enum BatchRegister { kRegOperations, kRegErrors, kRegCorrect, kRegWrong, kRegReport, kRegisterCount };

// The proposals next to the batch file, stamped with the start time.
std::array<QString, kRegisterCount> DefaultBatchRegisterNames(const QDateTime& start, const QString& batchPath);

// Where the pre-validation reports: progress texts and the one failure.
struct BatchCheckSink {
    std::function<void(const QString&)> progress;
    // The failure's text and message-box icon.
    std::function<void(const QString&, unsigned icon)> failure;
};

// The pre-validation; false at the first failure (reported to the sink). A
// headerless file has no column sets to compare, but its records are checked.
bool ValidateBatchFile(IBatchFileReader& file, const std::vector<vocabulary::IdReqInterface*>& builders,
                       const BatchCheckSink& sink);

} // namespace requests
