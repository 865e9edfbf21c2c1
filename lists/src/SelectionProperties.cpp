#include "lists/SelectionProperties.h"

#include "core/Format.h"
#include "core/KypHolders.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "resources/string_ids.h"

#include <cstring>

namespace lists {
namespace {

using Handles = std::tuple<brixapi_t*, uint32_t, uint32_t>;

// The call shapes of the information functions, by the order of their outputs.
template <auto F>
int ProtStatus(const Handles& h, int id, ObjectInfo& o, char16_t** text)
{
    uint8_t prot = 0;
    const int r = F(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &prot, &o.status, text);
    o.isProtected = prot != 0;
    return r;
}
template <auto F>
int SecondProtStatus(const Handles& h, int id, ObjectInfo& o, char16_t** text)
{
    uint8_t prot = 0;
    const int r = F(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &o.second, &prot, &o.status, text);
    o.isProtected = prot != 0;
    return r;
}
template <auto F>
int SecondStatus(const Handles& h, int id, ObjectInfo& o, char16_t** text)
{
    return F(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &o.second, &o.status, text);
}
template <auto F>
int Status(const Handles& h, int id, ObjectInfo& o, char16_t** text)
{
    return F(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &o.status, text);
}
template <auto F>
int StatusSecond(const Handles& h, int id, ObjectInfo& o, char16_t** text)
{
    return F(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &o.status, &o.second, text);
}
int TokenModel(const Handles& h, int id, ObjectInfo& o, char16_t** text)
{
    uint8_t portal = 0;
    const int r = brix_TokenModelInfo(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &o.status, &portal, text);
    o.third = portal;
    return r;
}
int TokenRequest(const Handles& h, int id, ObjectInfo& o, char16_t** text)
{
    return brix_TokenRequestInfo(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &o.status, &o.second, &o.third,
                                 text);
}

using InfoCall = int (*)(const Handles&, int, ObjectInfo&, char16_t**);
struct InfoFunction {
    const char* name; // as the kind table names it
    InfoCall call;
};

const InfoFunction kInfoFunctions[] = {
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

InfoCall FindInfoCall(const char* name)
{
    if (!name)
        return nullptr;
    for (const InfoFunction& f : kInfoFunctions)
        if (std::strcmp(f.name, name) == 0)
            return f.call;
    return nullptr;
}

// The token lists' objects are never marked.
bool IsTokenInfo(const char* name)
{
    return std::strcmp(name, "TokenUniqueInfo") == 0 || std::strcmp(name, "TokenInfo") == 0 ||
           std::strcmp(name, "TokenMifareInfo") == 0;
}

} // namespace

bool CRemoteObjectInfo::GetObjectInfo(ListKind kind, int id, ObjectInfo& info, int& caFormat)
{
    info = {};
    const ListKindInfo* kindInfo = FindListKind(kind);
    const char* name = kindInfo ? kindInfo->object->info : nullptr;
    const InfoCall call = FindInfoCall(name);
    if (!call)
        return false;
    const Handles h{m_document.GetConnection(), m_document.GetUserContext(), m_document.GetSessionContext()};
    CKypTChar text;
    const int result = call(h, id, info, text.GetAddress());
    if (std::strcmp(name, "CAInfo") == 0) {
        caFormat = 0;
        int format = 0;
        if (brix_GetCaProfileFormat(std::get<0>(h), std::get<1>(h), std::get<2>(h), id, &format) == 0)
            caFormat = format;
    }
    if (IsTokenInfo(name))
        info.isProtected = false;
    if (text.Get())
        info.text = QString::fromUtf16(text.Get());
    return result == 0;
}

PaneContent ShowSelectionProperties(CommandState& state, ListKind kind, int row, int rowCount, int rowId,
                                    IObjectInfoSource& source, IBrixDocument& document)
{
    state.Reset(row);
    if (row < 0 || row >= rowCount) {
        state.m_nSelItem = -1;
        return {};
    }
    ObjectInfo info;
    if (!source.GetObjectInfo(kind, rowId, info, state.m_nCaFormat))
        return {false, FormatRes(IDS_LIST_NO_OBJECT_INFO, char16_t(0x1F), rowId, char16_t(0x1E)), false};
    RecordCommandState(state, kind, rowId, info, document);
    return {false, info.text, kind == 0x2005};
}

} // namespace lists
