// CA-management requests: a signed request of the operator is checked,
// carried out by the demo CA and answered; issued certificates and CRLs are
// kept in the store and exported from it.
#include "Handlers.h"
#include "Codes.h"
#include "OpensslDer.h"
#include "OpenSslUtil.h"
#include "ProfileExtensions.h"

#include "crypto.h"

#include "dask/dask.h"
#include "kyp/buffer.h"
#include "kyp/formats.h"
#include "kyp/p10.h"
#include "kyp/p7.h"
#include "kyp/x509.h"
#include "pexo/pexo.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>

namespace gateway_demo {

namespace {

constexpr int kDefaultDays = 365;
constexpr int64_t kCrlValidity = 86400;  // a CRL made under no policy, or one that gives no validity
constexpr int64_t kFirstSerial = 0x1000;
constexpr int32_t kCaseDone = 84, kIssueCase = 5; // a case's status carried out; the issue's case type
constexpr int kMaxReason = 10; // aACompromise
// Reasons no certificate is revoked for: 7 is not used, 8 (removeFromCRL)
// only takes an entry out of a delta CRL.
constexpr bool RevocationReason(int reason)
{
    return reason >= 0 && reason <= kMaxReason && reason != 7 && reason != 8;
}
// Account certificates take their serials apart from the subscribers'.
constexpr int64_t kAccountSerialBase = 0x40000000;
constexpr uint32_t kNoCertificate = 68;

struct ResFree {
    void operator()(dask_res_t* r) const { dask_res_free(&r); }
};
struct X509Free {
    void operator()(X509* c) const { X509_free(c); }
};
struct X509ReqFree {
    void operator()(X509_REQ* r) const { X509_REQ_free(r); }
};

// The request inside the operator's signed envelope; null otherwise.
ReqPtr Unwrap(const gateway::Call& call, const gateway::Value& request, uint32_t* refusal)
{
    const auto signed_by = OperatorSigned(call, request.bytes, refusal);
    dask_req_t* req = nullptr;
    if (!signed_by || signed_by->content.empty() ||
        dask_req_new_mem(&req, signed_by->content.data(), static_cast<uint32_t>(signed_by->content.size())) != KYP_OK) {
        if (signed_by)
            *refusal = kInvalidValue;
        return nullptr;
    }
    return ReqPtr(req);
}

int32_t IntField(const dask_req_t* req, int field, int32_t fallback)
{
    int32_t v = 0;
    return dask_req_get_int(req, field, &v) == KYP_OK ? v : fallback;
}

// The name and the BIO are owned: the text's copy may be refused (a call's
// memory runs out) and must not leak them.
std::string SubjectText(const std::string& subject_der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(subject_der.data());
    const NamePtr name(d2i_X509_NAME(nullptr, &p, static_cast<long>(subject_der.size())));
    const BioPtr bio(name ? BIO_new(BIO_s_mem()) : nullptr);
    if (!bio || X509_NAME_print_ex(bio.get(), name.get(), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0)
        return {};
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio.get(), &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

// The subject and public key of a certificate (DER); false when it does not parse.
bool FromCert(const std::string& der, std::string* subject, std::string* spki)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, X509Free> cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
    if (!cert)
        return false;
    *subject = ToDer<X509_NAME, i2d_X509_NAME>(X509_get_subject_name(cert.get()));
    *spki = ToDer<EVP_PKEY, i2d_PUBKEY>(X509_get0_pubkey(cert.get()));
    return !subject->empty() && !spki->empty();
}

// The same of a PKCS#10 request whose signature holds.
bool FromCsr(const std::string& der, std::string* subject, std::string* spki)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509_REQ, X509ReqFree> req(d2i_X509_REQ(nullptr, &p, static_cast<long>(der.size())));
    EVP_PKEY* key = req ? X509_REQ_get0_pubkey(req.get()) : nullptr;
    if (!key || X509_REQ_verify(req.get(), key) != 1)
        return false;
    *subject = ToDer<X509_NAME, i2d_X509_NAME>(X509_REQ_get_subject_name(req.get()));
    *spki = ToDer<EVP_PKEY, i2d_PUBKEY>(key);
    return !subject->empty() && !spki->empty();
}

// The stored DER of an issued certificate or a CRL.
std::optional<std::string> Stored(Context& ctx, const char* query, int64_t id)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(), query);
    if (!s.Bind({id}).Step())
        return std::nullopt;
    return s.Text(0);
}

