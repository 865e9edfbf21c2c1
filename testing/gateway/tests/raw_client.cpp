/*
 * Speaks the gateway's wire protocol over TLS from the test side, building messages byte by byte
 * and taking the answers apart, so that a test can also send what a well-behaved client would not.
 * StartGateway brings up a gateway with the test certificates, and a Client then goes through
 * Connect, the 12-byte greeting, Login and OpenSession, which Ready does in one go. A Call is
 * Encode, Write, a 9-byte acknowledgement and ReadResponse, all on one byte stream, so anything
 * left unread, such as the greeting, would be taken for the next message. Gate and LogWatch let a
 * test wait for events on other threads, and Holder and Flood put load on the port from a thread
 * of their own until stopped.
 */
#include "raw_client.h"

#include "kyp/md.h"
#include "kyp/pkey.h"
#include "kyp/rand.h"
#include "kyp/x509.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <poll.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace raw {

namespace {

// A peer that closes while a test writes must not end the test program.
const bool kSigpipeIgnored = signal(SIGPIPE, SIG_IGN) != SIG_ERR;

// A block is a 6-byte header (code, type, four bytes of length) and then the value; the length
// counts the value alone. An empty value therefore still takes 6 bytes.
void PutBlock(Bytes& out, uint8_t code, uint8_t type, const Bytes& value)
{
    out.push_back(code);
    out.push_back(type);
    PutBE(out, value.size(), 4);
    out.insert(out.end(), value.begin(), value.end());
}

Block Number(uint8_t type, uint64_t v, int width)
{
    Block b{type, {}};
    PutBE(b.value, v, width);
    return b;
}

} // namespace

const testpki::Pki& Pki()
{
    return testpki::Shared();
}

// A config without a cert_file gets the whole set of test certificates; one that names a cert_file
// keeps all its own fields, even empty ones. Echo is registered before the start, so it is there
// for the first connection. A failed start throws rather than returning null.
std::unique_ptr<gateway::Gateway> StartGateway(gateway::Config config)
{
    const gateway::Config pki = gateway::ConfigFor(Pki());
    if (config.cert_file.empty()) {
        config.cert_file = pki.cert_file;
        config.key_file = pki.key_file;
        config.ca_file = pki.ca_file;
        config.operator_certs = pki.operator_certs;
        config.terminal_certs = pki.terminal_certs;
        config.other_cert_file = pki.other_cert_file;
        config.other_key_file = pki.other_key_file;
    }
    auto gw = std::make_unique<gateway::Gateway>(config);
    gw->On("Echo", gateway::Echo);
    std::string error;
    if (!gw->Start(&error))
        throw std::runtime_error("the test gateway did not start: " + error);
    EXPECT_TRUE(kSigpipeIgnored);
    return gw;
}

