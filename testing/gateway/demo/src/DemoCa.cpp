/*
 * Runs a small certificate authority on OpenSSL and hands back signed certificates and CRLs as DER
 * strings. The constructor loads the key and certificate from a folder or makes them, and the
 * const methods then share that pair through keys_. IssueNew builds a name and a key and passes
 * both to Issue. Issue and Crl fill an OpenSSL object step by step and sign it last, because the
 * signature covers everything set before it. Setting up the CA reports failure by an exception,
 * issuing by an empty string.
 */
#include "DemoCa.h"

#include "OpenSslUtil.h"
#include "OpensslDer.h"

#include <openssl/conf.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform_base/files.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace gateway_demo {

namespace {

using CrlPtr = std::unique_ptr<X509_CRL, Deleter<X509_CRL_free>>;
using IntPtr = std::unique_ptr<ASN1_INTEGER, Deleter<ASN1_INTEGER_free>>;
using TimePtr = std::unique_ptr<ASN1_TIME, Deleter<ASN1_TIME_free>>;

// Gives Deleter a plain function returning void. A unique_ptr does not call its deleter on null,
// so a failed fopen never reaches fclose.
void FileClose(FILE* f)
{
    fclose(f);
}
using FilePtr = std::unique_ptr<FILE, Deleter<FileClose>>;

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("demo CA: " + what);
}

// Adds the extensions to a certificate or CRL: those of the configuration
// through add_conf (its section "ext"), the ready ones through add.
bool AddProfileExts(X509V3_CTX& ctx, const CertExtensions& extensions,
                    const std::function<int(CONF*, X509V3_CTX*)>& add_conf,
                    const std::function<int(X509_EXTENSION*)>& add)
{
    if (!extensions.config.empty()) {
        std::unique_ptr<CONF, Deleter<NCONF_free>> conf(NCONF_new(nullptr));
        BioPtr text(BIO_new_mem_buf(extensions.config.data(), static_cast<int>(extensions.config.size())));
        long line = 0;
        if (!conf || !text || NCONF_load_bio(conf.get(), text.get(), &line) <= 0)
            return false;
        // The context only borrows the configuration, so conf must outlive the add_conf call. The
        // ready extensions below go in without the context.
        X509V3_set_nconf(&ctx, conf.get());
        if (!add_conf(conf.get(), &ctx))
            return false;
    }
    for (const std::string& der : extensions.ready) {
        const auto* p = reinterpret_cast<const unsigned char*>(der.data());
        // d2i moves the pointer it is given, hence the copy p. The add functions store a duplicate
        // of the extension, so ext is freed here whether or not it was added; freeing null does
        // nothing.
        X509_EXTENSION* ext = d2i_X509_EXTENSION(nullptr, &p, static_cast<long>(der.size()));
        const bool ok = ext && add(ext);
        X509_EXTENSION_free(ext);
        if (!ok)
            return false;
    }
    return true;
}

bool AddProfileExts(X509* cert, X509* issuer, const CertExtensions& extensions)
{
    X509V3_CTX ctx;
    // The context tells OpenSSL whose keys the configured extensions refer to: a subject key
    // identifier "hash" is computed from cert, an authority key identifier is taken from issuer.
    // The public key of cert must therefore be set before this call.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    return AddProfileExts(
        ctx, extensions, [cert](CONF* conf, X509V3_CTX* c) { return X509V3_EXT_add_nconf(conf, c, "ext", cert); },
        [cert](X509_EXTENSION* ext) { return X509_add_ext(cert, ext, -1); });
}

// The NID of a hold instruction code (1 none, 2 call issuer, 3 reject); 0 for another.
int HoldInstruction(int code)
{
    switch (code) {
    case 1: return NID_hold_instruction_none;
    case 2: return NID_hold_instruction_call_issuer;
    case 3: return NID_hold_instruction_reject;
    default: return 0;
    }
}

} // namespace

// Defined here so that the header needs no OpenSSL types. The DemoCa holds it by a raw pointer and
// frees it in its destructor.
struct DemoCa::Keys {
    KeyPtr key;
    CertPtr cert;
};