using Answer = CaAnswer;

// Whom a certificate is issued for: the subscriber (0: none) and the names
// its list cells show, the policy's and the subscriber's.
struct CertOwner {
    int32_t client = 0;
    std::string policy, subscriber;
};

constexpr size_t kOwnerPolicyCell = 4, kOwnerSubscriberCell = 7;

// The owner of a certificate issued under the policy for the subscriber
// (either 0: none); the refusal when one of them is another space's. An id
// the store does not hold names nobody (the policy's terms decide on it).
uint32_t OwnerFor(Context& ctx, const Account& who, int32_t policy, int32_t client, CertOwner* owner)
{
    const auto name = [&](const char* kind, int32_t id, std::string* out) -> uint32_t {
        std::optional<Object> row;
        if (id == 0 || !ctx.store.Get(kind, id))
            return 0;
        if (const uint32_t refused = ctx.Reach(who, kind, id, &row))
            return refused;
        *out = row->cells.size() > kNameCell ? row->cells[kNameCell] : std::string();
        return 0;
    };
    if (const uint32_t refused = name("CertPolicy", policy, &owner->policy))
        return refused;
    if (const uint32_t refused = name("Client", client, &owner->subscriber))
        return refused;
    if (client != 0 && ctx.store.Get("Client", client))
        owner->client = client;
    return 0;
}

// A listed certificate of the caller's space for the subject and key,
// signed by the demo CA, with its owner recorded.
Answer IssueFor(Context& ctx, const Account& who, const std::string& subject, const std::string& spki,
                const Validity& validity, const CertExtensions* extensions = nullptr, const CertOwner& owner = {})
{
    int64_t now = time(nullptr);
    Answer a;
    ctx.store.Batch([&] {
        Object row{"Cert", 0, who.vspace, 0, 53, 0, 0, 0, now, {}};
        row.cells = {"",
                     "Ważny",
                     SubjectText(subject),
                     "",
                     owner.policy,
                     DateText(validity.from),
                     DateText(validity.to),
                     owner.subscriber};
        a.cert_id = ctx.store.Put(row);
        if (owner.client > 0)
            ctx.store.SetLoad(kCertOwners, a.cert_id, {{"client", std::to_string(owner.client)}});
        const int64_t serial = kFirstSerial + a.cert_id;
        a.cert_der = ctx.ca.Issue(subject, spki, serial, validity, extensions);
        if (a.cert_der.empty())
            throw std::runtime_error("the demo CA cannot sign the certificate");
        char hex[32];
        snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(serial));
        row.id = a.cert_id;
        row.cells[0] = std::to_string(a.cert_id);
        row.cells[3] = hex;
        ctx.store.Put(row);
        sql::Statement(ctx.store.db().handle(), "INSERT INTO issued(cert_id, serial, der) VALUES(?, ?, ?)")
            .Run({int64_t{a.cert_id}, serial, sql::Blob{a.cert_der}});
    });
    return a;
}

// A key pair the CA makes (on the named curve, else RSA): its public key, and its private key enveloped
// for the wrapping certificate.
bool MakeWrappedKey(const std::string& wrapping_der, const std::string& curve, std::string* spki, std::string* wrapped)
{
    const auto* p = reinterpret_cast<const unsigned char*>(wrapping_der.data());
    std::unique_ptr<X509, decltype(&X509_free)> to(d2i_X509(nullptr, &p, static_cast<long>(wrapping_der.size())),
                                                   X509_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        curve.empty() ? EVP_RSA_gen(2048) : EVP_EC_gen(curve.c_str()), EVP_PKEY_free);
    if (!to || !key)
        return false;
    *spki = ToDer<EVP_PKEY, i2d_PUBKEY>(key.get());
    if (spki->empty())
        return false;
    unsigned char* der = nullptr;
    const int m = i2d_PrivateKey(key.get(), &der);
    if (m <= 0)
        return false;
    // The key's DER is wiped and freed whatever is refused below.
    const auto wipe = [m](unsigned char* q) { OPENSSL_clear_free(q, static_cast<size_t>(m)); };
    const std::unique_ptr<unsigned char, decltype(wipe)> plain_der(der, wipe);
    std::unique_ptr<BIO, decltype(&BIO_free)> plain(BIO_new_mem_buf(der, m), BIO_free);
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)>
        recipients(sk_X509_new_null(), [](STACK_OF(X509)* s) { sk_X509_free(s); });
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> env(nullptr, CMS_ContentInfo_free);
    if (plain && recipients && sk_X509_push(recipients.get(), to.get()) > 0)
        env.reset(CMS_encrypt(recipients.get(), plain.get(), EVP_aes_256_cbc(), CMS_BINARY));
    *wrapped = ToDer<CMS_ContentInfo, i2d_CMS_ContentInfo>(env.get());
    return !wrapped->empty();
}

