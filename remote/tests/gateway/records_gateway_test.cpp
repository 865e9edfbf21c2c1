// Server-object records load one object from the test gateway and map the
// outputs to their fields.
#include "GatewaySession.h"

#include "remote/UlvClient.h"
#include "remote/UlvObjects.h"
#include "remote/UlvRequest.h"

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string_view>

namespace {

using remote::BrixType;

// The outputs of a load in the words of the records' documentation: int,
// int64, text, byte, bytes; "text*27" is 27 texts. Typed by hand, so a
// catalogue that moves or retypes an output fails the load as a real server
// would make it fail.
std::vector<BrixType> Outputs(std::string_view words)
{
    // Built on the first call, which happens while the constants below are being initialised, so
    // it does not depend on the order of namespace-level initialisation.
    static const std::map<std::string, BrixType, std::less<>> kinds = {
        {"int", BrixType::I32}, {"int64", BrixType::I64}, {"text", BrixType::WString},
        {"byte", BrixType::U8}, {"bytes", BrixType::Binary}};
    std::vector<BrixType> types;
    std::istringstream in{std::string(words)};
    for (std::string word; in >> word;) {
        const size_t star = word.find('*');
        // A word without a star counts once; "bytes*5" gives the kind "bytes" and 5 entries. An
        // unknown word fails the test and adds nothing, which also shifts the outputs after it.
        const int times = star == std::string::npos ? 1 : std::stoi(word.substr(star + 1));
        const auto kind = kinds.find(word.substr(0, star));
        EXPECT_NE(kind, kinds.end()) << word;
        if (kind != kinds.end())
            types.insert(types.end(), static_cast<size_t>(times), kind->second);
    }
    return types;
}

// Positions count from 1 across the repeats. A subscriber has numbers at 1 to 5, texts at 6 and 7,
// binaries at 8 to 12, a text at 13 and a number at 14. A token request has numbers at 1 to 8, a
// text at 9, binaries at 10 to 14, texts at 15 and 16 and a number at 17.
const std::vector<BrixType> kClientOutputs = Outputs("int int int int int text text bytes*5 text int");
const std::vector<BrixType> kRequestOutputs = Outputs("int*7 int64 text bytes*5 text text int");

// What a synthetic answer gives output k (counted from 1), as a record hands
// it on.
struct Got {
    // The constructors convert implicitly, so a getter's number or text can be returned as it is.
    // Each sets one member and leaves the other at its default, and equality compares both, so a
    // text never equals a nonzero number. A null text becomes "(null)" and so differs from an
    // empty one.
    Got(int64_t n) : number(n) {}
    Got(const char16_t* t) : text(t ? t : u"(null)") {}
    Got(std::u16string t) : text(std::move(t)) {}
    int64_t number = 0;
    std::u16string text;
    bool operator==(const Got&) const = default;
};
// Lets a failed comparison print both members instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Got& g)
{
    return os << g.number << " \"" << QString::fromStdU16String(g.text).toStdString() << '"';
}

// Takes the expected value from the same function that fills the answer, so the two can't drift
// apart. Texts go from UTF-8 to UTF-16, the form in which the getters are compared; other types
// are read as numbers, which is why binary outputs have their own helper below.
Got Synthetic(BrixType type, int k)
{
    const gateway::Value v = SyntheticValue(type, k);
    if (type == BrixType::WString)
        return QString::fromStdString(v.Text()).toStdU16String();
    return v.Number();
}

std::string SyntheticBytes(int k)
{
    return SyntheticValue(BrixType::Binary, k).Text();
}

// A missing buffer reads as "(none)", so it can't pass for one that exists but is empty.
std::string BinaryText(const CDynBuff* b)
{
    return b ? std::string(reinterpret_cast<const char*>(b->GetBytes()), static_cast<size_t>(b->GetSize())) : "(none)";
}

// Ties a getter to the output it must show. The position counts from 1, as in the synthetic
// values, and CheckLoad subtracts 1 to find its type.
template <class R>
struct Field {
    int output;
    std::function<Got(const R&)> get;
};

// An input the load must send, compared by type as well as by value, since the same number can
// travel as a byte or as a 32-bit integer.
struct Input {
    gateway::Type type;
    int64_t number;
};

// The fixture is itself the session document, so records can be built from *this and take the
// connection and contexts of the running test.
class GatewayRecords : public GatewayDocument {
protected:

