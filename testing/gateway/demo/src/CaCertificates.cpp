// The CA certificates and the KA service certificates as files, and their
// activation: a CA certificate's format and file, a KA certificate added to
// a space from its DER, its file, and which KA certificate of a space is
// the active one (given to those who work in the space).
#include "Handlers.h"
#include "Codes.h"

#include "OpensslDer.h"
#include "OpenSslUtil.h"
#include "Sql.h"
#include "crypto.h"

#include <openssl/x509.h>

#include <ctime>
#include <functional>
#include <memory>

namespace gateway_demo {

std::optional<std::string> StoredDer(Context& ctx, const char* query, int64_t id)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement s(ctx.store.db().handle(), query);
    if (!s.Bind({id}).Step())
        return std::nullopt;
    return s.Text(0);
}

namespace {

constexpr int32_t kCertActive = 35;
constexpr int32_t kCaCertExpired = 39;
constexpr int32_t kKaCertInactive = 36;
constexpr uint32_t kNoKaCertificate = 68;

constexpr const char* kKaCertSchema = "CREATE TABLE IF NOT EXISTS ka_certs(cert_id INTEGER PRIMARY KEY, der BLOB NOT NULL)";

void KeepKaDer(Context& ctx, int32_t id, const std::string& der)
{
    std::lock_guard lock(ctx.store.mutex());
    sql::Statement(ctx.store.db().handle(), "INSERT OR REPLACE INTO ka_certs(cert_id, der) VALUES(?, ?)")
        .Run({int64_t{id}, sql::Blob{der}});
}

CertPtr Parse(const std::string& der)
{
    const auto* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    // Only the certificate, nothing after it.
    if (cert && p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) {
        X509_free(cert);
        cert = nullptr;
    }
    return CertPtr(cert);
}

std::string CommonName(X509* cert)
{
    char name[256] = {};
    if (X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name) < 0)
        return {};
    return name;
}

std::string SerialHex(X509* cert)
{
    const std::unique_ptr<BIGNUM, Deleter<BN_free>> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
    const std::unique_ptr<char, decltype([](char* q) { OPENSSL_free(q); })> hex(bn ? BN_bn2hex(bn.get()) : nullptr);
    return hex ? std::string(hex.get()) : std::string();
}

// The file of a KA certificate; a listed one without a file gets the demo
// KA certificate, whose key the server holds, on its first use.
std::optional<std::string> KaDer(Context& ctx, const Object& row)
{
    if (auto der = StoredDer(ctx, "SELECT der FROM ka_certs WHERE cert_id = ?", row.id))
        return der;
    const std::string der = ToDer<X509, i2d_X509>(gateway::crypto::ReadCert(ctx.ka_cert).get());
    if (der.empty())
        return std::nullopt;
    KeepKaDer(ctx, row.id, der);
    return der;
}

gateway::Reply Refused(uint32_t result)
{
    return gateway::Reply{result, {}};
}

// A change of the object the call names first, made by one who may change
// objects of the kind and reaches it.
void OnObjectChange(Context& ctx, const char* name, const std::string& kind,
                    std::function<gateway::Reply(Object&)> change)
{
    if (const remote::BrixFunction* f = remote::FindBrixFunction(name))
        ctx.OnChange(*f, kind, [&ctx, kind, change](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            std::optional<Object> object;
            if (const uint32_t refused =
                    ctx.Reach(*who, kind, static_cast<int32_t>(call.inputs.at(0).Number()), &object))
                return Refused(refused);
            return change(*object);
        });
}

}  // namespace

std::optional<std::string> ActiveKaCertDer(Context& ctx, int32_t vspace)
{
    std::optional<int32_t> id;
    {
        std::lock_guard lock(ctx.store.mutex());
        sql::Statement s(ctx.store.db().handle(),
                         "SELECT id FROM objects WHERE kind = 'KaCert' AND vspace = ? AND status = ? ORDER BY id");
        if (s.Bind({int64_t{vspace}, int64_t{kCertActive}}).Step())
            id = static_cast<int32_t>(s.Int(0));
    }
    const std::optional<Object> row = id ? ctx.store.Get("KaCert", *id) : std::nullopt;
    return row ? KaDer(ctx, *row) : std::nullopt;
}