// The validity of a certificate issued under a policy that allows the
// seconds (0: no policy, a year): the requested one, or from now when none
// is requested. A request is refused for a start more than two days past
// (the wizards give dates, in the operator's time zone); a span longer than
// the policy's (with an hour for a change of summer time) ends where the
// policy's ends, as the wizards count years by the calendar.
std::optional<Validity> IssueValidity(const dask_req_t* req, int64_t allowed)
{
    constexpr int64_t kPastStart = 2 * 86400, kSummerTime = 3600;
    const int64_t now = time(nullptr);
    const int64_t span = allowed > 0 ? allowed : kDefaultDays * 86400LL;
    char probe[2];
    uint32_t length = 0;
    const int rc = dask_req_get_text(req, DASK_F_CERT_VALIDITY, probe, sizeof probe, &length);
    if (rc == KYP_ERR_ABSENT)
        return Validity{now - 60, now + span};
    const auto requested = RequestValidity(req, DASK_F_CERT_VALIDITY);
    if (!requested || requested->first < now - kPastStart)
        return std::nullopt;
    return Validity{requested->first, std::min(requested->second, requested->first + span + kSummerTime)};
}

// The seconds of validity a certificate policy allows; 0 for none given.
int64_t PolicyValidity(const std::optional<std::map<std::string, std::string>>& terms)
{
    return terms && terms->count("certValidity") ? std::atoll(terms->at("certValidity").c_str()) : 0;
}

// The record of an issue request carried out at once: a case of the
// policy, for the subscriber (or the subject when none is stored); its id.
int32_t RecordIssueCase(Context& ctx, const Account& who, int32_t client, int32_t policy, const std::string& subject)
{
    const auto subscriber = client > 0 ? ctx.store.Get("Client", client) : std::nullopt;
    const int64_t now = time(nullptr);
    Object row{"Case", 0, who.vspace, 0, kCaseDone, 0, kIssueCase, policy, now, {}};
    row.cells = {"", "Zrealizowany", "Wydanie certyfikatu",
                 subscriber && subscriber->cells.size() > 2 ? subscriber->cells[2] : SubjectText(subject), DateText(now)};
    return ctx.store.Put(row);
}

