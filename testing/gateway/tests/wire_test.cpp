// Greeting, requests, acknowledgements and responses byte by byte.
#include "raw_client.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using namespace raw;
using gateway::Type;
using gateway::Value;

namespace {

TEST(Greeting, IsThreeBigEndianWords)
{
    // Each word is four bytes, most significant first, so version 0x00050102 must arrive as 0, 5,
    // 1, 2. The first and third words have four different bytes each, so a wrong byte order shows.
    gateway::Config config;
    config.version = 0x00050102;
    config.flags = 0x10;
    config.third_word = 0x0A0B0C0D;
    auto gw = StartGateway(config);
    Client c;
    ASSERT_TRUE(c.Connect(gw->Port()));
    EXPECT_EQ(c.Greeting(), (Bytes{0, 5, 1, 2, 0, 0, 0, 0x10, 0x0A, 0x0B, 0x0C, 0x0D}));
}

// The gateway demands a terminal certificate of its CA.
TEST(Greeting, NotSentWithoutATrustedTerminalCertificate)
{
    auto gw = StartGateway();
    for (const auto& [cert, key] : {std::pair{kNoCertificate, std::string()},
                                    std::pair{Pki().other_server_cert, Pki().other_server_key}}) {
        Client c;
        // The result is not checked: under TLS 1.3 a client can finish its handshake before the
        // server has judged its certificate. Only the missing greeting tells that it was refused.
        c.Connect(gw->Port(), true, cert, key);
        EXPECT_TRUE(c.Greeting().empty()) << cert;
    }
}

// Each input type as the client sends it, and what the handler gets.
struct InputCase {
    const char* what;
    Block block;
    Value decoded;
    // Compared with Number() only when not 0, so rows without a numeric value leave it 0.
    int64_t number;
};

// The binary row states its length of 3 because its first byte is NUL, which would otherwise end
// the literal at once. 0xAB and 0xBEEF have their top bit set, so a decoder that sign-extended
// them would fail, while -2 must stay negative when widened to 64 bits.
const InputCase kInputs[] = {
    {"binary", Bin(std::string_view("\x00\x01\xFF", 3)), Value::Binary(std::string_view("\x00\x01\xFF", 3)), 0},
    {"empty binary", Bin(""), Value::Binary(""), 0},
    {"string", Str("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87"), Value::String("zażółć"), 0},
    {"empty string", Str(""), Value::String(""), 0},
    {"uint8", U8(0xAB), Value::U8(0xAB), 0xAB},
    {"uint16", U16(0xBEEF), Value::U16(0xBEEF), 0xBEEF},
    {"int32", I32(-2), Value::I32(-2), -2},
    {"int64", I64(LLONG_MIN + 1), Value::I64(LLONG_MIN + 1), LLONG_MIN + 1},
    {"file", File("file\ncontent"), Value::File("file\ncontent"), 0},
    {"record", Rec({1, 2, 3, 4, 5, 6, 7, 8, -1}), Value::Record({1, 2, 3, 4, 5, 6, 7, 8, -1}), 0},
};

TEST(Request, EveryInputTypeIsAcknowledgedDecodedAndEchoed)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    Request req{"Echo", {}, c.NextOperation(), c.user, c.session};
    // All types share one request, so a block read at the wrong length would also spoil those
    // after it.
    for (const auto& in : kInputs)
        req.inputs.push_back(in.block);
    const Bytes sent = Encode(req);
    ASSERT_TRUE(c.Write(sent));
    // The nine bytes of the acknowledgement come first on the same stream; left unread, they would
    // be taken for the start of the response.
    EXPECT_EQ(c.Read(9), AckAccepted());
    const Response r = c.ReadResponse();

    ASSERT_TRUE(r.complete);
    EXPECT_EQ(r.length, r.raw.size());
    EXPECT_EQ(r.params, std::size(kInputs));
    EXPECT_EQ(r.prog_ver, 1);
    EXPECT_EQ(r.func_ver, 1);
    EXPECT_EQ(r.operation, req.operation);
    EXPECT_EQ(Bytes(r.raw.begin() + 15, r.raw.begin() + 23), Bytes(sent.begin() + 15, sent.begin() + 23))
        << "contexts go back as they came";
    // Two code bytes, a length of 10 that counts the block's own 6-byte head, then the result 0 in
    // four bytes.
    EXPECT_EQ(r.result_block, (Bytes{3, 6, 0, 0, 0, 10, 0, 0, 0, 0}));
    EXPECT_EQ(r.outputs, req.inputs);

