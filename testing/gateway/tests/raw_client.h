// A minimal client of the protocol for the gateway's tests: TLS through
// OpenSSL, every message built and read byte by byte here, login crypto
// through kyp (the library the real client uses).
#pragma once

#include "gateway/gateway.h"
#include "testpki/testpki.h"

#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace raw {

using Bytes = std::vector<uint8_t>;

const testpki::Pki& Pki();
// A started gateway on the test PKI with "Echo" registered.
std::unique_ptr<gateway::Gateway> StartGateway(gateway::Config config = {});

void PutBE(Bytes& out, uint64_t v, int width);
uint64_t GetBE(const Bytes& b, size_t offset, int width);
Bytes B(std::string_view s);

// One parameter block: type code and value bytes.
struct Block {
    uint8_t type = 0;
    Bytes value;
    bool operator==(const Block&) const = default;
};

struct Request {
    std::string name;
    std::vector<Block> inputs;
    uint32_t operation = 0;
    uint32_t user = 0;
    uint32_t session = 0;
    uint8_t prog_ver = 1;
    uint8_t func_ver = 1;
};
Bytes Encode(const Request& r);
Bytes EncodePing(uint32_t operation, uint32_t session, uint16_t command);

// The standard acknowledgement of an accepted request, and of one refused
// as busy.
Bytes AckAccepted();
Bytes AckBusy();
// A request of length bytes in all, its one input a binary value.
Bytes Sized(const std::string& name, size_t length, uint32_t operation, uint32_t user, uint32_t session);
// Whether done() comes true within 30 s (asked every 10 ms).
bool Eventually(const std::function<bool()>& done);

// The result of a call that got no whole answer (the connection ended, the
// client's wait ran out, or the answer's blocks do not fill its length): a
// failure of its own, never taken for any server's result.
inline constexpr uint32_t kNoAnswer = 0xFFFFFFFF;

struct Response {
    Bytes raw; // everything read
    uint8_t code = 0, params = 0, prog_ver = 0, func_ver = 0;
    uint32_t length = 0, operation = 0, user = 0, session = 0;
    Bytes result_block;
    uint32_t result = kNoAnswer; // the server's, once the answer came whole
    std::vector<Block> outputs;
    bool complete = false; // header, result block and params blocks fill packetLength exactly
};

inline const std::string kNoCertificate = "-";

class Client {
public:
    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // TLS to the port with the terminal's (or the given) identity; verify:
    // the server must chain to the test CA.
    // cert kNoCertificate: no client identity.
    bool Connect(int port, bool verify = true, const std::string& cert = {}, const std::string& key = {});
    SSL* ssl() const { return ssl_; }
    // Seconds the handshake and each read may wait, set before Connect (0: no limit).
    int wait_limit = 0;
    // A response announcing more bytes is not read (ReadResponse).
    size_t max_response = 16u << 20;
    // Set before Connect: the handshake stops once the server's part has
    // come, before the client sends its certificate (Connect returns
    // false), and Resume finishes it.
    bool pause_at_certificate = false;
    bool Resume();
    // Set before Connect: the socket is made under this user id (the
    // tests run as root), another local user's connection; -1: the test's.
    int socket_uid = -1;
    // Set before Connect: called with the socket before it connects (to
    // bind it, and learn its port).
    std::function<void(int)> before_connect;
    // The server certificate's fingerprint as kyp gives it.
    std::string PeerFingerprint() const;

    // Up to n bytes; fewer when the connection ends.
    Bytes Read(size_t n);
    // Whether the connection has ended by now (the server closed it, or it
    // never opened), without waiting.
    bool Closed() const;
    bool Write(const Bytes& bytes);

    Bytes Greeting() { return Read(12); }
    Response ReadResponse();
    // Request, acknowledgement (must be the accepted one) and response.
    Response Call(Request r);
    Response Call(const std::string& name, std::vector<Block> inputs, uint32_t user, uint32_t session);
    uint32_t NextOperation() { return next_op_++; }

    // Logs in with a certificate and key (default: the test operator);
    // the user context, 0 on failure. Keeps the two login responses.
    uint32_t Login(const std::string& cert = {}, const std::string& key = {});
    Response begin, end;
    Bytes random; // of the last login
    uint32_t OpenSession(uint32_t user, uint8_t flag = 0);
    // Connect, greeting, login (default: the test operator) and session.
    bool Ready(int port, uint8_t flag = 0, const std::string& cert = {}, const std::string& key = {});
    uint32_t user = 0, session = 0;

private:
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    int fd_ = -1;
    uint32_t next_op_ = 1;
    bool paused_ = false;
};

