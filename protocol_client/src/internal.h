// Pieces shared by the library's sources: codes, the wire lock, the channel
// the messages travel on, and the message codec.
#pragma once

#include "brixlink/brixapi.h"
#include "brixlink/brixtrace.h"

#include "kyp/errors.h"
#include "kyp/mem.h"
#include "kyp/mutex.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brix {

// Blocks of the crypto library's allocator, which wipes them when freed.
struct KypFree {
    void operator()(void* p) const { kyp_rel_free(p); }
};
template <class T>
using KypPtr = std::unique_ptr<T, KypFree>;

inline int Composite(int kyp_error)
{
    return BRIXAPI_COMPOSITE(kyp_error, BRIXAPI_ERR_KYP);
}

// ---- The process-wide wire lock --------------------------------------------

// Made on first use and kept while the library is loaded.
kyp_mutex_t* WireMutex();

class WireLock {
public:
    WireLock() : mutex_(WireMutex()) { kyp_mutex_lock(mutex_); }
    ~WireLock() { kyp_mutex_unlock(mutex_); }
    WireLock(const WireLock&) = delete;
    WireLock& operator=(const WireLock&) = delete;

private:
    kyp_mutex_t* mutex_;
};

// ---- Channel ----------------------------------------------------------------

class Channel {
public:
    virtual ~Channel() = default;
    // Reads up to len bytes, repeating until they came or a read failed;
    // the number read.
    virtual int Read(void* buf, int len) = 0;
    // One read of what the channel has at hand, at most len bytes: the
    // number read, 0 or less on failure.
    virtual int ReadSome(void* buf, int len) = 0;
    // Writes all len bytes; false on failure.
    virtual bool Write(const void* buf, int len) = 0;
};

// The TLS session of a connection object, looked up at every read and
// write, so a connection closed meanwhile fails the exchange. A read or
// write that fails (the peer closed, the time-out ran out, a TLS error)
// leaves the stream at an unknown point: it closes the connection, so the
// caller sees it not connected and reconnects. Used under the wire lock
// (or by the connect, which owns the object).
class TlsChannel : public Channel {
public:
    explicit TlsChannel(brixapi_t* api) : api_(api) {}
    int Read(void* buf, int len) override;
    int ReadSome(void* buf, int len) override;
    bool Write(const void* buf, int len) override;

private:
    int ReadOnce(void* buf, int len);

    brixapi_t* api_;
};

// Seconds the connect, the handshake and every read or write may wait:
// the configuration's time-out, or kDefaultTimeout when it gives none.
constexpr int kDefaultTimeout = 30;
int TimeoutSeconds(const brixapi_conf_t* conf);

// ---- Messages ---------------------------------------------------------------

constexpr size_t kHeaderSize = 23;
constexpr size_t kBlockHeaderSize = 6;
constexpr size_t kResultBlockSize = 10;
constexpr size_t kAckSize = 9;
constexpr size_t kPingSize = 12;
constexpr size_t kGreetingSize = 12;
constexpr size_t kFilePiece = 2048;
// The largest file output written (a server's log register is the largest
// file it sends); a longer one fails the read before the file is touched.
constexpr uint32_t kMaxFileOutput = uint32_t{256} << 20;
constexpr size_t kDiscardPiece = 128;
constexpr uint32_t kRecordSize = 36;

constexpr uint8_t kRequestCode = 15;
constexpr uint8_t kFunctionCode = 1;
constexpr uint8_t kFunctionType = 0;
constexpr uint8_t kParamCode = 2;
constexpr uint8_t kResultCode = 3;

enum PingCommand : uint16_t { kPingReady = 0, kPingSend = 1 };

struct Header {
    uint8_t params_count = 0;
    uint8_t prog_ver = 1;
    uint8_t func_ver = 1;
    uint32_t packet_length = 0;
    uint32_t operation_id = 0;
    uint32_t user_ctx = 0; // opaque: travels as it lies in memory
    uint32_t sess_ctx = 0;
};

void EncodeHeader(const Header& h, uint8_t out[kHeaderSize]);
Header DecodeHeader(const uint8_t in[kHeaderSize]);

