// The session's first calls and every object list of the catalogue, from
// the demo store.
#include "DemoFixture.h"
#include "StoreSeam.h"

#include "Handlers.h"
#include "Sql.h"

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <set>

using namespace demotest;

namespace {

struct Role {
    const char* credential;
    int32_t account_type;
    const char* first_list; // the page function of the role's first list kind
};

void PrintTo(const Role& r, std::ostream* os)
{
    *os << r.credential;
}

class DemoRoles : public Demo, public ::testing::WithParamInterface<Role> {};

INSTANTIATE_TEST_SUITE_P(EachRole, DemoRoles,
                         ::testing::Values(Role{"admin", 1, "AccountList"}, Role{"auditor", 2, "VspaceList"},
                                           Role{"operator", 7, "ClientList"}, Role{"raoperator", 8, "ClientList"},
                                           Role{"secoff", 21, "CACertList"}, Role{"spaceadmin", 3, "VspaceList"},
                                           Role{"spaceauditor", 4, "VspaceList"}, Role{"caadmin", 5, "ProfList"},
                                           Role{"caauditor", 6, "VspaceList"}),
                         [](const auto& info) { return std::string(info.param.credential); });

// Each account's certificate logs in to its account and role, whose first
// list has rows.
TEST_P(DemoRoles, LoginReachesTheRolesFirstListWithRows)
{
    auto c = As(GetParam().credential);
    const raw::Response ids = c->Call("GetConnectionID", {}, c->user, c->session);
    ASSERT_EQ(ids.result, 0u);
    ASSERT_EQ(ids.outputs.size(), 6u);
    ASSERT_EQ(ids.outputs[0].value.size(), 36u);
    const auto word = [&](int i) { return static_cast<int32_t>(raw::GetBE(ids.outputs[0].value, 4 * i, 4)); };
    EXPECT_EQ(word(0), Cred(GetParam().credential).account);
    EXPECT_EQ(word(1), GetParam().account_type);
    EXPECT_EQ(word(2), 90); // the terminal's account
    EXPECT_EQ(word(3), 9);
    EXPECT_EQ(word(4), 1);
    EXPECT_EQ(Text(ids.outputs[4]), "Przestrzeń demonstracyjna");

    const remote::BrixFunction* f = remote::FindBrixFunction(GetParam().first_list);
    ASSERT_NE(f, nullptr);
    const raw::Response page = c->Call(f->remoteName, PageInputs(*f, {}), c->user, c->session);
    ASSERT_EQ(page.result, 0u);
    EXPECT_GT(Number(page.outputs[1]), 0);
}

// Every list kind of the catalogue answers its header, a page in the
// requested columns and the information of its first object.
TEST_F(Demo, EveryListKindAnswersHeaderPageAndInfo)
{
    auto c = As("admin");
    int kinds = 0;
    for (const remote::BrixFunction& header : remote::BrixCatalogue()) {
        const std::string name = header.name;
        if (name.size() <= 10 || name.substr(name.size() - 10) != "ListHeader")
            continue;
        const std::string kind = name.substr(0, name.size() - 10);
        SCOPED_TRACE(kind);
        ++kinds;
        std::vector<raw::Block> header_in;
        if (!header.inputs.empty())
            header_in.push_back(raw::I32(-1));
        const raw::Response h = c->Call(header.remoteName, header_in, c->user, c->session);
        ASSERT_EQ(h.result, 0u);
        const auto columns = Split(Text(h.outputs.at(0)), kField);
        ASSERT_GE(columns.size(), 3u);
        EXPECT_EQ(columns[0], "ID");

        // Column 0 shown first: the identifier field stands for it. Then
        // column 0 hidden: identifier and status come first.
        for (const auto& [shown, extra] : {std::pair{std::string("0\x1F") + "2\x1F" "1", 1u},
                                          std::pair{std::string("2\x1F") + "1", 2u}}) {
            const remote::BrixFunction* list = remote::FindBrixFunction(kind + "List");
            ASSERT_NE(list, nullptr);
            PageArgs args;
            args.columns = shown;
            const raw::Response p = c->Call(list->remoteName, PageInputs(*list, args), c->user, c->session);
            ASSERT_EQ(p.result, 0u);
            ASSERT_EQ(p.outputs.size(), 3u);
            const int64_t rows = Number(p.outputs[1]);
            EXPECT_GT(rows, 0);
            EXPECT_EQ(rows, Number(p.outputs[2])); // every object on one page
            const auto records = Split(Text(p.outputs[0]), kRecord);
            ASSERT_EQ(static_cast<int64_t>(records.size()), rows);
            const size_t visible = Split(shown, kField).size();
            for (const std::string& r : records) {
                const auto fields = Split(r, kField);
                ASSERT_EQ(fields.size(), visible + extra) << r;
                EXPECT_GT(std::stoi(fields[0]), 0);
                EXPECT_GT(std::stoi(fields[1]), 0) << "status";
            }
            if (extra == 2u)
                continue;
            const int32_t id = std::stoi(Split(records[0], kField)[0]);
            const remote::BrixFunction* info = remote::FindBrixFunction(kind + "Info");
            ASSERT_NE(info, nullptr);
            const raw::Response i = c->Call(info->remoteName, {raw::I32(id)}, c->user, c->session);
            ASSERT_EQ(i.result, 0u);
            ASSERT_EQ(i.outputs.size(), info->outputs.size());
            const std::string properties = Text(i.outputs.back());
            EXPECT_EQ(Split(Split(properties, kRecord)[0], kField), (std::vector<std::string>{"ID", std::to_string(id)}));
            EXPECT_EQ(c->Call(info->remoteName, {raw::I32(987654)}, c->user, c->session).result, 41u);
        }
    }
    EXPECT_EQ(kinds, 27); // every list kind of the catalogue
}

struct PageCase {
    const char* what;
    PageArgs args;
    uint32_t result;
    std::vector<std::string> surnames; // column 4 of the rows in order
    int32_t total;
    bool extended = false; // through the list function of the extended search
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.what;
}

class DemoPages : public Demo, public ::testing::WithParamInterface<PageCase> {};

// The nine columns of the subscriber list, each once, its surname second.
const std::string kEveryColumn = "0\x1F" "4\x1F" "1\x1F" "2\x1F" "3\x1F" "5\x1F" "6\x1F" "7\x1F" "8";

PageArgs With(std::function<void(PageArgs&)> set)
{
    PageArgs a;
    a.profile = 1;
    a.columns = std::string("0\x1F") + "4";
    set(a);
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DemoPages,
    ::testing::Values(
        PageCase{"by surname ascending", With([](PageArgs& a) { a.sort = 4; }), 0,
                 {"Kowalski", "Nowak", "Wiśniewski", "Wójcik"}, 4},
        PageCase{"by surname descending", With([](PageArgs& a) { a.sort = 4, a.ascending = 0; }), 0,
                 {"Wójcik", "Wiśniewski", "Nowak", "Kowalski"}, 4},
        PageCase{"second page of two", With([](PageArgs& a) { a.sort = 4, a.first = 2, a.count = 2; }), 0,
                 {"Wiśniewski", "Wójcik"}, 4},
        PageCase{"by identifier descending", With([](PageArgs& a) { a.ascending = 0; }), 0,
                 {"Wójcik", "Wiśniewski", "Nowak", "Kowalski"}, 4},
        PageCase{"search with a wildcard", With([](PageArgs& a) { a.mode = 2, a.key = 4, a.value = "W*"; }), 0,
                 {"Wiśniewski", "Wójcik"}, 2},
        PageCase{"search is literal but for the wildcards",
                 With([](PageArgs& a) { a.mode = 2, a.key = 4, a.value = "%' OR 1=1 --"; }), 0, {}, 0},
        PageCase{"another profile", With([](PageArgs& a) { a.profile = 2; }), 0, {""}, 1},
        PageCase{"past the end", With([](PageArgs& a) { a.first = 10; }), 0, {}, 4},
        PageCase{"negative start", With([](PageArgs& a) { a.first = -1; }), 41, {}, 0},
        PageCase{"columns that are no numbers", With([](PageArgs& a) { a.columns = "0;DROP"; }), 41, {}, 0},
        PageCase{"every column once", With([](PageArgs& a) { a.columns = kEveryColumn; }), 0,
                 {"Kowalski", "Nowak", "Wiśniewski", "Wójcik"}, 4},
        PageCase{"a column named twice", With([](PageArgs& a) { a.columns = "0\x1F" "4\x1F" "4"; }), 41, {}, 0},
        PageCase{"more columns than the list has",
                 With([](PageArgs& a) { a.columns = kEveryColumn + std::string("\x1F" "9"); }), 41, {}, 0}),
    [](const auto& info) { return CaseName(info.param.what); });

PageArgs Criteria(const std::string& text)
{
    return With([&](PageArgs& a) { a.sort = 4, a.criteria = text; });
}

// The extended search: every switched-on element must match.
INSTANTIATE_TEST_SUITE_P(
    Extended, DemoPages,
    ::testing::Values(
        PageCase{"no criteria", Criteria(""), 0, {"Kowalski", "Nowak", "Wiśniewski", "Wójcik"}, 4, true},
        PageCase{"one element", Criteria("Nazwisko\x1FW*\x1F"), 0, {"Wiśniewski", "Wójcik"}, 2, true},
        PageCase{"two elements", Criteria("Nazwisko\x1FW*\x1FPESEL\x1F" "75*\x1F"), 0, {"Wójcik"}, 1, true},
        PageCase{"a predefined element", Criteria("_preDEF\x1F" "3\x1FImię\x1F" "Anna\x1F"), 0, {"Nowak"}, 1, true},
        PageCase{"no such column", Criteria("Nope\x1Fx\x1F"), 41, {}, 0, true},
        PageCase{"a name without value", Criteria("Nazwisko"), 41, {}, 0, true}),
    [](const auto& info) { return CaseName(info.param.what); });

constexpr int64_t kFeb2 = 1769990400; // 2026-02-02 00:00 UTC
constexpr int64_t kFeb3 = kFeb2 + 86400;

PageArgs Dates(int64_t from, int64_t to)
{
    return With([&](PageArgs& a) { a.sort = 4, a.mode = 1, a.from = from, a.to = to; });
}

PageArgs Value(const std::string& value)
{
    return With([&](PageArgs& a) { a.sort = 4, a.mode = 2, a.key = 4, a.value = value; });
}

// Dates without an end, letters of either case (Polish ones too), and
// values no person types.
INSTANTIATE_TEST_SUITE_P(
    Search, DemoPages,
    ::testing::Values(
        PageCase{"no dates", Dates(0, 0), 0, {"Kowalski", "Nowak", "Wiśniewski", "Wójcik"}, 4},
        PageCase{"from a date, no end", Dates(kFeb3, 0), 0, {"Wiśniewski", "Wójcik"}, 2},
        PageCase{"up to a date", Dates(0, kFeb2), 0, {"Kowalski", "Nowak"}, 2},
        PageCase{"between dates", Dates(kFeb2, kFeb3), 0, {"Nowak", "Wiśniewski"}, 2},
        PageCase{"Polish capitals", Value("WIŚNIEWSKI"), 0, {"Wiśniewski"}, 1},
        PageCase{"Polish small letters", Value("wójc?k"), 0, {"Wójcik"}, 1},
        PageCase{"case in criteria", Criteria("Nazwisko\x1FWÓJ*\x1F"), 0, {"Wójcik"}, 1, true},
        PageCase{"a NUL byte", Value(std::string("W\0*", 3)), 41, {}, 0},
        PageCase{"a NUL byte in criteria", Criteria(std::string("Nazwisko\x1F*\0\x1F", 12)), 41, {}, 0, true},
        PageCase{"a megabyte pattern", Value(std::string(1u << 20, '*')), 41, {}, 0}),
    [](const auto& info) { return CaseName(info.param.what); });

TEST_P(DemoPages, ClientListPages)
{
    auto c = As("operator");
    const remote::BrixFunction* f = remote::FindBrixFunction(GetParam().extended ? "ClientListXml" : "ClientList");
    const raw::Response p = c->Call(f->remoteName, PageInputs(*f, GetParam().args), c->user, c->session);
    ASSERT_EQ(p.result, GetParam().result);
    if (p.result)
        return;
    std::vector<std::string> surnames;
    const std::string text = Text(p.outputs[0]);
    if (!text.empty())
        for (const std::string& r : Split(text, kRecord))
            surnames.push_back(Split(r, kField).at(2));
    EXPECT_EQ(surnames, GetParam().surnames);
    EXPECT_EQ(Number(p.outputs[1]), static_cast<int64_t>(surnames.size()));
    EXPECT_EQ(Number(p.outputs[2]), GetParam().total);
}

// While one account's list is held in the middle of its read, another
// account's list of another space and its search of the subscribers are
// answered; released, the held list ends with its page.
TEST_F(Demo, AnotherAccountIsServedWhileAListIsHeld)
{
    const remote::BrixFunction* f = remote::FindBrixFunction("ClientList");
    ASSERT_NE(f, nullptr);
    auto trainer = As("trainer");
    auto op = As("operator");
    PageArgs trainers;
    trainers.vspace = 2;
    trainers.sort = 4;
    ListHold hold(demo->store(), [](const gateway_demo::PageQuery& q) { return q.vspace == 2; });
    auto held = std::async(std::launch::async, [&] {
        return trainer->Call(f->remoteName, PageInputs(*f, trainers), trainer->user, trainer->session);
    });
    ASSERT_TRUE(hold.WaitHeld()) << "the trainer's list was not held";

    auto meanwhile = std::async(std::launch::async, [&] {
        const PageArgs operators = With([](PageArgs& a) { a.sort = 4; });
        const raw::Response page = op->Call(f->remoteName, PageInputs(*f, operators), op->user, op->session);
        const raw::Response found = op->Call("FindClient", {raw::I32(1), raw::I32(5), raw::I32(1), raw::Str("2\x1FNowak")},
                                             op->user, op->session);
        return std::pair(page, found);
    });
    // Not a speed goal: a minute only tells calls that wait for the held
    // list (they never would end) from calls served.
    const bool served = meanwhile.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    hold.Release();
    EXPECT_TRUE(served) << "the operator's calls waited behind the trainer's held list";
    const auto [page, found] = meanwhile.get();
    ASSERT_EQ(page.result, 0u);
    std::vector<std::string> surnames;
    for (const std::string& r : Split(Text(page.outputs[0]), kRecord))
        surnames.push_back(Split(r, kField).at(2));
    EXPECT_EQ(surnames, (std::vector<std::string>{"Kowalski", "Nowak", "Wiśniewski", "Wójcik"}));
    EXPECT_EQ(found.result, 0u);

    const raw::Response page_held = held.get();
    ASSERT_EQ(page_held.result, 0u);
    const raw::Response again = trainer->Call(f->remoteName, PageInputs(*f, trainers), trainer->user, trainer->session);
    ASSERT_EQ(again.result, 0u);
    EXPECT_GT(Number(page_held.outputs[1]), 0);
    EXPECT_EQ(Text(page_held.outputs[0]), Text(again.outputs[0]));
    EXPECT_EQ(Number(page_held.outputs[2]), Number(again.outputs[2]));
}

// The function's handler is given at most room (as the gateway gives it
// when the account's other answers hold the rest); false when it has none.
bool GiveRoom(gateway::Gateway& gw, const std::string& function, std::atomic<size_t>& room)
{
    const gateway::Handler handler = gw.HandlerOf(function);
    if (!handler)
        return false;
    gw.On(function, [handler, &room](const gateway::Call& call) {
        gateway::Call tight = call;
        tight.answer_room = std::min(call.answer_room, room.load());
        return handler(tight);
    });
    return true;
}

// A page holds the rows that fit the room its account may still take and
// says how many; asked on from there, the rest makes the whole page. With
// the room at two rows' text and its outputs' frames it holds two rows, a
// byte less one; a first row past the room is busy (the account's other
// answers are in its way), and past the most the account may ever take
// (its share turned down) not valid, while a share that holds it lists it.
TEST_F(Demo, APageHoldsTheRowsThatFitItsAccountsRoom)
{
    constexpr size_t kFrames = 1024; // of a page's answer beside its text
    const remote::BrixFunction* f = remote::FindBrixFunction("ClientList");
    const PageArgs whole = With([](PageArgs& a) { a.columns = kEveryColumn; });
    std::string text;
    {
        auto c = As("operator");
        const raw::Response p = c->Call(f->remoteName, PageInputs(*f, whole), c->user, c->session);
        ASSERT_EQ(p.result, 0u);
        text = Text(p.outputs.at(0));
    }
    const std::vector<std::string> records = Split(text, kRecord);
    ASSERT_EQ(records.size(), 4u);
    const size_t first = records[0].size(), two = first + 1 + records[1].size();
    std::atomic<size_t> room{SIZE_MAX};
    ASSERT_TRUE(GiveRoom(*gw, f->remoteName, room));
    const struct {
        size_t room;
        uint32_t result;
        int64_t rows;
    } rows[] = {{SIZE_MAX, 0, 4}, {kFrames + two, 0, 2}, {kFrames + two - 1, 0, 1}, {kFrames + first, 0, 1},
                {kFrames + first - 1, 2, 0}};
    auto c = As("operator");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.room);
        room = row.room;
        server->ClearLog();
        const raw::Response p = c->Call(f->remoteName, PageInputs(*f, whole), c->user, c->session);
        ASSERT_EQ(p.result, row.result);
        EXPECT_EQ(Logged("ClientList: its answer would pass the room its account may still take"), row.result == 2);
        if (p.result != 0)
            continue;
        ASSERT_EQ(Number(p.outputs.at(1)), row.rows);
        EXPECT_EQ(Number(p.outputs.at(2)), 4);
        room = SIZE_MAX;
        const PageArgs rest = With([&](PageArgs& a) { a.columns = kEveryColumn, a.first = static_cast<int32_t>(row.rows); });
        const raw::Response more = c->Call(f->remoteName, PageInputs(*f, rest), c->user, c->session);
        ASSERT_EQ(more.result, 0u);
        std::string both = Text(p.outputs.at(0));
        if (Number(more.outputs.at(1)) > 0)
            both += kRecord + Text(more.outputs.at(0));
        EXPECT_EQ(both, text);
    }
    for (const auto& [share, result] : {std::pair{kFrames + first, 0u}, std::pair{kFrames + first - 1, 41u}}) {
        SCOPED_TRACE("share " + std::to_string(share));
        Start(false, [&](gateway::Config& config) { config.account_share = share; });
        server->ClearLog();
        auto small = As("operator");
        const raw::Response p = small->Call(f->remoteName, PageInputs(*f, whole), small->user, small->session);
        ASSERT_EQ(p.result, result);
        EXPECT_EQ(Logged("ClientList: its answer would pass the most its account may take"), result == 41);
        if (result == 0) {
            EXPECT_EQ(Number(p.outputs.at(1)), 1);
        }
    }
}

