// Object loads from the demo store, and subscribers and accounts made and
// changed through the server.
#include "DemoFixture.h"
#include "Sql.h"
#include "Store.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

using namespace demotest;

namespace {

// The inputs of a load: the id, then zeros.
// The named output of a load, as text.
std::string Output(raw::Client& c, const char* function, int32_t id, const char* output, uint32_t* result = nullptr)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(function);
    EXPECT_NE(f, nullptr) << function;
    const raw::Response r = c.Call(f->remoteName, LoadInputs(*f, id), c.user, c.session);
    if (result)
        *result = r.result;
    if (r.result != 0)
        return {};
    for (size_t i = 0; i < f->outputs.size(); ++i)
        if (std::string(f->outputs[i].name) == output)
            return f->outputs[i].type == remote::BrixType::WString ? Text(r.outputs.at(i))
                                                                   : std::to_string(Number(r.outputs.at(i)));
    ADD_FAILURE() << function << " has no output " << output;
    return {};
}

struct LoadCase {
    const char* function;
    int32_t id;
    const char* output;
    const char* value;
};

TEST_F(Demo, ObjectLoadsGiveTheStoredRecords)
{
    auto c = As("admin");
    const LoadCase cases[] = {
        {"GetAccountByID", 4, "accountType", "7"},
        {"GetAccountByID", 6, "raId", "1"},
        {"GetAccountByID", 4, "accountName", "Olga Operator"},
        {"GetAccountByID", 4, "accountIdText", "OPR-0004"},
        {"GetAccountTypeByID", 21, "name", "Inspektor bezpieczeństwa"},
        {"GetAccountAttrTypeByID", 2, "occurrence", "4"},
        {"GetCaByID", 1, "name", "Demo CA"},
        {"GetCrlPolicyByID", 2, "deltaValidity", "3600"},
        {"GetRAByID", 1, "regLocality", "Warszawa"},
        {"GetVspaceByID", 1, "builtIn", "1"},
        {"GetVspaceByID", 2, "status", "2"},
        {"GetX509ProfTypeByID", 2, "name", "Profil CVC"},
        {"GetClientByID", 1, "attrValues",
         "1\x1FJan\x1E" "2\x1FKowalski\x1E" "3\x1F" "80010112345\x1E" "4\x1Fjan.kowalski@example.pl"},
        {"GetClientByID", 3, "clientStatus", "102"},
        {"GetClientByID", 2, "raId", "1"},
        {"GetClientProfileByID", 2, "attributes",
         "5\x1F" "1\x1F" "2\x1FNazwa\x1FNazwa jednostki\x1F$(Nazwa)\x1Forganization\x1Fo\x1F\x1F\x1F" "1\x1F" "1\x1F" "1\x1F"
         "0\x1E" "6\x1F" "1\x1F" "4\x1F" "E-mail\x1F" "Adres poczty\x1F$(Email)\x1Forganization\x1Fmail\x1F" "EMAIL\x1F\x1F"
         "0\x1F" "1\x1F" "1\x1F" "1"},
        {"GetClientProfileByID", 1, "profileStatus", "182"},
        {"GetCertPolicyByID", 2, "x509ProfileId", "2"},
        {"GetCertPolicyPeriods", 3, "keyUsagePeriod", "1296000"},
        {"GetCertPolicyPublishAndArch", 1, "archiveKey", "1"},
        {"GetCertPolicyMapXml", 3, "mapXml", ""},
        {"GetTokenModelByID", 1, "pkcs11Library", "/usr/lib/softhsm/libsofthsm2.so"},
        {"GetTokenPolicyByID", 1, "tokenIdPattern", "LEG-$(PESEL)"},
        {"GetTokenRequestByID", 2, "status", "222"},
    };
    for (const LoadCase& lc : cases) {
        SCOPED_TRACE(std::string(lc.function) + " " + lc.output);
        EXPECT_EQ(Output(*c, lc.function, lc.id, lc.output), lc.value);
        uint32_t result = 0;
        Output(*c, lc.function, 4040, lc.output, &result);
        EXPECT_EQ(result, 41u);
    }
}

// The profiles' XML is well-formed and names the profile in its header.
TEST_F(Demo, ProfilesCarryTheirXml)
{
    auto c = As("admin");
    for (const auto& [function, id, name] : {std::tuple{"GetX509ProfXml", 1, "Certyfikat osobisty"},
                                             std::tuple{"GetX509ProfByID", 2, "Certyfikat serwera TLS"},
                                             std::tuple{"GetCertPolicyProfileXml", 3, "Certyfikat osobisty"}}) {
        SCOPED_TRACE(function);
        const remote::BrixFunction* f = remote::FindBrixFunction(function);
        const raw::Response r = c->Call(f->remoteName, LoadInputs(*f, id), c->user, c->session);
        ASSERT_EQ(r.result, 0u);
        size_t at = 0;
        while (std::string(f->outputs[at].name) != "profileXml")
            ++at;
        testpki::WriteBytes(scratch("profile.xml"), r.outputs.at(at).value);
        std::string out;
        ASSERT_EQ(testpki::Run({"xmllint", "--xpath", "string(/x509Profile/header/name)", scratch("profile.xml")}, &out),
                  0);
        EXPECT_EQ(out, std::string(name) + "\n");
    }
}

