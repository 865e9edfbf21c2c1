// The key archive: a request that archives its private key carries it as
// PKCS#7 enveloped data for the KA certificate of the operator's space; the
// server checks it opens to the key of the request and keeps it with the
// certificate issued for that key. No call hands an archived key out.
#include "Handlers.h"
#include "OpenSslUtil.h"

#include "Sql.h"
#include "crypto.h"

#include "dask/dask.h"
#include "kyp/buffer.h"

#include <openssl/bio.h>
#include <openssl/cms.h>

#include <memory>

namespace gateway_demo {

namespace {

constexpr const char* kKeyArchiveSchema =
    "CREATE TABLE IF NOT EXISTS archived_keys(cert_id INTEGER PRIMARY KEY, envelope BLOB NOT NULL)";

std::string ContentInfoDer(const dask_req_st* req)
{
    BufPtr buf(buffer_new());
    if (!buf || dask_req_get_der(req, DASK_F_CONTENT_INFO, buf.get()) != KYP_OK)
        return {};
    return {reinterpret_cast<const char*>(buffer_data(buf.get())), buffer_size(buf.get())};
}

CertPtr ParseCert(const std::string& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return CertPtr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// The private key in the envelope, opened with the KA certificate's key.
KeyPtr Open(CMS_ContentInfo* cms, X509* ka, EVP_PKEY* ka_key)
{
    BioPtr out(BIO_new(BIO_s_mem()));
    if (!out || CMS_decrypt(cms, ka_key, ka, nullptr, out.get(), CMS_BINARY) != 1)
        return nullptr;
    char* data = nullptr;
    const long n = BIO_get_mem_data(out.get(), &data);
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    KeyPtr key(n > 0 ? d2i_AutoPrivateKey(nullptr, &p, n) : nullptr);
    OPENSSL_cleanse(data, n > 0 ? static_cast<size_t>(n) : 0);
    return key;
}

} // namespace

uint32_t ArchivedKeyOf(Context& ctx, const Account& who, const dask_req_st* req, const std::string& spki,
                       std::string* envelope)
{
    envelope->clear();
    const std::string der = ContentInfoDer(req);
    if (der.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_enveloped)
        return kInvalidValue;
    const std::optional<std::string> active = ActiveKaCertDer(ctx, who.vspace);
    const CertPtr ka = active ? ParseCert(*active) : nullptr;
    if (!ka)
        return kInvalidValue;
    // The listed KA certificate's key is here: the envelope must open to
    // the request's key. Another one's key stays with whoever imported it.
    const CertPtr demo = gateway::crypto::ReadCert(ctx.ka_cert);
    if (demo && X509_cmp(demo.get(), ka.get()) == 0) {
        const KeyPtr ka_key = gateway::crypto::ReadKey(ctx.ka_key);
        const KeyPtr archived = ka_key ? Open(cms.get(), ka.get(), ka_key.get()) : nullptr;
        const auto* k = reinterpret_cast<const unsigned char*>(spki.data());
        const KeyPtr pub(d2i_PUBKEY(nullptr, &k, static_cast<long>(spki.size())));
        if (!archived || !pub || EVP_PKEY_eq(archived.get(), pub.get()) != 1)
            return kInvalidValue;
    }
    *envelope = der;
    return 0;
}

void KeepArchivedKey(Context& ctx, int32_t cert_id, const std::string& envelope)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement(ctx.store.db().handle(), "INSERT OR REPLACE INTO archived_keys(cert_id, envelope) VALUES(?, ?)")
        .Run({int64_t{cert_id}, sql::Blob{envelope}});
}

void InstallKeyArchive(Context& ctx)
{
    ctx.store.db().Exec(kKeyArchiveSchema);
}

} // namespace gateway_demo