// The top of the subscriber tree shows each node's name whole, twice; a
// tree whose names together no answer of the account could hold is not
// valid (41) rather than busy, though each node alone was stored.
TEST_F(Demo, ATreeNoAnswerCouldHoldIsNotValid)
{
    constexpr size_t kShare = 1u << 20, kName = 400'000;
    Start(false, [](gateway::Config& config) { config.account_share = kShare; });
    auto op = As("operator");
    const auto node = [&](char letter) {
        std::vector<raw::Block> in{raw::I32(1), raw::I32(0), raw::I32(2), raw::Str("1\x1F" + std::string(kName, letter))};
        in.insert(in.end(), 5, raw::Bin(""));
        const raw::Response made = op->Call("CreateClient", in, op->user, op->session);
        EXPECT_EQ(made.result, 0u);
        return made.result == 0 ? std::to_string(Number(made.outputs.at(0))) : std::string();
    };
    const std::string first = node('a');
    raw::Response top = op->Call("GetClientTree", {raw::I32(0)}, op->user, op->session);
    ASSERT_EQ(top.result, 0u);
    int shown = 0;
    for (const std::string& record : Split(Text(top.outputs.at(0)), kRecord)) {
        const auto fields = Split(record, kField);
        if (fields.at(2) == first) {
            ++shown;
            EXPECT_TRUE(fields.at(1) == std::string(kName, 'a') && fields.at(3) == fields.at(1));
        }
    }
    EXPECT_EQ(shown, 1);
    node('b');
    server->ClearLog();
    top = op->Call("GetClientTree", {raw::I32(0)}, op->user, op->session);
    EXPECT_EQ(top.result, 41u);
    EXPECT_TRUE(Logged("GetClientTree: its answer would pass the most its account may take"));
}

