// Polled calls and calls from many connections at once.
#include "raw_client.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <iostream>
#include <mutex>
#include <thread>

using namespace raw;

namespace {

const Bytes kNotReady = {255, 0, 0, 0, 9, 0, 0, 0, 0};
const Bytes kReady = {255, 0, 0, 0, 9, 0, 0, 0, 1};

Bytes Ask(Client& c, uint32_t op, uint32_t session)
{
    EXPECT_TRUE(c.Write(EncodePing(op, session, 0)));
    return c.Read(9);
}

// Sends the request and reads its acknowledgement; the operation number.
uint32_t Send(Client& c, const std::string& name, std::vector<Block> inputs)
{
    Request r{name, std::move(inputs), c.NextOperation(), c.user, c.session};
    EXPECT_TRUE(c.Write(Encode(r)));
    EXPECT_EQ(c.Read(9), AckAccepted());
    return r.operation;
}

Response Fetch(Client& c, uint32_t op)
{
    EXPECT_TRUE(c.Write(EncodePing(op, c.session, 1)));
    return c.ReadResponse();
}

// Gives the function a handler that counts the calls that ran; the count.
std::shared_ptr<std::atomic<int>> CountRuns(gateway::Gateway& gw, const std::string& function)
{
    auto ran = std::make_shared<std::atomic<int>>(0);
    gw.On(function, [ran](const gateway::Call&) {
        ++*ran;
        return gateway::Reply{};
    });
    return ran;
}

TEST(Polling, ResultIsNotReadyUntilItIs)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    gw->Inject(gateway::Fault::DelayedResult, "Echo", 500);
    const uint32_t op = Send(c, "Echo", {I32(5)});
    EXPECT_EQ(Ask(c, op, c.session), kNotReady);
    int polls = 1;
    for (Bytes answer; (answer = Ask(c, op, c.session)) != kReady && polls < 10000; ++polls) {
        ASSERT_EQ(answer, kNotReady);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_LT(polls, 10000);
    const Response r = Fetch(c, op);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.operation, op);
    EXPECT_EQ(r.outputs, (std::vector<Block>{I32(5)}));
}

// Several calls wait at once; each response is the one its ping names.
TEST(Polling, InterleavedCallsGetTheirOwnResponses)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    std::vector<std::pair<uint32_t, int32_t>> calls;
    for (int32_t v = 1; v <= 5; ++v)
        calls.emplace_back(Send(c, "Echo", {I32(v)}), v);
    EXPECT_EQ(Ask(c, 9999, c.session), kNotReady) << "an operation that is not pending";
    EXPECT_EQ(Ask(c, calls[0].first, c.session ^ 1), kNotReady) << "another session's operation";
    for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
        while (Ask(c, it->first, c.session) != kReady)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Response r = Fetch(c, it->first);
        EXPECT_EQ(r.operation, it->first);
        EXPECT_EQ(r.outputs, (std::vector<Block>{I32(it->second)}));
    }
    // The exchanges of the login and sessions stay blocking.
    EXPECT_EQ(c.Call("CloseSession", {}, c.user, c.session).result, 0u);
}

TEST(Polling, FetchingAnOperationThatIsNotPendingClosesTheConnection)
{
    auto gw = StartGateway();
    Client c;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    ASSERT_TRUE(c.Write(EncodePing(77, c.session, 1)));
    EXPECT_TRUE(c.Read(1).empty());
}

// A connection leaves a bounded number of answers uncollected, made or
// not, and the calls run on a few workers: calls beyond are refused as
// busy, the threads stay few, and another client is served meanwhile.
TEST(Polling, UncollectedAnswersAreBoundedAndRunOnFewThreads)
{
    auto gw = StartGateway();
    Client c;
    c.wait_limit = 30;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    std::vector<uint32_t> pending;
    for (int i = 0; i < 64; ++i)
        pending.push_back(Send(c, "Echo", {U8(1)}));
    for (const uint32_t op : pending)
        ASSERT_TRUE(Eventually([&] { return Ask(c, op, c.session) == kReady; }));
    int refused = 0;
    for (int i = 0; i < 6000 - 64; ++i) {
        ASSERT_TRUE(c.Write(Encode({"Echo", {U8(1)}, c.NextOperation(), c.user, c.session})));
        refused += c.Read(9) == AckBusy();
    }
    EXPECT_EQ(refused, 6000 - 64);
    EXPECT_LT(ProcStatus("self", "Threads"), 100);

    Client other;
    ASSERT_TRUE(other.Ready(gw->Port()));
    EXPECT_EQ(other.Call("Echo", {U8(3)}, other.user, other.session).outputs, std::vector<Block>{U8(3)});
    EXPECT_EQ(Fetch(c, pending[0]).result, 0u);
    Send(c, "Echo", {U8(1)});
}

// With every answer place taken, the login and session exchanges are still
// answered.
TEST(Polling, TheUncollectedBoundRefusesNoSessionOrLoginExchange)
{
    gateway::Config config;
    config.max_polled = 2;
    auto gw = StartGateway(config);
    Client c;
    c.wait_limit = 30;
    ASSERT_TRUE(c.Ready(gw->Port(), 1));
    Send(c, "Echo", {U8(1)});
    Send(c, "Echo", {U8(2)});
    ASSERT_TRUE(c.Write(Encode({"Echo", {U8(3)}, c.NextOperation(), c.user, c.session})));
    EXPECT_EQ(c.Read(9), AckBusy());
    EXPECT_EQ(c.Call("CloseSession", {}, c.user, c.session).result, 0u);
    EXPECT_EQ(c.Call("LogoutUser", {}, c.user, 0).result, 0u);
}