// The demo CRL policies, saved as the policy dialog loaded them, are taken
// as they are: their validities and periods are seconds, the list shows
// the full list's validity in hours, and they give the revocation reaction
// and the entry order.
TEST_F(Demo, TheCrlPoliciesSavedUnchangedKeepTheirValues)
{
    auto admin = As("admin");
    const remote::BrixFunction* modify = remote::FindBrixFunction("ModifyCrlPolicy");
    ASSERT_NE(modify, nullptr);
    for (const int32_t id : {1, 2}) {
        SCOPED_TRACE("policy " + std::to_string(id));
        EXPECT_EQ(Output(*admin, "GetCrlPolicyByID", id, "fullValidity"), "86400");
        const auto cell = [&] { return demo->store().Get("CrlPolicy", id)->cells.at(4); };
        EXPECT_EQ(cell(), "24");
        std::vector<raw::Block> in;
        for (const auto& p : modify->inputs) {
            if (std::string(p.name) == "policyId") {
                in.push_back(raw::I32(id));
                continue;
            }
            const std::string value = Output(*admin, "GetCrlPolicyByID", id, p.name);
            if (p.type == remote::BrixType::WString)
                in.push_back(raw::Str(value));
            else if (p.type == remote::BrixType::U8)
                in.push_back(raw::U8(static_cast<uint8_t>(std::stoi(value))));
            else
                in.push_back(raw::I32(std::stoi(value)));
        }
        EXPECT_EQ(admin->Call(modify->remoteName, in, admin->user, admin->session).result, 0u);
        EXPECT_EQ(cell(), "24");
        EXPECT_EQ(Output(*admin, "GetCrlPolicyByID", id, "fullValidity"), "86400");
    }
}

// A new X.509 profile starts new (21), as only a new one is modified, and
// the demo data hold one.
TEST_F(Demo, ANewProfileStartsNew)
{
    auto admin = As("admin");
    const remote::BrixFunction* f = remote::FindBrixFunction("CreateX509Prof");
    ASSERT_NE(f, nullptr);
    std::vector<raw::Block> in;
    for (const auto& p : f->inputs) {
        const std::string name = p.name;
        in.push_back(name == "vspaceId"     ? raw::I32(1)
                     : name == "profTypeId" ? raw::I32(1)
                     : name == "profileXml" ? raw::Str("<x509Profile><header/></x509Profile>")
                     : p.type == remote::BrixType::I32 ? raw::I32(0)
                                                       : raw::Str("Profil próbny"));
    }
    ASSERT_EQ(admin->Call(f->remoteName, in, admin->user, admin->session).result, 0u);
    std::vector<int32_t> fresh;
    {
        std::lock_guard lock(demo->store().mutex());
        gateway_demo::sql::Statement s(demo->store().db().handle(),
                                       "SELECT id FROM objects WHERE kind = 'Prof' AND status = 21 ORDER BY id");
        for (s.Bind({}); s.Step();)
            fresh.push_back(static_cast<int32_t>(s.Int(0)));
    }
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(demo->store().Get("Prof", fresh[1])->cells.at(1), "Nowy");
    EXPECT_EQ(Output(*admin, "GetX509ProfByID", fresh[0], "profTypeId"), "1");
}

