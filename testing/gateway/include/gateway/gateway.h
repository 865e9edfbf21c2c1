// Test gateway: the server side of the client protocol, for tests.
//
// It listens on a loopback port, runs TLS (1.2 or later) with the server
// certificate and demands a terminal certificate of its CA (a TLS 1.3
// client is first asked for another hello, with a key share of another
// group it offers, so the gateway signs only for clients that answer),
// sends the 12-byte greeting, and then reads requests and pings, acknowledges
// requests and answers them. It runs the login exchange ("LoginUserBegin",
// "LoginUserEnd") against the operator certificates it knows, keeps the
// user and session contexts of each connection ("OpenSession",
// "CloseSession", "LogoutUser"; logging out or closing the connection ends
// them), and runs every other remote function from a table of handlers
// that tests fill. Faults that a client must survive can be injected.
//
// Modes: a connection answers at once (blocking) until an "OpenSession"
// with a non-zero flag switches it to polling, where a call's response waits
// until a ping with command 1 names its operation; a connection leaves at
// most Config::max_polled answers uncollected, and calls beyond are refused
// as busy; an answer left uncollected may give way to another account's
// call (Config::uncollected_grace_ms), and its ping then gets a busy
// answer. The five exchanges of the login and sessions are always answered
// at once.
//
// One thread accepts, one thread serves each connection, and polled calls
// run their handlers on a small set of workers (unless
// Config::polled_at_once): handlers must be thread-safe.
// Values of calls are never logged.
//
//   gateway::Gateway gw(gateway::ConfigFor(testpki::Shared()));
//   gw.On("GetThing", [](const gateway::Call& call) {
//       return gateway::Reply{0, {gateway::Value::WString("thing")}};
//   });
//   gw.Start();  // then connect to 127.0.0.1:gw.Port()
#pragma once

#include "testpki/testpki.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gateway {

class KeptRoom;

// Parameter type codes. A wide string travels as a string (code 2), in UTF-8.
enum class Type : uint8_t {
    Binary = 1,
    String = 2,
    WString = 3,
    U8 = 4,
    U16 = 5,
    I32 = 6,
    I64 = 7,
    File = 8,
    UserContext = 9,
    SessionContext = 10,
    Record = 11,
};

// The code a type travels under.
uint8_t WireType(Type type);

// One parameter value: its type and its value bytes as they travel
// (numbers and record words big-endian). Inputs arrive with the type code
// of their block, so a wide string arrives as Type::String.
struct Value {
    Type type = Type::Binary;
    std::vector<uint8_t> bytes;

    static Value Binary(std::span<const uint8_t> data);
    static Value Binary(std::string_view data);
    static Value String(std::string_view text);
    static Value WString(std::string_view utf8);
    static Value U8(uint8_t v);
    static Value U16(uint16_t v);
    static Value I32(int32_t v);
    static Value I64(int64_t v);
    static Value File(std::string_view content);
    static Value Record(const std::array<int32_t, 9>& words);

    std::string Text() const { return {bytes.begin(), bytes.end()}; }
    // The number held by a U8, U16, I32 or I64 value (I32 and I64 sign-extended).
    int64_t Number() const;
    // The nine words of a 36-byte record.
    std::array<int32_t, 9> Words() const;

    bool operator==(const Value&) const = default;
};

// What a handler gets: the decoded call with its contexts.
struct Call {
    std::string name;
    std::vector<Value> inputs;
    uint32_t operation = 0;
    uint32_t user_context = 0;
    uint32_t session_context = 0;
    std::string operator_fingerprint; // of the operator logged in under the user context
    std::string terminal_fingerprint; // of the TLS client certificate
    uint64_t connection = 0;          // 1 for the first connection accepted, and so on
    size_t answer_room = SIZE_MAX;    // bytes the call's answer may take: what its account may still hold
                                      // of its share and of the budget when the call started (a handler
                                      // that makes a larger one stops and answers kBusy)
};

// What a handler returns: the server's result and the outputs in order
// (outputs go out only with result 0).
struct Reply {
    uint32_t result = 0;
    std::vector<Value> outputs;
    // The call only read: nothing the server keeps changed. Only such an
    // answer, left uncollected, may give way to another account's call (its
    // client gets busy and may call again); the answer of a call that may
    // have changed something is kept until it is collected, so its client
    // never takes a stored change for a refusal.
    bool read_only = false;
};

using Handler = std::function<Reply(const Call&)>;