    // The echo alone would also match if values were passed through undecoded, so the handler's
    // view is compared too.
    const auto seen = gw->LastInputs("Echo");
    ASSERT_EQ(seen.size(), std::size(kInputs));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], kInputs[i].decoded) << kInputs[i].what;
        if (kInputs[i].number) {
            EXPECT_EQ(seen[i].Number(), kInputs[i].number) << kInputs[i].what;
        }
    }
    EXPECT_EQ(seen.back().Words()[8], -1);
}

// Handler outputs go out under their wire type; a wide string travels as a string.
TEST(Response, OutputsTravelUnderTheirWireTypes)
{
    auto gw = StartGateway();
    // In the order of the handler's values below. The wide string is expected as the UTF-8 bytes
    // of a plain string block; its literal is split before the d, a hex digit that would otherwise
    // join the \xB3 escape.
    const std::vector<Block> expected = {Bin("b"),  Str("s"),  Str("\xC5\x81\xC3\xB3" "d\xC5\xBA"), U8(7),
                                         U16(0x102), I32(-3), I64(0x0102030405060708), File("f"),
                                         Rec({0, 0, 12, 1, 0, 125, 3, 0, -1})};
    gw->On("Typed", [](const gateway::Call&) {
        return gateway::Reply{0,
                              {Value::Binary("b"), Value::String("s"), Value::WString("Łódź"), Value::U8(7),
                               Value::U16(0x102), Value::I32(-3), Value::I64(0x0102030405060708), Value::File("f"),
                               Value::Record({0, 0, 12, 1, 0, 125, 3, 0, -1})}};
    });
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    const Response r = c.Call("Typed", {}, c.user, c.session);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.outputs, expected);
}

// A call answered by AnswerOfLength gets a response of the length it asks
// for, or the smallest there is (an empty value) when it asks for less.
TEST(Response, AnAnswerOfLengthIsThatLongOrTheSmallestThereIs)
{
    auto gw = StartGateway();
    gw->On("Length", AnswerOfLength);
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    // The smallest response is 39 bytes: 23 of header, 10 of result block and 6 for the head of an
    // empty value. Asking for 40 thus leaves one byte of value, while 38, 0 and -1 all end at 39.
    const struct {
        int32_t asked;
        size_t length;
    } cases[] = {{1000, 1000}, {40, 40}, {39, 39}, {38, 39}, {0, 39}, {-1, 39}};
    for (const auto& test : cases) {
        const Response r = c.Call("Length", {I32(test.asked)}, c.user, c.session);
        EXPECT_EQ(r.result, 0u) << test.asked;
        EXPECT_TRUE(r.complete) << test.asked;
        EXPECT_EQ(r.raw.size(), test.length) << test.asked;
    }
}

// What the gateway answers to calls it cannot run.
struct RefusalCase {
    const char* what;
    // Spoils a valid Echo request; it gets the logged-in client so that a wrong context can be
    // made from the real one.
    std::function<void(Request&, const Client&)> change;
    uint32_t result;
};

// A context of 0 and one that is not known have results of their own: 15 and 14 for the user, 17
// and 16 for the session. Input faults give 38, among them a record of 32 bytes where nine int32
// words need 36.
const RefusalCase kRefusals[] = {
    {"unknown function", [](Request& r, const Client&) { r.name = "NoSuchFunction"; }, 37},
    {"function version 2", [](Request& r, const Client&) { r.func_ver = 2; }, 37},
    {"program version 0", [](Request& r, const Client&) { r.prog_ver = 0; }, 37},
    {"no user context", [](Request& r, const Client&) { r.user = 0; }, 15},
    {"unknown user context", [](Request& r, const Client& c) { r.user = c.user ^ 1; }, 14},
    {"no session context", [](Request& r, const Client&) { r.session = 0; }, 17},
    {"unknown session context", [](Request& r, const Client& c) { r.session = c.session ^ 1; }, 16},
    {"user context as input", [](Request& r, const Client&) { r.inputs = {{9, {0, 0, 0, 1}}}; }, 38},
    {"uint16 of three bytes", [](Request& r, const Client&) { r.inputs = {{5, {0, 0, 1}}}; }, 38},
    {"record of 32 bytes", [](Request& r, const Client&) { r.inputs = {{11, Bytes(32)}}; }, 38},
    {"string where int32 is expected", [](Request& r, const Client&) { r.name = "Typed"; r.inputs = {Str("1")}; }, 38},
    {"one input too many", [](Request& r, const Client&) { r.name = "Typed"; r.inputs = {I32(1), I32(2)}; }, 38},
    {"handler output off its signature", [](Request& r, const Client&) { r.name = "Typed"; r.inputs = {I32(-1)}; }, 39},
    {"handler refuses", [](Request& r, const Client&) { r.name = "Typed"; r.inputs = {I32(54)}; }, 54},
};

