#include "log_viewer_core/log.h"

#include "log_viewer_core/messages.h"
#include "log_viewer_core/rtf.h"
#include "log_viewer_core/text.h"

#include "kyp/cipher.h"
#include "kyp/errors.h"
#include "kyp/formats.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <sched.h>
#include <sys/stat.h>

#include <QFile>

namespace sevrin {

using namespace Qt::StringLiterals;

namespace {

constexpr uint32_t kMsgNoLogPath = IDS_LV_NO_LOG_PATH;
constexpr uint32_t kMsgLogOpen = IDS_LV_LOG_OPEN_FAILED;
constexpr uint32_t kMsgLogEmpty = IDS_LV_LOG_EMPTY;
constexpr uint32_t kMsgHeader = IDS_LV_HEADER_UNREADABLE;
constexpr uint32_t kMsgRecordVerified = IDS_LV_VERIFIED_RECORD_UNREADABLE;
constexpr uint32_t kMsgRecordPlain = IDS_LV_RECORD_UNREADABLE;
constexpr uint32_t kMsgNoKeyPath = IDS_LV_NO_KEY_PATH;
constexpr uint32_t kMsgKeyOpen = IDS_LV_KEY_OPEN_FAILED;
constexpr uint32_t kMsgKeyRead = IDS_LV_KEY_UNREADABLE;
constexpr uint32_t kMsgNoEntry = IDS_LV_NO_ENTRY;

constexpr size_t kKeyBlockSize = kIvSize + kSessionKeySize;
// What a token answers for a block its key did not seal.
constexpr uint32_t kCkrGeneralError = 0x05, kCkrEncryptedDataInvalid = 0x40, kCkrEncryptedDataLenRange = 0x41;
constexpr uint32_t kFirstRtfTitle = IDS_LV_RTF_TITLE_FIRST;
// RTF columns in the order of their titles 185 to 198.
constexpr int kRtfOrder[kNamedFields] = {0, 1, 2, 3, 4, 10, 8, 9, 5, 6, 7, 12, 11, 13};

int32_t Clamp32(uint64_t v)
{
    return static_cast<int32_t>(std::min<uint64_t>(v, INT32_MAX));
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads a whole key file; -1 after a message.
int ReadKeyFile(const QString& path, std::vector<uint8_t>& bytes)
{
    uint32_t cause = 0;
    std::unique_ptr<std::FILE, FileCloser> f(OpenRegularFile(path, &cause));
    struct stat st {};
    if (f && fstat(fileno(f.get()), &st) != 0) {
        cause = FileOpenCause(errno);
        f.reset();
    }
    if (!f) {
        ShowMessage(kMsgKeyOpen, MB_OK | MB_ICONERROR, path, cause);
        return -1;
    }
    // A key file is one RSA block: anything larger than the largest block is no key file.
    if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > kSignatureAreaSize) {
        Fail(kMsgKeyRead);
        return -1;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        Fail(kMsgKeyRead);
        return -1;
    }
    return 0;
}

QString TagText(uint32_t tag)
{
    return u"0x"_s + u"%1"_s.arg(tag, 8, 16, QChar(u'0')).toUpper();
}

} // namespace

QString TnFinding::Describe() const
{
    switch (kind) {
    case Kind::HeaderSignature: return Text(IDS_LV_FINDING_HEADER_SIGNATURE);
    case Kind::RecordSignature: return Format(IDS_LV_FINDING_RECORD_SIGNATURE, number);
    case Kind::BrokenLink: return Format(IDS_LV_FINDING_BROKEN_LINK, number);
    case Kind::MissingRecords:
        return number == other ? Format(IDS_LV_FINDING_MISSING_RECORD, number)
                               : Format(IDS_LV_FINDING_MISSING_RECORDS, number, other);
    case Kind::OutOfOrder: return Format(IDS_LV_FINDING_OUT_OF_ORDER, number, other);
    case Kind::ChainMissing: return Text(IDS_LV_FINDING_CHAIN_MISSING);
    case Kind::ChainMismatch: return Text(IDS_LV_FINDING_CHAIN_MISMATCH);
    case Kind::ChainDamaged: return Text(IDS_LV_FINDING_CHAIN_DAMAGED);
    case Kind::ReadStopped: return Format(IDS_LV_FINDING_READ_STOPPED, index);
    case Kind::UnexpectedItem:
        if (expected == 0)
            return Format(IDS_LV_FINDING_UNEXPECTED_ITEM, index, TagText(static_cast<uint32_t>(other)));
        return Format(IDS_LV_FINDING_FOREIGN_IN_RECORD, number, TagText(static_cast<uint32_t>(other)),
                      TagText(expected));
    case Kind::TrailingBytes: return Format(IDS_LV_FINDING_TRAILING_BYTES, other);
    case Kind::NoRecords: return Text(IDS_LV_FINDING_NO_RECORDS);
    }
    return {};
}

TnLog::TnLog(const QString& log_path, const QString& key_path) : log_path_(log_path), key_path_(key_path) {}

TnLog::~TnLog()
{
    ForgetKey();
}

void TnLog::ForgetKey()
{
    OPENSSL_cleanse(iv_.data(), iv_.size());
    OPENSSL_cleanse(key_.data(), key_.size());
    has_key_ = false;
}

int TnLog::SetKeyBlock(std::span<const uint8_t> block)
{
    if (block.size() < kKeyBlockSize) {
        Fail(IDS_LV_KEY_BLOCK_SHORT);
        return -1;
    }
    std::memcpy(iv_.data(), block.data(), kIvSize);
    std::memcpy(key_.data(), block.data() + kIvSize, kSessionKeySize);
    has_key_ = true;
    return 0;
}

int TnLog::LoadSessionKey(pkcs11_t* token, const std::string& key_label)
{
    if (key_path_.isEmpty())
        return Fail(kMsgNoKeyPath);
    std::vector<uint8_t> sealed;
    if (ReadKeyFile(key_path_, sealed) != 0)
        return -1;
    // A cancelled PIN prompt ends the open without a message, whichever
    // step asked for the PIN.
    auto report = [](int rc) {
        if (rc != KYP_ERR_PIN_CANCELLED && rc != -KYP_ERR_PIN_CANCELLED)
            ShowText(QString::fromUtf8(kyp_errstr(rc < 0 ? -rc : rc)));
        return -1;
    };
    rsa_t* rsa = nullptr;
    int rc = pkcs11_get_rsa_key(token, key_label.data(), static_cast<int>(key_label.size()), &rsa);
    if (rc != KYP_OK)
        return report(rc);
    std::vector<uint8_t> opened(sealed.size());
    uint32_t length = static_cast<uint32_t>(opened.size());
    rc = rsa_private_decrypt(rsa, sealed.data(), static_cast<uint32_t>(sealed.size()), opened.data(), &length,
                             KYP_PAD_PKCS1);
    rsa_free(&rsa);
    // The token refusing the block itself means the file is not for this key.
    const int code = rc < 0 ? -rc : rc;
    const uint32_t ckr = KYP_ERR_BASE(code) == KYP_ERR_TOKEN ? KYP_ERR_DETAIL(code) : 0;
    const bool not_for_key =
        ckr == kCkrGeneralError || ckr == kCkrEncryptedDataInvalid || ckr == kCkrEncryptedDataLenRange;
    if (not_for_key)
        ShowMessage(IDS_LV_KEY_NOT_FOR_TOKEN, MB_OK | MB_ICONERROR,
                    AnsiText(reinterpret_cast<const uint8_t*>(key_label.data()), static_cast<uint32_t>(key_label.size())),
                    key_path_, QString::fromUtf8(kyp_errstr(code)));
    const int result = not_for_key ? -1
                       : rc == KYP_OK ? SetKeyBlock(std::span<const uint8_t>(opened.data(), length))
                                      : report(rc);
    OPENSSL_cleanse(opened.data(), opened.size());
    return result;
}

uint32_t TnLog::Decrypt(const uint8_t* in, uint32_t length, const uint8_t* key, const uint8_t* iv, uint8_t* out,
                       bool* whole, cipher_ctx_t* kept)
{
    cipher_ctx_t own{};
    cipher_ctx_t& ctx = kept ? *kept : own;
    decrypt_init(&ctx, KYP_CIPHER_AES256_CBC, key, iv);
    // Room for a whole block more than the input: the steps then write
    // straight into out.
    const uint32_t room = length + kDecryptRoom;
    uint32_t updated = room;
    if (decrypt_update(&ctx, in, length, out, &updated) != KYP_OK)
        updated = 0;
    uint32_t finished = room - updated;
    const bool final_ok = decrypt_final_keep(&ctx, out + updated, &finished) == KYP_OK;
    if (!final_ok)
        finished = 0;
    if (whole)
        *whole = final_ok;
    cipher_free(&own);
    return updated + finished;
}

int TnLog::LoadRecords()
{
    return Read(TnReadMode::Plain);
}

int TnLog::LoadRecordsVerified()
{
    return Read(TnReadMode::Verified);
}

int TnLog::CheckIntegrity()
{
    return Read(TnReadMode::Check);
}

std::vector<TnFinding> TnLog::findings() const
{
    std::lock_guard lock(findings_mutex_);
    return findings_;
}

// One record as read, with what the checks that need no other record found.
struct TnLog::Pending {
    int32_t number = 0;
    size_t at = 0;                  // where its items start in the batch's bytes
    uint32_t size = 0;              // the bytes of its items
    const uint8_t* items = nullptr; // its items as stored, once the batch is read
    QChar* text = nullptr;          // room for its payload's text (loads)
    uint32_t covered = 0;           // the bytes its signature covers
    uint32_t link_at = 0, link_length = 0;
    uint32_t payload_at = 0, payload_length = 0;
    uint32_t signature_at = 0, signature_length = 0;
    bool has_link = false;
    bool link_same_block = false; // the link repeats the signature block before it
    TnLogRecord* record = nullptr;
    // Filled by the workers.
    bool parsed = true;
    bool deciphered = true; // the session key found the payload's padding
    TnDigest signature;
    uint32_t signature_error = 0; // 0: opened, else the message saying why not
    bool own = false;
    TnDigest link;
    uint32_t link_error = 0;