// A subscriber's information is made at its size: a cell past the room
// its account may still take is busy, past the most it may ever take (a
// cell stored beside the calls' bounds) not valid; one that fits is whole.
TEST_F(Demo, AnInformationIsGivenWholeOrRefusedByItsRoom)
{
    constexpr size_t kShare = 1u << 20;
    Start(false, [](gateway::Config& config) { config.account_share = kShare; });
    std::atomic<size_t> room{SIZE_MAX};
    ASSERT_TRUE(GiveRoom(*gw, "ClientInfo", room));
    gateway_demo::Object first = *demo->store().Get("Client", 1);
    const struct {
        size_t cell, room;
        uint32_t result;
    } rows[] = {{kShare / 2, SIZE_MAX, 0}, {kShare / 2, kShare / 4, 2}, {kShare, SIZE_MAX, 41}};
    auto op = As("operator");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.cell) + " bytes, room " + std::to_string(row.room));
        first.cells.at(5) = std::string(row.cell, '5'); // the PESEL, kept apart
        demo->store().Put(first);
        room = row.room;
        const raw::Response info = op->Call("ClientInfo", {raw::I32(1)}, op->user, op->session);
        ASSERT_EQ(info.result, row.result);
        if (row.result == 0) {
            EXPECT_EQ(Split(Text(info.outputs.at(2)), kRecord).at(5), "PESEL" + std::string(1, kField) + first.cells[5]);
        }
    }
}

