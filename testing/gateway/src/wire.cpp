/*
 * Turns messages into bytes and back, with numbers in big-endian order. A request or response is a
 * header followed by blocks, each a code, a type, a four-byte length and the value. For a request,
 * ParseHeader gives the parameter count, ParseBody splits the body into views, and DecodeInputs
 * turns these into values that own their bytes. The views point into the body, so it must stay
 * unchanged between those two steps. Response builds the opposite direction and can spoil chosen
 * parts of it on request.
 */
#include "wire.h"

#include <algorithm>
#include <cstring>

namespace gateway::wire {

// Returns 0 for types without a fixed width, unknown codes included.
size_t Width(uint8_t type)
{
    switch (static_cast<Type>(type)) {
    case Type::U8:
        return 1;
    case Type::U16:
        return 2;
    case Type::I32:
        return 4;
    case Type::I64:
        return 8;
    case Type::Record:
        return kRecordSize;
    default:
        return 0;
    }
}

namespace {

// Tests a range, so the codes from U8 to I64 must hold number types only.
bool IsNumber(uint8_t type)
{
    return type >= static_cast<uint8_t>(Type::U8) && type <= static_cast<uint8_t>(Type::I64);
}

void PutBlock(Bytes& out, uint8_t code, uint8_t type, std::span<const uint8_t> value)
{
    out.push_back(code);
    out.push_back(type);
    PutBE(out, value.size(), 4);
    out.insert(out.end(), value.begin(), value.end());
}

// One output block as it goes out, with the faults that touch its type and value.
void PutOutput(Bytes& out, const Value& v, const ResponseFaults& faults)
{
    uint8_t type = WireType(v.type);
    // A copy, so that the faults below leave the caller's output as it was.
    Bytes value = v.bytes;
    if (faults.wrong_width && IsNumber(type)) {
        // The number sign-extended into twice its width.
        const bool negative = !value.empty() && (value[0] & 0x80) && type != static_cast<uint8_t>(Type::U8) &&
                              type != static_cast<uint8_t>(Type::U16);
        // Doubles the length by filling in front, which keeps the number itself: the I32 -2, FF FF
        // FF FE, becomes FF FF FF FF FF FF FF FE, while the U8 80 becomes 00 80.
        value.insert(value.begin(), value.size(), negative ? 0xFF : 0x00);
    } else if (faults.wrong_width && type == static_cast<uint8_t>(Type::Record)) {
        value.resize(kRecordSize + 4, 0);
    }
    // The byte FF occurs nowhere in valid UTF-8. WString outputs are hit too, since WireType has
    // already made them String.
    if (faults.invalid_utf8 && type == static_cast<uint8_t>(Type::String))
        value.push_back(0xFF);
    // Comes last because the faults above choose by the real type.
    if (faults.wrong_type)
        type = type == static_cast<uint8_t>(Type::Binary) ? static_cast<uint8_t>(Type::String)
                                                          : static_cast<uint8_t>(Type::Binary);
    PutBlock(out, kParamCode, type, value);
}

} // namespace

// Width may be at most 8, as a larger one would shift past the 64 bits. The loop counts down so
// that the highest byte goes first.
void PutBE(Bytes& out, uint64_t v, size_t width)
{
    for (size_t i = width; i-- > 0;)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Does not check bounds: the caller must know that width bytes can be read at p. Beyond eight
// bytes the first ones would be shifted out.
uint64_t GetBE(const uint8_t* p, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v = (v << 8) | p[i];
    return v;
}

// Reads 23 bytes from p without a check, seven single ones and four numbers of four bytes.
// PutHeader writes the same layout, so the two must change together.
Header ParseHeader(const uint8_t* p)
{
    Header h;
    h.code = p[0];
    h.res1 = p[1];
    h.res2 = p[2];
    h.res3 = p[3];
    h.params = p[4];
    h.prog_ver = p[5];
    h.func_ver = p[6];
    h.length = static_cast<uint32_t>(GetBE(p + 7, 4));
    h.operation = static_cast<uint32_t>(GetBE(p + 11, 4));
    h.user = static_cast<uint32_t>(GetBE(p + 15, 4));
    h.session = static_cast<uint32_t>(GetBE(p + 19, 4));
    return h;
}

void PutHeader(Bytes& out, const Header& h)
{
    out.insert(out.end(), {h.code, h.res1, h.res2, h.res3, h.params, h.prog_ver, h.func_ver});
    PutBE(out, h.length, 4);
    PutBE(out, h.operation, 4);
    PutBE(out, h.user, 4);
    PutBE(out, h.session, 4);
}

// Needs 12 readable bytes at p.
Ping ParsePing(const uint8_t* p)
{
    Ping ping;
    ping.code = p[0];
    ping.length = p[1];
    ping.operation = static_cast<uint32_t>(GetBE(p + 2, 4));
    ping.session = static_cast<uint32_t>(GetBE(p + 6, 4));
    ping.command = static_cast<uint16_t>(GetBE(p + 10, 2));
    return ping;
}

Bytes Greeting(uint32_t version, uint32_t flags, uint32_t third)
{
    Bytes out;
    PutBE(out, version, 4);
    PutBE(out, flags, 4);
    PutBE(out, third, 4);
    return out;
}

Bytes Ack(uint8_t code, uint32_t error)
{
    Bytes out{code};
    PutBE(out, kAckSize, 4);
    PutBE(out, error, 4);
    return out;
}

// False means a block with the wrong code, one that overruns the body, or bytes left over. The
// name and some blocks may already be filled in by then, so they count only on true.
bool ParseBody(const Header& h, std::span<const uint8_t> body, std::string* name, std::vector<Block>* blocks)
{
    size_t pos = 0;
    // Reads one block header and its value; false when it overruns the body.
    auto next = [&](uint8_t code, uint8_t* type, std::span<const uint8_t>* value) {
        // pos never passes the body's end, so the subtraction cannot wrap below zero.
        if (body.size() - pos < kBlockHeaderSize || body[pos] != code)
            return false;
        *type = body[pos + 1];
        const uint64_t len = GetBE(body.data() + pos + 2, 4);
        pos += kBlockHeaderSize;
        // Compared with what remains instead of adding len to pos, a sum that could overflow where
        // size_t has 32 bits. A length of 4 with three bytes left fails here.
        if (len > body.size() - pos)
            return false;
        *value = body.subspan(pos, static_cast<size_t>(len));
        pos += static_cast<size_t>(len);
        return true;
    };
    uint8_t type = 0;
    std::span<const uint8_t> value;
    if (!next(kFunctionCode, &type, &value))
        return false;
    name->assign(value.begin(), value.end());
    blocks->clear();
    for (int i = 0; i < h.params; ++i) {
        if (!next(kParamCode, &type, &value))
            return false;
        blocks->push_back({type, value});
    }
    // The body must end exactly with the last parameter the header announced.
    return pos == body.size();
}

// Uses up the body, which must be the one the blocks view; their views are invalid afterwards. A
// wrong width or unknown type gives false, but values still gets one entry for each block.
bool DecodeInputs(Bytes&& body, const std::vector<Block>& blocks, std::vector<Value>* values)
{
    values->clear();
    values->reserve(blocks.size());
    // The value that fills most of the body takes the body's buffer.
    auto largest = std::max_element(blocks.begin(), blocks.end(),
                                     [](const Block& a, const Block& b) { return a.value.size() < b.value.size(); });
    // Below half of the body, a copy is made instead, so a small value does not hold on to a large
    // buffer: 40 bytes of a 100-byte body are copied, 60 take the buffer over.
    if (largest != blocks.end() && largest->value.size() < body.size() / 2)
        largest = blocks.end();
    bool ok = true;
    for (auto b = blocks.begin(); b != blocks.end(); ++b) {
        switch (static_cast<Type>(b->type)) {
        case Type::Binary:
        case Type::String:
        case Type::File:
            break;
        case Type::U8:
        case Type::U16:
        case Type::I32:
        case Type::I64:
        case Type::Record:
            ok = ok && b->value.size() == Width(b->type);
            break;
        default:
            ok = false;
        }
        // The largest value stays empty for now, because moving its bytes would overwrite others
        // not yet copied.
        values->push_back(
            {static_cast<Type>(b->type), b == largest ? Bytes() : Bytes(b->value.begin(), b->value.end())});
    }
    if (largest != blocks.end()) {
        const std::span<const uint8_t> value = largest->value;
        // Source and target lie in the same buffer and may overlap, which memcpy does not allow.
        std::memmove(body.data(), value.data(), value.size());
        body.resize(value.size());
        (*values)[static_cast<size_t>(largest - blocks.begin())].bytes = std::move(body);
    }
    // Swapping with an empty vector frees the memory at once when no value took the buffer;
    // clear() would keep the capacity.
    Bytes().swap(body);
    return ok;
}

Bytes Response(const Header& request, uint32_t user, uint32_t session, uint32_t result,
               const std::vector<Value>& outputs, const ResponseFaults& faults)
{
    Bytes blocks;
    blocks.push_back(kResultCode);
    blocks.push_back(static_cast<uint8_t>(Type::I32));
    PutBE(blocks, kResultBlockSize, 4);
    PutBE(blocks, result, 4);
    // A failed result carries no outputs, whatever the caller passed.
    const size_t count = result == kOk ? outputs.size() : 0;
    for (size_t i = 0; i < count; ++i)
        PutOutput(blocks, outputs[i], faults);

    Header h;
    h.code = kRequestCode;
    h.params = static_cast<uint8_t>(count);
    h.prog_ver = request.prog_ver;
    h.func_ver = request.func_ver;
    // Inverting every bit gives a number that differs from the request's for any operation.
    h.operation = faults.wrong_operation ? ~request.operation : request.operation;
    h.user = user;
    h.session = session;
    // The four extra bytes are counted in the length and really sent, so the message arrives whole
    // but its blocks end before the body does.
    const size_t filler = faults.wrong_length ? 4 : 0;
    h.length = static_cast<uint32_t>(kHeaderSize + blocks.size() + filler);
    Bytes out;
    out.reserve(h.length);
    PutHeader(out, h);
    out.insert(out.end(), blocks.begin(), blocks.end());
    // Adds the filler as zeros; without that fault the size is already right and nothing changes.
    out.resize(h.length, 0);
    return out;
}

} // namespace gateway::wire
