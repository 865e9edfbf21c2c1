// One opened register: its paths, the session key while it is needed, the
// header, all records and the filtered list, the verification states, the
// digests the integrity checks need and what the checks found.
#pragma once

#include "log_viewer_core/bulk.h"
#include "log_viewer_core/digest.h"
#include "log_viewer_core/header.h"
#include "log_viewer_core/query.h"
#include "log_viewer_core/record.h"
#include "log_viewer_core/messages.h"

#include "kyp/cipher.h"
#include "kyp/pkcs11.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace sevrin {

// Load results besides a positive tag (an item that stood where a record
// item was expected).
// A load stopped by the user ends with kLoadCancelled.
enum TnLoadResult : int { kLoadOk = 0, kLoadWithErrors = -1, kLoadFailed = -2, kLoadCancelled = -3 };

// What a read does: load the records, load and verify them, or verify the
// loaded records again (the background check).
enum class TnReadMode { Plain, Verified, Check };

// Progress of a read: bytes of the file (loads) or records (the check) done
// of the total.
using TnProgressFn = std::function<void(int64_t done, int64_t total)>;

// Size of the session key and of the initialisation vector in a key block.
constexpr size_t kSessionKeySize = 32;
constexpr size_t kIvSize = 16;
// What a deciphering needs beyond the length of its input.
constexpr uint32_t kDecryptRoom = 17;
// The token's key label when the settings name none.
inline constexpr char kDefaultKeyLabel[] = "TARNEL_ACCOUNT";

// Something a verifying read found wrong, named so the user can see what.
struct TnFinding {
    enum class Kind {
        HeaderSignature, // the header signature does not match the header
        RecordSignature, // a record's own signature does not match it
        BrokenLink,      // a record's link does not match the record before it
        MissingRecords,  // record numbers number .. other are absent
        OutOfOrder,      // record number stands after record other
        ChainMissing,    // the register ends without its chain signature
        ChainMismatch,   // the chain signature does not match the bytes read
        ChainDamaged,    // the chain signature block does not open with the signer's key
        ReadStopped,     // the file is truncated or malformed after index records
        // An item with tag other stood where item expected of record number
        // should (expected 0: where a record should start).
        UnexpectedItem,
        TrailingBytes,   // other bytes follow the chain signature
        NoRecords,       // the register holds no record
    };
    Kind kind;
    int index = -1;     // position of the record in the file, from 0
    int32_t number = 0; // its record number
    int32_t other = 0;
    uint32_t expected = 0;
    bool operator==(const TnFinding&) const = default;
    QString Describe() const;
};

class TnLog {
public:
    TnLog(const QString& log_path, const QString& key_path);
    ~TnLog();
    TnLog(const TnLog&) = delete;
    TnLog& operator=(const TnLog&) = delete;

    // Opens the key file with the token's private key of the label.
    // 0, or -1 after a message (none when the PIN was cancelled).
    int LoadSessionKey(pkcs11_t* token, const std::string& key_label);
    // Keeps the session key of an opened key block (IV, then key); -1 with
    // a message when the block is shorter than 48 bytes.
    int SetKeyBlock(std::span<const uint8_t> block);

    // 0 read to the end or to the chain signature, -1 read with errors,
    // -2 not read, or the tag of a foreign item where a record or one of its
    // items should stand (-1 for a foreign tag that is not positive).
    int LoadRecords();
    int LoadRecordsVerified();
    // Verifies the loaded register again; for the background worker.
    int CheckIntegrity();
    // Runs a read to its end, step by step; a set cancel flag stops it
    // between steps with kLoadCancelled (the states then say "not checked").
    int Read(TnReadMode mode, const std::atomic<bool>* cancel = nullptr, const TnProgressFn& progress = {});

    // The same read in steps, for a worker that reports between them:
    // BeginRead (0, or kLoadFailed after its message), then ReadStep while it
    // returns true, then EndRead for the result. Each record's own work
    // (deciphering, parsing, its signature and digest) runs on the cores the
    // calling thread may use, the next step's records while the links and the
    // chain of this step are checked in file order.
    int BeginRead(TnReadMode mode);
    bool ReadStep();
    int EndRead(bool cancelled = false);
    int64_t ReadDone() const;
    int64_t ReadTotal() const;

    // Deciphers one payload; out holds length + kDecryptRoom bytes. The
    // plaintext length, at most length.
    // whole, when given, tells whether the final step found the padding.
    // With a context, deciphers with it and keeps it set up for the next call.
    static uint32_t Decrypt(const uint8_t* in, uint32_t length, const uint8_t* key, const uint8_t* iv,
                            uint8_t* out, bool* whole = nullptr, cipher_ctx_t* kept = nullptr);

    // Filters the list of all records with the active query: the number of
    // records taken, or -1 when the query has no conditions.
    int ApplyFilter();
    // Ends the filter: the list of all records is current again.
    void RemoveFilter();
    int FindRecord(TnCondition& condition, int start, bool backwards);
    TnLogRecordsArray& GetCurrentRecords() { return filtered_on_ ? filtered_ : all_; }
    int GetVisibleCount() const { return (filtered_on_ ? filtered_ : all_).GetSize(); }
    // The RTF table of the current list with a column per set flag.
    QString BuildRtfTable(const std::array<bool, kNamedFields>& flags) const;

    const QString& log_path() const { return log_path_; }
    const QString& key_path() const { return key_path_; }
    const TnLogHeader* header() const { return header_.get(); }
    TnLogRecordsArray& all_records() { return all_; }
    int RecordCount() const { return all_.GetSize(); }
    bool filtered() const { return filtered_on_; }
    TnQuery& active_query() { return query_; }
    bool has_key() const { return has_key_; }

    int file_state() const { return file_state_; }
    void set_file_state(int state) { file_state_ = state; }
    int records_state() const { return records_state_; }
    const TnDigest& running_digest() const { return running_; }
    const TnDigest& link_digest() const { return link_; }
    const TnDigest& record_signature_digest() const { return record_signature_; }
    // What the last verifying read found.
    std::vector<TnFinding> findings() const;

private:
    struct ReadState;
    struct Pending;
    struct Batch;
    class Workers;
    struct Scratch;
    void ForgetKey();
    void CheckRecords(std::span<Pending> records, bool check, bool verify, rsa_t* key, Scratch& scratch) const;
    std::unique_ptr<Batch> ReadBatch(ReadState& s);
    void DropUnchecked(ReadState& s);
    void ReadChain(ReadState& s, const std::vector<uint8_t>& chain, uint64_t trailing);
    void ExplainGaps(ReadState& s);

    QString log_path_, key_path_;
    std::array<uint8_t, kIvSize> iv_{};
    std::array<uint8_t, kSessionKeySize> key_{};
    bool has_key_ = false;
    uint32_t file_size_ = 0;
    std::unique_ptr<TnLogHeader> header_;
    bool filtered_on_ = false;
    TnBulk texts_;          // the records' payload texts
    TnRecordStore records_; // in file order; owns the records
    TnLogRecordsArray all_;
    TnLogRecordsArray filtered_;
    TnQuery query_;
    std::atomic<int> file_state_{kStateNotChecked};
    std::atomic<int> records_state_{kStateNotChecked};
    TnDigest running_, link_, record_signature_;
    mutable std::mutex findings_mutex_;
    std::vector<TnFinding> findings_;
    std::unique_ptr<ReadState> read_;
};

} // namespace sevrin
