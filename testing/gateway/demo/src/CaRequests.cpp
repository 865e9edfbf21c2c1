// CA-level requests beside issue and revocation: publication (recorded, no
// real target), revocation of a list of certificates, the CA certificates'
// ceremonies (root self-certificate, sub-CA request and import, CA import,
// cross-certification, recertification, revocation), and the hashes by
// which requests name their objects.
//
// The demo CAs are X.509 CAs: a CV request is answered as an X.509 one. The
// keys of CA certificates made here live in the server's memory only (the
// demo's HSM); the demo CA's own certificate is its first CA certificate.
#include "Handlers.h"
#include "Codes.h"
#include "OpensslDer.h"
#include "OpenSslUtil.h"

#include "dask/dask.h"
#include "kyp/buffer.h"

#include <openssl/evp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace gateway_demo {

namespace {

// Status numbers are kept per kind of object: a valid Cert row holds 53 and a valid CACert row 35,
// so the two must not be swapped in a check.
constexpr int32_t kCertValid = 53;
constexpr int32_t kCaCertValid = 35;
constexpr int32_t kCrlCurrent = 61;
constexpr int32_t kHsmAvailable = 111;
// Root serials add the current time modulo 0x10000000 to this base, so a new root gets one from
// 0x50000000 to 0x5FFFFFFF. The 64-bit type leaves room for the row id that recertification adds
// on top.
constexpr int64_t kCaSerialBase = 0x50000000;
// Where the revocation codes of certificates are kept.
constexpr const char* kRevokeCodes = "CertRevokeCode";

// The CRL reasons a certificate is revoked for: 7 is not used, 8 only
// takes an entry out of a delta CRL.
constexpr bool Revocable(int reason)
{
    // Leaves 0 to 6, 9 and 10. Callers pass -1 for a request without a reason, which the lower
    // bound refuses.
    return reason >= 0 && reason <= 10 && reason != 7 && reason != 8;
}

// The primary keys allow one details row and one stored DER per certificate. ca_records numbers
// its own rows and is only appended to, by Record. IF NOT EXISTS lets the script run again on a
// database that already has the tables.
const char kCaRecordSchema[] = R"(
CREATE TABLE IF NOT EXISTS revocation_details(
  cert_id INTEGER PRIMARY KEY, hold_code INTEGER NOT NULL, invalidity INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ca_certs(
  cert_id INTEGER PRIMARY KEY, ca_id INTEGER NOT NULL, der BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS ca_records(
  id INTEGER PRIMARY KEY AUTOINCREMENT, function TEXT NOT NULL, type INTEGER NOT NULL, object INTEGER NOT NULL,
  account INTEGER NOT NULL, detail TEXT NOT NULL, at INTEGER NOT NULL);
)";

using X509ReqPtr = std::unique_ptr<X509_REQ, Deleter<X509_REQ_free>>;

// The keys of the CA certificates made here, by CA certificate, and the
// key of each CA's pending sub-CA request.
struct Keys {
    // Guards both maps. It is held just for a lookup or a change, never while a certificate is
    // built or checked.
    std::mutex mutex;
    // The maps share ownership of the keys. pending_by_ca has one slot per CA, and its key moves
    // on to by_cert once the answering certificate is imported.
    std::map<int32_t, std::shared_ptr<EVP_PKEY>> by_cert, pending_by_ca;
};
// The static is built on the first call and lives until the process ends; nothing writes the keys
// to the database, so a CACert row can outlast its key.
Keys& CaKeys()
{
    static Keys keys;
    return keys;
}

// Takes over one reference to the key and gives it back with the last copy. A key that is only
// borrowed needs EVP_PKEY_up_ref first, as RecertifyRoot does. A null key yields a pointer that
// tests false.
std::shared_ptr<EVP_PKEY> Shared(EVP_PKEY* key)
{
    return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

// Whatever result is not KYP_OK becomes none, and the caller chooses the fallback: 0 for
// identifiers and algorithms, -1 for the revocation reason, where 0 is itself a valid code.
std::optional<int32_t> ReqInt(const dask_req_t* req, int field)
{
    int32_t v = 0;
    if (dask_req_get_int(req, field, &v) != KYP_OK)
        return std::nullopt;
    return v;
}

// The buffer starts zeroed and its size is passed along, so the copied text has at most 255
// characters before its terminator.
std::optional<std::string> ReqText(const dask_req_t* req, int field)
{
    char text[256] = {};
    if (dask_req_get_text(req, field, text, sizeof text, nullptr) != KYP_OK)
        return std::nullopt;
    return std::string(text);
}

} // namespace

// "YYYYMMDDhhmmssZ" as seconds since 1970; none for another text.
std::optional<int64_t> RequestTime(const std::string& text)
{
    struct tm t = {};
    // Fourteen digits and the Z make 15 characters. The size is tested first, which keeps text[14]
    // within the string, and sscanf must fill all six numbers.
    if (text.size() != 15 || text[14] != 'Z' ||
        sscanf(text.c_str(), "%4d%2d%2d%2d%2d%2d", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
               &t.tm_sec) != 6)
        return std::nullopt;
    // struct tm counts years from 1900 and months from 0, so year 2000 is stored as 100 and month
    // 01 as 0.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would apply the server's time zone and shift the
    // result.
    return static_cast<int64_t>(timegm(&t));
}

// Splits the text at its first '-' and needs a time on both sides. The start must be strictly
// before the end, so an empty period counts as no validity.
std::optional<std::pair<int64_t, int64_t>> RequestValidity(const dask_req_st* req, int field)
{
    const auto text = ReqText(req, field);
    const size_t dash = text ? text->find('-') : std::string::npos;
    if (dash == std::string::npos)
        return std::nullopt;
    const auto from = RequestTime(text->substr(0, dash)), to = RequestTime(text->substr(dash + 1));
    if (!from || !to || *from >= *to)
        return std::nullopt;
    return std::pair{*from, *to};
}

namespace {

// Each byte gives two upper-case digits, high half first: 0xA7 becomes "A7", and the 32 bytes of a
// SHA-256 make 64 characters. A failed digest gives an empty text.
std::string HexSha256(const std::string& der)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(der.data(), der.size(), digest, &n, EVP_sha256(), nullptr) != 1)
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned int i = 0; i < n; ++i) {
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 15];
    }
    return text;
}