struct JoinedCase {
    const char* function;
    const char* credential;
    std::vector<raw::Block> inputs;
    std::function<void(gateway_demo::Store&)> stored = {}; // what the store gains first (none: the demo data)
};

void PrintTo(const JoinedCase& c, std::ostream* os)
{
    *os << c.function;
}

class DemoJoined : public Demo, public ::testing::WithParamInterface<JoinedCase> {};

// A data item of space 1.
void DataItem(gateway_demo::Store& store)
{
    std::lock_guard lock(store.mutex());
    gateway_demo::sql::Statement(store.db().handle(), "INSERT INTO admin_items(kind, owner, type, info, description, "
                                                      "created) VALUES('data', 1, 1, 'Serwer', '', 0)")
        .Run();
}

// Publication channel 1 publishes certificates of subscriber profile 1.
void CertChannel(gateway_demo::Store& store)
{
    store.SetLoad("PubChannel", 1, {{"pubType", "1"}, {"clientProfileId", "1"}});
}

// Token policy 1 holds a configuration of certificate policy 1.
void PolicyCertificate(gateway_demo::Store& store)
{
    gateway_demo::Object entry;
    entry.kind = "TokenPolicyCert";
    entry.vspace = 1;
    const int32_t id = store.Put(entry);
    store.SetLoad("GetTokenPolicyCert", id, {{"tokenPolicyId", "1"}, {"certPolicyId", "1"}});
}