// A subscriber made by the operator is listed and loads as made, under the
// structure node chosen for him; a change of his attributes reaches both;
// the auditor may do neither.
TEST_F(Demo, SubscribersAreMadeAndChanged)
{
    const std::vector<raw::Block> empty(5, raw::Bin(""));
    const auto create = [&](raw::Client& c, int32_t profile, const std::string& attrs) {
        std::vector<raw::Block> in{raw::I32(1), raw::I32(5), raw::I32(profile), raw::Str(attrs)};
        in.insert(in.end(), empty.begin(), empty.end());
        return c.Call("CreateClient", in, c.user, c.session);
    };
    const std::string attrs = std::string("1\x1FMaria\x1E") + "2\x1F" "Zając\x1E" "4\x1Fmaria@example.pl";

    auto auditor = As("auditor");
    EXPECT_EQ(create(*auditor, 1, attrs).result, 54u);

    auto op = As("operator");
    EXPECT_EQ(create(*op, 99, attrs).result, 41u);
    EXPECT_EQ(create(*op, 1, "x").result, 41u);
    EXPECT_EQ(create(*op, 1, "").result, 41u);
    const raw::Response made = create(*op, 1, attrs);
    ASSERT_EQ(made.result, 0u);
    const int32_t id = static_cast<int32_t>(Number(made.outputs.at(0)));
    EXPECT_EQ(id, 7);
    EXPECT_EQ(Output(*op, "GetClientByID", id, "attrValues"), attrs);
    EXPECT_EQ(Output(*op, "GetClientByID", id, "displayName"), "Maria Zając");
    EXPECT_EQ(Output(*op, "GetClientByID", id, "clientStatus"), "101");
    const std::string node = std::string("Węzeł struktury") + kField + "Centrala" + kRecord;
    const auto listed = [&] { return Text(op->Call("ClientInfo", {raw::I32(id)}, op->user, op->session).outputs.at(2)); };
    EXPECT_NE(listed().find(node), std::string::npos) << listed();
    // Found by the values asked for; an attribute without value is not compared.
    const auto find = [&](int32_t profile, const std::string& values) {
        return op->Call("FindClient", {raw::I32(1), raw::I32(5), raw::I32(profile), raw::Str(values)}, op->user,
                        op->session);
    };
    const raw::Response found = find(1, std::string("2\x1F") + "Zając\x1E" "3\x1F\x1E");
    ASSERT_EQ(found.result, 0u);
    EXPECT_EQ(Number(found.outputs.at(0)), id);
    EXPECT_EQ(find(1, std::string("2\x1F") + "Zając\x1E" "1\x1F" "Anna\x1E").result, 41u);
    EXPECT_EQ(find(2, std::string("2\x1F") + "Zając\x1E").result, 41u);
    EXPECT_EQ(find(1, "3\x1F\x1E").result, 41u);

    std::vector<raw::Block> modify{raw::I32(id), raw::Str(std::string("2\x1FKowalczyk"))};
    modify.insert(modify.end(), empty.begin(), empty.end());
    ASSERT_EQ(op->Call("ModifyClient", modify, op->user, op->session).result, 0u);
    EXPECT_EQ(Output(*op, "GetClientByID", id, "displayName"), "Maria Kowalczyk");
    const raw::Response info = op->Call("ClientInfo", {raw::I32(id)}, op->user, op->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_NE(Text(info.outputs[2]).find(std::string("Nazwisko") + kField + "Kowalczyk" + kRecord),
              std::string::npos);
    EXPECT_NE(Text(info.outputs[2]).find(node), std::string::npos) << Text(info.outputs[2]);
    modify[0] = raw::I32(4040);
    EXPECT_EQ(op->Call("ModifyClient", modify, op->user, op->session).result, 41u);
    modify[0] = raw::I32(id);
    EXPECT_EQ(auditor->Call("ModifyClient", modify, auditor->user, auditor->session).result, 54u);
}

// The demo data agree with themselves: every subscriber's list row names
// the structure node his record hangs under (the names from the top down to
// his parent), that node (for a top unit the top of his space) is one his
// space's operator is offered in the subscriber's dialog, and a change that
// changes nothing keeps the row.
TEST_F(Demo, EverySubscribersListedNodeIsTheNodeOfHisRecord)
{
    gateway_demo::Store& store = demo->store();
    std::vector<int32_t> ids;
    {
        std::lock_guard lock(store.mutex());
        gateway_demo::sql::Statement s(store.db().handle(), "SELECT id FROM objects WHERE kind = 'Client' ORDER BY id");
        for (s.Bind({}); s.Step();)
            ids.push_back(static_cast<int32_t>(s.Int(0)));
    }
    ASSERT_GE(ids.size(), 6u);
    const auto field = [&](int32_t id, const char* name) {
        const auto load = store.Load("GetClientByID", id);
        return load && load->count(name) ? load->at(name) : std::string();
    };
    const auto listed = [&](int32_t id) {
        const auto row = store.Get("Client", id);
        return row && row->cells.size() > 7 ? row->cells[7] : std::string("(no row)");
    };
    // Who works in each space, as the subscriber's dialog asks.
    const std::map<int32_t, std::pair<std::string, int32_t>> operators{{1, {"operator", 4}}, {2, {"trainer", 11}}};
    const std::vector<raw::Block> unchanged(5, raw::Bin(""));
    for (const int32_t id : ids) {
        SCOPED_TRACE(field(id, "displayName"));
        std::string path;
        int32_t node = std::atoi(field(id, "parentId").c_str());
        const int32_t parent = node;
        for (int depth = 0; node > 0; ++depth) {
            ASSERT_LT(depth, 32) << "a loop of parents";
            ASSERT_TRUE(store.Load("GetClientByID", node)) << "node " << node << " is not in the structure";
            path = field(node, "displayName") + (path.empty() ? "" : "/") + path;
            node = std::atoi(field(node, "parentId").c_str());
        }
        EXPECT_EQ(listed(id), path);
        const auto row = store.Get("Client", id);
        ASSERT_TRUE(row);
        ASSERT_TRUE(operators.contains(row->vspace));
        const auto& [credential, account] = operators.at(row->vspace);
        auto op = As(credential);
        const raw::Response base = op->Call("GetAccountBaseClient", {raw::I32(account)}, op->user, op->session);
        ASSERT_EQ(base.result, 0u);
        const raw::Response offered = op->Call("GetClientTree", {raw::I32(static_cast<int32_t>(Number(base.outputs.at(0))))},
                                               op->user, op->session);
        ASSERT_EQ(offered.result, 0u);
        std::set<int32_t> nodes;
        for (const std::string& record : Split(Text(offered.outputs.at(0)), kRecord))
            if (const auto fields = Split(record, kField); fields.size() >= 4)
                nodes.insert(std::atoi(fields[2].c_str()));
        EXPECT_TRUE(nodes.contains(parent)) << "node " << parent << " is not offered";
        const std::string before = listed(id);
        std::vector<raw::Block> modify{raw::I32(id), raw::Str("")};
        modify.insert(modify.end(), unchanged.begin(), unchanged.end());
        ASSERT_EQ(op->Call("ModifyClient", modify, op->user, op->session).result, 0u);
        // The dialog moves him to a node only (a top unit stays at the top).
        if (parent > 0) {
            ASSERT_EQ(op->Call("SetClientParent", {raw::I32(row->vspace), raw::I32(id), raw::I32(parent)}, op->user,
                               op->session)
                          .result,
                      0u);
        }
        EXPECT_EQ(listed(id), before) << "a change that changed nothing moved the subscriber";
        EXPECT_EQ(field(id, "parentId"), std::to_string(parent));
    }
}

// The top of the space, which the node lists offer beside its units,
// scopes the group production like a node: its subtree is the whole space,
// itself alone the top units.
TEST_F(Demo, TheTopOfTheSpaceScopesAGroupProduction)
{
    auto op = As("caseoper");
    const int64_t until = time(nullptr) + 86400;
    const struct {
        int32_t node;
        uint8_t subtree;
        int64_t count;
    } rows[] = {{0, 1, 1}, {0, 0, 0}, {5, 1, 1}, {3, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.node) + (row.subtree ? " and its subtree" : ""));
        const raw::Response r = op->Call("GetTokenRequestProdCount",
                                         {raw::I32(row.node), raw::U8(row.subtree), raw::I64(until), raw::U8(1)},
                                         op->user, op->session);
        ASSERT_EQ(r.result, 0u);
        EXPECT_EQ(Number(r.outputs.at(0)), row.count);
    }
    ASSERT_EQ(op->Call("ChangeTokenRequestProdStatus", {raw::I32(0), raw::U8(1), raw::I64(until), raw::U8(1)}, op->user,
                       op->session)
                  .result,
              0u);
    EXPECT_EQ(demo->store().Get("TokenRequest", 2)->status, 203);
}

