// What each role of the demo data may do, in its own space and in the
// other one; who logs in at all; a blocked account stops acting at once.
#include "DemoFixture.h"
#include "SignedRequest.h"

#include <filesystem>
#include <map>
#include <set>
#include <tuple>
#include <utility>

using namespace demotest;

namespace {

// The functions of the table, each on an object of space 1 or of space 2.
enum Cell {
    kAccountList,       // AccountList of space 1
    kAccountInfo,       // AccountInfo of the administrator (space 1)
    kLoadAccount,       // GetAccountByID of the administrator
    kLoadOwnAccount,    // GetAccountByID of the caller's own account
    kClientList1,       // ClientList of space 1
    kClientList2,       // ClientList of space 2
    kClientInfo2,       // ClientInfo of the subscriber of space 2
    kLoadClient1,       // GetClientByID of a subscriber of space 1
    kCreateClient1,     // CreateClient in space 1
    kCreateClient2,     // CreateClient in space 2
    kClientStatus1,     // ChangeClientStatus of a subscriber of space 1
    kCreateCrl,         // CreateCrl signed by the caller
    kBlockAdmin,        // ChangeAccountStatus: the administrator blocked
    kBlockSpaceAuditor, // ChangeAccountStatus: the space auditor blocked
    kCells
};

const char* const kCellNames[kCells] = {
    "AccountList 1",   "AccountInfo 1",  "GetAccountByID 1", "GetAccountByID own",  "ClientList 1",
    "ClientList 2",    "ClientInfo 6",   "GetClientByID 1",  "CreateClient 1",      "CreateClient 2",
    "ChangeClientStatus 1", "CreateCrl", "block the administrator", "block the space auditor"};

struct Row {
    const char* credential;
    uint32_t expected[kCells];
};

void PrintTo(const Row& r, std::ostream* os)
{
    *os << r.credential;
}


// Administrators and auditors of the system and of the spaces (1 to 4)
// work in every space; the others in their own. Operators read and change
// the objects of their lists with the lists' privileges, administrators
// change any object, auditors and the inspector only read. Nobody blocks
// the protected administrator; an administrator blocks only the accounts
// of the types it may create (the space auditor: the space's administrator).
const Row kRows[] = {
    //                 AL AI LA LO C1 C2 I2 L1 N1 N2 S1 CR BA BS
    {"admin",        {Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, N, N}},
    {"auditor",      {Y, Y, Y, Y, Y, Y, Y, Y, N, N, N, N, N, N}},
    {"spaceadmin",   {Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, Y, N, Y}},
    {"spaceauditor", {Y, Y, Y, Y, Y, Y, Y, Y, N, N, N, N, N, N}},
    {"caadmin",      {Y, Y, Y, Y, Y, N, N, Y, Y, N, Y, Y, N, N}},
    {"caauditor",    {Y, Y, Y, Y, Y, N, N, Y, N, N, N, N, N, N}},
    {"secoff",       {Y, Y, Y, Y, Y, N, N, Y, N, N, N, N, N, N}},
    {"operator",     {N, N, N, Y, Y, N, N, Y, Y, N, Y, Y, N, N}},
    {"raoperator",   {N, N, N, Y, Y, N, N, Y, Y, N, Y, N, N, N}},
    {"trainer",      {N, N, N, Y, N, Y, Y, N, N, Y, N, Y, N, N}},
};

class Access : public Demo {
protected:
    uint32_t Page(raw::Client& c, const char* list, int32_t vspace)
    {
        const remote::BrixFunction* f = remote::FindBrixFunction(list);
        PageArgs args;
        args.vspace = vspace;
        return c.Call(f->remoteName, PageInputs(*f, args), c.user, c.session).result;
    }

    uint32_t CreateClient(raw::Client& c, int32_t vspace, int32_t profile)
    {
        std::vector<raw::Block> in{raw::I32(vspace), raw::I32(0), raw::I32(profile),
                                   raw::Str(std::string("1\x1F") + "Ewa\x1E" "2\x1F" "Nowa")};
        in.resize(in.size() + 5, raw::Bin(""));
        return c.Call("CreateClient", in, c.user, c.session).result;
    }