// One input value, measured: the wire type and the value's length.
struct Input {
    uint8_t type = 0;          // the caller's code
    uint8_t wire_type = 0;     // the code sent (a wide string goes as 2)
    uint32_t length = 0;       // value bytes on the wire
    const void* data = nullptr; // binary, string, record
    uint64_t number = 0;       // 4 to 7
    int fd = -1;               // file
    KypPtr<char> utf8;         // converted wide string (wiped when freed)

    // Each gives 0 or a code: 21 for a value that cannot be sent, 22 for a
    // file whose size cannot be found, 2 when out of memory.
    static int Binary(const void* data, int count, Input& out);
    static int String(const char* text, Input& out);
    static int Wide(const char16_t* text, Input& out);
    static int Number(uint8_t type, uint64_t value, Input& out);
    static int File(int fd, Input& out);
    static int Record(const void* words, int count, Input& out);
};

// One output: the type and the caller's address(es); nulls are tolerated.
struct Output {
    uint8_t type = 0;
    void* first = nullptr;  // value, data pointer, text pointer, path or record buffer
    void* second = nullptr; // length (binary, record)
};

// Width of a number type (4 to 7), 0 for the others.
uint32_t NumberWidth(uint8_t type);
// Input or output types the lists may hold.
bool ValidInputType(uint8_t type);
bool ValidOutputType(uint8_t type);

// Writes the request: header, function block, input blocks. True when all
// packet_length bytes went out.
bool SendRequest(Channel& ch, const Header& h, std::string_view name, std::span<const Input> inputs);
// packet_length of a request.
uint32_t PacketLength(std::string_view name, std::span<const Input> inputs);

// The acknowledgement of a request.
bool ReadAck(Channel& ch);

bool SendPing(Channel& ch, uint32_t operation_id, uint32_t sess_ctx, PingCommand cmd);
// The answer to a readiness ping: 1 ready, 0 not yet, -1 unreadable.
int ReadPingAnswer(Channel& ch);

struct Greeting {
    uint32_t version = 0;
    uint32_t flags = 0;
};
bool ReadGreeting(Channel& ch, Greeting& g);

// What reading a response gave.
struct Response {
    bool result_read = false; // the result block came (and the operation matched)
    bool complete = false;    // every byte of the packet was read as outputs
    bool bad_utf8 = false;    // a wide-string output was not UTF-8
    int32_t result = 0;
    Header header;
};

// Reads one response to the request numbered operation_id into the outputs
// and discards what remains of the packet.
Response ReadResponse(Channel& ch, uint32_t operation_id, std::span<const Output> outputs);

// ---- Calls ------------------------------------------------------------------

enum class Outcome { kAnswered, kSendFailed, kReceiveFailed };

// The outcome of a response as the caller sees it; sets *result when answered.
Outcome OutcomeOf(const Response& r, int* result);

struct Call {
    uint32_t operation_id = 0;
    uint32_t user_ctx = 0;
    uint32_t sess_ctx = 0;
    uint8_t prog_ver = 1;
    uint8_t func_ver = 1;
    std::string_view name;
    std::span<const Input> inputs;
    std::span<const Output> outputs;
};

// Blocking: the request and its response under one hold of the wire lock.
// Polling: the lock is held for each step. When close_on_send is given, a
// failed send closes that connection before the lock is released.
// Returns 0 with *result set when answered, 23 or 24 otherwise.
int Exchange(Channel& ch, const Call& call, bool polling, long poll_budget, brixapi_t* close_on_send,
             int* result);

// The next operation number.
uint32_t NextOperationId();

// The blocking call of the login exchanges: no context checks, no close;
// takes the next operation number.
int RunBlocking(brixapi_t* api, Call call, int* result);

// Closes the connection; the caller holds the wire lock or owns the object alone.
void CloseConnection(brixapi_t* api);

// Trace lines of an acknowledgement (kept inside the library).
void AckHdrDump(const ack_hdr_t* hdr, ua_log_t* log);

// The language of the error texts: 1 English, 2 Polish.
int Language();

// Session list.
bool HasSession(const brixapi_t* api, uint32_t sess_ctx);
int AddSession(brixapi_t* api, uint32_t sess_ctx);
void RemoveSession(brixapi_t* api, uint32_t sess_ctx);
void ClearSessions(brixapi_t* api);

} // namespace brix