// Holds the thread that logs the first line holding a text, once asked
// to, until released (at the latest after 30 s); declared before the
// gateway that logs, released by its Release guard declared after it.
class LineHold {
public:
    std::function<void(const std::string&)> Sink()
    {
        return [this](const std::string& line) {
            std::unique_lock lock(mutex_);
            if (what_.empty() || line.find(what_) == std::string::npos)
                return;
            what_.clear();
            wake_.wait_for(lock, std::chrono::seconds(30), [&] { return released_; });
        };
    }
    void Hold(std::string what)
    {
        std::lock_guard lock(mutex_);
        what_ = std::move(what);
    }
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    struct Releaser {
        LineHold& hold;
        ~Releaser() { hold.Release(); }
    };

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::string what_;
    bool released_ = false;
};

// A gateway of the config whose "Big" answers the length asked, logging to
// the hold.
std::unique_ptr<gateway::Gateway> BigAnswers(gateway::Config config, LineHold& hold)
{
    config.log = hold.Sink();
    auto gw = StartGateway(config);
    gw->On("Big", AnswerOfLength);
    return gw;
}

// Answers made and not collected hold their bytes in their account's share
// and the budget: beyond either, calls are refused as busy until one is
// collected. A collected answer's room is given back before its last byte
// goes out: here its connection is held once the answer has gone, and the
// other account's call finds the room free all the same.
TEST(Polling, AnswersHeldCountAgainstTheAccountsShareAndTheBudget)
{
    constexpr int32_t kAnswer = 1 << 20;
    LineHold sent;
    gateway::Config config;
    config.account_share = 3 * kAnswer;
    config.request_budget = 4 * kAnswer;
    config.uncollected_grace_ms = 600'000; // none gives way, however slowly the test goes
    auto gw = BigAnswers(config, sent);
    const LineHold::Releaser releaser{sent};
    Client a, b;
    a.wait_limit = b.wait_limit = 30;
    ASSERT_TRUE(a.Ready(gw->Port(), 1) && b.Ready(gw->Port(), 1, Pki().terminal_cert, Pki().terminal_key));
    // Sends a call and waits for its answer to be made; its acknowledgement.
    const auto made = [](Client& c, uint32_t* op = nullptr) {
        const uint32_t sent = c.NextOperation();
        EXPECT_TRUE(c.Write(Encode({"Big", {I32(kAnswer)}, sent, c.user, c.session})));
        const Bytes ack = c.Read(9);
        if (ack == AckAccepted()) {
            EXPECT_TRUE(Eventually([&] { return Ask(c, sent, c.session) == kReady; }));
        }
        if (op)
            *op = sent;
        return ack;
    };
    uint32_t first = 0;
    EXPECT_EQ(made(a, &first), AckAccepted());
    EXPECT_EQ(made(a), AckAccepted());
    EXPECT_EQ(made(a), AckAccepted());
    EXPECT_EQ(made(a), AckBusy()) << "the account's share";
    EXPECT_EQ(made(b), AckAccepted());
    EXPECT_EQ(made(b), AckBusy()) << "the budget";
    sent.Hold("Big op " + std::to_string(first) + ": its answer sent");
    EXPECT_EQ(Fetch(a, first).raw.size(), static_cast<size_t>(kAnswer));
    EXPECT_EQ(made(b), AckAccepted()) << "the room of an answer sent whole still held";
}

// The same of a blocking call's answer: once its client holds it whole, its
// room is free for the next call, whatever its connection's thread does
// after the write.
TEST(Polling, ABlockingAnswerSentWholeHoldsNoRoom)
{
    constexpr int32_t kAnswer = 1 << 20;
    LineHold sent;
    gateway::Config config;
    config.account_share = config.request_budget = kAnswer; // the answer fills the budget
    auto gw = BigAnswers(config, sent);
    const LineHold::Releaser releaser{sent};
    Client a, b;
    a.wait_limit = b.wait_limit = 30;
    ASSERT_TRUE(a.Ready(gw->Port()) && b.Ready(gw->Port(), 0, Pki().terminal_cert, Pki().terminal_key));
    sent.Hold("Big op " + std::to_string(a.NextOperation() + 1) + ": its answer sent");
    const Response big = a.Call("Big", {I32(kAnswer)}, a.user, a.session);
    ASSERT_EQ(big.raw.size(), static_cast<size_t>(kAnswer));
    ASSERT_TRUE(b.Write(Encode({"Echo", {U8(1)}, b.NextOperation(), b.user, b.session})));
    EXPECT_EQ(b.Read(9), AckAccepted()) << "the room of an answer sent whole still held";
}

struct KeptCase {
    const char* what;
    size_t share, budget;
    bool other_holds;     // the other account holds an answer first
    int calls, kept, ran; // of the account's calls: sent, answered in full, whose handler ran
    size_t other_request; // the other account's request meanwhile (0: a small one)
    size_t request = 0;   // the padding of each of the account's requests (0: none, a small request)
    bool wrote = false;   // the account's calls may have changed something (not read only)
};