    uint32_t Run(raw::Client& c, const gateway_demo::Credential& cred, Cell cell)
    {
        const auto call = [&](const char* name, std::vector<raw::Block> in) {
            return c.Call(name, std::move(in), c.user, c.session).result;
        };
        const auto load = [&](const char* name, int32_t id) {
            const remote::BrixFunction* f = remote::FindBrixFunction(name);
            return c.Call(f->remoteName, LoadInputs(*f, id), c.user, c.session).result;
        };
        switch (cell) {
        case kAccountList: return Page(c, "AccountList", 1);
        case kAccountInfo: return call("AccountInfo", {raw::I32(1)});
        case kLoadAccount: return load("GetAccountByID", 1);
        case kLoadOwnAccount: return load("GetAccountByID", cred.account);
        case kClientList1: return Page(c, "ClientList", 1);
        case kClientList2: return Page(c, "ClientList", 2);
        case kClientInfo2: return call("ClientInfo", {raw::I32(6)});
        case kLoadClient1: return load("GetClientByID", 1);
        case kCreateClient1: return CreateClient(c, 1, 1);
        case kCreateClient2: return CreateClient(c, 2, 4);
        case kClientStatus1: return call("ChangeClientStatus", {raw::I32(2), raw::I32(102)});
        case kCreateCrl: return call("CreateCrl", {raw::Bin(CrlRequestOf(cred.cert, cred.key))});
        case kBlockAdmin: return call("ChangeAccountStatus", {raw::I32(1), raw::I32(13)});
        case kBlockSpaceAuditor: return call("ChangeAccountStatus", {raw::I32(9), raw::I32(13)});
        case kCells: break;
        }
        return 0;
    }

    // Whether the credential logs in.
    bool LoggedIn(const std::string& name)
    {
        raw::Client c;
        const auto& cred = Cred(name);
        return c.Connect(gw->Port()) && c.Greeting().size() == 12 && c.Login(cred.cert, cred.key) != 0;
    }
};

class DemoAccess : public Access, public ::testing::WithParamInterface<Row> {};

INSTANTIATE_TEST_SUITE_P(EachRole, DemoAccess, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.credential); });

TEST_P(DemoAccess, AnswersEachFunctionInEachSpaceAsTheRoleMay)
{
    const Row& row = GetParam();
    auto c = As(row.credential);
    for (int cell = 0; cell < kCells; ++cell)
        EXPECT_EQ(Run(*c, Cred(row.credential), static_cast<Cell>(cell)), row.expected[cell])
            << row.credential << ": " << kCellNames[cell];
}

// A blocked account and the terminal's do not log in; blocking an account
// ends its open connections, and it logs in again once active; a permanent
// block is not lifted, and asked again it is there already.
TEST_F(Access, OnlyActiveAccountsOfLoginRolesLogInAndAct)
{
    EXPECT_FALSE(LoggedIn("blocked"));
    EXPECT_FALSE(LoggedIn("terminal"));
    EXPECT_TRUE(LoggedIn("operator"));

    auto op = As("operator");
    auto admin = As("caadmin");
    const auto status = [&](int32_t account, int32_t value) {
        return admin->Call("ChangeAccountStatus", {raw::I32(account), raw::I32(value)}, admin->user, admin->session)
            .result;
    };
    ASSERT_EQ(op->Call("AccountPrivList", {raw::I32(4)}, op->user, op->session).result, 0u);
    ASSERT_EQ(status(4, 13), 0u);
    op->Write(raw::Encode({"StatusList", {}, op->NextOperation(), op->user, op->session}));
    EXPECT_TRUE(op->Read(9).empty()) << "the blocked account's connection is still open";
    EXPECT_FALSE(LoggedIn("operator"));
    ASSERT_EQ(status(4, 12), 0u);
    op = As("operator");
    EXPECT_EQ(op->Call("AccountPrivList", {raw::I32(4)}, op->user, op->session).result, 0u);
    EXPECT_TRUE(LoggedIn("operator"));

    ASSERT_EQ(status(4, 15), 0u);
    EXPECT_EQ(status(4, 12), 41u);
    EXPECT_EQ(status(4, 15), 93u);
    EXPECT_FALSE(LoggedIn("operator"));
    // The administrator's own account is protected.
    auto top = As("admin");
    EXPECT_EQ(top->Call("ChangeAccountStatus", {raw::I32(1), raw::I32(13)}, top->user, top->session).result, 54u);
}