    std::span<const uint8_t> Signature() const { return {items + signature_at, signature_length}; }
    std::span<const uint8_t> Link() const { return {items + link_at, link_length}; }
};

// Runs the records' own checks on the cores the read may use: jobs in the
// order given, each in chunks; whoever waits for a job helps with it.
class TnLog::Workers {
public:
    struct Job {
        size_t n = 0;
        // Does the items from begin to end on the thread of the slot.
        std::function<void(size_t begin, size_t end, size_t slot)> work;
        std::atomic<size_t> next{0};
        std::atomic<size_t> left{0};
    };

    // Each thread has its slot, the one that waits the last.
    explicit Workers(size_t threads)
    {
        for (size_t t = 0; t < threads; ++t)
            threads_.emplace_back([this, t] { Run(t); });
    }
    ~Workers()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        threads_.clear();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    size_t Slots() const { return threads_.size() + 1; }

    // An urgent job goes before those waiting.
    void Submit(const std::shared_ptr<Job>& job, bool urgent = false)
    {
        job->left = job->n;
        if (job->n == 0 || threads_.empty())
            return;
        {
            std::lock_guard lock(mutex_);
            if (urgent)
                queue_.push_front(job);
            else
                queue_.push_back(job);
        }
        wake_.notify_all();
    }
    // Returns once every item of the job is done. While other threads do
    // its last items, the waiting one does items of the jobs queued after it.
    void Finish(Job& job)
    {
        const size_t slot = threads_.size();
        Drain(job, slot);
        std::unique_lock lock(mutex_);
        while (job.left.load() != 0) {
            const auto other = std::ranges::find_if(queue_, [](const auto& q) { return q->next.load() < q->n; });
            if (other == queue_.end()) {
                done_.wait(lock);
                continue;
            }
            const std::shared_ptr<Job> next = *other;
            lock.unlock();
            DrainChunk(*next, slot);
            lock.lock();
        }
    }

private:
    static constexpr size_t kChunk = 16;