// Writes the lowest width bytes of v, highest first, and drops the rest: 0x010203 at width 2 gives
// 02 03.
void PutBE(Bytes& out, uint64_t v, int width)
{
    for (int i = width; i-- > 0;)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Stops at the end of the buffer instead of failing, and then returns the value of the bytes it
// found: {1, 2} read at width 4 gives 0x0102, not 0x01020000. Callers that care must check the
// size first.
uint64_t GetBE(const Bytes& b, size_t offset, int width)
{
    uint64_t v = 0;
    for (int i = 0; i < width && offset + i < b.size(); ++i)
        v = (v << 8) | b[offset + i];
    return v;
}

Bytes B(std::string_view s)
{
    return {s.begin(), s.end()};
}

// The header is 23 bytes: seven single bytes, then the length at offset 7, the operation at 11,
// the user at 15 and the session at 19. The length covers header and blocks. The function's name
// travels as the first block but is not in the count at offset 4, which is one byte and so holds
// at most 255 inputs.
Bytes Encode(const Request& r)
{
    Bytes body;
    PutBlock(body, 1, 0, B(r.name));
    for (const Block& b : r.inputs)
        PutBlock(body, 2, b.type, b.value);
    Bytes out{15, 0, 0, 0, static_cast<uint8_t>(r.inputs.size()), r.prog_ver, r.func_ver};
    PutBE(out, 23 + body.size(), 4);
    PutBE(out, r.operation, 4);
    PutBE(out, r.user, 4);
    PutBE(out, r.session, 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes EncodePing(uint32_t operation, uint32_t session, uint16_t command)
{
    Bytes out{0, 12};
    PutBE(out, operation, 4);
    PutBE(out, session, 4);
    PutBE(out, command, 2);
    return out;
}

Bytes AckAccepted()
{
    return {255, 0, 0, 0, 9, 0, 0, 0, 0};
}

Bytes AckBusy()
{
    return {0, 0, 0, 0, 9, 0, 0, 0, 2};
}

// Makes a request of exactly length bytes by filling its one value. For "Echo" the framing is 23 +
// 6 + 4 + 6 = 39 bytes, so a length of 100 leaves a value of 61. A length below the framing gives
// an empty value and a request longer than asked for.
Bytes Sized(const std::string& name, size_t length, uint32_t operation, uint32_t user, uint32_t session)
{
    const size_t framing = 23 + 6 + name.size() + 6;
    return Encode({name, {Bin(std::string(length > framing ? length - framing : 0, 'x'))}, operation, user, session});
}

// Tries done at least once and then about every 10 ms for 30 s. The time is checked only between
// tries, so a done that blocks can make the wait longer.
bool Eventually(const std::function<bool()>& done)
{
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Client::~Client()
{
    // SSL_set_fd leaves the socket with the caller, so SSL_free does not close it and close is
    // still needed. No TLS shutdown is sent; the server just sees the TCP connection end.
    if (ssl_)
        SSL_free(ssl_);
    if (ctx_)
        SSL_CTX_free(ctx_);
    if (fd_ >= 0)
        close(fd_);
}

// To be called once per Client, since it sets ctx_, fd_ and ssl_ without releasing earlier ones;
// after a failure the destructor frees whatever was made. Empty names stand for the terminal's
// certificate and key, while kNoCertificate connects without one.
bool Client::Connect(int port, bool verify, const std::string& cert, const std::string& key)
{
    ctx_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    const std::string& c = cert.empty() ? Pki().terminal_cert : cert;
    const std::string& k = key.empty() ? Pki().terminal_key : key;
    if (c != kNoCertificate && (!SSL_CTX_use_certificate_file(ctx_, c.c_str(), SSL_FILETYPE_PEM) ||
                                !SSL_CTX_use_PrivateKey_file(ctx_, k.c_str(), SSL_FILETYPE_PEM)))
        return false;
    if (!SSL_CTX_load_verify_locations(ctx_, Pki().ca_cert.c_str(), nullptr))
        return false;
    SSL_CTX_set_verify(ctx_, verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    // The socket's owner is the file system user id of the thread that makes it.
    const int was = socket_uid >= 0 ? setfsuid(static_cast<uid_t>(socket_uid)) : 0;
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // setfsuid reports no error, it only returns the id that was in force before. The call that
    // restores the old id thus also tells whether the switch worked: anything but socket_uid means
    // the socket was made under the wrong owner.
    if (socket_uid >= 0 && setfsuid(static_cast<uid_t>(was)) != socket_uid)
        return false;
    if (before_connect)
        before_connect(fd_);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return false;
    // Set before the handshake so that it bounds the handshake's reads too. Once a wait runs out,
    // Read returns fewer bytes than asked for. With 0 a read may block without end.
    if (wait_limit > 0) {
        const timeval limit{wait_limit, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    // With the pause, Connect returns false although the connection is still alive. The callback's
    // first run finds paused_ false, sets it and returns -1; when Resume calls SSL_connect again,
    // the second run returns 1 and the handshake goes on.
    if (pause_at_certificate) {
        // Called once the server's part has been read; -1 stops the handshake.
        SSL_set_cert_cb(
            ssl_,
            [](SSL*, void* arg) {
                auto& self = *static_cast<Client*>(arg);
                return std::exchange(self.paused_, true) ? 1 : -1;
            },
            this);
    }
    const bool ok = SSL_connect(ssl_) == 1;
    // OpenSSL's error queue belongs to the thread, not to the connection, so an entry left here
    // could be blamed on a later, unrelated call.
    ERR_clear_error();
    return ok;
}

// Finishes a handshake stopped by pause_at_certificate. It returns false at once when the callback
// has not run, as there is then nothing to resume.
bool Client::Resume()
{
    const bool ok = paused_ && SSL_connect(ssl_) == 1;
    ERR_clear_error();
    return ok;
}

// Passes the certificate as DER from OpenSSL to the library that FingerprintOf uses, so the two
// texts can be compared directly. Returns an empty string when the server showed no certificate.
// The X509 is borrowed from the connection and must not be freed here, but the DER buffer is ours.
std::string Client::PeerFingerprint() const
{
    X509* peer = SSL_get0_peer_certificate(ssl_);
    unsigned char* der = nullptr;
    const int len = peer ? i2d_X509(peer, &der) : 0;
    x509cert_t* cert = nullptr;
    char text[129] = "";
    if (len > 0 && x509cert_new_mem(&cert, KYP_FORMAT_DER, der, static_cast<uint32_t>(len)) == 0)
        x509cert_get_fingerprint(cert, KYP_MD_SHA256, text, sizeof text);
    x509cert_free(&cert);
    OPENSSL_free(der);
    return text;
}

// Loops because one SSL_read returns at most one TLS record, which is up to 16 KiB. A close, an
// error or the wait limit ends it early, and the result is then shorter than n; callers detect
// failure by the size.
Bytes Client::Read(size_t n)
{
    Bytes out(n);
    size_t got = 0;
    while (got < n) {
        const int r = SSL_read(ssl_, out.data() + got, static_cast<int>(n - got));
        if (r <= 0)
            break;
        got += static_cast<size_t>(r);
    }
    ERR_clear_error();
    out.resize(got);
    return out;
}

// Looks at the TCP socket without blocking or taking anything from it. Only an end of stream or a
// real error counts as closed; a byte still waiting makes this false even if the server has closed
// since, so read what is expected first.
bool Client::Closed() const
{
    uint8_t byte = 0;
    const ssize_t r = recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

bool Client::Write(const Bytes& bytes)
{
    const bool ok = SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    ERR_clear_error();
    return ok;
}

// Returns early with what it has when the response is cut short or its lengths do not add up;
// complete and result are set only at the end, once every byte is accounted for. Check complete
// before trusting outputs, which may hold just the first few.
Response Client::ReadResponse()
{
    Response r;
    r.raw = Read(23);
    if (r.raw.size() < 23)
        return r;
    r.code = r.raw[0];
    r.params = r.raw[4];
    r.prog_ver = r.raw[5];
    r.func_ver = r.raw[6];
    r.length = static_cast<uint32_t>(GetBE(r.raw, 7, 4));
    r.operation = static_cast<uint32_t>(GetBE(r.raw, 11, 4));
    r.user = static_cast<uint32_t>(GetBE(r.raw, 15, 4));
    r.session = static_cast<uint32_t>(GetBE(r.raw, 19, 4));
    // The least valid response is the header and a 10-byte result block, 33 bytes. The upper limit
    // keeps a wrong length from making Read allocate a huge buffer.
    if (r.length < 23 + 10 || r.length > max_response)
        return r;
    const Bytes body = Read(r.length - 23);
    r.raw.insert(r.raw.end(), body.begin(), body.end());
    if (body.size() != r.length - 23)
        return r;
    r.result_block.assign(body.begin(), body.begin() + 10);
    const auto result = static_cast<uint32_t>(GetBE(body, 6, 4));
    // Unlike an output's length, this one includes the block's own header. With one U16 output the
    // body is 18 bytes: pos starts at 10, the output's length is 2, and 10 + 6 + 2 = 18 meets the
    // end of the body, so the response is complete.
    size_t pos = static_cast<size_t>(GetBE(body, 2, 4)); // the result block's own length
    for (int i = 0; i < r.params; ++i) {
        if (body.size() < pos + 6)
            return r;
        const size_t len = static_cast<size_t>(GetBE(body, pos + 2, 4));
        // Subtracting is sound because the check above has shown that at least pos + 6 bytes are
        // there; otherwise the unsigned difference would wrap round.
        if (body.size() - pos - 6 < len)
            return r;
        r.outputs.push_back({body[pos + 1], Bytes(body.begin() + static_cast<long>(pos + 6),
                                                  body.begin() + static_cast<long>(pos + 6 + len))});
        pos += 6 + len;
    }
    r.complete = pos == body.size();
    if (r.complete)
        r.result = result;
    return r;
}

// An operation of 0 asks for a fresh number. Any acknowledgement other than accepted fails the
// test and returns an empty Response, so a test that expects a refusal at this stage has to use
// Write and Read itself.
Response Client::Call(Request r)
{
    if (r.operation == 0)
        r.operation = NextOperation();
    if (!Write(Encode(r)))
        return {};
    const Bytes ack = Read(9);
    EXPECT_EQ(ack, AckAccepted()) << r.name;
    if (ack != AckAccepted())
        return {};
    return ReadResponse();
}

Response Client::Call(const std::string& name, std::vector<Block> inputs, uint32_t user_ctx, uint32_t session_ctx)
{
    return Call(Request{name, std::move(inputs), 0, user_ctx, session_ctx});
}

// Proves possession of the key: the server's challenge is the second output of LoginUserBegin, and
// the signature covers the digest of 128 fresh random bytes followed by that challenge. Both
// responses stay in begin and end, where a test can look up why a login failed; if the first step
// fails, end is left as it was. Returns 0 on failure.
uint32_t Client::Login(const std::string& cert, const std::string& key)
{
    const std::string& c = cert.empty() ? Pki().operator_cert : cert;
    const std::string& k = key.empty() ? Pki().operator_key : key;
    begin = Call("LoginUserBegin", {}, 0, 0);
    if (begin.result != 0 || begin.outputs.size() != 2)
        return 0;
    random.assign(128, 0);
    EXPECT_EQ(rand_bytes(random.data(), random.size()), 0);
    const Bytes signature = SignDigest(k, LoginDigest(random, begin.outputs[1].value));
    end = Call("LoginUserEnd", {Str(FingerprintOf(c)), Bin(random), Bin(signature)}, 0, 0);
    return end.result == 0 ? end.user : 0;
}

uint32_t Client::OpenSession(uint32_t user_ctx, uint8_t flag)
{
    const Response r = Call("OpenSession", {U8(flag)}, user_ctx, 0);
    return r.result == 0 ? r.session : 0;
}

// The certificate and key given here are for the login only; the TLS connection presents the
// terminal's either way. After a false return, user may still be set, if only the session was
// refused.
bool Client::Ready(int port, uint8_t flag, const std::string& cert, const std::string& key)
{
    if (!Connect(port) || Greeting().size() != 12)
        return false;
    user = Login(cert, key);
    session = user ? OpenSession(user, flag) : 0;
    return session != 0;
}

// SHA-1 over random and then challenge, 20 bytes; the order matters, as swapping them gives
// another digest. A failure returns an empty digest.
Bytes LoginDigest(const Bytes& random, const Bytes& challenge)
{
    md_ctx_t ctx = {};
    unsigned char digest[KYP_MD_MAX_SIZE];
    uint32_t len = 0;
    if (md_init(&ctx, KYP_MD_SHA1) != 0 || md_update(&ctx, random.data(), random.size()) != 0 ||
        md_update(&ctx, challenge.data(), challenge.size()) != 0 || md_final(&ctx, digest, &len) != 0)
        return {};
    return Bytes(digest, digest + len);
}

// The buffer is made as large as the key's size allows and then cut to the length actually
// written. A key that cannot be read or a failed signature gives an empty result, not an error.
Bytes SignDigest(const std::string& key_file, const Bytes& digest)
{
    pkey_t* key = nullptr;
    Bytes sig;
    if (pkey_read_file(&key, KYP_KEY_RSA, KYP_FORMAT_PEM, key_file.c_str()) == 0) {
        sig.resize(static_cast<size_t>(pkey_size(key)));
        uint32_t len = static_cast<uint32_t>(sig.size());
        if (rsa_sign(pkey_get_rsa(key), KYP_MD_SHA1, digest.data(), static_cast<uint32_t>(digest.size()), sig.data(),
                     &len) == 0)
            sig.resize(len);
        else
            sig.clear();
    }
    pkey_free(&key);
    return sig;
}

// Each step runs only if the one before it succeeded, so an unreadable certificate counts as a
// failed verification.
bool VerifyWithCert(const std::string& cert_file, const Bytes& digest, const Bytes& signature)
{
    x509cert_t* cert = nullptr;
    pkey_t* key = nullptr;
    bool ok = x509cert_new_file(&cert, KYP_FORMAT_PEM, cert_file.c_str()) == 0 && x509cert_get_pubkey(cert, &key) == 0 &&
              rsa_verify(pkey_get_rsa(key), KYP_MD_SHA1, digest.data(), static_cast<uint32_t>(digest.size()),
                         signature.data(), static_cast<uint32_t>(signature.size())) == 0;
    pkey_free(&key);
    x509cert_free(&cert);
    return ok;
}

std::string FingerprintOf(const std::string& cert_file)
{
    x509cert_t* cert = nullptr;
    char text[129] = "";
    if (x509cert_new_file(&cert, KYP_FORMAT_PEM, cert_file.c_str()) == 0)
        x509cert_get_fingerprint(cert, KYP_MD_SHA256, text, sizeof text);
    x509cert_free(&cert);
    return text;
}

// A value given as a string literal ends at its first zero byte; pass a std::string or Bytes for
// data that contains zeros.
Block Bin(std::string_view v)
{
    return {1, B(v)};
}

Block Bin(const Bytes& v)
{
    return {1, v};
}

Block Str(std::string_view v)
{
    return {2, B(v)};
}

Block U8(uint8_t v)
{
    return Number(4, v, 1);
}

// Numbers go out at the full width of their type: U16(9) has the value bytes 0, 9, and I32(-1) has
// four bytes of 255.
Block U16(uint16_t v)
{
    return Number(5, v, 2);
}

Block I32(int32_t v)
{
    return Number(6, static_cast<uint32_t>(v), 4);
}

Block I64(int64_t v)
{
    return Number(7, static_cast<uint64_t>(v), 8);
}

Block File(std::string_view v)
{
    return {8, B(v)};
}

Block Rec(const std::array<int32_t, 9>& words)
{
    Block b{11, {}};
    for (int32_t w : words)
        PutBE(b.value, static_cast<uint32_t>(w), 4);
    return b;
}

// The arrival is counted before the wait, so Reached can see callers that are still held. Both
// kinds of waiter share wake_, hence notify_all: a single wake-up could go to another held caller
// and leave Reached asleep.
void Gate::Pass()
{
    std::unique_lock lock(mutex_);
    ++reached_;
    wake_.notify_all();
    wake_.wait(lock, [this] { return open_; });
}

// Counts every arrival so far, including callers that have since gone through. Gives up with false
// after 30 s.
bool Gate::Reached(int n)
{
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, std::chrono::seconds(30), [&] { return reached_ >= n; });
}

void Gate::Open()
{
    std::lock_guard lock(mutex_);
    open_ = true;
    wake_.notify_all();
}

// The handler and the returned opener share ownership of the gate, so it stays valid for a call
// still held in Pass whichever of them goes first. Once let through, the call answers with an
// empty Reply.
GateOpener HoldAtGate(gateway::Gateway& gw, const std::string& function)
{
    auto gate = std::make_shared<Gate>();
    gw.On(function, [gate](const gateway::Call&) {
        gate->Pass();
        return gateway::Reply{};
    });
    return {gate};
}

// The function returned holds a bare pointer to this LogWatch, which must therefore outlive
// whatever logs through it.
std::function<void(const std::string&)> LogWatch::Sink()
{
    return [this](const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        wake_.notify_all();
    };
}

// Searches all lines collected so far, so a line logged before the call counts as well. A line
// counts once, however often it contains what.
bool LogWatch::Wait(const std::string& what, int count)
{
    std::unique_lock lock(mutex_);
    return wake_.wait_for(lock, std::chrono::seconds(30), [&] {
        return std::count_if(lines_.begin(), lines_.end(),
                             [&](const std::string& l) { return l.find(what) != l.npos; }) >= count;
    });
}

// Reads a line such as "VmHWM:   1234 kB" as 1234: stol skips the blanks and stops before the
// unit. Returns -1 when the process is gone or has no such field, which is why callers also check
// that a peak is above 0.
long ProcStatus(const std::string& pid, const std::string& field)
{
    std::ifstream in("/proc/" + pid + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Produces the bytes of a real ClientHello without a network by running a handshake against memory
// buffers. A max_version of 0 or empty groups keep OpenSSL's defaults; settings it rejects give an
// empty result.
Bytes ClientHello(int max_version, const std::string& groups)
{
    Bytes hello;
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx && ((max_version && !SSL_CTX_set_max_proto_version(ctx, max_version)) ||
                (!groups.empty() && !SSL_CTX_set1_groups_list(ctx, groups.c_str())))) {
        SSL_CTX_free(ctx);
        return hello;
    }
    SSL* ssl = ctx ? SSL_new(ctx) : nullptr;
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (ssl && in && out) {
        // Clearing both pointers keeps the BIO_free calls below from freeing the buffers a second
        // time; those calls matter only when something could not be created.
        SSL_set_bio(ssl, in, out); // the connection owns them now
        in = out = nullptr;
        SSL_set_connect_state(ssl);
        SSL_do_handshake(ssl); // writes the hello, then waits for the server's
        char* data = nullptr;
        // data points into the connection's own buffer, so it has to be copied before SSL_free.
        const long n = BIO_get_mem_data(SSL_get_wbio(ssl), &data);
        if (n > 0)
            hello.assign(data, data + n);
    }
    BIO_free(in);
    BIO_free(out);
    SSL_free(ssl);
    SSL_CTX_free(ctx);
    return hello;
}

// With each set, every connection is replaced soon after the server closes it, so the number stays
// near count. Without it, a whole batch is held until all of it has closed, and then made anew.
// The lambda copies the arguments because the thread outlives the constructor, and since the
// thread starts in the initializer list, the members it uses must be declared before thread_.
Holder::Holder(int port, int count, const std::string& cert, const std::string& key, bool each)
    : thread_([=, this] {
          const auto connect_one = [&] {
              auto c = std::make_unique<Client>();
              c->wait_limit = 5;
              // Its greeting read, nothing is left unread to hide the server's close.
              connected_ += c->Connect(port, true, cert, key) && c->Greeting().size() == 12;
              return c;
          };
          std::vector<std::unique_ptr<Client>> kept;
          while (each && !stop_) {
              while (kept.size() < static_cast<size_t>(count) && !stop_)
                  kept.push_back(connect_one());
              for (auto& c : kept)
                  if (!stop_ && c->Closed())
                      c = connect_one();
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          while (!stop_) {
              std::vector<std::unique_ptr<Client>> held;
              for (int k = 0; k < count && !stop_; ++k)
                  held.push_back(connect_one());
              while (!stop_ && !std::all_of(held.begin(), held.end(), [](const auto& c) { return c->Closed(); }))
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
      })
{
}

Holder::~Holder()
{
    stop_ = true;
    // The thread checks stop_ between connections, so this can wait for one still being made.
    thread_.join();
}

Flood::Flood(int port, int per_second, int count, std::chrono::seconds time, Bytes first)
    : thread_([=, this] {
          const auto start = std::chrono::steady_clock::now();
          // At 2,000 a second this is 500 microseconds; the max avoids a division by zero.
          const auto period = std::chrono::microseconds(1'000'000 / std::max(per_second, 1));
          sockaddr_in addr{};
          addr.sin_family = AF_INET;
          addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
          addr.sin_port = htons(static_cast<uint16_t>(port));
          std::vector<int> ring(256, -1);
          // Connections whose first bytes wait for their connect to complete.
          std::vector<int> unsent;
          // Connects the listening socket has not yet taken in (their SYN
          // dropped while its queue is full, the kernel sending it again).
          std::vector<pollfd> waiting;
          // True means finished with this socket, either sent or failed for good; false means the
          // connect is still under way and the send is to be tried again.
          const auto send_first = [&](int fd) {
              const ssize_t n = send(fd, first.data(), first.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
              return n >= 0 || (errno != ENOTCONN && errno != EAGAIN && errno != EWOULDBLOCK);
          };
          auto next = start;
          // i grows only when a connection is attempted, so rounds spent waiting for the queue do
          // not use up count, though they do use up time.
          for (int i = 0; i < count && !stop_ && std::chrono::steady_clock::now() - start < time;) {
              poll(waiting.data(), waiting.size(), 0);
              std::erase_if(waiting, [](const pollfd& p) { return p.revents != 0; });
              if (waiting.size() >= kFloodWaiting) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  continue;
              }
              // The ring keeps the latest 256 connections open: number 257 (i = 256) falls on slot
              // 0 and closes the first.
              int& fd = ring[static_cast<size_t>(i) % ring.size()];
              if (fd >= 0) {
                  // Both lists must forget the descriptor before it is closed, since the next
                  // socket is likely to get the same number and would be mistaken for the old one.
                  std::erase(unsent, fd);
                  std::erase_if(waiting, [fd](const pollfd& p) { return p.fd == fd; });
                  close(fd);
              }
              fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
              if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == EINPROGRESS)
                  waiting.push_back({fd, POLLOUT, 0});
              if (!first.empty()) {
                  std::erase_if(unsent, send_first);
                  if (!send_first(fd))
                      unsent.push_back(fd);
              }
              opened_ = ++i;
              // At most the rate: time lost to a busy machine is not made up in a burst.
              next = std::max(next + period, std::chrono::steady_clock::now());
              std::this_thread::sleep_until(next);
          }
          for (const int fd : ring)
              if (fd >= 0)
                  close(fd);
          // The duration is stored before ended_ is set; in the other order a reader could see the
          // end while the duration is still missing.
          seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          ended_ = true;
      })
{
}

} // namespace raw
