/*
 * Gives functions of the remote API, whose output parameters differ, one common InfoCall signature
 * so that a caller can pick one by name. FindInfoCall searches a constant table that pairs a name
 * with an adapter. The adapter passes the connection, both contexts and the id through, spreads
 * the outputs over an InfoOutputs and returns the API's result code unchanged. Fields that a
 * function has no output for keep what the caller put there.
 */
#include "shell/InfoCalls.h"

#include "remote/BrixFunctions.h"

namespace shell {
namespace {

// The call shapes, by the order of their outputs.
template <auto F>
int ProtStatus(brixapi_t* c, uint32_t u, uint32_t s, int id, InfoOutputs& o, char16_t** text)
{
    // Starting at 0 makes a call that writes no byte come out as not protected; a non-zero byte of
    // whatever value counts as true.
    uint8_t prot = 0;
    const int r = F(c, u, s, id, &prot, &o.status, text);
    o.isProtected = prot != 0;
    return r;
}
template <auto F>
int SecondProtStatus(brixapi_t* c, uint32_t u, uint32_t s, int id, InfoOutputs& o, char16_t** text)
{
    uint8_t prot = 0;
    const int r = F(c, u, s, id, &o.second, &prot, &o.status, text);
    o.isProtected = prot != 0;
    return r;
}
template <auto F>
int SecondStatus(brixapi_t* c, uint32_t u, uint32_t s, int id, InfoOutputs& o, char16_t** text)
{
    return F(c, u, s, id, &o.second, &o.status, text);
}
template <auto F>
int Status(brixapi_t* c, uint32_t u, uint32_t s, int id, InfoOutputs& o, char16_t** text)
{
    return F(c, u, s, id, &o.status, text);
}
// SecondStatus passes these two the other way round, so a new table row must use the adapter that
// matches its function's parameter order.
template <auto F>
int StatusSecond(brixapi_t* c, uint32_t u, uint32_t s, int id, InfoOutputs& o, char16_t** text)
{
    return F(c, u, s, id, &o.status, &o.second, text);
}
int TokenModel(brixapi_t* c, uint32_t u, uint32_t s, int id, InfoOutputs& o, char16_t** text)
{
    // The API writes a byte here, so it goes through a local and is widened into third afterwards.
    uint8_t portal = 0;
    const int r = brix_TokenModelInfo(c, u, s, id, &o.status, &portal, text);
    o.third = portal;
    return r;
}
int TokenRequest(brixapi_t* c, uint32_t u, uint32_t s, int id, InfoOutputs& o, char16_t** text)
{
    return brix_TokenRequestInfo(c, u, s, id, &o.status, &o.second, &o.third, text);
}

constexpr struct {
    std::string_view name;
    InfoCall call;
} kInfoCalls[] = {
    {"ProfInfo", ProtStatus<brix_ProfInfo>},
    {"CAInfo", SecondProtStatus<brix_CAInfo>},
    {"CACertInfo", SecondStatus<brix_CACertInfo>},
    {"KaCertInfo", Status<brix_KaCertInfo>},
    {"CrlPolicyInfo", ProtStatus<brix_CrlPolicyInfo>},
    {"CertPolicyInfo", ProtStatus<brix_CertPolicyInfo>},
    {"TokenPolicyInfo", ProtStatus<brix_TokenPolicyInfo>},
    {"VspaceInfo", ProtStatus<brix_VspaceInfo>},
    {"RAInfo", SecondStatus<brix_RAInfo>},
    {"AccountInfo", ProtStatus<brix_AccountInfo>},
    {"GroupInfo", ProtStatus<brix_GroupInfo>},
    {"PubConfInfo", SecondStatus<brix_PubConfInfo>},
    {"PubJobInfo", Status<brix_PubJobInfo>},
    {"HsmInfo", Status<brix_HsmInfo>},
    {"TokenModelInfo", TokenModel},
    {"CaseInfo", Status<brix_CaseInfo>},
    {"NumberInfo", Status<brix_NumberInfo>},
    {"ClientProfileInfo", Status<brix_ClientProfileInfo>},
    {"CertInfo", StatusSecond<brix_CertInfo>},
    {"CrlInfo", Status<brix_CrlInfo>},
    {"TokenUniqueInfo", StatusSecond<brix_TokenUniqueInfo>},
    {"ClientInfo", SecondStatus<brix_ClientInfo>},
    {"DocInfo", SecondStatus<brix_DocInfo>},
    {"EmailInfo", Status<brix_EmailInfo>},
    {"TokenInfo", Status<brix_TokenInfo>},
    {"TokenMifareInfo", Status<brix_TokenMifareInfo>},
    {"TokenRequestInfo", TokenRequest},
};

}  // namespace

InfoCall FindInfoCall(std::string_view name)
{
    // The match is exact, including case: "CAInfo" is found, "CaInfo" gives nullptr, which the
    // caller must test before calling.
    for (const auto& f : kInfoCalls)
        if (f.name == name)
            return f.call;
    return nullptr;
}

}  // namespace shell