// Answers that join stored objects, and so grow with what is stored, are
// made within the room their account may still take: with the account's
// share turned down to a byte, the handler stops at its first record and
// answers busy.
INSTANTIATE_TEST_SUITE_P(
    Functions, DemoJoined,
    ::testing::Values(JoinedCase{"GetAllVSpaces", "admin", {}},
                      JoinedCase{"AccountTokenPolicyList", "admin", {raw::I32(4)}},
                      JoinedCase{"GetAllGroupsByVsID", "admin", {raw::I32(1), raw::I32(0)}},
                      JoinedCase{"GetAllAccountEditableAttrTypes", "admin", {}},
                      JoinedCase{"AccountEditableAttrList", "admin", {raw::I32(4)}},
                      JoinedCase{"VspaceDataItemList", "admin", {raw::I32(1)}, DataItem},
                      JoinedCase{"GetX509ProfCACross", "caadmin", {raw::I32(1)}},
                      JoinedCase{"GetX509ProfCRL", "caadmin", {raw::I32(1)}},
                      JoinedCase{"GetAllGroupsByTypeID", "admin", {raw::I32(1), raw::I32(101)}},
                      JoinedCase{"ActivePubConfList", "admin", {raw::I32(1), raw::I32(1), raw::I32(1)}, CertChannel},
                      JoinedCase{"GetAllCaByVsID", "admin", {raw::I32(1), raw::I32(0)}},
                      JoinedCase{"GetAllCertPolicyByVsID", "admin", {raw::I32(1)}},
                      JoinedCase{"ClientHistory", "operator", {raw::I32(1)}},
                      JoinedCase{"GetAllClientProfileByVsID", "admin", {raw::I32(1), raw::I32(0)}},
                      JoinedCase{"GetTokenPoliciesByModelID", "operator", {raw::I32(1), raw::I32(0), raw::I32(1)}},
                      JoinedCase{"GetTokenRequestValues",
                                 "operator",
                                 {raw::I32(1), raw::I32(1), raw::Bin(raw::Bytes{0, 0, 0, 1}), raw::Str(""),
                                  raw::I32(1)}},
                      JoinedCase{"GetClientTokenRequests", "operator", {raw::I32(1)}},
                      JoinedCase{"GetClientCerts", "operator", {raw::I32(1)}},
                      JoinedCase{"GetClientTokenUniqueEditions", "operator", {raw::I32(1)}},
                      JoinedCase{"GetTokenEditionCerts", "operator", {raw::I32(1)}},
                      JoinedCase{"GetTokenUniqueEditions", "operator", {raw::I32(1)}},
                      JoinedCase{"TokenUniqueTokenEditions", "operator", {raw::I32(1)}},
                      JoinedCase{"TokenUniqueLayoutEditions", "operator", {raw::I32(1)}},
                      JoinedCase{"TokenPolicyCertPolicyList", "operator", {raw::I32(1)}, PolicyCertificate},
                      JoinedCase{"GetAllNumberByVsID", "operator", {raw::I32(1)}},
                      JoinedCase{"TokenModelByVsID", "operator", {raw::I32(1)}},
                      JoinedCase{"GetClientTree", "operator", {raw::I32(0)}}),
    [](const auto& info) { return std::string(info.param.function); });