// Login crypto through kyp: SHA-1 of random || challenge, PKCS#1 v1.5 signature.
Bytes LoginDigest(const Bytes& random, const Bytes& challenge);
Bytes SignDigest(const std::string& key_file, const Bytes& digest);
bool VerifyWithCert(const std::string& cert_file, const Bytes& digest, const Bytes& signature);
std::string FingerprintOf(const std::string& cert_file);

// Blocks of each parameter type and how the gateway decodes them.
Block Bin(std::string_view v);
Block Bin(const Bytes& v);
Block Str(std::string_view v);
Block U8(uint8_t v);
Block U16(uint16_t v);
Block I32(int32_t v);
Block I64(int64_t v);
Block File(std::string_view v);
Block Rec(const std::array<int32_t, 9>& words);

using gateway::AnswerOfLength;

// Handlers held until the test lets them go.
class Gate {
public:
    // Called by a handler: waits until the gate opens.
    void Pass();
    // Whether n handlers have come to the gate (within 30 s).
    bool Reached(int n);
    void Open();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    int reached_ = 0;
    bool open_ = false;
};

// Opens the gate when it goes: declared after the gateway, it lets the
// handlers end before the gateway waits for them.
struct GateOpener {
    std::shared_ptr<Gate> gate;
    ~GateOpener() { gate->Open(); }
};

// Gives the function a handler that waits at a new gate, then answers with
// result 0.
GateOpener HoldAtGate(gateway::Gateway& gw, const std::string& function);

// Event lines a test waits for; declared before the gateway that writes them.
class LogWatch {
public:
    std::function<void(const std::string&)> Sink();
    // Whether count lines holding what come within 30 s.
    bool Wait(const std::string& what, int count = 1);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> lines_;
};

// A number field of /proc/PID/status ("self" for this process; -1 when
// missing), e.g. "Threads" or "VmHWM" (kB).
long ProcStatus(const std::string& pid, const std::string& field);

// The first bytes a TLS client sends: a ClientHello of OpenSSL's defaults,
// or of TLS 1.2 at most (max_version), or offering only the key exchange
// groups listed ("X25519:P-256").
Bytes ClientHello(int max_version = 0, const std::string& groups = {});

// Holds count connections past their handshake with a certificate, none
// logging in, and opens them anew each time the server has closed them all
// (their login time, or the caps), as a program sitting at its login does,
// or (each) each one as soon as the server has closed it; it stops when it
// goes.
class Holder {
public:
    Holder(int port, int count, const std::string& cert, const std::string& key, bool each = false);
    ~Holder();
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    // Handshakes done so far.
    int Connected() const { return connected_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> connected_{0};
    std::thread thread_;
};

// The rate a stranger's flood of per_second is sent at. Under a sanitizer
// on two loaded cores the gateway makes a few hundred connections' threads
// a second (every step instrumented): a stranger at 400 a second, the
// machine at load 25, left a client 3 logins in 4 tries over 70 s, its
// connects waiting out their SYN's resends and its handshakes cut whatever
// the gateway's rules (at 100 a second, 10 of 10 in 2 s). There it floods
// at most at 100 a second, which still holds its 256 connections open,
// four times the address's places.
constexpr int FloodRate(int per_second)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return per_second < 100 ? per_second : 100;
#else
    return per_second;
#endif
}

// Connects of a flood that may wait for the listening socket at once.
constexpr size_t kFloodWaiting = 64;

// Opens TCP connections to the port at up to a rate, without waiting for
// them, sending each the first bytes given (and nothing more) and holding
// it until 256 later ones have been opened; it stops by itself after a
// count or a time, or when it goes. While kFloodWaiting of its connects
// wait for the listening socket to take them in, it opens no more: the
// gateway's queue of connections stays full, but a flood faster than the
// gateway accepts on a loaded machine would only press the kernel's SYN
// resends, and every client's connect would wait them out whatever the
// gateway's rules (seen: connects of 35 s with four such tests at once,
// each on two cores, beside others).
class Flood {
public:
    Flood(int port, int per_second, int count, std::chrono::seconds time, Bytes first = {});
    ~Flood() { Stop(); }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    int Opened() const { return opened_; }
    bool Ended() const { return ended_; }
    double Seconds() const { return seconds_; }

private:
    std::atomic<bool> stop_{false}, ended_{false};
    std::atomic<int> opened_{0};
    std::atomic<double> seconds_{0};
    std::thread thread_;
};

} // namespace raw