// A store seeded by an earlier version of the demo data, and changed by its
// user since, is brought up to date when the server opens it: it is given
// the grants and entries the data now hold and a cell an earlier version
// held is corrected, once; what the user made or changed stays.
TEST_F(Demo, AStoreOfEarlierDemoDataIsBroughtUpToDateKeepingWhatTheUserMade)
{
    const auto exec = [](gateway_demo::Store& store, const char* text) {
        std::lock_guard lock(store.mutex());
        store.db().Exec(text);
    };
    const auto count = [](gateway_demo::Store& store, const char* query) {
        std::lock_guard lock(store.mutex());
        gateway_demo::sql::Statement s(store.db().handle(), query);
        return s.Bind({}).Step() ? s.Int(0) : -1;
    };
    const auto cell = [](gateway_demo::Store& store, int32_t id) {
        const auto row = store.Get("Client", id);
        return row && row->cells.size() > 7 ? row->cells[7] : std::string("(no row)");
    };
    const char* const kGroupProfiles = "SELECT count(*) FROM admin_relations WHERE relation = 'profile' AND owner = 101";
    const char* const kAttrItems = "SELECT count(*) FROM admin_items WHERE kind = 'attr' AND owner = 4";
    gateway_demo::Store* store = &demo->store();
    const int32_t version = store->SeedVersion();
    ASSERT_NE(version, 0);
    ASSERT_EQ(count(*store, kGroupProfiles), 2);
    // What the earlier version held: the group without the issuing
    // privileges and profiles, Zofia Wójcik's row naming another node, no
    // version recorded.
    for (const int32_t privilege : {74, 75, 76})
        ASSERT_TRUE(store->RemovePrivilege(101, privilege));
    exec(*store, "DELETE FROM dictionaries WHERE key = 'AccountClientProfileList 101 2'; "
                 "DELETE FROM admin_relations WHERE relation = 'profile' AND owner = 101; "
                 "UPDATE admin_relations SET item = 0 WHERE relation = 'seeded'");
    store->SetCell("Client", 4, 7, {"Oddział Gdańsk"});
    store->SetSeedVersion(0);
    // What the user made since.
    store->AddPrivilege(101, 10);
    store->SetCell("Client", 1, 7, {"Dział własny"});
    store->SetLoadField("GetClientByID", 2, "displayName", "Anna Nowak-Kowalska");

    server->ClearLog();
    Start(false);
    store = &demo->store();
    EXPECT_EQ(store->SeedVersion(), version);
    const std::vector<int32_t> held = store->Privileges(101);
    for (const int32_t privilege : {74, 75, 76, 10})
        EXPECT_NE(std::find(held.begin(), held.end(), privilege), held.end()) << privilege;
    EXPECT_NE(store->Dictionary("AccountClientProfileList 101 2").value_or("").find("Pracownik"), std::string::npos);
    EXPECT_EQ(count(*store, kGroupProfiles), 2);
    EXPECT_EQ(count(*store, kAttrItems), 1) << "made with the store alone";
    EXPECT_EQ(cell(*store, 4), "Centrala");
    EXPECT_EQ(cell(*store, 1), "Dział własny");
    EXPECT_EQ(store->LoadText("GetClientByID", 2, "displayName"), "Anna Nowak-Kowalska");
    EXPECT_TRUE(Logged("the demo data have changed since the store was seeded"));

    // Once: what the user takes or changes afterwards stays as he left it.
    ASSERT_TRUE(store->RemovePrivilege(101, 74));
    store->SetCell("Client", 4, 7, {"Oddział Gdańsk"});
    server->ClearLog();
    Start(false);
    store = &demo->store();
    const std::vector<int32_t> kept = store->Privileges(101);
    EXPECT_EQ(std::find(kept.begin(), kept.end(), 74), kept.end());
    EXPECT_EQ(cell(*store, 4), "Oddział Gdańsk");
    EXPECT_FALSE(Logged("the demo data have changed"));
}

// Binary attributes (storage columns 101 to 105) are kept byte for byte; a
// change sends all five, an empty one for an attribute without value.
TEST_F(Demo, BinaryAttributesAreKeptAsSent)
{
    auto op = As("operator");
    const std::string photo("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\xFF\x1E\x1F", 19);
    const std::string signature("\0\x01\x02", 3);
    const auto binaries = [&] {
        const remote::BrixFunction* f = remote::FindBrixFunction("GetClientByID");
        std::vector<std::string> values;
        const raw::Response r = op->Call(f->remoteName, LoadInputs(*f, 7), op->user, op->session);
        EXPECT_EQ(r.result, 0u);
        for (size_t i = 0; r.result == 0 && i < f->outputs.size(); ++i)
            if (f->outputs[i].type == remote::BrixType::Binary)
                values.emplace_back(r.outputs.at(i).value.begin(), r.outputs.at(i).value.end());
        return values;
    };
    std::vector<raw::Block> create{raw::I32(1), raw::I32(5), raw::I32(1), raw::Str(std::string("2\x1F") + "Nowicka"),
                                   raw::Bin(""), raw::Bin(photo), raw::Bin(""), raw::Bin(""), raw::Bin(signature)};
    const raw::Response made = op->Call("CreateClient", create, op->user, op->session);
    ASSERT_EQ(made.result, 0u);
    ASSERT_EQ(Number(made.outputs.at(0)), 7);
    EXPECT_EQ(binaries(), (std::vector<std::string>{"", photo, "", "", signature}));

    const std::vector<raw::Block> modify{raw::I32(7),        raw::Str(""),       raw::Bin(""), raw::Bin(""),
                                         raw::Bin(signature), raw::Bin(""), raw::Bin(signature)};
    ASSERT_EQ(op->Call("ModifyClient", modify, op->user, op->session).result, 0u);
    EXPECT_EQ(binaries(), (std::vector<std::string>{"", "", signature, "", signature}));
    EXPECT_EQ(Output(*op, "GetClientByID", 7, "displayName"), "Nowicka");
}

// The inputs of CreateClient and MergeClient (space, parent, profile,
// attribute values), without binary attributes.
std::vector<raw::Block> ClientInputs(int32_t vspace, int32_t parent, int32_t profile, const std::string& attrs)
{
    std::vector<raw::Block> in{raw::I32(vspace), raw::I32(parent), raw::I32(profile), raw::Str(attrs)};
    in.insert(in.end(), 5, raw::Bin(""));
    return in;
}

