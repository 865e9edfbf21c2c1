// The demo server as a program: it serves the demo store and prints
// credentials that log in.
#include "DemoFixture.h"
#include "Sql.h"
#include "Store.h"

#include "gateway_support.h"
#include "testpki/process.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <tuple>
#include "tarnel_paths.h"

using namespace demotest;

namespace {

// How long a start may take: seconds on an idle machine, much longer on a
// loaded one, as it seeds its store and makes its accounts' keys. No speed
// is claimed.
constexpr int kStartSeconds = 300;

// The demo program on a fresh store of the folder, with the options; its port.
int StartProgram(testpki::Scratch& scratch, std::vector<std::string> options, std::unique_ptr<testpki::Child>* server)
{
    std::vector<std::string> argv{TARNEL_DEMO_PROGRAM, "--pki", testpki::Shared().dir, "--store", scratch("demo.db"),
                                  "--quiet"};
    argv.insert(argv.end(), options.begin(), options.end());
    *server = std::make_unique<testpki::Child>(argv);
    EXPECT_TRUE((*server)->WaitFor("Accounts (certificate / key):", kStartSeconds)) << (*server)->output();
    std::smatch m;
    const std::string out = (*server)->output();
    EXPECT_TRUE(std::regex_search(out, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << out;
    return m.empty() ? 0 : std::stoi(m[1]);
}

// The most memory the process has held resident, in bytes (0: unknown).
int64_t PeakMemory(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stoll(line.substr(6)) * 1024;
    return 0;
}

// The demo program on a fresh store of its own, once it has printed every
// account's credentials (port 0 when it did not start).
struct PrintingProgram {
    explicit PrintingProgram(std::vector<std::string> options = {})
    {
        port = StartProgram(scratch, std::move(options), &server);
        if (port == 0 || !server->WaitFor("secoff", kStartSeconds) || !server->WaitFor("\n", kStartSeconds))
            port = 0;
        out = server->output();
    }
    // The certificate and key files printed for the account; empty when none.
    std::pair<std::string, std::string> Credential(const std::string& account) const
    {
        std::smatch m;
        const std::regex printed("\n  " + account + " \\(account [0-9]+, type [0-9]+\\): (\\S+) / (\\S+)\n");
        if (!std::regex_search(out, m, printed))
            return {};
        return {m[1], m[2]};
    }

    testpki::Scratch scratch;
    std::unique_ptr<testpki::Child> server;
    std::string out;
    int port = 0;
};

// The server closed the connection (rather than the client's wait running out).
bool ClosedByServer(const raw::Client& c)
{
    char byte = 0;
    return recv(SSL_get_fd(c.ssl()), &byte, 1, 0) == 0;
}

TEST(DemoProgram, ServesTheDemoStoreAndPrintsWorkingCredentials)
{
    testpki::Scratch scratch;
    testpki::Child server({TARNEL_DEMO_PROGRAM, "--pki", testpki::Shared().dir, "--store", scratch("demo.db"),
                           "--quiet"});
    ASSERT_TRUE(server.WaitFor("Accounts (certificate / key):", kStartSeconds));
    ASSERT_TRUE(server.WaitFor("secoff", kStartSeconds));
    ASSERT_TRUE(server.WaitFor("\n", kStartSeconds));
    const std::string out = server.output();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << out;
    const int port = std::stoi(m[1]);
    EXPECT_NE(out.find("password: " + testpki::Shared().p12_password), std::string::npos);
    ASSERT_TRUE(std::regex_search(out, m, std::regex("admin \\(account 1, type 1\\): (\\S+) / (\\S+)\n"))) << out;

    raw::Client c;
    ASSERT_TRUE(c.Connect(port));
    ASSERT_EQ(c.Greeting().size(), 12u);
    c.user = c.Login(m[1], m[2]);
    ASSERT_NE(c.user, 0u);
    c.session = c.OpenSession(c.user);
    const raw::Response accounts = c.Call("AccountList", PageInputs(*remote::FindBrixFunction("AccountList"), {}),
                                          c.user, c.session);
    ASSERT_EQ(accounts.result, 0u);
    EXPECT_EQ(Number(accounts.outputs[2]), 11);
}

// Its connection limits are set on the command line: one more connection
// from the address is closed at once.
TEST(DemoProgram, TakesItsConnectionLimits)
{
    testpki::Scratch scratch;
    std::unique_ptr<testpki::Child> server;
    const int port = StartProgram(scratch, {"--max-per-address", "1", "--idle-timeout", "3600"}, &server);
    ASSERT_NE(port, 0);
    raw::Client first;
    ASSERT_TRUE(first.Ready(port));
    raw::Client second;
    second.wait_limit = 30;
    EXPECT_FALSE(second.Connect(port) && second.Greeting().size() == 12u);
    EXPECT_EQ(first.Call("StatusList", {}, first.user, first.session).result, 0u);
}

// Ten connections that never log in each send a request of 60 MB for a
// function that takes inputs of any length: the server reads no more of a
// request before its login than of a login, and its memory stays small.
TEST(DemoProgram, RequestsBeforeALoginHoldLittleMemory)
{
    constexpr uint32_t kRequestSize = 60'000'000;
    constexpr int64_t kMemoryBound = 300ll << 20;
    testpki::Scratch scratch;
    std::unique_ptr<testpki::Child> server;
    const int port = StartProgram(scratch, {}, &server);
    ASSERT_NE(port, 0);
    std::atomic<int> sent{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 10; ++i)
        senders.emplace_back([&] {
            raw::Client c;
            c.wait_limit = 120;
            if (!c.Connect(port) || c.Greeting().size() != 12u)
                return;
            // The header and function block, then one binary block that
            // fills the announced length, sent as it goes.
            raw::Bytes head = raw::Encode({"CreateClient", {raw::Bin("")}, 1, 0, 0});
            const auto put = [&](size_t at, uint64_t value) {
                for (int k = 0; k < 4; ++k)
                    head[at + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (24 - 8 * k));
            };
            put(7, kRequestSize);
            put(head.size() - 4, kRequestSize - head.size());
            bool open = c.Write(head);
            const raw::Bytes chunk(64u << 10, 0);
            for (size_t left = kRequestSize - head.size(); open && left > 0; left -= std::min(left, chunk.size()))
                open = c.Write(left >= chunk.size() ? chunk : raw::Bytes(left, 0));
            // Whatever the server answers, it has dealt with the request.
            c.Read(1);
            ++sent;
        });
    for (std::thread& t : senders)
        t.join();
    EXPECT_EQ(sent, 10);
    const int64_t peak = PeakMemory(server->pid());
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, kMemoryBound) << peak / (1 << 20) << " MiB";
    raw::Client c;
    ASSERT_TRUE(c.Ready(port));
    EXPECT_EQ(c.Call("StatusList", {}, c.user, c.session).result, 0u);
}

// The trainer, the lowest operator, stores a document of 40 MB and sends
// eight polled exports of it on one connection: its answers are made a few
// at a time and kept within its share (the rest answered busy), the
// server's memory stays bounded, and another account's call is answered
// meanwhile.
TEST(DemoProgram, AnAccountsLargeAnswersAreMadeAFewAtATime)
{
    constexpr size_t kDocument = 40'000'000;
    constexpr int kExports = 8;
    const PrintingProgram program;
    const int port = program.port;
    ASSERT_NE(port, 0) << program.out;
    const auto trainer = program.Credential("trainer"), admin = program.Credential("admin");
    ASSERT_FALSE(trainer.first.empty() || admin.first.empty()) << program.out;

    raw::Client store;
    store.wait_limit = 60;
    ASSERT_TRUE(store.Ready(port, 0, trainer.first, trainer.second));
    const raw::Response stored =
        store.Call("CreateDoc", DocumentInputs(2, std::string(kDocument, 'x')), store.user, store.session);
    ASSERT_EQ(stored.result, 0u);
    const int64_t id = Number(stored.outputs.at(0));
    const int64_t stored_peak = PeakMemory(program.server->pid());
    RecordProperty("stored_kb", static_cast<int>(stored_peak >> 10));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The request is held about once on its way to the store: its body
    // becomes its value, which the store binds as it is.
    EXPECT_LT(stored_peak, static_cast<int64_t>(3 * kDocument)) << stored_peak / (1 << 20) << " MiB";
#endif

    raw::Client c;
    c.wait_limit = 120;
    ASSERT_TRUE(c.Ready(port, 1, trainer.first, trainer.second));
    std::vector<uint32_t> ops;
    for (int i = 0; i < kExports; ++i) {
        ops.push_back(c.NextOperation());
        ASSERT_TRUE(c.Write(raw::Encode({"DocExport", {raw::I32(static_cast<int32_t>(id))}, ops.back(), c.user,
                                         c.session})));
        ASSERT_EQ(c.Read(9), raw::AckAccepted()) << i;
    }
    raw::Client other;
    other.wait_limit = 60;
    ASSERT_TRUE(other.Ready(port, 0, admin.first, admin.second));
    EXPECT_EQ(other.Call("StatusList", {}, other.user, other.session).result, 0u);
    // Each answer is read as it comes: its header, then its blocks a
    // mebibyte at a time.
    int exported = 0, busy = 0;
    for (const uint32_t op : ops) {
        ASSERT_TRUE(raw::Eventually([&] {
            return c.Write(raw::EncodePing(op, c.session, 0)) && c.Read(9) == raw::Bytes{255, 0, 0, 0, 9, 0, 0, 0, 1};
        }));
        ASSERT_TRUE(c.Write(raw::EncodePing(op, c.session, 1)));
        const raw::Bytes header = c.Read(23);
        ASSERT_EQ(header.size(), 23u);
        size_t left = raw::GetBE(header, 7, 4) - 23, got = 0;
        uint64_t result = 1;
        while (left > 0) {
            const raw::Bytes part = c.Read(std::min<size_t>(left, 1u << 20));
            ASSERT_FALSE(part.empty());
            result = got == 0 ? raw::GetBE(part, 6, 4) : result;
            got += part.size();
            left -= part.size();
        }
        // The result, the type, the format and the content's blocks.
        exported += result == 0 && got == 3 * 10 + 6 + kDocument;
        busy += result == 2;
    }
    EXPECT_GE(exported, 1);
    EXPECT_EQ(exported + busy, kExports);
    const int64_t peak = PeakMemory(program.server->pid());
    RecordProperty("peak_kb", static_cast<int>(peak >> 10));
    RecordProperty("exported", exported);
    EXPECT_GT(peak, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The address sanitizer's allocator keeps freed memory in its
    // quarantine, and the thread sanitizer's shadow of every byte the
    // program touches grows with it: the bound holds without them.
    constexpr int64_t kMemoryBound = 512ll << 20; // the stored document's request and its copies, the budget
    EXPECT_LT(peak, kMemoryBound) << peak / (1 << 20) << " MiB; " << exported << " exported, " << busy << " busy";
#endif
}

// A document of the size stored by the account in its space; its id (0 on
// failure, with the result in *result).
int32_t StoreDocument(raw::Client& c, int32_t vspace, size_t size, uint32_t* result)
{
    const raw::Response stored = c.Call("CreateDoc", DocumentInputs(vspace, std::string(size, 'x')), c.user, c.session);
    *result = stored.result;
    return stored.result == 0 && !stored.outputs.empty() ? static_cast<int32_t>(Number(stored.outputs[0])) : 0;
}

// The account logs in on a connection of its own (its socket made as the
// user given; -1: the test's), at once or after a PIN typed for 2 s, opens
// a session (polling with flag 1) and calls until an answer other than
// busy comes; logged in within served, answered within answered after. The
// times go to the test's record, under "_at_once" or "_after_pause".
void LogsInAndIsServed(int port, const std::pair<std::string, std::string>& cred, bool pause, int socket_uid,
                       uint8_t flag, std::chrono::seconds served, std::chrono::seconds answered,
                       const std::function<uint32_t(raw::Client&)>& call)
{
    using Clock = std::chrono::steady_clock;
    SCOPED_TRACE(pause ? "after a pause" : "at once");
    const std::string tag = pause ? "_after_pause" : "_at_once";
    const auto ms = [](Clock::duration d) {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
    };
    raw::Client c;
    c.wait_limit = 60;
    c.socket_uid = socket_uid;
    const auto start = Clock::now();
    ASSERT_TRUE(c.Connect(port));
    ASSERT_EQ(c.Greeting().size(), 12u);
    if (pause)
        std::this_thread::sleep_for(std::chrono::seconds(2));
    const auto login = Clock::now();
    c.user = c.Login(cred.first, cred.second);
    ASSERT_NE(c.user, 0u);
    c.session = c.OpenSession(c.user, flag);
    ASSERT_NE(c.session, 0u);
    const auto logged = Clock::now();
    EXPECT_LT(logged - start - (login - start) * pause, served);
    ::testing::Test::RecordProperty("login_ms" + tag, ms(logged - login));
    uint32_t result = raw::kNoAnswer;
    int busy = 0;
    while (Clock::now() - logged < answered) {
        result = call(c);
        if (result != gateway::kBusy)
            break;
        ++busy;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(result, 0u) << busy << " busy";
    EXPECT_LT(Clock::now() - logged, answered);
    ::testing::Test::RecordProperty("answer_ms" + tag, ms(Clock::now() - logged));
    ::testing::Test::RecordProperty("busy" + tag, busy);
}

// A subscriber of 30 MB is made and changed with the server under 256 MiB:
// the request's value is not copied over and over on its way to the store.
// Two accounts then look among such subscribers at once, each one read by
// itself, and are answered (not found) with the server under 512 MiB.
TEST(DemoProgram, LargeSubscribersAreMadeChangedAndFoundWithinABound)
{
    constexpr size_t kValue = 30'000'000;
    constexpr int kSubscribers = 4;
    const PrintingProgram program;
    const int port = program.port;
    ASSERT_NE(port, 0) << program.out;
    const auto oper = program.Credential("operator"), auditor = program.Credential("auditor");
    ASSERT_FALSE(oper.first.empty() || auditor.first.empty()) << program.out;
    raw::Client op;
    op.wait_limit = 120;
    ASSERT_TRUE(op.Ready(port, 0, oper.first, oper.second));
    const auto attrs = [](char letter) { return "2\x1FNowak\x1E" "7\x1F" + std::string(kValue, letter); };
    const std::vector<raw::Block> binaries(5, raw::Bin(""));
    const auto create = [&](char letter) {
        std::vector<raw::Block> in{raw::I32(1), raw::I32(5), raw::I32(1), raw::Str(attrs(letter))};
        in.insert(in.end(), binaries.begin(), binaries.end());
        return op.Call("CreateClient", in, op.user, op.session);
    };
    const raw::Response made = create('a');
    ASSERT_EQ(made.result, 0u);
    const int64_t created_peak = PeakMemory(program.server->pid());
    std::vector<raw::Block> modify{raw::I32(static_cast<int32_t>(Number(made.outputs.at(0)))), raw::Str(attrs('b'))};
    modify.insert(modify.end(), binaries.begin(), binaries.end());
    ASSERT_EQ(op.Call("ModifyClient", modify, op.user, op.session).result, 0u);
    const int64_t modified_peak = PeakMemory(program.server->pid());
    RecordProperty("created_kb", static_cast<int>(created_peak >> 10));
    RecordProperty("modified_kb", static_cast<int>(modified_peak >> 10));
    for (int i = 1; i < kSubscribers; ++i)
        ASSERT_EQ(create(static_cast<char>('c' + i)).result, 0u) << i;

    // Asked for a name none has, each call reads every subscriber's values.
    std::atomic<int> not_found{0};
    std::vector<std::thread> finders;
    for (const auto& cred : {oper, auditor})
        finders.emplace_back([&, cred] {
            raw::Client c;
            c.wait_limit = 120;
            if (!c.Ready(port, 0, cred.first, cred.second))
                return;
            for (int i = 0; i < 2; ++i)
                not_found += c.Call("FindClient", {raw::I32(1), raw::I32(5), raw::I32(1), raw::Str("2\x1FKowal")},
                                    c.user, c.session)
                                 .result == 41;
        });
    for (auto& t : finders)
        t.join();
    EXPECT_EQ(not_found, 4);
    const int64_t peak = PeakMemory(program.server->pid());
    RecordProperty("peak_kb", static_cast<int>(peak >> 10));
    EXPECT_GT(peak, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators and shadows hold more than the program does.
    EXPECT_LT(created_peak, 256ll << 20) << created_peak / (1 << 20) << " MiB after the subscriber was made";
    EXPECT_LT(modified_peak, 256ll << 20) << modified_peak / (1 << 20) << " MiB after it was changed";
    EXPECT_LT(peak, 512ll << 20) << peak / (1 << 20) << " MiB after the subscribers were looked for";
#endif
}

// Calls whose memory grows with what is stored, another local user pressing
// the terminal's places, and a write's answer left uncollected, all at once.
// The trainer lists his subscribers sorted on a 20 MB name over one query
// key after another, the trainer and the auditor look among 8 subscribers
// of 30 MB, another local user (the test, as root, beside the operator's
// client made as another user) keeps 8 no-login connections with the
// terminal's certificate, each made anew as soon as it is cut, and floods
// the port with ClientHellos that stall; the administrator keeps a polled
// export and a polled document's creation uncollected. The operator logs
// in and gets a call answered within a few seconds each time, at once and
// after a PIN typed for 2 s, not held behind the long reads; the
// administrator's creation is collected with its real result, and the
// server stays under 512 MiB.
TEST(DemoProgram, TheOperatorIsServedWhileMemoryTheTerminalAndAnAnswerArePressed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The instrumented server reads a tenth as much in the same time.
    constexpr auto kServed = std::chrono::seconds(60), kAnswered = kServed;
    constexpr size_t kFound = 3'000'000, kSorted = 2'000'000;
#else
    constexpr auto kServed = std::chrono::seconds(15); // three resent SYNs when the listen queue drops one
    // Less than the long reads pressing take: the call is not held behind them.
    constexpr auto kAnswered = std::chrono::seconds(10);
    constexpr size_t kFound = 30'000'000, kSorted = 20'000'000;
#endif
    constexpr int kFoundSubscribers = 8, kSortedSubscribers = 3, kQueryKeys = 16, kLists = 64;
    const bool root = geteuid() == 0;
    if (!root)
        std::cout << "another local user's connections left out: the test does not run as root" << std::endl;
    const PrintingProgram program({"--login-timeout", "4"});
    const int port = program.port;
    ASSERT_NE(port, 0) << program.out;
    const auto trainer = program.Credential("trainer"), oper = program.Credential("operator"),
               auditor = program.Credential("auditor"), admin = program.Credential("admin");
    ASSERT_FALSE(trainer.first.empty() || oper.first.empty() || auditor.first.empty() || admin.first.empty())
        << program.out;

    // The trainer's subscribers in his space: 8 holding 30 MB, 3 named by 20 MB.
    {
        raw::Client c;
        c.wait_limit = 120;
        ASSERT_TRUE(c.Ready(port, 0, trainer.first, trainer.second));
        const auto create = [&](std::string attrs) {
            std::vector<raw::Block> in{raw::I32(2), raw::I32(0), raw::I32(4), raw::Str(std::move(attrs))};
            in.resize(in.size() + 5, raw::Bin(""));
            return c.Call("CreateClient", in, c.user, c.session).result;
        };
        for (int i = 0; i < kFoundSubscribers; ++i)
            ASSERT_EQ(create("2\x1FNowak\x1E" "7\x1F" + std::string(kFound, static_cast<char>('a' + i))), 0u) << i;
        for (int i = 0; i < kSortedSubscribers; ++i)
            ASSERT_EQ(create("2\x1F" + std::string(kSorted, static_cast<char>('K' + i))), 0u) << i;
    }
    // The administrator's answers left uncollected: an export that may give
    // way, and a document's creation that may not.
    raw::Client held;
    held.wait_limit = 120;
    ASSERT_TRUE(held.Ready(port, 1, admin.first, admin.second));
    uint32_t stored = 1;
    {
        raw::Client store;
        store.wait_limit = 120;
        ASSERT_TRUE(store.Ready(port, 0, admin.first, admin.second));
        const int32_t id = StoreDocument(store, 1, 30'000'000, &stored);
        ASSERT_NE(id, 0) << stored;
        ASSERT_NE(PolledReady(held, "DocExport", {raw::I32(id)}), 0u);
    }
    const uint32_t creation = PolledReady(held, "CreateDoc", DocumentInputs(1, "kept"));
    ASSERT_NE(creation, 0u);

    std::atomic<bool> done{false};
    std::atomic<int> lists{0}, lists_answered{0}, finds{0}, finds_answered{0}, sent{0};
    std::atomic<uint32_t> odd{0}; // a result neither asked for nor busy
    // A call of a pressing client: its answer, none once its socket is shut.
    const auto press = [](raw::Client& c, const std::string& name, std::vector<raw::Block> inputs) {
        if (!c.Write(raw::Encode({name, std::move(inputs), c.NextOperation(), c.user, c.session})) ||
            c.Read(9) != raw::AckAccepted())
            return raw::Response{};
        return c.ReadResponse();
    };
    std::vector<std::thread> pressing;
    // The pressing clients' sockets, shut at the end in the middle of their calls.
    std::mutex clients_mutex;
    std::set<int> clients;
    // A failed assertion below still ends the pressing threads.
    struct Ender {
        std::atomic<bool>& done;
        std::vector<std::thread>& threads;
        std::mutex& mutex;
        std::set<int>& clients;
        ~Ender()
        {
            done = true;
            {
                std::lock_guard lock(mutex);
                for (const int fd : clients)
                    shutdown(fd, SHUT_RDWR);
            }
            for (auto& t : threads)
                t.join();
        }
    } ender{done, pressing, clients_mutex, clients};
    // Each presses on a connection of its own, made anew should the server
    // close it; a call says whether to go on (0: no more, 1: the next, 2: on
    // a new connection).
    const auto calling = [&](std::pair<std::string, std::string> cred, auto call) {
        pressing.emplace_back([&, cred, call] {
            for (int i = 0, go = 2; !done && go == 2;) {
                raw::Client c;
                c.wait_limit = 120;
                c.max_response = size_t{128} << 20; // a page holds what fits in an answer: its names whole
                if (!c.Ready(port, 0, cred.first, cred.second)) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    continue;
                }
                // Listed while it lives: its socket is shut before it is closed.
                struct Listed {
                    std::mutex& mutex;
                    std::set<int>& fds;
                    const int fd;
                    Listed(std::mutex& m, std::set<int>& s, int f) : mutex(m), fds(s), fd(f)
                    {
                        std::lock_guard lock(mutex);
                        fds.insert(fd);
                    }
                    ~Listed()
                    {
                        std::lock_guard lock(mutex);
                        fds.erase(fd);
                    }
                } listed(clients_mutex, clients, SSL_get_fd(c.ssl()));
                for (go = 1; !done && go == 1; ++i)
                    go = call(c, i);
            }
        });
    };
    // The trainer's lists sorted on the name, a query key after another
    // (the last date asked), then the same again.
    const remote::BrixFunction* f = remote::FindBrixFunction("ClientList");
    ASSERT_NE(f, nullptr);
    calling(trainer, [&](raw::Client& c, int i) {
        if (i >= kLists)
            return 0;
        PageArgs args;
        args.vspace = 2;
        args.sort = 4; // the name's column
        args.to = 2'000'000'000 + i % kQueryKeys;
        ++sent;
        const raw::Response r = press(c, f->remoteName, PageInputs(*f, args));
        if (r.raw.empty())
            return 2;
        ++lists;
        lists_answered += r.result == 0 || r.result == gateway::kBusy;
        if (r.result != 0 && r.result != gateway::kBusy)
            odd = r.result;
        return 1;
    });
    // The trainer and the auditor look for a name none has: every
    // subscriber's values are read.
    for (const auto& cred : {trainer, auditor})
        calling(cred, [&](raw::Client& c, int) {
            ++sent;
            const raw::Response r =
                press(c, "FindClient", {raw::I32(2), raw::I32(5), raw::I32(4), raw::Str("2\x1FKowal")});
            if (r.raw.empty())
                return 2;
            ++finds;
            finds_answered += r.result == 41 || r.result == gateway::kBusy;
            if (r.result != 41 && r.result != gateway::kBusy)
                odd = r.result;
            return 1;
        });
    ASSERT_TRUE(raw::Eventually([&] { return sent >= 3; })) << "the calls did not start";
    // Another local user: the terminal's holders and floods of hellos.
    std::unique_ptr<raw::Holder> terminal;
    std::vector<std::unique_ptr<raw::Flood>> floods;
    if (root) {
        terminal = std::make_unique<raw::Holder>(port, 8, testpki::Shared().terminal_cert,
                                                 testpki::Shared().terminal_key, true);
        for (int i = 0; i < 2; ++i)
            floods.push_back(std::make_unique<raw::Flood>(port, raw::FloodRate(500), 1'200'000,
                                                          std::chrono::seconds(600), raw::ClientHello()));
    }

    PageArgs args;
    args.vspace = 1;
    for (const bool pause : {false, true})
        LogsInAndIsServed(port, oper, pause, root ? 65534 : -1, 0, kServed, kAnswered, [&](raw::Client& c) {
            return c.Call(f->remoteName, PageInputs(*f, args), c.user, c.session).result;
        });
    const int flooded = floods.empty() ? 0 : floods[0]->Opened() + floods[1]->Opened();
    floods.clear();
    const int reconnected = terminal ? terminal->Connected() : 0;
    terminal.reset();
    done = true;
    // The creation's client gets its real result, whatever gave way.
    ASSERT_TRUE(held.Write(raw::EncodePing(creation, held.session, 1)));
    const raw::Response created = held.ReadResponse();
    EXPECT_EQ(created.result, 0u);
    EXPECT_EQ(created.outputs.size(), 1u);
    RecordProperty("terminal_connected", reconnected);
    RecordProperty("flood", flooded);
    RecordProperty("lists", lists.load());
    RecordProperty("finds", finds.load());
    EXPECT_EQ(lists_answered.load(), lists.load()) << "result " << odd;
    EXPECT_EQ(finds_answered.load(), finds.load()) << "result " << odd;
    const int64_t peak = PeakMemory(program.server->pid());
    RecordProperty("peak_kb", static_cast<int>(peak >> 10));
    std::cout << "logins served; lists " << lists << ", finds " << finds << ", holders connected " << reconnected
              << ", flood " << flooded << ", server peak " << (peak >> 10) << " kB" << std::endl;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitizers keep memory of their own.
    EXPECT_LT(peak, 512ll << 20) << peak / (1 << 20) << " MiB";
#endif
}

// Every limit pressed at once: the terminal's holder keeps no-login
// connections with the terminal's certificate (as the program connects),
// the trainer and the case operator each keep a large polled answer
// uncollected, the auditor sends list calls that name one column a million
// times back to back, and a stranger floods the port with connections that
// send nothing. Meanwhile the administrator logs in at once and after a
// pause (a PIN typed), sends a 1 MB request and gets a polled answer, each
// within a few seconds, and the server's memory stays bounded.
TEST(DemoProgram, AnotherAccountIsServedWhileEveryLimitIsPressed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr auto kServed = std::chrono::seconds(60);
#else
    constexpr auto kServed = std::chrono::seconds(15); // three resent SYNs when the listen queue drops one
#endif
    const PrintingProgram program({"--login-timeout", "4"});
    const int port = program.port;
    ASSERT_NE(port, 0) << program.out;
    const auto trainer = program.Credential("trainer"), oper = program.Credential("operator"),
               auditor = program.Credential("auditor"), admin = program.Credential("admin");
    ASSERT_FALSE(trainer.first.empty() || oper.first.empty() || auditor.first.empty() || admin.first.empty())
        << program.out;

    // Two answers left uncollected that together fill the budget (96 MiB):
    // 62.9 MB and 37.7 MB.
    std::vector<std::unique_ptr<raw::Client>> holders;
    for (const auto& [cred, vspace, size] : {std::tuple{trainer, 2, size_t{62'900'000}},
                                            std::tuple{oper, 1, size_t{37'700'000}}}) {
        raw::Client store;
        store.wait_limit = 120;
        ASSERT_TRUE(store.Ready(port, 0, cred.first, cred.second));
        uint32_t result = 0;
        const int32_t id = StoreDocument(store, vspace, size, &result);
        ASSERT_NE(id, 0) << result;
        auto c = std::make_unique<raw::Client>();
        c->wait_limit = 120;
        ASSERT_TRUE(c->Ready(port, 1, cred.first, cred.second));
        ASSERT_NE(PolledReady(*c, "DocExport", {raw::I32(id)}), 0u);
        holders.push_back(std::move(c));
    }

    std::atomic<bool> done{false};
    std::atomic<int> lists{0}, lists_ok{0};
    // The terminal's holder: eight connections past their handshake that
    // never log in, made anew as the login time closes them.
    raw::Holder terminal(port, 8, testpki::Shared().terminal_cert, testpki::Shared().terminal_key);
    // The auditor's list calls naming column 4 a million times.
    std::thread lister([&] {
        std::string columns = "4";
        for (int i = 1; i < 1'000'000; ++i)
            columns += "\x1F" "4";
        PageArgs args;
        args.columns = columns;
        const auto inputs = PageInputs(*remote::FindBrixFunction("AccountList"), args);
        raw::Client c;
        c.wait_limit = 120;
        if (!c.Ready(port, 0, auditor.first, auditor.second))
            return;
        // Refused as busy while the budget is full, else as bad input.
        while (!done) {
            if (!c.Write(raw::Encode({"AccountList", inputs, c.NextOperation(), c.user, c.session})))
                return;
            const raw::Bytes ack = c.Read(9);
            if (ack == raw::AckAccepted()) {
                const raw::Response r = c.ReadResponse();
                if (r.raw.empty())
                    return;
                lists_ok += r.result == 0;
            } else if (ack != raw::AckBusy()) {
                return;
            }
            ++lists;
        }
    });
    raw::Flood flood(port, raw::FloodRate(200), 1'000'000, std::chrono::seconds(600));
    // A failed assertion below still ends the pressing threads.
    struct Ender {
        std::atomic<bool>& done;
        std::thread& lister;
        ~Ender()
        {
            done = true;
            lister.join();
        }
    } ender{done, lister};

    // A 1 MB document, polled; a busy refusal is asked again.
    const std::vector<raw::Block> doc = DocumentInputs(1, std::string(1'000'000, 'y'));
    for (const bool pause : {false, true})
        LogsInAndIsServed(port, admin, pause, -1, 1, kServed, kServed, [&](raw::Client& c) {
            bool refused = false;
            const uint32_t op = PolledReady(c, "CreateDoc", doc, &refused);
            if (op == 0)
                return refused ? gateway::kBusy : raw::kNoAnswer;
            if (!c.Write(raw::EncodePing(op, c.session, 1)))
                return raw::kNoAnswer;
            const raw::Response answer = c.ReadResponse();
            return answer.result;
        });
    flood.Stop();
    RecordProperty("terminal_connected", terminal.Connected());
    RecordProperty("lists", lists.load());
    RecordProperty("flood", flood.Opened());
    // The auditor's calls were refused, not made.
    EXPECT_GT(lists.load(), 0);
    EXPECT_EQ(lists_ok.load(), 0);
    const int64_t peak = PeakMemory(program.server->pid());
    RecordProperty("peak_kb", static_cast<int>(peak >> 10));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // Sanitizers keep memory of their own.
    constexpr int64_t kMemoryBound = 512ll << 20;
    EXPECT_LT(peak, kMemoryBound) << peak / (1 << 20) << " MiB";
#endif
}

// A call on a blocking connection and its answer: result busy (no outputs)
// when its request was refused as busy, raw::kNoAnswer when no whole answer
// came (the connection closed, or the client's wait ran out).
raw::Response Answered(raw::Client& c, const std::string& name, std::vector<raw::Block> inputs)
{
    raw::Response r;
    if (!c.Write(raw::Encode({name, std::move(inputs), c.NextOperation(), c.user, c.session})))
        return r;
    const raw::Bytes ack = c.Read(9);
    if (ack == raw::AckBusy())
        r.result = gateway::kBusy;
    if (ack != raw::AckAccepted())
        return r;
    return c.ReadResponse();
}

// Four accounts store and read values of 30 MB at once, each on its own
// connection and thread, round after round: a document made and exported,
// a subscriber made, loaded, changed and found. Every call ends with its
// real result or busy on a connection left open; what was answered done is
// stored, and what was answered busy is stored nowhere. Meanwhile the
// administrator logs in and is served within 2 s, at once and after a
// pause; the server stays within a bound and, told to stop, ends cleanly
// within seconds.
TEST(DemoProgram, FourAccountsStoringAndReadingLargeValuesLeaveAnotherServed)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The instrumented server reads a tenth as much in the same time.
    constexpr auto kServed = std::chrono::seconds(60);
    constexpr size_t kValue = 3'000'000;
#else
    constexpr auto kServed = std::chrono::seconds(2);
    constexpr size_t kValue = 30'000'000;
#endif
    constexpr int kRounds = 2; // each sends or reads five values of 30 MB for each account
    PrintingProgram program;
    const int port = program.port;
    ASSERT_NE(port, 0) << program.out;
    const auto admin = program.Credential("admin");
    ASSERT_FALSE(admin.first.empty()) << program.out;
    const auto count = [](sqlite3* db, const std::string& kind) {
        gateway_demo::sql::Statement s(db, "SELECT count(*) FROM objects WHERE kind = ?");
        s.Bind({kind});
        return s.Step() ? s.Int(0) : -1;
    };
    int64_t docs_before = 0, subscribers_before = 0;
    {
        const gateway_demo::sql::Database db(program.scratch("demo.db"), gateway_demo::sql::Database::kReadOnly);
        docs_before = count(db.handle(), "Doc");
        subscribers_before = count(db.handle(), "Client");
    }

    // A large value (30 MB) that starts with its marker.
    const auto large = [&](const std::string& marker) { return marker + std::string(kValue - marker.size(), '.'); };
    struct Subscriber {
        std::string name, value; // the marker of its value as last answered done
    };
    const auto attributes = [&](const Subscriber& s) { return "2\x1F" + s.name + "\x1E" "7\x1F" + large(s.value); };
    // Each account works in its space with a node and a subscriber profile
    // it may use there; all four make subscribers.
    struct Account {
        std::string name;
        int32_t vspace, node, profile;
        std::pair<std::string, std::string> cred{};
        int calls = 0, done = 0;
        std::vector<std::string> busy{}, odd{};      // calls answered busy, and otherwise
        std::map<int32_t, std::string> docs{};       // made: the marker of each one's content
        std::map<int32_t, Subscriber> subscribers{}; // made
    };
    std::vector<Account> accounts{{"trainer", 2, 0, 4}, {"operator", 1, 5, 1}, {"caadmin", 1, 5, 1},
                                  {"raoperator", 1, 5, 1}};
    for (Account& a : accounts) {
        a.cred = program.Credential(a.name);
        ASSERT_FALSE(a.cred.first.empty()) << a.name << program.out;
    }
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    ASSERT_NE(load, nullptr);
    const std::vector<raw::Block> binaries(5, raw::Bin(""));
    std::atomic<int> started{0};
    std::vector<std::jthread> threads;
    for (Account& a : accounts)
        threads.emplace_back([&] {
            raw::Client c;
            c.wait_limit = 120;
            c.max_response = 64u << 20;
            if (!c.Ready(port, 0, a.cred.first, a.cred.second)) {
                a.odd.push_back("no login");
                return;
            }
            // A call answered with its real result (done) or busy.
            const auto call = [&](const char* name, std::vector<raw::Block> in, uint32_t real = 0) {
                ++a.calls;
                raw::Response r = Answered(c, name, std::move(in));
                a.done += r.result == real;
                if (r.result == gateway::kBusy)
                    a.busy.push_back(name);
                else if (r.result != real)
                    a.odd.push_back(std::string(name) + ": " + std::to_string(r.result));
                return r;
            };
            const auto inputs = [&](std::initializer_list<raw::Block> in, const std::string& attrs) {
                std::vector<raw::Block> all(in);
                all.push_back(raw::Str(attrs));
                all.insert(all.end(), binaries.begin(), binaries.end());
                return all;
            };
            const auto find = [&](const std::string& name, uint32_t real) {
                return call("FindClient", {raw::I32(a.vspace), raw::I32(a.node), raw::I32(a.profile),
                                           raw::Str("2\x1F" + name)}, real);
            };
            ++started;
            for (int round = 0; round < kRounds; ++round) {
                const std::string tag = a.name + " " + std::to_string(round);
                const std::string doc = "document " + tag + "|";
                const raw::Response made = call("CreateDoc", DocumentInputs(a.vspace, large(doc)));
                if (made.result == 0)
                    a.docs[static_cast<int32_t>(Number(made.outputs.at(0)))] = doc;
                if (!a.docs.empty()) {
                    const auto& [id, marker] = *a.docs.rbegin();
                    const raw::Response r = call("DocExport", {raw::I32(id)});
                    EXPECT_TRUE(r.result != 0 || (r.outputs.size() == 3 && Text(r.outputs[2]) == large(marker))) << tag;
                }
                const Subscriber made_one{"subscriber " + tag, "value " + tag + " made|"};
                const raw::Response created = call(
                    "CreateClient",
                    inputs({raw::I32(a.vspace), raw::I32(a.node), raw::I32(a.profile)}, attributes(made_one)));
                if (created.result == 0)
                    a.subscribers[static_cast<int32_t>(Number(created.outputs.at(0)))] = made_one;
                if (a.subscribers.empty()) {
                    find(made_one.name, gateway::kInvalidValue);
                    continue;
                }
                auto& [id, subscriber] = *a.subscribers.rbegin();
                const raw::Response loaded = call(load->remoteName, LoadInputs(*load, id));
                EXPECT_TRUE(loaded.result != 0 || OutputOf(*load, loaded, "attrValues") == attributes(subscriber))
                    << tag;
                const std::string changed = "value " + tag + " changed|";
                if (call("ModifyClient", inputs({raw::I32(id)}, "7\x1F" + large(changed))).result == 0)
                    subscriber.value = changed;
                const raw::Response found = find(subscriber.name, 0);
                EXPECT_TRUE(found.result != 0 || Number(found.outputs.at(0)) == id) << tag;
            }
        });
    // With their first requests on their way, another account logs in and
    // is served, at once and after a pause.
    ASSERT_TRUE(raw::Eventually([&] { return started == 4; })) << "the accounts did not start";
    const std::vector<raw::Block> page = PageInputs(*remote::FindBrixFunction("AccountList"), {});
    for (const bool pause : {false, true})
        LogsInAndIsServed(port, admin, pause, -1, 0, kServed, kServed,
                          [&](raw::Client& c) { return Answered(c, "AccountList", page).result; });
    threads.clear();

    int docs = 0, subscribers = 0;
    for (const Account& a : accounts) {
        SCOPED_TRACE(a.name);
        EXPECT_EQ(a.odd, std::vector<std::string>());
        EXPECT_EQ(a.calls, a.done + static_cast<int>(a.busy.size()));
        RecordProperty(a.name + "_calls", a.calls);
        RecordProperty(a.name + "_done", a.done);
        RecordProperty(a.name + "_busy", static_cast<int>(a.busy.size()));
        std::cout << a.name << ": " << a.calls << " calls, " << a.done << " done, busy:";
        for (const std::string& name : a.busy)
            std::cout << " " << name;
        std::cout << std::endl;
        docs += static_cast<int>(a.docs.size());
        subscribers += static_cast<int>(a.subscribers.size());
    }
    const int64_t peak = PeakMemory(program.server->pid());
    RecordProperty("peak_kb", static_cast<int>(peak >> 10));
    std::cout << "server peak " << (peak >> 20) << " MiB" << std::endl;
    EXPECT_GT(peak, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // What the server's bounds let it hold: requests and answers in its
    // budget, its handlers' memory, the store's file mapped as it is read
    // (SQLite's mmap_size), and 64 MiB for the program, its threads and
    // caches. Sanitizers keep memory of their own.
    const gateway::Config bounds;
    const int64_t bound =
        static_cast<int64_t>(bounds.request_budget + bounds.call_memory_budget) + (256ll << 20) + (64ll << 20);
    EXPECT_LT(peak, bound) << peak / (1 << 20) << " MiB";
#endif

    // Told to stop, it ends cleanly within seconds.
    const auto stopping = std::chrono::steady_clock::now();
    EXPECT_EQ(program.server->Stop(10), 0);
    RecordProperty("stop_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::steady_clock::now() - stopping)
                                                   .count()));
    // What was answered done stands as its last done call left it, and
    // nothing answered busy was stored: the counts are those before and the
    // calls done.
    gateway_demo::Store store(program.scratch("demo.db"), false);
    EXPECT_EQ(count(store.db().handle(), "Doc"), docs_before + docs);
    EXPECT_EQ(count(store.db().handle(), "Client"), subscribers_before + subscribers);
    for (const Account& a : accounts) {
        for (const auto& [id, marker] : a.docs)
            EXPECT_TRUE(store.LoadText("DocContent", id, "content") == large(marker)) << marker;
        for (const auto& [id, subscriber] : a.subscribers)
            EXPECT_TRUE(store.LoadText("GetClientByID", id, "attrValues") == attributes(subscriber))
                << subscriber.value;
    }
}

// The auditor, whose role only reads, asks call after call for the account
// list with column 4 named a million times: each call is refused as bad
// input, the server's memory stays small, and another account logs in
// meanwhile within a few seconds.
TEST(DemoProgram, AListNamingAColumnAMillionTimesIsRefused)
{
    constexpr int kCalls = 8;
    constexpr int kLoginSeconds = 10;
    constexpr int kMaxLogins = 1000;
    const PrintingProgram program;
    const int port = program.port;
    ASSERT_NE(port, 0) << program.out;
    const auto auditor = program.Credential("auditor"), admin = program.Credential("admin");
    ASSERT_FALSE(auditor.first.empty() || admin.first.empty()) << program.out;

    raw::Client reader;
    reader.wait_limit = 600;
    ASSERT_TRUE(reader.Ready(port, 0, auditor.first, auditor.second));
    PageArgs args;
    args.vspace = 0;
    args.columns = "4";
    for (int i = 1; i < 1'000'000; ++i)
        args.columns += "\x1F" "4";
    const remote::BrixFunction* f = remote::FindBrixFunction("AccountList");
    ASSERT_NE(f, nullptr);
    const std::vector<raw::Block> inputs = PageInputs(*f, args);
    std::mutex mutex;
    std::condition_variable answered;
    std::vector<uint32_t> results;
    std::thread calls([&] {
        for (int i = 0; i < kCalls; ++i) {
            const uint32_t result = reader.Call(f->remoteName, inputs, reader.user, reader.session).result;
            std::lock_guard lock(mutex);
            results.push_back(result);
            answered.notify_all();
        }
    });
    // Another account logs in again and again while the calls go on, from
    // the first call's answer to the last one's, each time logging out
    // before it closes (its logins at once stay within the bound).
    {
        std::unique_lock lock(mutex);
        answered.wait(lock, [&] { return !results.empty(); });
    }
    int64_t longest_ms = 0;
    int logins = 0;
    bool logged_in = true;
    for (bool more = true; more && logged_in && logins < kMaxLogins; ++logins) {
        {
            std::lock_guard lock(mutex);
            more = results.size() < kCalls;
        }
        raw::Client other;
        other.wait_limit = kLoginSeconds;
        const auto start = std::chrono::steady_clock::now();
        logged_in = other.Ready(port, 0, admin.first, admin.second);
        longest_ms = std::max<int64_t>(longest_ms, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::steady_clock::now() - start)
                                                       .count());
        logged_in = logged_in && other.Call("LogoutUser", {}, other.user, 0).result == 0;
    }
    RecordProperty("logins", logins);
    RecordProperty("longest_login_ms", static_cast<int>(longest_ms));
    calls.join();
    EXPECT_TRUE(logged_in);
    EXPECT_EQ(results, std::vector<uint32_t>(kCalls, 41u));
    const int64_t peak = PeakMemory(program.server->pid());
    RecordProperty("peak_kb", static_cast<int>(peak >> 10));
    EXPECT_GT(peak, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    constexpr int64_t kMemoryBound = 128ll << 20;
    EXPECT_LT(peak, kMemoryBound) << peak / (1 << 20) << " MiB";
#endif
}

// A connection that has not logged in soon after its handshake is closed:
// 64 of them from one address, its limit, do not keep a client out.
TEST(DemoProgram, ConnectionsThatNeverLogInAreClosed)
{
    testpki::Scratch scratch;
    std::unique_ptr<testpki::Child> server;
    const int port = StartProgram(scratch, {"--login-timeout", "1", "--max-per-address", "64"}, &server);
    ASSERT_NE(port, 0);
    std::vector<std::unique_ptr<raw::Client>> idle;
    for (int i = 0; i < 64; ++i) {
        auto c = std::make_unique<raw::Client>();
        c->wait_limit = 60;
        ASSERT_TRUE(c->Connect(port)) << i;
        ASSERT_EQ(c->Greeting().size(), 12u) << i;
        idle.push_back(std::move(c));
    }
    for (size_t i = 0; i < idle.size(); ++i)
        ASSERT_TRUE(ClosedByServer(*idle[i])) << i;
    raw::Client c;
    ASSERT_TRUE(c.Ready(port));
    EXPECT_EQ(c.Call("StatusList", {}, c.user, c.session).result, 0u);
}

// The library's login with a credential as the run command's profiles make
// it: trusting the run's test CA and pinning its server, with its terminal.
int LibraryLogin(int port, const testpki::Pki& pki, const std::string& cert, const std::string& key)
{
    brixtest::ConfPtr conf = brixtest::MakeConf(BRIXAPI_LOGIN_FILES, port);
    const auto set = [](char*& field, const std::string& value) {
        kyp_rel_free(field);
        field = brixtest::Dup(value);
    };
    set(conf->ca_file, pki.ca_cert);
    set(conf->server_cert_file, pki.server_cert);
    set(conf->account.cert_id, cert);
    set(conf->account.key_id, key);
    set(conf->terminal.cert_id, pki.terminal_cert);
    set(conf->terminal.key_id, pki.terminal_key);
    brixtest::ApiPtr api = brixtest::NewApi(conf.get());
    uint32_t user = 0;
    int rc = brixapi_connect(api.get());
    if (rc == BRIXAPI_OK)
        rc = brixapi_login_user(api.get(), &user);
    return rc;
}

// The run command's gateway part on the scratch folder's run-pki, run-demo
// and home, on a free port, with the options.
std::vector<std::string> RunServer(const testpki::Scratch& scratch, const std::vector<std::string>& options)
{
    std::vector<std::string> argv{"/usr/bin/env",
                                  "TARNEL_BUILD_DIR=" TARNEL_BUILD,
                                  "TARNEL_RUN_PKI=" + scratch("run-pki"),
                                  "TARNEL_RUN_DEMO=" + scratch("run-demo"),
                                  "TARNEL_GATEWAY_PORT=0",
                                  "HOME=" + scratch("home"),
                                  "bash",
                                  TARNEL_RUN_SERVER};
    argv.insert(argv.end(), options.begin(), options.end());
    return argv;
}

// An earlier run's test PKI and a home folder: the shared PKI's files (what
// other tests make in its folders is not the PKI's).
void EarlierRun(const testpki::Scratch& scratch)
{
    namespace fs = std::filesystem;
    fs::create_directory(scratch("run-pki"));
    fs::create_directory(scratch("home"));
    for (const auto& entry : fs::directory_iterator(testpki::Shared().dir))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), scratch("run-pki") / entry.path().filename());
}

// The run command's gateway part on a folder of its own, started, started
// again, and started with --fresh: every demo role but the blocked account
// and the terminal logs in each time. It runs in the user's home folder.
TEST(DemoProgram, TheRunCommandsServerLetsEveryRoleInEachTime)
{
    namespace fs = std::filesystem;
    testpki::Scratch scratch;
    EarlierRun(scratch);
    for (const char* start : {"first", "again", "fresh"}) {
        SCOPED_TRACE(start);
        std::vector<std::string> options{"--quiet"};
        if (std::string(start) == "fresh")
            options.push_back("--fresh");
        testpki::Child server(RunServer(scratch, options));
        // The terminal's account is printed last.
        const testpki::Pki pki = testpki::Describe(scratch("run-pki"));
        ASSERT_TRUE(server.WaitFor("(account 90, type 9): " + pki.terminal_cert + " / " + pki.terminal_key + "\n", 600))
            << server.output();
        const std::string out = server.output();
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << out;
        const int port = std::stoi(m[1]);
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(server.pid()) + "/cwd"), scratch("home"));
        const std::regex account("  (\\S+) \\(account [0-9]+, type [0-9]+\\): (\\S+) / (\\S+)\n");
        int logged = 0;
        for (std::sregex_iterator it(out.begin(), out.end(), account), end; it != end; ++it) {
            const std::string name = (*it)[1];
            const int rc = LibraryLogin(port, pki, (*it)[2], (*it)[3]);
            if (name == "blocked" || name == "terminal")
                EXPECT_EQ(rc, BRIXAPI_ERR_AUTH) << name;
            else
                EXPECT_EQ(rc, BRIXAPI_OK) << name;
            logged += rc == BRIXAPI_OK;
        }
        EXPECT_EQ(logged, 11) << out;
    }
}

// A store folder or a test PKI folder (with its "ready") of another user is
// refused by the run command, which serves nothing, their owner and mode
// left as they were.
class RunFolders : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(OfAnotherUser, RunFolders, ::testing::Values("run-demo", "run-pki"),
                         [](const auto& info) { return std::string(info.param) == "run-pki" ? "Pki" : "Store"; });

TEST_P(RunFolders, AreLeftAloneByTheRunCommand)
{
    testpki::Scratch scratch;
    EarlierRun(scratch);
    const std::string folder = scratch(GetParam());
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    if (chown(folder.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "only root gives a folder to another user";
    testpki::Child server(RunServer(scratch, {"--quiet"}));
    // It ends before it listens.
    EXPECT_FALSE(server.WaitFor("listening on", 600)) << server.output();
    EXPECT_NE(server.output().find(" folder " + folder + " belongs to another user"), std::string::npos)
        << server.output();
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

} // namespace
