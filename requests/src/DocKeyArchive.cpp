/*
 * Answers questions about policies, certificates and trusted CA files from one open document,
 * using its object caches, its server connection and its configuration. The two brix calls hand
 * their result code to the caller, while the other methods return what they found.
 */
#include "requests/DocKeyArchive.h"

#include "brixlink/brixapi.h"
#include "core/DynBuff.h"
#include "remote/BrixFunctions.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"

namespace requests {

std::vector<uint32_t> DocKeyArchive::LoadTokenPolicyCertIds(int32_t tokenPolicyId)
{
    std::vector<int> ids;
    ObjectCaches(m_doc).tokenPolicyCert.LoadIds(m_doc, tokenPolicyId, ids);
    return {ids.begin(), ids.end()};
}

// Empty when the cache yields no entry for the number.
std::optional<int32_t> DocKeyArchive::FindCertPolicyOfEntry(uint32_t entryId)
{
    if (auto entry = ObjectCaches(m_doc).tokenPolicyCert.Get(m_doc, int(entryId)))
        return entry->GetCertPolicyId();
    return std::nullopt;
}

int DocKeyArchive::GetCertPolicyPublishAndArch(int32_t certPolicyId, int32_t& value, uint8_t& archive)
{
    const BrixHandles h = m_doc.GetHandles();
    return brix_GetCertPolicyPublishAndArch(h.connection, h.userContext, h.sessionContext, certPolicyId, &value,
                                            &archive);
}

int DocKeyArchive::GetKaCertByVspaceID(QByteArray& der)
{
    const BrixHandles h = m_doc.GetHandles();
    CDynBuff bytes;
    int length = 0;
    const int result = brix_GetKaCertByVspaceID(h.connection, h.userContext, h.sessionContext, m_doc.GetVSpaceID(),
                                                bytes.GetDataRef(), &length);
    // der changes only when bytes really arrived. The result can be 0 with der untouched, so a
    // caller has to check both.
    if (result == 0 && bytes.GetBytes() && length > 0)
        der = QByteArray(reinterpret_cast<const char*>(bytes.GetBytes()), length);
    return result;
}

QStringList DocKeyArchive::GetTrustedCaFiles()
{
    QStringList files;
    const brixapi_conf_t* c = m_doc.GetConf();
    if (!c)
        return files;
    if (c->ca_file && *c->ca_file)
        files << QString::fromLocal8Bit(c->ca_file);
    // The main CA file comes first, then the extra ones in configured order. A missing array ends
    // the loop at once, and null or empty names are skipped.
    for (int i = 0; c->ext_ca_files && i < c->ext_ca_count; ++i)
        if (c->ext_ca_files[i] && *c->ext_ca_files[i])
            files << QString::fromLocal8Bit(c->ext_ca_files[i]);
    return files;
}

} // namespace requests