// A subscriber is looked for, and merged into, in the space asked for only:
// the trainer's calls never reach a subscriber of another space, even one
// under his profile with the values he gives.
TEST_F(Demo, FindAndMergeLookInTheSpaceAskedForOnly)
{
    const std::string values = std::string("1\x1F") + "Ewa\x1E" "2\x1FObca";
    auto admin = As("admin");
    const raw::Response made = admin->Call("CreateClient", ClientInputs(1, 0, 4, values), admin->user, admin->session);
    ASSERT_EQ(made.result, 0u);
    const int64_t other = Number(made.outputs.at(0));

    auto trainer = As("trainer");
    const auto find = [&] {
        return trainer->Call("FindClient", {raw::I32(2), raw::I32(3), raw::I32(4), raw::Str("2\x1FObca")}, trainer->user,
                             trainer->session);
    };
    EXPECT_EQ(find().result, 41u) << "found in another space";
    const raw::Response merged = trainer->Call("MergeClient", ClientInputs(2, 0, 4, values), trainer->user, trainer->session);
    ASSERT_EQ(merged.result, 0u);
    EXPECT_NE(Number(merged.outputs.at(0)), other) << "merged into another space's subscriber";
    const raw::Response found = find();
    ASSERT_EQ(found.result, 0u);
    EXPECT_EQ(Number(found.outputs.at(0)), Number(merged.outputs.at(0)));
    EXPECT_EQ(Output(*admin, "GetClientByID", static_cast<int32_t>(other), "vspaceId"), "1");
}

// An attribute record holds one field separator between its column and its
// value: a record with a second one is refused by every function that takes
// attribute values, and nothing is stored.
TEST_F(Demo, AnAttributeRecordWithASecondSeparatorIsRefused)
{
    const std::string broken = std::string("1\x1F") + "Ewa\x1E" "2\x1FNo\x1Fwak";
    auto op = As("operator");
    const std::string held = Output(*op, "GetClientByID", 2, "attrValues");
    std::vector<raw::Block> modify{raw::I32(2), raw::Str(broken)};
    modify.insert(modify.end(), 5, raw::Bin(""));
    const std::pair<const char*, std::vector<raw::Block>> calls[] = {
        {"CreateClient", ClientInputs(1, 5, 1, broken)},
        {"MergeClient", ClientInputs(1, 5, 1, broken)},
        {"ModifyClient", modify},
        {"FindClient", {raw::I32(1), raw::I32(5), raw::I32(1), raw::Str(broken)}},
    };
    for (const auto& [function, inputs] : calls)
        EXPECT_EQ(op->Call(function, inputs, op->user, op->session).result, 41u) << function;
    EXPECT_EQ(Output(*op, "GetClientByID", 2, "attrValues"), held);
    uint32_t result = 0;
    Output(*op, "GetClientByID", 7, "attrValues", &result);
    EXPECT_EQ(result, 41u) << "a subscriber was made";
}

// Every change of a subscriber keeps a version of his data: each version
// reads back the values he held then, his binary attributes among them.
TEST_F(Demo, EachVersionOfASubscriberReadsBackHisValues)
{
    const remote::BrixFunction* version = remote::FindBrixFunction("GetClientByHistID");
    ASSERT_NE(version, nullptr);
    auto op = As("operator");
    // The versions, newest first, each as its attribute values and its photo.
    const auto versions = [&](int64_t id) {
        std::vector<std::pair<std::string, std::string>> kept;
        const raw::Response history = op->Call("ClientHistory", {raw::I32(static_cast<int32_t>(id))}, op->user, op->session);
        EXPECT_EQ(history.result, 0u);
        const auto rows = Split(history.result == 0 ? Text(history.outputs.at(0)) : std::string(), kRecord);
        for (size_t i = 1; i < rows.size(); ++i) {
            const raw::Response v =
                op->Call(version->remoteName, {raw::I32(std::stoi(Split(rows[i], kField).at(0)))}, op->user, op->session);
            EXPECT_EQ(v.result, 0u);
            std::pair<std::string, std::string> values;
            for (size_t o = 0; v.result == 0 && o < version->outputs.size(); ++o) {
                if (std::string(version->outputs[o].name) == "attrValues")
                    values.first = Text(v.outputs.at(o));
                if (std::string(version->outputs[o].name) == "column102")
                    values.second = Text(v.outputs.at(o));
            }
            kept.push_back(values);
        }
        return kept;
    };
    const std::string first = std::string("1\x1F") + "Ewa\x1E" "2\x1FLis";
    std::vector<raw::Block> create = ClientInputs(1, 5, 1, first);
    create[5] = raw::Bin("zdjęcie");
    const raw::Response made = op->Call("CreateClient", create, op->user, op->session);
    ASSERT_EQ(made.result, 0u);
    const int64_t id = Number(made.outputs.at(0));
    using Kept = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(versions(id), (Kept{{first, "zdjęcie"}}));

    std::vector<raw::Block> modify{raw::I32(static_cast<int32_t>(id)), raw::Str("2\x1FWilk")};
    modify.insert(modify.end(), 5, raw::Bin(""));
    ASSERT_EQ(op->Call("ModifyClient", modify, op->user, op->session).result, 0u);
    const std::string second = std::string("1\x1F") + "Ewa\x1E" "2\x1FWilk";
    EXPECT_EQ(versions(id), (Kept{{second, ""}, {first, "zdjęcie"}}));
}

