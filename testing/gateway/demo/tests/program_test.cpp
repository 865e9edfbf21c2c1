// The demo server as a program: it serves the demo store and prints
// credentials that log in.
#include "DemoFixture.h"

#include "gateway_support.h"
#include "testpki/process.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>
#include "tarnel_paths.h"

using namespace demotest;

namespace {

// The demo program on a fresh store of the folder, with the options; its port.
int StartProgram(testpki::Scratch& scratch, std::vector<std::string> options, std::unique_ptr<testpki::Child>* server)
{
    std::vector<std::string> argv{TARNEL_DEMO_PROGRAM, "--pki", testpki::Shared().dir, "--store", scratch("demo.db"),
                                  "--quiet"};
    argv.insert(argv.end(), options.begin(), options.end());
    *server = std::make_unique<testpki::Child>(argv);
    EXPECT_TRUE((*server)->WaitFor("Accounts (certificate / key):")) << (*server)->output();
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
    ASSERT_TRUE(server.WaitFor("Accounts (certificate / key):"));
    ASSERT_TRUE(server.WaitFor("secoff"));
    ASSERT_TRUE(server.WaitFor("\n", 5));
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
    testpki::Scratch scratch;
    std::unique_ptr<testpki::Child> server;
    const int port = StartProgram(scratch, {}, &server);
    ASSERT_NE(port, 0);
    ASSERT_TRUE(server->WaitFor("secoff"));
    ASSERT_TRUE(server->WaitFor("\n", 5));
    const std::string out = server->output();
    std::smatch trainer, admin;
    ASSERT_TRUE(std::regex_search(out, trainer, std::regex("\n  trainer \\(account [0-9]+, type [0-9]+\\): (\\S+) / (\\S+)\n")))
        << out;
    ASSERT_TRUE(std::regex_search(out, admin, std::regex("\n  admin \\(account [0-9]+, type [0-9]+\\): (\\S+) / (\\S+)\n")))
        << out;

    raw::Client store;
    store.wait_limit = 60;
    ASSERT_TRUE(store.Ready(port, 0, trainer[1], trainer[2]));
    std::vector<raw::Block> doc{raw::I32(2), raw::I32(0), raw::I32(0), raw::I32(2), raw::I32(1),
                                raw::I32(0), raw::I32(0), raw::I32(0), raw::Str(""), raw::Bin(std::string(kDocument, 'x'))};
    const raw::Response stored = store.Call("CreateDoc", std::move(doc), store.user, store.session);
    ASSERT_EQ(stored.result, 0u);
    const int64_t id = Number(stored.outputs.at(0));
    const int64_t stored_peak = PeakMemory(server->pid());
    RecordProperty("stored_kb", static_cast<int>(stored_peak >> 10));

    raw::Client c;
    c.wait_limit = 120;
    ASSERT_TRUE(c.Ready(port, 1, trainer[1], trainer[2]));
    std::vector<uint32_t> ops;
    for (int i = 0; i < kExports; ++i) {
        ops.push_back(c.NextOperation());
        ASSERT_TRUE(c.Write(raw::Encode({"DocExport", {raw::I32(static_cast<int32_t>(id))}, ops.back(), c.user,
                                         c.session})));
        ASSERT_EQ(c.Read(9), raw::AckAccepted()) << i;
    }
    raw::Client other;
    other.wait_limit = 60;
    ASSERT_TRUE(other.Ready(port, 0, admin[1], admin[2]));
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
    const int64_t peak = PeakMemory(server->pid());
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