// Letter case is ignored because HexSha256 writes upper case while a request may use either. Sizes
// are compared first, since std::equal reads as many characters from b as a has.
bool SameHex(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toupper(x) == toupper(y); });
}

// Where the DER of an object of each kind is kept.
const char* DerQuery(const std::string& kind)
{
    if (kind == "Cert")
        return "SELECT der FROM issued WHERE cert_id = ?";
    if (kind == "Crl")
        return "SELECT der FROM crls WHERE crl_id = ?";
    if (kind == "CACert")
        return "SELECT der FROM ca_certs WHERE cert_id = ?";
    return nullptr;
}

// Appends one row for a request that was carried out; the handlers call it after their last
// refusal. It locks the store itself, and object is the certificate, CRL, policy or CA concerned,
// or a count for RevokeAllCerts.
void Record(Context& ctx, const char* function, int32_t type, int64_t object, const Account& who,
            const std::string& detail)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement(ctx.store.db().handle(),
                   "INSERT INTO ca_records(function, type, object, account, detail, at) VALUES(?, ?, ?, ?, ?, ?)")
        .Run({std::string_view(function), int64_t{type}, object, int64_t{who.id}, std::string_view(detail),
              int64_t{time(nullptr)}});
}

// d2i_X509 advances the pointer it is given, hence the local copy. Bytes that do not parse give a
// null CertPtr, which callers must test.
CertPtr CertOf(const std::string& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return CertPtr(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
}

// Maps the request's algorithm number to an OpenSSL digest. A missing algorithm arrives as 0 and
// falls to the default, so the caller answers kInvalidValue.
const EVP_MD* Digest(int32_t md)
{
    switch (md) {
    case 42: return EVP_sha1();
    case 43: return EVP_sha224();
    case 44: return EVP_sha256();
    case 45: return EVP_sha384();
    case 46: return EVP_sha512();
    default: return nullptr; // md5 and unknown ones sign no CA request
    }
}

// A self-signed CA certificate of the subject and key for the validity.
std::string SelfSigned(const X509_NAME* subject, EVP_PKEY* key, int64_t serial, int64_t from, int64_t to)
{
    CertPtr cert(X509_new());
    X509* c = cert.get();
    // The order matters: version 2 stands for X.509 v3, which extensions need, the public key is
    // set before the "hash" key identifier is derived from it, and the signature comes last
    // because it covers everything else.
    if (!c || !X509_set_version(c, 2) || !ASN1_INTEGER_set_int64(X509_get_serialNumber(c), serial) ||
        !X509_set_subject_name(c, subject) || !X509_set_issuer_name(c, subject) ||
        !ASN1_TIME_set(X509_getm_notBefore(c), static_cast<time_t>(from)) ||
        !ASN1_TIME_set(X509_getm_notAfter(c), static_cast<time_t>(to)) || !X509_set_pubkey(c, key) ||
        !AddExt(c, c, NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExt(c, c, NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExt(c, c, NID_subject_key_identifier, "hash") || !X509_sign(c, key, EVP_sha256()))
        return {};
    return ToDer<X509, i2d_X509>(c);
}

// A PKCS#10 request of the key for the subject with the extensions.
std::string CertRequest(const X509_NAME* subject, EVP_PKEY* key, const EVP_MD* md, const std::string& extensions_der)
{
    X509ReqPtr req(X509_REQ_new());
    if (!req || !md || !X509_REQ_set_version(req.get(), 0) || !X509_REQ_set_subject_name(req.get(), subject) ||
        !X509_REQ_set_pubkey(req.get(), key))
        return {};
    if (!extensions_der.empty()) {
        const auto* p = reinterpret_cast<const unsigned char*>(extensions_der.data());
        X509_EXTENSIONS* exts = d2i_X509_EXTENSIONS(nullptr, &p, static_cast<long>(extensions_der.size()));
        const bool ok = exts && X509_REQ_add_extensions(req.get(), exts);
        // The request keeps its own encoding of the extensions, so the parsed list is freed
        // whether or not adding worked; freeing a null list does nothing.
        sk_X509_EXTENSION_pop_free(exts, X509_EXTENSION_free);
        if (!ok)
            return {};
    }
    if (!X509_REQ_sign(req.get(), key, md))
        return {};
    return ToDer<X509_REQ, i2d_X509_REQ>(req.get());
}

// Gives null for bytes that are not a DER name, so callers test the subject before using it.
NamePtr ParseName(const std::string& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    return NamePtr(d2i_X509_NAME(nullptr, &p, static_cast<long>(der.size())));
}

// A new CA certificate of the CA, listed and kept with its key.
int32_t PutCaCert(Context& ctx, int32_t ca_id, const std::string& der, int32_t vspace,
                  std::shared_ptr<EVP_PKEY> key)
{
    const CertPtr cert = CertOf(der);
    if (!cert)
        return 0;
    const auto ca = ctx.store.Get("CA", ca_id);
    char serial[40] = {};
    // OpenSSL allocates both the number and its hex text, so each is freed here once the digits
    // are copied into serial.
    if (BIGNUM* bn = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert.get()), nullptr)) {
        if (char* hex = BN_bn2hex(bn)) {
            snprintf(serial, sizeof serial, "%s", hex);
            OPENSSL_free(hex);
        }
        BN_free(bn);
    }
    const auto date = [](const ASN1_TIME* t) {
        struct tm tm = {};
        return ASN1_TIME_to_tm(t, &tm) ? DateText(static_cast<int64_t>(timegm(&tm))) : std::string();
    };
    int32_t id = 0;
    // The listed row and its DER are written in one batch, because ReachCaCert needs both to
    // accept the certificate later.
    ctx.store.Batch([&] {
        Object row{"CACert", 0, vspace, 0, kCaCertValid, 0, ca_id, 0, time(nullptr), {}};
        row.cells = {"", "Ważny", ca && ca->cells.size() > 2 ? ca->cells[2] : std::string(), serial,
                     date(X509_get0_notBefore(cert.get())), date(X509_get0_notAfter(cert.get()))};
        // The first Put yields the id, and cell 0 must show that id, so the row is written again
        // under it.
        id = ctx.store.Put(row);
        row.id = id;
        row.cells[0] = std::to_string(id);
        ctx.store.Put(row);
        sql::Statement(ctx.store.db().handle(), "INSERT INTO ca_certs(cert_id, ca_id, der) VALUES(?, ?, ?)")
            .Run({int64_t{id}, int64_t{ca_id}, sql::Blob{der}});
    });
    // The key is filed only once the id is known. Without a key no entry is made, and KeyOf then
    // finds none for this certificate unless it is the demo CA's own.
    if (key) {
        std::lock_guard lock(CaKeys().mutex);
        CaKeys().by_cert[id] = std::move(key);
    }
    return id;
}

// The key of a CA certificate: the demo CA's for its own, or one made here.
EVP_PKEY* KeyOf(Context& ctx, int32_t cert_id, const X509* cert)
{
    // The demo CA's certificate is recognised by comparing certificates, not by its row id, and
    // its key never enters by_cert.
    if (X509_cmp(cert, CertOf(ctx.ca.CertDer()).get()) == 0)
        return ctx.ca.SigningKey();
    std::lock_guard lock(CaKeys().mutex);
    const auto found = CaKeys().by_cert.find(cert_id);
    return found == CaKeys().by_cert.end() ? nullptr : found->second.get();
}

// The CA and its available HSM that a ceremony names: refusal or 0.
uint32_t CaAndHsm(Context& ctx, const Account& who, const dask_req_t* req, bool hsm_needed)
{
    // A request without a CA identifier is looked up as 0. The ceremonies later dereference that
    // field without a test, so they depend on Reach refusing 0.
    if (const uint32_t refused = ctx.Reach(who, "CA", ReqInt(req, DASK_F_CA_ID).value_or(0)))
        return refused;
    if (!hsm_needed)
        return 0;
    const auto hsm = ctx.store.Get("Hsm", ReqInt(req, DASK_F_HSM_ID).value_or(0));
    // A missing HSM and one in another status get the same kInvalidValue.
    return hsm && hsm->status == kHsmAvailable ? 0 : kInvalidValue;
}

// The CA certificate an administrator's request names, with its stored
// certificate.
uint32_t ReachCaCert(Context& ctx, const Account& who, const dask_req_t* req, std::optional<Object>* row, CertPtr* cert)
{
    if (!AdministratorRole(who.type))
        return gateway::kNoPermission;
    const int32_t id = ReqInt(req, DASK_F_CERT_ID).value_or(0);
    if (const uint32_t refused = ctx.Reach(who, "CACert", id, row))
        return refused;
    // A listed CA certificate whose DER is absent or does not parse is refused here with
    // kInvalidValue.
    const auto der = StoredDer(ctx, DerQuery("CACert"), id);
    *cert = der ? CertOf(*der) : nullptr;
    return *cert ? 0 : kInvalidValue;
}

// Compares names only, not the signature. It separates roots, which RecertifyRoot renews, from
// sub-CA certificates, for which RequestForCaKey makes a request.
bool SelfIssued(const X509* cert)
{
    return X509_NAME_cmp(X509_get_subject_name(cert), X509_get_issuer_name(cert)) == 0;
}

// ---- Certificates and CRLs -----------------------------------------------------

// A publication of one object, named by its identifier and hash, of the
// status that may be published.
CaAnswer Publish(Context& ctx, const Account& who, const dask_req_t* req, const char* kind, int field,
                 int32_t status, const char* function, int32_t type)
{
    const int32_t id = ReqInt(req, field).value_or(0);
    std::optional<Object> row;
    if (const uint32_t refused = ctx.Reach(who, kind, id, &row))
        return {refused};
    if (row->status != status || !ReqText(req, DASK_F_SHA256))
        return {kInvalidValue};
    Record(ctx, function, type, id, who, "");
    return {};
}

// Only the current CRL is published.
CaAnswer PublishCrl(Context& ctx, const Account& who, const dask_req_t* req)
{
    return Publish(ctx, who, req, "Crl", DASK_F_CRL_ID, kCrlCurrent, "PublishCrl", DASK_REQ_PUBLISH_CRL);
}

CaAnswer PublishCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    return Publish(ctx, who, req, "Cert", DASK_F_CERT_ID, kCertValid, "PublishCert", DASK_REQ_PUBLISH_CERT);
}