// An account's answers stay within its share and the budget: an answer that
// would pass either once made is not kept (the call is answered busy). A
// queued call holds its request's room, so it starts: the last one's answer
// fits in the share once the rooms of the others are given back. Another
// account is served meanwhile. The answer of a call that may have changed
// something is kept all the same: its client must not take it for a refusal.
TEST(Polling, AnAnswerThatWouldPassTheShareOrTheBudgetIsNotKept)
{
    constexpr size_t kAnswer = 2u << 20;
    const KeptCase cases[] = {
        {"the account's share", 2 * kAnswer, 4 * kAnswer, false, 6, 2, 6, 1u << 20},
        {"the budget", 2 * kAnswer, 5u << 20, true, 3, 1, 3, 0},
        // The call answered busy gives its request's room back at once.
        {"the budget, a large request", 2 * kAnswer, 3u << 19, false, 1, 0, 1, 1u << 20, 1u << 20},
        {"the account's share, calls that wrote", 3u << 20, 8 * kAnswer, false, 2, 2, 2, 0, 0, true},
    };
    for (const auto& test : cases) {
        gateway::Config config;
        config.workers = 1;
        config.account_share = test.share;
        config.request_budget = test.budget;
        config.budget_wait_ms = 0;
        config.uncollected_grace_ms = 600'000; // none gives way, however slowly the test goes
        auto gw = StartGateway(config);
        const GateOpener held = HoldAtGate(*gw, "Hold");
        std::atomic<int> ran{0};
        gw->On("Big", [&](const gateway::Call& call) {
            ++ran;
            gateway::Reply r = AnswerOfLength(call);
            r.read_only = !test.wrote;
            return r;
        });
        Client a, b;
        a.wait_limit = b.wait_limit = 30;
        ASSERT_TRUE(a.Ready(gw->Port(), 1) && b.Ready(gw->Port(), 1, Pki().terminal_cert, Pki().terminal_key));
        if (test.other_holds) {
            const uint32_t op = Send(b, "Big", {I32(static_cast<int32_t>(kAnswer))});
            ASSERT_TRUE(Eventually([&] { return Ask(b, op, b.session) == kReady; })) << test.what;
            ran = 0;
        }
        // The account's calls wait behind the other's until all are queued.
        Send(b, "Hold", {});
        ASSERT_TRUE(held.gate->Reached(1)) << test.what;
        std::vector<Block> big{I32(static_cast<int32_t>(kAnswer))};
        if (test.request)
            big.push_back(Bin(std::string(test.request, 'x')));
        std::vector<uint32_t> ops;
        for (int i = 0; i < test.calls; ++i)
            ops.push_back(Send(a, "Big", big));
        held.gate->Open();
        for (const uint32_t op : ops)
            ASSERT_TRUE(Eventually([&] { return Ask(a, op, a.session) == kReady; })) << test.what;

        const auto start = std::chrono::steady_clock::now();
        const uint32_t other = b.NextOperation();
        ASSERT_TRUE(b.Write(test.other_request ? Sized("Echo", test.other_request, other, b.user, b.session)
                                               : Encode({"Echo", {U8(1)}, other, b.user, b.session})));
        const Bytes ack = b.Read(9);
        EXPECT_EQ(ack, AckAccepted()) << test.what << ": the other account";
        if (ack == AckAccepted()) {
            ASSERT_TRUE(Eventually([&] { return Ask(b, other, b.session) == kReady; })) << test.what;
            EXPECT_EQ(Fetch(b, other).result, 0u) << test.what << ": the other account";
            std::cout << test.what << ": the other account's call answered in "
                      << std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count()
                      << " ms" << std::endl;
        }

        int kept = 0, busy = 0;
        for (const uint32_t op : ops) {
            const Response r = Fetch(a, op);
            kept += r.result == 0 && r.raw.size() == kAnswer;
            busy += r.result == 2 && r.outputs.empty();
        }
        EXPECT_EQ(kept, test.kept) << test.what << ": answers kept";
        EXPECT_EQ(busy, test.calls - test.kept) << test.what << ": answered busy";
        EXPECT_EQ(ran, test.ran) << test.what << ": calls started";
    }
}

enum class Asks {
    kBlocking, // a call on a blocking connection, its answer the length asked
    kPolled,   // the same call polled
    kRequest,  // a request of the length asked (its answer as long)
    kNoLogin,  // a small request on a connection with the terminal's certificate and no login
};

struct GiveWayCase {
    const char* what;
    int grace_ms;
    int first, second; // units of the answers two other accounts leave uncollected (0: none)
    int own;           // of an answer the asking account leaves uncollected on another connection (0: none)
    Asks asks;
    int asked;         // units
    bool served;       // the asking account's call
    bool first_gives_way, second_gives_way;
    bool first_sent = false; // the first answer is being sent: its client has read its header only
    int wrote = 0;           // the other account whose call changed what the server keeps (1: the first,
                             // 2: the second; 0: none)
    int first_answers = 1;   // the first account leaves this many answers, each of first units
};