TEST(Response, RefusalsCarryTheirResultAndNoOutputs)
{
    auto gw = StartGateway();
    // Inputs off this signature are refused with 38, outputs off it with 39.
    gw->Expect({"Typed", {Type::I32}, {Type::WString}});
    gw->On("Typed", [](const gateway::Call& call) {
        // An input of -1 becomes 0xFFFFFFFF here and picks the output of the wrong type; another
        // number becomes the result itself, so 54 comes back as 54 and its "x" must be dropped.
        const auto n = static_cast<uint32_t>(call.inputs[0].Number());
        if (n == 0xFFFFFFFF)
            return gateway::Reply{0, {Value::I32(1)}};
        return gateway::Reply{n, {Value::WString("x")}};
    });
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    // Shows that the handler's output does travel with result 0, so the empty outputs below come
    // from the refusals.
    EXPECT_EQ(c.Call("Typed", {I32(0)}, c.user, c.session).outputs, (std::vector<Block>{Str("x")}));
    for (const auto& test : kRefusals) {
        Request req{"Echo", {U8(1)}, 0, c.user, c.session};
        test.change(req, c);
        const Response r = c.Call(req);
        EXPECT_TRUE(r.complete) << test.what;
        EXPECT_EQ(r.result, test.result) << test.what;
        EXPECT_EQ(r.params, 0) << test.what;
        // 23 bytes of header and the 10 of the result block, nothing after them.
        EXPECT_EQ(r.length, 33u) << test.what;
    }
}

// Requests whose blocks do not frame the packet get a refusing
// acknowledgement; the connection goes on.
struct MalformedCase {
    const char* what;
    std::function<void(Bytes&)> change;
};

// Writes the packet's whole size into bytes 7 to 10, big-endian. Rows that add a byte call it
// last, so that the byte counts as part of this packet and not as the start of the next.
void SetLength(Bytes& b)
{
    Bytes len;
    PutBE(len, b.size(), 4);
    std::copy(len.begin(), len.end(), b.begin() + 7);
}

// The Echo request is 40 bytes: the header, the function block at 23 (6 of head, 4 of name) and
// the uint8 block of 7 at 33. Byte 4 counts the parameters. In the last row the block claims 9
// bytes, but with the added one only 8 are left.
const MalformedCase kMalformed[] = {
    {"function block code 2", [](Bytes& b) { b[23] = 2; }},
    {"parameter block code 1", [](Bytes& b) { b[23 + 6 + 4] = 1; }},
    {"more parameters announced than sent", [](Bytes& b) { b[4] = 2; }},
    {"a byte after the last block", [](Bytes& b) { b.push_back(0); SetLength(b); }},
    {"block longer than the packet", [](Bytes& b) { b[23 + 6 + 4 + 5] = 9; b.push_back(0); SetLength(b); }},
};

TEST(Request, MalformedRequestsAreRefusedInTheAcknowledgement)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    for (const auto& test : kMalformed) {
        Bytes req = Encode({"Echo", {U8(1)}, c.NextOperation(), c.user, c.session});
        test.change(req);
        ASSERT_TRUE(c.Write(req));
        EXPECT_EQ(c.Read(9), (Bytes{0, 0, 0, 0, 9, 0, 0, 0, 34})) << test.what;
        // A good call on the same connection proves that the gateway consumed exactly the refused
        // packet and reads on at the right byte.
        EXPECT_EQ(c.Call("Echo", {U8(2)}, c.user, c.session).outputs, (std::vector<Block>{U8(2)})) << test.what;
    }
    // One call for each good request above, so no malformed one reached the handler.
    EXPECT_EQ(gw->Calls("Echo"), static_cast<int>(std::size(kMalformed)));
}

TEST(Request, ImpossibleLengthClosesTheConnection)
{
    gateway::Config config;
    config.max_packet = 1000;
    auto gw = StartGateway(config);
    // 28 is one byte short of the header and a bare block head (23 + 6), and 1001 is one over
    // max_packet. Each length needs a new client because the connection does not outlive the
    // refusal.
    for (uint32_t length : {28u, 1001u}) {
        Client c;
        ASSERT_TRUE(c.Ready(gw->Port()));
        // The header alone: the gateway reads no further.
        Bytes req = Encode({"Echo", {}, c.NextOperation(), c.user, c.session});
        req.resize(23);
        Bytes len;
        PutBE(len, length, 4);
        std::copy(len.begin(), len.end(), req.begin() + 7);
        ASSERT_TRUE(c.Write(req));
        EXPECT_EQ(c.Read(9), (Bytes{0, 0, 0, 0, 9, 0, 0, 0, 34})) << length;
        // Read gives fewer bytes than asked only at the connection's end, so an empty result means
        // it was closed after the acknowledgement.
        EXPECT_TRUE(c.Read(1).empty()) << length;
    }
}

} // namespace
