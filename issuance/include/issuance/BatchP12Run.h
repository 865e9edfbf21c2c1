// The batch PKCS#12 issuance run without its window: for every record of a
// range of a subscriber import file it registers the subscriber, fills the
// request content from the record, makes a key pair (or has the CA make it
// and send it back enveloped for the operator), has the CA issue the
// certificate (request 1005), writes key and certificate as one PKCS#12 file
// (owner-only) under a generated or given password, prints the password
// envelope, and keeps the operations and error logs, the good and bad
// records files and the report file.
//
// Run() is what the window's worker thread calls; the window follows it
// through IBatchRunView (every call comes from the worker thread). Pause,
// Resume and Abort may be called from any thread: the run stops only
// between steps, and an abort ends it before the next record.
#pragma once

#include "issuance/KeyCertRun.h"
#include "issuance/KeyFiles.h"
#include "issuance/RunContext.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CRovDoc;
class CSmartTag;

namespace vocabulary {
class IdReqInterface;
}

namespace issuance {

class CTxtDbase;

// Report line states.
enum BatchLineState : int { kLinePlain = 0, kLineFailed = 1, kLineSucceeded = 2, kLineInProgress = 3 };

struct BatchCounters {
    int records = 0, goodRecords = 0, badRecords = 0;
    int issues = 0, goodIssues = 0, failedIssues = 0;
};

// Where the run's time went: key generation and the exchanges with the
// server (request signing excluded), in nanoseconds.
struct BatchTimings {
    int64_t keyGeneration = 0, server = 0;
};

// What the run's window shows; each call comes from the run's thread.
class IBatchRunView {
public:
    virtual ~IBatchRunView() = default;
    // step advances the progress bar by one.
    virtual void AddReportLine(int /*state*/, const QString& /*text*/, bool /*step*/, bool /*withTime*/) {}
    virtual void AddErrorLine(int /*state*/, const QString& /*text*/, bool /*withTime*/) {}
    virtual void SetProgressRange(int /*top*/) {}
    virtual void ShowCounters(const BatchCounters& /*counters*/) {}
    // Text 31547 of the record begun.
    virtual void ShowRecordProgress(const QString& /*text*/) {}
    virtual void SetRecordNumber(int /*record*/) {}
    virtual void OnRunFinished() {}
};

// What the run needs of the wizard's records and the options.
struct BatchP12Settings {
    int32_t policyId = 0;
    QString policyName;
    int keySource = 2;    // 3: the CA makes each key pair; any other value: the run does
    int registrationMode = 0;  // 0 find or create, 1 create, 2 must exist
    int updateMode = 0;        // 1: a record whose data differ is skipped
    QString inputFile;
    bool firstGiven = false, lastGiven = false;
    int firstRecord = 1, lastRecord = 0;
    QString operationsLog, errorLog, goodRecords, badRecords, reportFile;
    QString repFormat;    // Batch\RepFormat
    QString baseFolder;   // Personalization\SaveDefDir
    bool createDir = false;
    QString dirName;      // subfolder pattern
    QString p12FileName;  // PKCS#12 file name pattern
    QString friendlyName; // friendly name pattern
    // Separate files in place of one PKCS#12: the private key (PKCS#8 PEM,
    // owner-only), the certificate in certFormat (1 DER, 2 PEM) and, when
    // asked for, the public key (PEM).
    bool separateFiles = false;
    QString keyFileName, certFileName, publicKeyFileName;
    int certFormat = 2;
    bool writePublicKey = false;
    // With separate files: copy the trusted certificates' files next to them.
    bool copyTrustedFiles = false;
    // The trusted certificates (the options' list, names and files) added
    // to every PKCS#12.
    bool addTrustedCertificates = false;
    QStringList trustedNames, trustedPaths;
    int passwordMode = 2; // 0 none, 1 typed once for the run, 2 generated per record
    int passwordType = 0; // 1 capital letters, 2 digits and capital letters, other digits
    int passwordLength = 8;
    QString typedPassword;
    // The password envelope (passwordMode 2): the template, the output
    // folder, and the print program with its arguments, in which "%f" stands
    // for the envelope file and "%p" for the printer.
    QString envelopeTemplate, envelopeFolder, printerName, printProgram;
    QStringList printArguments;
    // The identification label and the documentation of every saved record.
    DocumentPrint label, documentation;
};

class BatchP12Run {
public:
    // Issue results besides the server's.
    static constexpr int kNoKeyPair = 9473;
    static constexpr int kNoCertificateYet = 9537;
    static constexpr int kWrongCertificate = 9479;

    // The document, the loaded import file and the builder of the request
    // content must outlive the run; none is owned. The logs and the records
    // files are made (emptied) here.
    BatchP12Run(CRovDoc& doc, CTxtDbase& input, vocabulary::IdReqInterface& builder, BatchP12Settings settings,
                IBatchRunView& view);
    ~BatchP12Run();

    // Works through the range; returns when it is done, has been aborted or
    // found no base folder.
    void Run();

    // The password typed for the whole run (password mode 1); before Run.
    void SetTypedPassword(const QString& password);
    void Pause();
    void Resume();
    // Ends the run before its next record (a paused run resumes to end).
    void Abort();
    bool IsPaused() const;
    const BatchCounters& Counters() const { return m_counters; }
    const BatchTimings& Timings() const { return m_timings; }

private:
    struct Record;

    // False when the run was aborted while it waited.
    void WaitWhilePaused();
    void Line(int state, const QString& text, bool step, bool withTime);
    void ErrorLine(int state, const QString& text, bool withTime);
    void Count(int BatchCounters::* counter);
    void Header(int first, int last);
    // Issues the record's certificate: 0 or the failure's code.
    int Issue(Record& rec);
    // 1 saved, 0 not saved, -1 no base folder (the run ends).
    int Save(Record& rec, int record);
    // Writes the separate files; false when any of them was not written.
    bool SaveSeparateFiles(Record& rec, const QString& folder);
    // The pattern resolved as a file name in the folder; an empty one gets
    // a default name with the suffix.
    QString FilePath(Record& rec, const QString& folder, const QString& pattern, int record, const QString& suffix);
    // The trusted certificates that can be read, each reported.
    ChainPtr TrustedChain();
    // Copies the trusted certificates' files into the folder, each reported.
    void CopyTrustedFiles(const QString& folder);
    // False, with its lines, when the envelope was not printed.
    bool PrintEnvelope(Record& rec);
    // The files without a printed password, in the run's lines and its error log.
    void TellUnprinted();
    // The label and the documentation, through the key pair run's printing.
    void PrintDocuments(const Record& rec);
    // The tags of the record's file names.
    void NameTags(const Record& rec, CStrReplacer& names) const;
    void AppendReportLine(Record& rec);

    CRovDoc& m_doc;
    CTxtDbase& m_input;
    vocabulary::IdReqInterface& m_builder;
    BatchP12Settings m_settings;
    IBatchRunView& m_view;
    BatchCounters m_counters;
    BatchTimings m_timings;
    int m_recordsOfRun = 0, m_recordsBegun = 0;
    QStringList m_unprinted;  // PKCS#12 files whose password envelope was not printed
    CTokenPersParams m_stamps;  // the run's start and end stamps, taken at its start

    mutable std::mutex m_mutex;
    // The report lines and the log files they go to; a view may pause the
    // run from its own line.
    std::recursive_mutex m_lineMutex;
    std::condition_variable m_wake;
    bool m_paused = false;
    std::atomic<bool> m_abort{false};
};

} // namespace issuance