// An operator holds what his active groups grant, in the checks and in his
// own list of privileges alike: a blocked group grants nothing, and leaving
// the group takes its privileges away.
TEST_F(Access, AnOperatorHoldsWhatHisActiveGroupsGrant)
{
    auto admin = As("caadmin");
    auto op = As("caseoper"); // account 12, without the document list's privilege
    const auto group = [&](const std::string& verb, int32_t id) {
        return admin->Call(verb + "AccountGroup", {raw::I32(12), raw::I32(id)}, admin->user, admin->session).result;
    };
    // Whether he reads the document list, and whether his list names its privilege.
    const auto documents = [&] {
        const raw::Response r = op->Call("AccountPrivList", {raw::I32(12)}, op->user, op->session);
        const std::string listed = kRecord + (r.result == 0 ? Text(r.outputs.at(0)) : std::string()) + kRecord;
        return std::pair{Page(*op, "DocList", 1) == 0, listed.find(kRecord + std::string("51") + kField) != std::string::npos};
    };
    const std::pair none{false, false};
    EXPECT_EQ(documents(), none);
    ASSERT_EQ(group("Create", 102), 0u);
    EXPECT_EQ(documents(), none) << "in the blocked group";
    ASSERT_EQ(group("Create", 101), 0u);
    EXPECT_EQ(documents(), std::pair(true, true)) << "in the Centrum point's operators";
    ASSERT_EQ(group("Remove", 101), 0u);
    EXPECT_EQ(documents(), none) << "out of the group";
}

// An operator's own lists of subscriber profiles, certificate policies and
// token policies hold his own grants and those of his active groups, never
// those of a blocked group he is in. Kamil (account 12) holds none of his
// own; the blocked group 102 is given some, the active group 101 holds its own.
TEST_F(Access, AnOperatorsOwnGrantListsLeaveOutHisBlockedGroups)
{
    auto admin = As("caadmin");
    auto op = As("caseoper");
    const auto call = [&](const char* function, int32_t id, int32_t item) {
        return admin->Call(function, {raw::I32(id), raw::I32(item)}, admin->user, admin->session).result;
    };
    // The identifiers each of his own lists gives.
    const auto held = [&] {
        std::map<std::string, std::set<int>> lists;
        const std::pair<const char*, std::vector<raw::Block>> asked[] = {
            {"AccountClientProfileList", {raw::I32(12), raw::U8(2)}},
            {"AccountCertPolicyList", {raw::I32(12), raw::I32(0), raw::U8(1), raw::U8(0)}},
            {"AccountTokenPolicyList", {raw::I32(12)}},
        };
        for (const auto& [function, inputs] : asked) {
            const raw::Response r = op->Call(function, inputs, op->user, op->session);
            EXPECT_EQ(r.result, 0u) << function;
            auto& ids = lists[function];
            if (r.result == 0 && !Text(r.outputs.at(0)).empty())
                for (const std::string& record : Split(Text(r.outputs.at(0)), kRecord))
                    ids.insert(std::stoi(Split(record, kField).at(0)));
        }
        return lists;
    };
    ASSERT_EQ(call("AddAccountClientProfile", 102, 1), 0u);
    ASSERT_EQ(call("AddAccountCertPolicy", 102, 2), 0u);
    ASSERT_EQ(call("AddAccountTokenPolicy", 102, 1), 0u);
    ASSERT_EQ(call("CreateAccountGroup", 12, 102), 0u);
    using Lists = std::map<std::string, std::set<int>>;
    const Lists none{{"AccountClientProfileList", {}}, {"AccountCertPolicyList", {}}, {"AccountTokenPolicyList", {}}};
    EXPECT_EQ(held(), none) << "in the blocked group";
    ASSERT_EQ(call("CreateAccountGroup", 12, 101), 0u);
    const Lists active{
        {"AccountClientProfileList", {1, 2}}, {"AccountCertPolicyList", {1}}, {"AccountTokenPolicyList", {1, 2}}};
    EXPECT_EQ(held(), active) << "in the active group too";
}