Answer CreateCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    if (IsCvIssue(ctx, req, IntField(req, DASK_F_POLICY_ID, 0))) {
        // The order to make the key: a pair on P-256, enveloped for the operator.
        std::string made, wrapped;
        if (RequestDer(req, DASK_F_PUBLIC_KEY).empty() && RequestDer(req, DASK_F_CVC_REQUEST).empty() &&
            IntField(req, DASK_F_GEN_KEY, 0) == 1 &&
            !MakeWrappedKey(RequestDer(req, DASK_F_WRAPPING_CERT), "prime256v1", &made, &wrapped))
            return {kInvalidValue, 0, 0, {}};
        CaAnswer a = IssueCv(ctx, who, req, made);
        if (a.cert_id > 0)
            a.wrapped_key_der = std::move(wrapped);
        return a;
    }
    std::string subject = RequestDer(req, DASK_F_SUBJECT);
    std::string spki = RequestDer(req, DASK_F_PUBLIC_KEY);
    // A PKCS#10 request gives both, when its signature holds.
    const std::string csr = RequestDer(req, DASK_F_CERT_REQUEST);
    if (!csr.empty() && !FromCsr(csr, &subject, &spki))
        return {kInvalidValue, 0, 0, {}};
    // A request under a policy gets the extensions of the policy's profile.
    const int32_t policy = IntField(req, DASK_F_POLICY_ID, 0);
    const int32_t client = IntField(req, DASK_F_CLIENT_ID, 0);
    CertOwner owner;
    if (const uint32_t refused = OwnerFor(ctx, who, policy, client, &owner))
        return {refused, 0, 0, {}};
    std::optional<std::string> profile_xml;
    int64_t allowed = 0;
    if (policy != 0) {
        const auto terms = ctx.store.Load("GetCertPolicyByID", policy);
        allowed = PolicyValidity(terms);
        const auto profile_id = terms && terms->count("x509ProfileId") ? terms->at("x509ProfileId") : std::string();
        const auto profile = profile_id.empty() ? std::nullopt
                                                : ctx.store.Load("GetX509ProfByID", std::atoi(profile_id.c_str()));
        if (!profile || !profile->count("profileXml"))
            return {kInvalidValue, 0, 0, {}};
        profile_xml = profile->at("profileXml");
    }
    // The order to make the key: the CA's pair, of the profile's kind, goes
    // back enveloped for the operator.
    std::string wrapped;
    if (spki.empty() && csr.empty() && IntField(req, DASK_F_GEN_KEY, 0) == 1 &&
        !MakeWrappedKey(RequestDer(req, DASK_F_WRAPPING_CERT), profile_xml ? ProfileKeyCurve(*profile_xml) : "",
                        &spki, &wrapped))
        return {kInvalidValue, 0, 0, {}};
    const auto validity = IssueValidity(req, allowed);
    if (subject.empty() || spki.empty() || !validity)
        return {kInvalidValue, 0, 0, {}};
    std::optional<CertExtensions> extensions;
    if (profile_xml) {
        extensions = ProfileCertExtensions(*profile_xml, RequestDer(req, DASK_F_EXTENSIONS));
        if (!extensions)
            return {kInvalidValue, 0, 0, {}};
    }
    // A key archived with the request is kept with its certificate.
    std::string archived;
    if (const uint32_t refused = ArchivedKeyOf(ctx, who, req, spki, &archived))
        return {refused, 0, 0, {}};
    Answer a = IssueFor(ctx, who, subject, spki, *validity, extensions ? &*extensions : nullptr, owner);
    if (!archived.empty())
        KeepArchivedKey(ctx, a.cert_id, archived);
    a.wrapped_key_der = std::move(wrapped);
    a.request_id = RecordIssueCase(ctx, who, client, policy, subject);
    return a;
}

// A renewal: a new certificate for the subject and key of one not revoked.
Answer RenewCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t cert_id = IntField(req, DASK_F_CERT_ID, 0);
    std::optional<Object> row;
    if (const uint32_t refused = ctx.Reach(who, "Cert", cert_id, &row))
        return {refused, 0, 0, {}};
    const auto der = Stored(ctx, "SELECT der FROM issued WHERE cert_id = ? AND revoked IS NULL", cert_id);
    std::string subject, spki;
    if (!row || !der || !FromCert(*der, &subject, &spki))
        return {kInvalidValue, 0, 0, {}};
    // The new certificate keeps the owner of the old one.
    CertOwner owner;
    if (const auto links = ctx.store.Load(kCertOwners, cert_id); links && links->count("client"))
        owner.client = std::atoi(links->at("client").c_str());
    if (row->cells.size() > kOwnerSubscriberCell) {
        owner.policy = row->cells[kOwnerPolicyCell];
        owner.subscriber = row->cells[kOwnerSubscriberCell];
    }
    return IssueFor(ctx, who, subject, spki, Validity::Days(kDefaultDays), nullptr, owner);
}

// The end of a suspension: the certificate is valid again and leaves the CRL.
Answer CancelRevocation(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t cert_id = IntField(req, DASK_F_CERT_ID, 0);
    std::optional<Object> row;
    if (const uint32_t refused = ctx.Reach(who, "Cert", cert_id, &row))
        return {refused, 0, 0, {}};
    if (row->status != kCertSuspended)
        return {kInvalidValue, 0, 0, {}};
    ctx.store.Batch([&] {
        sql::Statement(ctx.store.db().handle(), "UPDATE issued SET revoked = NULL, reason = NULL WHERE cert_id = ?")
            .Run({int64_t{cert_id}});
        KeepRevocationDetails(ctx, cert_id, {});
        row->status = 53;
        if (row->cells.size() > 1)
            row->cells[1] = "Ważny";
        ctx.store.Put(*row);
    });
    return {0, cert_id, 0, {}};
}