// Answers with its inputs as outputs (read only).
Reply Echo(const Call& call);
// Answers with one binary output that makes its response the length in
// bytes its number input asks for (a response of one binary output takes
// 39 bytes beside its value, so a smaller length, or a negative one, gets
// those 39 bytes): a small call with a large answer (read only).
Reply AnswerOfLength(const Call& call);

// A remote function's parameter types: inputs are checked before its handler
// runs (result 38 when they do not match), outputs after (result 39).
struct Signature {
    std::string name;
    std::vector<Type> inputs;
    std::vector<Type> outputs;
};

// Server results the gateway gives itself: contexts that are missing (15,
// 17) or not open on the connection (14, 16), unknown functions or versions
// other than 1 and 1 (37), inputs off the signature or not decodable (38),
// handler outputs off the signature or a throwing handler (39), a random
// block that is not 128 bytes (38), a call too large to be served (41), a
// failed login (51), a login of an account that holds its bound of
// connections (10).
enum Result : uint32_t {
    kOk = 0,
    kTooManyConnections = 10,
    kInvalidUserContext = 14,
    kNoUserContext = 15,
    kInvalidSession = 16,
    kNoSession = 17,
    kBusy = 2,          // in a refusing acknowledgement: no room for the request now; as a call's
                        // result: no room for its answer
    kPacketFormat = 34, // in a refusing acknowledgement
    kUnknownFunction = 37,
    kInvalidInput = 38,
    kInvalidOutput = 39,
    kInvalidValue = 41, // as a call's result: its handler's memory alone passed its account's share of
                        // the running calls' memory (Config::call_memory_share): it is never served
    kAuthenticationFailed = 51,
    kNoPermission = 54,
};

// Faults, each used once. Connection faults hit the next connection,
// login faults the next login exchange, call faults the next call of the
// named function (or, with no name, of any function but the five of the
// login exchange and sessions).
enum class Fault {
    // connection
    ShortGreeting,    // param bytes of the greeting (default 8), then the connection is closed
    ServerFlag40,     // greeting flags with bit 0x40
    OldVersion,       // greeting version param (default 0x40000)
    OtherCertificate, // the server certificate of another CA is served
    SilentAccept,     // TCP is accepted, then nothing is sent or answered until the client closes
    NoGreeting,       // the handshake completes, then nothing is sent or answered until the client closes
    SplitWrites,      // for the whole connection: Nagle's algorithm stays on and every acknowledgement
                      // leaves in a write of its own, the response in a second one
    // login
    FingerprintMismatch, // "LoginUserEnd" names another server fingerprint than "LoginUserBegin"
    BadServerSignature,  // the server signs another digest than the client's
    WrongChallengeSize,  // a challenge of param bytes (default 127)
    // call
    DelayedResult,     // result not ready for param ms (default 200); blocking: sent that late
    DropMidRequest,    // the request is read, then the connection is closed without acknowledgement
    WrongPacketLength, // packetLength announces 4 bytes more than the blocks; 4 filler bytes follow
    WrongOperation,    // the response carries another operation number
    WrongOutputType,   // every output block carries another type code
    WrongOutputWidth,  // number blocks twice their width, record blocks 40 bytes
    InvalidUtf8,       // string outputs end in a byte that is not UTF-8
    NoAnswer,          // the request is acknowledged and never answered: the connection stays silent
                       // until the client closes
};

std::string_view FaultName(Fault fault);
std::optional<Fault> FaultByName(std::string_view name);