    // Does the job's next chunk; false when none is left.
    bool DrainChunk(Job& job, size_t slot)
    {
        const size_t i = job.next.fetch_add(kChunk);
        if (i >= job.n)
            return false;
        const size_t end = std::min(i + kChunk, job.n);
        job.work(i, end, slot);
        if (job.left.fetch_sub(end - i) == end - i) {
            std::lock_guard lock(mutex_);
            done_.notify_all();
        }
        return true;
    }
    void Drain(Job& job, size_t slot)
    {
        while (DrainChunk(job, slot)) {
        }
    }
    void Run(size_t slot)
    {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_)
                return;
            const std::shared_ptr<Job> job = queue_.front();
            if (job->next.load() >= job->n) {
                queue_.pop_front();
                continue;
            }
            lock.unlock();
            Drain(*job, slot);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stop_ = false;
    std::vector<std::jthread> threads_;
};

// What one thread keeps from record to record: its deciphering and digest
// contexts, set up once, and its plaintext area.
struct TnLog::Scratch {
    cipher_ctx_t cipher{};
    md_ctx_t md{};
    std::vector<uint8_t> plain;
    Scratch() = default;
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    ~Scratch()
    {
        cipher_free(&cipher);
        md_free(&md);
    }
};

// The records of one step, read in file order, and how their reading ended.
struct TnLog::Batch {
    enum class End { More, Eof, Chain, Stop };
    std::vector<uint8_t> bytes; // the records' items one after another, as stored
    std::vector<Pending> records;
    End end = End::More;
    int stop_result = kLoadOk;
    bool no_entry = false;
    // A foreign item where a known one must stand.
    std::optional<TnFinding> stop_finding;
    std::vector<uint8_t> chain_block;
    uint64_t chain_bytes = 0, trailing = 0;
    std::shared_ptr<Workers::Job> job = std::make_shared<Workers::Job>();
    // The running digest's update over the records checked, in file order.
    std::shared_ptr<Workers::Job> running = std::make_shared<Workers::Job>();
    bool running_failed = false;
};

// The state of a read between its steps.
struct TnLog::ReadState {
    TnReadMode mode = TnReadMode::Plain;
    bool verify = false, check = false;
    CTnFileEx file;
    std::unique_ptr<TnLogHeader> own_header; // the check's header: it only feeds the running digest
    rsa_t* key = nullptr;
    int64_t done = 0, total = 0;
    TnDigest local_link;
    bool last_block_opened = false;
    bool before_signature_opened = false;
    bool chain_seen = false;
    int32_t before_number = 0;
    std::vector<int32_t> numbers; // of the records read, in file order
    std::vector<bool> own;        // whether each one's own signature held
    std::vector<TnFinding> found;
    int result = kLoadOk;
    size_t k = 0;
    bool foreign = false;
    bool begun = false; // the header was read: the states are the read's
    bool finished = false;
    bool signature_message_shown = false;
    // The reader runs a step ahead of the checks: records read so far and the
    // signature block of the last one (a link repeats it).
    size_t read = 0;
    std::vector<uint8_t> last_block;
    // Read up to two steps ahead, so that a reader off its core stalls no
    // worker; the last step whose running digest may still be under way.
    std::unique_ptr<Batch> current, digested;
    std::deque<std::unique_ptr<Batch>> ahead;
    std::vector<std::unique_ptr<Scratch>> scratch; // one per worker slot
    // The buffers of a step whose checks are done, for the next step: fresh
    // ones would cost their pages and their growth again.
    std::vector<uint8_t> spare_bytes;
    std::vector<Pending> spare_records;
    size_t largest_step = 0; // the bytes of the largest step read
    // Last, so that it stops before the batches and scratch its jobs use go.
    std::unique_ptr<Workers> workers;
};

namespace {

// Records read and checked in one step.
constexpr size_t kBatch = 2048;

// The cores the calling thread may run on.
size_t UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

int TnLog::BeginRead(TnReadMode mode)
{
    read_ = std::make_unique<ReadState>();
    ReadState& s = *read_;
    s.mode = mode;
    s.verify = mode != TnReadMode::Plain;
    s.check = mode == TnReadMode::Check;
    s.finished = true;
    if (log_path_.isEmpty())
        return Fail(kMsgNoLogPath), kLoadFailed;
    uint32_t cause = 0;
    if (!s.file.Open(log_path_, &cause)) {
        ShowMessage(kMsgLogOpen, mode == TnReadMode::Verified ? MB_OK : MB_OK | MB_ICONERROR, log_path_, cause);
        return kLoadFailed;
    }
    if (!s.check) {
        if (s.file.GetLength() == 0)
            return Fail(kMsgLogEmpty), kLoadFailed;
        file_size_ = static_cast<uint32_t>(std::min<uint64_t>(s.file.GetLength(), UINT32_MAX));
        s.total = file_size_;
    } else {
        s.total = static_cast<int64_t>(records_.size());
    }
    std::unique_ptr<TnLogHeader> fresh = std::make_unique<TnLogHeader>();
    TnLogHeader& header = *fresh;
    if (s.check)
        s.own_header = std::move(fresh);
    else
        header_ = std::move(fresh);
    const int header_length = header.Read(s.file, s.verify ? &running_ : nullptr);
    if (header_length < 0)
        return Fail(kMsgHeader), kLoadFailed;
    if (!s.check) {
        all_.RemoveAll();
        filtered_.RemoveAll();
        filtered_on_ = false;
        records_.clear();
        texts_.Clear();
        s.done = header_length;
    }
    if (s.verify)
        records_state_ = kStateNotChecked;
    if (s.verify && header.state != kStatePassed)
        s.found.push_back({TnFinding::Kind::HeaderSignature});
    s.key = header.key;
    s.begun = true;
    s.finished = false;
    s.workers = std::make_unique<Workers>(UsableCores() - 1);
    for (size_t i = 0; i < s.workers->Slots(); ++i)
        s.scratch.push_back(std::make_unique<Scratch>());
    return 0;
}

int64_t TnLog::ReadDone() const
{
    return read_ ? read_->done : 0;
}

int64_t TnLog::ReadTotal() const
{
    return read_ ? read_->total : 0;
}

// The checks of records that need no other record: deciphering and
// parsing (loads), opening their signatures and links and comparing their
// digests (verifying reads). Each record is its own: nothing shared is
// touched. The signatures of a few records are opened one after another,
// while the big-number code and its tables are still in the caches.
void TnLog::CheckRecords(std::span<Pending> records, bool check, bool verify, rsa_t* key, Scratch& scratch) const
{
    if (verify) {
        for (Pending& p : records) {
            const auto sig = p.Signature();
            p.signature_error = p.signature.Open(sig.data(), static_cast<uint32_t>(sig.size()), key);
            if (p.has_link && !p.link_same_block) {
                const auto link = p.Link();
                p.link_error = p.link.Open(link.data(), static_cast<uint32_t>(link.size()), key);
            }
        }
    }
    for (Pending& p : records) {
        if (!check) {
            std::vector<uint8_t>& plain = scratch.plain;
            plain.resize(size_t{p.payload_length} + kDecryptRoom);
            const uint32_t n = Decrypt(p.items + p.payload_at, p.payload_length, key_.data(), iv_.data(),
                                       plain.data(), &p.deciphered, &scratch.cipher);
            plain[n] = 0;
            p.parsed = p.record->Parse(QString::fromRawData(p.text, Utf8TextInto(plain.data(), n, p.text)));
            OPENSSL_cleanse(plain.data(), plain.size());
        }
        if (verify && p.signature_error == 0)
            p.own = p.signature.Matches(p.items, p.covered, &scratch.md);
    }
}

// Reads the records of the next step and hands their own checks to the
// workers.
std::unique_ptr<TnLog::Batch> TnLog::ReadBatch(ReadState& s)
{
    auto made = std::make_unique<Batch>();
    Batch& b = *made;
    using End = Batch::End;
    CTnFileEx& file = s.file;
    const size_t first = s.read; // records read before this batch
    b.bytes = std::move(s.spare_bytes);
    b.bytes.clear();
    // Room for a step somewhat larger than the largest so far: a buffer that
    // grows while it is filled is copied to fresh pages.
    if (b.bytes.capacity() < s.largest_step + s.largest_step / 16)
        b.bytes.reserve(s.largest_step + s.largest_step / 4);
    b.records = std::move(s.spare_records);
    b.records.clear();
    b.records.reserve(kBatch);

    // A foreign item where a known one must stand ends the read: the
    // finding names it, the item expected (0 where a record should start)
    // and the record. The result is the tag, or "read with errors" for a
    // tag that would read as another result.
    auto stop = [&](int32_t r, uint32_t expected, int32_t number) {
        b.end = End::Stop;
        if (r != kForeignItem && r <= 0)
            return b.stop_result = r;
        b.stop_finding = TnFinding{TnFinding::Kind::UnexpectedItem, static_cast<int>(first + b.records.size()),
                                   number, static_cast<int32_t>(file.GetTag()), expected};
        return b.stop_result = r > 0 ? r : static_cast<int>(kLoadWithErrors);
    };

    while (b.records.size() < kBatch) {
        if (!file.HasMore()) {
            b.end = End::Eof;
            break;
        }
        file.ResetBuffer();
        int32_t r = file.ReadItem(kTagRecordNumber);
        if (r == static_cast<int32_t>(kTagChain)) {
            b.end = End::Chain;
            b.chain_block.assign(file.GetValue(), file.GetValue() + file.GetValueLength());
            b.chain_bytes = 8 + uint64_t{file.GetValueLength()};
            if (file.HasMore())
                b.trailing = file.GetLength() - file.GetPosition();
            break;
        }
        if (r != 0) {
            stop(r, 0, 0);
            break;
        }
        if (file.GetValueLength() < 4) {
            stop(kLoadWithErrors, 0, 0);
            break;
        }
        Pending p;
        p.number = file.GetValueInt();
        if (s.check && first + b.records.size() >= records_.size()) {
            b.no_entry = true;
            stop(kLoadFailed, 0, 0);
            break;
        }
        if ((r = file.ReadItem(kTagRecordLink)) != 0) {
            stop(r, kTagRecordLink, p.number);
            break;
        }
        p.link_length = file.GetValueLength();
        p.link_at = file.GetBufferedLength() - p.link_length;
        p.has_link = s.verify && static_cast<uint32_t>(p.number) > 1;
        if ((r = file.ReadItem(kTagRecordPayload)) != 0) {
            stop(r, kTagRecordPayload, p.number);
            break;
        }
        p.covered = file.GetBufferedLength();
        p.payload_length = file.GetValueLength();
        p.payload_at = p.covered - p.payload_length;
        if ((r = file.ReadItem(kTagRecordSignature)) != 0) {
            stop(r, kTagRecordSignature, p.number);
            break;
        }
        p.signature_length = file.GetValueLength();
        p.signature_at = file.GetBufferedLength() - p.signature_length;
        p.at = b.bytes.size();
        p.size = file.GetBufferedLength();
        b.bytes.insert(b.bytes.end(), file.GetBufferAt(0), file.GetBufferAt(0) + p.size);
        b.records.push_back(std::move(p));
    }

    for (size_t i = 0; i < b.records.size(); ++i) {
        Pending& p = b.records[i];
        p.items = b.bytes.data() + p.at;
        p.record = s.check ? &records_[first + i] : &records_.emplace_back(p.number);
        if (!s.check)
            p.text = texts_.Take<QChar>(size_t{p.payload_length} + 1);
        if (p.has_link) {
            const auto link = p.Link();
            p.link_same_block = first + i > 0 && std::ranges::equal(link, s.last_block);
        }
        const auto sig = p.Signature();
        s.last_block.assign(sig.begin(), sig.end());
    }
    s.read = first + b.records.size();
    s.largest_step = std::max(s.largest_step, b.bytes.size());
    b.job->n = b.records.size();
    b.job->work = [this, &b, &s, check = s.check, verify = s.verify, key = s.key](size_t begin, size_t end,
                                                                                   size_t slot) {
        CheckRecords(std::span(b.records).subspan(begin, end - begin), check, verify, key, *s.scratch[slot]);
    };
    s.workers->Submit(b.job);
    return made;
}

void TnLog::ReadChain(ReadState& s, const std::vector<uint8_t>& chain_block, uint64_t trailing)
{
    if (!s.verify)
        return;
    if (running_.Final() != 0) {
        s.result = kLoadWithErrors;
        return;
    }
    // A block that does not open is a damaged signature, said as such: the
    // register was read to its end.
    TnDigest chain;
    const bool opened = chain.Open(chain_block.data(), static_cast<uint32_t>(chain_block.size()), s.key) == 0;
    s.chain_seen = true;
    file_state_ = kStateFailed;
    if (!opened)
        s.found.push_back({TnFinding::Kind::ChainDamaged});
    else if (!(chain == running_))
        s.found.push_back({TnFinding::Kind::ChainMismatch});
    else if (records_state_ == kStatePassed)
        file_state_ = kStatePassed;
    if (s.k == 0)
        s.found.push_back({TnFinding::Kind::NoRecords});
    // The chain item ends the register: nothing after it is signed.
    if (trailing > 0) {
        file_state_ = kStateFailed;
        s.found.push_back({TnFinding::Kind::TrailingBytes, static_cast<int>(s.k), 0, Clamp32(trailing)});
    }
}

// Waits for the records read but not yet checked, then drops them: the list
// of records again holds only those of the list of all records.
void TnLog::DropUnchecked(ReadState& s)
{
    if (s.current)
        s.workers->Finish(*s.current->job);
    for (const std::unique_ptr<Batch>& b : s.ahead)
        s.workers->Finish(*b->job);
    if (!s.check)
        while (records_.size() > static_cast<size_t>(all_.GetSize()))
            records_.pop_back();
    s.ahead.clear();
}

bool TnLog::ReadStep()
{
    if (!read_ || read_->finished)
        return false;
    ReadState& s = *read_;
    using End = Batch::End;
    if (!s.current)
        s.current = ReadBatch(s);
    // The next records are read and handed to the workers while they check
    // these: the workers never wait for the reader or for the steps in order.
    while (s.ahead.size() < 2) {
        const Batch& last = s.ahead.empty() ? *s.current : *s.ahead.back();
        if (last.end != End::More)
            break;
        s.ahead.push_back(ReadBatch(s));
    }
    Batch& b = *s.current;
    s.workers->Finish(*b.job);
    std::vector<Pending>& batch = b.records;
    End end = b.end;
    // Waits for the running digest's update over a step; false when it failed.
    const auto running_done = [&s](Batch* step) {
        if (step)
            s.workers->Finish(*step->running);
        return !step || !step->running_failed;
    };
    size_t taken = 0; // records of the step that feed the running digest
    const bool running_ok = running_done(s.digested.get());
    if (s.digested) {
        s.spare_bytes = std::move(s.digested->bytes);
        s.spare_records = std::move(s.digested->records);
        s.digested.reset();
    }
    if (!running_ok) {
        DropUnchecked(s);
        s.result = kLoadWithErrors;
        end = End::Stop;
        b.stop_result = kLoadWithErrors;
        b.stop_finding.reset();
        b.no_entry = false;
        batch.clear();
    }

    // What links records to one another, in file order.
    for (size_t i = 0; i < batch.size(); ++i) {
        Pending& p = batch[i];
        const size_t k = s.k;
        if (!p.parsed) {
            DropUnchecked(s);
            // The first two records both beyond the session key: the key file
            // is another register's, and nothing of this one can be read.
            const bool foreign_key = k == 0 && !p.deciphered && (batch.size() < 2 || !batch[1].deciphered);
            if (foreign_key)
                ShowMessage(IDS_LV_KEY_NOT_FOR_REGISTER, MB_OK | MB_ICONERROR, key_path_);
            else
                Fail(s.verify ? kMsgRecordVerified : kMsgRecordPlain);
            s.result = foreign_key ? kLoadFailed : kLoadWithErrors;
            end = End::Stop;
            b.stop_result = s.result;
            b.stop_finding.reset();
            b.no_entry = false;
            break;
        }
        TnLogRecord* record = p.record;
        record->set_state(kStateNotChecked);
        if (s.verify) {
            bool link_ok = false;
            uint32_t link_error = p.link_error;
            if (p.has_link) {
                if (p.link_same_block) {
                    link_ok = s.last_block_opened;
                    if (link_ok)
                        s.local_link = record_signature_;
                    else
                        link_error = batch.empty() || i == 0 ? IDS_LV_PUBLIC_DECRYPT_FAILED : batch[i - 1].signature_error;
                } else if (link_error == 0) {
                    s.local_link = p.link;
                    link_ok = true;
                }
            }
            // One message says a block could not be opened; the findings say where.
            const uint32_t error = p.signature_error ? p.signature_error : link_error;
            if (error && !s.signature_message_shown) {
                s.signature_message_shown = true;
                Fail(error);
            }
            // The link vouches for the record before only when it opens to
            // that record's signature digest; it never clears a failed one.
            if (k >= 1 && p.has_link && !(link_ok && s.before_signature_opened && record_signature_ == s.local_link)) {
                records_[k - 1].set_state(kStateFailed);
                records_state_ = kStateFailed;
                s.found.push_back({TnFinding::Kind::BrokenLink, static_cast<int>(k), p.number});
            }
            const bool opened = p.signature_error == 0;
            if (opened)
                record_signature_ = p.signature;
            else
                record_signature_.Clear();
            s.last_block_opened = opened;
            if (k == 0)
                link_ = s.local_link;
            record->set_state(p.own ? kStatePassed : kStateFailed);
            if (!p.own)
                s.found.push_back({TnFinding::Kind::RecordSignature, static_cast<int>(k), p.number});
            if (records_state_ != kStateFailed)
                records_state_ = p.own ? kStatePassed : kStateFailed;
            s.before_signature_opened = opened;
            if (k >= 1 && p.number <= s.before_number) {
                records_state_ = kStateFailed;
                s.found.push_back({TnFinding::Kind::OutOfOrder, static_cast<int>(k), p.number, s.before_number});
            }
            s.before_number = p.number;
            s.numbers.push_back(p.number);
            s.own.push_back(p.own);
        }
        if (s.check) {
            s.done = static_cast<int64_t>(k) + 1;
        } else {
            all_.Add(record);
            s.done += static_cast<int64_t>(p.size);
        }
        ++taken;
        ++s.k;
    }
    // The running digest takes the step's records in file order, on a worker
    // while this thread reads on; the step's records lie one after another.
    if (s.verify && taken > 0) {
        const size_t length = taken < batch.size() ? batch[taken].at : b.bytes.size();
        b.running->n = 1;
        b.running->work = [this, &b, length](size_t, size_t, size_t) {
            b.running_failed = running_.Update(b.bytes.data(), length) != 0;
        };
        s.workers->Submit(b.running, true);
    }

    if (end == End::More) {
        s.digested = std::move(s.current);
        s.current = std::move(s.ahead.front());
        s.ahead.pop_front();
        return true;
    }
    if (!running_done(&b) && end != End::Stop) {
        DropUnchecked(s);
        end = End::Stop;
        b.stop_result = kLoadWithErrors;
        b.stop_finding.reset();
        b.no_entry = false;
    }
    switch (end) {
    case End::More: break;
    case End::Eof: s.result = kLoadOk; break;
    case End::Chain:
        s.result = kLoadOk;
        if (!s.check)
            s.done += static_cast<int64_t>(b.chain_bytes);
        ReadChain(s, b.chain_block, b.trailing);
        break;
    case End::Stop:
        s.result = b.stop_result;
        if (b.no_entry)
            Fail(kMsgNoEntry);
        if (b.stop_finding) {
            s.foreign = true;
            s.found.push_back(*b.stop_finding);
        }
        break;
    }
    s.finished = true;
    return false;
}

void TnLog::ExplainGaps(ReadState& s)
{
    // A link that breaks where record numbers jump over records the register
    // does not hold points at the missing records: the records on either
    // side are whole, and the finding is the gap, not the link.
    const std::vector<int32_t>& numbers = s.numbers; // in file order
    std::vector<int32_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    const auto held = [&](int64_t from, int64_t to) {
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), from);
        return at != sorted.end() && *at <= to;
    };
    std::erase_if(s.found, [&](const TnFinding& f) {
        if (f.kind != TnFinding::Kind::BrokenLink || f.index < 1 || static_cast<size_t>(f.index) >= numbers.size())
            return false;
        const auto k = static_cast<size_t>(f.index);
        const int64_t before = numbers[k - 1], number = numbers[k];
        if (number <= before + 1 || held(before + 1, number - 1))
            return false;
        records_[k - 1].set_state(s.own[k - 1] ? kStatePassed : kStateFailed);
        return true;
    });
}