// An account's certificate, replacing the one it had.
Answer IssueForAccount(Context& ctx, int32_t account, const std::string& subject, const std::string& spki)
{
    Answer a;
    ctx.store.Batch([&] {
        sql::Statement next(ctx.store.db().handle(), "SELECT coalesce(max(cert_id), 0) + 1 FROM account_certs");
        next.Bind({}).Step();
        a.cert_id = static_cast<int32_t>(next.Int(0));
        a.cert_der = ctx.ca.Issue(subject, spki, kAccountSerialBase + a.cert_id, Validity::Days(kDefaultDays));
        if (a.cert_der.empty())
            throw std::runtime_error("the demo CA cannot sign the account certificate");
        sql::Statement(ctx.store.db().handle(), "INSERT OR REPLACE INTO account_certs VALUES(?, ?, ?)")
            .Run({int64_t{account}, int64_t{a.cert_id}, sql::Blob{a.cert_der}});
        RecordAccountLogin(ctx.store, account, a.cert_der);
    });
    // The connections logged in with the certificate it replaced end.
    ctx.EndRefusedLogins();
    return a;
}

// An account certificate from the PKCS#10 request made with the account's key.
Answer CreateAccountCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t account = IntField(req, DASK_F_ACCOUNT_ID, 0);
    if (const uint32_t refused = ctx.ReachAccount(who, account))
        return {refused, 0, 0, {}};
    std::string subject, spki;
    if (!FromCsr(RequestDer(req, DASK_F_CERT_REQUEST), &subject, &spki))
        return {kInvalidValue, 0, 0, {}};
    return IssueForAccount(ctx, account, subject, spki);
}

Answer RenewAccountCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t account = IntField(req, DASK_F_ACCOUNT_ID, 0);
    if (ctx.ReachAccount(who, account) == gateway::kNoPermission)
        return {gateway::kNoPermission, 0, 0, {}};
    const auto der = Stored(ctx, "SELECT der FROM account_certs WHERE account = ?", account);
    std::string subject, spki;
    if (!der || !FromCert(*der, &subject, &spki))
        return {kInvalidValue, 0, 0, {}};
    return IssueForAccount(ctx, account, subject, spki);
}

// A revocation, or a suspension (reason 6) of a valid certificate; a
// suspended one is revoked for good with its new reason and date, never
// suspended again.
Answer RevokeCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t cert_id = IntField(req, DASK_F_CERT_ID, 0);
    const int32_t reason = IntField(req, DASK_F_REASON_CODE, 0);
    std::optional<Object> row;
    if (const uint32_t refused = ctx.Reach(who, "Cert", cert_id, &row))
        return {refused, 0, 0, {}};
    if (row->status == kCertRevoked || (row->status == kCertSuspended && reason == kReasonHold) || !RevocationReason(reason))
        return {kInvalidValue, 0, 0, {}};
    const auto details = RevocationDetailsOf(req);
    if (!details)
        return {kInvalidValue, 0, 0, {}};
    ctx.store.Batch([&] {
        sql::Statement(ctx.store.db().handle(),
                       "UPDATE issued SET revoked = ?, reason = ? WHERE cert_id = ? AND (revoked IS NULL OR reason = ?)")
            .Run({int64_t{time(nullptr)}, int64_t{reason}, int64_t{cert_id}, int64_t{kReasonHold}});
        KeepRevocationDetails(ctx, cert_id, *details);
        row->status = reason == kReasonHold ? kCertSuspended : kCertRevoked;
        if (row->cells.size() > 1)
            row->cells[1] = reason == kReasonHold ? "Zawieszony" : "Unieważniony";
        ctx.store.Put(*row);
    });
    return {0, cert_id, 0, {}};
}

// The number of the last full CRL made that is still current; nothing
// before the first.
std::optional<int64_t> LastFullCrl(Context& ctx)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(),
                     "SELECT crl_id, der FROM crls WHERE crl_id IN "
                     "(SELECT id FROM objects WHERE kind = 'Crl' AND status = 61) ORDER BY crl_id DESC");
    for (s.Bind({}); s.Step();) {
        const std::string der = s.Text(1);
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        std::unique_ptr<X509_CRL, decltype(&X509_CRL_free)> crl(d2i_X509_CRL(nullptr, &p, static_cast<long>(der.size())),
                                                                X509_CRL_free);
        if (crl && X509_CRL_get_ext_by_NID(crl.get(), NID_delta_crl, -1) < 0)
            return s.Int(0);
    }
    return std::nullopt;
}

