// The demo CA's card-verifiable certificates: from a CV request whose
// self-signature holds, or from a public key whose subject's common name is
// the holder reference, under a policy whose profile is a CV profile. A CV
// request whose signature does not hold is refused with its reason.
#include "Handlers.h"
#include "OpenSslUtil.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/md.h"
#include "kyp/pkey.h"
#include "pexo/pexo.h"

#include <openssl/x509.h>

#include <ctime>
#include <memory>

namespace gateway_demo {

namespace {

constexpr int kDays = 365;
// Serial numbers are this base plus the certificate's id: id 12 gives 0x2000000C. They are thus
// distinct as long as the ids are.
constexpr int64_t kCvSerialBase = 0x20000000;
constexpr const char* kAuthority = "PLDEMOCA00001";

// The library's free functions take the address of the pointer, so each deleter passes the address
// of its own copy.
struct KeyFree {
    void operator()(pkey_t* k) const { pkey_free(&k); }
};
struct CertFree {
    void operator()(cvcert_t* c) const { cvcert_free(&c); }
};
struct CvReqFree {
    void operator()(cvreq_t* r) const { cvreq_free(&r); }
};
using CvKeyPtr = std::unique_ptr<pkey_t, KeyFree>;

// "YYMMDD" of the moment.
std::string CvDate(time_t when)
{
    tm t{};
    // The date is taken in UTC, so it does not depend on the server's time zone. Six digits and
    // the closing zero fit in the eight bytes.
    gmtime_r(&when, &t);
    char text[8];
    strftime(text, sizeof text, "%y%m%d", &t);
    return text;
}

// The common name of a DER name; empty when it has none.
std::string DerCommonName(const std::string& der)
{
    // The parser moves the pointer it is given, so it gets this separate one.
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509_NAME, decltype(&X509_NAME_free)> name(d2i_X509_NAME(nullptr, &p, static_cast<long>(der.size())),
                                                               X509_NAME_free);
    // A name over 63 bytes is cut to fit, but the result is still longer than the 16 characters
    // IssueCv accepts as a holder, so it is refused there.
    char text[64] = {};
    if (!name || X509_NAME_get_text_by_NID(name.get(), NID_commonName, text, sizeof text) <= 0)
        return {};
    return text;
}

// The CA's key as the CV library's.
CvKeyPtr AuthorityKey(const DemoCa& ca)
{
    unsigned char* der = nullptr;
    // With a null pointer on entry OpenSSL allocates the buffer itself. It must be released with
    // OPENSSL_free, on failure as well, and only after the CV library has parsed it.
    const int len = i2d_PrivateKey(ca.SigningKey(), &der);
    pkey_t* key = nullptr;
    const bool ok = len > 0 && pkey_new_mem(&key, KYP_FORMAT_DER, der, static_cast<uint32_t>(len)) == KYP_OK;
    OPENSSL_free(der);
    return CvKeyPtr(ok ? key : nullptr);
}

} // namespace

// A request counts as a CV one when it carries a CV request, or when its policy's profile XML has
// a cvcProfile element. Policy 0 means none, and then the request alone decides.
bool IsCvIssue(Context& ctx, const dask_req_st* req, int32_t policy)
{
    return !RequestDer(req, DASK_F_CVC_REQUEST).empty() ||
           (policy != 0 && PolicyProfileXml(ctx, policy).find("<cvcProfile") != std::string::npos);
}

// Takes the key and the holder reference from the CV request if there is one, otherwise from a
// public key and the subject. Both ways meet in the same checks, after which the certificate is
// built, signed and stored.
CaAnswer IssueCv(Context& ctx, const Account& who, const dask_req_st* req, const std::string& made_spki)
{
    CvKeyPtr key;
    std::string holder;
    const std::string tlv = RequestDer(req, DASK_F_CVC_REQUEST);
    if (!tlv.empty()) {
        cvreq_t* raw = nullptr;
        if (cvreq_new_mem(&raw, tlv.data(), static_cast<uint32_t>(tlv.size())) != KYP_OK)
            return {kInvalidValue, 0, 0, {}};
        std::unique_ptr<cvreq_t, CvReqFree> cvreq(raw);
        char chr[32] = {};
        pkey_t* k = nullptr;
        // The signature is checked before the holder and the key are read, so nothing from an
        // unproven request is used. This refusal alone carries a reason text.
        if (cvreq_verify(cvreq.get()) != KYP_OK) {
            CaAnswer refused(kInvalidValue);
            refused.refusal_reason = "Podpis wniosku CV jest niepoprawny";
            return refused;
        }
        if (cvreq_get_holder_ref(cvreq.get(), chr, sizeof chr, nullptr) != KYP_OK ||
            cvreq_get_key(cvreq.get(), &k) != KYP_OK)
            return {kInvalidValue, 0, 0, {}};
        // The unique_ptr takes the key over and frees it at the end of the function.
        key.reset(k);
        holder = chr;
    } else {
        // A key handed in by the caller takes precedence over the one in the request.
        const std::string spki = made_spki.empty() ? RequestDer(req, DASK_F_PUBLIC_KEY) : made_spki;
        pkey_t* k = nullptr;
        if (spki.empty() || pkey_new_mem(&k, KYP_FORMAT_DER, spki.data(), static_cast<uint32_t>(spki.size())) != KYP_OK)
            return {kInvalidValue, 0, 0, {}};
        key.reset(k);
        holder = DerCommonName(RequestDer(req, DASK_F_SUBJECT));
    }
    const CvKeyPtr authority = AuthorityKey(ctx.ca);
    cvcert_t* raw = nullptr;
    // The certificate object is created last in this chain, so it exists only if the other tests
    // passed and is at once given to its owner below. The authority key is null when its
    // conversion failed.
    if (holder.empty() || holder.size() > 16 || !authority || cvcert_new(&raw) != KYP_OK)
        return {kInvalidValue, 0, 0, {}};
    std::unique_ptr<cvcert_t, CertFree> cert(raw);
    // The moment is read once, so the certificate's dates and the stored row agree.
    const time_t now = time(nullptr);
    const unsigned char rights = 0;
    std::unique_ptr<buffer_t, BufFree> buf(buffer_new());
    // The order matters: the fields are set before the signature that covers them, and the signed
    // certificate is written out last. The first failure stops the chain, and nothing has been
    // stored by then.
    if (cvcert_set_car(cert.get(), kAuthority) != KYP_OK || cvcert_set_chr(cert.get(), holder.c_str()) != KYP_OK ||
        cvcert_set_chat(cert.get(), PEXO_TERMINAL_IS, &rights, 1) != KYP_OK ||
        cvcert_set_dates(cert.get(), CvDate(now).c_str(), CvDate(now + kDays * 86400LL).c_str()) != KYP_OK ||
        cvcert_set_pubkey(cert.get(), key.get(), KYP_MD_SHA256) != KYP_OK ||
        cvcert_sign(cert.get(), authority.get(), KYP_MD_SHA256) != KYP_OK || !buf ||
        cvcert_write_buf(cert.get(), buf.get()) != KYP_OK)
        return {kInvalidValue, 0, 0, {}};
    CaAnswer a;
    a.cvc_der.assign(reinterpret_cast<const char*>(buffer_data(buf.get())), buffer_size(buf.get()));
    // The list row and the issued record are written in one batch, as they refer to each other by
    // the certificate's id.
    ctx.store.Batch([&] {
        // Status 53 is the valid one, from which the statuses in Codes.h lead away.
        Object row{"Cert", 0, who.vspace, 0, 53, 0, 0, 0, now, {}};
        row.cells = {"", "Ważny", "CN=" + holder, "", "", DateText(now), DateText(now + kDays * 86400LL), ""};
        // The id is known only after the first Put. The row is then stored again with its id set
        // and with the id as text in its first cell.
        a.cert_id = ctx.store.Put(row);
        const int64_t serial = kCvSerialBase + a.cert_id;
        row.id = a.cert_id;
        row.cells[0] = std::to_string(a.cert_id);
        ctx.store.Put(row);
        // The encoded certificate is kept here by its id and serial; the list row holds only what
        // is displayed.
        sql::Statement(ctx.store.db().handle(), "INSERT INTO issued(cert_id, serial, der) VALUES(?, ?, ?)")
            .Run({int64_t{a.cert_id}, serial, sql::Blob{a.cvc_der}});
    });
    return a;
}

} // namespace gateway_demo