int TnLog::EndRead(bool cancelled)
{
    if (read_ && read_->workers)
        DropUnchecked(*read_);
    // The key material lives until the end of the load, whatever its end.
    ForgetKey();
    if (!read_)
        return kLoadFailed;
    ReadState& s = *read_;
    const int result = cancelled ? kLoadCancelled : s.result;
    if (s.verify && cancelled) {
        // What was not read cannot be vouched for either way.
        records_state_ = kStateNotChecked;
        file_state_ = kStateNotChecked;
        std::lock_guard lock(findings_mutex_);
        findings_.clear();
    } else if (s.verify && s.begun) {
        // A register cut short, malformed or holding more records than were
        // loaded cannot be vouched for.
        if (s.foreign || result == kLoadWithErrors || result > 0 || (s.check && result == kLoadFailed)) {
            file_state_ = kStateFailed;
            if (!s.foreign)
                s.found.push_back({TnFinding::Kind::ReadStopped, static_cast<int>(s.k)});
        } else if (result == kLoadOk && !s.chain_seen) {
            file_state_ = kStateFailed;
            s.found.push_back({TnFinding::Kind::ChainMissing, static_cast<int>(s.k)});
        }
        ExplainGaps(s);
        std::sort(s.numbers.begin(), s.numbers.end());
        for (size_t i = 1; i < s.numbers.size(); ++i) {
            if (int64_t{s.numbers[i]} > int64_t{s.numbers[i - 1]} + 1) {
                records_state_ = kStateFailed;
                s.found.push_back({TnFinding::Kind::MissingRecords, -1, s.numbers[i - 1] + 1, s.numbers[i] - 1});
            }
        }
        if (!(records_state_ == kStatePassed) && file_state_ == kStatePassed)
            file_state_ = kStateFailed;
        std::lock_guard lock(findings_mutex_);
        findings_ = std::move(s.found);
    }
    read_.reset();
    return result;
}