// A CRL of all revoked certificates; under a CRL policy it follows the
// policy's full or delta profile, and a delta CRL names the last full one
// as its base.
Answer CreateCrl(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t policy = IntField(req, DASK_F_POLICY_ID, 0);
    const bool delta = IntField(req, DASK_F_DELTA_CRL, 0) != 0;
    std::optional<CrlExtensions> extensions;
    int64_t validity = kCrlValidity;
    if (policy != 0) {
        if (const uint32_t refused = ctx.Reach(who, "CrlPolicy", policy))
            return {refused, 0, 0, {}};
        const auto terms = ctx.store.Load("GetCrlPolicyByID", policy);
        const char* key = delta ? "deltaProfileId" : "fullProfileId";
        const int32_t profile_id =
            terms && terms->count(key) ? static_cast<int32_t>(std::atoi(terms->at(key).c_str())) : 0;
        const auto profile = profile_id > 0 ? ctx.store.Load("GetX509ProfByID", profile_id) : std::nullopt;
        if (!profile || !profile->count("profileXml"))
            return {kInvalidValue, 0, 0, {}};
        extensions = ProfileCrlExtensions(profile->at("profileXml"));
        if (!extensions)
            return {kInvalidValue, 0, 0, {}};
        // The next update comes when the policy's validity of the list ends.
        const char* validity_key = delta ? "deltaValidity" : "fullValidity";
        const int64_t seconds = terms->count(validity_key) ? std::atoll(terms->at(validity_key).c_str()) : 0;
        if (seconds > 0)
            validity = seconds;
        if (delta) {
            const auto base = LastFullCrl(ctx);
            if (!base)
                return {kInvalidValue, 0, 0, {}};
            extensions->deltaBase = *base;
        }
    } else if (delta) {
        return {kInvalidValue, 0, 0, {}};
    }
    Answer a;
    ctx.store.Batch([&] {
        std::vector<Revoked> revoked;
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT serial, revoked, reason, coalesce(d.hold_code, 0), coalesce(d.invalidity, 0) "
                         "FROM issued LEFT JOIN revocation_details d USING(cert_id) "
                         "WHERE revoked IS NOT NULL ORDER BY serial");
        for (s.Bind({}); s.Step();)
            revoked.push_back({s.Int(0), s.Int(1), static_cast<int>(s.Int(2)), static_cast<int>(s.Int(3)), s.Int(4)});
        // A new full CRL supersedes the current ones.
        std::vector<int64_t> current;
        sql::Statement c(ctx.store.db().handle(), "SELECT id FROM objects WHERE kind = 'Crl' AND status = 61");
        for (c.Bind({}); !delta && c.Step();)
            current.push_back(c.Int(0));
        for (const int64_t id : current)
            if (auto old = ctx.store.Get("Crl", static_cast<int32_t>(id)))
                PutWithStatus(ctx, *old, 62);
        const int64_t now = time(nullptr);
        Object row{"Crl", 0, who.vspace, 0, 61, 0, 0, 0, now, {}};
        row.cells = {"", "Aktualna", "Demo CA", "", DateText(now), DateText(now + validity)};
        a.crl_id = ctx.store.Put(row);
        const std::string der = ctx.ca.Crl(revoked, a.crl_id, extensions ? &*extensions : nullptr, validity);
        if (der.empty())
            throw std::runtime_error("the demo CA cannot sign the CRL");
        row.id = a.crl_id;
        row.cells[0] = row.cells[3] = std::to_string(a.crl_id);
        ctx.store.Put(row);
        sql::Statement(ctx.store.db().handle(), "INSERT INTO crls(crl_id, der) VALUES(?, ?)")
            .Run({int64_t{a.crl_id}, sql::Blob{der}});
    });
    return a;
}

void OnExchange(Context& ctx, const char* name, int type, CaRun run, const std::string& kind)
{
    OnCaExchange(ctx, name, {{type, run}}, kind);
}

} // namespace

std::string RequestDer(const dask_req_st* req, int field)
{
    BufPtr buf(buffer_new());
    if (!buf || dask_req_get_der(req, field, buf.get()) != KYP_OK)
        return {};
    return {reinterpret_cast<const char*>(buffer_data(buf.get())), buffer_size(buf.get())};
}

