// Calls whose memory is refused at each of their allocations in turn, as
// SQLite's own tests fail each malloc: the server answers busy or the
// call's real result, the store stays whole, a call's writes are all there
// or none, and the account's next call is served.
#include "DemoFixture.h"
#include "SignedRequest.h"

#include "Handlers.h"
#include "Sql.h"

#include "gateway/memory.h"

#include <sqlite3.h>

#include <functional>

namespace {

using namespace demotest;

// A number that changes whenever another connection commits a change.
int64_t DataVersion(sqlite3* db)
{
    gateway_demo::sql::Statement version(db, "PRAGMA data_version");
    return version.Step() ? version.Int(0) : -1;
}

std::string IntegrityCheck(sqlite3* db)
{
    gateway_demo::sql::Statement check(db, "PRAGMA integrity_check");
    std::string out;
    for (check.Bind({}); check.Step();)
        out += check.Text(0);
    return out;
}

// The attribute values of a subscriber as they are, and as its newest
// version of its history keeps them.
struct Versioned {
    std::string now, newest_version;
};

Versioned ClientValues(raw::Client& c, int32_t id)
{
    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    const remote::BrixFunction* version = remote::FindBrixFunction("GetClientByHistID");
    const auto attrs = [](const remote::BrixFunction& f, const raw::Response& r) {
        for (size_t i = 0; r.result == 0 && i < f.outputs.size(); ++i)
            if (std::string(f.outputs[i].name) == "attrValues")
                return Text(r.outputs.at(i));
        return std::string("(answered ") + std::to_string(r.result) + ")";
    };
    Versioned v;
    v.now = attrs(*load, c.Call(load->remoteName, LoadInputs(*load, id), c.user, c.session));
    const raw::Response history = c.Call("ClientHistory", {raw::I32(id)}, c.user, c.session);
    const auto rows = Split(history.result == 0 ? Text(history.outputs.at(0)) : std::string(), kRecord);
    if (rows.size() > 1) // titles, then the newest version first
        v.newest_version = attrs(*version, c.Call(version->remoteName, {raw::I32(std::stoi(Split(rows[1], kField)[0]))},
                                                  c.user, c.session));
    return v;
}

std::vector<raw::Block> Subscriber(std::vector<raw::Block> head, const std::string& attrs)
{
    head.push_back(raw::Str(attrs));
    head.insert(head.end(), 5, raw::Bin(""));
    return head;
}

const std::string kCreated = std::string("1\x1F") + "Ewa\x1E" "2\x1F" "Zawodna";
const std::string kModified = std::string("2\x1F") + "Nowacka";

// The inputs of a revocation of the listed certificate 1, as its operator asks.
std::vector<raw::Block> RevocationOfTheFirstCertificate()
{
    Req req;
    EXPECT_EQ(dask_req_new(&req, DASK_REQ_REVOKE_CERT), KYP_OK);
    EXPECT_EQ(dask_req_set_cert_id(req, 1), KYP_OK);
    EXPECT_EQ(dask_req_set_reason_code(req, 1), KYP_OK);
    return {raw::Bin(Signed(req, testpki::Shared().operator_cert, testpki::Shared().operator_key))};
}

int64_t FirstCertificatesStatus(raw::Client& c)
{
    const raw::Response info = c.Call("CertInfo", {raw::I32(1)}, c.user, c.session);
    EXPECT_EQ(info.result, 0u);
    return info.result == 0 ? Number(info.outputs.at(0)) : -1;
}

// Whether the caller's list of the account (its first input) names the id.
bool Listed(raw::Client& c, const char* function, int32_t account, int64_t id)
{
    const raw::Response r = c.Call(function, {raw::I32(account)}, c.user, c.session);
    EXPECT_EQ(r.result, 0u) << function;
    const std::string text = r.result == 0 ? kRecord + Text(r.outputs.at(0)) : std::string();
    return text.find(kRecord + std::to_string(id) + kField) != std::string::npos;
}

// The certificate's or CRL's identifier a CA exchange's reply names.
int32_t ReplyId(const raw::Response& r, bool crl)
{
    Res res;
    ReadReply(r.outputs.at(0), res);
    int32_t id = 0;
    EXPECT_EQ(crl ? dask_res_get_crl_id(res, &id) : dask_res_get_cert_id(res, &id), KYP_OK);
    return id;
}

std::string CredentialFile(const std::string& name)
{
    return gateway_demo::TestServer::CredentialsDir() + "/" + name;
}

struct FaultCase {
    const char* function;
    // The call's inputs, after what it needs is made (without faults).
    std::function<std::vector<raw::Block>(raw::Client&)> inputs;
    // What a call that writes must have written, given its answer; empty:
    // the call only reads, and its real answer is the one it gives unfaulted.
    std::function<void(gateway_demo::DemoServer&, raw::Client&, const raw::Response&)> written;
    const char* who = "operator";
    // A credential whose connection, logged in before, the call done ends
    // (and a refused one leaves served); none: no login ends.
    const char* ended = nullptr;
};

void PrintTo(const FaultCase& c, std::ostream* os)
{
    *os << c.function;
}

std::vector<raw::Block> Fixed(raw::Client&, std::vector<raw::Block> inputs)
{
    return inputs;
}

const FaultCase kCases[] = {
    {"CreateDoc", [](raw::Client& c) { return Fixed(c, DocumentInputs(1, "treść")); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response& r) {
         const raw::Response exported = c.Call("DocExport", {r.outputs.at(0)}, c.user, c.session);
         ASSERT_EQ(exported.result, 0u);
         EXPECT_EQ(Text(exported.outputs.at(2)), "treść");
     }},
    {"DocExport",
     [](raw::Client& c) {
         const raw::Response stored = c.Call("CreateDoc", DocumentInputs(1, "do wydania"), c.user, c.session);
         EXPECT_EQ(stored.result, 0u);
         return std::vector<raw::Block>{stored.outputs.at(0)};
     },
     {}},
    {"CreateClient", [](raw::Client& c) { return Fixed(c, Subscriber({raw::I32(1), raw::I32(5), raw::I32(1)}, kCreated)); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response& r) {
         const Versioned v = ClientValues(c, static_cast<int32_t>(Number(r.outputs.at(0))));
         EXPECT_EQ(v.now, kCreated);
         EXPECT_EQ(v.newest_version, kCreated);
     }},
    {"ModifyClient", [](raw::Client& c) { return Fixed(c, Subscriber({raw::I32(2)}, kModified)); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response&) {
         const Versioned v = ClientValues(c, 2);
         EXPECT_NE(v.now.find("Nowacka"), std::string::npos) << v.now;
         EXPECT_EQ(v.newest_version, v.now);
     }},
    {"MergeClient",
     [](raw::Client& c) {
         return Fixed(c, Subscriber({raw::I32(1), raw::I32(5), raw::I32(1)}, std::string("2\x1FNowak")));
     },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response& r) {
         EXPECT_EQ(Number(r.outputs.at(0)), 2);
         const Versioned v = ClientValues(c, 2);
         EXPECT_NE(v.now.find("2\x1FNowak"), std::string::npos) << v.now;
         EXPECT_EQ(v.newest_version, v.now);
     }},
    {"RevokeCert", [](raw::Client&) { return RevocationOfTheFirstCertificate(); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response&) { EXPECT_EQ(FirstCertificatesStatus(c), 57); }},
    {"ChangeAccountStatus", [](raw::Client& c) { return Fixed(c, {raw::I32(12), raw::I32(13)}); },
     [](gateway_demo::DemoServer& demo, raw::Client&, const raw::Response&) {
         EXPECT_EQ(demo.store().Get("Account", 12)->status, 13);
     },
     "caadmin"},
    {"ChangeClientStatus", [](raw::Client& c) { return Fixed(c, {raw::I32(1), raw::I32(102)}); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response&) {
         const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
         const raw::Response r = c.Call(load->remoteName, LoadInputs(*load, 1), c.user, c.session);
         ASSERT_EQ(r.result, 0u);
         for (size_t i = 0; i < load->outputs.size(); ++i) {
             if (std::string(load->outputs[i].name) == "clientStatus") {
                 EXPECT_EQ(Number(r.outputs.at(i)), 102);
             }
         }
     }},
    {"CreateAccountGroup", [](raw::Client& c) { return Fixed(c, {raw::I32(12), raw::I32(101)}); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response&) {
         EXPECT_TRUE(Listed(c, "AccountGroupList", 12, 101));
     },
     "caadmin"},
    {"CreateAccountAttr",
     [](raw::Client& c) { return Fixed(c, {raw::I32(12), raw::I32(1), raw::Str("+48 22 111 11 11")}); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response& r) {
         EXPECT_TRUE(Listed(c, "AccountEditableAttrList", 12, Number(r.outputs.at(0))));
     },
     "caadmin"},
    {"CreateCert", [](raw::Client& c) { return Fixed(c, {raw::U8(1), raw::Bin(CreateCertRequest("Jan Zawodny"))}); },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response& r) {
         const int32_t id = ReplyId(r, false);
         EXPECT_EQ(c.Call("CertExport", {raw::I32(id)}, c.user, c.session).result, 0u);
         EXPECT_EQ(c.Call("CertInfo", {raw::I32(id)}, c.user, c.session).result, 0u);
     }},
    {"CreateCrl",
     [](raw::Client& c) {
         return Fixed(c, {raw::Bin(CrlRequestOf(testpki::Shared().operator_cert, testpki::Shared().operator_key))});
     },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response& r) {
         const int32_t id = ReplyId(r, true);
         EXPECT_EQ(c.Call("CrlExport", {raw::I32(id)}, c.user, c.session).result, 0u);
     }},
    // The test PKI's operator (account 4) gets a certificate of the demo
    // CA's: the connection he logged in with before ends.
    {"CreateAccountCert",
     [](raw::Client& c) {
         const testpki::Bytes csr = CsrOf(testpki::Shared().terminal_key, "Olga Operator");
         return Fixed(c, {raw::Bin(AccountRequestOf(DASK_REQ_CREATE_ACCOUNT_CERT, 4, csr, CredentialFile("caadmin.pem"),
                                                    CredentialFile("caadmin-key.pem")))});
     },
     [](gateway_demo::DemoServer&, raw::Client& c, const raw::Response& r) {
         const int32_t id = ReplyId(r, false);
         EXPECT_GT(id, 0);
         EXPECT_EQ(c.Call("AccountCertExport", {raw::I32(4)}, c.user, c.session).result, 0u);
     },
     "caadmin", "operator"},
    {"FindClient", [](raw::Client& c) { return Fixed(c, {raw::I32(1), raw::I32(5), raw::I32(1), raw::Str("2\x1FNowak")}); },
     {}},
    {"GetClientTree", [](raw::Client& c) { return Fixed(c, {raw::I32(0)}); }, {}},
    {"ClientList",
     [](raw::Client& c) {
         PageArgs search;
         search.profile = 1, search.mode = 2, search.key = 4, search.value = "*a*";
         return Fixed(c, PageInputs(*remote::FindBrixFunction("ClientList"), search));
     },
     {}},
};