    // Returns a factory rather than a record because CheckLoad needs two fresh ones. The factory
    // holds the fixture's address, so it is for use within the same test.
    template <class R>
    std::function<std::unique_ptr<R>()> ByDocument()
    {
        return [this] { return std::make_unique<R>(*this); };
    }
    // For records that are built from the connection and the two contexts instead of a document.
    // The handles are read when the factory runs, not when it is made.
    template <class R>
    std::function<std::unique_ptr<R>()> ByHandles()
    {
        return [this] { return std::make_unique<R>(api, user, session); };
    }

    // Loads a record from a synthetic answer and compares each field with
    // the output it comes from; then a refused load.
    template <class R>
    void CheckLoad(const char* function, const std::vector<BrixType>& outputs,
                   const std::function<std::unique_ptr<R>()>& make, const std::vector<Field<R>>& fields,
                   std::vector<Input> inputs = {{gateway::Type::I32, 42}})
    {
        SCOPED_TRACE(function);
        // The gateway files calls under the remote name, which the catalogue supplies for the
        // function's own name.
        const auto* fn = remote::FindBrixFunction(function);
        ASSERT_NE(fn, nullptr);
        AnswerTyped(function, outputs);
        std::unique_ptr<R> record = make();
        // 123 is what a record reports before any load, so the 0 expected afterwards must come
        // from the call.
        EXPECT_EQ(record->GetResult(), 123);
        record->Load(42);
        EXPECT_EQ(record->GetResult(), 0);
        EXPECT_EQ(record->GetId(), 42);
        const std::vector<gateway::Value> sent = gw->LastInputs(fn->remoteName);
        // Stops here on a wrong count, because the loop below indexes both lists.
        ASSERT_EQ(sent.size(), inputs.size());
        for (size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(sent[i].type, inputs[i].type) << i;
            EXPECT_EQ(sent[i].Number(), inputs[i].number) << i;
        }
        // Synthetic values depend on the position, so a getter that reads a neighbouring output of
        // the same type still fails.
        for (const auto& f : fields)
            EXPECT_EQ(f.get(*record), Synthetic(outputs.at(static_cast<size_t>(f.output - 1)), f.output))
                << "output " << f.output;

        // The refusal needs a new record: its result must move from the initial state to 54, with
        // nothing left from the load that worked.
        AnswerTyped(function, outputs, 54);
        record = make();
        record->Load(43);
        EXPECT_EQ(record->GetResult(), 54);
    }
};

TEST_F(GatewayRecords, ServerObjectsMapOutputsToFields)
{
    // Outputs without a getter in the list still count: the whole row of types must fit the
    // function's signature, or the call fails with 24 and the result check catches it. Here "text
    // text*5" fills 7 to 12, and only 7 is compared.
    CheckLoad<CUlvAccount>("GetAccountByID", Outputs("int int int int int64 int64 text text*5 byte int int64 int"),
                           ByDocument<CUlvAccount>(),
                           {{1, [](auto& r) { return Got(r.GetAccountTypeID()); }},
                            {2, [](auto& r) { return Got(r.GetVspaceId()); }},
                            {3, [](auto& r) { return Got(r.GetRaId()); }},
                            {7, [](auto& r) { return Got(r.GetName()); }}});
    CheckLoad<CUlvAccountAttrType>("GetAccountAttrTypeByID", Outputs("int64 int text text"),
                                   ByHandles<CUlvAccountAttrType>(),
                                   {{2, [](auto& r) { return Got(r.GetOccurrence()); }},
                                    {3, [](auto& r) { return Got(r.GetName()); }}});
    // With no fields to compare, this checks the result, the id, the input sent and the types of
    // the three outputs.
    CheckLoad<CUlvAccountType>("GetAccountTypeByID", Outputs("int64 text text"), ByHandles<CUlvAccountType>(), {});
    // The two literals join into one list of 22 outputs; the space that opens the second keeps
    // "int" and "int64" apart.
    CheckLoad<CUlvCa>("GetCaByID",
                      Outputs("int text int int int int64 int64 text text byte byte byte text text text int byte int"
                              " int64 int bytes bytes"),
                      ByDocument<CUlvCa>(),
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
    // The outputs 20 to 22 and 23 to 25 have the same types, int int text, so swapping the full
    // and delta groups would pass the type check. Only the values show it: output 20 must not turn
    // up in the delta getter.
    CheckLoad<CUlvCrlPol>("GetCrlPolicyByID",
                          Outputs("int text int int int int64 int64 text text int*4 text text int int int64 int64 int int"
                                  " text int int text byte byte int int64 int bytes bytes"),
                          ByDocument<CUlvCrlPol>(),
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
    // The 27 texts start at output 5, so text 1 is output 5, which GetName reads too, and text 27
    // is output 31, just before the flags at 32. The number is captured by value because the
    // getters run after the loop has ended.
    for (int text = 1; text <= 27; ++text)
        raFields.push_back({4 + text, [text](auto& r) { return Got(r.GetText(text)); }});
    CheckLoad<CUlvRa>("GetRAByID", Outputs("int int int64 int64 text*27 int int int64 int"), ByHandles<CUlvRa>(), raFields);
    CheckLoad<CUlvVspace>("GetVspaceByID", Outputs("int64 text*5 int64 int64 byte int int64 int int64"),
                          ByDocument<CUlvVspace>(),
                          {{2, [](auto& r) { return Got(r.GetName()); }},
                           {3, [](auto& r) { return Got(r.GetDescription()); }},
                           {4, [](auto& r) { return Got(r.GetCountry()); }},
                           {5, [](auto& r) { return Got(r.GetOrganization()); }},
                           {6, [](auto& r) { return Got(r.GetOrganizationalUnit()); }},
                           {9, [](auto& r) { return Got(r.GetBuiltIn()); }},
                           {12, [](auto& r) { return Got(r.GetStatus()); }}});
    CheckLoad<CUlvX509ProfType>("GetX509ProfTypeByID", Outputs("int64 text text bytes"),
                                ByHandles<CUlvX509ProfType>(),
                                {{1, [](auto& r) { return Got(r.GetCreated()); }},
                                 {2, [](auto& r) { return Got(r.GetName()); }},
                                 {3, [](auto& r) { return Got(r.GetDescription()); }}});
}

// The connection is asked for before the contexts, so a reconnect's new
// contexts are the ones sent; kept handles go as they were given.

TEST_F(GatewayRecords, SubscribersMapOutputsToFields)
{
    // Shared by the three loads below. The binaries at 8 to 12 are left out because a Got holds a
    // number or a text; they are compared by column further down.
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
    // The flag given to the record and the byte expected on the wire. Of the three values tried, 1
    // travels as 1, while 0 and 2 both travel as 0, so the flag is not passed on unchanged.
    struct FlagCase {
        uint8_t loadFlag, sent;
    };
    for (const FlagCase c : {FlagCase{1, 1}, FlagCase{0, 0}, FlagCase{2, 0}})
        CheckLoad<CUlvClient>("GetClientByID", kClientOutputs, [&] { return std::make_unique<CUlvClient>(*this, 0, 0, c.loadFlag); },
                              clientFields, {{gateway::Type::I32, 42}, {gateway::Type::U8, c.sent}});
    // This load sends the id alone, without the flag byte, so the default input list applies.
    CheckLoad<CUlvHistClient>("GetClientByHistID", Outputs("int*6 text bytes*5 text"), ByDocument<CUlvHistClient>(),
                              {{2, [](auto& r) { return Got(r.GetVspaceId()); }},
                               {3, [](auto& r) { return Got(r.GetRaId()); }},
                               {5, [](auto& r) { return Got(r.GetProfileId()); }},
                               {7, [](auto& r) { return Got(r.GetValueText()); }}});

    // The binary attributes of columns 101 to 105 with their lengths.
    AnswerTyped("GetClientByID", kClientOutputs);
    CUlvClient client(*this, 0, 0, 1);
    EXPECT_EQ(client.GetId(), 0);
    client.Load(42);
    // Column 101 is output 8 and column 105 is output 12, hence the 93 taken off.
    for (int column = 101; column <= 105; ++column)
        EXPECT_EQ(BinaryText(client.GetBinary(column)), SyntheticBytes(column - 93)) << column;
    // One past the last binary column gives null, not an empty buffer.
    EXPECT_EQ(client.GetBinary(106), nullptr);
    // The same record is loaded again on purpose: after a refusal the buffer of column 101 still
    // exists but is empty, so bytes of the earlier subscriber don't show under the new id.
    AnswerTyped("GetClientByID", kClientOutputs, 68);
    client.Load(43);
    EXPECT_EQ(client.GetBinary(101)->GetSize(), 0);

    // Never loaded, so these are the initial values: -1, which can't be mistaken for the id 0 a
    // new subscriber record has.
    CUlvHistClient hist(*this);
    EXPECT_EQ(hist.GetVspaceId(), -1);
    EXPECT_EQ(hist.GetProfileId(), -1);
}

TEST_F(GatewayRecords, SubscriberByUniqueNameAsksOncePerName)
{
    // This function answers with the subscriber's id first and then the usual outputs, so each
    // position moves up by one: the name goes from 6 to 7 and the status from 14 to 15, which
    // gives 1015.
    std::vector<BrixType> byUnique = kClientOutputs;
    byUnique.insert(byUnique.begin(), BrixType::I32);
    AnswerTyped("GetClientNodeByUnique", byUnique);
    CUlvClient client(*this, 0, 0, 1);
    client.LoadByUnique(u"Węzeł"_qs, u"Profil"_qs);
    ASSERT_EQ(gw->Calls("GetClientNodeByUnique"), 1);
    EXPECT_EQ(gw->LastInputs("GetClientNodeByUnique")[0].Text(), "Węzeł");
    EXPECT_EQ(gw->LastInputs("GetClientNodeByUnique")[1].Text(), "Profil");
    EXPECT_EQ(client.GetResult(), 0);
    EXPECT_EQ(client.GetId(), 1001);                            // output 1
    EXPECT_EQ(Got(client.GetName()), Synthetic(BrixType::WString, 7)); // output 7 = display name
    EXPECT_EQ(client.GetStatus(), 1015);

    // Names that differ only in case count as the same, including letters outside ASCII such as
    // "ę" and "Ę", so the count stays at 1. A different first name then causes a second call.
    client.LoadByUnique(u"WĘZEŁ"_qs, u"profil"_qs);
    EXPECT_EQ(gw->Calls("GetClientNodeByUnique"), 1);
    client.LoadByUnique(u"Inny"_qs, u"profil"_qs);
    EXPECT_EQ(gw->Calls("GetClientNodeByUnique"), 2);
}

TEST_F(GatewayRecords, TokenRequestMapsOutputsToFields)
{
    CheckLoad<CUlvRequest>("GetTokenRequestByID", kRequestOutputs, ByDocument<CUlvRequest>(),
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
    // CheckLoad keeps its records to itself, so the binaries need a load of their own. Column 101
    // is output 10 here, not 8 as for a subscriber, hence 91.
    AnswerTyped("GetTokenRequestByID", kRequestOutputs);
    CUlvRequest request(*this);
    request.Load(42);
    for (int column = 101; column <= 105; ++column)
        EXPECT_EQ(BinaryText(request.GetBinary(column)), SyntheticBytes(column - 91)) << column;
}

} // namespace
