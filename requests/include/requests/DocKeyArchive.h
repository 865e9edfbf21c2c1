// Key archiving as the session document answers it: the token policies'
// certificate entries from the caches, the archive flag and the virtual
// space's key-archive certificate from the server.
#pragma once

#include "core/KeyArchive.h"

class CRovDoc;

namespace requests {

class DocKeyArchive : public IKeyArchiveSession {
public:
    explicit DocKeyArchive(CRovDoc& doc) : m_doc(doc) {}
    std::vector<uint32_t> LoadTokenPolicyCertIds(int32_t tokenPolicyId) override;
    std::optional<int32_t> FindCertPolicyOfEntry(uint32_t entryId) override;
    int GetCertPolicyPublishAndArch(int32_t certPolicyId, int32_t& value, uint8_t& archive) override;
    int GetKaCertByVspaceID(QByteArray& der) override;
    // The connection profile's CA file and its further CA files.
    QStringList GetTrustedCaFiles() override;

private:
    CRovDoc& m_doc;
};

} // namespace requests