// Refusals beyond this many allocations in one call tell a call that never
// gets through.
constexpr size_t kMostAllocations = 20000;

class FailedAllocations : public Demo, public ::testing::WithParamInterface<FaultCase> {
protected:
    void TearDown() override { gateway::FailCallMemoryAt(0); }
};

TEST_P(FailedAllocations, EachRefusedAllocationLeavesTheCallWholeOrUndone)
{
    const FaultCase& test = GetParam();
    std::unique_ptr<raw::Client> c = As(test.who, 60), next = As(test.who, 60);
    std::unique_ptr<raw::Client> ended = test.ended ? As(test.ended, 60) : nullptr;
    const std::vector<raw::Block> inputs = test.inputs(*c);
    // The answer a call that only reads gives unfaulted.
    raw::Response real;
    if (!test.written) {
        real = c->Call(test.function, inputs, c->user, c->session);
        ASSERT_EQ(real.result, 0u);
    }
    gateway_demo::sql::Database store(scratch("demo.db"), gateway_demo::sql::Database::kReadOnly);
    bool through = false;
    for (size_t n = 1; n <= kMostAllocations && !through; ++n) {
        SCOPED_TRACE("the allocation refused: " + std::to_string(n));
        const int64_t before = DataVersion(store.handle());
        gateway::FailCallMemoryAt(n);
        const raw::Response r = c->Call(test.function, inputs, c->user, c->session);
        gateway::FailCallMemoryAt(0);
        ASSERT_TRUE(r.complete) << "no answer";
        if (n == 1) {
            ASSERT_EQ(r.result, gateway::kBusy) << "the call's first allocation was not refused";
        }
        // Checked whenever something was committed: otherwise the store is
        // as it was when it passed.
        if (DataVersion(store.handle()) != before || n == 1) {
            ASSERT_EQ(IntegrityCheck(store.handle()), "ok");
        }
        if (r.result == gateway::kBusy) {
            ASSERT_EQ(DataVersion(store.handle()), before) << "a busy call's writes were committed";
            if (ended) {
                ASSERT_EQ(ended->Call("StatusList", {}, ended->user, ended->session).result, 0u)
                    << "a busy call ended the logins";
            }
        } else if (test.written) {
            ASSERT_EQ(r.result, 0u);
            ASSERT_NE(DataVersion(store.handle()), before) << "answered done, nothing committed";
            test.written(*demo, *c, r);
            if (ended) {
                ASSERT_TRUE(ended->Write(raw::Encode({"StatusList", {}, ended->NextOperation(), ended->user,
                                                      ended->session})));
                EXPECT_TRUE(ended->Read(9).empty()) << "the replaced certificate's login goes on";
            }
            through = true;
        } else {
            ASSERT_EQ(r.result, real.result);
            ASSERT_EQ(r.outputs, real.outputs);
            through = true;
        }
        // The account's next call reads on a connection of the read pool.
        PageArgs search;
        search.profile = 1, search.mode = 2, search.key = 4, search.value = "*k*";
        const remote::BrixFunction* list = remote::FindBrixFunction("ClientList");
        ASSERT_EQ(next->Call(list->remoteName, PageInputs(*list, search), next->user, next->session).result, 0u);
    }
    ASSERT_TRUE(through) << "still refused after " << kMostAllocations << " allocations";
    // A transaction SQLite ended itself (out of memory) is not rolled back again.
    EXPECT_FALSE(Logged("no transaction is active"));
    EXPECT_FALSE(Logged("no such savepoint"));
}