// Every valid certificate of an active policy, by the policy's name in the list.
CaAnswer PublishAllCerts(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t id = ReqInt(req, DASK_F_POLICY_ID).value_or(0);
    std::optional<Object> policy;
    if (const uint32_t refused = ctx.Reach(who, "CertPolicy", id, &policy))
        return {refused};
    // The size test guards cells[2], the policy name that the query matches certificates by.
    if (policy->status != kPolicyActive || policy->cells.size() < 3)
        return {kInvalidValue};
    std::string published;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT o.id FROM objects o JOIN cells c ON c.kind = o.kind AND c.id = o.id "
                         "WHERE o.kind = 'Cert' AND o.status = ? AND c.col = 4 AND c.value = ? ORDER BY o.id");
        // Builds a list such as "3,7,12" in id order. With no match it stays empty, and the
        // publication is still recorded and accepted.
        for (s.Bind({int64_t{kCertValid}, std::string_view(policy->cells[2])}); s.Step();)
            published += (published.empty() ? "" : ",") + std::to_string(s.Int(0));
    }
    // Record takes the store's mutex itself, so the block above ends, releasing lock and
    // statement, before it is called.
    Record(ctx, "PublishAllCerts", DASK_REQ_PUBLISH_ALL_CERTS, id, who, published);
    return {};
}

