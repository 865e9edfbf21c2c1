// The login exchange and the user and session contexts.
#include "raw_client.h"

#include "testpki/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace raw;

namespace {

// What `openssl x509 -fingerprint -sha256` prints after "=".
std::string OpensslFingerprint(const std::string& cert)
{
    std::string out;
    EXPECT_EQ(testpki::Run({"openssl", "x509", "-noout", "-fingerprint", "-sha256", "-in", cert}, &out), 0);
    const auto eq = out.find('=');
    // The count leaves out the trailing line break: for "F=AB\n" the "=" is at 1 and the last
    // character kept at 3, so two characters, "AB", are returned. Output without "=" gives an
    // empty string, which the caller's length check turns into a failure.
    return eq == std::string::npos ? std::string() : out.substr(eq + 1, out.find_last_not_of("\r\n") - eq);
}

// Points at members of the PKI instead of holding paths, so the parameter list can be built
// without a Pki object; the test body applies the pointers to Pki().
struct Credential {
    const char* who;
    std::string testpki::Pki::*cert;
    std::string testpki::Pki::*key;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const Credential& c, std::ostream* os)
{
    *os << c.who;
}

class Login : public ::testing::TestWithParam<Credential> {};

// The last argument makes the name the test's suffix, so each must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Known, Login,
                         ::testing::Values(Credential{"Operator", &testpki::Pki::operator_cert,
                                                      &testpki::Pki::operator_key},
                                           Credential{"Terminal", &testpki::Pki::terminal_cert,
                                                      &testpki::Pki::terminal_key}),
                         [](const auto& info) { return std::string(info.param.who); });

// The server proves its key over the client's own digest and names its
// certificate in both messages; the operator gets a user context.
TEST_P(Login, SucceedsWithAKnownCertificate)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Connect(gw->Port()));
    ASSERT_EQ(c.Greeting().size(), 12u);
    const std::string& cert = Pki().*GetParam().cert;
    // Login leaves both answers and the random bytes it sent in begin, end and random, which the
    // checks below read.
    const uint32_t user = c.Login(cert, Pki().*GetParam().key);
    ASSERT_NE(user, 0u);

    const std::string fingerprint = OpensslFingerprint(Pki().server_cert);
    // 32 digest bytes as two hex digits each, with 31 colons between them: 64 + 31 = 95.
    ASSERT_EQ(fingerprint.size(), 95u);
    EXPECT_EQ(gw->Fingerprint(), fingerprint);
    ASSERT_EQ(c.begin.outputs.size(), 2u);
    EXPECT_EQ(c.begin.outputs[0], Str(fingerprint));
    EXPECT_EQ(c.begin.outputs[1].type, 1);
    EXPECT_EQ(c.begin.outputs[1].value.size(), 128u);
    EXPECT_EQ(c.begin.user, 0u);

    ASSERT_EQ(c.end.outputs.size(), 2u);
    EXPECT_EQ(c.end.outputs[0], Str(fingerprint));
    EXPECT_EQ(c.end.outputs[1].type, 1);
    // Rebuilt from the client's random bytes and the gateway's challenge, so a signature that
    // verifies here belongs to this exchange and not to an earlier one.
    const Bytes digest = LoginDigest(c.random, c.begin.outputs[1].value);
    EXPECT_TRUE(VerifyWithCert(Pki().server_cert, digest, c.end.outputs[1].value));
    EXPECT_EQ(c.end.session, 0u);
    EXPECT_EQ(gw->Users(), 1);
    EXPECT_EQ(gw->LastInputs("LoginUserEnd")[0].Text(), FingerprintOf(cert));
}

// Refused logins: result and no user context.
struct RefusedCase {
    const char* what;
    bool begin; // run "LoginUserBegin" first
    // The inputs of "LoginUserEnd", from the challenge and the client's random bytes.
    std::function<std::vector<Block>(const Bytes& challenge, const Bytes& random)> inputs;
    // In the table below, 51 answers well-formed inputs whose proof does not hold, and 38 an input
    // of the wrong length or type.
    uint32_t result;
};

// Gives the three inputs in the order the call takes them: fingerprint, random bytes, signature.
// Rows that need a bad request spoil one of these blocks afterwards, or pass in spoiled bytes.
std::vector<Block> Signed(const std::string& cert, const std::string& key, const Bytes& challenge, const Bytes& random)
{
    return {Str(FingerprintOf(cert)), Bin(random), Bin(SignDigest(key, LoginDigest(random, challenge)))};
}

const RefusedCase kRefusedLogins[] = {
    {"signature of another key", true,
     [](const Bytes& ch, const Bytes& rnd) { return Signed(Pki().operator_cert, Pki().terminal_key, ch, rnd); }, 51},
    {"certificate the gateway does not know", true,
     [](const Bytes& ch, const Bytes& rnd) { return Signed(Pki().other_server_cert, Pki().other_server_key, ch, rnd); },
     51},
    {"signature over other random bytes", true,
     [](const Bytes& ch, Bytes rnd) {
         auto in = Signed(Pki().operator_cert, Pki().operator_key, ch, rnd);
         // Changed after signing: the first byte goes from 0x5A to 0x5B while the signature still
         // covers 0x5A.
         in[1].value[0] ^= 1;
         return in;
     },
     51},
    {"no challenge asked for", false,
     [](const Bytes& ch, const Bytes& rnd) { return Signed(Pki().operator_cert, Pki().operator_key, ch, rnd); }, 51},
    {"127 random bytes", true,
     [](const Bytes& ch, Bytes rnd) {
         // Shortened before signing, so the signature matches the 127 bytes and the length alone
         // is wrong. The parameter is a copy, which leaves the caller's bytes as they were.
         rnd.pop_back();
         return Signed(Pki().operator_cert, Pki().operator_key, ch, rnd);
     },
     38},
    {"random bytes as a string", true,
     [](const Bytes& ch, const Bytes& rnd) {
         auto in = Signed(Pki().operator_cert, Pki().operator_key, ch, rnd);
         // Only the type changes; the bytes are still those that were signed.
         in[1].type = 2;
         return in;
     },
     38},
};