// An answer's text is whole up to its room (5 bytes here). Past it, it is
// kept no more and only counted: it is busy when taken, unless it passes the
// most it may ever take (8), which is not valid as soon as a part passes it.
// Given twice in its answer, twice its size is held to both.
TEST(AnswerText, IsWholeInItsRoomBusyPastItAndNotValidPastTheLargest)
{
    const struct {
        std::vector<std::string> parts;
        size_t copies;
        std::string outcome;
    } rows[] = {
        {{"abc", "de"}, 1, "abcde"},          {{"abc", "def"}, 1, "busy"},
        {{"abcdef", "gh"}, 1, "busy"},        {{"abcdef", "ghi", "j"}, 1, "not valid at 1"},
        {{"a", "bcdefghi"}, 1, "not valid at 1"}, {{}, 1, ""},
        {{"ab"}, 2, "ab"},                    {{"abc"}, 2, "busy"},
        {{"abcde"}, 2, "not valid"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.parts) + " given " + std::to_string(row.copies));
        gateway_demo::AnswerText text(5, 8, SIZE_MAX);
        std::string outcome;
        for (size_t i = 0; i < row.parts.size() && outcome.empty(); ++i) {
            try {
                text += row.parts[i];
            } catch (const gateway_demo::AnswerNeverFits&) {
                outcome = "not valid at " + std::to_string(i);
            }
        }
        if (outcome.empty()) {
            try {
                const std::vector<uint8_t> bytes = text.Take(row.copies);
                outcome.assign(bytes.begin(), bytes.end());
            } catch (const gateway_demo::AnswerPastRoom&) {
                outcome = "busy";
            } catch (const gateway_demo::AnswerNeverFits&) {
                outcome = "not valid";
            }
        }
        EXPECT_EQ(outcome, row.outcome);
    }
}

TEST_P(DemoJoined, AreMadeWithinTheAccountsRoom)
{
    if (GetParam().stored)
        GetParam().stored(demo->store());
    // Its answer may take one byte: the room never falls below the call's
    // own request, so the handler is called with it as the gateway would.
    const std::string function = GetParam().function;
    const gateway::Handler handler = gw->HandlerOf(function);
    ASSERT_TRUE(handler);
    gw->On(function, [handler](const gateway::Call& call) {
        gateway::Call tight = call;
        tight.answer_room = 1;
        return handler(tight);
    });
    server->ClearLog();
    auto c = As(GetParam().credential);
    EXPECT_EQ(c->Call(GetParam().function, GetParam().inputs, c->user, c->session).result, 2u);
    const std::string stopped = ": its answer would pass the room its account may still take";
    EXPECT_TRUE(Logged(GetParam().function + stopped));
}

