// The gateway knows the catalogue: typed handlers, unknown functions (37),
// ill-typed inputs (38).
#include "GatewaySession.h"

#include "remote/BrixTraits.h"

namespace {

using remote_gateway::Reply;

class CatalogueGateway : public GatewaySession {};

TEST_F(CatalogueGateway, TypedHandlerGetsCheckedInputs)
{
    int32_t gotSpace = 0;
    std::string gotName;
    remote_gateway::On<brixfn::CheckRAName>(*gw, [&](const gateway::Call&, int32_t space, const std::string& name) {
        gotSpace = space;
        gotName = name;
        return Reply<brixfn::CheckRAName>{.result = 0, .outputs = {int64_t{1} << 32}};
    });
    int exists = 0;
    ASSERT_EQ(brix_CheckRAName(api, user, session, 5, u"Zażółć", &exists), 0);
    EXPECT_EQ(gotSpace, 5);
    EXPECT_EQ(gotName, "Zażółć");
    EXPECT_EQ(exists, 1); // the low 32 bits alone would read as a free name

    remote_gateway::On<brixfn::GetAllRAByVsID>(*gw, [](const gateway::Call&, int32_t) {
        return Reply<brixfn::GetAllRAByVsID>{.result = 0, .outputs = {"1:RA\n2:RB", (int64_t{1} << 32) + 2}};
    });
    char16_t* lines = nullptr;
    int count = 0;
    ASSERT_EQ(brix_GetAllRAByVsID(api, user, session, 5, &lines, &count), 0);
    EXPECT_EQ(std::u16string(lines), u"1:RA\n2:RB");
    EXPECT_EQ(count, 2);
    kyp_rel_free(lines);
}

// A caller of CreateCert may give no place for its last output.
TEST_F(CatalogueGateway, NullOutputAddress)
{
    AnswerSynthetic("CreateCert");
    const uint8_t request[] = {0x30, 0x00};
    void* reply = nullptr;
    int length = 0;
    ASSERT_EQ(brix_CreateCert(api, user, session, 1, request, 2, &reply, &length, nullptr), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(reply), static_cast<size_t>(length)), "bytes 1");
    kyp_rel_free(reply);
}

TEST_F(CatalogueGateway, UnknownFunctionAndIllTypedInputs)
{
    int exists = 0;
    boxes.MessageBox(IDOK, u"\n CheckCaName (1, 1)"_qs, kErrorBox);
    EXPECT_EQ(brix_CheckCaName(api, user, session, 5, u"CA", &exists), 37);
    const QStringList shown = boxes.TakeMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].endsWith(u"\n CheckCaName (1, 1)"_qs)) << shown[0].toStdString();

    // The name of a catalogue function with inputs of other types.
    AnswerSynthetic("CheckRAName");
    int result = 0;
    int64_t wide = 0;
    ASSERT_EQ(brixapi_run_functionW(api, user, session, 1, 1, u"CheckRAName", &result, BRIX_TYPE_INT32, 5,
                                    BRIX_TYPE_END, BRIX_TYPE_INT64, &wide, BRIX_TYPE_END),
              0);
    EXPECT_EQ(result, 38);
    ASSERT_EQ(brixapi_run_functionW(api, user, session, 1, 1, u"CheckRAName", &result, BRIX_TYPE_INT32, 5,
                                    BRIX_TYPE_INT32, 6, BRIX_TYPE_END, BRIX_TYPE_INT64, &wide, BRIX_TYPE_END),
              0);
    EXPECT_EQ(result, 38);

    // Through the typed function the same name is answered.
    EXPECT_EQ(brix_CheckRAName(api, user, session, 5, u"RA", &exists), 0);
}

// An answer whose outputs do not fit the function fails the call with the
// library's code (24): outputs read before the misfit are filled, the rest
// stay as the caller set them.
TEST_F(CatalogueGateway, AnswersThatDoNotFitTheFunction)
{
    using gateway::Type;
    using gateway::Value;
    struct Case {
        const char* what;
        std::vector<Type> sent;
        std::vector<Value> outputs;
        int a, status;
        const char16_t* properties; // null: left null
    };
    const Case cases[] = {
        {"missing", {Type::I32}, {Value::I32(1)}, 1, -7, nullptr},
        {"extra",
         {Type::I32, Type::I32, Type::WString, Type::I32},
         {Value::I32(1), Value::I32(2), Value::WString("p"), Value::I32(4)},
         1, 2, u"p"},
        {"mistyped", {Type::I32, Type::String, Type::WString}, {Value::I32(1), Value::String("abc"), Value::WString("p")},
         1, -7, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gw->Expect({"RAInfo", {Type::I32}, c.sent});
        gw->On("RAInfo", [&c](const gateway::Call&) { return gateway::Reply{.result = 0, .outputs = c.outputs}; });
        int a = -7, status = -7;
        char16_t* properties = nullptr;
        EXPECT_EQ(brix_RAInfo(api, user, session, 3, &a, &status, &properties), 24);
        EXPECT_EQ(GetLastBrixResult(), 24);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(properties ? std::u16string(properties) : u"(null)", c.properties ? c.properties : u"(null)");
        kyp_rel_free(properties);
        // The connection stays usable: the rest of the packet was read.
        EXPECT_EQ(brixapi_connect(api), 0);
    }
}

} // namespace
