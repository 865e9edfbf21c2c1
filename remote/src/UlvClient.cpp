#include "remote/UlvClient.h"

CUlvClient::CUlvClient(IBrixDocument& document, int vspaceId, int raId, uint8_t loadFlag)
    : CUlvRecord(document), m_vspaceId(vspaceId), m_raId(raId), m_loadFlag(loadFlag)
{
    m_id = 0;
}

void CUlvClient::Load(int id)
{
    m_id = id;
    m_result = 1;
    remote::ReleaseFields(m_fields);
    const uint8_t flag = m_loadFlag == 1 ? 1 : 0;
    m_result = remote::CallWith<brixfn::GetClientByID>(
        m_source.Get(), std::tuple_cat(std::make_tuple(id, flag), remote::OutputArgs<brixfn::GetClientByID>(m_fields)));
    if (m_result == 0)
        remote::SetBytesLengths(m_fields);
}

void CUlvClient::LoadByUnique(const QString& nodeName, const QString& profileName)
{
    if (nodeName.compare(m_uniqueNode, Qt::CaseInsensitive) == 0 &&
        profileName.compare(m_uniqueProfile, Qt::CaseInsensitive) == 0)
        return;
    m_uniqueNode = nodeName;
    m_uniqueProfile = profileName;
    remote::ReleaseFields(m_fields);
    // The identifier first, then the outputs of a load.
    m_result = remote::CallWith<brixfn::GetClientNodeByUnique>(
        m_source.Get(),
        std::tuple_cat(std::make_tuple(reinterpret_cast<const char16_t*>(m_uniqueNode.utf16()),
                                       reinterpret_cast<const char16_t*>(m_uniqueProfile.utf16()), &m_id),
                       remote::OutputArgs<brixfn::GetClientByID>(m_fields)));
}

CUlvHistClient::CUlvHistClient(IBrixDocument& document) : CUlvRecord(document)
{
    [this]<std::size_t... I>(std::index_sequence<I...>) { ((Out<I + 1>() = -1), ...); }(std::make_index_sequence<6>{});
}