// A joined answer's text (an edition's certificates, each row repeating a
// certificate's subject) is given whole up to the most its account may ever
// take, ten times in a row on an idle server, whichever bound sets it: the
// account's share of answers, or the calls' memory, which holds the text
// once beside the store's bound. One byte past it is not valid (41) ten
// times in a row, as no call again could be answered. The largest text
// beside the account's own largest answer left uncollected is busy, and
// given once that answer is collected.
TEST_F(Demo, AJoinedAnswerIsWholeUpToTheLargestAndNotValidPastIt)
{
    constexpr size_t kFrames = 1024;          // of an answer beside its text
    constexpr size_t kStoreBound = 16u << 20; // of a call's memory, beside the text it makes
    constexpr size_t kRecordSlack = 64u << 10; // of the store's bound, for a record's names
    constexpr int kRows = 62;
    const struct {
        const char* bound;
        size_t share, call_memory, largest;
    } bounds[] = {
        {"the answers' share", 20u << 20, kStoreBound + (20u << 20), (20u << 20) - kFrames},
        {"the calls' memory", 32u << 20, kStoreBound + (8u << 20), (8u << 20) + kRecordSlack},
    };
    const auto certs = [](raw::Client& c) { return c.Call("GetTokenEditionCerts", {raw::I32(1)}, c.user, c.session); };
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.bound);
        Start(false, [&](gateway::Config& config) {
            config.account_share = b.share;
            config.call_memory_share = b.call_memory;
        });
        gateway_demo::Store& store = demo->store();
        // Certificate 1's subject in edition 1's rows, certificate 2's once.
        const size_t subject_size = b.largest / (kRows + 2);
        const auto subject = [&](int32_t cert, size_t size) {
            gateway_demo::Object c = *store.Get("Cert", cert);
            c.cells.at(1) = std::string(size, static_cast<char>('a' + cert));
            store.Put(c);
        };
        subject(1, subject_size);
        for (int i = 0; i < kRows; ++i)
            store.SetLoad("TokenEditionCert", 1001 + i, {{"edition", "1"}, {"cert", "1"}});
        store.SetLoad("TokenEditionCert", 2000, {{"edition", "1"}, {"cert", "2"}});
        subject(2, 1);
        auto op = As("operator");
        op->max_response = 2 * b.share;
        const raw::Response first = certs(*op);
        ASSERT_EQ(first.result, 0u);
        const size_t made = first.outputs.at(0).value.size();
        ASSERT_LT(made, b.largest);
        // The text of a size: certificate 2's subject makes up the rest.
        const auto text_of = [&](size_t size) { subject(2, 1 + size - made); };
        const auto whole = [&](const raw::Response& r, size_t size) {
            const std::string text = Text(r.outputs.at(0));
            ASSERT_EQ(text.size(), size);
            const std::vector<std::string> records = Split(text, kRecord);
            ASSERT_EQ(records.size(), kRows + 3u); // the titles, entry 1, those added
            EXPECT_EQ(Number(r.outputs.at(1)), static_cast<int64_t>(records.size()));
            for (size_t i = 1; i < records.size(); ++i) {
                const bool last = i + 1 == records.size();
                EXPECT_EQ(Split(records[i], kField).at(2),
                          last ? std::string(1 + size - made, 'c') : std::string(subject_size, 'b'))
                    << "record " << i;
            }
        };
        const struct {
            size_t text;
            uint32_t result;
        } rows[] = {{b.largest - 1, 0}, {b.largest, 0}, {b.largest + 1, 41}, {b.largest + kFrames + 1, 41}};
        for (const auto& row : rows) {
            SCOPED_TRACE(row.text);
            text_of(row.text);
            server->ClearLog();
            for (int time = 1; time <= 10; ++time) {
                SCOPED_TRACE("time " + std::to_string(time));
                const raw::Response r = certs(*op);
                ASSERT_EQ(r.result, row.result);
                if (r.result == 0)
                    whole(r, row.text);
            }
            EXPECT_EQ(Logged("GetTokenEditionCerts: its answer would pass the most its account may take"),
                      row.result == 41);
            EXPECT_FALSE(Logged("its memory passed"));
        }
        if (b.largest + kFrames != b.share)
            continue;

        text_of(b.largest);
        auto held = As("operator");
        held->max_response = 2 * b.share;
        held->session = held->OpenSession(held->user, 1); // polling
        ASSERT_NE(held->session, 0u);
        const uint32_t kept = PolledReady(*held, "GetTokenEditionCerts", {raw::I32(1)});
        ASSERT_NE(kept, 0u);
        server->ClearLog();
        EXPECT_EQ(certs(*op).result, 2u);
        EXPECT_TRUE(Logged("GetTokenEditionCerts: its answer would pass the room its account may still take"));
        ASSERT_TRUE(held->Write(raw::EncodePing(kept, held->session, 1)));
        const raw::Response collected = held->ReadResponse();
        ASSERT_EQ(collected.result, 0u);
        whole(collected, b.largest);
        const raw::Response again = certs(*op);
        ASSERT_EQ(again.result, 0u);
        whole(again, b.largest);
    }
}

// The dictionaries the session loads answer in server order; one with
// inputs answers for them.
TEST_F(Demo, DictionariesAndPrivileges)
{
    auto c = As("operator");
    const raw::Response types = c->Call("AccountTypesList", {}, c->user, c->session);
    ASSERT_EQ(types.result, 0u);
    const auto records = Split(Text(types.outputs[0]), kRecord);
    ASSERT_EQ(records.size(), 15u);
    EXPECT_EQ(records[6], std::string("7") + kField + "Operator");
    const raw::Response status = c->Call("StatusList", {}, c->user, c->session);
    EXPECT_EQ(Split(Split(Text(status.outputs[0]), kRecord)[0], kField),
              (std::vector<std::string>{"1", "Nowa", "Nowa przestrzeń"}));
    const raw::Response ra = c->Call("PrivList", {raw::U8(1), raw::U8(1)}, c->user, c->session);
    EXPECT_EQ(Split(Text(ra.outputs[0]), kRecord).size(), 5u);

    const raw::Response mine = c->Call("AccountPrivList", {raw::I32(4)}, c->user, c->session);
    ASSERT_EQ(mine.result, 0u);
    EXPECT_EQ(Number(mine.outputs[1]), 31);
    EXPECT_EQ(Split(Text(mine.outputs[0]), kRecord)[0], std::string("1") + kField + "Nowy subskrybent");
    EXPECT_EQ(c->Call("AccountPrivList", {raw::I32(1)}, c->user, c->session).result, 54u);
}