// Every listed certificate, named by its hash, revoked or suspended at
// once; a list with one that may not be is refused whole.
CaAnswer RevokeAllCerts(Context& ctx, const Account& who, const dask_req_t* req)
{
    const int32_t reason = ReqInt(req, DASK_F_REASON_CODE).value_or(-1);
    const auto details = RevocationDetailsOf(req);
    if (!details || !Revocable(reason))
        return {kInvalidValue};
    std::vector<Object> rows;
    for (int i = 0, n = dask_req_get_cert_id_count(req); i < n; ++i) {
        int32_t id = 0;
        char hash[160] = {};
        if (dask_req_get_cert_id_at(req, i, &id, hash, sizeof hash) != KYP_OK)
            return {kInvalidValue};
        std::optional<Object> row;
        if (const uint32_t refused = ctx.Reach(who, "Cert", id, &row))
            return {refused};
        const auto der = StoredDer(ctx, DerQuery("Cert"), id);
        // The hash must match the stored DER, so an identifier alone does not name a certificate.
        // A revoked one is refused, while a suspended one may still be revoked for good, but not
        // suspended again.
        if (!der || !SameHex(hash, HexSha256(*der)) || row->status == kCertRevoked ||
            (row->status == kCertSuspended && reason == kReasonHold))
            return {kInvalidValue};
        rows.push_back(*row);
    }
    const int64_t now = time(nullptr);
    ctx.store.Batch([&] {
        for (Object& row : rows) {
            // The issued table and the listed object both carry the revocation, so they change
            // together with the same reason. All certificates of the list share one revocation
            // time, taken before the batch.
            sql::Statement(ctx.store.db().handle(), "UPDATE issued SET revoked = ?, reason = ? WHERE cert_id = ?")
                .Run({now, int64_t{reason}, int64_t{row.id}});
            KeepRevocationDetails(ctx, row.id, *details);
            // Reason kReasonHold suspends and every other revocable reason revokes. Cell 1 holds
            // the status as text and has to follow the number.
            row.status = reason == kReasonHold ? kCertSuspended : kCertRevoked;
            if (row.cells.size() > 1)
                row.cells[1] = reason == kReasonHold ? "Zawieszony" : "Unieważniony";
            ctx.store.Put(row);
        }
    });
    Record(ctx, "RevokeAllCerts", DASK_REQ_REVOKE_ALL_CERTS, static_cast<int64_t>(rows.size()), who, "");
    return {};
}

// ---- CA certificates -------------------------------------------------------------

// The CA ceremonies are the administrators'.
uint32_t Ceremony(const Account& who)
{
    return AdministratorRole(who.type) ? 0u : uint32_t{gateway::kNoPermission};
}