// Answers left uncollected for the grace time give way to a call of an
// account that holds less when the budget has no room for it: those of
// the account holding the most first, until the call fits. Their clients
// get a busy answer for their operations, and their accounts' shares are
// free again at once. Within the grace, while being sent, for an account
// that holds as much as theirs or more (the asking call's own request not
// counted; nor what went before: an account's answers go only while it
// still holds more) or is their own, when all that may go would not make
// the call fit, or for a request on a user context not logged in (which
// takes no room), they stay; and an answer of a call that changed what the
// server keeps always stays. A request waiting for room is served once the
// grace ends (well within the 30 s its client waits). The room the asking
// call is told counts as free only the answers that would give way to it.
TEST(Polling, UncollectedAnswersGiveWayToAnAccountHoldingLess)
{
    constexpr size_t kUnit = 2u << 20; // an answer of 6 is more than the sockets' buffers take
    const GiveWayCase cases[] = {
        {"a blocking call", 0, 6, 4, 0, Asks::kBlocking, 3, true, true, false},
        {"a polled call", 0, 6, 4, 0, Asks::kPolled, 3, true, true, false},
        {"a request", 0, 6, 4, 0, Asks::kRequest, 3, true, true, false},
        {"both, until the call fits", 0, 6, 5, 0, Asks::kBlocking, 8, true, true, true},
        {"within the grace", 600'000, 6, 4, 0, Asks::kBlocking, 3, false, false, false},
        {"a request waiting for the grace to end", 3000, 6, 4, 0, Asks::kRequest, 3, true, true, false},
        {"an account holding less than the asking one", 0, 4, 0, 6, Asks::kBlocking, 4, false, false, false},
        {"an answer being sent", 0, 6, 4, 0, Asks::kBlocking, 3, true, false, true, true},
        {"an account holding as much as the asking one", 0, 5, 0, 5, Asks::kBlocking, 4, false, false, false},
        {"the asking call's own request not counted", 0, 6, 0, 5, Asks::kRequest, 2, true, true, false},
        {"an answer of a call that wrote", 0, 6, 4, 0, Asks::kBlocking, 3, true, false, true, false, 1},
        {"all that may go too little", 0, 4, 6, 0, Asks::kBlocking, 7, false, false, false, false, 2},
        {"a user context not logged in", 0, 6, 6, 0, Asks::kNoLogin, 0, false, false, false},
        {"an account's answers as its holds fall", 0, 3, 0, 3, Asks::kBlocking, 7, false, false, false, false, 0, 2},
    };
    for (const auto& test : cases) {
        gateway::Config config = gateway::ConfigFor(Pki());
        config.operator_certs.push_back(Pki().server_cert); // a third account
        config.account_share = 10 * kUnit;
        config.request_budget = 12 * kUnit;
        config.uncollected_grace_ms = test.grace_ms;
        auto gw = StartGateway(config);
        std::atomic<size_t> told{0}; // the room the last call was told
        gw->On("Big", [&told](const gateway::Call& call) {
            told = call.answer_room;
            return AnswerOfLength(call);
        });
        gw->On("Write", [](const gateway::Call& call) {
            gateway::Reply r = AnswerOfLength(call);
            r.read_only = false;
            return r;
        });
        struct Holder {
            const std::string &cert, &key;
            size_t answer;
            Client c{};
            std::vector<uint32_t> ops{};
        };
        Holder holders[] = {{Pki().operator_cert, Pki().operator_key, test.first * kUnit},
                            {Pki().terminal_cert, Pki().terminal_key, test.second * kUnit},
                            {Pki().server_cert, Pki().server_key, test.own * kUnit}};
        for (Holder& h : holders) {
            h.c.wait_limit = 30;
            if (h.answer == 0)
                continue;
            ASSERT_TRUE(h.c.Ready(gw->Port(), 1, h.cert, h.key)) << test.what;
            const bool wrote = test.wrote == 1 + (&h - holders);
            for (int i = 0; i < (&h == holders ? test.first_answers : 1); ++i) {
                const uint32_t op = Send(h.c, wrote ? "Write" : "Big", {I32(static_cast<int32_t>(h.answer))});
                ASSERT_TRUE(Eventually([&] { return Ask(h.c, op, h.c.session) == kReady; })) << test.what;
                h.ops.push_back(op);
            }
        }
        Bytes first_sent;
        if (test.first_sent) {
            ASSERT_TRUE(holders[0].c.Write(EncodePing(holders[0].ops[0], holders[0].c.session, 1))) << test.what;
            first_sent = holders[0].c.Read(23);
            ASSERT_EQ(first_sent.size(), 23u) << test.what;
        }

        Client c;
        c.wait_limit = 30;
        if (test.asks == Asks::kNoLogin) {
            ASSERT_TRUE(c.Connect(gw->Port(), true, Pki().terminal_cert, Pki().terminal_key)) << test.what;
            ASSERT_EQ(c.Greeting().size(), 12u) << test.what;
        } else {
            ASSERT_TRUE(c.Ready(gw->Port(), test.asks == Asks::kPolled, Pki().server_cert, Pki().server_key))
                << test.what;
        }
        const size_t asked = test.asked * kUnit;
        Response r;
        if (test.asks == Asks::kNoLogin) {
            ASSERT_TRUE(c.Write(Sized("Echo", 1u << 10, c.NextOperation(), 1, 1))) << test.what;
            ASSERT_EQ(c.Read(9), AckAccepted()) << test.what;
            r = c.ReadResponse();
            EXPECT_EQ(r.result, 14u) << test.what << ": a user context not logged in";
        } else if (test.asks == Asks::kPolled) {
            const uint32_t op = Send(c, "Big", {I32(static_cast<int32_t>(asked))});
            ASSERT_TRUE(Eventually([&] { return Ask(c, op, c.session) == kReady; })) << test.what;
            r = Fetch(c, op);
        } else if (test.asks == Asks::kBlocking) {
            r = c.Call("Big", {I32(static_cast<int32_t>(asked))}, c.user, c.session);
        } else {
            ASSERT_TRUE(c.Write(Sized("Echo", asked, c.NextOperation(), c.user, c.session))) << test.what;
            const Bytes ack = c.Read(9);
            ASSERT_TRUE(ack == AckAccepted() || ack == AckBusy()) << test.what << ": no answer in time";
            r.result = 2;
            if (ack == AckAccepted())
                r = c.ReadResponse();
        }
        EXPECT_EQ(r.result == 0 && r.raw.size() == asked, test.served)
            << test.what << ": result " << r.result << ", " << r.raw.size() << " bytes";
        if (test.asks == Asks::kBlocking || test.asks == Asks::kPolled) {
            EXPECT_EQ(told >= asked, test.served) << test.what << ": the room told " << told;
        }
        // Its answer's room is given back before its last byte goes out,
        // before the connection's next exchange is answered.
        if (test.asks != Asks::kNoLogin) {
            EXPECT_EQ(c.Call("CloseSession", {}, c.user, c.session).result, 0u) << test.what;
        }

        for (Holder& h : holders) {
            if (h.answer == 0)
                continue;
            if (&h == &holders[0] && test.first_sent) {
                const size_t rest = GetBE(first_sent, 7, 4) - first_sent.size();
                EXPECT_EQ(first_sent.size() + h.c.Read(rest).size(), h.answer) << test.what << ": the answer sent";
                continue;
            }
            const bool gives_way = &h == &holders[0] ? test.first_gives_way : &h == &holders[1] && test.second_gives_way;
            if (gives_way) {
                // Its account's share is free again before the answer is collected.
                const Response again = Fetch(h.c, Send(h.c, "Big", {I32(static_cast<int32_t>(h.answer))}));
                EXPECT_EQ(again.raw.size(), h.answer) << test.what << ": the share of the answer that gave way";
            }
            for (const uint32_t op : h.ops) {
                const Response collected = Fetch(h.c, op);
                EXPECT_EQ(collected.operation, op) << test.what;
                EXPECT_TRUE(collected.complete) << test.what;
                if (gives_way) {
                    EXPECT_EQ(collected.result, 2u) << test.what << ": " << h.answer;
                    EXPECT_TRUE(collected.outputs.empty()) << test.what << ": " << h.answer;
                } else {
                    EXPECT_EQ(collected.raw.size(), h.answer) << test.what << ": result " << collected.result;
                }
            }
        }
    }
}

// A request waiting for room in a full budget is woken when an answer that
// may give way to it is offered: it is served once that answer's grace
// ends, not at the end of its own wait (ten minutes here, past the 30 s its
// client waits). The answer was not offered yet when the request began to
// wait: its call still ran. Nothing else wakes it: the answer is larger than
// its call's request, so its room only grows as it takes the request's
// place.
TEST(Polling, ARequestWaitingForRoomIsWokenWhenAnAnswerIsOffered)
{
    constexpr size_t kUnit = 2u << 20;
    LogWatch log;
    gateway::Config config = gateway::ConfigFor(Pki());
    config.account_share = 10 * kUnit;
    config.request_budget = 11 * kUnit;
    config.uncollected_grace_ms = 500;
    config.budget_wait_ms = 600'000;
    config.log = log.Sink();
    auto gw = StartGateway(config);
    const auto gate = std::make_shared<Gate>();
    const GateOpener opener{gate};
    gw->On("Hold", [gate](const gateway::Call&) {
        gate->Pass();
        gateway::Reply r{0, {gateway::Value::Binary(std::string(6 * kUnit, 'a'))}};
        r.read_only = true;
        return r;
    });
    Client holder, other;
    holder.wait_limit = other.wait_limit = 30;
    ASSERT_TRUE(holder.Ready(gw->Port(), 1));
    const uint32_t op = holder.NextOperation();
    ASSERT_TRUE(holder.Write(Sized("Hold", 4 * kUnit, op, holder.user, holder.session)));
    ASSERT_EQ(holder.Read(9), AckAccepted());
    ASSERT_TRUE(gate->Reached(1));
    ASSERT_TRUE(other.Ready(gw->Port(), 0, Pki().terminal_cert, Pki().terminal_key));
    // Its body is sent as the gateway reads it, past the sockets' buffers,
    // giving up when the gateway reads none of it for 30 s.
    const timeval limit{30, 0};
    ASSERT_EQ(setsockopt(SSL_get_fd(other.ssl()), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit), 0);
    const Bytes request = Sized("Echo", 8 * kUnit, other.NextOperation(), other.user, other.session);
    std::atomic<bool> sent{false};
    std::thread sending([&] { sent = other.Write(request); });
    const bool waits = log.Wait("waits for room");
    gate->Open();
    sending.join();
    ASSERT_TRUE(waits);
    ASSERT_TRUE(sent);
    EXPECT_EQ(other.Read(9), AckAccepted()) << "the request was not woken";
    EXPECT_EQ(other.ReadResponse().result, 0u);
    EXPECT_EQ(Fetch(holder, op).result, gateway::kBusy) << "the answer did not give way";
}

struct TurnCase {
    const char* what;
    bool own;     // the call that must not wait behind the account's queued calls: the account's own,
                  // blocking, waiting for its turn (its calls at once 1); else another account's, polled
    bool before;  // it comes before the account's queued calls; else after them
    long at_most; // of the account's queued calls, how many may run before it
};

// Accounts take turns on the workers: another account's call runs next,
// however many calls one account queued before or after it. An account's
// blocking call waiting for its turn runs before its queued calls.
TEST(Polling, AccountsTakeTurnsOnTheWorkers)
{
    const TurnCase cases[] = {
        {"another account's call after the account's", false, false, 1},
        {"another account's call before the account's", false, true, 0},
        {"the account's blocking call waiting before its queued ones", true, true, 0},
    };
    for (const auto& test : cases) {
        LogWatch log;
        // Of the calls in the order they ran, whether each was the one that
        // must not wait; declared before the gateway, whose calls may still
        // run when the row ends.
        std::mutex mutex;
        std::vector<bool> ran;
        gateway::Config config;
        config.workers = 1;
        config.account_calls_at_once = test.own ? 1 : 2;
        config.log = log.Sink();
        auto gw = StartGateway(config);
        const GateOpener held = HoldAtGate(*gw, "Hold");
        gw->On("Note", [&](const gateway::Call& call) {
            std::lock_guard lock(mutex);
            ran.push_back(!call.inputs.empty());
            return gateway::Reply{};
        });
        Client a, b;
        a.wait_limit = b.wait_limit = 30;
        ASSERT_TRUE(a.Ready(gw->Port(), 1)) << test.what;
        ASSERT_TRUE(test.own ? b.Ready(gw->Port()) : b.Ready(gw->Port(), 1, Pki().terminal_cert, Pki().terminal_key))
            << test.what;
        Send(a, "Hold", {});
        ASSERT_TRUE(held.gate->Reached(1)) << test.what;
        // The blocking call waits on its own thread; it ends once the gate opens.
        std::thread blocking;
        struct Ends {
            Gate& gate;
            std::thread& thread;
            ~Ends()
            {
                gate.Open();
                if (thread.joinable())
                    thread.join();
            }
        } ends{*held.gate, blocking};
        const auto queue = [&] {
            for (int i = 0; i < 20; ++i)
                Send(a, "Note", {});
        };
        if (!test.before)
            queue();
        uint32_t op = 0, result = 1;
        if (test.own) {
            blocking = std::thread([&] { result = b.Call("Note", {U8(1)}, b.user, b.session).result; });
            ASSERT_TRUE(log.Wait("a call waits for its account's turn")) << test.what;
        } else {
            op = Send(b, "Note", {U8(1)});
        }
        if (test.before)
            queue();
        held.gate->Open();
        if (test.own) {
            blocking.join();
            EXPECT_EQ(result, 0u) << test.what;
        } else {
            ASSERT_TRUE(Eventually([&] { return Ask(b, op, b.session) == kReady; })) << test.what;
        }
        std::lock_guard lock(mutex);
        const auto at = std::find(ran.begin(), ran.end(), true);
        ASSERT_NE(at, ran.end()) << test.what;
        EXPECT_LE(at - ran.begin(), test.at_most) << test.what << ": calls of the account ran before";
    }
}

struct AtOnceCase {
    const char* what;
    size_t bound;
    bool blocking;    // the account's calls: blocking, each on its own connection; or polled, on two
    int wait_ms;      // the budget's wait
    int calls, busy;  // of the account's calls: sent, answered busy
    int workers = 0;  // the workers, each running a call of another account while the account's calls
                      // queue (0: the default workers, free)
};

// An account's calls run at most its bound at once (no bound: all), on the
// workers and on the connections' threads, and up to it when they queued
// while the workers were busy: the rest wait their turn (a blocking call up
// to the budget's wait, then answered busy) while another account's call
// runs. Once they end, the account's calls run again.
TEST(Polling, AnAccountsCallsRunAtMostItsBoundAtOnce)
{
    const AtOnceCase cases[] = {
        {"polled, at once 2", 2, false, 120'000, 6, 0},
        {"polled, at once 1", 1, false, 120'000, 6, 0},
        {"polled, no bound", 0, false, 120'000, 6, 0},
        {"polled, queued while another account's calls take every worker", 2, false, 120'000, 6, 0, 2},
        {"blocking, waiting for a turn", 2, true, 120'000, 3, 0},
        {"blocking, no wait", 2, true, 0, 3, 1},
        {"blocking, no wait, at once 1", 1, true, 0, 2, 1},
    };
    for (const auto& test : cases) {
        const int at_once = test.bound ? static_cast<int>(test.bound) : test.calls;
        gateway::Config config;
        config.account_calls_at_once = test.bound;
        config.budget_wait_ms = test.wait_ms;
        if (test.workers)
            config.workers = test.workers;
        auto gw = StartGateway(config);
        const GateOpener others = HoldAtGate(*gw, "Busy");
        // Calls running now and at most, by operator; they end once the
        // test lets them go.
        struct Running {
            std::mutex mutex;
            std::condition_variable wake;
            std::map<std::string, int> now, peak;
            bool open = false;
        };
        auto running = std::make_shared<Running>();
        gw->On("Hold", [running](const gateway::Call& call) {
            std::unique_lock lock(running->mutex);
            int& now = ++running->now[call.operator_fingerprint];
            running->peak[call.operator_fingerprint] = std::max(running->peak[call.operator_fingerprint], now);
            running->wake.notify_all();
            running->wake.wait(lock, [&] { return running->open; });
            --now;
            return gateway::Reply{};
        });
        const auto open = [running] {
            std::lock_guard lock(running->mutex);
            running->open = true;
            running->wake.notify_all();
        };
        const auto reached = [running](const std::string& who, int n) {
            std::unique_lock lock(running->mutex);
            return running->wake.wait_for(lock, std::chrono::seconds(30), [&] { return running->now[who] >= n; });
        };
        const std::string a = FingerprintOf(Pki().operator_cert), b = FingerprintOf(Pki().terminal_cert);

        std::vector<std::unique_ptr<Client>> clients;
        std::atomic<int> answered{0}, busy{0}; // of the blocking calls
        std::vector<std::thread> threads;
        // Lets the handlers and the callers end, however the row ends.
        struct Ends {
            std::function<void()> open;
            std::vector<std::thread>& threads;
            ~Ends()
            {
                open();
                for (std::thread& t : threads)
                    if (t.joinable())
                        t.join();
            }
        } ends{open, threads};
        Client first;
        first.wait_limit = 30;
        if (test.workers) {
            ASSERT_TRUE(first.Ready(gw->Port(), 1, Pki().terminal_cert, Pki().terminal_key)) << test.what;
            for (int i = 0; i < test.workers; ++i)
                Send(first, "Busy", {});
            ASSERT_TRUE(others.gate->Reached(test.workers)) << test.what;
        }
        std::vector<std::pair<Client*, uint32_t>> polled;
        for (int i = 0; i < (test.blocking ? test.calls : 2); ++i) {
            clients.push_back(std::make_unique<Client>());
            clients.back()->wait_limit = 30;
            ASSERT_TRUE(clients.back()->Ready(gw->Port(), test.blocking ? 0 : 1)) << test.what;
        }
        for (int i = 0; i < test.calls; ++i) {
            if (!test.blocking) {
                Client& c = *clients[static_cast<size_t>(i % 2)];
                polled.emplace_back(&c, Send(c, "Hold", {}));
                continue;
            }
            // The calls beyond the bound come once the bound's are running.
            if (i == static_cast<int>(test.bound)) {
                ASSERT_TRUE(reached(a, i)) << test.what;
            }
            threads.emplace_back([&, i] {
                Client& c = *clients[static_cast<size_t>(i)];
                const uint32_t result = c.Call("Hold", {}, c.user, c.session).result;
                answered += result == 0;
                busy += result == 2;
            });
        }
        ASSERT_TRUE(Eventually([&] { return gw->Calls("Hold") == test.calls; })) << test.what;
        others.gate->Open();
        ASSERT_TRUE(reached(a, at_once)) << test.what;
        if (test.busy) {
            ASSERT_TRUE(Eventually([&] { return busy == test.busy; })) << test.what << ": refused";
        }

        Client other;
        other.wait_limit = 30;
        ASSERT_TRUE(other.Ready(gw->Port(), 1, Pki().terminal_cert, Pki().terminal_key)) << test.what;
        const uint32_t op = Send(other, "Hold", {});
        // (When the account's calls hold every worker, it runs once they end.)
        if (!test.workers) {
            EXPECT_TRUE(reached(b, 1)) << test.what << ": the other account's call did not run";
        }
        open();
        for (std::thread& t : threads)
            t.join();
        for (const auto& [c, sent] : polled) {
            ASSERT_TRUE(Eventually([&] { return Ask(*c, sent, c->session) == kReady; })) << test.what;
            EXPECT_EQ(Fetch(*c, sent).result, 0u) << test.what;
        }
        EXPECT_EQ(Fetch(other, op).result, 0u) << test.what;
        Client again;
        again.wait_limit = 30;
        ASSERT_TRUE(again.Ready(gw->Port())) << test.what;
        EXPECT_EQ(again.Call("Hold", {}, again.user, again.session).result, 0u)
            << test.what << ": the account's calls no longer run";
        std::lock_guard lock(running->mutex);
        EXPECT_EQ(running->peak[a], at_once) << test.what << ": the account's calls at once";
        if (test.blocking) {
            EXPECT_EQ(answered, test.calls - test.busy) << test.what;
            EXPECT_EQ(busy, test.busy) << test.what;
        }
    }
}

// A call that gets no turn in time is answered busy and gives its request's
// room back at once, not when its busy answer is collected: the account's
// next request fits in its share meanwhile.
TEST(Polling, ACallNotStartedGivesItsRequestsRoomBackAtOnce)
{
    constexpr size_t kShare = 1u << 20, kRequest = 600u << 10;
    LogWatch log;
    gateway::Config config;
    config.polled_at_once = true; // a polled call waits for its account's turn on its connection's thread
    config.account_calls_at_once = 1;
    config.budget_wait_ms = 0;
    config.account_share = kShare;
    config.log = log.Sink();
    auto gw = StartGateway(config);
    const GateOpener held = HoldAtGate(*gw, "Hold");
    Client holder, polled, same;
    holder.wait_limit = polled.wait_limit = same.wait_limit = 30;
    ASSERT_TRUE(holder.Ready(gw->Port()) && polled.Ready(gw->Port(), 1) && same.Ready(gw->Port()));
    ASSERT_TRUE(holder.Write(Encode({"Hold", {}, holder.NextOperation(), holder.user, holder.session})));
    ASSERT_TRUE(held.gate->Reached(1));
    const uint32_t op = polled.NextOperation();
    ASSERT_TRUE(polled.Write(Sized("Echo", kRequest, op, polled.user, polled.session)));
    ASSERT_EQ(polled.Read(9), AckAccepted());
    ASSERT_TRUE(log.Wait("did not give it a turn in time, Echo not started"));
    held.gate->Open();
    ASSERT_EQ(holder.Read(9), AckAccepted());
    EXPECT_EQ(holder.ReadResponse().result, 0u);

    ASSERT_TRUE(same.Write(Sized("Echo", kRequest, same.NextOperation(), same.user, same.session)));
    const Bytes ack = same.Read(9);
    EXPECT_EQ(ack, AckAccepted()) << "the busy answer not collected holds its request's room";
    if (ack == AckAccepted()) {
        EXPECT_EQ(same.ReadResponse().result, 0u);
    }
    const Response busy = Fetch(polled, op);
    EXPECT_EQ(busy.result, 2u);
    EXPECT_TRUE(busy.outputs.empty());
}

// Calls of a connection that ended and had not started never run, neither
// later nor when the gateway stops.
TEST(Polling, CallsOfAConnectionThatEndedDoNotRun)
{
    gateway::Config config;
    config.workers = 1;
    auto gw = StartGateway(config);
    const GateOpener held = HoldAtGate(*gw, "Hold");
    const auto ran = CountRuns(*gw, "Note");
    {
        Client c;
        c.wait_limit = 30;
        ASSERT_TRUE(c.Ready(gw->Port(), 1));
        Send(c, "Hold", {});
        ASSERT_TRUE(held.gate->Reached(1));
        for (int i = 0; i < 20; ++i)
            Send(c, "Note", {});
    }
    ASSERT_TRUE(Eventually([&] { return gw->Users() == 0; }));
    held.gate->Open();
    gw->Stop();
    EXPECT_EQ(*ran, 0);
}

// A stop ends at once a blocking call's wait for its account's turn: its
// connection ends while the call that holds the turn still runs (the stop
// waits for that one), and the waiting call never runs.
TEST(Polling, AStopEndsAWaitForATurnAtOnce)
{
    LogWatch log;
    gateway::Config config;
    config.account_calls_at_once = 1;
    config.budget_wait_ms = 60'000; // longer than the log's wait: a wait the stop leaves is seen
    config.log = log.Sink();
    auto gw = StartGateway(config);
    const GateOpener held = HoldAtGate(*gw, "Hold");
    const auto ran = CountRuns(*gw, "Note");
    Client holder, waiting;
    holder.wait_limit = waiting.wait_limit = 30;
    ASSERT_TRUE(holder.Ready(gw->Port(), 1));
    ASSERT_TRUE(waiting.Ready(gw->Port()));
    Send(holder, "Hold", {});
    ASSERT_TRUE(held.gate->Reached(1));
    ASSERT_TRUE(waiting.Write(Encode({"Note", {}, waiting.NextOperation(), waiting.user, waiting.session})));
    ASSERT_TRUE(log.Wait("a call waits for its account's turn"));
    std::thread stop([&] { gw->Stop(); });
    EXPECT_TRUE(log.Wait("connection 2: closed")) << "the wait went on after the stop";
    held.gate->Open();
    stop.join();
    EXPECT_EQ(*ran, 0);
}

// Connections are served side by side; every call gets its own answer.
TEST(Concurrency, FourConnectionsCallingAtOnce)
{
    auto gw = StartGateway();
    constexpr int kThreads = 4, kCalls = 50;
    int wrong[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Client c;
            if (!c.Ready(gw->Port(), static_cast<uint8_t>(t % 2))) {
                wrong[t] = kCalls;
                return;
            }
            for (int i = 0; i < kCalls; ++i) {
                const std::vector<Block> in = {I32(t), Str(std::to_string(i))};
                Response r;
                if (t % 2) {
                    const uint32_t op = Send(c, "Echo", in);
                    while (Ask(c, op, c.session) != kReady)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    r = Fetch(c, op);
                } else {
                    r = c.Call("Echo", in, c.user, c.session);
                }
                wrong[t] += r.outputs != in;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
    EXPECT_EQ(gw->Calls("Echo"), kThreads * kCalls);
}

} // namespace
