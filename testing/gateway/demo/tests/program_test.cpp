// The demo server as a program: it serves the demo store and prints
// credentials that log in.
#include "DemoFixture.h"

#include "testpki/process.h"

#include <regex>
#include "tarnel_paths.h"

using namespace demotest;

namespace {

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
    testpki::Child server({TARNEL_DEMO_PROGRAM, "--pki", testpki::Shared().dir, "--store", scratch("demo.db"),
                           "--max-per-address", "1", "--idle-timeout", "3600", "--quiet"});
    ASSERT_TRUE(server.WaitFor("Accounts (certificate / key):"));
    std::smatch m;
    const std::string out = server.output();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"))) << out;
    const int port = std::stoi(m[1]);
    raw::Client first;
    ASSERT_TRUE(first.Ready(port));
    raw::Client second;
    second.wait_limit = 30;
    EXPECT_FALSE(second.Connect(port) && second.Greeting().size() == 12u);
    EXPECT_EQ(first.Call("StatusList", {}, first.user, first.session).result, 0u);
}

} // namespace
