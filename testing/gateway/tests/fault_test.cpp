// Every injected fault and the bytes it produces.
#include "raw_client.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

using namespace raw;
using gateway::Fault;
using gateway::Value;

namespace {

// Outputs of every type, and their blocks when nothing is wrong.
std::vector<Value> AllOutputs()
{
    // Kept in step with kAllBlocks below, entry by entry, since the checks compare the two by
    // index. The record's nine numbers take 9 * 4 = 36 bytes on the wire.
    return {Value::Binary("b"), Value::String("s"), Value::WString("w"), Value::U8(1), Value::U16(2),
            Value::I32(-3), Value::I64(4), Value::File("f"), Value::Record({1, 2, 3, 4, 5, 6, 7, 8, 9})};
}
// A WString comes back as the same kind of block as a String, hence Str for both. A type added to
// AllOutputs needs its block here at the same index.
const std::vector<Block> kAllBlocks = {Bin("b"), Str("s"), Str("w"), U8(1), U16(2), I32(-3), I64(4), File("f"),
                                       Rec({1, 2, 3, 4, 5, 6, 7, 8, 9})};

// One row of the table: the test injects the fault before it calls check, and check has to drive
// its client far enough to use the fault up, or the pending count afterwards fails the row.
struct FaultCase {
    Fault fault;
    // Its meaning depends on the fault: the bytes of a greeting left, a version word, a
    // challenge's size. 0 leaves the choice to the gateway, as with ShortGreeting, which then
    // sends 8 of the 12 bytes.
    int param;
    // A plain function pointer, so the lambdas of the table cannot capture anything; what they
    // need comes through the two arguments.
    void (*check)(gateway::Gateway& gw, Client& c);
    const char* variant = ""; // ends the row's name beside its fault's
};

// Returns the client it was given so that a check can connect and read the greeting in one
// expression. A failed connect is recorded but does not stop the check.
Client& Connected(gateway::Gateway& gw, Client& c, bool verify = true)
{
    EXPECT_TRUE(c.Connect(gw.Port(), verify));
    return c;
}

// Logs in and opens a session first. A fault injected without a function name passes over those
// calls, so it is still pending when "All" is called.
Response CallAll(gateway::Gateway& gw, Client& c)
{
    EXPECT_TRUE(c.Ready(gw.Port()));
    return c.Call("All", {}, c.user, c.session);
}

// The size is a template argument so that each instantiation is an ordinary function that fits
// FaultCase::check. The challenge is the second output of LoginUserBegin, after the server's
// fingerprint.
template <size_t N>
void ChallengeOf(gateway::Gateway& gw, Client& c)
{
    ASSERT_EQ(Connected(gw, c).Greeting().size(), 12u);
    const Response r = c.Call("LoginUserBegin", {}, 0, 0);
    ASSERT_EQ(r.outputs.size(), 2u);
    EXPECT_EQ(r.outputs[1].value.size(), N);
}

const FaultCase kFaults[] = {
    {Fault::ShortGreeting, 0,
     [](gateway::Gateway& gw, Client& c) {
         EXPECT_EQ(Connected(gw, c).Greeting(), (Bytes{0, 5, 0, 0, 0, 0, 0, 0}));
         EXPECT_TRUE(c.Read(1).empty()) << "the connection is closed";
     }},
    {Fault::ShortGreeting, 3,
     [](gateway::Gateway& gw, Client& c) { EXPECT_EQ(Connected(gw, c).Greeting(), (Bytes{0, 5, 0})); }},
    {Fault::ServerFlag40, 0,
     [](gateway::Gateway& gw, Client& c) {
         // The flags are the second big-endian word of the greeting, so 0x40 lands in its last
         // byte, at index 7.
         EXPECT_EQ(Connected(gw, c).Greeting(), (Bytes{0, 5, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0}));
     }},
    {Fault::OldVersion, 0,
     [](gateway::Gateway& gw, Client& c) {
         EXPECT_EQ(Connected(gw, c).Greeting(), (Bytes{0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
     }},
    {Fault::OldVersion, 0x4FFFF,
     [](gateway::Gateway& gw, Client& c) {
         // The parameter is the whole version word: 0x4FFFF is sent as 00 04 FF FF.
         EXPECT_EQ(Connected(gw, c).Greeting(), (Bytes{0, 4, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
     }},
    {Fault::OtherCertificate, 0,
     [](gateway::Gateway& gw, Client& c) {
         // Verification is off because the handshake has to succeed with the wrong certificate for
         // its fingerprint to be compared.
         Connected(gw, c, false);
         EXPECT_EQ(c.PeerFingerprint(), FingerprintOf(Pki().other_server_cert));
         EXPECT_NE(c.PeerFingerprint(), gw.Fingerprint());
         EXPECT_EQ(c.Greeting().size(), 12u);
         // A client that trusts only the test CA cannot even finish the handshake.
         gw.Inject(Fault::OtherCertificate);
         // The first connection used up the row's fault, hence the second injection; this client
         // uses that one up, so none is pending when the row ends.
         Client strict;
         EXPECT_TRUE(!strict.Connect(gw.Port()) || strict.Greeting().empty());
     }},
    {Fault::SilentAccept, 0,
     [](gateway::Gateway& gw, Client& c) {
         // Silence is the expected outcome here, so a low limit keeps the row from waiting long
         // for it.
         c.wait_limit = 1;
         EXPECT_FALSE(c.Connect(gw.Port())) << "no handshake";
         EXPECT_EQ(gw.Connections(), 1);
     }},
    {Fault::NoGreeting, 0,
     [](gateway::Gateway& gw, Client& c) {
         c.wait_limit = 1;
         ASSERT_TRUE(c.Connect(gw.Port()));
         EXPECT_TRUE(c.Greeting().empty());
     }},
    {Fault::SplitWrites, 0,
     [](gateway::Gateway& gw, Client& c) {
         ASSERT_TRUE(c.Ready(gw.Port()));
         // For every call of the connection the acknowledgement is a TLS
         // record of its own: nothing of the response is behind it.
         for (int i = 0; i < 2; ++i) {
             ASSERT_TRUE(c.Write(Encode({"All", {}, c.NextOperation(), c.user, c.session})));
             ASSERT_EQ(c.Read(9), AckAccepted());
             // SSL_pending counts the bytes left of a TLS record already read. 0 after the 9 bytes
             // of the acknowledgement means that the record held nothing else.
             EXPECT_EQ(SSL_pending(c.ssl()), 0);
             EXPECT_EQ(c.ReadResponse().outputs, kAllBlocks);
         }
         Client next;
         ASSERT_TRUE(next.Ready(gw.Port()));
         ASSERT_TRUE(next.Write(Encode({"All", {}, next.NextOperation(), next.user, next.session})));
         ASSERT_EQ(next.Read(9), AckAccepted());
         EXPECT_GT(SSL_pending(next.ssl()), 0) << "the next connection sends both in one write";
     }},
    {Fault::FingerprintMismatch, 0,
     [](gateway::Gateway& gw, Client& c) {
         ASSERT_EQ(Connected(gw, c).Greeting().size(), 12u);
         ASSERT_NE(c.Login(), 0u);
         EXPECT_EQ(c.begin.outputs[0], Str(gw.Fingerprint()));
         // The false fingerprint keeps the length of the real one, so a client that checks only
         // the size would accept it.
         ASSERT_EQ(c.end.outputs[0].value.size(), c.begin.outputs[0].value.size());
         EXPECT_NE(c.end.outputs[0], c.begin.outputs[0]);
         EXPECT_TRUE(VerifyWithCert(Pki().server_cert, LoginDigest(c.random, c.begin.outputs[1].value),
                                    c.end.outputs[1].value))
             << "only the fingerprint is wrong";
     }},
    {Fault::BadServerSignature, 0,
     [](gateway::Gateway& gw, Client& c) {
         ASSERT_EQ(Connected(gw, c).Greeting().size(), 12u);
         ASSERT_NE(c.Login(), 0u);
         EXPECT_EQ(c.end.outputs[0], c.begin.outputs[0]);
         // The signature keeps its length, so the verification below fails on its content and not
         // on a missing or cut value.
         EXPECT_EQ(c.end.outputs[1].value.size(), 256u);
         EXPECT_FALSE(VerifyWithCert(Pki().server_cert, LoginDigest(c.random, c.begin.outputs[1].value),
                                     c.end.outputs[1].value));
     }},
    {Fault::WrongChallengeSize, 0, ChallengeOf<127>},
    {Fault::WrongChallengeSize, 129, ChallengeOf<129>},
    {Fault::DelayedResult, 300,
     [](gateway::Gateway& gw, Client& c) {
         // The 1 asks for polled calls: the request is acknowledged once queued, and the client
         // then asks by ping whether the result is ready.
         ASSERT_TRUE(c.Ready(gw.Port(), 1));
         Request r{"All", {}, c.NextOperation(), c.user, c.session};
         ASSERT_TRUE(c.Write(Encode(r)));
         ASSERT_EQ(c.Read(9), AckAccepted());
         ASSERT_TRUE(c.Write(EncodePing(r.operation, c.session, 0)));
         // Acknowledgement code 255, the length 9 as a big-endian word, then the readiness: 0 for
         // not ready yet. This counts on the ping arriving within the delay.
         EXPECT_EQ(c.Read(9), (Bytes{255, 0, 0, 0, 9, 0, 0, 0, 0}));
         // Command 1 asks for the response itself, where command 0 above only asked whether it is
         // ready.
         ASSERT_TRUE(c.Write(EncodePing(r.operation, c.session, 1)));
         EXPECT_EQ(c.ReadResponse().outputs, kAllBlocks) << "fetched, it comes when ready";
     }},
    {Fault::DropMidRequest, 0,
     [](gateway::Gateway& gw, Client& c) {
         ASSERT_TRUE(c.Ready(gw.Port()));
         ASSERT_TRUE(c.Write(Encode({"All", {Bin("x")}, c.NextOperation(), c.user, c.session})));
         EXPECT_TRUE(c.Read(9).empty()) << "no acknowledgement";
         // The call is counted although its client got nothing back: the request did reach the
         // gateway.
         EXPECT_EQ(gw.Calls("All"), 1);
     }},
    {Fault::NoAnswer, 0,
     [](gateway::Gateway& gw, Client& c) {
         c.wait_limit = 1;
         ASSERT_TRUE(c.Ready(gw.Port()));
         ASSERT_TRUE(c.Write(Encode({"All", {}, c.NextOperation(), c.user, c.session})));
         EXPECT_EQ(c.Read(9), AckAccepted());
         const Response r = c.ReadResponse();
         EXPECT_TRUE(r.raw.empty()) << "no response";
         EXPECT_EQ(r.result, kNoAnswer) << "no answer taken for a result";
         EXPECT_EQ(gw.Calls("All"), 1);
     }},
    {Fault::NoAnswer, 0,
     [](gateway::Gateway& gw, Client& c) {
         c.wait_limit = 30;
         ASSERT_TRUE(c.Ready(gw.Port(), 1));
         const uint32_t op = c.NextOperation();
         ASSERT_TRUE(c.Write(Encode({"All", {}, op, c.user, c.session})));
         EXPECT_EQ(c.Read(9), AckAccepted());
         // The generous limit above serves the login and the acknowledgement. Only now is silence
         // expected, so the socket's own receive timeout is cut to one second.
         const timeval second{1, 0};
         setsockopt(SSL_get_fd(c.ssl()), SOL_SOCKET, SO_RCVTIMEO, &second, sizeof second);
         ASSERT_TRUE(c.Write(EncodePing(op, c.session, 0)));
         EXPECT_TRUE(c.Read(1).empty()) << "the ping is answered";
         EXPECT_EQ(gw.Calls("All"), 1);
     },
     "Polled"},
    {Fault::WrongPacketLength, 0,
     [](gateway::Gateway& gw, Client& c) {
         const Response r = CallAll(gw, c);
         EXPECT_EQ(r.length, r.raw.size()) << "all announced bytes are sent";
         EXPECT_FALSE(r.complete);
         EXPECT_EQ(r.result, kNoAnswer) << "an answer that is not whole taken for a result";
         EXPECT_EQ(r.outputs, kAllBlocks);
         // The surplus of the announced length is really sent, as four zero bytes behind the last
         // block. The blocks therefore still parse, but the response does not count as complete.
         EXPECT_EQ(Bytes(r.raw.end() - 4, r.raw.end()), Bytes(4, 0));
         // Same connection: had any of the padding been left unread, it would be taken for the
         // start of this call's acknowledgement.
         EXPECT_TRUE(c.Call("All", {}, c.user, c.session).complete) << "the next exchange starts clean";
     }},
    {Fault::WrongOperation, 0,
     [](gateway::Gateway& gw, Client& c) {
         ASSERT_TRUE(c.Ready(gw.Port()));
         // The request is built here rather than through CallAll because its operation number is
         // needed for the comparison.
         Request req{"All", {}, c.NextOperation(), c.user, c.session};
         const Response r = c.Call(req);
         EXPECT_NE(r.operation, req.operation);
         EXPECT_EQ(r.outputs, kAllBlocks);
     }},
    {Fault::WrongOutputType, 0,
     [](gateway::Gateway& gw, Client& c) {
         const Response r = CallAll(gw, c);
         ASSERT_EQ(r.outputs.size(), kAllBlocks.size());
         for (size_t i = 0; i < r.outputs.size(); ++i) {
             EXPECT_NE(r.outputs[i].type, kAllBlocks[i].type) << i;
             EXPECT_EQ(r.outputs[i].value, kAllBlocks[i].value) << i;
         }
     }},
    {Fault::WrongOutputWidth, 0,
     [](gateway::Gateway& gw, Client& c) {
         const Response r = CallAll(gw, c);
         ASSERT_EQ(r.outputs.size(), kAllBlocks.size());
         // Numbers come at twice their width with the value kept: U8 1 as 00 01, and I32 -3
         // sign-extended from 4 to 8 bytes, FF up to FD. Binary, strings and file have no fixed
         // width and stay as they are.
         const std::vector<Bytes> expected = {
             {'b'}, {'s'}, {'w'}, {0, 1}, {0, 0, 0, 2}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFD},
             {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}, {'f'}};
         for (size_t i = 0; i < expected.size(); ++i) {
             EXPECT_EQ(r.outputs[i].value, expected[i]) << i;
             EXPECT_EQ(r.outputs[i].type, kAllBlocks[i].type) << i;
         }
         // The record is the ninth output, beyond the list above: 40 bytes instead of 36, one
         // 4-byte number too many.
         EXPECT_EQ(r.outputs.back().value.size(), 40u);
     }},
    {Fault::InvalidUtf8, 0,
     [](gateway::Gateway& gw, Client& c) {
         const Response r = CallAll(gw, c);
         ASSERT_EQ(r.outputs.size(), kAllBlocks.size());
         // The byte 0xFF cannot occur in valid UTF-8, so appending it spoils the text and leaves
         // the rest of the value readable.
         EXPECT_EQ(r.outputs[1], (Block{2, {'s', 0xFF}}));
         EXPECT_EQ(r.outputs[2], (Block{2, {'w', 0xFF}}));
         EXPECT_EQ(std::vector<Block>(r.outputs.begin() + 3, r.outputs.end()),
                   std::vector<Block>(kAllBlocks.begin() + 3, kAllBlocks.end()));
     }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FaultCase; without it a failing row is printed as raw bytes.
void PrintTo(const FaultCase& test, std::ostream* os)
{
    *os << gateway::FaultName(test.fault) << " " << test.param << (*test.variant ? " " : "") << test.variant;
}

class Faults : public ::testing::TestWithParam<FaultCase> {};

INSTANTIATE_TEST_SUITE_P(All, Faults, ::testing::ValuesIn(kFaults), [](const auto& info) {
    std::string name;
    // GoogleTest allows only letters, digits and underscores in these names, so the hyphens go.
    for (char ch : gateway::FaultName(info.param.fault))
        if (ch != '-')
            name += ch;
    // Names must be unique in the suite. A parameter other than 0 is appended in decimal, 0x4FFFF
    // as 327679, and rows equal in fault and parameter, like the two of NoAnswer, need a variant.
    return name + (info.param.param ? std::to_string(info.param.param) : std::string()) + info.param.variant;
});

// The fault changes the bytes it names; used once, it is gone.
TEST_P(Faults, ProducesItsBytesOnce)
{
    auto gw = StartGateway();
    gw->On("All", [](const gateway::Call&) { return gateway::Reply{0, AllOutputs()}; });
    // Injected before any client exists, because some faults act on the handshake or the greeting.
    gw->Inject(GetParam().fault, {}, GetParam().param);
    ASSERT_EQ(gw->PendingFaults(), 1u);
    {
        // The inner scope ends the faulty connection before the normal one below starts.
        Client c;
        GetParam().check(*gw, c);
    }
    EXPECT_EQ(gw->PendingFaults(), 0u);
    // Everything is normal again.
    Client c;
    const Response r = CallAll(*gw, c);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.outputs, kAllBlocks);
    EXPECT_EQ(c.end.outputs[0], c.begin.outputs[0]);
    EXPECT_TRUE(VerifyWithCert(Pki().server_cert, LoginDigest(c.random, c.begin.outputs[1].value),
                               c.end.outputs[1].value));
}

// A call fault waits for the function it names; without a name it skips
// the login exchange and sessions.
TEST(FaultTarget, NamedOrAnyOrdinaryFunction)
{
    auto gw = StartGateway();
    gw->Inject(Fault::WrongOperation);
    gw->Inject(Fault::WrongOperation, "Other");
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port()));
    // The login and the session opened by Ready used up neither fault.
    EXPECT_EQ(gw->PendingFaults(), 2u);
    Request req{"Echo", {}, c.NextOperation(), c.user, c.session};
    // Echo takes the fault without a name; the one for "Other" stays, which the count of 1 below
    // shows.
    EXPECT_NE(c.Call(req).operation, req.operation);
    req.operation = c.NextOperation();
    EXPECT_EQ(c.Call(req).operation, req.operation);
    EXPECT_EQ(gw->PendingFaults(), 1u);
    // Named outright, a session call is hit too, although a fault without a name passes it over.
    gw->Inject(Fault::WrongOperation, "OpenSession");
    Request open{"OpenSession", {U8(0)}, c.NextOperation(), c.user, 0};
    EXPECT_NE(c.Call(open).operation, open.operation);
    gw->ClearFaults();
    EXPECT_EQ(gw->PendingFaults(), 0u);
}

TEST(FaultNames, RoundTrip)
{
    // Covers the faults that have a row in kFaults; one added to the gateway without a row is not
    // checked here.
    for (const auto& test : kFaults) {
        EXPECT_EQ(gateway::FaultByName(gateway::FaultName(test.fault)), test.fault);
    }
    EXPECT_FALSE(gateway::FaultByName("no-such-fault"));
}

} // namespace
