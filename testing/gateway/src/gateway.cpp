/*
 * Runs the gateway's life cycle and its connections. Start loads the certificates, opens a
 * loopback socket and starts an acceptor thread, plus a reaper if some timeout is set. The
 * acceptor gives each admitted connection a thread, which does the TLS handshake, sends the
 * greeting, hands pings and requests to their handlers and finally cleans up. The connection list
 * and the closing of descriptors are guarded by admission.mutex, the handlers, signatures and call
 * records by a mutex of their own. Stop ends the threads in a fixed order, and a failed Start goes
 * through it too.
 */
#include "impl.h"
#include "owner.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace gateway {

namespace {

// The two defaults apply when a fault's parameter is 0, because Faults::Param treats 0 as not
// given.
constexpr int kDefaultShortGreeting = 8;
constexpr uint32_t kDefaultOldVersion = 0x40000;
constexpr uint32_t kFlagRefused = 0x40;
constexpr int kOwnerWaitMs = 100; // for the kernel to tell who owns a client's socket

} // namespace

void Gateway::Impl::AcceptLoop()
{
    BlockSigpipe();
    while (!stopping) {
        sockaddr_storage peer{};
        socklen_t peer_len = sizeof peer;
        const int fd = accept4(listen_fd, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
        if (fd < 0) {
            // Stop shuts the listening socket down to wake this thread; accept4 then fails and the
            // loop ends here.
            if (stopping || errno == EBADF || errno == EINVAL)
                break;
            if (errno != EINTR && errno != ECONNABORTED) // out of descriptors or memory: try again soon
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // The acknowledgement and the response go out as two small writes;
        // without this the second waits for the client's delayed ACK.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        char host[INET6_ADDRSTRLEN] = "?";
        if (peer.ss_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer).sin_addr, host, sizeof host);
        else if (peer.ss_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr, host, sizeof host);
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->address = host;
        // Every local client comes from a loopback address: its connections
        // count as those of the local user who owns its socket, so one
        // local user's connections never take another's places.
        c->origin = config.owner ? config.owner(fd) : LocalOwner(fd, kOwnerWaitMs);
        if (c->origin.empty())
            c->origin = host;
        // Held until the thread is assigned, because Stop takes over the list under this lock and
        // joins the thread of every entry. The owner lookup above can wait, so it is done before
        // locking.
        std::lock_guard lock(admission.mutex);
        admission.Reclaim();
        if (!admission.Admit(*c)) {
            // Closed at once, so the listening socket goes on answering.
            close(fd);
            continue;
        }
        SetTimeout(fd, config.handshake_timeout_ms);
        // The handshake ends by then, however slowly its bytes come.
        c->login_deadline = Deadline(config.handshake_timeout_ms);
        // Counted only after admission, so connections turned away get no number and do not show
        // in Connections().
        c->id = static_cast<uint64_t>(++accepted);
        c->write_timeout_ms = config.answer_timeout_ms;
        Connection& added = admission.Add(std::move(c));
        try {
            added.thread = std::thread([this, &added] { Serve(added); });
        } catch (const std::system_error& e) {
            // Out of threads: this connection ends, the gateway goes on.
            admission.connections.pop_back();
            close(fd);
            Log(std::string("connection from ") + host + " refused: " + e.what());
        }
    }
}

// A connection that has not finished its handshake, or has no user logged
// in, by its deadline is shut down: its thread's read fails and the
// connection ends, however slowly its bytes come. So is one whose request
// body or answer is late.
void Gateway::Impl::ReapLoop()
{
    const int timeouts[] = {config.handshake_timeout_ms, config.login_timeout_ms, config.caps_log_interval_ms,
                            config.body_timeout_ms, config.answer_timeout_ms};
    // Starting from the largest value lets the loop skip timeouts of 0 or less, which are switched
    // off. With 2000, 0, 5000, 5000 and 5000 it goes from 5000 to 2000, and the period becomes 500
    // ms. Start runs this thread only if at least one timeout is positive.
    int shortest = *std::max_element(std::begin(timeouts), std::end(timeouts));
    for (const int ms : timeouts)
        shortest = ms > 0 ? std::min(shortest, ms) : shortest;
    const auto period = std::chrono::milliseconds(std::clamp(shortest / 4, 10, 1000));
    std::unique_lock wait(reaper_mutex);
    while (!stopping) {
        // A spurious wake-up does no harm, it only brings the next check forward. The admission
        // lock is taken below while reaper_mutex is held, so no code may take the two in the
        // opposite order.
        reaper_wake.wait_for(wait, period);
        const Clock::rep now = Clock::now().time_since_epoch().count();
        std::lock_guard lock(admission.mutex);
        admission.Reap(now);
    }
}

void Gateway::Impl::Serve(Connection& c)
{
    BlockSigpipe();
    if (Greet(c)) {
        // The first byte decides how many more to read. Both kinds of message share one buffer
        // sized for a request header, so a ping must not be longer than that. If the remaining
        // bytes fail to come, no branch is taken and go_on stays false.
        for (uint8_t code = 0; c.Read(&code, 1);) {
            uint8_t rest[wire::kHeaderSize];
            rest[0] = code;
            bool go_on = false;
            if (code == wire::kPingCode && c.Read(rest + 1, wire::kPingSize - 1))
                go_on = HandlePing(c, wire::ParsePing(rest));
            else if (code == wire::kRequestCode && c.Read(rest + 1, wire::kHeaderSize - 1))
                go_on = HandleRequest(c, wire::ParseHeader(rest));
            else if (code != wire::kPingCode && code != wire::kRequestCode)
                Log("connection " + std::to_string(c.id) + ": unknown message code " + std::to_string(code));
            if (!go_on)
                break;
        }
    }
    // Reached after a failed Greet as well, so the cleanup must cope with a connection that has no
    // TLS object or users yet.
    EndConnection(c);
}

// Returns true only when the whole greeting went out and messages may follow. The connection's
// faults are taken once, up front, and each applies at its own stage.
bool Gateway::Impl::Greet(Connection& c)
{
    const Faults f = faults.ForConnection();
    // Without a second identity configured, other.ctx is null and the fault is used up with the
    // main certificate shown.
    c.identity = f.Has(Fault::OtherCertificate) && other.ctx ? &other : &main;
    const std::string who = "connection " + std::to_string(c.id);
    if (f.Has(Fault::SilentAccept)) {
        Log(who + ": silent");
        c.Silent();
        return false;
    }
    if (f.Has(Fault::SplitWrites)) {
        const int zero = 0;
        setsockopt(c.fd, IPPROTO_TCP, TCP_NODELAY, &zero, sizeof zero);
        c.split_writes = true;
    }
    c.ssl.reset(SSL_new(c.identity->ctx.get()));
    const bool watched = c.ssl && SSL_set_fd(c.ssl.get(), c.fd);
    if (watched)
        Admission::WatchHandshake(c, true);
    bool handshaken = watched && SSL_accept(c.ssl.get()) == 1;
    if (watched)
        Admission::WatchHandshake(c, false);
    if (handshaken) {
        // The certificate is only borrowed from the TLS object, so it is not freed here.
        if (X509* peer = SSL_get0_peer_certificate(c.ssl.get()))
            c.terminal_fingerprint = crypto::Fingerprint(peer);
        // Admission can still turn down a connection whose TLS handshake succeeded; it then ends
        // like a failed one.
        handshaken = admission.Handshaken(c, MayHoldPlace(c.terminal_fingerprint));
    }
    if (!handshaken) {
        // A client that closes before sending a byte (a port probe) is no failure.
        const bool unheard = c.ssl && BIO_number_read(SSL_get_rbio(c.ssl.get())) == 0;
        // Fetched even when nothing is logged, since this also empties the thread's OpenSSL error
        // queue.
        const std::string error = crypto::LastError();
        if (!c.gave_way && admission.LogUnfinished(c))
            Log(who + (unheard ? ": closed before its handshake" : ": TLS handshake failed: " + error));
        // Keeps EndConnection from calling SSL_shutdown, which OpenSSL forbids after a fatal
        // handshake error.
        c.dropped = true;
        return false;
    }
    SetTimeout(c.fd, config.idle_timeout_ms);
    // Replaces the handshake deadline set by AcceptLoop; the time to log in counts from here.
    c.login_deadline = Deadline(config.login_timeout_ms);
    Log(who + ": accepted");
    if (f.Has(Fault::NoGreeting)) {
        Log(who + ": no greeting");
        c.Silent();
        return false;
    }

    // Local copies, so a fault changes this one greeting and not the configuration. Flags of 0x01
    // go out as 0x41 under ServerFlag40.
    uint32_t version = config.version, flags = config.flags;
    if (f.Has(Fault::OldVersion))
        version = static_cast<uint32_t>(f.Param(Fault::OldVersion, kDefaultOldVersion));
    if (f.Has(Fault::ServerFlag40))
        flags |= kFlagRefused;
    Bytes greeting = wire::Greeting(version, flags, config.third_word);
    if (f.Has(Fault::ShortGreeting)) {
        const int n = f.Param(Fault::ShortGreeting, kDefaultShortGreeting);
        // The result is at least one byte short of a full greeting. A negative parameter gives an
        // empty one, whereas 0 selects the default length.
        greeting.resize(static_cast<size_t>(std::clamp(n, 0, static_cast<int>(wire::kGreetingSize) - 1)));
        c.Write(greeting);
        c.dropped = true;
        return false;
    }
    return c.Write(greeting);
}
void Gateway::Impl::EndConnection(Connection& c)
{
    c.closing = true;
    // Answers not collected go, and calls not started; those running finish.
    if (const size_t dropped = turns.DropQueued(c.id))
        Log("connection " + std::to_string(c.id) + ": " + std::to_string(dropped) + " calls not started dropped");
    c.polled.clear();
    // The gateway-wide counts drop by what this connection still holds, before the clear below
    // loses the numbers. Two users with 1 and 3 sessions take 2 off users and 4 off sessions.
    users -= static_cast<int>(c.users.size());
    for (const auto& [u, user] : c.users)
        sessions -= static_cast<int>(user.sessions.size());
    c.users.clear();
    if (c.ssl && !c.dropped)
        SSL_shutdown(c.ssl.get());
    {
        // Stop tests fd and shuts it down under the same lock. Closing outside it could let Stop
        // hit a descriptor number the kernel had already given to something else.
        std::lock_guard lock(admission.mutex);
        close(c.fd);
        c.fd = -1;
    }
    if (!c.gave_way && !c.quiet_end)
        Log("connection " + std::to_string(c.id) + ": closed");
    // Set last: the connection is not touched here once it is marked done.
    c.done = true;
}

Config ConfigFor(const testpki::Pki& pki)
{
    Config config;
    config.cert_file = pki.server_cert;
    config.key_file = pki.server_key;
    config.ca_file = pki.ca_cert;
    // The terminal certificate is listed as an operator too, so Start stores its key among the
    // operators and its fingerprint among the terminals.
    config.operator_certs = {pki.operator_cert, pki.terminal_cert};
    config.terminal_certs = {pki.terminal_cert};
    config.other_cert_file = pki.other_server_cert;
    config.other_key_file = pki.other_server_key;
    return config;
}

Gateway::Gateway(Config config) : impl_(std::make_unique<Impl>())
{
    impl_->config = std::move(config);
}

Gateway::~Gateway()
{
    Stop();
}

bool Gateway::Start(std::string* error)
{
    std::string reason;
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        // Releases what a partial start left behind, such as a socket that could not be bound.
        Stop();
        return false;
    };
    Impl& d = *impl_;
    if (d.listen_fd >= 0)
        return fail("already started");
    std::vector<std::string> ca_files{d.config.ca_file};
    ca_files.insert(ca_files.end(), d.config.more_ca_files.begin(), d.config.more_ca_files.end());
    if (!crypto::LoadIdentity(d.config.cert_file, d.config.key_file, ca_files, &d.main, &reason))
        return fail(reason);
    if (!d.config.other_cert_file.empty() &&
        !crypto::LoadIdentity(d.config.other_cert_file, d.config.other_key_file, ca_files, &d.other, &reason))
        return fail(reason);
    for (const std::string& path : d.config.operator_certs) {
        crypto::CertPtr cert = crypto::ReadCert(path);
        // The key holds its own reference and so outlives cert. A null key covers both an
        // unreadable file and a certificate without a usable public key.
        crypto::KeyPtr key(cert ? X509_get_pubkey(cert.get()) : nullptr);
        if (!key)
            return fail("cannot read the operator certificate " + path);
        d.operators[crypto::Fingerprint(cert.get())] = std::move(key);
    }
    for (const std::string& path : d.config.terminal_certs) {
        crypto::CertPtr cert = crypto::ReadCert(path);
        if (!cert)
            return fail("cannot read the terminal certificate " + path);
        d.terminals.insert(crypto::Fingerprint(cert.get()));
    }

    d.listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    setsockopt(d.listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(d.config.port));
    socklen_t len = sizeof addr;
    // Also catches a failed socket call above. Reading the address back gives the real port when
    // the configured one is 0 and the kernel picks it.
    if (d.listen_fd < 0 || bind(d.listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(d.listen_fd, std::max(d.config.listen_backlog, 1)) != 0 ||
        getsockname(d.listen_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return fail("cannot listen on 127.0.0.1:" + std::to_string(d.config.port) + ": " + strerror(errno));
    d.port = ntohs(addr.sin_port);
    // Reset before the threads start, since their loops end as soon as they see it set.
    d.stopping = false;
    d.budget.Restart();
    d.call_memory.Restart();
    d.turns.Start([&d](const std::string& line) { d.Log(line); });
    d.acceptor = std::thread([&d] { d.AcceptLoop(); });
    if (d.config.handshake_timeout_ms > 0 || d.config.login_timeout_ms > 0 || d.config.caps_log_interval_ms > 0 ||
        d.config.body_timeout_ms > 0 || d.config.answer_timeout_ms > 0)
        d.reaper = std::thread([&d] { d.ReapLoop(); });
    d.Log("listening on 127.0.0.1:" + std::to_string(d.port));
    return true;
}

int Gateway::Port() const
{
    return impl_->port;
}

// Can be called repeatedly or without a start, as the joinable and descriptor tests skip what is
// not there. The acceptor is joined before the connections are collected, so none can be added
// afterwards.
void Gateway::Stop()
{
    Impl& d = *impl_;
    {
        // Setting the flag under the reaper's mutex keeps the wake-up from falling between its
        // test of the flag and its wait, where it would be lost.
        std::lock_guard wake(d.reaper_mutex);
        d.stopping = true;
    }
    d.reaper_wake.notify_all();
    d.budget.Stop();
    d.call_memory.Stop();
    d.turns.EndWaits();
    if (d.reaper.joinable())
        d.reaper.join();
    if (d.listen_fd >= 0) {
        // Shutdown wakes the blocked accept4. The descriptor is closed only after the join, so its
        // number cannot be reused while the acceptor still works with it.
        shutdown(d.listen_fd, SHUT_RDWR);
        if (d.acceptor.joinable())
            d.acceptor.join();
        close(d.listen_fd);
        d.listen_fd = -1;
    }
    std::list<std::unique_ptr<Connection>> connections;
    {
        std::lock_guard lock(d.admission.mutex);
        for (auto& c : d.admission.connections)
            if (c->fd >= 0)
                shutdown(c->fd, SHUT_RDWR);
        // Moved out so the joins run without the lock: each ending thread needs it in
        // EndConnection and would otherwise deadlock with this one.
        connections.swap(d.admission.connections);
    }
    for (auto& c : connections)
        c->thread.join();
    {
        // What was counted since the last summary, the ends just now too.
        std::lock_guard lock(d.admission.mutex);
        d.admission.Summarise(true);
    }
    // Calls of the connections ended did not stay; those running finish.
    d.turns.Stop();
}

void Gateway::EndRefusedLogins()
{
    Impl& d = *impl_;
    if (!d.config.admit)
        return;
    // Ids are copied rather than pointers, because a connection may vanish while admit is asked;
    // its id then simply matches nothing. One refused login closes the whole connection, even if
    // others on it are still admitted.
    std::vector<std::pair<uint64_t, std::string>> logins;
    {
        std::lock_guard lock(d.admission.mutex);
        for (const auto& c : d.admission.connections)
            for (const std::string& fingerprint : c->logins)
                logins.emplace_back(c->id, fingerprint);
    }
    // Asked outside the lock: the question may take the caller's own locks.
    std::vector<uint64_t> refused;
    for (const auto& [id, fingerprint] : logins)
        if (!d.config.admit(fingerprint))
            refused.push_back(id);
    std::lock_guard lock(d.admission.mutex);
    for (const auto& c : d.admission.connections)
        if (std::find(refused.begin(), refused.end(), c->id) != refused.end())
            d.admission.Close(*c, "its user may no longer log in");
}

void Gateway::On(const std::string& name, Handler handler)
{
    std::lock_guard lock(impl_->mutex);
    impl_->handlers[name] = std::move(handler);
}

Handler Gateway::HandlerOf(const std::string& name) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->handlers.find(name);
    // Hands out a copy, so the caller can run the handler without holding the mutex; it is empty
    // for an unknown name.
    return it == impl_->handlers.end() ? Handler() : it->second;
}

void Gateway::Expect(const Signature& signature)
{
    std::lock_guard lock(impl_->mutex);
    impl_->signatures[signature.name] = signature;
}

void Gateway::Inject(Fault fault, const std::string& function, int param)
{
    impl_->faults.Add({fault, function, param});
}

void Gateway::ClearFaults()
{
    impl_->faults.Clear();
}

size_t Gateway::PendingFaults() const
{
    return impl_->faults.Size();
}

int Gateway::Calls(const std::string& name) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->seen.find(name);
    return it == impl_->seen.end() ? 0 : it->second.calls;
}

std::vector<Value> Gateway::LastInputs(const std::string& name) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->seen.find(name);
    return it == impl_->seen.end() ? std::vector<Value>{} : it->second.last_inputs;
}

int Gateway::Connections() const
{
    // A running total of admitted connections, unlike Users and Sessions, which fall again when a
    // connection ends.
    return impl_->accepted;
}

int Gateway::Users() const
{
    return impl_->users;
}

int Gateway::Sessions() const
{
    return impl_->sessions;
}

std::string Gateway::Fingerprint() const
{
    // Always the main identity's, even if a connection was shown the other certificate; empty
    // until Start has loaded it.
    return impl_->main.fingerprint;
}

} // namespace gateway