// The privilege page of an account lists and removes what was granted to
// it; its operator still holds what his active group grants besides. Kamil
// (account 12) is put in group 101, which also gives his own 50 and 53.
TEST_F(Access, ThePrivilegePageListsTheAccountsOwnGrants)
{
    auto admin = As("caadmin");
    auto op = As("caseoper");
    const auto listed = [](raw::Client& c) {
        const raw::Response r = c.Call("AccountPrivList", {raw::I32(12)}, c.user, c.session);
        std::set<int> ids;
        EXPECT_EQ(r.result, 0u);
        if (r.result == 0 && !Text(r.outputs.at(0)).empty())
            for (const std::string& record : Split(Text(r.outputs.at(0)), kRecord))
                ids.insert(std::stoi(Split(record, kField).at(0)));
        return ids;
    };
    const auto remove = [&](int32_t privilege) {
        return admin->Call("RemoveAccountPriv", {raw::I32(12), raw::I32(privilege)}, admin->user, admin->session).result;
    };
    ASSERT_EQ(admin->Call("CreateAccountGroup", {raw::I32(12), raw::I32(101)}, admin->user, admin->session).result, 0u);
    const std::set<int> own{50, 52, 53, 54, 56, 61, 62, 68, 69, 70, 72};
    const std::set<int> group{1, 2, 3, 4, 48, 50, 51, 53, 55, 56, 57, 74, 75, 76};
    std::set<int> held = own;
    held.insert(group.begin(), group.end());
    EXPECT_EQ(listed(*admin), own) << "the page";
    EXPECT_EQ(listed(*op), held) << "the operator's own";

    EXPECT_EQ(remove(50), 0u) << "an own grant the group also gives";
    EXPECT_EQ(remove(51), 41u) << "the group's, not the account's";
    std::set<int> left = own;
    left.erase(50);
    EXPECT_EQ(listed(*admin), left) << "the page read again";
    EXPECT_EQ(listed(*op), held) << "the operator still holds the group's";
}

// The members hold what a group grants: an administrator changes a group,
// its privileges, status, existence or who joins it, only where it manages
// every member and the operators who may join it later. Group 101 holds the
// operator Olga (type 7), whom the space administrator does not manage and
// the CA administrator does; group 102 (blocked) and a new group hold nobody,
// yet operators may join them.
TEST_F(Access, AGroupIsChangedOnlyByAnAdministratorOfEveryMember)
{
    struct Row {
        const char* who;
        const char* function;
        std::vector<raw::Block> inputs;
        uint32_t expected;
    };
    auto space = As("spaceadmin");
    const raw::Response made =
        space->Call("CreateGroup", {raw::Str("Nowa grupa"), raw::I32(101)}, space->user, space->session);
    ASSERT_EQ(made.result, 0u);
    const raw::Block fresh = raw::I32(static_cast<int32_t>(Number(made.outputs.at(0))));
    const Row rows[] = {
        {"spaceadmin", "CreateAccountPriv", {raw::I32(101), raw::I32(58)}, 54},
        {"spaceadmin", "RemoveAccountPriv", {raw::I32(101), raw::I32(51)}, 54},
        {"spaceadmin", "ChangeGroupStatus", {raw::I32(101), raw::I32(13)}, 54},
        {"spaceadmin", "RemoveGroup", {raw::I32(101)}, 54},
        {"spaceadmin", "CreateAccountPriv", {raw::I32(102), raw::I32(58)}, 54},
        {"spaceadmin", "ChangeGroupStatus", {raw::I32(102), raw::I32(12)}, 54},
        {"spaceadmin", "CreateAccountPriv", {fresh, raw::I32(58)}, 54},
        {"spaceadmin", "CreateAccountGroup", {raw::I32(8), raw::I32(101)}, 54},
        {"spaceadmin", "CreateAccountGroup", {raw::I32(8), fresh}, 54},
        {"admin", "CreateAccountPriv", {fresh, raw::I32(58)}, 54},
        {"caadmin", "CreateAccountPriv", {raw::I32(101), raw::I32(58)}, 0},
        {"caadmin", "CreateAccountPriv", {raw::I32(102), raw::I32(58)}, 0},
        {"caadmin", "CreateAccountPriv", {fresh, raw::I32(58)}, 0},
        {"caadmin", "CreateAccountGroup", {raw::I32(12), raw::I32(101)}, 0},
    };
    for (const Row& r : rows) {
        auto c = As(r.who);
        EXPECT_EQ(c->Call(r.function, r.inputs, c->user, c->session).result, r.expected) << r.who << ", " << r.function;
    }
}