INSTANTIATE_TEST_SUITE_P(Functions, FailedAllocations, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.function); });

// A call whose memory was refused leaves none of its writes and is answered
// as refused, also when its handler goes on to an answer: here a revocation whose
// response met a refused allocation after the certificate was revoked.
TEST_F(Demo, ACallWhoseMemoryWasRefusedLeavesNoneOfItsWrites)
{
    auto op = As("operator");
    demo->SetResponseChange([](const std::string&, dask_res_st*) { gateway::TakeCallMemory(size_t{1} << 40); });
    // More than the account's share by itself: refused as never to be served.
    EXPECT_EQ(op->Call("RevokeCert", RevocationOfTheFirstCertificate(), op->user, op->session).result,
              gateway::kInvalidValue);
    EXPECT_EQ(FirstCertificatesStatus(*op), 53) << "revoked, answered busy";
    demo->SetResponseChange({});
    EXPECT_EQ(op->Call("RevokeCert", RevocationOfTheFirstCertificate(), op->user, op->session).result, 0u);
    EXPECT_EQ(FirstCertificatesStatus(*op), 57);
}

// A call that answers an error of its own after it wrote leaves none of
// its writes: here a revocation whose reply, made after the certificate was
// revoked, would pass the room its answer may take (busy).
TEST_F(Demo, ACallAnsweringAnErrorAfterItWroteLeavesNoneOfItsWrites)
{
    auto op = As("operator");
    demo->SetResponseChange([](const std::string&, dask_res_st*) { throw gateway_demo::AnswerPastRoom{}; });
    EXPECT_EQ(op->Call("RevokeCert", RevocationOfTheFirstCertificate(), op->user, op->session).result, gateway::kBusy);
    EXPECT_EQ(FirstCertificatesStatus(*op), 53) << "revoked, answered busy";
    EXPECT_TRUE(Logged("RevokeCert: answered 2, its writes undone"));
    demo->SetResponseChange({});
    EXPECT_EQ(op->Call("RevokeCert", RevocationOfTheFirstCertificate(), op->user, op->session).result, 0u);
    EXPECT_EQ(FirstCertificatesStatus(*op), 57);
}

} // namespace