// A value that fills most of a request takes the request's buffer on its
// way to the store: documents and a subscriber's photo of every size around
// that point (the rest of the request's body), empty and large, are stored
// and come back byte for byte.
TEST_F(Demo, ValuesComeBackAsSentAtEverySize)
{
    constexpr size_t kRequestHeader = 23;  // before the body: name and value blocks
    const auto document = [](const std::string& content) {
        return std::vector<raw::Block>{raw::I32(1), raw::I32(0), raw::I32(0), raw::I32(2),  raw::I32(1),
                                       raw::I32(0), raw::I32(0), raw::I32(0), raw::Str(""), raw::Bin(content)};
    };
    const auto subscriber = [](const std::string& photo) {
        return std::vector<raw::Block>{raw::I32(1),  raw::I32(5),     raw::I32(1),  raw::Str(std::string("2\x1FNowak")),
                                       raw::Bin(""), raw::Bin(photo), raw::Bin(""), raw::Bin(""),
                                       raw::Bin("")};
    };
    // The rest of each request's body: a value of about that size takes it.
    const size_t document_rest = raw::Encode({"CreateDoc", document("")}).size() - kRequestHeader;
    const size_t subscriber_rest = raw::Encode({"CreateClient", subscriber("")}).size() - kRequestHeader;
    // Bytes that differ from their neighbours, NULs among them, so a value
    // moved by a few bytes or cut short does not compare equal.
    const auto pattern = [](size_t size) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i % 251);
        return bytes;
    };

    auto op = As("operator");
    const std::vector<size_t> sizes{
        0, 1, document_rest - 2, document_rest - 1, document_rest, document_rest + 1, (1u << 20) + 7};
    for (const size_t size : sizes) {
        SCOPED_TRACE("a document of " + std::to_string(size) + " bytes");
        const std::string content = pattern(size);
        const raw::Response stored = op->Call("CreateDoc", document(content), op->user, op->session);
        ASSERT_EQ(stored.result, 0u);
        const raw::Response exported = op->Call("DocExport", {stored.outputs.at(0)}, op->user, op->session);
        ASSERT_EQ(exported.result, 0u);
        EXPECT_TRUE(Text(exported.outputs.at(2)) == content) << exported.outputs.at(2).value.size() << " bytes back";
    }

    const remote::BrixFunction* load = remote::FindBrixFunction("GetClientByID");
    ASSERT_NE(load, nullptr);
    for (const size_t size : {size_t{0}, subscriber_rest - 1, subscriber_rest, size_t{(1u << 16) + 7}}) {
        SCOPED_TRACE("a subscriber's photo of " + std::to_string(size) + " bytes");
        const std::string photo = pattern(size);
        const raw::Response made = op->Call("CreateClient", subscriber(photo), op->user, op->session);
        ASSERT_EQ(made.result, 0u);
        const raw::Response loaded =
            op->Call(load->remoteName, LoadInputs(*load, static_cast<int32_t>(Number(made.outputs.at(0)))), op->user,
                     op->session);
        ASSERT_EQ(loaded.result, 0u);
        std::vector<std::string> binaries;
        for (size_t i = 0; i < load->outputs.size(); ++i)
            if (load->outputs[i].type == remote::BrixType::Binary)
                binaries.push_back(Text(loaded.outputs.at(i)));
        ASSERT_EQ(binaries.size(), 5u);
        EXPECT_TRUE(binaries[1] == photo) << binaries[1].size() << " bytes back";
    }
}