struct Config {
    std::string cert_file, key_file;                 // the server's identity (PEM)
    std::string ca_file;                             // trusted issuers of terminal certificates
    std::vector<std::string> more_ca_files;          // further trusted issuers of login certificates (the
                                                     // demo CA's account certificates)
    std::vector<std::string> operator_certs;         // certificates whose keys may log in
    std::function<bool(const std::string&)> admit;   // given a login fingerprint of one of them: whether it
                                                     // may log in now (none: always)
    std::function<std::string(const std::string&)> operator_cert; // a login fingerprint none of operator_certs
                                                     // has: the DER certificate that may log in under it now
                                                     // (empty: none)
    std::function<std::string(const std::string&)> account; // given a login fingerprint: the account it logs
                                                     // in to (none, or empty: the fingerprint's own)
    std::vector<std::string> terminal_certs;         // client certificates of terminals: a connection with
                                                     // one holds a place though it may not log in itself
    std::string other_cert_file, other_key_file;     // served under Fault::OtherCertificate
    int port = 0;                                    // on 127.0.0.1; 0 picks a free one
    int listen_backlog = 4096;                       // connections the kernel completes and holds until
                                                     // they are accepted (it caps this at
                                                     // net.core.somaxconn); beyond it, a client's
                                                     // connect waits for its SYN to be sent again
    uint32_t version = 0x50000;                      // greeting words
    uint32_t flags = 0;
    uint32_t third_word = 0;
    uint32_t max_packet = 64u << 20;                 // larger requests close the connection; a request is
                                                     // read as it comes and its announced length is held
                                                     // against its function's bound: this for functions
                                                     // with inputs of any length, 64 KiB for those whose
                                                     // signature has fixed-width inputs only, for the login
                                                     // and sessions and for functions with no handler;
                                                     // before its user context has logged in, a request
                                                     // gets 64 KiB whatever its function
    size_t request_budget = 96u << 20;               // bytes held at once over all connections: of
                                                     // requests on a logged-in user context, each its
                                                     // announced length taken whole before its body is
                                                     // read, until the call is done, and of
                                                     // answers until they are sent (polled:
                                                     // collected); a request beyond 64 KiB waits for
                                                     // room holding none, in line with the others
                                                     // waiting (served in the order they came as room
                                                     // frees), a smaller one does not, and it is refused
                                                     // as busy (its body read and dropped) when none
                                                     // frees in time or it exceeds the budget; a call
                                                     // is refused as busy while answers fill the
                                                     // budget, and answered busy when its answer would
                                                     // pass it (held all the same when the call may
                                                     // have changed something: Reply::read_only);
                                                     // the login and sessions, and requests
                                                     // on a user context not logged in (refused),
                                                     // take no room
    size_t account_share = 64u << 20;                // of those, what one account (as `account` names
                                                     // it) may hold: the lengths its requests
                                                     // announce, and its answers; a request beyond
                                                     // 64 KiB waits its turn within it, a smaller one
                                                     // is refused as busy at once while its answers
                                                     // fill it, and a call is answered busy when its
                                                     // answer would pass it (as for the budget)
    int uncollected_grace_ms = 2'000;                // a polled answer not collected this long after
                                                     // it was made gives way when a call of another
                                                     // account that holds less finds the budget full:
                                                     // those of the account holding the most go first,
                                                     // the largest first, until the call fits, and none
                                                     // when all of them would not make it fit; its
                                                     // client's ping that collects it gets a busy
                                                     // answer (result 2, no outputs). Which answers may
                                                     // give way: Reply::read_only; and only to a
                                                     // logged-in user's call
    int budget_wait_ms = 120'000;                    // how long a request, or a running call, waits for
                                                     // room (0: not at all); a request in line waits
                                                     // this long anew each time one ahead of it is served
    int body_timeout_ms = 20'000;                    // a request's body not in by this long after its
                                                     // header (0: no limit), and
    size_t body_min_rate = 16u << 10;                // a second more for each such many bytes of it
                                                     // received (0: none), closes the connection;
                                                     // waits for room are not counted
    int answer_timeout_ms = 60'000;                  // an answer the client has not taken in this long
                                                     // closes the connection (0: no limit)
    int handshake_timeout_ms = 5'000;                // from accept to the end of the TLS handshake,
                                                     // however its bytes come
    int idle_timeout_ms = 60 * 60'000;               // no byte from the client (or none taken) this long
                                                     // closes the connection
    int login_timeout_ms = 30'000;                   // a connection with no login this long after its
                                                     // handshake, or after its last logout, is closed
    int max_connections = 256;                       // open at once (never more than the descriptor
                                                     // limit allows), and
    std::function<std::string(int)> owner;           // given an accepted client's socket: whose connection
                                                     // it is ("uid 1000"), empty when unknown; none: the
                                                     // local user who owns the client's socket, as the
                                                     // kernel's socket diagnostics tell it (empty for a
                                                     // client on another host)
    int max_connections_per_address = 64;            // from one origin: the owner of the client's socket,
                                                     // else (no owner found) its address; one more makes a
                                                     // connection with no user logged in (of the origin
                                                     // when its cap is the full one) give way, in this order: one
                                                     // past its handshake that holds no place, the oldest
                                                     // first; one in its TLS handshake, the one waiting
                                                     // longest for its client's bytes, then (bytes to read,
                                                     // or the gateway at work on it) the oldest; one past
                                                     // its handshake holding a place, the one waiting
                                                     // longest for a login (since its handshake or last
                                                     // logout); the new one is closed at once when there is
                                                     // none
    int max_logins_per_account = 8;                  // connections one account may hold logged in; its
                                                     // login on one more is refused (result 10)
    int max_waiting_per_certificate = 8;             // connections past their handshake with no user logged
                                                     // in that hold a place for one client certificate (a
                                                     // terminal's, or one that may log in now) of one
                                                     // origin: its newest
                                                     // ones by their wait for a login; the older ones, and
                                                     // those of any other certificate, hold none
    int caps_log_interval_ms = 10'000;               // connections that gave way or were closed at the caps
                                                     // are logged as one count per interval (0: a line
                                                     // each), and so are
    int handshake_lines_per_interval = 20;           // connections ending before their handshake beyond
                                                     // this many lines in an interval
    size_t max_polled = 64;                          // answers a connection may leave uncollected;
                                                     // calls beyond are refused as busy
    int workers = 16;                                // threads running polled calls, each account's
                                                     // in turn; a call not started when its connection
                                                     // ends does not run
    size_t account_calls_at_once = 2;                // calls of one account running at once, polled and
                                                     // blocking (0: no bound): at its bound an account
                                                     // waits out of the workers' turns until one of its
                                                     // calls ends, and a blocking call waits up to the
                                                     // budget's wait, then is answered busy; the login
                                                     // and sessions are never held back
    bool polled_at_once = false;                     // a polled call's handler runs on the connection's
                                                     // thread as the request comes (benchmarks: no
                                                     // thread start in the figure)
    std::function<void(const std::string&)> log;     // event lines (names and results, never values)
    size_t call_memory_budget = 256u << 20;          // what running calls' handlers may have allocated at
                                                     // once (C++ and the store's SQLite, on the handler's
                                                     // thread; freed memory counts down): past it, or past
                                                     // the account's share of it, the allocation fails and
                                                     // the call is answered busy (kInvalidValue when its
                                                     // memory alone passes the share or the whole); a call
                                                     // that finds its account's other calls in the way
                                                     // waits for room up to the budget's wait, the later
                                                     // call for the earlier, only where it holds nothing
                                                     // others wait for (never inside SQLite, nor under
                                                     // the store's locks): elsewhere it is refused at
                                                     // once. Beside the request
                                                     // budget: the demo store reads a large value into
                                                     // the answer once, and writes it from the request
                                                     // in place (gateway_demo::CallMemoryFor)
    size_t call_memory_share = 192u << 20;           // of those, what one account's running calls may hold
};