int TnLog::Read(TnReadMode mode, const std::atomic<bool>* cancel, const TnProgressFn& progress)
{
    if (BeginRead(mode) != 0) {
        EndRead();
        return kLoadFailed;
    }
    bool cancelled = false;
    while (true) {
        if (cancel && cancel->load()) {
            cancelled = true;
            break;
        }
        const bool more = ReadStep();
        if (progress)
            progress(ReadDone(), ReadTotal());
        if (!more)
            break;
    }
    return EndRead(cancelled);
}

int TnLog::ApplyFilter()
{
    if (query_.conditions.empty())
        return -1;
    filtered_.RemoveAll();
    const bool any = query_.mode == kModeOr;
    for (int i = 0; i < all_.GetSize(); ++i) {
        TnLogRecord* record = all_.GetAt(i);
        bool take = !any;
        for (TnCondition& c : query_.conditions) {
            const bool holds = record->Match(c);
            if (any && holds)
                take = true;
            if (!any && !holds) {
                take = false;
                break;
            }
        }
        if (take)
            filtered_.Add(record);
    }
    filtered_on_ = true;
    return filtered_.GetSize();
}

void TnLog::RemoveFilter()
{
    filtered_on_ = false;
    filtered_.RemoveAll();
}

int TnLog::FindRecord(TnCondition& condition, int start, bool backwards)
{
    TnLogRecordsArray& list = GetCurrentRecords();
    if (start < 0)
        return -1;
    if (backwards) {
        for (int i = std::min(start, list.GetSize() - 1); i >= 0; --i)
            if (list.GetAt(i)->Match(condition))
                return i;
    } else {
        for (int i = start; i < list.GetSize(); ++i)
            if (list.GetAt(i)->Match(condition))
                return i;
    }
    return -1;
}