// Accounts are made by administrators, of the types each may make.
TEST_F(Demo, AccountsAreMadeByAdministrators)
{
    const auto create = [](raw::Client& c, int32_t type, int32_t ra) {
        return c.Call("CreateAccount", {raw::I32(1), raw::I32(type), raw::I32(ra), raw::Str("Ewa Operator"),
                                        raw::Str("OPR-0010")},
                      c.user, c.session);
    };
    auto op = As("operator");
    EXPECT_EQ(create(*op, 7, 1).result, 54u);
    auto admin = As("caadmin");
    EXPECT_EQ(create(*admin, 77, 1).result, 54u) << "a type nobody creates";
    EXPECT_EQ(create(*admin, 7, 404).result, 41u);
    const raw::Response made = create(*admin, 7, 1);
    ASSERT_EQ(made.result, 0u);
    const int32_t id = static_cast<int32_t>(Number(made.outputs.at(0)));
    EXPECT_EQ(Output(*admin, "GetAccountByID", id, "accountType"), "7");
    EXPECT_EQ(Output(*admin, "GetAccountByID", id, "accountIdText"), "OPR-0010");
    const raw::Response info = admin->Call("AccountInfo", {raw::I32(id)}, admin->user, admin->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_NE(Text(info.outputs[2]).find(std::string("Punkt rejestracji") + kField + "Punkt rejestracji Centrum"),
              std::string::npos);
}

// An account's registration point, token and privileges are changed by
// the administrators who manage its type; the others are refused.
TEST_F(Demo, AccountsAreChangedByAdministrators)
{
    const auto call = [](raw::Client& c, const char* name, std::vector<raw::Block> in) {
        return c.Call(name, in, c.user, c.session).result;
    };
    const auto privileges = [](raw::Client& c, int32_t account) {
        const raw::Response r = c.Call("AccountPrivList", {raw::I32(account)}, c.user, c.session);
        EXPECT_EQ(r.result, 0u);
        return r.result == 0 ? Text(r.outputs.at(0)) : std::string();
    };
    const std::vector<raw::Block> token{raw::I32(12), raw::Str("Maker"), raw::Str("Karta"), raw::Str("S-77"),
                                        raw::Str("0001-0009")};
    for (const char* who : {"auditor", "secoff", "operator"}) {
        SCOPED_TRACE(who);
        auto c = As(who);
        EXPECT_EQ(call(*c, "ChangeAccountRaID", {raw::I32(12), raw::I32(2)}), 54u);
        EXPECT_EQ(call(*c, "ChangeAccountTokenInfo", token), 54u);
        EXPECT_EQ(call(*c, "CreateAccountPriv", {raw::I32(12), raw::I32(58)}), 54u);
        EXPECT_EQ(call(*c, "RemoveAccountPriv", {raw::I32(12), raw::I32(50)}), 54u);
    }

    auto admin = As("caadmin");
    EXPECT_EQ(call(*admin, "ChangeAccountRaID", {raw::I32(4040), raw::I32(2)}), 41u);
    EXPECT_EQ(call(*admin, "ChangeAccountRaID", {raw::I32(12), raw::I32(404)}), 41u);
    ASSERT_EQ(call(*admin, "ChangeAccountRaID", {raw::I32(12), raw::I32(2)}), 0u);
    EXPECT_EQ(Output(*admin, "GetAccountByID", 12, "raId"), "2");
    const raw::Response info = admin->Call("AccountInfo", {raw::I32(12)}, admin->user, admin->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_NE(Text(info.outputs[2]).find(std::string("Punkt rejestracji") + kField + "Punkt mobilny Północ"),
              std::string::npos);
    EXPECT_EQ(call(*admin, "ChangeAccountTokenInfo", token), 0u);
    EXPECT_EQ(Output(*admin, "GetAccountByID", 12, "accountName"), "Kamil Wnioskowy");

    EXPECT_EQ(call(*admin, "CreateAccountPriv", {raw::I32(12), raw::I32(9999)}), 41u);
    ASSERT_EQ(call(*admin, "CreateAccountPriv", {raw::I32(12), raw::I32(102)}), 0u);
    EXPECT_NE(privileges(*admin, 12).find(std::string("102") + kField + "Zmiana danych subskrybenta"),
              std::string::npos);
    ASSERT_EQ(call(*admin, "RemoveAccountPriv", {raw::I32(12), raw::I32(50)}), 0u);
    EXPECT_EQ(call(*admin, "RemoveAccountPriv", {raw::I32(12), raw::I32(50)}), 41u);
    const auto held = Split(privileges(*admin, 12), kRecord);
    EXPECT_EQ(held.size(), 11u);
    for (const std::string& record : held)
        EXPECT_FALSE(record.starts_with(std::string("50") + kField)) << record;
}

// Card parts met in a personalization run are registered once: a second
// call with the same number finds the part made by the first.
TEST_F(Demo, CardPartsAreRegisteredOnce)
{
    const auto chip = [](raw::Client& c, int32_t type, const std::string& serial) {
        return c.Call("CreateToken",
                      {raw::I32(1), raw::I32(type), raw::Str("Maker"), raw::Str("Karta demonstracyjna"),
                       raw::Str(serial), raw::Str("")},
                      c.user, c.session);
    };
    const auto mifare = [](raw::Client& c, int32_t kind, const std::string& number) {
        return c.Call("CreateTokenMifare", {raw::I32(1), raw::I32(kind), raw::Str(number)}, c.user, c.session);
    };
    auto auditor = As("auditor");
    EXPECT_EQ(chip(*auditor, 1, "CHIP-0100").result, 54u);
    EXPECT_EQ(mifare(*auditor, 1, "04FFEE").result, 54u);

    auto op = As("operator");
    EXPECT_EQ(chip(*op, 77, "CHIP-0100").result, 41u);
    EXPECT_EQ(chip(*op, 1, "").result, 41u);
    EXPECT_EQ(mifare(*op, 9, "04FFEE").result, 41u);

    struct Case {
        const char* what;
        raw::Response reply;
        int64_t status;
        int64_t registered;
    };
    const Case cases[] = {
        {"a known chip", chip(*op, 1, "CHIP-0001"), 73, 0},
        {"a new chip", chip(*op, 1, "CHIP-0100"), 71, 1},
        {"the same chip again", chip(*op, 1, "CHIP-0100"), 71, 0},
        {"a known MIFARE part", mifare(*op, 2, "04A1B2C3D4"), 73, 0},
        {"a new MIFARE part", mifare(*op, 1, "04FFEE"), 71, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.reply.result, 0u);
        EXPECT_EQ(Number(c.reply.outputs.at(1)), c.status);
        EXPECT_EQ(Number(c.reply.outputs.at(2)), c.registered);
    }
    EXPECT_EQ(Number(cases[0].reply.outputs[0]), 1);
    EXPECT_EQ(Number(cases[1].reply.outputs[0]), Number(cases[2].reply.outputs[0]));
    const auto new_chip = static_cast<int32_t>(Number(cases[1].reply.outputs[0]));
    const raw::Response info = op->Call("TokenInfo", {raw::I32(new_chip)}, op->user, op->session);
    ASSERT_EQ(info.result, 0u);
    EXPECT_NE(Text(info.outputs.back()).find(std::string("Numer karty") + kField + "CHIP-0100"), std::string::npos);
    const raw::Response mifare_info =
        op->Call("TokenMifareInfo", {raw::I32(static_cast<int32_t>(Number(cases[4].reply.outputs[0])))}, op->user,
                 op->session);
    ASSERT_EQ(mifare_info.result, 0u);
    EXPECT_NE(Text(mifare_info.outputs.back()).find(std::string("Typ") + kField + "MIFARE Classic 1K"),
              std::string::npos);
}

// Tokens and token requests are made for subscribers; a request's status
// changes; the structure tree shows the subscribers under their nodes.
TEST_F(Demo, TokensRequestsAndTheStructureTree)
{
    const auto add_token = [](raw::Client& c, int32_t model) {
        return c.Call("AddTokenUnique",
                      {raw::I32(1), raw::I32(1), raw::I32(model), raw::I32(1), raw::I32(2), raw::I32(0), raw::I64(0),
                       raw::I64(0)},
                      c.user, c.session);
    };
    auto auditor = As("auditor");
    EXPECT_EQ(add_token(*auditor, 1).result, 54u);
    auto op = As("operator");
    EXPECT_EQ(add_token(*op, 99).result, 41u);
    const raw::Response token = add_token(*op, 1);
    ASSERT_EQ(token.result, 0u);
    const int32_t token_id = static_cast<int32_t>(Number(token.outputs.at(0)));
    const raw::Response token_info = op->Call("TokenUniqueInfo", {raw::I32(token_id)}, op->user, op->session);
    ASSERT_EQ(token_info.result, 0u);
    EXPECT_EQ(Number(token_info.outputs[0]), 71);
    EXPECT_NE(Text(token_info.outputs[2]).find(std::string("Numer karty") + kField + "CHIP-0002"), std::string::npos);

    const auto add_request = [&](int32_t client, int32_t status) {
        std::vector<raw::Block> in{raw::I32(1), raw::I32(1), raw::I32(1), raw::I32(0), raw::I32(client), raw::Str("")};
        for (int i = 0; i < 5; ++i)
            in.push_back(raw::Bin(""));
        in.push_back(raw::Str(""));
        in.push_back(raw::I32(status));
        return op->Call("AddTokenRequest", in, op->user, op->session);
    };
    EXPECT_EQ(add_request(4040, 81).result, 41u);
    EXPECT_EQ(add_request(4, 9999).result, 41u);
    const raw::Response request = add_request(4, 221);
    ASSERT_EQ(request.result, 0u);
    const int32_t request_id = static_cast<int32_t>(Number(request.outputs.at(0)));
    ASSERT_EQ(op->Call("ChangeTokenRequestStatus", {raw::I32(request_id), raw::I32(222), raw::Str("")}, op->user,
                       op->session)
                  .result,
              0u);
    const raw::Response request_info = op->Call("TokenRequestInfo", {raw::I32(request_id)}, op->user, op->session);
    ASSERT_EQ(request_info.result, 0u);
    EXPECT_EQ(Number(request_info.outputs[0]), 222);
    EXPECT_EQ(Number(request_info.outputs[2]), 1); // the request type
    EXPECT_NE(Text(request_info.outputs[3]).find(std::string("Subskrybent") + kField + "Zofia Wójcik"),
              std::string::npos);

    const raw::Response top = op->Call("GetClientTree", {raw::I32(0)}, op->user, op->session);
    ASSERT_EQ(top.result, 0u);
    EXPECT_EQ(Text(top.outputs.at(0)), std::string("4") + kField + "Centrala" + kField + "5" + kField + "Centrala" +
                                           kRecord + "1" + kField + "Przestrzeń demonstracyjna" + kField + "0" +
                                           kField + "Przestrzeń demonstracyjna");
    const raw::Response under = op->Call("GetClientTree", {raw::I32(5)}, op->user, op->session);
    const auto records = Split(Text(under.outputs.at(0)), kRecord);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records.back(), std::string("4") + kField + "Centrala" + kField + "5" + kField + "Centrala");
    // Another space's node is named to nobody outside it.
    auto trainer = As("trainer");
    const raw::Response elsewhere = trainer->Call("GetClientTree", {raw::I32(5)}, trainer->user, trainer->session);
    ASSERT_EQ(elsewhere.result, 0u);
    EXPECT_EQ(Text(elsewhere.outputs.at(0)), "");
}

} // namespace

