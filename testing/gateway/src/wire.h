// Messages of the protocol as the server reads and writes them. All numbers
// are big-endian; contexts are handled as big-endian words too, which keeps
// their four bytes as the client sends them back.
#pragma once

#include "gateway/gateway.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gateway::wire {

using Bytes = std::vector<uint8_t>;

constexpr size_t kGreetingSize = 12;
constexpr size_t kHeaderSize = 23;
constexpr size_t kBlockHeaderSize = 6;
constexpr size_t kAckSize = 9;
constexpr size_t kPingSize = 12;
constexpr size_t kResultBlockSize = 10;
constexpr size_t kRecordSize = 36;

constexpr uint8_t kRequestCode = 15;
constexpr uint8_t kFunctionCode = 1;
constexpr uint8_t kParamCode = 2;
constexpr uint8_t kResultCode = 3;
constexpr uint8_t kPingCode = 0;
constexpr uint8_t kAckCode = 255;

constexpr uint16_t kPingIsReady = 0;
constexpr uint16_t kPingSend = 1;

// Width of a fixed-size type code, 0 for the others.
size_t Width(uint8_t type);

void PutBE(Bytes& out, uint64_t v, size_t width);
uint64_t GetBE(const uint8_t* p, size_t width);

struct Header {
    uint8_t code = 0, res1 = 0, res2 = 0, res3 = 0;
    uint8_t params = 0, prog_ver = 0, func_ver = 0;
    uint32_t length = 0, operation = 0, user = 0, session = 0;
};
Header ParseHeader(const uint8_t* p);
void PutHeader(Bytes& out, const Header& h);

struct Ping {
    uint8_t code = 0, length = 0;
    uint32_t operation = 0, session = 0;
    uint16_t command = 0;
};
Ping ParsePing(const uint8_t* p);

Bytes Greeting(uint32_t version, uint32_t flags, uint32_t third);
// Acknowledgement layout: code, length 9, error (or readiness for a ping).
Bytes Ack(uint8_t code, uint32_t error);

// The request after its header: the function name and the raw input blocks,
// each a view into the body. false when the blocks do not fill the body
// exactly or a block code is wrong.
struct Block {
    uint8_t type = 0;
    std::span<const uint8_t> value;
};
bool ParseBody(const Header& h, std::span<const uint8_t> body, std::string* name, std::vector<Block>* blocks);
// The input blocks, views into the body, as values, all of them; the body
// is used up: a value that fills most of it takes its buffer (its bytes
// moved to the front), so a large input is held once rather than in the
// body and again as its value. false when a type is not allowed from a
// client or a number or record has the wrong width.
bool DecodeInputs(Bytes&& body, const std::vector<Block>& blocks, std::vector<Value>* values);

struct ResponseFaults {
    bool wrong_length = false;
    bool wrong_operation = false;
    bool wrong_type = false;
    bool wrong_width = false;
    bool invalid_utf8 = false;
};
// Header, result block and (for result 0) one block per output.
Bytes Response(const Header& request, uint32_t user, uint32_t session, uint32_t result,
               const std::vector<Value>& outputs, const ResponseFaults& faults = {});

} // namespace gateway::wire