void InstallCaCertificates(Context& ctx)
{
    ctx.store.db().Exec(kKaCertSchema);

    // A CA certificate's format and file (the stored certificate, else the demo CA's own).
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetCaCertProfileFormat"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            if (!who || !ctx.MayRead(*who, "CACert"))
                return Refused(gateway::kNoPermission);
            if (const uint32_t refused = ctx.Reach(*who, "CACert", static_cast<int32_t>(call.inputs.at(0).Number())))
                return Refused(refused);
            return gateway::Reply{0, {gateway::Value::I32(kProfileX509)}};
        });
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CaCertExport"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto id = static_cast<int32_t>(call.inputs.at(0).Number());
            if (!who || !ctx.MayRead(*who, "CACert"))
                return Refused(gateway::kNoPermission);
            if (const uint32_t refused = ctx.Reach(*who, "CACert", id))
                return Refused(refused);
            const auto der = StoredDer(ctx, "SELECT der FROM ca_certs WHERE cert_id = ?", id);
            return gateway::Reply{
                0, {gateway::Value::I32(kProfileX509), gateway::Value::File(der ? *der : ctx.ca.CertDer())}};
        });
    // The CA's active certificate: a revoked, expired or suspended one is not.
    OnObjectChange(ctx, "SetActiveCaCert", "CACert", [&ctx](Object& cert) {
        if (cert.status == kCaCertRevoked || cert.status == kCaCertExpired || cert.status == kCaCertSuspended)
            return Refused(kInvalidValue);
        PutWithStatus(ctx, cert, kCertActive);
        return gateway::Reply{0, {}};
    });

    // A KA certificate of a space the operator works in, from its DER alone;
    // it waits for activation.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("CreateKaCert"))
        ctx.OnChange(*f, "KaCert", [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(call.inputs.at(0).Number());
            if (vspace <= 0 || !ctx.store.Get("Vspace", vspace))
                return Refused(kInvalidValue);
            if (ctx.SpaceFor(*who, vspace) != vspace)
                return Refused(gateway::kNoPermission);
            const std::string der = call.inputs.at(1).Text();
            const CertPtr cert = Parse(der);
            if (!cert)
                return Refused(kInvalidValue);
            Object row{
                "KaCert",
                0,
                vspace,
                0,
                kKaCertInactive,
                0,
                0,
                0,
                time(nullptr),
                {"", EntryName(ctx, "StatusList", kKaCertInactive), CommonName(cert.get()), SerialHex(cert.get())}};
            const int32_t id = ctx.store.Put(row);
            KeepKaDer(ctx, id, der);
            return gateway::Reply{0, {gateway::Value::I32(id)}};
        });
    if (const remote::BrixFunction* f = remote::FindBrixFunction("KaCertExport"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            std::optional<Object> row;
            if (!who || !ctx.MayRead(*who, "KaCert"))
                return Refused(gateway::kNoPermission);
            if (const uint32_t refused =
                    ctx.Reach(*who, "KaCert", static_cast<int32_t>(call.inputs.at(0).Number()), &row))
                return Refused(refused);
            const auto der = KaDer(ctx, *row);
            if (!der)
                return Refused(kInvalidValue);
            return gateway::Reply{0, {gateway::Value::File(*der)}};
        });
    // The active KA certificate of a space the caller works in.
    if (const remote::BrixFunction* f = remote::FindBrixFunction("GetKaCertByVspaceID"))
        ctx.On(*f, [&ctx](const gateway::Call& call) {
            const auto who = ctx.Who(call);
            const auto vspace = static_cast<int32_t>(call.inputs.at(0).Number());
            if (vspace <= 0)
                return Refused(kInvalidValue);
            if (ctx.SpaceFor(*who, vspace) != vspace)
                return Refused(gateway::kNoPermission);
            const auto der = ActiveKaCertDer(ctx, vspace);
            if (!der)
                return Refused(kNoKaCertificate);
            return gateway::Reply{0, {gateway::Value::Binary(*der)}};
        });
    // One active KA certificate per space: activating one disables the
    // space's other; only an active one is disabled.
    OnObjectChange(ctx, "SetActiveKaCert", "KaCert", [&ctx](Object& cert) {
        if (cert.status != kKaCertInactive && cert.status != 0)
            return Refused(kInvalidValue);
        std::vector<int32_t> active;
        {
            std::lock_guard lock(ctx.store.mutex());
            sql::Statement s(ctx.store.db().handle(),
                             "SELECT id FROM objects WHERE kind = 'KaCert' AND vspace = ? AND status = ?");
            for (s.Bind({int64_t{cert.vspace}, int64_t{kCertActive}}); s.Step();)
                active.push_back(static_cast<int32_t>(s.Int(0)));
        }
        ctx.store.Batch([&] {
            for (int32_t id : active)
                if (auto other = ctx.store.Get("KaCert", id))
                    PutWithStatus(ctx, *other, kKaCertInactive);
            PutWithStatus(ctx, cert, kCertActive);
        });
        return gateway::Reply{0, {}};
    });
    OnObjectChange(ctx, "DisableKaCert", "KaCert", [&ctx](Object& cert) {
        if (cert.status != kCertActive)
            return Refused(kInvalidValue);
        PutWithStatus(ctx, cert, kKaCertInactive);
        return gateway::Reply{0, {}};
    });
}

}  // namespace gateway_demo