// What each role does to an account of each type: create one, certify it,
// renew its certificate, change it (every function that changes an account:
// attributes, token, registration point, place in the tree, groups,
// privileges, granted profiles and policies) and block it. An administrator acts only on the
// account types its new-account dialog offers it: the system's on space
// administrators, the space's on space administrators and auditors, CA
// administrators and the inspector, the CA's on CA administrators and
// auditors and operators; each of them on terminals. The others on none.
// An account joins group 101 (an operators' group) only through an
// administrator who manages operators too.
enum RankCell { kCreate, kCertify, kRenew, kBlock, kChange, kJoin, kRankCells };
// Leaving a group the account did not join: not in it (41) to an
// administrator who changes the account, refused to the others.
constexpr RankCell kLeaveUnjoined = kRankCells;

struct RankRow {
    const char* credential;
    int32_t type;
    uint32_t expected[kRankCells];
};

// clang-format off
const RankRow kRankRows[] = {
    //                     create certify renew block change join
    {"admin",        1,  {N, N, N, N, N, N}},
    {"admin",        2,  {N, N, N, N, N, N}},
    {"admin",        3,  {Y, Y, Y, Y, Y, N}},
    {"admin",        4,  {N, N, N, N, N, N}},
    {"admin",        5,  {N, N, N, N, N, N}},
    {"admin",        6,  {N, N, N, N, N, N}},
    {"admin",        7,  {N, N, N, N, N, N}},
    {"admin",        8,  {N, N, N, N, N, N}},
    {"admin",        9,  {Y, Y, Y, Y, Y, N}},
    {"admin",        10, {Y, Y, Y, Y, Y, N}},
    {"admin",        11, {N, N, N, N, N, N}},
    {"admin",        21, {N, N, N, N, N, N}},
    {"spaceadmin",   1,  {N, N, N, N, N, N}},
    {"spaceadmin",   2,  {N, N, N, N, N, N}},
    {"spaceadmin",   3,  {Y, Y, Y, Y, Y, N}},
    {"spaceadmin",   4,  {Y, Y, Y, Y, Y, N}},
    {"spaceadmin",   5,  {Y, Y, Y, Y, Y, N}},
    {"spaceadmin",   6,  {N, N, N, N, N, N}},
    {"spaceadmin",   7,  {N, N, N, N, N, N}},
    {"spaceadmin",   8,  {N, N, N, N, N, N}},
    {"spaceadmin",   9,  {Y, Y, Y, Y, Y, N}},
    {"spaceadmin",   10, {Y, Y, Y, Y, Y, N}},
    {"spaceadmin",   11, {N, N, N, N, N, N}},
    {"spaceadmin",   21, {Y, Y, Y, Y, Y, N}},
    {"caadmin",      1,  {N, N, N, N, N, N}},
    {"caadmin",      2,  {N, N, N, N, N, N}},
    {"caadmin",      3,  {N, N, N, N, N, N}},
    {"caadmin",      4,  {N, N, N, N, N, N}},
    {"caadmin",      5,  {Y, Y, Y, Y, Y, Y}},
    {"caadmin",      6,  {Y, Y, Y, Y, Y, Y}},
    {"caadmin",      7,  {Y, Y, Y, Y, Y, Y}},
    {"caadmin",      8,  {N, N, N, N, N, N}},
    {"caadmin",      9,  {Y, Y, Y, Y, Y, Y}},
    {"caadmin",      10, {Y, Y, Y, Y, Y, Y}},
    {"caadmin",      11, {Y, Y, Y, Y, Y, Y}},
    {"caadmin",      21, {N, N, N, N, N, N}},
};
// clang-format on

// The roles besides the administrators, and the types they meet, act on no account.
const char* const kNonAdministrators[] = {"auditor", "spaceauditor", "caauditor", "secoff",
                                          "operator", "raoperator", "trainer"};
const int32_t kAccountTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21};

const char* const kRankCellNames[kRankCells + 1] = {"create", "certify", "renew", "block", "change", "join",
                                                     "leave unjoined"};

uint32_t Expected(const RankRow& r, RankCell cell)
{
    if (cell == kLeaveUnjoined)
        return r.expected[kChange] == Y ? 41u : N;
    return r.expected[cell];
}

