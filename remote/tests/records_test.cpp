// Server-object records load one object and map the outputs to their fields,
// against the stand-in of the client library.
#include "FakeBrixApi.h"

#include "core/RovException.h"
#include "remote/BrixCatalogue.h"
#include "remote/UlvClient.h"
#include "remote/UlvObjects.h"
#include "remote/UlvRequest.h"

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using remote::BrixType;

brixapi_t* const kConnection = reinterpret_cast<brixapi_t*>(0x1000);

// A session document whose connection is renewed at every request: the
// contexts it hands out afterwards are the new ones.
class TestDocument : public IBrixDocument {
public:
    brixapi_t* GetConnection() override
    {
        ++reconnects;
        return kConnection;
    }
    uint32_t GetUserContext() override { return 100 + reconnects; }
    uint32_t GetSessionContext() override { return 200 + reconnects; }
    bool HasPrivilege(int privilege) override { return privileges.count(privilege) != 0; }

    uint32_t reconnects = 0;
    std::set<int> privileges;
};

// What a synthetic answer gives output k (counted from 1): numbers and
// texts that tell the outputs apart.
struct Got {
    Got(int64_t n) : number(n) {}
    Got(const char16_t* t) : text(t ? t : u"(null)") {}
    Got(std::u16string t) : text(std::move(t)) {}
    int64_t number = 0;
    std::u16string text;
    bool operator==(const Got&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Got& g)
{
    return os << g.number << " \"" << QString::fromStdU16String(g.text).toStdString() << '"';
}

Got Synthetic(BrixType type, int k)
{
    switch (type) {
    case BrixType::I32: return int64_t{1000 + k};
    case BrixType::I64: return int64_t{5'000'000'000} + k;
    case BrixType::U8: return int64_t{k};
    case BrixType::U16: return int64_t{40000 + k};
    default: return u"text " + QString::number(k).toStdU16String();
    }
}

std::string SyntheticBytes(int k)
{
    return "bytes " + std::to_string(k);
}

std::vector<fake::Value> SyntheticAnswer(const char* function)
{
    std::vector<fake::Value> values;
    int k = 0;
    for (const auto& p : remote::FindBrixFunction(function)->outputs) {
        const Got g = Synthetic(p.type, ++k);
        switch (p.type) {
        case BrixType::I32: values.push_back(fake::Value::I32(static_cast<int32_t>(g.number))); break;
        case BrixType::I64: values.push_back(fake::Value::I64(g.number)); break;
        case BrixType::U8: values.push_back(fake::Value::U8(static_cast<uint8_t>(g.number))); break;
        case BrixType::U16: values.push_back(fake::Value::U16(static_cast<uint16_t>(g.number))); break;
        case BrixType::WString: values.push_back(fake::Value::Text(g.text)); break;
        case BrixType::Binary: values.push_back(fake::Value::Bytes(SyntheticBytes(k))); break;
        default: ADD_FAILURE() << "no synthetic value of type " << int(p.type); break;
        }
    }
    return values;
}

template <class R>
struct Field {
    int output;
    std::function<Got(const R&)> get;
};

std::string Bytes(const CDynBuff* b)
{
    return b ? std::string(reinterpret_cast<const char*>(b->GetBytes()), static_cast<size_t>(b->GetSize())) : "(none)";
}

// Loads a record from a synthetic answer and compares each field with the
// output it comes from; then a refused load.
template <class R>
void CheckLoad(const char* function, const std::function<std::unique_ptr<R>()>& make,
               const std::vector<Field<R>>& fields, std::vector<fake::Value> expectedInputs = {fake::Value::I32(42)})
{
    SCOPED_TRACE(function);
    const auto* fn = remote::FindBrixFunction(function);
    ASSERT_NE(fn, nullptr);
    fake::Reset({.outputs = SyntheticAnswer(function)});
    std::unique_ptr<R> record = make();
    EXPECT_EQ(record->GetResult(), 123);
    record->Load(42);
    EXPECT_EQ(record->GetResult(), 0);
    EXPECT_EQ(record->GetId(), 42);
    const fake::Call call = fake::LastCall();
    EXPECT_EQ(call.name, std::u16string(fn->remoteNameW));
    EXPECT_EQ(call.connection, kConnection);
    ASSERT_EQ(call.inputs.size(), expectedInputs.size());
    for (size_t i = 0; i < expectedInputs.size(); ++i) {
        EXPECT_EQ(call.inputs[i].code, expectedInputs[i].code) << i;
        EXPECT_EQ(call.inputs[i].number, expectedInputs[i].number) << i;
    }
    ASSERT_EQ(call.outputs.size(), fn->outputs.size());
    for (const auto& f : fields)
        EXPECT_EQ(f.get(*record), Synthetic(fn->outputs[f.output - 1].type, f.output)) << "output " << f.output;

    fake::SetAnswer({.result = 54});
    record = make();
    record->Load(43);
    EXPECT_EQ(record->GetResult(), 54);
}

class Records : public RemoteTest {
protected:
    TestDocument document;
    template <class R>
    std::function<std::unique_ptr<R>()> ByDocument()
    {
        return [this] { return std::make_unique<R>(document); };
    }
    template <class R>
    static std::function<std::unique_ptr<R>()> ByHandles()
    {
        return [] { return std::make_unique<R>(kConnection, 100u, 200u); };
    }
};

TEST_F(Records, ServerObjectsMapOutputsToFields)
{
    CheckLoad<CUlvAccount>("GetAccountByID", ByDocument<CUlvAccount>(),
                           {{1, [](auto& r) { return Got(r.GetAccountTypeID()); }},
                            {2, [](auto& r) { return Got(r.GetVspaceId()); }},
                            {3, [](auto& r) { return Got(r.GetRaId()); }},
                            {7, [](auto& r) { return Got(r.GetName()); }}});
    CheckLoad<CUlvAccountAttrType>("GetAccountAttrTypeByID", ByHandles<CUlvAccountAttrType>(),
                                   {{2, [](auto& r) { return Got(r.GetOccurrence()); }},
                                    {3, [](auto& r) { return Got(r.GetName()); }}});
    CheckLoad<CUlvAccountType>("GetAccountTypeByID", ByHandles<CUlvAccountType>(), {});
    CheckLoad<CUlvCa>("GetCaByID", ByDocument<CUlvCa>(),
                      {{1, [](auto& r) { return Got(r.GetVspaceId()); }},
                       {3, [](auto& r) { return Got(r.GetType()); }},
                       {4, [](auto& r) { return Got(r.GetSerialType()); }},
                       {5, [](auto& r) { return Got(r.GetProfileId()); }},
                       {8, [](auto& r) { return Got(r.GetName()); }},
                       {9, [](auto& r) { return Got(r.GetDescription()); }},
                       {10, [](auto& r) { return Got(r.GetOcspAllowed()); }},
                       {11, [](auto& r) { return Got(r.GetKeyUniqueness()); }},
                       {13, [](auto& r) { return Got(r.GetInitialSerial()); }},
                       {14, [](auto& r) { return Got(r.GetAesKey()); }},
                       {15, [](auto& r) { return Got(r.GetAesIv()); }},
                       {16, [](auto& r) { return Got(r.GetMaxSerialLength()); }}});
    CheckLoad<CUlvCrlPol>("GetCrlPolicyByID", ByDocument<CUlvCrlPol>(),
                          {{3, [](auto& r) { return Got(r.GetCaId()); }},
                           {4, [](auto& r) { return Got(r.GetFullProfileId()); }},
                           {5, [](auto& r) { return Got(r.GetDeltaProfileId()); }},
                           {8, [](auto& r) { return Got(r.GetName()); }},
                           {9, [](auto& r) { return Got(r.GetDescription()); }},
                           {10, [](auto& r) { return Got(r.GetMode()); }},
                           {11, [](auto& r) { return Got(r.GetRevocationReaction()); }},
                           {12, [](auto& r) { return Got(r.GetDelay()); }},
                           {13, [](auto& r) { return Got(r.GetEntryOrder()); }},
                           {16, [](auto& r) { return Got(r.GetFullValidity()); }},
                           {17, [](auto& r) { return Got(r.GetDeltaValidity()); }},
                           {20, [](auto& r) { return Got(r.GetFullGenMode()); }},
                           {21, [](auto& r) { return Got(r.GetFullGenPeriod()); }},
                           {22, [](auto& r) { return Got(r.GetFullGenSchedule()); }},
                           {23, [](auto& r) { return Got(r.GetDeltaGenMode()); }},
                           {24, [](auto& r) { return Got(r.GetDeltaGenPeriod()); }},
                           {25, [](auto& r) { return Got(r.GetDeltaGenSchedule()); }},
                           {26, [](auto& r) { return Got(r.GetPublishAllowed()); }}});
    std::vector<Field<CUlvRa>> raFields = {{1, [](auto& r) { return Got(r.GetType()); }},
                                           {5, [](auto& r) { return Got(r.GetName()); }},
                                           {32, [](auto& r) { return Got(r.GetFlags()); }}};
    for (int text = 1; text <= 27; ++text)
        raFields.push_back({4 + text, [text](auto& r) { return Got(r.GetText(text)); }});
    CheckLoad<CUlvRa>("GetRAByID", ByHandles<CUlvRa>(), raFields);
    CheckLoad<CUlvVspace>("GetVspaceByID", ByDocument<CUlvVspace>(),
                          {{2, [](auto& r) { return Got(r.GetName()); }},
                           {3, [](auto& r) { return Got(r.GetDescription()); }},
                           {4, [](auto& r) { return Got(r.GetCountry()); }},
                           {5, [](auto& r) { return Got(r.GetOrganization()); }},
                           {6, [](auto& r) { return Got(r.GetOrganizationalUnit()); }},
                           {9, [](auto& r) { return Got(r.GetBuiltIn()); }},
                           {12, [](auto& r) { return Got(r.GetStatus()); }}});
    CheckLoad<CUlvX509ProfType>("GetX509ProfTypeByID", ByHandles<CUlvX509ProfType>(),
                                {{1, [](auto& r) { return Got(r.GetCreated()); }},
                                 {2, [](auto& r) { return Got(r.GetName()); }},
                                 {3, [](auto& r) { return Got(r.GetDescription()); }}});
}

// The connection is asked for before the contexts, so a reconnect's new
// contexts are the ones sent; kept handles go as they were given.
TEST_F(Records, HandlesFromTheDocumentOrKept)
{
    CUlvAccount account(document);
    account.Load(1);
    EXPECT_EQ(fake::LastCall().userContext, 101u);
    EXPECT_EQ(fake::LastCall().sessionContext, 201u);
    account.Load(1);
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
        attr.Create(3, u"x"_qs);
        FAIL() << "no exception";
    } catch (const RovAPIException& e) {
        EXPECT_EQ(e.GetFunctionName(), u"CreateAccountAttr"_qs);
        EXPECT_EQ(e.GetResultCode(), 54);
    }
}

TEST_F(Records, SubscribersMapOutputsToFields)
{
    const std::vector<Field<CUlvClient>> clientFields = {
        {1, [](auto& r) { return Got(r.GetClientVspaceId()); }},
        {2, [](auto& r) { return Got(r.GetClientRaId()); }},
        {3, [](auto& r) { return Got(r.GetLinkedId()); }},
        {4, [](auto& r) { return Got(r.GetProfileId()); }},
        {6, [](auto& r) { return Got(r.GetName()); }},
        {7, [](auto& r) { return Got(r.GetValueText()); }},
        {13, [](auto& r) { return Got(r.GetPin()); }},
        {14, [](auto& r) { return Got(r.GetStatus()); }},
    };
    struct FlagCase {
        uint8_t loadFlag, sent;
    };
    for (const FlagCase c : {FlagCase{1, 1}, FlagCase{0, 0}, FlagCase{2, 0}})
        CheckLoad<CUlvClient>("GetClientByID", [&] { return std::make_unique<CUlvClient>(document, 0, 0, c.loadFlag); },
                              clientFields, {fake::Value::I32(42), fake::Value::U8(c.sent)});
    CheckLoad<CUlvHistClient>("GetClientByHistID", ByDocument<CUlvHistClient>(),
                              {{2, [](auto& r) { return Got(r.GetVspaceId()); }},
                               {3, [](auto& r) { return Got(r.GetRaId()); }},
                               {5, [](auto& r) { return Got(r.GetProfileId()); }},
                               {7, [](auto& r) { return Got(r.GetValueText()); }}});

    // The binary attributes of columns 101 to 105 with their lengths.
    fake::Reset({.outputs = SyntheticAnswer("GetClientByID")});
    CUlvClient client(document, 0, 0, 1);
    EXPECT_EQ(client.GetId(), 0);
    client.Load(42);
    for (int column = 101; column <= 105; ++column)
        EXPECT_EQ(Bytes(client.GetBinary(column)), SyntheticBytes(column - 93)) << column;
    EXPECT_EQ(client.GetBinary(106), nullptr);
    fake::SetAnswer({.result = 68});
    client.Load(43);
    EXPECT_EQ(client.GetBinary(101)->GetSize(), 0);

    CUlvHistClient hist(document);
    EXPECT_EQ(hist.GetVspaceId(), -1);
    EXPECT_EQ(hist.GetProfileId(), -1);
}

TEST_F(Records, SubscriberByUniqueNameAsksOncePerName)
{
    fake::Reset({.outputs = SyntheticAnswer("GetClientNodeByUnique")});
    CUlvClient client(document, 0, 0, 1);
    client.LoadByUnique(u"Węzeł"_qs, u"Profil"_qs);
    ASSERT_EQ(fake::Calls().size(), 1u);
    EXPECT_EQ(fake::LastCall().inputs[0].text, u"Węzeł");
    EXPECT_EQ(fake::LastCall().inputs[1].text, u"Profil");
    EXPECT_EQ(client.GetResult(), 0);
    EXPECT_EQ(client.GetId(), 1001);                            // output 1
    EXPECT_EQ(Got(client.GetName()), Synthetic(BrixType::WString, 7)); // output 7 = display name
    EXPECT_EQ(client.GetStatus(), 1015);

    client.LoadByUnique(u"WĘZEŁ"_qs, u"profil"_qs);
    EXPECT_EQ(fake::Calls().size(), 1u);
    client.LoadByUnique(u"Inny"_qs, u"profil"_qs);
    EXPECT_EQ(fake::Calls().size(), 2u);
}

TEST_F(Records, TokenRequestMapsOutputsToFields)
{
    CheckLoad<CUlvRequest>("GetTokenRequestByID", ByDocument<CUlvRequest>(),
                           {{1, [](auto& r) { return Got(r.GetVspaceId()); }},
                            {2, [](auto& r) { return Got(r.GetRequestType()); }},
                            {3, [](auto& r) { return Got(r.GetTokenPolicyId()); }},
                            {4, [](auto& r) { return Got(r.GetTokenModelId()); }},
                            {5, [](auto& r) { return Got(r.GetTokenId()); }},
                            {6, [](auto& r) { return Got(r.GetClientId()); }},
                            {7, [](auto& r) { return Got(r.GetClientProfileId()); }},
                            {8, [](auto& r) { return Got(r.GetCreated()); }},
                            {9, [](auto& r) { return Got(r.GetValueText()); }},
                            {17, [](auto& r) { return Got(r.GetStatus()); }}});
    fake::Reset({.outputs = SyntheticAnswer("GetTokenRequestByID")});
    CUlvRequest request(document);
    request.Load(42);
    for (int column = 101; column <= 105; ++column)
        EXPECT_EQ(Bytes(request.GetBinary(column)), SyntheticBytes(column - 91)) << column;
}

TEST_F(Records, TokenRequestActions)
{
    using A = CUlvRequest::Action;
    struct Case {
        int type, status;
        std::set<int> privileges;
        std::map<A, int> offered;
    };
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
        CUlvRequest request(document, c.status, 5, c.type);
        request.UpdateActions();
        for (int a = 0; a < CUlvRequest::kActionCount; ++a) {
            const auto it = c.offered.find(A(a));
            EXPECT_EQ(request.GetActionStatus(A(a)), it == c.offered.end() ? 0 : it->second) << "action " << a;
        }
    }
}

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
    ScopedSeam<IRequestStatusText> seam(prompt);
    struct Case {
        int newStatus;
        std::optional<QString> text;
        int result;
        int expectedReturn, expectedStatus, asked;
        const char16_t* sentText; // null: nothing sent
    };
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
        if (!c.sentText) {
            EXPECT_TRUE(fake::Calls().empty());
            continue;
        }
        const fake::Call call = fake::LastCall();
        EXPECT_EQ(call.name, u"ChangeTokenRequestStatus");
        ASSERT_EQ(call.inputs.size(), 3u);
        EXPECT_EQ(call.inputs[0].number, 77);
        EXPECT_EQ(call.inputs[1].number, c.newStatus);
        EXPECT_EQ(call.inputs[2].text, c.sentText);
    }
}

} // namespace
