/*
 * Builds typed values from native ones and reads them back, gives two ready answers to a call, and
 * maps faults to names and back. Numbers are kept in Value::bytes as big-endian bytes through the
 * wire helpers, so a value already has its wire form when a response is put together. The type
 * decides how those bytes are read again, above all whether they carry a sign.
 */
#include "gateway/gateway.h"

#include "wire.h"

#include <array>
#include <utility>

namespace gateway {

namespace {

Value Make(Type type, std::string_view data)
{
    return {type, {data.begin(), data.end()}};
}

// Keeps the low width bytes, highest first: 258 as a U16 becomes 01 02.
Value Encoded(Type type, uint64_t v, size_t width)
{
    Value value{type, {}};
    wire::PutBE(value.bytes, v, width);
    return value;
}

// Searched in both directions, so each fault and each name should appear once. The size is fixed:
// another entry needs a larger count, and a missing one would leave an entry with an empty name.
constexpr std::array<std::pair<Fault, std::string_view>, 18> kFaultNames{{
    {Fault::ShortGreeting, "short-greeting"},
    {Fault::ServerFlag40, "flag-0x40"},
    {Fault::OldVersion, "old-version"},
    {Fault::OtherCertificate, "other-certificate"},
    {Fault::SilentAccept, "silent-accept"},
    {Fault::NoGreeting, "no-greeting"},
    {Fault::SplitWrites, "split-writes"},
    {Fault::FingerprintMismatch, "fingerprint-mismatch"},
    {Fault::BadServerSignature, "bad-server-signature"},
    {Fault::WrongChallengeSize, "wrong-challenge-size"},
    {Fault::DelayedResult, "delayed-result"},
    {Fault::DropMidRequest, "drop-mid-request"},
    {Fault::WrongPacketLength, "wrong-packet-length"},
    {Fault::WrongOperation, "wrong-operation"},
    {Fault::WrongOutputType, "wrong-output-type"},
    {Fault::WrongOutputWidth, "wrong-output-width"},
    {Fault::InvalidUtf8, "invalid-utf8"},
    {Fault::NoAnswer, "no-answer"},
}};

} // namespace

// WString goes out under String's code, so a receiver cannot tell the two apart by type.
uint8_t WireType(Type type)
{
    return type == Type::WString ? static_cast<uint8_t>(Type::String) : static_cast<uint8_t>(type);
}

Value Value::Binary(std::span<const uint8_t> data)
{
    return {Type::Binary, {data.begin(), data.end()}};
}

Value Value::Binary(std::string_view data)
{
    return Make(Type::Binary, data);
}

Value Value::String(std::string_view text)
{
    return Make(Type::String, text);
}

Value Value::WString(std::string_view utf8)
{
    return Make(Type::WString, utf8);
}

Value Value::File(std::string_view content)
{
    return Make(Type::File, content);
}

Value Value::U8(uint8_t v)
{
    return Encoded(Type::U8, v, 1);
}

Value Value::U16(uint16_t v)
{
    return Encoded(Type::U16, v, 2);
}

Value Value::I32(int32_t v)
{
    return Encoded(Type::I32, static_cast<uint32_t>(v), 4);
}

Value Value::I64(int64_t v)
{
    return Encoded(Type::I64, static_cast<uint64_t>(v), 8);
}

// Nine words of four bytes each, 36 bytes in all, in the order Words reads them.
Value Value::Record(const std::array<int32_t, 9>& words)
{
    Value value{Type::Record, {}};
    for (int32_t w : words)
        wire::PutBE(value.bytes, static_cast<uint32_t>(w), 4);
    return value;
}

int64_t Value::Number() const
{
    // No bytes read as 0, and of a value longer than eight bytes only the first eight count.
    const uint64_t v = bytes.empty() ? 0 : wire::GetBE(bytes.data(), bytes.size() > 8 ? 8 : bytes.size());
    switch (type) {
    case Type::I32:
        // The narrowing restores the sign: FF FF FF FE is read as 4294967294 and becomes -2. An
        // I64 fills all 64 bits, so the plain cast below is enough for it.
        return static_cast<int32_t>(static_cast<uint32_t>(v));
    default:
        return static_cast<int64_t>(v);
    }
}

// Words that the bytes do not fully cover stay 0: ten bytes give two words, and the last two bytes
// are ignored.
std::array<int32_t, 9> Value::Words() const
{
    std::array<int32_t, 9> words{};
    for (size_t i = 0; i < words.size() && (i + 1) * 4 <= bytes.size(); ++i)
        words[i] = static_cast<int32_t>(static_cast<uint32_t>(wire::GetBE(bytes.data() + i * 4, 4)));
    return words;
}

Reply Echo(const Call& call)
{
    return {kOk, call.inputs, true};
}

// The first input is the length wanted for the whole response, not for the value; a call without
// inputs makes at() throw.
Reply AnswerOfLength(const Call& call)
{
    // Header, result block, and the header of the one output block, as wire::Response writes them.
    // Asked for 100 bytes, the value gets 100 - 39 = 61.
    const size_t framing = 23 + 10 + 6;
    // A length below the framing's, a negative one too, gets the smallest answer.
    const int64_t asked = call.inputs.at(0).Number();
    const size_t length = asked > 0 ? static_cast<size_t>(asked) : 0;
    // The value made in place: a large answer is not copied on its way out.
    return {kOk, {Value{Type::Binary, std::vector<uint8_t>(length > framing ? length - framing : 0, 'x')}}, true};
}

// A fault not in the table gives an empty name.
std::string_view FaultName(Fault fault)
{
    for (const auto& [f, name] : kFaultNames)
        if (f == fault)
            return name;
    return {};
}

// The match is exact, including case.
std::optional<Fault> FaultByName(std::string_view name)
{
    for (const auto& [f, n] : kFaultNames)
        if (n == name)
            return f;
    return std::nullopt;
}

} // namespace gateway