class AccountRanks : public Access, public ::testing::WithParamInterface<std::string> {
protected:
    // An account of the type in space 1, made by an administrator who may
    // make it, with an attribute that it gives it; accounts of the types
    // nobody makes are the demo data's, without one.
    std::pair<int32_t, int32_t> Target(int32_t type)
    {
        static const std::map<int32_t, int32_t> kDemoAccounts = {{1, 1}, {2, 2}, {8, 6}};
        if (const auto it = kDemoAccounts.find(type); it != kDemoAccounts.end())
            return {it->second, 0};
        const char* maker = type == 3 ? "admin" : type == 6 || type == 7 || type == 11 ? "caadmin" : "spaceadmin";
        auto c = As(maker);
        const raw::Response r = Create(*c, type);
        EXPECT_EQ(r.result, 0u) << maker << " makes type " << type;
        if (r.result != 0)
            return {0, 0};
        const auto account = static_cast<int32_t>(Number(r.outputs.at(0)));
        const raw::Response attr = Call(*c, "CreateAccountAttr", {raw::I32(account), raw::I32(2), raw::Str("konto@example.pl")});
        EXPECT_EQ(attr.result, 0u) << maker << " gives type " << type << " an attribute";
        return {account, attr.result == 0 ? static_cast<int32_t>(Number(attr.outputs.at(0))) : 0};
    }

    static raw::Response Call(raw::Client& c, const char* name, std::vector<raw::Block> in)
    {
        return c.Call(remote::FindBrixFunction(name)->remoteName, std::move(in), c.user, c.session);
    }

    raw::Response Create(raw::Client& c, int32_t type)
    {
        const std::string ident = "ACC-" + std::to_string(type) + "-" + std::to_string(++made_);
        return c.Call("CreateAccount", {raw::I32(1), raw::I32(type), raw::I32(0), raw::Str("Konto " + ident),
                                        raw::Str(ident)},
                      c.user, c.session);
    }

    // The results of the functions on an account of the type, by cell and name.
    std::vector<std::tuple<RankCell, std::string, uint32_t>> Act(raw::Client& c, const gateway_demo::Credential& cred,
                                                                 int32_t type, const std::string& csr)
    {
        const auto target = Target(type);
        const int32_t account = target.first, attribute = target.second;
        const auto exchange = [&](const char* name, int kind, const std::string& request_csr) {
            return c.Call(name, {raw::Bin(AccountRequest(kind, account, request_csr, cred.cert, cred.key))}, c.user,
                          c.session)
                .result;
        };
        std::vector<std::tuple<RankCell, std::string, uint32_t>> got{
            {kCreate, "CreateAccount", Create(c, type).result},
            {kCertify, "CreateAccountCert", exchange("CreateAccountCert", DASK_REQ_CREATE_ACCOUNT_CERT, csr)},
            {kRenew, "RenewAccountCert", exchange("RenewAccountCert", DASK_REQ_RENEW_ACCOUNT_CERT, "")}};
        const auto change = [&](const char* name, std::vector<raw::Block> in) {
            got.emplace_back(kChange, name, Call(c, name, std::move(in)).result);
        };
        const raw::Block id = raw::I32(account);
        change("CreateAccountAttr", {id, raw::I32(2), raw::Str("drugi@example.pl")});
        if (attribute)
            change("RemoveAccountAttr", {raw::I32(attribute)});
        change("ChangeAccountTokenInfo", {id, raw::Str("Halvor"), raw::Str("Karta"), raw::Str("0042"), raw::Str("K-1")});
        change("ChangeAccountRaID", {id, raw::I32(1)});
        change("SetAccountBaseClient", {raw::I32(1), id, raw::I32(1)});
        // Each grant, then taken back.
        const uint32_t joined = Call(c, "CreateAccountGroup", {id, raw::I32(101)}).result;
        got.emplace_back(kJoin, "CreateAccountGroup", joined);
        got.emplace_back(joined == 0 ? kChange : kLeaveUnjoined, "RemoveAccountGroup",
                         Call(c, "RemoveAccountGroup", {id, raw::I32(101)}).result);
        for (const char* verb : {"Create", "Remove"})
            change((std::string(verb) + "AccountPriv").c_str(), {id, raw::I32(58)});
        for (const char* what : {"AccountClientProfile", "AccountCertPolicy", "AccountTokenPolicy"})
            for (const char* verb : {"Add", "Remove"})
                change((std::string(verb) + what).c_str(), {id, raw::I32(1)});
        got.emplace_back(kBlock, "ChangeAccountStatus",
                         c.Call("ChangeAccountStatus", {raw::I32(account), raw::I32(13)}, c.user, c.session).result);
        return got;
    }