QString TnLog::BuildRtfTable(const std::array<bool, kNamedFields>& flags) const
{
    QString cells;
    int columns = 0;
    for (int field : kRtfOrder)
        if (flags[static_cast<size_t>(field)])
            cells += u"\\cellx%1"_s.arg(1000 * ++columns);
    QString rtf = u"{\\pard{\\trowd\\trgaph100\\trleft0"_s + cells;
    for (int i = 0; i < kNamedFields; ++i)
        if (flags[static_cast<size_t>(kRtfOrder[i])])
            rtf += u"\\pard\\intbl "_s + RtfEscape(Text(kFirstRtfTitle + static_cast<uint32_t>(i))) + u" \\cell"_s;
    rtf += u"\\row}\r\n"_s;
    const TnLogRecordsArray& list = filtered_on_ ? filtered_ : all_;
    for (int r = 0; r < list.GetSize(); ++r) {
        const TnLogRecord* record = list.GetAt(r);
        rtf += u"{\\trowd\\trgaph100\\trleft0"_s + cells;
        for (int field : kRtfOrder)
            if (flags[static_cast<size_t>(field)])
                rtf += u"\\pard\\intbl "_s + RtfEscape(record->FieldText(field)) + u"\\cell"_s;
        rtf += u"\\row}\r\n"_s;
    }
    return rtf + u"}"_s;
}

} // namespace sevrin