// The shared test PKI's server, CA and other server; its operator and
// terminal may log in.
Config ConfigFor(const testpki::Pki& pki);

class Gateway {
public:
    explicit Gateway(Config config);
    ~Gateway();
    Gateway(const Gateway&) = delete;
    Gateway& operator=(const Gateway&) = delete;

    // Loads the identities and starts listening; false with a reason on failure.
    bool Start(std::string* error = nullptr);
    int Port() const;
    // Closes every connection and waits for the threads.
    void Stop();
    // Closes the connections with a user logged in whom Config::admit no
    // longer admits.
    void EndRefusedLogins();

    // The handler of a remote function (replaces an earlier one).
    void On(const std::string& name, Handler handler);
    // The handler of a remote function (empty when it has none): a test
    // wraps it to call it as it would be called.
    Handler HandlerOf(const std::string& name) const;
    // The types a remote function takes and gives.
    void Expect(const Signature& signature);

    void Inject(Fault fault, const std::string& function = {}, int param = 0);
    void ClearFaults();
    // Faults injected and not used yet.
    size_t PendingFaults() const;

    // Calls received per remote name (answered or not) of functions with a
    // handler and of the login and sessions, with their last inputs (kept
    // while they hold at most 1 MiB). Calls refused for their contexts or
    // versions leave nothing.
    int Calls(const std::string& name) const;
    std::vector<Value> LastInputs(const std::string& name) const;
    int Connections() const; // accepted so far
    int Users() const;       // logged in now, over all connections
    int Sessions() const;    // open now, over all connections
    // Login fingerprint text of the server certificate.
    std::string Fingerprint() const;
    // Room in the budget for what handlers keep between calls, held under
    // the name as an account's (gateway/memory.h); it holds nothing once
    // the gateway is gone.
    std::shared_ptr<KeptRoom> KeepRoom(const std::string& name);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gateway