    std::string Csr()
    {
        const std::string csr = scratch("account.csr");
        EXPECT_EQ(testpki::Openssl({"req", "-new", "-key", testpki::Shared().terminal_key, "-subj", "/CN=Konto",
                                    "-outform", "DER", "-out", csr}),
                  0);
        return csr;
    }

    int made_ = 0;
};

std::vector<std::string> RankRoles()
{
    std::vector<std::string> roles{"admin", "spaceadmin", "caadmin"};
    roles.insert(roles.end(), std::begin(kNonAdministrators), std::end(kNonAdministrators));
    return roles;
}

INSTANTIATE_TEST_SUITE_P(EachRole, AccountRanks, ::testing::ValuesIn(RankRoles()),
                         [](const auto& info) { return info.param; });

TEST_P(AccountRanks, AnAdministratorActsOnTheAccountTypesItMayCreate)
{
    const std::string role = GetParam();
    std::vector<RankRow> rows;
    for (const RankRow& r : kRankRows)
        if (r.credential == role)
            rows.push_back(r);
    if (rows.empty())
        for (const int32_t type : kAccountTypes)
            rows.push_back({role.c_str(), type, {N, N, N, N, N, N}});
    const std::string csr = Csr();
    auto c = As(role);
    for (const RankRow& r : rows) {
        for (const auto& [cell, name, result] : Act(*c, Cred(role), r.type, csr))
            EXPECT_EQ(result, Expected(r, cell)) << role << ", type " << r.type << ": " << kRankCellNames[cell] << " ("
                                                << name << ")";
    }
}

} // namespace

namespace {

// A credentials folder of its own in the scratch folder, made whole by a
// first start: the shared one may not exist yet, or be in the making by
// another test process.
std::string FirstStart(const testpki::Scratch& scratch)
{
    const std::string folder = scratch("credentials");
    gateway_demo::DemoServer first(
        {.database = scratch("first.db"), .credentials = folder, .data = {}, .fresh = true, .log = {}},
        testpki::Shared());
    return folder;
}

// A credentials folder made for an earlier data set, without a credential
// named since, gets it when the server starts, and the account logs in.
TEST(DemoCredentials, AFolderOfAnEarlierDataSetGetsTheCredentialsNamedSince)
{
    testpki::Scratch scratch;
    const std::string folder = FirstStart(scratch);
    ASSERT_TRUE(std::filesystem::remove(folder + "/caadmin.pem"));
    ASSERT_TRUE(std::filesystem::remove(folder + "/caadmin-key.pem"));

    gateway_demo::DemoServer demo({.database = scratch("demo.db"), .credentials = folder, .data = {}, .fresh = true, .log = {}},
                                  testpki::Shared());
    gateway::Config config = gateway::ConfigFor(testpki::Shared());
    demo.Configure(config);
    gateway::Gateway gw(config);
    demo.Install(gw);
    std::string error;
    ASSERT_TRUE(gw.Start(&error)) << error;
    raw::Client c;
    ASSERT_TRUE(c.Connect(gw.Port()));
    ASSERT_EQ(c.Greeting().size(), 12u);
    EXPECT_NE(c.Login(folder + "/caadmin.pem", folder + "/caadmin-key.pem"), 0u);
}

// A start that keeps its store, with a test PKI made anew since (another
// test CA), is refused, naming the credentials folder, which it leaves as it
// was: its accounts' certificates are not the new CA's.
TEST(DemoCredentials, AFolderOfAnotherTestCaIsRefusedWithoutAFreshStart)
{
    testpki::Scratch scratch;
    const std::string folder = FirstStart(scratch);
    const testpki::Bytes cert = testpki::ReadBytes(folder + "/caadmin.pem");
    testpki::Pki made_anew = testpki::Shared();
    made_anew.ca_cert = made_anew.other_ca_cert;
    try {
        gateway_demo::DemoServer demo(
            {.database = scratch("first.db"), .credentials = folder, .data = {}, .fresh = false, .log = {}},
            made_anew);
        ADD_FAILURE() << "not refused";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(folder + " were made for another test CA"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(testpki::ReadBytes(folder + "/caadmin.pem"), cert);
}

} // namespace
