// What the records do besides loading (that is tested against the gateway):
// where they take the handles, creating account attributes, the actions and
// status changes of token requests.
#include "FakeBrixApi.h"

#include "core/RovException.h"
#include "remote/UlvObjects.h"
#include "remote/UlvRequest.h"

#include <map>
#include <set>

namespace {

// A made-up address that serves to be passed along and must not be dereferenced.
brixapi_t* const kConnection = reinterpret_cast<brixapi_t*>(0x1000);

// A session document whose connection is renewed at every request: the
// contexts it hands out afterwards are the new ones.
class TestDocument : public IBrixDocument {
public:
    // Counts a renewal at each request, and both contexts are computed from that count. A caller
    // must therefore ask for the connection first: contexts read before it would be 100 and 200 on
    // the first load, not 101 and 201.
    brixapi_t* GetConnection() override
    {
        ++reconnects;
        return kConnection;
    }
    uint32_t GetUserContext() override { return 100 + reconnects; }
    uint32_t GetSessionContext() override { return 200 + reconnects; }
    bool HasPrivilege(int privilege) override { return privileges.count(privilege) != 0; }

    uint32_t reconnects = 0;
    // Tests fill this set before UpdateActions, which asks for the privileges through
    // HasPrivilege.
    std::set<int> privileges;
};

class Records : public RemoteTest {
protected:
    TestDocument document;
};

// A record built on a document asks it for the handles at each load, while one built on a
// connection and two contexts keeps those it was given.
TEST_F(Records, HandlesFromTheDocumentOrKept)
{
    CUlvAccount account(document);
    account.Load(1);
    EXPECT_EQ(fake::LastCall().userContext, 101u);
    EXPECT_EQ(fake::LastCall().sessionContext, 201u);
    account.Load(1);
    // The second load of the same record gets 102, so the context of the first was not kept.
    EXPECT_EQ(fake::LastCall().userContext, 102u);

    CUlvRa ra(kConnection, 7, 8);
    ra.Load(1);
    EXPECT_EQ(fake::LastCall().userContext, 7u);
    EXPECT_EQ(fake::LastCall().sessionContext, 8u);
    EXPECT_EQ(ra.GetText(0), nullptr);
    EXPECT_EQ(ra.GetText(28), nullptr);
}

TEST_F(Records, AccountAttributeCreateRaisesOnRefusal)
{
    // The 55 given here is sent as the first input of the call, ahead of the two arguments of
    // Create.
    CUlvAccountAttr attr(kConnection, 7, 8, 55);
    fake::Reset({.outputs = {fake::Value::I32(9)}});
    attr.Create(3, u"wartość"_qs);
    const fake::Call call = fake::LastCall();
    EXPECT_EQ(call.name, u"CreateAccountAttr");
    ASSERT_EQ(call.inputs.size(), 3u);
    EXPECT_EQ(call.inputs[0].number, 55);
    EXPECT_EQ(call.inputs[1].number, 3);
    EXPECT_EQ(call.inputs[2].text, u"wartość");
    EXPECT_EQ(attr.GetResult(), 123);

    fake::SetAnswer({.result = 54});
    try {
        // A refusal by the server surfaces as an exception carrying the function's name and the
        // result code, so the line after the call is reached only if nothing was thrown.
        attr.Create(3, u"x"_qs);
        FAIL() << "no exception";
    } catch (const RovAPIException& e) {
        EXPECT_EQ(e.GetFunctionName(), u"CreateAccountAttr"_qs);
        EXPECT_EQ(e.GetResultCode(), 54);
    }
}

TEST_F(Records, TokenRequestActions)
{
    using A = CUlvRequest::Action;
    // The map holds the status each offered action leads to. An action absent from it is expected
    // to report 0, meaning not offered.
    struct Case {
        int type, status;
        std::set<int> privileges;
        std::map<A, int> offered;
    };
    // The last rows check the opposite: no privilege, privileges that count for other types, and
    // the types 0 and 4, which get nothing even with four privileges.
    const Case cases[] = {
        {2, 221, {70}, {{A::Accept, 222}, {A::Reject, 226}, {A::Hold, 203}}},
        {1, 144, {72}, {{A::ReleaseAfterProduction, 223}}},
        {3, 144, {72}, {{A::ReleaseAfterProduction, 223}}},
        {1, 145, {72}, {{A::ReleaseAfterProduction, 226}}},
        {3, 201, {68, 72}, {{A::Hold, 205}, {A::AcceptIntoProduction, 203}, {A::Cancel, 202}}},
        {1, 222, {69, 72}, {{A::Reject, 226}, {A::AcceptIntoProduction, 203}}},
        {1, 221, {69}, {{A::Accept, 222}, {A::Reject, 226}, {A::Hold, 205}}},
        {1, 205, {69}, {{A::Resume, 221}}},
        {3, 205, {68}, {{A::Resume, 201}}},
        {3, 203, {72}, {{A::Reject, 226}}},
        {1, 221, {}, {}},
        {3, 201, {69, 70}, {}},
        {4, 221, {68, 69, 70, 72}, {}},
        {0, 221, {68, 69, 70, 72}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " status " << c.status);
        document.privileges = c.privileges;
        // The status comes before the identifier and the type last. All are plain integers, so a
        // swap would compile.
        CUlvRequest request(document, c.status, 5, c.type);
        request.UpdateActions();
        // Walks through all the actions, not just the expected ones, so an action offered by
        // mistake fails as well.
        for (int a = 0; a < CUlvRequest::kActionCount; ++a) {
            const auto it = c.offered.find(A(a));
            EXPECT_EQ(request.GetActionStatus(A(a)), it == c.offered.end() ? 0 : it->second) << "action " << a;
        }
    }
}

// Every request type, status and set of privileges against the rules as
// the request list documents them: one row per starting status.
TEST_F(Records, TokenRequestActionsOverEveryCombination)
{
    using A = CUlvRequest::Action;
    // An action is offered when type, starting status and privilege all match; "to" is then the
    // status it reports. No two rows share type, action and starting status, so at most one can
    // apply.
    struct Rule {
        int type;
        A action;
        int privilege, from, to;
    };
    const Rule rules[] = {
        {1, A::Accept, 69, 221, 222},
        {1, A::Reject, 69, 221, 226},
        {1, A::Reject, 69, 222, 226},
        {1, A::Hold, 69, 221, 205},
        {1, A::Resume, 69, 205, 221},
        {1, A::AcceptIntoProduction, 72, 222, 203},
        {1, A::ReleaseAfterProduction, 72, 144, 223},
        {1, A::ReleaseAfterProduction, 72, 145, 226},
        {2, A::Accept, 70, 221, 222},
        {2, A::Reject, 70, 221, 226},
        {2, A::Reject, 70, 222, 226},
        {2, A::Hold, 70, 221, 203},
        {2, A::Resume, 70, 205, 221},
        {3, A::Reject, 72, 203, 226},
        {3, A::Hold, 68, 201, 205},
        {3, A::Resume, 68, 205, 201},
        {3, A::AcceptIntoProduction, 72, 201, 203},
        {3, A::ReleaseAfterProduction, 72, 144, 223},
        {3, A::ReleaseAfterProduction, 72, 145, 226},
        {3, A::Cancel, 68, 201, 202},
    };
    const int types[] = {-1, 0, 1, 2, 3, 4};
    const int statuses[] = {0, 1, 144, 145, 201, 202, 203, 205, 221, 222, 223, 226};
    // No rule names 71, so holding it must make no difference.
    const int privileges[] = {68, 69, 70, 71, 72};
    int offered = 0;
    for (const int type : types)
        for (const int status : statuses)
            for (unsigned mask = 0; mask < 1u << std::size(privileges); ++mask) {
                // Bit i of the mask stands for privileges[i]; mask 5, with bits 0 and 2, gives 68
                // and 70. The five bits make 32 sets.
                document.privileges.clear();
                for (size_t i = 0; i < std::size(privileges); ++i)
                    if (mask & (1u << i))
                        document.privileges.insert(privileges[i]);
                CUlvRequest request(document, status, 5, type);
                request.UpdateActions();
                // The getters must stand in the order of the Action values, since the loop below
                // compares them by index. A new action needs its getter added here, or the loop
                // reads past the end.
                const int byGetter[] = {request.GetAcceptStatus(),
                                        request.GetRejectStatus(),
                                        request.GetHoldStatus(),
                                        request.GetResumeStatus(),
                                        request.GetAcceptIntoProductionStatus(),
                                        request.GetReleaseAfterProductionStatus(),
                                        request.GetCancelStatus()};
                for (int a = 0; a < CUlvRequest::kActionCount; ++a) {
                    EXPECT_EQ(byGetter[a], request.GetActionStatus(A(a))) << "action " << a;
                    int expected = 0;
                    for (const Rule& r : rules)
                        if (r.type == type && r.action == A(a) && r.from == status &&
                            document.privileges.count(r.privilege) != 0)
                            expected = r.to;
                    // Counts what the rules expect, not what the request offers. It guards the
                    // table itself: a rule whose type, status or privilege is absent from the
                    // arrays above would never be tried.
                    offered += expected != 0;
                    EXPECT_EQ(request.GetActionStatus(A(a)), expected)
                        << "type " << type << " status " << status << " privilege mask " << mask << " action " << a;
                }
            }
    // Each rule is offered under half of the privilege sets.
    EXPECT_EQ(offered, static_cast<int>(std::size(rules)) * 16);
}

// Stands in for the prompt that asks for a text. An empty optional plays a user who gives none,
// and the counter shows whether the prompt appeared at all.
class StatusText : public IRequestStatusText {
public:
    std::optional<QString> Ask() override
    {
        ++asked;
        return answer;
    }
    std::optional<QString> answer;
    int asked = 0;
};

TEST_F(Records, TokenRequestStatusChange)
{
    StatusText prompt;
    // Puts the prompt in place for the length of the test; it is declared after the prompt so that
    // it is taken down first.
    ScopedSeam<IRequestStatusText> seam(prompt);
    struct Case {
        int newStatus;
        std::optional<QString> text;
        int result;
        int expectedReturn, expectedStatus, asked;
        const char16_t* sentText; // null: nothing sent
    };
    // Without a new status nothing is asked or sent. Status 226 asks for a text and gives up with
    // 1 if there is none, while 222 goes out with an empty text unasked. In the last row the
    // server refuses with 54, and the request stays at 221.
    const Case cases[] = {
        {0, std::nullopt, 0, 1, 221, 0, nullptr},
        {226, std::nullopt, 0, 1, 221, 1, nullptr},
        {226, u"powód"_qs, 0, 0, 226, 1, u"powód"},
        {222, std::nullopt, 0, 0, 222, 0, u""},
        {222, std::nullopt, 54, 54, 221, 0, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "new status " << c.newStatus << " result " << c.result);
        prompt.answer = c.text;
        prompt.asked = 0;
        fake::Reset({.result = c.result});
        CUlvRequest request(document, 221, 77, 1);
        request.SetNewStatus(c.newStatus);
        EXPECT_EQ(request.ChangeStatus(), c.expectedReturn);
        EXPECT_EQ(request.GetStatus(), c.expectedStatus);
        EXPECT_EQ(prompt.asked, c.asked);
        // A null pointer and an empty text differ here: the first means no call was made, the
        // second a call with an empty text.
        if (!c.sentText) {
            EXPECT_TRUE(fake::Calls().empty());
            continue;
        }
        const fake::Call call = fake::LastCall();
        EXPECT_EQ(call.name, u"ChangeTokenRequestStatus");
        ASSERT_EQ(call.inputs.size(), 3u);
        EXPECT_EQ(call.inputs[0].number, 77);
        EXPECT_EQ(call.inputs[1].number, c.newStatus);
        // The text goes last, after the request's identifier and the new status.
        EXPECT_EQ(call.inputs[2].text, c.sentText);
    }
}

} // namespace