// A ceremony of an administrator at a CA (with its available HSM).
uint32_t CeremonyAt(Context& ctx, const Account& who, const dask_req_t* req, bool hsm_needed)
{
    if (const uint32_t refused = Ceremony(who))
        return refused;
    return CaAndHsm(ctx, who, req, hsm_needed);
}

// A root self-certificate (type 1201) of a new key, or the recertification
// (type 1206) of a root certificate with its key.
CaAnswer CreateRootCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    if (const uint32_t refused = CeremonyAt(ctx, who, req, true))
        return {refused};
    const auto validity = RequestValidity(req, DASK_F_CERT_VALIDITY);
    const NamePtr subject = ParseName(RequestDer(req, DASK_F_SUBJECT));
    // The key validity has to be well formed but is not used further; the certificate takes its
    // dates from the certificate validity alone.
    if (!validity || !RequestValidity(req, DASK_F_KEY_VALIDITY) || !subject)
        return {kInvalidValue};
    const auto key = Shared(EVP_EC_gen("P-256"));
    const int32_t ca = *ReqInt(req, DASK_F_CA_ID);
    const std::string der = key ? SelfSigned(subject.get(), key.get(), kCaSerialBase + time(nullptr) % 0x10000000,
                                             validity->first, validity->second)
                                : std::string();
    if (der.empty())
        throw std::runtime_error("the root certificate cannot be made");
    const int32_t id = PutCaCert(ctx, ca, der, who.vspace, key);
    // value() cannot throw here, since RequestValidity has already read the same field
    // successfully.
    Record(ctx, "CreateRootCACert", DASK_REQ_CREATE_ROOT_CA_CERT, id, who, ReqText(req, DASK_F_CERT_VALIDITY).value());
    return {0, id};
}

// Issues a new certificate with the old one's subject and key but new dates and serial. The old
// row is left unchanged, and the new one is added beside it.
CaAnswer RecertifyRoot(Context& ctx, const Account& who, const dask_req_t* req)
{
    std::optional<Object> row;
    CertPtr old;
    if (const uint32_t refused = ReachCaCert(ctx, who, req, &row, &old))
        return {refused};
    const auto validity = RequestValidity(req, DASK_F_CERT_VALIDITY);
    EVP_PKEY* key = KeyOf(ctx, row->id, old.get());
    // Four conditions must hold together: the certificate is still valid, it is a root, its key is
    // in memory, and both validities parse. After a restart only the demo CA's own key can still
    // be found.
    if (row->status != kCaCertValid || !SelfIssued(old.get()) || !key || !validity ||
        !RequestValidity(req, DASK_F_KEY_VALIDITY))
        return {kInvalidValue};
    // Adding the row id gives two different roots recertified in the same second different
    // serials: rows 3 and 8 end up 5 apart.
    const std::string der = SelfSigned(X509_get_subject_name(old.get()), key,
                                       kCaSerialBase + time(nullptr) % 0x10000000 + row->id, validity->first,
                                       validity->second);
    if (der.empty())
        throw std::runtime_error("the root certificate cannot be recertified");
    // KeyOf only lends the key, while Shared will free a reference, so one is added first. Without
    // it the key would be freed once too often. The new row goes under row->second, passed as the
    // CA id.
    EVP_PKEY_up_ref(key);
    const int32_t id = PutCaCert(ctx, row->second, der, row->vspace, Shared(key));
    Record(ctx, "CreateRootCACert", DASK_REQ_RECERTIFY_ROOT_CA, id, who, "recertification of " + std::to_string(row->id));
    return {0, id};
}

// A sub-CA request: a new key of the CA and its PKCS#10 request.
CaAnswer CreateSubCaReq(Context& ctx, const Account& who, const dask_req_t* req)
{
    if (const uint32_t refused = CeremonyAt(ctx, who, req, true))
        return {refused};
    const NamePtr subject = ParseName(RequestDer(req, DASK_F_SUBJECT));
    const EVP_MD* md = Digest(ReqInt(req, DASK_F_HASH_ALGORITHM).value_or(0));
    if (!subject || !md)
        return {kInvalidValue};
    const auto key = Shared(EVP_EC_gen("P-256"));
    CaAnswer a;
    // The extensions come from the request, so an empty result may simply mean that they did not
    // parse. That is why this is answered with kInvalidValue and not thrown as in CreateRootCert.
    a.request_der = key ? CertRequest(subject.get(), key.get(), md, RequestDer(req, DASK_F_EXTENSIONS)) : std::string();
    if (a.request_der.empty())
        return {kInvalidValue};
    const int32_t ca = *ReqInt(req, DASK_F_CA_ID);
    {
        std::lock_guard lock(CaKeys().mutex);
        // Stored only after the request was made, so a failed attempt keeps the earlier pending
        // key. A new request replaces the key of the one before, whose certificate can then no
        // longer be imported.
        CaKeys().pending_by_ca[ca] = key;
    }
    Record(ctx, "CreateSubCAReq", DASK_REQ_CREATE_SUB_CA_REQ, ca, who, HexSha256(a.request_der));
    return a;
}