// Runs a request of a type the function sends about objects of the kind
// and puts the answer in its outputs; a request for accounts is for
// administrators only.
void OnCaExchange(Context& ctx, const char* name, std::vector<std::pair<int32_t, CaRun>> runs, const std::string& kind)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(name);
    if (!f)
        return;
    ctx.OnChange(*f, kind, [&ctx, f, runs, kind](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        if (kind == "Account" && !AdministratorRole(who->type))
            return gateway::Reply{gateway::kNoPermission, {}};
        const gateway::Value* request = Input(*f, call, "request");
        uint32_t refusal = 0;
        ReqPtr req = request ? Unwrap(call, *request, &refusal) : nullptr;
        int32_t type = 0;
        if (!req || dask_req_get_type(req.get(), &type) != KYP_OK)
            return gateway::Reply{req ? kInvalidValue : refusal, {}};
        if (ctx.see_request)
            ctx.see_request(call.name, req.get());
        const auto run = std::find_if(runs.begin(), runs.end(), [type](const auto& r) { return r.first == type; });
        if (run == runs.end())
            return gateway::Reply{kInvalidValue, {}};
        if (const uint32_t refused = ObjectRefusal(ctx, kind, req.get()))
            return gateway::Reply{refused, {}};
        Answer a;
        try {
            a = run->second(ctx, *who, req.get());
        } catch (const std::exception& e) {
            if (ctx.log)
                ctx.log(call.name + ": " + e.what());
            return gateway::Reply{gateway::kInvalidOutput, {}};
        }
        if (a.result && a.refusal_reason.empty())
            return gateway::Reply{a.result, {}};
        dask_res_t* raw = nullptr;
        if (dask_res_new(&raw, type) != KYP_OK)
            return gateway::Reply{gateway::kInvalidOutput, {}};
        std::unique_ptr<dask_res_t, ResFree> res(raw);
        dask_res_set_result(raw, static_cast<int32_t>(a.result));
        if (a.result)
            dask_res_set_error_descr(raw, a.refusal_reason.data(), static_cast<uint32_t>(a.refusal_reason.size()));
        if (a.cert_id)
            dask_res_set_cert_id(raw, a.cert_id);
        if (a.crl_id)
            dask_res_set_crl_id(raw, a.crl_id);
        if (a.request_id)
            dask_res_set_request_id(raw, a.request_id);
        x509cert_t* cert = nullptr;
        if (!a.cert_der.empty() && (x509cert_new_mem(&cert, KYP_FORMAT_DER, a.cert_der.data(),
                                                     static_cast<uint32_t>(a.cert_der.size())) != KYP_OK ||
                                    dask_res_set_cert(raw, cert) != KYP_OK)) {
            x509cert_free(&cert);
            return gateway::Reply{gateway::kInvalidOutput, {}};
        }
        cvcert_t* cvc = nullptr;
        if (!a.cvc_der.empty() &&
            (cvcert_new_mem(&cvc, a.cvc_der.data(), static_cast<uint32_t>(a.cvc_der.size())) != KYP_OK ||
             dask_res_set_cvc_cert(raw, cvc) != KYP_OK)) {
            cvcert_free(&cvc);
            return gateway::Reply{gateway::kInvalidOutput, {}};
        }
        p7cinfo_t* wrapped = nullptr;
        if (!a.wrapped_key_der.empty() &&
            (p7cinfo_new_mem(&wrapped, KYP_FORMAT_DER, a.wrapped_key_der.data(),
                             static_cast<uint32_t>(a.wrapped_key_der.size())) != KYP_OK ||
             dask_res_set_wrapped_key(raw, wrapped) != KYP_OK)) {
            p7cinfo_free(&wrapped);
            return gateway::Reply{gateway::kInvalidOutput, {}};
        }
        p10req_t* p10 = nullptr;
        if (!a.request_der.empty() && (p10req_new_mem(&p10, KYP_FORMAT_DER, a.request_der.data(),
                                                      static_cast<uint32_t>(a.request_der.size())) != KYP_OK ||
                                       dask_res_set_cert_request(raw, p10) != KYP_OK)) {
            p10req_free(&p10);
            return gateway::Reply{gateway::kInvalidOutput, {}};
        }
        if (ctx.change_response)
            ctx.change_response(call.name, raw);
        gateway::Reply r{0, {}};
        for (const auto& p : f->outputs)
            r.outputs.push_back(p.type == remote::BrixType::Binary ? gateway::Value::Binary(ctx.SignReply(raw, request->bytes))
                                                                   : gateway::Value::I32(a.cert_id ? a.cert_id : a.crl_id));
        return r;
    });
}

