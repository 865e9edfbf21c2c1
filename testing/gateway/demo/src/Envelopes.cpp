// Signed envelopes: what the operator signed (a request or a case
// decision) is checked here, and replies go out signed by the server.
#include "Handlers.h"
#include "OpenSslUtil.h"

#include "crypto.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/oid.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <memory>

namespace gateway_demo {

namespace {

using ObjPtr = std::unique_ptr<ASN1_OBJECT, Deleter<ASN1_OBJECT_free>>;

// The length comes from the BIO, so zero bytes inside the content survive. The string is a copy
// that outlives the BIO, and an empty BIO gives an empty string.
std::string BioText(BIO* bio)
{
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

} // namespace

// The refusal is set to 41 first, so each early return for undecodable or unverifiable bytes
// carries it. Only a signer mismatch changes it to 54, and only success to 0.
std::optional<SignedContent> OperatorSigned(const gateway::Call& call, std::span<const uint8_t> bytes,
                                            uint32_t* refusal)
{
    *refusal = kInvalidValue;
    // The decoder advances the pointer it is given, so it gets this local one.
    const auto* p = bytes.data();
    CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(bytes.size())));
    if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
        return std::nullopt;
    BioPtr out(BIO_new(BIO_s_mem()));
    // This checks the signature over the embedded content but builds no certificate chain: who
    // signed is settled only by the fingerprint comparison below. CMS_BINARY keeps the content's
    // bytes free of line-end translation.
    if (CMS_verify(cms.get(), nullptr, nullptr, nullptr, out.get(), CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY) != 1)
        return std::nullopt;
    // Freed however the comparison ends (its fingerprint text may fail to be made).
    const std::unique_ptr<STACK_OF(X509), decltype([](STACK_OF(X509) * s) { sk_X509_free(s); })> signers(
        CMS_get0_signers(cms.get()));
    // Exactly one signer is required, so the signer info read at index 0 below belongs to the
    // certificate compared here.
    const bool by_operator = signers && sk_X509_num(signers.get()) == 1 &&
                             gateway::crypto::Fingerprint(sk_X509_value(signers.get(), 0)) == call.operator_fingerprint;
    if (!by_operator) {
        *refusal = gateway::kNoPermission;
        return std::nullopt;
    }
    SignedContent signed_by;
    signed_by.content = BioText(out.get());
    // The 1 accepts only the dotted numeric form, not a registered name.
    ObjPtr decision(OBJ_txt2obj(oid_id_to_oid(KYP_OID_REQUEST_DECISION), 1));
    CMS_SignerInfo* si = sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms.get()), 0);
    // With -3 the attribute must occur once and hold a single value. A missing, repeated or
    // multi-valued one, or one that is not an INTEGER, gives null, and the decision stays -1.
    const auto* value = decision && si ? static_cast<const ASN1_INTEGER*>(CMS_signed_get0_data_by_OBJ(
                                             si, decision.get(), -3, V_ASN1_INTEGER))
                                       : nullptr;
    int64_t number = -1;
    if (value && ASN1_INTEGER_get_int64(&number, value) == 1)
        signed_by.decision = static_cast<int32_t>(number);
    *refusal = 0;
    return signed_by;
}

std::string Context::SignReply(dask_res_st* res, std::span<const uint8_t> request) const
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digest_len = 0;
    // The digest goes into the response before it is serialised, so the signature covers it and
    // ties the reply to this request.
    if (EVP_Digest(request.data(), request.size(), digest, &digest_len, EVP_sha256(), nullptr) != 1 ||
        dask_res_set_request_digest(res, digest, digest_len) != KYP_OK)
        return {};
    std::unique_ptr<buffer_t, BufFree> der(buffer_new());
    if (!der || dask_res_write_buf(res, der.get()) != KYP_OK)
        return {};
    // Certificate and key are read from their files for each reply, so replaced files count from
    // the next one.
    BioPtr cert_bio(BIO_new_file(reply_cert.c_str(), "r")), key_bio(BIO_new_file(reply_key.c_str(), "r"));
    CertPtr cert(cert_bio ? PEM_read_bio_X509(cert_bio.get(), nullptr, nullptr, nullptr) : nullptr);
    KeyPtr key(key_bio ? PEM_read_bio_PrivateKey(key_bio.get(), nullptr, nullptr, nullptr) : nullptr);
    // This BIO reads the serialised response in place without copying, so the buffer must live
    // until the signing is done.
    BioPtr data(BIO_new_mem_buf(buffer_data(der.get()), static_cast<int>(buffer_size(der.get()))));
    if (!cert || !key || !data)
        return {};
    CmsPtr cms(CMS_sign(cert.get(), key.get(), nullptr, data.get(), CMS_BINARY));
    unsigned char* p = nullptr;
    // Given a null pointer, the encoder allocates the output itself and leaves p at its start. A
    // failed signing gives length 0 and so an empty reply.
    const int n = cms ? i2d_CMS_ContentInfo(cms.get(), &p) : 0;
    // Freed also when the copy below cannot be made.
    const std::unique_ptr<unsigned char, decltype([](unsigned char* der) { OPENSSL_free(der); })> der_bytes(p);
    return n > 0 ? std::string(reinterpret_cast<char*>(p), static_cast<size_t>(n)) : std::string();
}

} // namespace gateway_demo