// Roles that only read are refused changes; an operator reads only the
// lists his privileges open; the change itself lands in the store.
TEST_F(Demo, PrivilegesAreChecked)
{
    auto auditor = As("auditor");
    EXPECT_EQ(auditor->Call("ChangeClientStatus", {raw::I32(1), raw::I32(102)}, auditor->user, auditor->session).result,
              54u);
    auto inspector = As("secoff");
    EXPECT_EQ(
        inspector->Call("ChangeClientStatus", {raw::I32(1), raw::I32(102)}, inspector->user, inspector->session).result,
        54u);

    auto ra = As("raoperator");
    const remote::BrixFunction* crls = remote::FindBrixFunction("CrlList");
    EXPECT_EQ(ra->Call(crls->remoteName, PageInputs(*crls, {}), ra->user, ra->session).result, 54u);

    auto op = As("operator");
    const remote::BrixFunction* accounts = remote::FindBrixFunction("AccountList");
    EXPECT_EQ(op->Call(accounts->remoteName, PageInputs(*accounts, {}), op->user, op->session).result, 54u);
    const remote::BrixFunction* ca_certs = remote::FindBrixFunction("CACertList");
    EXPECT_EQ(op->Call(ca_certs->remoteName, PageInputs(*ca_certs, {}), op->user, op->session).result, 0u);
    EXPECT_EQ(op->Call("ChangeClientStatus", {raw::I32(1), raw::I32(9999)}, op->user, op->session).result, 41u);
    EXPECT_EQ(op->Call("ChangeClientStatus", {raw::I32(404), raw::I32(102)}, op->user, op->session).result, 41u);
    ASSERT_EQ(op->Call("ChangeClientStatus", {raw::I32(1), raw::I32(102)}, op->user, op->session).result, 0u);
    const raw::Response info = op->Call("ClientInfo", {raw::I32(1)}, op->user, op->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_EQ(Number(info.outputs[1]), 102);
    EXPECT_NE(Text(info.outputs[2]).find(std::string("Status") + kField + "Zablokowany"), std::string::npos);
}

// A catalogue function without a handler is unknown, and the gateway says so.
TEST_F(Demo, AFunctionWithoutHandlerIsUnknownAndLogged)
{
    auto c = As("admin");
    const raw::Response r = c->Call("VspaceDataItemShortList", {raw::I32(1)}, c->user, c->session);
    EXPECT_EQ(r.result, 37u);
    EXPECT_TRUE(Logged("VspaceDataItemShortList: no handler"));
    // Inputs off the signature are refused before any handler.
    EXPECT_EQ(c->Call("ClientInfo", {raw::Str("1")}, c->user, c->session).result, 38u);
}

// Faults are still injected into the demo server's answers.
TEST_F(Demo, FaultsStayAvailable)
{
    auto c = As("operator");
    gw->Inject(gateway::Fault::WrongOperation, "StatusList");
    raw::Request r{"StatusList", {}, c->NextOperation(), c->user, c->session};
    const raw::Response wrong = c->Call(r);
    EXPECT_NE(wrong.operation, r.operation);
    EXPECT_EQ(gw->PendingFaults(), 0u);
    EXPECT_EQ(c->Call("StatusList", {}, c->user, c->session).result, 0u);
}

// The store keeps its data over a restart unless a fresh start is asked for.
TEST_F(Demo, DataSurviveARestartUnlessFresh)
{
    {
        auto op = As("operator");
        ASSERT_EQ(op->Call("ChangeClientStatus", {raw::I32(2), raw::I32(102)}, op->user, op->session).result, 0u);
    }
    for (const auto& [fresh, status] : {std::pair{false, 102}, std::pair{true, 101}}) {
        Start(fresh);
        auto op = As("operator");
        const raw::Response info = op->Call("ClientInfo", {raw::I32(2)}, op->user, op->session);
        ASSERT_EQ(info.result, 0u);
        EXPECT_EQ(Number(info.outputs[1]), status) << fresh;
    }
}

// The server's list cache is held in its gateway's budget: it keeps the
// page starts its lists find while they fit in an account's share of the
// budget, though its own bound would take more. Here each page of one row
// keeps a start of its own, a surname kept apart whose sort key is its
// first 4 KiB: together past the share, within the cache's bound (4 MiB).
TEST_F(Demo, TheServersListCacheIsHeldInItsGatewaysBudget)
{
    constexpr size_t kShare = 256u << 10;
    constexpr int kRows = 100;
    Start(true, [](gateway::Config& config) { config.account_share = kShare; });
    gateway_demo::Store& store = demo->store();
    const gateway_demo::Object model = *store.Get("Client", 1);
    for (int i = 0; i < kRows; ++i) {
        gateway_demo::Object row = model;
        row.id = 0;
        row.cells.at(4) = std::to_string(1000 + i) + std::string(8u << 10, 'K'); // before every demo surname
        store.Put(row);
    }
    const remote::BrixFunction* f = remote::FindBrixFunction("ClientList");
    ASSERT_NE(f, nullptr);
    PageArgs by_surname = With([](PageArgs& a) { a.sort = 4, a.count = 1, a.columns = std::string("0\x1F") + "3"; });
    auto op = As("operator");
    for (by_surname.first = 0; by_surname.first < kRows; ++by_surname.first)
        ASSERT_EQ(op->Call(f->remoteName, PageInputs(*f, by_surname), op->user, op->session).result, 0u)
            << "page " << by_surname.first;
    EXPECT_GT(store.ListCacheBytes(), kShare / 2) << "too little kept to press the share";
    EXPECT_LE(store.ListCacheBytes(), kShare) << "kept past the budget's share";
}

} // namespace