// The certificate answering the CA's pending sub-CA request.
CaAnswer CaCertImport(Context& ctx, const Account& who, const dask_req_t* req)
{
    // No HSM is asked for, since the key was made by CreateSubCaReq and waits in pending_by_ca.
    if (const uint32_t refused = CeremonyAt(ctx, who, req, false))
        return {refused};
    const int32_t ca = *ReqInt(req, DASK_F_CA_ID);
    const std::string der = RequestDer(req, DASK_F_CERT);
    const CertPtr cert = CertOf(der);
    std::shared_ptr<EVP_PKEY> key;
    {
        std::lock_guard lock(CaKeys().mutex);
        if (const auto found = CaKeys().pending_by_ca.find(ca); found != CaKeys().pending_by_ca.end())
            key = found->second;
    }
    // The certificate must carry the public key of the pending request, which ties it to that
    // request. EVP_PKEY_eq gives 1 only for equal keys; 0 and negative results all count as a
    // mismatch.
    if (!cert || !key || EVP_PKEY_eq(X509_get0_pubkey(cert.get()), key.get()) != 1 ||
        !RequestValidity(req, DASK_F_KEY_VALIDITY))
        return {kInvalidValue};
    {
        std::lock_guard lock(CaKeys().mutex);
        // The pending key is dropped only after every check has passed, so a wrong certificate can
        // be followed by the right one. The local shared pointer keeps the key alive until
        // PutCaCert files it under the new certificate.
        CaKeys().pending_by_ca.erase(ca);
    }
    const int32_t id = PutCaCert(ctx, ca, der, who.vspace, key);
    Record(ctx, "CACertImport", DASK_REQ_CA_CERT_IMPORT, id, who, "");
    return {0, id};
}

// A CA certificate of a key the HSM already holds.
CaAnswer CertImport(Context& ctx, const Account& who, const dask_req_t* req)
{
    if (const uint32_t refused = CeremonyAt(ctx, who, req, true))
        return {refused};
    const std::string der = RequestDer(req, DASK_F_CERT);
    const CertPtr cert = CertOf(der);
    // X509_check_ca gives 0 for a certificate that is not a CA's and a positive number for the
    // forms it accepts as one.
    if (!cert || X509_check_ca(cert.get()) < 1 || !RequestValidity(req, DASK_F_KEY_VALIDITY))
        return {kInvalidValue};
    // A null key is passed, so KeyOf finds none for this row, and ceremonies that must sign with
    // it answer kInvalidValue. The key's identifier from the request is kept only as the record's
    // detail.
    const int32_t id = PutCaCert(ctx, *ReqInt(req, DASK_F_CA_ID), der, who.vspace, nullptr);
    Record(ctx, "CertImport", DASK_REQ_CERT_IMPORT, id, who, ReqText(req, DASK_F_KEY_ID).value_or(""));
    return {0, id};
}

// A PKCS#10 request of a CA certificate's key: for another subject
// (cross-certification, under an X.509 profile), or for its own
// (sub-CA recertification).
CaAnswer RequestForCaKey(Context& ctx, const Account& who, const dask_req_t* req, bool cross)
{
    std::optional<Object> row;
    CertPtr cert;
    if (const uint32_t refused = ReachCaCert(ctx, who, req, &row, &cert))
        return {refused};
    EVP_PKEY* key = KeyOf(ctx, row->id, cert.get());
    const EVP_MD* md = Digest(ReqInt(req, DASK_F_HASH_ALGORITHM).value_or(0));
    // The cross case takes the subject from the request, the other copies it from the certificate.
    // The copy is needed because X509_get_subject_name returns a name that the certificate still
    // owns.
    NamePtr subject = cross ? ParseName(RequestDer(req, DASK_F_SUBJECT)) : NamePtr(X509_NAME_dup(X509_get_subject_name(cert.get())));
    // Without cross a self-issued certificate is refused, because a root is renewed by
    // RecertifyRoot and not by a request.
    if (row->status != kCaCertValid || !key || !md || !subject || (!cross && SelfIssued(cert.get())))
        return {kInvalidValue};
    // The profile only has to be within the account's reach; nothing from it enters the request.
    if (cross) {
        std::optional<Object> profile;
        if (const uint32_t refused = ctx.Reach(who, "Prof", ReqInt(req, DASK_F_PROFILE_ID).value_or(0), &profile))
            return {refused};
    }
    CaAnswer a;
    a.request_der = CertRequest(subject.get(), key, md, {});
    if (a.request_der.empty())
        return {kInvalidValue};
    Record(ctx, cross ? "CrossCertifyCAReq" : "RecertifySubCAReq",
           cross ? int32_t{DASK_REQ_CROSS_CERTIFY_CA} : int32_t{DASK_REQ_RECERTIFY_SUB_CA}, row->id, who, HexSha256(a.request_der));
    return a;
}

CaAnswer CrossCertify(Context& ctx, const Account& who, const dask_req_t* req)
{
    return RequestForCaKey(ctx, who, req, true);
}

CaAnswer RecertifySub(Context& ctx, const Account& who, const dask_req_t* req)
{
    return RequestForCaKey(ctx, who, req, false);
}

