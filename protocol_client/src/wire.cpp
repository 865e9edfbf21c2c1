/*
 * Turns calls into bytes on a Channel and answers back into the caller's variables. Outbound, the
 * Input factories check and measure each value, PacketLength adds the sizes up, and SendRequest
 * streams header, name and values through a Writer that batches them and counts what left.
 * Inbound, ReadResponse lets a PacketReader fetch the header, fixes the packet's end with Bound,
 * then fills the outputs in order while a guard drains the remainder on return. Measuring has to
 * precede sending, because the header already carries the total.
 */
#include "internal.h"

#include "kyp/chr.h"
#include "kyp/mem.h"

#include <openssl/crypto.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace brix {

namespace {

// Most significant byte first: v = 0x0102 with width 2 shifts by 8, then by 0, and writes 01 02.
// Bits above width bytes are dropped, which lets one 64-bit value serve the narrower number types.
// Width may not exceed 8, or the shift would pass the size of v.
void PutBe(uint8_t* p, uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}

// Each round moves the earlier bytes up by 8 bits, so 01 02 becomes 0x0102. Zero width gives 0,
// and beyond 8 bytes the first ones would be shifted out.
uint64_t GetBe(const uint8_t* p, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Copies in host byte order, unlike PutBe. Together with GetRaw it returns a context value in
// exactly the bytes it arrived in; swapping in one of the two would change the value the peer gets
// back.
void PutRaw(uint8_t* p, uint32_t v)
{
    std::memcpy(p, &v, 4);
}

uint32_t GetRaw(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The length is stored as given, and its meaning depends on the block: for the name and the
// parameters it counts the value alone, while ReadResponse expects a result block's length to
// include the block's own fixed part.
void BlockHeader(uint8_t code, uint8_t type, uint32_t length, uint8_t out[kBlockHeaderSize])
{
    out[0] = code;
    out[1] = type;
    PutBe(out + 2, length, 4);
}

// Gathers small pieces into few TLS records; counts what went out.
class Writer {
public:
    // Put keeps the buffer within kLimit, so this one reservation means the vector does not grow
    // later and leave copies of the data in freed memory.
    explicit Writer(Channel& ch) : ch_(ch) { buf_.reserve(kLimit); }
    // Wipes but does not send: bytes still buffered here are lost, so a successful request has to
    // end with Flush.
    ~Writer() { OPENSSL_cleanse(buf_.data(), buf_.size()); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Reports no error itself. The first failed write clears ok_, later calls become no-ops, and
    // the failure shows in what Flush returns.
    void Put(const void* data, size_t len)
    {
        if (!ok_ || len == 0)
            return;
        // With 16000 bytes held and 1000 more coming, the 16000 go out first and the 1000 start a
        // new batch. A piece above the limit bypasses the buffer, and flushing beforehand keeps
        // the bytes in order.
        if (buf_.size() + len > kLimit) {
            Flush();
            if (len > kLimit) {
                WriteOut(data, len);
                return;
            }
        }
        const auto* p = static_cast<const uint8_t*>(data);
        buf_.insert(buf_.end(), p, p + len);
    }
    bool Flush()
    {
        if (ok_ && !buf_.empty())
            WriteOut(buf_.data(), buf_.size());
        // The wipe has to come before clear(), which sets the size to 0 and would leave nothing to
        // cleanse.
        OPENSSL_cleanse(buf_.data(), buf_.size());
        buf_.clear();
        return ok_;
    }
    // Excludes bytes still in the buffer, so it is the full total only after Flush.
    uint64_t written() const { return written_; }

private:
    // 16384 bytes is the most plaintext one TLS record can carry.
    static constexpr size_t kLimit = 16384;

    void WriteOut(const void* data, size_t len)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        while (ok_ && len > 0) {
            // The channel takes an int length, so a larger piece is cut at INT_MAX and sent in
            // rounds.
            int n = static_cast<int>(std::min<size_t>(len, INT_MAX));
            ok_ = ch_.Write(p, n);
            if (ok_) {
                written_ += static_cast<uint64_t>(n);
                p += n;
                len -= static_cast<size_t>(n);
            }
        }
    }

    Channel& ch_;
    std::vector<uint8_t> buf_;
    uint64_t written_ = 0;
    bool ok_ = true;
};

// Sends an input file from its start in pieces; false when it gave fewer
// bytes than measured.
bool PutFile(Writer& w, int fd, uint32_t length)
{
    // Input::File leaves the offset at the end after measuring, so without this rewind the first
    // read would return nothing.
    if (lseek(fd, 0, SEEK_SET) != 0)
        return false;
    uint8_t piece[kFilePiece];
    while (length > 0) {
        // Asking for no more than the remaining length stops at the measured size even if the file
        // has grown since. If it has shrunk, read gives 0 and the request fails, perhaps after
        // part of it has already been sent.
        ssize_t n = read(fd, piece, std::min<size_t>(length, sizeof piece));
        if (n <= 0)
            return false;
        w.Put(piece, static_cast<size_t>(n));
        length -= static_cast<uint32_t>(n);
    }
    return true;
}

} // namespace

// ---- Header -----------------------------------------------------------------

void EncodeHeader(const Header& h, uint8_t out[kHeaderSize])
{
    out[0] = kRequestCode;
    out[1] = out[2] = out[3] = 0;
    out[4] = h.params_count;
    out[5] = h.prog_ver;
    out[6] = h.func_ver;
    PutBe(out + 7, h.packet_length, 4);
    PutBe(out + 11, h.operation_id, 4);
    // Both contexts stay in host byte order, while the length and the operation id above are
    // big-endian.
    PutRaw(out + 15, h.user_ctx);
    PutRaw(out + 19, h.sess_ctx);
}

// Checks nothing: ReadResponse compares the length and the operation id before it relies on them.
Header DecodeHeader(const uint8_t in[kHeaderSize])
{
    Header h;
    h.params_count = in[4];
    h.prog_ver = in[5];
    h.func_ver = in[6];
    h.packet_length = static_cast<uint32_t>(GetBe(in + 7, 4));
    h.operation_id = static_cast<uint32_t>(GetBe(in + 11, 4));
    h.user_ctx = GetRaw(in + 15);
    h.sess_ctx = GetRaw(in + 19);
    return h;
}

// ---- Inputs -----------------------------------------------------------------

int Input::Binary(const void* data, int count, Input& out)
{
    // A negative count would turn into a huge unsigned length. Null data is accepted with a count
    // of 0, since nothing is then read from it. The pointer is borrowed, so the caller's bytes
    // must stay alive until SendRequest has run.
    if (count < 0 || (count > 0 && !data))
        return BRIXAPI_ERR_PARAM_TYPE;
    out.type = out.wire_type = BRIX_TYPE_BINARY;
    out.data = data;
    out.length = static_cast<uint32_t>(count);
    return BRIXAPI_OK;
}

int Input::String(const char* text, Input& out)
{
    out.type = out.wire_type = BRIX_TYPE_STRING;
    out.data = text;
    // The terminator is not counted, and null text goes out as an empty string. As with Binary,
    // the text is borrowed.
    out.length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    return BRIXAPI_OK;
}

int Input::Wide(const char16_t* text, Input& out)
{
    // type tells SendRequest where the value lives, here in utf8, and wire_type is what the peer
    // sees. The peer therefore gets an ordinary string.
    out.type = BRIX_TYPE_WSTRING;
    out.wire_type = BRIX_TYPE_STRING;
    out.length = 0;
    if (text) {
        uint32_t size = 0;
        // This first pass has no buffer and just asks for the size, so the code for a too small
        // buffer counts as success. The second pass converts into the block that out then owns.
        int rc = kyp_chr_unicode_to_utf8(text, -1, nullptr, &size);
        if (rc != KYP_OK && rc != KYP_ERR_BUFFER_SMALL)
            return BRIXAPI_ERR_PARAM_TYPE;
        out.utf8.reset(static_cast<char*>(kyp_rel_new_mem(size)));
        if (!out.utf8)
            return BRIXAPI_ERR_MEMORY;
        if (size > 0 && kyp_chr_unicode_to_utf8(text, -1, out.utf8.get(), &size) != KYP_OK)
            return BRIXAPI_ERR_PARAM_TYPE;
        out.length = size;
    }
    return BRIXAPI_OK;
}

int Input::Number(uint8_t type, uint64_t value, Input& out)
{
    out.type = out.wire_type = type;
    // The width doubles as the type check: a type that is not a number gives 0 and is refused. It
    // also decides how many low bytes of value are sent, so -1 as INT32 goes out as four FF bytes.
    out.length = NumberWidth(type);
    out.number = value;
    return out.length ? BRIXAPI_OK : BRIXAPI_ERR_PARAM_TYPE;
}

int Input::File(int fd, Input& out)
{
    out.type = out.wire_type = BRIX_TYPE_FILE;
    out.fd = fd;
    // Seeking to the end yields the size and fails on descriptors that cannot seek, such as pipes.
    // The descriptor is borrowed and must stay open until the request is sent.
    off_t size = fd < 0 ? -1 : lseek(fd, 0, SEEK_END);
    // Block lengths have 32 bits on the wire, so a larger file cannot be described.
    if (size < 0 || static_cast<uint64_t>(size) > UINT32_MAX)
        return BRIXAPI_ERR_LSEEK;
    out.length = static_cast<uint32_t>(size);
    return BRIXAPI_OK;
}

int Input::Record(const void* words, int count, Input& out)
{
    // Nine 32-bit words, nothing else.
    if (count != static_cast<int>(kRecordSize) || !words)
        return BRIXAPI_ERR_PARAM_TYPE;
    out.type = out.wire_type = BRIX_TYPE_RECORD;
    out.data = words;
    out.length = kRecordSize;
    return BRIXAPI_OK;
}

// Zero means that the type is no number. Input::Number and ReadOutput both size their values with
// this table, so a new number type needs its width here as well as a case in their switches.
uint32_t NumberWidth(uint8_t type)
{
    switch (type) {
    case BRIX_TYPE_UINT8: return 1;
    case BRIX_TYPE_UINT16: return 2;
    case BRIX_TYPE_INT32: return 4;
    case BRIX_TYPE_INT64: return 8;
    default: return 0;
    }
}

bool ValidInputType(uint8_t type)
{
    // The range test relies on the numeric order of the type codes: a new code placed between
    // BINARY and FILE would be accepted without further change.
    return (type >= BRIX_TYPE_BINARY && type <= BRIX_TYPE_FILE) || type == BRIX_TYPE_RECORD;
}

bool ValidOutputType(uint8_t type)
{
    return type >= BRIX_TYPE_BINARY && type <= BRIX_TYPE_RECORD;
}

// ---- Requests ---------------------------------------------------------------

uint32_t PacketLength(std::string_view name, std::span<const Input> inputs)
{
    // Has to mirror what SendRequest writes. A name of 5 characters with one INT32 input adds two
    // block headers and 5 + 4 bytes to the header size. If the two functions drift apart,
    // SendRequest reports failure on its closing count.
    uint64_t total = kHeaderSize + kBlockHeaderSize + name.size();
    for (const Input& in : inputs)
        total += kBlockHeaderSize + in.length;
    return static_cast<uint32_t>(total);
}

// h.packet_length has to be the PacketLength of this same name and these same inputs. False can
// come after bytes have left, so the peer may hold an incomplete request.
bool SendRequest(Channel& ch, const Header& h, std::string_view name, std::span<const Input> inputs)
{
    Writer w(ch);
    uint8_t hdr[kHeaderSize];
    EncodeHeader(h, hdr);
    w.Put(hdr, sizeof hdr);
    uint8_t block[kBlockHeaderSize];
    BlockHeader(kFunctionCode, kFunctionType, static_cast<uint32_t>(name.size()), block);
    w.Put(block, sizeof block);
    w.Put(name.data(), name.size());
    for (const Input& in : inputs) {
        BlockHeader(kParamCode, in.wire_type, in.length, block);
        w.Put(block, sizeof block);
        // Sized for a record, which also leaves room for the widest number, 8 bytes.
        uint8_t value[kRecordSize];
        switch (in.type) {
        case BRIX_TYPE_UINT8:
        case BRIX_TYPE_UINT16:
        case BRIX_TYPE_INT32:
        case BRIX_TYPE_INT64:
            PutBe(value, in.number, in.length);
            w.Put(value, in.length);
            break;
        case BRIX_TYPE_RECORD:
            for (uint32_t i = 0; i < kRecordSize; i += 4) {
                uint32_t word;
                // Copied through a local word because the caller's data need not be aligned. The
                // record is in host order in memory and each word is turned big-endian on its own.
                std::memcpy(&word, static_cast<const uint8_t*>(in.data) + i, 4);
                PutBe(value + i, word, 4);
            }
            w.Put(value, kRecordSize);
            break;
        case BRIX_TYPE_FILE:
            if (!PutFile(w, in.fd, in.length))
                return false;
            break;
        case BRIX_TYPE_WSTRING:
            w.Put(in.utf8.get(), in.length);
            break;
        default:
            w.Put(in.data, in.length);
            break;
        }
    }
    // Flush has to run first, as written() does not count buffered bytes.
    return w.Flush() && w.written() == h.packet_length;
}

bool ReadAck(Channel& ch)
{
    uint8_t ack[kAckSize];
    const int n = ch.Read(ack, sizeof ack);
    if (n != static_cast<int>(kAckSize))
        return false;
    const uint32_t length = static_cast<uint32_t>(GetBe(ack + 1, 4));
    const uint32_t error = static_cast<uint32_t>(GetBe(ack + 5, 4));
    // The length field covers the whole acknowledgement, itself included. With 255 in the first
    // byte the error field is not considered; otherwise it has to be 0.
    return length == kAckSize && (ack[0] == 255 || error == 0);
}

// The second byte holds the message's own size. Id and command are big-endian, while the session
// context keeps host order as in the request header.
bool SendPing(Channel& ch, uint32_t operation_id, uint32_t sess_ctx, PingCommand cmd)
{
    uint8_t ping[kPingSize];
    ping[0] = 0;
    ping[1] = static_cast<uint8_t>(kPingSize);
    PutBe(ping + 2, operation_id, 4);
    PutRaw(ping + 6, sess_ctx);
    PutBe(ping + 10, cmd, 2);
    return ch.Write(ping, sizeof ping);
}

// Returns -1 when the answer is short or has the wrong length, 1 when its last field equals 1, and
// 0 for any other value there.
int ReadPingAnswer(Channel& ch)
{
    uint8_t answer[kAckSize];
    const int n = ch.Read(answer, sizeof answer);
    if (n != static_cast<int>(kAckSize) || GetBe(answer + 1, 4) != kAckSize)
        return -1;
    return GetBe(answer + 5, 4) == 1 ? 1 : 0;
}

bool ReadGreeting(Channel& ch, Greeting& g)
{
    uint8_t in[kGreetingSize];
    // A short read leaves g untouched.
    if (ch.Read(in, sizeof in) != static_cast<int>(kGreetingSize))
        return false;
    g.version = static_cast<uint32_t>(GetBe(in, 4));
    g.flags = static_cast<uint32_t>(GetBe(in + 4, 4));
    return true;
}

// ---- Responses --------------------------------------------------------------

using KypBlock = KypPtr<uint8_t>;

// Reads and drops what remains of a packet when the read ends, so the next
// exchange starts on a message boundary.
class CBadPacketReadToEnd {
public:
    // Keeps a reference to the counter, not a copy, so whatever the reader consumes later is
    // already deducted when the destructor runs.
    CBadPacketReadToEnd(Channel& ch, uint64_t& unread) : ch_(ch), unread_(unread) {}
    ~CBadPacketReadToEnd()
    {
        uint8_t sink[kDiscardPiece];
        while (unread_ > 0) {
            const int want = static_cast<int>(std::min<uint64_t>(unread_, sizeof sink));
            const int n = ch_.Read(sink, want);
            if (n <= 0)
                break;
            unread_ -= static_cast<uint64_t>(n);
            // A short read is taken as the end of the channel, so the loop gives up instead of
            // asking again.
            if (n < want)
                break;
        }
        OPENSSL_cleanse(sink, sizeof sink);
    }
    CBadPacketReadToEnd(const CBadPacketReadToEnd&) = delete;
    CBadPacketReadToEnd& operator=(const CBadPacketReadToEnd&) = delete;

private:
    Channel& ch_;
    uint64_t& unread_;
};

namespace {

// The bytes of one message: the header first, then the packet behind it,
// pulled from the channel in as few reads as the packet allows. Nothing
// past the packet's end is kept.
class PacketReader {
public:
    explicit PacketReader(Channel& ch) : ch_(ch) {}
    ~PacketReader() { OPENSSL_cleanse(buf_, end_); }
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

    // The header, from what the channel has at hand (at least its size).
    bool Header(uint8_t out[kHeaderSize])
    {
        while (end_ < kHeaderSize) {
            // May bring in bytes beyond the header, up to the buffer's size. They stay in buf_ and
            // Bound decides how many of them belong to the packet.
            const int n = ch_.ReadSome(buf_ + end_, static_cast<int>(sizeof buf_ - end_));
            if (n <= 0)
                return false;
            end_ += static_cast<size_t>(n);
        }
        std::memcpy(out, buf_, kHeaderSize);
        pos_ = kHeaderSize;
        return true;
    }
    // The packet holds body bytes after its header.
    void Bound(uint64_t body)
    {
        // With a body of 100 bytes and 30 already held, 70 remain on the channel. With a body of
        // 20, end_ is cut back by 10 and nothing remains. Until this has run, on_channel_ is 0 and
        // Take sees just the held bytes.
        const uint64_t held = end_ - pos_;
        if (held > body)
            end_ = pos_ + static_cast<size_t>(body);
        on_channel_ = held > body ? 0 : body - held;
    }
    // What the channel still holds of the packet.
    uint64_t& on_channel() { return on_channel_; }

    // Exactly len bytes of the packet; false when the packet or the channel
    // has fewer.
    bool Take(void* out, uint64_t len)
    {
        // Checked before anything is copied, so a length larger than the rest of the packet leaves
        // the position unchanged.
        if (len > unread())
            return false;
        auto* p = static_cast<uint8_t*>(out);
        while (len > 0) {
            if (pos_ == end_) {
                // Large values go straight to their place.
                if (len >= sizeof buf_)
                    return Pull(p, len) == len;
                if (!Fill())
                    return false;
            }
            const size_t n = static_cast<size_t>(std::min<uint64_t>(len, end_ - pos_));
            std::memcpy(p, buf_ + pos_, n);
            pos_ += n;
            p += n;
            len -= n;
        }
        return true;
    }
    // Goes through Take, so skipped bytes obey the same packet limit and keep both counters right.
    bool Skip(uint64_t len)
    {
        uint8_t sink[kDiscardPiece];
        while (len > 0) {
            const uint64_t n = std::min<uint64_t>(len, sizeof sink);
            if (!Take(sink, n))
                return false;
            len -= n;
        }
        return true;
    }
    uint64_t unread() const { return on_channel_ + (end_ - pos_); }

private:
    // Reads up to len bytes of the packet from the channel into p.
    uint64_t Pull(uint8_t* p, uint64_t len)
    {
        uint64_t done = 0;
        while (done < len) {
            const int want = static_cast<int>(std::min<uint64_t>(len - done, INT_MAX));
            const int n = ch_.Read(p + done, want);
            if (n > 0) {
                // The guard in ReadResponse drains by this counter, so it has to follow each
                // successful read, including a short one just before failure.
                on_channel_ -= static_cast<uint64_t>(n);
                done += static_cast<uint64_t>(n);
            }
            if (n != want)
                break;
        }
        return done;
    }
    // Call it only with the buffer used up, because it wipes the held bytes first. The request is
    // limited to on_channel_, so no byte of the next message is taken.
    bool Fill()
    {
        OPENSSL_cleanse(buf_, end_);
        const size_t want = static_cast<size_t>(std::min<uint64_t>(on_channel_, sizeof buf_));
        pos_ = 0;
        end_ = static_cast<size_t>(Pull(buf_, want));
        return want > 0 && end_ == want;
    }

    Channel& ch_;
    uint64_t on_channel_ = 0;
    uint8_t buf_[16384];
    size_t pos_ = 0;
    size_t end_ = 0;
};

// A value of len bytes in a new block of len + extra zero bytes.
bool TakeBlock(PacketReader& r, uint32_t len, size_t extra, KypBlock& out)
{
    // Compared before allocating, so a block that claims more than its packet has left costs no
    // memory.
    if (len > r.unread())
        return false;
    out.reset(static_cast<uint8_t*>(kyp_rel_new_mem(len + extra)));
    return out && r.Take(out.get(), len);
}

// The number of bytes written is the size of T, so the casts at the calls decide how much of the
// caller's variable changes. A null address means the caller does not want the value.
template <class T>
void Store(void* address, T value)
{
    if (address)
        std::memcpy(address, &value, sizeof value);
}

bool ReadFileOutput(PacketReader& r, uint32_t len, const char* path)
{
    if (!path)
        return r.Skip(len);
    if (len > kMaxFileOutput)
        return false;
    // The file is created or emptied before the first byte arrives, so a later failure leaves it
    // there with partial content.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    uint8_t piece[kFilePiece];
    bool ok = true;
    while (ok && len > 0) {
        const uint32_t n = std::min<uint32_t>(len, sizeof piece);
        ok = r.Take(piece, n);
        // write may accept fewer bytes than asked, so the loop carries on from where it stopped.
        for (uint32_t done = 0; ok && done < n;) {
            ssize_t w = write(fd, piece + done, n - done);
            ok = w > 0;
            done += ok ? static_cast<uint32_t>(w) : 0;
        }
        len -= n;
    }
    OPENSSL_cleanse(piece, sizeof piece);
    // close stands first so that it runs even when ok is already false; its own error also fails
    // the output.
    return close(fd) == 0 && ok;
}

// One output block into the caller's variables. False ends the read.
bool ReadOutput(PacketReader& r, const Output& out, Response& resp)
{
    uint8_t hdr[kBlockHeaderSize];
    if (!r.Take(hdr, sizeof hdr))
        return false;
    const uint8_t type = hdr[1];
    const uint32_t len = static_cast<uint32_t>(GetBe(hdr + 2, 4));
    if (len > r.unread())
        return false;
    switch (out.type) {
    case BRIX_TYPE_BINARY:
    case BRIX_TYPE_STRING: {
        if (type != out.type)
            return false;
        if (!out.first) {
            if (!r.Skip(len))
                return false;
        } else {
            KypBlock value;
            // An empty value skips the allocation and stores a null pointer. Otherwise the block
            // has two bytes more than the value, room for a terminator, and release() hands its
            // ownership to the caller.
            if (len > 0 && !TakeBlock(r, len, 2, value))
                return false;
            Store(out.first, static_cast<void*>(value.release()));
        }
        if (out.type == BRIX_TYPE_BINARY)
            Store(out.second, static_cast<int>(len));
        return true;
    }
    case BRIX_TYPE_WSTRING: {
        if (type != BRIX_TYPE_STRING)
            return false;
        if (len == 0)
            return true;
        if (!out.first)
            return r.Skip(len);
        KypBlock utf8;
        if (!TakeBlock(r, len, 0, utf8))
            return false;
        // A UTF-8 byte yields at most one UTF-16 unit, so this is ample: for len 3 the block has
        // 14 bytes, of which units offers 6 units or 12 bytes, keeping 2 bytes in reserve.
        KypBlock wide(static_cast<uint8_t*>(kyp_rel_new_mem(4 * static_cast<size_t>(len) + 2)));
        if (!wide)
            return false;
        uint32_t units = 2 * len;
        if (kyp_chr_utf8_to_unicode(reinterpret_cast<const char*>(utf8.get()), static_cast<int>(len),
                                    reinterpret_cast<char16_t*>(wide.get()), &units) != KYP_OK) {
            // True lets the remaining outputs be read. OutcomeOf later reports the flag in place
            // of the server's result.
            resp.bad_utf8 = true;
            return true;
        }
        Store(out.first, static_cast<void*>(wide.release()));
        return true;
    }
    case BRIX_TYPE_UINT8:
    case BRIX_TYPE_UINT16:
    case BRIX_TYPE_INT32:
    case BRIX_TYPE_INT64: {
        // Only a value of the type's own width goes into the caller's variable.
        const uint32_t width = NumberWidth(out.type);
        uint8_t value[8];
        if (len != width || !r.Take(value, width))
            return false;
        const uint64_t v = GetBe(value, width);
        switch (width) {
        case 1: Store(out.first, static_cast<uint8_t>(v)); break;
        case 2: Store(out.first, static_cast<uint16_t>(v)); break;
        // Going through uint32_t first keeps the bit pattern, so FF FF FF FF arrives as -1.
        case 4: Store(out.first, static_cast<int32_t>(static_cast<uint32_t>(v))); break;
        default: Store(out.first, static_cast<int64_t>(v)); break;
        }
        return true;
    }
    case BRIX_TYPE_FILE:
        return ReadFileOutput(r, len, static_cast<const char*>(out.first));
    case BRIX_TYPE_RECORD: {
        if (type != BRIX_TYPE_RECORD || len > kRecordSize)
            return false;
        uint8_t value[kRecordSize] = {};
        if (!r.Take(value, len))
            return false;
        // Whole words are turned to host order. For len 10 these are the words at 0 and 4, and the
        // last two bytes stay as received.
        for (uint32_t i = 0; i + 4 <= len; i += 4) {
            const uint32_t word = static_cast<uint32_t>(GetBe(value + i, 4));
            std::memcpy(value + i, &word, 4);
        }
        if (out.first)
            std::memcpy(out.first, value, len);
        Store(out.second, static_cast<int>(len));
        return true;
    }
    default:
        return false;
    }
}

} // namespace

Response ReadResponse(Channel& ch, uint32_t operation_id, std::span<const Output> outputs)
{
    Response resp;
    PacketReader r(ch);
    uint8_t hdr[kHeaderSize];
    if (!r.Header(hdr))
        return resp;
    resp.header = DecodeHeader(hdr);
    r.Bound(resp.header.packet_length >= kHeaderSize ? resp.header.packet_length - kHeaderSize : 0);
    // Declared after r, so it is destroyed first, while the counter inside r still exists. From
    // here on each return leaves the channel drained as far as it can be read.
    CBadPacketReadToEnd discard(ch, r.on_channel());
    if (resp.header.packet_length < kHeaderSize || resp.header.operation_id != operation_id)
        return resp;
    uint8_t result[kResultBlockSize];
    if (!r.Take(result, sizeof result) || result[0] != kResultCode)
        return resp;
    const uint32_t block_len = static_cast<uint32_t>(GetBe(result + 2, 4));
    // The length counts the fixed part too, so a smaller one is malformed and would wrap in the
    // subtraction. A block 8 bytes longer than that has its last 8 skipped.
    if (block_len < kResultBlockSize || !r.Skip(block_len - kResultBlockSize))
        return resp;
    resp.result = static_cast<int32_t>(GetBe(result + 6, 4));
    resp.result_read = true;
    for (const Output& out : outputs) {
        // Context values come from the header and use up no output block, so they can stand
        // anywhere among the outputs.
        if (out.type == BRIX_TYPE_USER_CTX || out.type == BRIX_TYPE_SESS_CTX) {
            Store(out.first, out.type == BRIX_TYPE_USER_CTX ? resp.header.user_ctx : resp.header.sess_ctx);
            continue;
        }
        if (resp.header.params_count == 0 || r.unread() < kBlockHeaderSize || !ReadOutput(r, out, resp))
            return resp;
    }
    // Bytes left over after the last output also count as incomplete.
    resp.complete = r.unread() == 0;
    return resp;
}

Outcome OutcomeOf(const Response& r, int* result)
{
    // A non-zero result stands even without its outputs, but a result of 0 with outputs missing is
    // a failed receive. In that case *result is not written.
    if (!r.result_read || (r.result == 0 && !r.complete))
        return Outcome::kReceiveFailed;
    if (result)
        *result = r.bad_utf8 ? BRIXAPI_ERR_UTF8 : r.result;
    return Outcome::kAnswered;
}

} // namespace brix
