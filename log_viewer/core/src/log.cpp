#include "log_viewer_core/log.h"

#include "log_viewer_core/strings.h"
#include "log_viewer_core/text.h"

#include "kyp/cipher.h"
#include "kyp/errors.h"
#include "kyp/formats.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <QFile>

namespace sevrin {

using namespace Qt::StringLiterals;

namespace {

enum : int {
    kMsgNoMemory = 138,
    kMsgNoLogPath = 174,
    kMsgLogOpen = 175,
    kMsgLogEmpty = 176,
    kMsgHeader = 177,
    kMsgRecordVerified = 179,
    kMsgRecordPlain = 181,
    kMsgNoKeyPath = 182,
    kMsgKeyOpen = 183,
    kMsgKeyRead = 184,
    kMsgNoEntry = 285,
};

constexpr size_t kKeyBlockSize = kIvSize + kSessionKeySize;
constexpr int kFirstRtfTitle = 185;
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
        ShowMessage(kMsgKeyOpen, Icon::Error, {path, QString::number(cause)});
        return -1;
    }
    // A key file is one RSA block: anything larger than the largest block is no key file.
    if (st.st_size <= 0 || static_cast<uint64_t>(st.st_size) > kSignatureAreaSize) {
        ShowMessage(kMsgKeyRead);
        return -1;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        ShowMessage(kMsgKeyRead);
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
    const QString n = QString::number(number), o = QString::number(other), i = QString::number(index);
    switch (kind) {
    case Kind::HeaderSignature: return LoadText(kTextFindingHeaderSignature);
    case Kind::RecordSignature: return FormatText(kTextFindingRecordSignature, {n});
    case Kind::BrokenLink: return FormatText(kTextFindingBrokenLink, {n});
    case Kind::MissingRecords: return FormatText(kTextFindingMissingRecords, {n, o});
    case Kind::OutOfOrder: return FormatText(kTextFindingOutOfOrder, {n, o});
    case Kind::ChainMissing: return LoadText(kTextFindingChainMissing);
    case Kind::ChainMismatch: return LoadText(kTextFindingChainMismatch);
    case Kind::ReadStopped: return FormatText(kTextFindingReadStopped, {i});
    case Kind::UnexpectedItem:
        if (expected == 0)
            return FormatText(kTextFindingUnexpectedItem, {i, TagText(static_cast<uint32_t>(other))});
        return FormatText(kTextFindingForeignInRecord, {n, TagText(static_cast<uint32_t>(other)), TagText(expected)});
    case Kind::TrailingBytes: return FormatText(kTextFindingTrailingBytes, {o});
    case Kind::NoRecords: return LoadText(kTextFindingNoRecords);
    }
    return {};
}

TnLog::TnLog(const QString& log_path, const QString& key_path) : log_path_(log_path), key_path_(key_path) {}

TnLog::~TnLog()
{
    ForgetKey();
    header_.reset();
    std::unique_ptr<TnProgress> progress = Ui().OpenProgressDialog();
    if (progress)
        progress->SetRange(0, all_.GetSize());
    all_.RemoveAll();
    filtered_.RemoveAll();
    for (int i = 0; !records_.empty(); ++i) {
        records_.pop_front();
        if (progress)
            progress->SetPos(i);
        Ui().PumpMessages();
    }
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
        ShowMessage(kTextKeyBlockShort);
        return -1;
    }
    std::memcpy(iv_.data(), block.data(), kIvSize);
    std::memcpy(key_.data(), block.data() + kIvSize, kSessionKeySize);
    has_key_ = true;
    return 0;
}

int TnLog::LoadSessionKey(pkcs11_t* token, const std::string& key_label)
{
    if (key_path_.isEmpty()) {
        ShowMessage(kMsgNoKeyPath);
        return -1;
    }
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
    const int result = rc == KYP_OK ? SetKeyBlock(std::span<const uint8_t>(opened.data(), length)) : report(rc);
    OPENSSL_cleanse(opened.data(), opened.size());
    return result;
}