// A CA certificate revoked or suspended (reason 6), or its suspension ended.
CaAnswer ChangeCaCert(Context& ctx, const Account& who, const dask_req_t* req, bool cancel)
{
    std::optional<Object> row;
    CertPtr cert;
    if (const uint32_t refused = ReachCaCert(ctx, who, req, &row, &cert))
        return {refused};
    const int32_t reason = ReqInt(req, DASK_F_REASON_CODE).value_or(-1);
    // Cancelling needs a suspended certificate. Otherwise a valid one accepts any revocable reason
    // and a suspended one any but kReasonHold, while a revoked one accepts nothing more. With
    // reason 1, for example, both valid and suspended become revoked.
    const bool allowed = cancel ? row->status == kCaCertSuspended
                                : RevocationDetailsOf(req) && Revocable(reason) &&
                                      (row->status == kCaCertValid || (row->status == kCaCertSuspended && reason != kReasonHold));
    if (!allowed)
        return {kInvalidValue};
    const int32_t status = cancel ? kCaCertValid : reason == kReasonHold ? kCaCertSuspended : kCaCertRevoked;
    PutWithStatus(ctx, *row, status);
    Record(ctx, cancel ? "CancelRevocationCACert" : "RevokeCACert",
           cancel ? int32_t{DASK_REQ_CANCEL_REVOCATION_CA_CERT} : int32_t{DASK_REQ_REVOKE_CA_CERT}, row->id, who,
           cancel ? std::string() : std::to_string(reason));
    return {0, row->id};
}

CaAnswer RevokeCaCert(Context& ctx, const Account& who, const dask_req_t* req)
{
    return ChangeCaCert(ctx, who, req, false);
}

CaAnswer CancelCaRevocation(Context& ctx, const Account& who, const dask_req_t* req)
{
    return ChangeCaCert(ctx, who, req, true);
}

// The hash of an object by the identifier in decimal before U+001F.
void OnHash(Context& ctx, const char* name, const std::string& kind)
{
    const remote::BrixFunction* f = remote::FindBrixFunction(name);
    if (!f)
        return;
    ctx.On(*f, [&ctx, kind](const gateway::Call& call) {
        const auto who = ctx.Who(call);
        const std::string key = call.inputs.at(0).Text();
        const size_t end = key.find('\x1F');
        const std::string digits = key.substr(0, end);
        // Nine digits at most stay below the int32_t limit, so std::stoi cannot overflow, and the
        // digit test rules out signs and spaces. "42" followed by U+001F gives 42; without the
        // separator the key is refused.
        if (end == std::string::npos || digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return gateway::Reply{kInvalidValue, {}};
        const int32_t id = std::stoi(digits);
        if (!ctx.MayRead(*who, kind))
            return gateway::Reply{gateway::kNoPermission, {}};
        if (const uint32_t refused = ctx.Reach(*who, kind, id))
            return gateway::Reply{refused, {}};
        // Runs after the right to read the kind and the reach of the object are settled, so only
        // an account entitled to the object gets its hash.
        const auto der = StoredDer(ctx, DerQuery(kind), id);
        if (!der)
            return gateway::Reply{kInvalidValue, {}};
        return gateway::Reply{0, {gateway::Value::WString(HexSha256(*der))}};
    });
}

} // namespace

// Compares the hash and code a request carries with what is stored for the object it names; 0
// means no objection. Kinds without a DER query have nothing to compare and pass.
uint32_t ObjectRefusal(Context& ctx, const std::string& kind, const dask_req_st* req)
{
    const char* query = DerQuery(kind);
    if (!query)
        return 0;
    // CRLs have an identifier field of their own, while certificates and CA certificates share
    // DASK_F_CERT_ID.
    const auto id = ReqInt(req, kind == "Crl" ? DASK_F_CRL_ID : DASK_F_CERT_ID);
    if (const auto hash = ReqText(req, DASK_F_SHA256)) {
        // A hash without an identifier, or for an object with no stored DER, is refused like one
        // that does not match.
        const auto der = id ? StoredDer(ctx, query, *id) : std::nullopt;
        if (!der || !SameHex(*hash, HexSha256(*der)))
            return kInvalidValue;
    }
    if (const auto code = ReqText(req, DASK_F_AUTH_CODE); code && kind == "Cert") {
        // Codes are kept for kind Cert only. One sent for a certificate that has none stored is
        // refused like a wrong one.
        const auto stored = id ? ctx.store.Load(kRevokeCodes, *id) : std::nullopt;
        if (!stored || !stored->count("code") || stored->at("code") != *code)
            return kInvalidValue;
    }
    return 0;
}

// None means that the details contradict the request, not that there are none: a request with
// neither field gives an object with hold 0.
std::optional<RevocationDetails> RevocationDetailsOf(const dask_req_st* req)
{
    RevocationDetails d;
    const auto hold = ReqInt(req, DASK_F_HOLD_CODE);
    // A hold code goes only with kReasonHold. The presence of the field is tested, so even a hold
    // code of 0 is refused with another reason, and so is one without any reason.
    if (hold && ReqInt(req, DASK_F_REASON_CODE) != kReasonHold)
        return std::nullopt;
    d.hold = hold.value_or(0);
    if (const auto date = ReqText(req, DASK_F_REVOCATION_DATE)) {
        const auto when = RequestTime(*date);
        // The date has to parse and must not lie in the future; the present second is still
        // accepted.
        if (!when || *when > time(nullptr))
            return std::nullopt;
        d.invalidity = *when;
    }
    return d;
}

