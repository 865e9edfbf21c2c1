// The message codec against hand-written bytes.
#include "internal.h"
#include "support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>

using namespace brix;
using namespace brixtest;

namespace {

// A channel over bytes: reads take from the script, writes are kept. The
// script is a list of records as the server sent them; one read of what is
// at hand gives no more than the rest of the current record.
class MemChannel : public Channel {
public:
    // Wraps the bytes as a single record, so ReadSome may return everything that is left in one
    // call.
    explicit MemChannel(Bytes script = {}) : MemChannel(std::vector<Bytes>{std::move(script)}) {}
    explicit MemChannel(const std::vector<Bytes>& records)
    {
        for (const Bytes& r : records) {
            in_.insert(in_.end(), r.begin(), r.end());
            // Holds the running end offsets: records of 3 and 2 bytes make ends_ {0, 3, 5}.
            ends_.push_back(in_.size());
        }
    }
    int Read(void* buf, int len) override
    {
        // Crosses record borders freely and gives fewer bytes than asked for at the end of the
        // script, down to 0, which is how the tests act out a server that stops sending.
        const size_t n = std::min(static_cast<size_t>(len), in_.size() - pos_);
        std::memcpy(buf, in_.data() + pos_, n);
        pos_ += n;
        return static_cast<int>(n);
    }
    int ReadSome(void* buf, int len) override
    {
        if (pos_ >= in_.size())
            return 0;
        // Finds the first end strictly beyond pos_: with ends_ {0, 3, 5} and pos_ 3 that is 5, so
        // a finished record leads on to the next one. The check above keeps pos_ below the last
        // end, so there is an element to dereference.
        const size_t record_end = *std::upper_bound(ends_.begin(), ends_.end(), pos_);
        return Read(buf, static_cast<int>(std::min<size_t>(len, record_end - pos_)));
    }
    bool Write(const void* buf, int len) override
    {
        // A failed write keeps nothing in out_.
        if (fail_writes_)
            return false;
        const auto* p = static_cast<const uint8_t*>(buf);
        out_.insert(out_.end(), p, p + len);
        return true;
    }
    // What the codec left unread; the tests compare it with the next message to see where reading
    // stopped.
    Bytes Rest() const { return Bytes(in_.begin() + static_cast<long>(pos_), in_.end()); }
    const Bytes& written() const { return out_; }
    bool fail_writes_ = false;

private:
    Bytes in_;
    std::vector<size_t> ends_{0};
    size_t pos_ = 0;
    Bytes out_;
};

// Context values whose bytes in memory are the given ones.
uint32_t Raw(const char* hex)
{
    Bytes b = Hex(hex);
    uint32_t v;
    // Copied without regard to byte order, since contexts travel as they lie in memory. The text
    // must hold at least four bytes.
    std::memcpy(&v, b.data(), 4);
    return v;
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A response: header with the operation number 7 (or the one given), the
// contexts a1a2a3a4 and b1b2b3b4, and the body; the length counts the body
// unless one is given.
Bytes ResponseBytes(const std::string& body_hex, int params = 1, uint32_t op = 7, long length = -1)
{
    const Bytes body = Hex(body_hex);
    // The header takes 23 bytes: 4 fixed, 3 single bytes, then length, operation and two contexts
    // of 4 each. With the 10 bytes of kOk as body the length is 33. A given length is written as
    // it is, even when it is wrong.
    const uint32_t len = length >= 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(23 + body.size());
    Bytes h = Hex("0f000000");
    h.push_back(static_cast<uint8_t>(params));
    h.push_back(1);
    h.push_back(1);
    // Length and operation go out with the most significant byte first, so 7 becomes 00 00 00 07,
    // unlike the contexts, which are copied raw.
    for (uint32_t v : {len, op})
        for (int s = 24; s >= 0; s -= 8)
            h.push_back(static_cast<uint8_t>(v >> s));
    return Cat({h, Hex("a1a2a3a4 b1b2b3b4"), body});
}

// The length in a result block counts the whole block, 2 + 4 + 4 = 10, while in a parameter block
// it counts the value alone.
const char* kOk = "03 00 0000000a 00000000"; // result block, result 0
const Bytes kMarker = Hex("5a5a5a");           // the next message on the channel

TEST(Wire, RequestOfEveryInputType)
{
    Scratch scratch;
    const std::string file = scratch("in.bin");
    // The temporary stream closes at the end of the statement, so the three bytes are in the file
    // before it is opened and measured.
    std::ofstream(file) << "xyz";
    const int fd = open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const uint8_t bin[] = {0xde, 0xad, 0xbe};
    uint32_t record[9];
    for (uint32_t i = 0; i < 9; ++i)
        record[i] = i + 1;

    // Each block is the code 02, the type, a 4-byte length and the value. Numbers are cut to the
    // width of their type: 0x1ff as type 4 leaves ff, and 0x12345 as type 5 leaves 2345.
    const struct {
        const char* name;
        std::function<int(Input&)> make;
        const char* block;
    } cases[] = {
        {"binary", [&](Input& in) { return Input::Binary(bin, 3, in); }, "02 01 00000003 deadbe"},
        {"empty binary", [](Input& in) { return Input::Binary(nullptr, 0, in); }, "02 01 00000000"},
        {"string", [](Input& in) { return Input::String("ab", in); }, "02 02 00000002 6162"},
        {"wide as UTF-8", [](Input& in) { return Input::Wide(u"z\u00f3", in); }, "02 02 00000003 7ac3b3"},
        {"null wide", [](Input& in) { return Input::Wide(nullptr, in); }, "02 02 00000000"},
        {"uint8 low bits", [](Input& in) { return Input::Number(4, 0x1ff, in); }, "02 04 00000001 ff"},
        {"uint16", [](Input& in) { return Input::Number(5, 0x12345, in); }, "02 05 00000002 2345"},
        {"int32", [](Input& in) { return Input::Number(6, static_cast<uint32_t>(-2), in); },
         "02 06 00000004 fffffffe"},
        {"int64", [](Input& in) { return Input::Number(7, 0x0102030405060708ull, in); },
         "02 07 00000008 0102030405060708"},
        {"file", [&](Input& in) { return Input::File(fd, in); }, "02 08 00000003 78797a"},
        {"record", [&](Input& in) { return Input::Record(record, 36, in); },
         "02 0b 00000024 00000001 00000002 00000003 00000004 00000005 00000006 00000007 00000008 00000009"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Input in;
        ASSERT_EQ(c.make(in), BRIXAPI_OK);
        Header h;
        h.params_count = 1;
        // The two versions differ so that swapping them would show up in the expected "01 01 02".
        h.prog_ver = 1;
        h.func_ver = 2;
        h.operation_id = 0x01020304;
        h.user_ctx = Raw("a1a2a3a4");
        h.sess_ctx = Raw("b1b2b3b4");
        // SendRequest is given the length in the header, so it has to be computed from the same
        // name and inputs before sending.
        h.packet_length = PacketLength("Fn", {&in, 1});
        const Bytes block = Hex(c.block);
        // The name block is 2 + 4 bytes and the two letters of "Fn". For the three-byte binary
        // this makes 23 + 8 + 9 = 40.
        EXPECT_EQ(h.packet_length, 23u + 8u + block.size());
        MemChannel ch;
        ASSERT_TRUE(SendRequest(ch, h, "Fn", {&in, 1}));
        char length[9];
        std::snprintf(length, sizeof length, "%08x", h.packet_length);
        const Bytes expected =
            Cat({Hex(std::string("0f000000 01 01 02") + length + "01020304 a1a2a3a4 b1b2b3b4"),
                 Hex("01 00 00000002 466e"), block});
        EXPECT_EQ(ToHex(ch.written()), ToHex(expected));
    }
    close(fd);
}

TEST(Wire, InputsThatCannotBeSent)
{
    Input in;
    uint32_t record[9] = {};
    EXPECT_EQ(Input::Binary(nullptr, -1, in), BRIXAPI_ERR_PARAM_TYPE);
    // A record input must be nine 4-byte words, 36 bytes; 32 is one word short.
    EXPECT_EQ(Input::Record(record, 32, in), BRIXAPI_ERR_PARAM_TYPE);
    EXPECT_EQ(Input::Wide(u"\xd800", in), BRIXAPI_ERR_PARAM_TYPE); // unpaired surrogate
    EXPECT_EQ(Input::File(-1, in), BRIXAPI_ERR_LSEEK);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    EXPECT_EQ(Input::File(pipe_fds[0], in), BRIXAPI_ERR_LSEEK); // a pipe has no size
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    // Types 9 and 10 stand for the contexts taken from a response header, so they are outputs and
    // no inputs. The record type 11 is left out of this list because it can be sent.
    for (uint8_t type : {0, 9, 10, 12, 255})
        EXPECT_FALSE(ValidInputType(type)) << int(type);
}

TEST(Wire, SendFailsWhenTheChannelOrTheFileFails)
{
    Input in;
    Input::String("ab", in);
    Header h;
    h.packet_length = PacketLength("Fn", {&in, 1});
    MemChannel broken;
    // Header and input are valid here, so the failure can come from the channel alone.
    broken.fail_writes_ = true;
    EXPECT_FALSE(SendRequest(broken, h, "Fn", {&in, 1}));

    // A file that shrank after it was measured gives fewer bytes than announced.
    Scratch scratch;
    const std::string path = scratch("f");
    std::ofstream(path) << "abcdef";
    const int fd = open(path.c_str(), O_RDWR);
    Input file;
    ASSERT_EQ(Input::File(fd, file), BRIXAPI_OK);
    // Must come after Input::File, which measured 6 bytes. The request still announces 6 while the
    // file can now give 2.
    ASSERT_EQ(ftruncate(fd, 2), 0);
    h.packet_length = PacketLength("Fn", {&file, 1});
    MemChannel ch;
    // Reporting success here would leave the receiver waiting for four bytes, or taking them from
    // the next message.
    EXPECT_FALSE(SendRequest(ch, h, "Fn", {&file, 1}));
    close(fd);
}

TEST(Wire, AcknowledgementPingAndGreeting)
{
    // The nine bytes are a code, a length and an error. The length has to be 9, and then either
    // code 255 or error 0 is enough to accept.
    const struct {
        const char* bytes;
        bool accepted;
    } acks[] = {
        {"ff 00000009 00000000", true},
        {"ff 00000009 00000005", true},  // code 255 accepts whatever the error
        {"00 00000009 00000000", true},  // no error accepts whatever the code
        {"00 00000009 00000001", false},
        {"ff 00000008 00000000", false}, // wrong length
        {"ff 00000009 0000", false},     // short
    };
    for (const auto& a : acks) {
        MemChannel ch(Hex(a.bytes));
        EXPECT_EQ(ReadAck(ch), a.accepted) << a.bytes;
    }

    MemChannel ping;
    ASSERT_TRUE(SendPing(ping, 0x0a0b0c0d, Raw("b1b2b3b4"), kPingSend));
    // The operation is written most significant byte first and the context raw, then a two-byte
    // command. The second byte, 0c, is the size of the whole ping, 12.
    EXPECT_EQ(ToHex(ping.written()), "000c0a0b0c0db1b2b3b40001");

    // These have the same shape as an acknowledgement, but the last number tells readiness: 1 is
    // ready and any other value tried here is not yet. A wrong length or a short answer gives -1,
    // so that it is not polled again as "not ready".
    const struct {
        const char* bytes;
        int ready;
    } answers[] = {
        {"ff 00000009 00000001", 1},
        {"ff 00000009 00000000", 0},
        {"ff 00000009 00000002", 0},
        {"ff 00000010 00000001", -1},
        {"ff 0000", -1},
    };
    for (const auto& a : answers) {
        MemChannel ch(Hex(a.bytes));
        EXPECT_EQ(ReadPingAnswer(ch), a.ready) << a.bytes;
    }

    // A greeting is twelve bytes, with the version and the flags in the first two words, most
    // significant byte first.
    MemChannel hello(Hex("00050001 00000040 00000000"));
    Greeting g;
    ASSERT_TRUE(ReadGreeting(hello, g));
    EXPECT_EQ(g.version, 0x50001u);
    EXPECT_EQ(g.flags, 0x40u);
    MemChannel short_hello(Hex("00050001 0000"));
    EXPECT_FALSE(ReadGreeting(short_hello, g));
}

// One output read from a response body (after the header).
struct Read {
    Response resp;
    // Starts at a value other than 0, so a result that was not filled in cannot pass for success.
    int result = -1;
    bool answered = false;
    Bytes rest; // what the channel held after the read
};

Read ReadOne(const Bytes& response, const Output& out, uint32_t op = 7)
{
    // The marker is a record of its own, so a codec that throws away the rest of the response's
    // record still has to stop in front of it.
    MemChannel ch(std::vector<Bytes>{response, kMarker});
    Read r;
    r.resp = ReadResponse(ch, op, {&out, 1});
    r.answered = OutcomeOf(r.resp, &r.result) == Outcome::kAnswered;
    r.rest = ch.Rest();
    return r;
}

TEST(Wire, NumberOutputsNeedTheirWidth)
{
    // The width of the block decides, not its type: type 4 accepts a one-byte block of type 6 but
    // refuses a two-byte block of type 4.
    const struct {
        uint8_t type;
        const char* block;
        bool accepted;
        int64_t value;
    } cases[] = {
        {4, "02 04 00000001 fe", true, 0xfe},
        {4, "02 06 00000001 7f", true, 0x7f}, // another type of the right width
        {4, "02 04 00000002 0102", false, 0},  // the type's own code, wrong width
        {5, "02 05 00000002 fffe", true, 0xfffe},
        {5, "02 05 00000001 01", false, 0},
        {6, "02 06 00000004 fffffffe", true, -2},
        {6, "02 06 00000008 0000000000000001", false, 0},
        {7, "02 07 00000008 8000000000000001", true, INT64_MIN + 1},
        {7, "02 07 00000004 00000001", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        // Wider than most of the outputs and zeroed, so bytes written beyond the output's own
        // width would change the value.
        int64_t value = 0;
        const Read r = ReadOne(ResponseBytes(std::string(kOk) + c.block), {c.type, &value, nullptr});
        EXPECT_EQ(r.answered, c.accepted);
        EXPECT_EQ(r.resp.complete, c.accepted);
        // For type 6 the value -2 is stored as fe ff ff ff in the low half, so the 64-bit variable
        // reads 4294967294 and not -2.
        int64_t expected = c.value;
        if (!c.accepted)
            expected = 0;
        else if (c.type == 6)
            expected = static_cast<int64_t>(static_cast<uint32_t>(c.value)); // only 4 bytes were written
        EXPECT_EQ(value, expected);
        EXPECT_EQ(r.rest, kMarker); // the packet was read or discarded to its end
    }
}

TEST(Wire, TextAndBinaryOutputs)
{
    // An address that is compared but not dereferenced. It tells an output that was set to null
    // from one that was left alone.
    void* sentinel = reinterpret_cast<void*>(0x1);
    // Binary wants a block of type 1, and both string kinds want type 2. An empty string sets the
    // pointer to null while an empty wide string leaves it. Text that is not UTF-8 counts as
    // answered, with an error as result, because the packet itself was complete.
    const struct {
        const char* name;
        uint8_t type;
        const char* block;
        bool answered;
        int result;
        Bytes buffer; // expected buffer contents; empty: no buffer
        bool unchanged; // the caller's pointer kept its value
        int length;
    } cases[] = {
        {"binary", 1, "02 01 00000003 010203", true, 0, Hex("0102030000"), false, 3},
        {"empty binary", 1, "02 01 00000000", true, 0, {}, false, 0},
        {"binary of type 2", 1, "02 02 00000001 01", false, 0, {}, true, -1},
        {"string", 2, "02 02 00000002 6869", true, 0, Hex("68690000"), false, -1},
        {"empty string", 2, "02 02 00000000", true, 0, {}, false, -1},
        {"string of type 1", 2, "02 01 00000001 68", false, 0, {}, true, -1},
        {"wide", 3, "02 02 00000003 7ac3b3", true, 0, Hex("7a00f3000000"), false, -1},
        {"empty wide", 3, "02 02 00000000", true, 0, {}, true, -1},
        {"wide not UTF-8", 3, "02 02 00000002 c328", true, BRIXAPI_ERR_UTF8, {}, true, -1},
        {"longer than the packet", 2, "02 02 00000009 6869", false, 0, {}, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* ptr = sentinel;
        int length = -1;
        const Read r = ReadOne(ResponseBytes(std::string(kOk) + c.block), {c.type, &ptr, &length});
        EXPECT_EQ(r.answered, c.answered);
        if (c.answered) {
            EXPECT_EQ(r.result, c.result);
        }
        EXPECT_EQ(r.rest, kMarker);
        // Nothing was handed over in these rows, so there is no buffer to compare or free.
        if (c.unchanged) {
            EXPECT_EQ(ptr, sentinel);
            continue;
        }
        if (c.type == 1) {
            EXPECT_EQ(length, c.length);
        }
        if (c.buffer.empty()) {
            EXPECT_EQ(ptr, nullptr);
            continue;
        }
        ASSERT_NE(ptr, nullptr);
        const size_t size = kyp_rel_size(ptr);
        // Stops the test before the comparison below could read past the end of the block. The
        // expected bytes include the zeros after the value, as in 68 69 00 00 for "hi".
        ASSERT_GE(size, c.buffer.size());
        EXPECT_EQ(ToHex(Bytes(static_cast<uint8_t*>(ptr), static_cast<uint8_t*>(ptr) + c.buffer.size())),
                  ToHex(c.buffer));
        if (c.type == 3) {
            EXPECT_EQ(size, 4u * 3 + 2); // room for 4 bytes per UTF-8 byte and a terminator
        }
        // A buffer that the codec hands out belongs to the caller.
        kyp_rel_free(ptr);
    }
}

TEST(Wire, RecordFileAndContextOutputs)
{
    int32_t words[9] = {};
    int length = -1;
    std::string body = std::string(kOk) + "02 0b 00000024";
    // Works because i has one digit: seven zeros and the digit make one 4-byte word.
    for (int i = 1; i <= 9; ++i)
        body += " 0000000" + std::to_string(i);
    Read r = ReadOne(ResponseBytes(body), {11, words, &length});
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(length, 36);
    // The words arrive most significant byte first and are stored as host integers.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(words[i], i + 1);

    // The 80 digits are exactly the 40 bytes announced, so the first packet is well formed and it
    // is the record size that gets it refused.
    const std::string bad_records[] = {
        "02 0b 00000028" + std::string(80, '0'), // longer than nine words
        "02 06 00000004 00000001",               // not a record
    };
    for (const std::string& bad : bad_records)
        EXPECT_FALSE(ReadOne(ResponseBytes(kOk + bad), {11, words, &length}).answered) << bad;

    Scratch scratch;
    for (const char* block : {"02 08 00000004 61626364", "02 08 00000000"}) {
        const std::string path = scratch("out.bin");
        // The earlier contents are longer than what is sent, so any that survived would show. The
        // empty output has to leave an empty file.
        std::ofstream(path) << "old contents";
        // For type 8 the output address is the path itself, not a place to store a value.
        r = ReadOne(ResponseBytes(std::string(kOk) + block), {8, const_cast<char*>(path.c_str()), nullptr});
        EXPECT_TRUE(r.answered) << block;
        const Bytes sent = Hex(block);
        // Skips the code, the type and the 4-byte length, six bytes in all, to get at the value.
        EXPECT_EQ(ToHex(ReadBytes(path)), ToHex(Bytes(sent.begin() + 6, sent.end())));
    }
    // A file output over the bound fails the read before the file is opened,
    // whatever the packet announces.
    const std::string kept = scratch("kept.bin");
    std::ofstream(kept) << "old contents";
    const uint32_t over = kMaxFileOutput + 1;
    char block[32];
    std::snprintf(block, sizeof block, "02 08 %08x 61626364", over);
    // The packet length is made to agree with the block: 23 for the header, 10 for the result, 6
    // for the block header and the file size. A mismatch of lengths therefore cannot be the reason
    // for the refusal.
    r = ReadOne(ResponseBytes(std::string(kOk) + block, 1, 7, 23 + 10 + 6 + static_cast<long>(over)),
                {8, const_cast<char*>(kept.c_str()), nullptr});
    EXPECT_FALSE(r.answered);
    const Bytes left = ReadBytes(kept);
    EXPECT_EQ(std::string(left.begin(), left.end()), "old contents");

    uint32_t user = 0, sess = 0;
    // Both contexts are taken from the response header, so the read completes with no parameter
    // block in the body.
    const Output outs[] = {{9, &user, nullptr}, {10, &sess, nullptr}};
    MemChannel ch(ResponseBytes(kOk, 0));
    const Response resp = ReadResponse(ch, 7, outs);
    EXPECT_TRUE(resp.complete);
    EXPECT_EQ(user, Raw("a1a2a3a4"));
    EXPECT_EQ(sess, Raw("b1b2b3b4"));
}

TEST(Wire, NullOutputAddressesAreTolerated)
{
    const Output outs[] = {{6, nullptr, nullptr}, {1, nullptr, nullptr}, {3, nullptr, nullptr},
                           {8, nullptr, nullptr}, {11, nullptr, nullptr}, {9, nullptr, nullptr}};
    // Five blocks serve the first five outputs in order, and type 9 is served from the header. The
    // header announces one parameter, so the announced count need not match the number of blocks.
    MemChannel ch(ResponseBytes(std::string(kOk) + "02 06 00000004 00000001  02 01 00000002 0102"
                                                    "02 02 00000001 41  02 08 00000001 42  02 0b 00000004 00000001"));
    const Response resp = ReadResponse(ch, 7, outs);
    EXPECT_TRUE(resp.complete);
    // Values without an address are still read off the channel; otherwise the next block would be
    // read from the wrong place.
    EXPECT_TRUE(ch.Rest().empty());
}

TEST(Wire, ResponsesThatFailAndTheirOutcome)
{
    int32_t value = 0;
    const Output out{6, &value, nullptr};
    // A nonzero result counts as an answer even if the outputs are missing or broken: 0x36 gives
    // 54 and 0x26 gives 38. With result 0 the outputs must be complete, and a response for
    // operation 8 is no answer to operation 7 whatever its result.
    const struct {
        const char* name;
        Bytes response;
        bool answered;
        int result;
    } cases[] = {
        {"plain", ResponseBytes(std::string(kOk) + "02 06 00000004 00000005"), true, 0},
        {"long result block", ResponseBytes("03 00 0000000e 00000000 deadbeef 02 06 00000004 00000005"), true, 0},
        {"result block too short", ResponseBytes("03 00 00000009 00000000 02 06 00000004 00000005"), false, 0},
        {"result block code", ResponseBytes("04 00 0000000a 00000000 02 06 00000004 00000005"), false, 0},
        {"refusal without outputs", ResponseBytes("03 00 0000000a 00000036", 0), true, 54},
        {"no parameters announced", ResponseBytes(std::string(kOk) + "02 06 00000004 00000005", 0), false, 0},
        {"packet longer than its blocks",
         ResponseBytes(std::string(kOk) + "02 06 00000004 00000005 ffff"), false, 0},
        {"refusal with an incomplete packet",
         ResponseBytes("03 00 0000000a 00000026 02 06 00000002 0000", 1), true, 38},
        {"another operation", ResponseBytes(std::string(kOk) + "02 06 00000004 00000005", 1, 8), false, 0},
        {"another operation's refusal", ResponseBytes("03 00 0000000a 00000036", 0, 8), false, 0},
        {"packet shorter than its header", ResponseBytes("", 0, 7, 5), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        value = 0;
        const Read r = ReadOne(c.response, out);
        EXPECT_EQ(r.answered, c.answered);
        if (c.answered) {
            EXPECT_EQ(r.result, c.result);
        }
        // The output is checked on success alone, as a refusal brings no value.
        if (c.answered && c.result == 0) {
            EXPECT_EQ(value, 5);
        }
        // Whatever happened, the channel stands at the next message.
        EXPECT_EQ(ToHex(r.rest), ToHex(kMarker));
    }
}

TEST(Wire, ResponseRecordsAsTheyCome)
{
    // The packet has 23 + 10 + 10 = 43 bytes. The cut at 5 falls inside the header, and the cut at
    // 30 falls one byte into the result number, which starts at 29.
    const Bytes resp = ResponseBytes(std::string(kOk) + "02 06 00000004 00000005");
    int32_t value = 0;
    const Output out{6, &value, nullptr};
    // A header split over records, and a value split from its block header.
    MemChannel split({Bytes(resp.begin(), resp.begin() + 5), Bytes(resp.begin() + 5, resp.begin() + 30),
                      Bytes(resp.begin() + 30, resp.end()), kMarker});
    EXPECT_TRUE(ReadResponse(split, 7, {&out, 1}).complete);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(split.Rest(), kMarker);
    // Bytes past the packet in the packet's own record are not taken for the next message.
    value = 0;
    // The two extra bytes share a record with the packet. If they stayed on the channel, the next
    // header would start with ffff.
    MemChannel trailing({Cat({resp, Hex("ffff")}), kMarker});
    EXPECT_TRUE(ReadResponse(trailing, 7, {&out, 1}).complete);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(trailing.Rest(), kMarker);
}

// Scripted server side of a whole exchange.
struct ExchangeCase {
    const char* name;
    bool polling;
    // A budget of 0 still allows one readiness question, as the row that is ready at once shows.
    long budget;
    // The server's side in the order it is read: the acknowledgement, the readiness answers when
    // polling, then the response.
    Bytes script;
    int rc;
    int result;
};

TEST(Wire, BlockingAndPollingExchanges)
{
    const Bytes ack = Hex("ff 00000009 00000000");
    // The same bytes as the acknowledgement; the place in the exchange decides how they are
    // understood.
    const Bytes not_ready = Hex("ff 00000009 00000000");
    const Bytes ready = Hex("ff 00000009 00000001");
    // Operation 3 has to match the call below, and 0x2a is the 42 expected as value.
    const Bytes resp = ResponseBytes("03 00 0000000a 00000000 02 06 00000004 0000002a", 1, 3);
    const ExchangeCase cases[] = {
        {"blocking", false, 0, Cat({ack, resp}), BRIXAPI_OK, 0},
        {"blocking, refused request", false, 0, Cat({Hex("00 00000009 00000001"), resp}), BRIXAPI_ERR_SEND, 0},
        {"blocking, no response", false, 0, ack, BRIXAPI_ERR_RECV, 0},
        {"polling", true, 5, Cat({ack, not_ready, not_ready, ready, resp}), BRIXAPI_OK, 0},
        {"polling, ready at once with no time at all", true, 0, Cat({ack, ready, resp}), BRIXAPI_OK, 0},
        {"polling, never ready", true, 3, Cat({ack, not_ready, not_ready, not_ready, not_ready}), BRIXAPI_ERR_RECV,
         0},
        {"polling, bad answer", true, 3, Cat({ack, Hex("ff 00000007 00000001")}), BRIXAPI_ERR_RECV, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole script is one record, so the acknowledgement and the ping answers must be read
        // to their exact length. Throwing away the rest of the record there would lose the
        // response.
        MemChannel ch(c.script);
        Input in;
        Input::Number(4, 1, in);
        int32_t value = 0;
        const Output out{6, &value, nullptr};
        Call call;
        call.operation_id = 3;
        call.user_ctx = Raw("a1a2a3a4");
        call.sess_ctx = Raw("b1b2b3b4");
        call.name = "F";
        call.inputs = {&in, 1};
        call.outputs = {&out, 1};
        int result = -1;
        EXPECT_EQ(Exchange(ch, call, c.polling, c.budget, nullptr, &result), c.rc);
        if (c.rc == BRIXAPI_OK) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(value, 42);
        }
        if (c.polling && c.rc == BRIXAPI_OK) {
            // The request, one readiness ping per answer, then the ping asking for the result.
            const Bytes& w = ch.written();
            // The header, a name block for the one letter of "F", and a parameter block with a
            // one-byte number: 37 bytes.
            const size_t request = 23 + 6 + 1 + 6 + 1;
            // Each answer is 9 bytes. The "polling" row has three, so 3 readiness pings and one
            // final ping follow the request, 37 + 12 * 4 = 85 bytes.
            const size_t pings = (c.script.size() - ack.size() - resp.size()) / 9;
            ASSERT_EQ(w.size(), request + 12 * (pings + 1));
            // The last two bytes are the command: 1 asks for the result, and 0 in the ping before
            // it asks whether the result is ready.
            EXPECT_EQ(ToHex(Bytes(w.end() - 12, w.end())), "000c00000003b1b2b3b40001");
            EXPECT_EQ(ToHex(Bytes(w.end() - 24, w.end() - 12)), "000c00000003b1b2b3b40000");
        }
    }
}

} // namespace

namespace {

TEST(Wire, OneLockForTheProcess)
{
    // Fetched before this test creates a connection, so the lock does not depend on one being
    // open.
    kyp_mutex_t* lock = WireMutex();
    ASSERT_NE(lock, nullptr);
    brixapi_t* a = nullptr;
    brixapi_t* b = nullptr;
    ASSERT_EQ(brixapi_new(&a), BRIXAPI_OK);
    ASSERT_EQ(brixapi_new(&b), BRIXAPI_OK);
    EXPECT_EQ(brixapi_free(&a), BRIXAPI_OK);
    // Freeing one connection leaves the lock to the others.
    EXPECT_EQ(WireMutex(), lock);
    // Locking shows that the mutex still works after a connection was freed, not merely that its
    // address is unchanged.
    EXPECT_EQ(kyp_mutex_lock(lock), KYP_OK);
    EXPECT_EQ(kyp_mutex_unlock(lock), KYP_OK);
    EXPECT_EQ(brixapi_free(&b), BRIXAPI_OK);
    EXPECT_EQ(WireMutex(), lock);
}

} // namespace