uint32_t TnLog::Decrypt(const uint8_t* in, uint32_t length, const uint8_t* key, const uint8_t* iv, uint8_t* out)
{
    cipher_ctx_t ctx{};
    decrypt_init(&ctx, KYP_CIPHER_AES256_CBC, key, iv);
    uint32_t updated = length + 1;
    if (decrypt_update(&ctx, in, length, out, &updated) != KYP_OK)
        updated = 0;
    uint32_t finished = length + 1 - updated;
    if (decrypt_final(&ctx, out + updated, &finished) != KYP_OK)
        finished = 0;
    cipher_free(&ctx);
    return updated + finished;
}

int TnLog::LoadRecords()
{
    return Read(Mode::Plain, nullptr);
}

int TnLog::LoadRecordsVerified()
{
    return Read(Mode::Verified, nullptr);
}

int TnLog::CheckIntegrity(TnProgress* bar)
{
    return Read(Mode::Check, bar);
}

std::vector<TnFinding> TnLog::findings() const
{
    std::lock_guard lock(findings_mutex_);
    return findings_;
}

int TnLog::Read(Mode mode, TnProgress* bar)
{
    // The key material lives until the end of this load, whatever its end.
    struct KeyWipe {
        TnLog* log;
        ~KeyWipe() { log->ForgetKey(); }
    } wipe{this};
    const bool verify = mode != Mode::Plain;
    const bool check = mode == Mode::Check;

    if (log_path_.isEmpty()) {
        ShowMessage(kMsgNoLogPath);
        return kLoadFailed;
    }
    CTnFileEx file;
    uint32_t cause = 0;
    if (!file.Open(log_path_, &cause)) {
        ShowMessage(kMsgLogOpen, mode == Mode::Verified ? Icon::None : Icon::Error,
                    {log_path_, QString::number(cause)});
        return kLoadFailed;
    }
    std::unique_ptr<TnProgress> dialog;
    if (!check) {
        if (file.GetLength() == 0) {
            ShowMessage(kMsgLogEmpty);
            return kLoadFailed;
        }
        file_size_ = static_cast<uint32_t>(std::min<uint64_t>(file.GetLength(), UINT32_MAX));
        dialog = Ui().OpenProgressDialog();
        if (!dialog)
            return kLoadFailed;
        dialog->SetRange(0, Clamp32(file_size_));
    } else if (bar) {
        bar->SetRange(0, static_cast<int32_t>(records_.size()));
    }

    // The background check reads a header of its own: it only feeds the running digest.
    std::unique_ptr<TnLogHeader> fresh = std::make_unique<TnLogHeader>();
    TnLogHeader& header = *fresh;
    if (!check)
        header_ = std::move(fresh);
    const int header_length = header.Read(file, verify ? &running_ : nullptr);
    if (header_length < 0) {
        ShowMessage(kMsgHeader);
        return kLoadFailed;
    }
    if (!check) {
        all_.RemoveAll();
        filtered_.RemoveAll();
        filtered_on_ = false;
        records_.clear();
    }

    std::vector<TnFinding> found;
    if (verify)
        records_state_ = kStateNotChecked;
    if (verify && header.state != kStatePassed)
        found.push_back({TnFinding::Kind::HeaderSignature});
    rsa_t* key = header.key;
    uint64_t progress = static_cast<uint64_t>(header_length);
    TnDigest local_link;
    // A link is the signature block of the record before it, made again:
    // the same bytes open to the same digest without another RSA operation.
    std::vector<uint8_t> last_block;
    bool last_block_opened = false;
    bool before_signature_opened = false;
    bool chain_seen = false;
    int32_t before_number = 0;
    std::vector<int32_t> numbers;
    std::vector<uint8_t> plain;
    int result = kLoadOk;
    size_t k = 0;
    // A foreign item where a known one must stand ends the read: the
    // finding names it, the item expected (0 where a record should start)
    // and the record. The result is the tag, or "read with errors" for a
    // tag that would read as another result.
    bool foreign = false;
    auto stop = [&](int32_t r, uint32_t expected, int32_t number) {
        if (r != kForeignItem && r <= 0)
            return r;
        foreign = true;
        found.push_back({TnFinding::Kind::UnexpectedItem, static_cast<int>(k), number,
                         static_cast<int32_t>(file.GetTag()), expected});
        return r > 0 ? r : static_cast<int>(kLoadWithErrors);
    };

    while (file.HasMore()) {
        if (!check)
            Ui().PumpMessages();
        file.ResetBuffer();
        int r = file.ReadItem(kTagRecordNumber);
        if (r == static_cast<int32_t>(kTagChain)) {
            progress += 8 + uint64_t{file.GetValueLength()};
            if (dialog)
                dialog->SetPos(Clamp32(progress));
            if (verify) {
                TnDigest chain;
                if (chain.FromSignature(file.GetValue(), file.GetValueLength(), key) != 0 || running_.Final() != 0) {
                    result = kLoadWithErrors;
                    break;
                }
                chain_seen = true;
                file_state_ = kStateFailed;
                if (!(chain == running_))
                    found.push_back({TnFinding::Kind::ChainMismatch});
                else if (records_state_ == kStatePassed)
                    file_state_ = kStatePassed;
                if (k == 0)
                    found.push_back({TnFinding::Kind::NoRecords});
                // The chain item ends the register: nothing after it is signed.
                if (file.HasMore()) {
                    file_state_ = kStateFailed;
                    found.push_back({TnFinding::Kind::TrailingBytes, static_cast<int>(k), 0,
                                     Clamp32(file.GetLength() - file.GetPosition())});
                }
            }
            result = kLoadOk;
            break;
        }
        if (r != 0) {
            result = stop(r, 0, 0);
            break;
        }
        if (file.GetValueLength() < 4) {
            result = kLoadWithErrors;
            break;
        }
        const int32_t number = file.GetValueInt();
        if (check && k >= records_.size()) {
            ShowMessage(kMsgNoEntry);
            result = kLoadFailed;
            break;
        }
        if ((r = file.ReadItem(kTagRecordLink)) != 0) {
            result = stop(r, kTagRecordLink, number);
            break;
        }
        bool link_opened = false;
        bool link_ok = false;
        if (verify && static_cast<uint32_t>(number) > 1) {
            link_opened = true;
            const uint8_t* value = file.GetValue();
            const uint32_t length = file.GetValueLength();
            if (last_block_opened && length == last_block.size() && std::equal(value, value + length, last_block.begin())) {
                local_link = record_signature_;
                link_ok = true;
            } else {
                link_ok = local_link.FromSignature(value, length, key) == 0;
            }
        }
        if ((r = file.ReadItem(kTagRecordPayload)) != 0) {
            result = stop(r, kTagRecordPayload, number);
            break;
        }
        const uint32_t covered = file.GetBufferedLength();
        TnLogRecord* record = nullptr;
        if (check) {
            record = &records_[k];
        } else {
            const uint32_t length = file.GetValueLength();
            plain.resize(size_t{length} + 1);
            const uint32_t n = Decrypt(file.GetValue(), length, key_.data(), iv_.data(), plain.data());
            plain[n] = 0;
            record = &records_.emplace_back(number);
            if (!record->Parse(Utf8Text(plain.data(), n))) {
                records_.pop_back();
                ShowMessage(verify ? kMsgRecordVerified : kMsgRecordPlain);
                result = kLoadWithErrors;
                break;
            }
        }
        if ((r = file.ReadItem(kTagRecordSignature)) != 0) {
            if (!check)
                records_.pop_back();
            result = stop(r, kTagRecordSignature, number);
            break;
        }
        record->set_state(kStateNotChecked);

        if (verify) {
            // The link vouches for the record before only when it opens to
            // that record's signature digest; it never clears a failed one.
            if (k >= 1 && link_opened && !(link_ok && before_signature_opened && record_signature_ == local_link)) {
                records_[k - 1].set_state(kStateFailed);
                records_state_ = kStateFailed;
                found.push_back({TnFinding::Kind::BrokenLink, static_cast<int>(k), number});
            }
            const uint8_t* value = file.GetValue();
            const uint32_t length = file.GetValueLength();
            const bool opened = record_signature_.FromSignature(value, length, key) == 0;
            if (!opened)
                record_signature_.Clear();
            last_block.assign(value, value + length);
            last_block_opened = opened;
            if (k == 0)
                link_ = local_link;
            TnDigest computed;
            const bool own = opened &&
                             computed.Compute(file.GetBufferAt(0), covered, record_signature_.algorithm()) == 0 &&
                             computed == record_signature_;
            record->set_state(own ? kStatePassed : kStateFailed);
            if (!own)
                found.push_back({TnFinding::Kind::RecordSignature, static_cast<int>(k), number});
            if (records_state_ != kStateFailed)
                records_state_ = own ? kStatePassed : kStateFailed;
            before_signature_opened = opened;
            if (k >= 1 && number <= before_number) {
                records_state_ = kStateFailed;
                found.push_back({TnFinding::Kind::OutOfOrder, static_cast<int>(k), number, before_number});
            }
            before_number = number;
            numbers.push_back(number);
        }

        if (check) {
            if (bar)
                bar->SetPos(static_cast<int32_t>(k));
        } else {
            all_.Add(record);
            progress += file.GetBufferedLength();
            dialog->SetPos(Clamp32(progress));
        }
        if (verify && running_.Update(file.GetBufferAt(0), file.GetBufferedLength()) != 0) {
            result = kLoadWithErrors;
            break;
        }
        ++k;
    }

    if (verify) {
        // A register cut short, malformed or holding more records than were
        // loaded cannot be vouched for.
        if (foreign || result == kLoadWithErrors || result > 0 || (check && result == kLoadFailed)) {
            file_state_ = kStateFailed;
            if (!foreign)
                found.push_back({TnFinding::Kind::ReadStopped, static_cast<int>(k)});
        } else if (result == kLoadOk && !chain_seen) {
            file_state_ = kStateFailed;
            found.push_back({TnFinding::Kind::ChainMissing, static_cast<int>(k)});
        }
        std::sort(numbers.begin(), numbers.end());
        for (size_t i = 1; i < numbers.size(); ++i) {
            if (int64_t{numbers[i]} > int64_t{numbers[i - 1]} + 1) {
                records_state_ = kStateFailed;
                found.push_back({TnFinding::Kind::MissingRecords, -1, numbers[i - 1] + 1, numbers[i] - 1});
            }
        }
        if (!(records_state_ == kStatePassed) && file_state_ == kStatePassed)
            file_state_ = kStateFailed;
        std::lock_guard lock(findings_mutex_);
        findings_ = std::move(found);
    }
    if (check) {
        if (bar)
            bar->SetPos(static_cast<int32_t>(records_.size()));
    } else {
        dialog->SetPos(Clamp32(file_size_) - 1);
    }
    return result;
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
            rtf += u"\\pard\\intbl "_s + LoadText(kFirstRtfTitle + i) + u" \\cell"_s;
    rtf += u"\\row}\r\n"_s;
    const TnLogRecordsArray& list = filtered_on_ ? filtered_ : all_;
    for (int r = 0; r < list.GetSize(); ++r) {
        const TnLogRecord* record = list.GetAt(r);
        rtf += u"{\\trowd\\trgaph100\\trleft0"_s + cells;
        for (int field : kRtfOrder)
            if (flags[static_cast<size_t>(field)])
                rtf += u"\\pard\\intbl "_s + record->FieldText(field) + u"\\cell"_s;
        rtf += u"\\row}\r\n"_s;
    }
    return rtf + u"}"_s;
}

} // namespace sevrin