// Deletes before inserting, so a suspended certificate that is later revoked loses its old
// details, and the primary key meets no duplicate. When both values are zero no row is left. The
// insert goes by position and depends on the column order of kCaRecordSchema.
void KeepRevocationDetails(Context& ctx, int32_t cert_id, const RevocationDetails& details)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement(ctx.store.db().handle(), "DELETE FROM revocation_details WHERE cert_id = ?").Run({int64_t{cert_id}});
    if (details.hold || details.invalidity)
        sql::Statement(ctx.store.db().handle(), "INSERT INTO revocation_details VALUES(?, ?, ?)")
            .Run({int64_t{cert_id}, int64_t{details.hold}, details.invalidity});
}

void InstallCaRequests(Context& ctx)
{
    // The tables have to exist before the insert below and before any handler runs.
    ctx.store.db().Exec(kCaRecordSchema);
    {
        // The demo CA's own certificate is the first CA certificate.
        const std::string der = ctx.ca.CertDer();
        std::lock_guard lock(ctx.store.mutex());
        // OR IGNORE keeps the row of an earlier start, so running this again neither fails on the
        // primary key nor replaces the stored DER.
        sql::Statement(ctx.store.db().handle(), "INSERT OR IGNORE INTO ca_certs(cert_id, ca_id, der) VALUES(1, 1, ?)")
            .Run({sql::Blob{der}});
    }
    OnCaExchange(ctx, "PublishCrl", {{DASK_REQ_PUBLISH_CRL, PublishCrl}}, "Crl");
    OnCaExchange(ctx, "PublishCert", {{DASK_REQ_PUBLISH_CERT, PublishCert}}, "Cert");
    OnCaExchange(ctx, "PublishAllCerts", {{DASK_REQ_PUBLISH_ALL_CERTS, PublishAllCerts}}, "CertPolicy");
    OnCaExchange(ctx, "RevokeAllCerts", {{DASK_REQ_REVOKE_ALL_CERTS, RevokeAllCerts}}, "Cert");
    // One function serves two request types here: the type picks between making a new root and
    // recertifying an existing one.
    OnCaExchange(ctx, "CreateRootCACert",
                 {{DASK_REQ_CREATE_ROOT_CA_CERT, CreateRootCert}, {DASK_REQ_RECERTIFY_ROOT_CA, RecertifyRoot}},
                 "CACert");
    OnCaExchange(ctx, "CreateSubCAReq", {{DASK_REQ_CREATE_SUB_CA_REQ, CreateSubCaReq}}, "CACert");
    OnCaExchange(ctx, "CACertImport", {{DASK_REQ_CA_CERT_IMPORT, CaCertImport}}, "CACert");
    OnCaExchange(ctx, "CertImport", {{DASK_REQ_CERT_IMPORT, CertImport}}, "CACert");
    OnCaExchange(ctx, "CrossCertifyCAReq", {{DASK_REQ_CROSS_CERTIFY_CA, CrossCertify}}, "CACert");
    OnCaExchange(ctx, "RecertifySubCAReq", {{DASK_REQ_RECERTIFY_SUB_CA, RecertifySub}}, "CACert");
    OnCaExchange(ctx, "RevokeCACert", {{DASK_REQ_REVOKE_CA_CERT, RevokeCaCert}}, "CACert");
    OnCaExchange(ctx, "CancelRevocationCACert", {{DASK_REQ_CANCEL_REVOCATION_CA_CERT, CancelCaRevocation}},
                 "CACert");
    // One operator revokes; a certificate with a revocation code asks for it.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCertRevocationInfo"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (!ctx.MayRead(*who, "Cert"))
                return gateway::Reply{gateway::kNoPermission, {}};
            if (const uint32_t refused = ctx.Reach(*who, "Cert", id))
                return gateway::Reply{refused, {}};
            const auto code = ctx.store.Load(kRevokeCodes, id);
            // The flag only tells whether a revocation code is stored; the code itself is not
            // returned.
            return gateway::Reply{0, {gateway::Value::I32(1), gateway::Value::U8(code && code->count("code") ? 1 : 0)}};
        });
    // A policy of incremental CRLs makes delta CRLs.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("IsDeltaCrlPolicy"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            std::optional<Object> policy;
            if (const uint32_t refused =
                    ctx.Reach(*who, "CrlPolicy", static_cast<int32_t>(call.inputs.at(0).Number()), &policy))
                return gateway::Reply{refused, {}};
            // The mode in cell 3 is compared as text with entry 2 of CrlModeList, so the stored
            // cell and that list must use the same wording. A policy with fewer than four cells
            // counts as not delta.
            const bool delta = policy->cells.size() > 3 && policy->cells[3] == EntryName(ctx, "CrlModeList", 2);
            return gateway::Reply{0, {gateway::Value::U8(delta ? 1 : 0)}};
        });
    OnHash(ctx, "GetCertHash", "Cert");
    OnHash(ctx, "GetCrlHash", "Crl");
    OnHash(ctx, "GetCaCertHash", "CACert");
}

// Gives an empty text when no DER is stored for the certificate. It checks no rights, so that is
// left to the caller.
std::string CertHash(Context& ctx, int32_t certId)
{
    const auto der = StoredDer(ctx, DerQuery("Cert"), certId);
    return der ? HexSha256(*der) : std::string();
}

} // namespace gateway_demo