// Every object of the demo data has its creation date: no history shows
// the start of the epoch.
TEST_F(Demo, EveryHistoryDatesItsObject)
{
    auto c = As("admin");
    int histories = 0;
    for (const remote::BrixFunction& f : remote::BrixCatalogue()) {
        const std::string name = f.name;
        if (!name.ends_with("History") || f.inputs.empty() || f.inputs[0].type != remote::BrixType::I32)
            continue;
        SCOPED_TRACE(name);
        // Groups are numbered apart from the accounts.
        const raw::Response r = c->Call(f.remoteName, LoadInputs(f, name == "GroupStatHistory" ? 101 : 1), c->user, c->session);
        if (r.result == 37)
            continue; // no handler
        ASSERT_EQ(r.result, 0u);
        ++histories;
        for (size_t i = 0; i < f.outputs.size(); ++i) {
            if (std::string(f.outputs[i].name) == "history") {
                EXPECT_EQ(Text(r.outputs.at(i)).find("1970-01-01"), std::string::npos) << Text(r.outputs.at(i));
            }
        }
    }
    EXPECT_GT(histories, 20);
}

namespace {

struct GiveWayCase {
    const char* function; // the operator's polled call, left uncollected
    bool gives_way;
};

} // namespace

// Only the answer of a call that changed nothing stored gives way to
// another account's call: the operator's uncollected document export does,
// and his client collects busy; his uncollected new document's answer stays
// (the other call is refused as busy) and his client collects its real
// result, the document's id.
TEST_F(Demo, OnlyAnAnswerOfACallThatChangedNothingGivesWay)
{
    const GiveWayCase cases[] = {{"DocExport", true}, {"CreateDoc", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.function);
        const std::string content(4096, 'y');
        const size_t asking = raw::Encode({"CreateDoc", DocumentInputs(1, content), 1, 1, 1}).size();
        // Room for the other account's request and 16 bytes more: any answer
        // held must give way for it.
        Start(false, [&](gateway::Config& config) {
            config.request_budget = asking + 16;
            config.uncollected_grace_ms = 0;
            config.budget_wait_ms = 0;
        });
        auto oper = As("operator");
        const raw::Response stored = oper->Call("CreateDoc", DocumentInputs(1, "x"), oper->user, oper->session);
        ASSERT_EQ(stored.result, 0u);
        ASSERT_FALSE(stored.outputs.empty());
        oper->session = oper->OpenSession(oper->user, 1); // polling
        ASSERT_NE(oper->session, 0u);
        const auto id = static_cast<int32_t>(Number(stored.outputs[0]));
        const std::vector<raw::Block> inputs =
            std::string(test.function) == "DocExport" ? std::vector<raw::Block>{raw::I32(id)} : DocumentInputs(1, "z");
        const uint32_t op = oper->NextOperation();
        ASSERT_TRUE(oper->Write(raw::Encode({test.function, inputs, op, oper->user, oper->session})));
        ASSERT_EQ(oper->Read(9), raw::AckAccepted());
        ASSERT_TRUE(raw::Eventually([&] {
            return oper->Write(raw::EncodePing(op, oper->session, 0)) &&
                   oper->Read(9) == raw::Bytes{255, 0, 0, 0, 9, 0, 0, 0, 1};
        }));

        auto admin = As("admin");
        const raw::Bytes request =
            raw::Encode({"CreateDoc", DocumentInputs(1, content), admin->NextOperation(), admin->user, admin->session});
        ASSERT_TRUE(admin->Write(request));
        const raw::Bytes ack = admin->Read(9);
        EXPECT_EQ(ack, test.gives_way ? raw::AckAccepted() : raw::AckBusy());
        if (ack == raw::AckAccepted()) {
            EXPECT_EQ(admin->ReadResponse().result, 0u);
        }
        ASSERT_TRUE(oper->Write(raw::EncodePing(op, oper->session, 1)));
        const raw::Response collected = oper->ReadResponse();
        EXPECT_EQ(collected.result, test.gives_way ? 2u : 0u);
        EXPECT_EQ(collected.outputs.empty(), test.gives_way);
    }
}