DemoCa::DemoCa(const std::string& folder) : keys_(new Keys), cert_file_(folder + "/demo-ca.pem")
{
    // The destructor does not run when a constructor throws, so this local pointer owns the keys
    // until the work succeeds. Each successful path ends by releasing the same object back to
    // keys_.
    std::unique_ptr<Keys> keys(keys_);
    const std::string key_file = folder + "/demo-ca-key.pem";
    FilePtr kf(fopen(key_file.c_str(), "r")), cf(fopen(cert_file_.c_str(), "r"));
    // Both files must open for the pair to be loaded. If either is missing, a new pair is made and
    // both files are written; if both open but one does not parse, the constructor throws and
    // leaves them as they are.
    if (kf && cf) {
        keys->key.reset(PEM_read_PrivateKey(kf.get(), nullptr, nullptr, nullptr));
        keys->cert.reset(PEM_read_X509(cf.get(), nullptr, nullptr, nullptr));
        if (!keys->key || !keys->cert)
            Fail("cannot read " + key_file);
        keys_ = keys.release();
        return;
    }
    keys->key.reset(EVP_EC_gen("P-256"));
    keys->cert.reset(X509_new());
    X509* c = keys->cert.get();
    // This is the certificate's own name object, so the entries added below change the certificate
    // directly. It is copied as the issuer name only after that, which makes issuer and subject
    // equal, as a self-signed certificate needs.
    X509_NAME* name = X509_get_subject_name(c);
    const auto add = [name](const char* field, const char* text) {
        X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(text), -1, -1,
                                   0);
    };
    add("C", "PL");
    add("O", "Tarnel Demo");
    add("CN", "Tarnel Demo CA");
    // The order matters: the key identifier hashes the public key set just before, and signing
    // comes last. Version 2 is the encoding of X.509 v3, which extensions require. The validity
    // starts an hour back, so a clock running slightly behind still accepts the certificate.
    if (!keys->key || !X509_set_version(c, 2) || !ASN1_INTEGER_set(X509_get_serialNumber(c), 1) ||
        !X509_set_issuer_name(c, name) || !X509_gmtime_adj(X509_getm_notBefore(c), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(c), 3650L * 24 * 3600) || !X509_set_pubkey(c, keys->key.get()) ||
        !AddExt(c, c, NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExt(c, c, NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExt(c, c, NID_subject_key_identifier, "hash") || !X509_sign(c, keys->key.get(), EVP_sha256()))
        Fail("cannot make the CA certificate");
    // The key file is created readable by its owner only, without touching
    // the process's umask.
    const auto write = [](const std::string& path, platform_base::NewFileAccess access,
                          const std::function<int(BIO*)>& pem) {
        // The PEM text is built in memory first, so the file is written in a single call. data
        // points into the BIO's buffer and is valid only while mem lives. A size of 0 covers a
        // failed allocation as well as a failed encoding.
        BioPtr mem(BIO_new(BIO_s_mem()));
        char* data = nullptr;
        const long size = mem && pem(mem.get()) ? BIO_get_mem_data(mem.get(), &data) : 0;
        if (size <= 0 || platform_base::WriteFileAtomic(path, data, static_cast<size_t>(size), access) !=
                             platform_base::FileResult::Ok)
            Fail("cannot write " + path);
    };
    write(key_file, platform_base::NewFileAccess::OwnerOnly, [&](BIO* b) {
        return PEM_write_bio_PrivateKey(b, keys->key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    write(cert_file_, platform_base::NewFileAccess::Default, [&](BIO* b) { return PEM_write_bio_X509(b, c); });
    keys_ = keys.release();
}

DemoCa::~DemoCa()
{
    delete keys_;
}

evp_pkey_st* DemoCa::SigningKey() const
{
    // The pointer is borrowed: the caller must not free it or use it after this DemoCa is gone.
    return keys_->key.get();
}

std::string DemoCa::CertDer() const
{
    return ToDer<X509, i2d_X509>(keys_->cert.get());
}

Validity Validity::Days(int days)
{
    // Days(1) runs from now - 60 to now + 86400. The product is computed in 64 bits, as a 32-bit
    // int would overflow from 24856 days on. Days(-1) ends before it starts, and Issue refuses it.
    const int64_t now = time(nullptr);
    return {now - 60, now + int64_t{days} * 24 * 3600};
}

std::string DemoCa::Issue(const std::string& subject_der, const std::string& spki_der, int64_t serial,
                          const Validity& validity, const CertExtensions* extensions) const
{
    const auto* sp = reinterpret_cast<const unsigned char*>(subject_der.data());
    NamePtr subject(d2i_X509_NAME(nullptr, &sp, static_cast<long>(subject_der.size())));
    const auto* kp = reinterpret_cast<const unsigned char*>(spki_der.data());
    KeyPtr key(d2i_PUBKEY(nullptr, &kp, static_cast<long>(spki_der.size())));
    // Equal ends are refused too, so a certificate is valid for at least one second.
    if (!subject || !key || validity.to <= validity.from)
        return {};
    CertPtr cert(X509_new());
    X509* c = cert.get();
    X509* ca = keys_->cert.get();
    if (!X509_set_version(c, 2) || !ASN1_INTEGER_set_int64(X509_get_serialNumber(c), serial) ||
        !X509_set_issuer_name(c, X509_get_subject_name(ca)) || !X509_set_subject_name(c, subject.get()) ||
        !ASN1_TIME_adj(X509_getm_notBefore(c), static_cast<time_t>(validity.from), 0, 0) ||
        !ASN1_TIME_adj(X509_getm_notAfter(c), static_cast<time_t>(validity.to), 0, 0) ||
        !X509_set_pubkey(c, key.get()))
        return {};
    // Given extensions replace the default set entirely: a CertExtensions with an empty config and
    // no ready entries yields a certificate without extensions. The conditional binds looser than
    // ||, so the four AddExt calls together form its other branch.
    if (extensions ? !AddProfileExts(c, ca, *extensions)
                   : !AddExt(c, ca, NID_basic_constraints, "critical,CA:FALSE") ||
                         !AddExt(c, ca, NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
                         !AddExt(c, ca, NID_subject_key_identifier, "hash") ||
                         !AddExt(c, ca, NID_authority_key_identifier, "keyid:always"))
        return {};
    if (!X509_sign(c, keys_->key.get(), EVP_sha256()))
        return {};
    return ToDer<X509, i2d_X509>(c);
}

std::string DemoCa::IssueNew(const std::string& subject, int64_t serial, int days) const
{
    // Splits the subject at commas, without any escape, so a value cannot contain one. Only the
    // first '=' of a part separates field from text: "CN=a=b" gives the text "a=b". An empty
    // subject or a trailing comma leaves a part without '=', and the result is empty.
    NamePtr name(X509_NAME_new());
    size_t start = 0;
    for (;;) {
        const size_t end = subject.find(',', start);
        const std::string part = subject.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const size_t eq = part.find('=');
        if (eq == std::string::npos ||
            !X509_NAME_add_entry_by_txt(name.get(), part.substr(0, eq).c_str(), MBSTRING_UTF8,
                                        reinterpret_cast<const unsigned char*>(part.c_str() + eq + 1), -1, -1, 0))
            return {};
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return {};
    // Only the public half goes into the certificate. The private key is freed on return, so
    // nothing can later be signed with it.
    return Issue(ToDer<X509_NAME, i2d_X509_NAME>(name.get()), ToDer<EVP_PKEY, i2d_PUBKEY>(key.get()), serial,
                 Validity::Days(days));
}

std::string DemoCa::Crl(const std::vector<Revoked>& revoked, int64_t number, const CrlExtensions* extensions,
                        int64_t validity) const
{
    CrlExtensions defaults;
    defaults.number = defaults.reason = true;
    defaults.crl.config = "[ext]\nauthorityKeyIdentifier = keyid:always\n";
    const CrlExtensions& e = extensions ? *extensions : defaults;
    CrlPtr crl(X509_CRL_new());
    X509_CRL* l = crl.get();
    X509* ca = keys_->cert.get();
    TimePtr now(X509_gmtime_adj(nullptr, 0)), next(X509_gmtime_adj(nullptr, static_cast<long>(validity)));
    const auto add_number = [l](int nid, int64_t value, bool critical) {
        IntPtr n(ASN1_INTEGER_new());
        return n && ASN1_INTEGER_set_int64(n.get(), value) && X509_CRL_add1_ext_i2d(l, nid, n.get(), critical, 0);
    };
    // Version 1 encodes a v2 CRL, the form that can carry extensions. A deltaBase of 0 is a real
    // base number and makes a delta CRL; only a negative one means none. The delta indicator is
    // marked critical whatever the profile's flags say.
    if (!X509_CRL_set_version(l, 1) || !X509_CRL_set_issuer_name(l, X509_get_subject_name(ca)) || !now || !next ||
        !X509_CRL_set1_lastUpdate(l, now.get()) || !X509_CRL_set1_nextUpdate(l, next.get()) ||
        (e.number && !add_number(NID_crl_number, number, e.numberCritical)) ||
        (e.deltaBase >= 0 && !add_number(NID_delta_crl, e.deltaBase, true)))
        return {};
    for (const Revoked& r : revoked) {
        // The entry stays a raw pointer because X509_CRL_add0_revoked takes ownership of it on
        // success. Until then this loop must free it, which the failure branch at the end does.
        X509_REVOKED* entry = X509_REVOKED_new();
        IntPtr serial(ASN1_INTEGER_new());
        TimePtr when(ASN1_TIME_set(nullptr, static_cast<time_t>(r.when)));
        // Only the date the request gave: the entry's revocation date says
        // the rest, and an invalidity date is never made up.
        const int64_t invalid_at = r.invalidity;
        std::unique_ptr<ASN1_GENERALIZEDTIME, Deleter<ASN1_GENERALIZEDTIME_free>> invalid(
            invalid_at ? ASN1_GENERALIZEDTIME_set(nullptr, static_cast<time_t>(invalid_at)) : nullptr);
        std::unique_ptr<ASN1_ENUMERATED, Deleter<ASN1_ENUMERATED_free>> reason(ASN1_ENUMERATED_new());
        constexpr int kHold = 6;
        bool ok = entry && serial && when && reason && ASN1_INTEGER_set_int64(serial.get(), r.serial) &&
                  X509_REVOKED_set_serialNumber(entry, serial.get()) &&
                  X509_REVOKED_set_revocationDate(entry, when.get()) && ASN1_ENUMERATED_set(reason.get(), r.reason);
        if (ok && e.reason)
            ok = X509_REVOKED_add1_ext_i2d(entry, NID_crl_reason, reason.get(), e.reasonCritical, 0);
        if (ok && invalid_at)
            ok = invalid && X509_REVOKED_add1_ext_i2d(entry, NID_invalidity_date, invalid.get(), e.invalidityCritical, 0);
        // The suspension's own hold instruction, else the profile's.
        const int hold = HoldInstruction(r.hold) ? HoldInstruction(r.hold) : e.holdInstruction;
        // A hold instruction is written only for reason 6, certificate hold. With r.hold 2 the
        // entry says call issuer; with 0 or an unknown code it takes the profile's NID, and
        // nothing is added if that is 0 too.
        if (ok && hold && r.reason == kHold)
            ok = X509_REVOKED_add1_ext_i2d(entry, NID_hold_instruction_code, OBJ_nid2obj(hold), e.holdCritical, 0);
        for (const std::string& der : e.entryReady) {
            const auto* p = reinterpret_cast<const unsigned char*>(der.data());
            // After an earlier failure nothing more is parsed: ext stays null, which keeps ok
            // false through the remaining rounds.
            X509_EXTENSION* ext = ok ? d2i_X509_EXTENSION(nullptr, &p, static_cast<long>(der.size())) : nullptr;
            ok = ext && X509_REVOKED_add_ext(entry, ext, -1);
            X509_EXTENSION_free(ext);
        }
        if (!ok || !X509_CRL_add0_revoked(l, entry)) {
            X509_REVOKED_free(entry);
            return {};
        }
    }
    X509V3_CTX ctx;
    // The context starts without a configuration; AddProfileExts attaches one if the profile has
    // it. The CA is passed as issuer so that "keyid" can be resolved from its certificate.
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, ca, nullptr, nullptr, l, 0);
    if (!AddProfileExts(
            ctx, e.crl, [l](CONF* conf, X509V3_CTX* c) { return X509V3_EXT_CRL_add_nconf(conf, c, "ext", l); },
            [l](X509_EXTENSION* ext) { return X509_CRL_add_ext(l, ext, -1); }) ||
        !X509_CRL_sort(l) || !X509_CRL_sign(l, keys_->key.get(), EVP_sha256()))
        return {};
    return ToDer<X509_CRL, i2d_X509_CRL>(l);
}

} // namespace gateway_demo