void IssueListedCertificates(Store& store, DemoCa& ca)
{
    store.Batch([&] {
        std::vector<int64_t> ids;
        sql::Statement s(store.db().handle(), "SELECT id FROM objects WHERE kind = 'Cert' AND id NOT IN "
                                              "(SELECT cert_id FROM issued) ORDER BY id");
        for (s.Bind({}); s.Step();)
            ids.push_back(s.Int(0));
        for (int64_t id : ids) {
            auto row = store.Get("Cert", static_cast<int32_t>(id));
            const int64_t serial = kFirstSerial + id;
            const std::string der = row && row->cells.size() > 3 ? ca.IssueNew(row->cells[2], serial, kDefaultDays)
                                                                  : std::string();
            if (der.empty())
                throw std::runtime_error("demo CA: cannot issue the listed certificate " + std::to_string(id));
            const bool revoked = row->status == kCertRevoked || row->status == kCertSuspended;
            sql::Statement(store.db().handle(), "INSERT INTO issued VALUES(?, ?, ?, ?, ?)")
                .Run({id, serial, sql::Blob{der}, revoked ? sql::Param(row->created) : sql::Param(nullptr),
                      revoked ? sql::Param(int64_t{row->status == kCertSuspended ? kReasonHold : 1}) : sql::Param(nullptr)});
            char hex[32];
            snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(serial));
            row->cells[3] = hex;
            store.Put(*row);
        }
    });
}

void InstallCaExchange(Context& ctx)
{
    OnExchange(ctx, "CreateCert", DASK_REQ_CREATE_CERT, CreateCert, "Cert");
    OnExchange(ctx, "RenewCert", DASK_REQ_RENEW_CERT, RenewCert, "Cert");
    OnExchange(ctx, "RevokeCert", DASK_REQ_REVOKE_CERT, RevokeCert, "Cert");
    OnExchange(ctx, "CancelRevocationCert", DASK_REQ_CANCEL_REVOCATION_CERT, CancelRevocation, "Cert");
    OnExchange(ctx, "CreateCrl", DASK_REQ_CREATE_CRL, CreateCrl, "Crl");
    OnExchange(ctx, "CreateAccountCert", DASK_REQ_CREATE_ACCOUNT_CERT, CreateAccountCert, "Account");
    OnExchange(ctx, "RenewAccountCert", DASK_REQ_RENEW_ACCOUNT_CERT, RenewAccountCert, "Account");
    // An account without a certificate answers 68.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("AccountCertExport"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto account = static_cast<int32_t>(call.inputs[0].Number());
            if (!ctx.MayLoad(*who, "Account", account))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Account", account))
                return gateway::Reply{refused, {}};
            const auto der = Stored(ctx, "SELECT der FROM account_certs WHERE account = ?", call.inputs[0].Number());
            if (!der)
                return gateway::Reply{kNoCertificate, {}};
            return gateway::Reply{0, {gateway::Value::File(*der)}};
        });
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CertExport"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs[0].Number());
            if (!ctx.MayRead(*who, "Cert") || ctx.Reach(*who, "Cert", id) == gateway::kNoPermission)
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto der = Stored(ctx, "SELECT der FROM issued WHERE cert_id = ?", call.inputs[0].Number());
            if (!der)
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::I32(1), gateway::Value::File(*der)}};
        });
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CrlExport"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs[0].Number());
            if (!ctx.MayRead(*who, "Crl") || ctx.Reach(*who, "Crl", id) == gateway::kNoPermission)
                return gateway::Reply{gateway::kNoPermission, {}};
            const auto der = Stored(ctx, "SELECT der FROM crls WHERE crl_id = ?", call.inputs[0].Number());
            if (!der)
                return gateway::Reply{kInvalidValue, {}};
            return gateway::Reply{0, {gateway::Value::File(*der)}};
        });
}

} // namespace gateway_demo