TEST(LoginRefused, GivesTheResultAndNoUserContext)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Connect(gw->Port()));
    ASSERT_EQ(c.Greeting().size(), 12u);
    // The rows share one connection, so a refusal must leave it open and fit for the next attempt.
    for (const auto& test : kRefusedLogins) {
        Bytes challenge(128, 0);
        if (test.begin) {
            const Response begin = c.Call("LoginUserBegin", {}, 0, 0);
            ASSERT_EQ(begin.outputs.size(), 2u);
            challenge = begin.outputs[1].value;
        }
        const Response end = c.Call("LoginUserEnd", test.inputs(challenge, Bytes(128, 0x5A)), 0, 0);
        EXPECT_EQ(end.result, test.result) << test.what;
        EXPECT_EQ(end.user, 0u) << test.what;
        EXPECT_EQ(end.params, 0) << test.what;
    }
    EXPECT_EQ(gw->Users(), 0);
    // A challenge serves one login only.
    EXPECT_NE(c.Login(), 0u);
    // Replays the challenge and random bytes of the login that just succeeded, freshly signed with
    // a known key. The result is the one given when no challenge was asked for.
    const Response again = c.Call("LoginUserEnd", Signed(Pki().operator_cert, Pki().operator_key,
                                                         c.begin.outputs[1].value, c.random), 0, 0);
    EXPECT_EQ(again.result, 51u);
}

// Sessions open and close under a user context; logging out ends them.
struct Step {
    const char* what;
    const char* name;
    std::vector<Block> inputs;
    // A pointer to member, so the number is read from the client when the step runs.
    uint32_t Client::*user; // null: context 0
    uint32_t Client::*session;
    uint32_t result;
    int users, sessions; // gateway counts afterwards
};

TEST(Sessions, OpenCloseAndLogout)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    const uint32_t first = c.session;
    // Replaces the session that Ready opened, so the steps work on the second one while the first
    // stays open until the logout.
    c.session = c.OpenSession(c.user);
    ASSERT_NE(c.session, 0u);
    EXPECT_NE(c.session, first);
    uint32_t Client::*user = &Client::user;
    uint32_t Client::*session = &Client::session;
    // The order matters, as each row starts from the state the one before it left: two sessions,
    // one after the close, none after the logout. A context of 0 and one that has ended get
    // different results: 15 and 14 for the user, 17 and 16 for the session.
    const Step steps[] = {
        {"two sessions", "Echo", {}, user, session, 0, 1, 2},
        {"open without user", "OpenSession", {U8(0)}, nullptr, nullptr, 15, 1, 2},
        {"open without flag", "OpenSession", {}, user, nullptr, 38, 1, 2},
        {"close", "CloseSession", {}, user, session, 0, 1, 1},
        {"close again", "CloseSession", {}, user, session, 16, 1, 1},
        {"call in a closed session", "Echo", {}, user, session, 16, 1, 1},
        {"close without session", "CloseSession", {}, user, nullptr, 17, 1, 1},
        {"logout", "LogoutUser", {}, user, nullptr, 0, 0, 0},
        {"logout again", "LogoutUser", {}, user, nullptr, 14, 0, 0},
        {"open after logout", "OpenSession", {U8(0)}, user, nullptr, 14, 0, 0},
    };
    for (const Step& s : steps) {
        const uint32_t u = s.user ? c.*s.user : 0;
        const uint32_t ses = s.session ? c.*s.session : 0;
        const Response r = c.Call(s.name, s.inputs, u, ses);
        EXPECT_EQ(r.result, s.result) << s.what;
        // The answer repeats the contexts of the request, also when the call is refused.
        EXPECT_EQ(r.user, u) << s.what;
        EXPECT_EQ(r.session, ses) << s.what;
        EXPECT_EQ(gw->Users(), s.users) << s.what;
        EXPECT_EQ(gw->Sessions(), s.sessions) << s.what;
    }
    // The first session went with the logout too.
    EXPECT_EQ(c.Call("Echo", {}, c.user, first).result, 14u);
}

TEST(Sessions, EndWithTheirConnection)
{
    auto gw = StartGateway();
    {
        // The inner scope destroys the client, which ends its connection without a logout.
        Client c;
        ASSERT_TRUE(c.Ready(gw->Port()));
        EXPECT_EQ(gw->Sessions(), 1);
    }
    // Waits at most 500 times 10 ms, about 5 s, for the user count to fall. The session count is
    // not waited for, so the sessions must be gone by the time the users are.
    for (int i = 0; i < 500 && gw->Users() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(gw->Users(), 0);
    EXPECT_EQ(gw->Sessions(), 0);
}

// The contexts of one connection mean nothing on another.
TEST(Sessions, BelongToTheirConnection)
{
    auto gw = StartGateway();
    Client a, b;
    ASSERT_TRUE(a.Ready(gw->Port()));
    ASSERT_TRUE(b.Ready(gw->Port()));
    // Both contexts are live, but on the other connection, and the result is the same as after a
    // logout. This needs the two logins to get different numbers, else the call would name b's own
    // contexts.
    EXPECT_EQ(b.Call("Echo", {}, a.user, a.session).result, 14u);
    EXPECT_EQ(gw->Connections(), 2);
}

} // namespace
