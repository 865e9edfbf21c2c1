// Key pairs generated on a PKCS#11 token and software keys stored on one.
#include "pkcs11_internal.h"

#include "kyp/mem.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/param_build.h>

#include <cstring>
#include <type_traits>

using namespace kyp_pki;
using namespace kyp_p11;

namespace kyp_p11 {

// The two outputs are independent: a null out skips the allocation and still reports the length,
// and a null len skips the length. When the allocation fails, the function returns before *len is
// written.
int HandOutId(const SecureBytes& id, char** out, uint32_t* len)
{
    if (out) {
        *out = static_cast<char*>(kyp_rel_new_mem(id.size() + 1));
        if (!*out)
            return KYP_ERR_MEMORY;
        std::memcpy(*out, id.data(), id.size());
    }
    // The length counts the identifier's bytes without the extra one allocated for the terminator,
    // so a 20-byte identifier occupies a 21-byte block and reports 20.
    if (len)
        *len = static_cast<uint32_t>(id.size());
    return KYP_OK;
}

} // namespace kyp_p11

namespace {

using ClearedBnPtr = std::unique_ptr<BIGNUM, Deleter<BN_clear_free>>;
using ParamBldPtr = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD_free>>;
using ParamsPtr = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM_free>>;

// Selects the component tables, the OpenSSL type name and the token's generation mechanism for
// both generation and storage.
enum class Algo { Rsa, Dsa, Ec };

// Attribute templates whose values live with the template.
class Template {
public:
    // Copies the value, so callers may pass the address of a local or a parameter. Types and
    // values are kept in two vectors that must grow together, since Attributes pairs them by
    // index.
    void Add(CK_ATTRIBUTE_TYPE type, const void* value, size_t len)
    {
        values_.emplace_back(static_cast<const unsigned char*>(value), static_cast<const unsigned char*>(value) + len);
        types_.push_back(type);
    }
    void Bool(CK_ATTRIBUTE_TYPE type, bool on) { Add(type, on ? &kTrue : &kFalse, sizeof(CK_BBOOL)); }
    // The size of T goes to the token as the attribute's length, so callers name the PKCS#11 type
    // explicitly instead of letting the type of a constant decide it.
    template <class T>
    void Value(CK_ATTRIBUTE_TYPE type, T v) { Add(type, &v, sizeof v); }
    void Bytes(CK_ATTRIBUTE_TYPE type, const SecureBytes& b) { Add(type, b.data(), b.size()); }

    // The attribute array; valid until the template changes.
    std::vector<CK_ATTRIBUTE>& Attributes()
    {
        // Rebuilt on each call because adding a value can reallocate values_ and leave earlier
        // pointers dangling. The entries point into values_, so the template must outlive the
        // token call that uses them.
        attrs_.clear();
        for (size_t i = 0; i < types_.size(); ++i)
            attrs_.push_back({types_[i], values_[i].data(), values_[i].size()});
        return attrs_;
    }

private:
    std::vector<CK_ATTRIBUTE_TYPE> types_;
    std::vector<SecureBytes> values_;
    std::vector<CK_ATTRIBUTE> attrs_;
};

// Whether the usage bits allow signatures. Zero means no restriction was given and allows them; a
// usage of key encipherment alone gives false here and true in Decrypts.
bool Signs(int usage)
{
    return usage == 0 || (usage & (KYP_KU_DIGITAL_SIGNATURE | KYP_KU_NON_REPUDIATION | KYP_KU_KEY_CERT_SIGN |
                                   KYP_KU_CRL_SIGN));
}

// Counterpart of Signs for encryption. It looks at the usage bits alone, so AddCommon combines it
// with the algorithm before it grants anything.
bool Decrypts(int usage)
{
    return usage == 0 || (usage & (KYP_KU_KEY_ENCIPHERMENT | KYP_KU_DATA_ENCIPHERMENT));
}

// The common attributes of a key pair's two objects.
void AddCommon(Template& pub, Template& priv, Algo algo, const SecureBytes& id, bool on_token, bool sensitive,
               int usage)
{
    // Both objects carry the same key type; what tells the two halves of a pair apart is
    // CKA_CLASS.
    const CK_KEY_TYPE type = algo == Algo::Rsa ? CKK_RSA : algo == Algo::Dsa ? CKK_DSA : CKK_EC;
    pub.Value<CK_OBJECT_CLASS>(CKA_CLASS, CKO_PUBLIC_KEY);
    priv.Value<CK_OBJECT_CLASS>(CKA_CLASS, CKO_PRIVATE_KEY);
    for (Template* t : {&pub, &priv}) {
        t->Value<CK_KEY_TYPE>(CKA_KEY_TYPE, type);
        t->Bool(CKA_TOKEN, on_token);
        // An empty identifier is left out rather than sent as a zero-length CKA_ID. During
        // generation it can be derived only once the public key exists, and GenerateOnToken then
        // sets it on both objects.
        if (!id.empty())
            t->Bytes(CKA_ID, id);
    }
    pub.Bool(CKA_PRIVATE, false);
    priv.Bool(CKA_PRIVATE, true);
    // Sensitive and extractable are set as opposites. A key meant to stay on the token gets true
    // and false; one that is to be read back in software gets false and true, without which the
    // token would refuse to reveal its private values.
    priv.Bool(CKA_SENSITIVE, sensitive);
    priv.Bool(CKA_EXTRACTABLE, !sensitive);
    pub.Bool(CKA_VERIFY, Signs(usage));
    priv.Bool(CKA_SIGN, Signs(usage));
    // Encryption and wrapping are granted to RSA keys alone. A DSA or EC key gets explicit false
    // values here, even when usage is zero.
    const bool decrypts = algo == Algo::Rsa && Decrypts(usage);
    pub.Bool(CKA_ENCRYPT, decrypts);
    pub.Bool(CKA_WRAP, decrypts);
    priv.Bool(CKA_DECRYPT, decrypts);
    priv.Bool(CKA_UNWRAP, decrypts);
    // Derivation needs the key agreement bit itself: unlike signing and decryption, it is not
    // switched on by a usage of zero.
    if (algo == Algo::Ec)
        priv.Bool(CKA_DERIVE, (usage & KYP_KU_KEY_AGREEMENT) != 0);
}

// The identifier given by the caller; empty when none was given.
SecureBytes GivenId(const void* id, int id_len)
{
    // A null pointer and a zero length both mean that no identifier was given, which makes the
    // callers derive one from the key.
    if (!id || id_len == 0)
        return {};
    // A negative length marks a terminated text, whose terminator is not part of the identifier:
    // "ab" with -1 gives two bytes. A positive length takes that many bytes as they are, embedded
    // zeros included.
    const size_t n = id_len < 0 ? std::strlen(static_cast<const char*>(id)) : static_cast<size_t>(id_len);
    return SecureBytes(static_cast<const unsigned char*>(id), static_cast<const unsigned char*>(id) + n);
}

// ---- OpenSSL keys from and to their components ----------------------------

struct Component {
    const char* name; // OSSL_PKEY_PARAM_*
    CK_ATTRIBUTE_TYPE attr;
    bool secret;
};

constexpr Component kRsaPublic[] = {{OSSL_PKEY_PARAM_RSA_N, CKA_MODULUS, false},
                                    {OSSL_PKEY_PARAM_RSA_E, CKA_PUBLIC_EXPONENT, false}};
constexpr Component kRsaPrivate[] = {{OSSL_PKEY_PARAM_RSA_D, CKA_PRIVATE_EXPONENT, true},
                                     {OSSL_PKEY_PARAM_RSA_FACTOR1, CKA_PRIME_1, true},
                                     {OSSL_PKEY_PARAM_RSA_FACTOR2, CKA_PRIME_2, true},
                                     {OSSL_PKEY_PARAM_RSA_EXPONENT1, CKA_EXPONENT_1, true},
                                     {OSSL_PKEY_PARAM_RSA_EXPONENT2, CKA_EXPONENT_2, true},
                                     {OSSL_PKEY_PARAM_RSA_COEFFICIENT1, CKA_COEFFICIENT, true}};
constexpr Component kDsaDomain[] = {{OSSL_PKEY_PARAM_FFC_P, CKA_PRIME, false},
                                    {OSSL_PKEY_PARAM_FFC_Q, CKA_SUBPRIME, false},
                                    {OSSL_PKEY_PARAM_FFC_G, CKA_BASE, false}};

// Component values by OSSL parameter name.
struct Values {
    std::vector<std::pair<const char*, SecureBytes>> numbers;
    std::string group;     // EC curve short name
    SecureBytes point;     // EC public point
    SecureBytes ec_secret; // EC private scalar

    void Put(const char* name, SecureBytes value) { numbers.emplace_back(name, std::move(value)); }
    // Compares the text of the names, not their addresses. The result points into numbers, so a
    // later Put can invalidate it; null means that the component was never put.
    const SecureBytes* Find(const char* name) const
    {
        for (const auto& [n, v] : numbers)
            if (std::strcmp(n, name) == 0)
                return &v;
        return nullptr;
    }
};

// Builds an OpenSSL key from big-endian numbers through a parameter list. Each step runs only if
// those before it succeeded, and any failure is reported as KYP_ERR_DECODE with out left as it
// was.
int FromValues(const char* type, const Values& v, bool with_private, PkeyPtr& out)
{
    ParamBldPtr bld(OSSL_PARAM_BLD_new());
    // The builder keeps references to the numbers rather than copies, so they have to stay alive
    // until OSSL_PARAM_BLD_to_param has run. The same holds for the EC secret below.
    std::vector<ClearedBnPtr> bns;
    bool ok = bld != nullptr;
    for (const auto& [name, bytes] : v.numbers) {
        BIGNUM* bn = BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
        // Ownership is taken before the push is attempted, so the number is cleared and freed even
        // when an earlier step has already failed.
        bns.emplace_back(bn);
        ok = ok && bn && OSSL_PARAM_BLD_push_BN(bld.get(), name, bn);
    }
    // A group name is present for EC keys alone; RSA and DSA keys are described entirely by their
    // numbers.
    if (ok && !v.group.empty())
        ok = OSSL_PARAM_BLD_push_utf8_string(bld.get(), OSSL_PKEY_PARAM_GROUP_NAME, v.group.c_str(), 0) &&
             OSSL_PARAM_BLD_push_octet_string(bld.get(), OSSL_PKEY_PARAM_PUB_KEY, v.point.data(), v.point.size());
    ClearedBnPtr secret;
    if (ok && !v.ec_secret.empty()) {
        secret.reset(BN_bin2bn(v.ec_secret.data(), static_cast<int>(v.ec_secret.size()), nullptr));
        ok = secret && OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_PRIV_KEY, secret.get());
    }
    ParamsPtr params(ok ? OSSL_PARAM_BLD_to_param(bld.get()) : nullptr);
    PkeyCtxPtr ctx(params ? EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr) : nullptr);
    EVP_PKEY* key = nullptr;
    ok = ctx && EVP_PKEY_fromdata_init(ctx.get()) > 0 &&
         EVP_PKEY_fromdata(ctx.get(), &key, with_private ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) > 0;
    // Failures are reported through the return code, so nothing is left in the thread's OpenSSL
    // error queue for a later caller to mistake for its own.
    ERR_clear_error();
    if (!ok)
        return KYP_ERR_DECODE;
    out.reset(key);
    return KYP_OK;
}

// Gives the number as big-endian bytes without leading zeros, so the length can be shorter than
// the key's nominal size. A component the key does not have, such as the private exponent of a
// public RSA key, ends as KYP_ERR_UNSUPPORTED.
int BnBytes(const EVP_PKEY* key, const char* name, SecureBytes& out)
{
    BIGNUM* raw = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &raw)) {
        ERR_clear_error();
        return KYP_ERR_UNSUPPORTED;
    }
    ClearedBnPtr bn(raw);
    out.assign(static_cast<size_t>(BN_num_bytes(bn.get())), 0);
    BN_bn2bin(bn.get(), out.data());
    return KYP_OK;
}

// The DER of the curve's object identifier (CKA_EC_PARAMS).
int CurveParams(int nid, SecureBytes& out)
{
    const ASN1_OBJECT* obj = OBJ_nid2obj(nid);
    // The first pass only measures. An undefined curve number encodes to nothing and is rejected
    // below; P-256 takes 10 bytes, a tag, a length of 8 and the identifier's 8 bytes.
    const int n = obj ? i2d_ASN1_OBJECT(obj, nullptr) : 0;
    if (n <= 0)
        return KYP_ERR_UNSUPPORTED;
    out.assign(static_cast<size_t>(n), 0);
    // The encoder advances the pointer it is given, so it gets a copy and out keeps its start.
    unsigned char* p = out.data();
    i2d_ASN1_OBJECT(obj, &p);
    return KYP_OK;
}

// The point of CKA_EC_POINT: a DER OCTET STRING, or the bare point on
// tokens that leave the wrapping out.
SecureBytes UnwrapPoint(const SecureBytes& attr)
{
    const unsigned char* p = attr.data();
    std::unique_ptr<ASN1_OCTET_STRING, Deleter<ASN1_OCTET_STRING_free>> octets(
        attr.empty() ? nullptr : d2i_ASN1_OCTET_STRING(nullptr, &p, static_cast<long>(attr.size())));
    ERR_clear_error();
    // The decoder must have consumed the whole attribute, because a bare uncompressed point also
    // begins with 0x04, the OCTET STRING tag. A wrapped P-256 point has 67 bytes: 04 41, then the
    // 65-byte point that is returned.
    if (octets && p == attr.data() + attr.size())
        return SecureBytes(ASN1_STRING_get0_data(octets.get()),
                           ASN1_STRING_get0_data(octets.get()) + ASN1_STRING_length(octets.get()));
    return SecureBytes(attr.begin(), attr.end());
}

// ---- Generation -------------------------------------------------------------

struct KeyGen {
    Algo algo;
    int size; // bits, or the curve number
};

// DSA domain parameters made in software (tokens rarely make their own).
int DsaDomain(int bits, Values& v)
{
    dsa_t* dsa = nullptr;
    int rc = dsa_new(&dsa);
    // Generates a complete software key but keeps only p, q and g from it. The software key's own
    // public and private values are dropped, and the token generates its own pair over the domain.
    if (rc == KYP_OK)
        rc = dsa_generate_key(dsa, bits);
    for (const Component& c : kDsaDomain) {
        SecureBytes b;
        // Once a step has failed, the remaining rounds do nothing, so the first error is the one
        // returned and the key is still freed below.
        if (rc == KYP_OK && (rc = BnBytes(dsa->pkey, c.name, b)) == KYP_OK)
            v.Put(c.name, std::move(b));
    }
    dsa_free(&dsa);
    return rc;
}

// The attributes that make a key of the kind and size.
int AddShape(const KeyGen& gen, Template& pub, Values& v)
{
    switch (gen.algo) {
    case Algo::Rsa: {
        // The public exponent 65537, written as the big-endian bytes 01 00 01.
        static constexpr unsigned char kF4[] = {0x01, 0x00, 0x01};
        pub.Value<CK_ULONG>(CKA_MODULUS_BITS, static_cast<CK_ULONG>(gen.size));
        pub.Add(CKA_PUBLIC_EXPONENT, kF4, sizeof kF4);
        return KYP_OK;
    }
    case Algo::Dsa: {
        if (int rc = DsaDomain(gen.size, v); rc != KYP_OK)
            return rc;
        // Find cannot give null here, because DsaDomain succeeds only after putting all three
        // numbers.
        for (const Component& c : kDsaDomain)
            pub.Bytes(c.attr, *v.Find(c.name));
        return KYP_OK;
    }
    case Algo::Ec: {
        const int nid = CurveNid(gen.size);
        SecureBytes params;
        if (int rc = CurveParams(nid, params); rc != KYP_OK)
            return rc;
        pub.Bytes(CKA_EC_PARAMS, params);
        v.group = OBJ_nid2sn(nid);
        return KYP_OK;
    }
    }
    return KYP_ERR_UNSUPPORTED;
}

// Reads the key's components from the two objects into v.
int ReadComponents(Core& c, Algo algo, CK_OBJECT_HANDLE pub, CK_OBJECT_HANDLE priv, bool with_private, Values& v)
{
    // Stores a value under its OpenSSL name only when the token delivered it, so v never holds an
    // empty entry for a failed read.
    auto read = [&](CK_OBJECT_HANDLE obj, CK_ATTRIBUTE_TYPE attr, const char* name) {
        SecureBytes b;
        int rc = GetAttribute(c, obj, attr, b);
        if (rc == KYP_OK)
            v.Put(name, std::move(b));
        return rc;
    };
    int rc = KYP_OK;
    switch (algo) {
    case Algo::Rsa:
        for (const Component& comp : kRsaPublic)
            if (rc == KYP_OK)
                rc = read(pub, comp.attr, comp.name);
        // The private components are requested only for an archived key. A key that stays on the
        // token is sensitive, and asking for these would fail.
        for (const Component& comp : kRsaPrivate)
            if (rc == KYP_OK && with_private)
                rc = read(priv, comp.attr, comp.name);
        return rc;
    case Algo::Dsa:
        // The DSA domain is not read back: AddShape already put it into v. CKA_VALUE means the
        // public value on one object and the private value on the other.
        rc = read(pub, CKA_VALUE, OSSL_PKEY_PARAM_PUB_KEY);
        if (rc == KYP_OK && with_private)
            rc = read(priv, CKA_VALUE, OSSL_PKEY_PARAM_PRIV_KEY);
        return rc;
    case Algo::Ec: {
        SecureBytes point;
        rc = GetAttribute(c, pub, CKA_EC_POINT, point);
        if (rc == KYP_OK)
            v.point = UnwrapPoint(point);
        if (rc == KYP_OK && with_private)
            rc = GetAttribute(c, priv, CKA_VALUE, v.ec_secret);
        return rc;
    }
    }
    return KYP_ERR_UNSUPPORTED;
}

const char* TypeName(Algo algo)
{
    return algo == Algo::Rsa ? "RSA" : algo == Algo::Dsa ? "DSA" : "EC";
}

CK_MECHANISM_TYPE GenMechanism(Algo algo)
{
    return algo == Algo::Rsa ? CKM_RSA_PKCS_KEY_PAIR_GEN : algo == Algo::Dsa ? CKM_DSA_KEY_PAIR_GEN
                                                                              : CKM_EC_KEY_PAIR_GEN;
}

// Generates a key pair; out becomes the part: a token RSA key, a public
// DSA or EC key, or (archived) the whole key in software.
template <class Part>
int GenerateOnToken(pkcs11_t* ctx, const KeyGen& gen, const void* id, int id_len, bool archived, int usage,
                    Part** part, char** id_out, uint32_t* id_out_len)
{
    // The work runs in a fixed order: generate, read the components back, build a software key,
    // settle the identifier, then hand out the part. The context's lock is held throughout, so no
    // other thread using it can change the session between these steps.
    Core* c = CoreOf(ctx);
    if (!c || !part)
        return KYP_ERR_INVALID_ARG;
    *part = nullptr;
    if (id_out)
        *id_out = nullptr;
    Lock lock(c->mu);
    SecureBytes given = GivenId(id, id_len);
    Template pub, priv;
    Values v;
    // An archived pair is made of session objects that are extractable, just long enough to be
    // read; otherwise the pair is stored on the token and its private half is sensitive.
    AddCommon(pub, priv, gen.algo, given, !archived, !archived, usage);
    if (int rc = AddShape(gen, pub, v); rc != KYP_OK)
        return rc;
    CK_MECHANISM mech{GenMechanism(gen.algo), nullptr, 0};
    CK_OBJECT_HANDLE hpub = CK_INVALID_HANDLE, hpriv = CK_INVALID_HANDLE;
    // WithSession may run this twice, after a lost session or login. The attribute arrays are
    // therefore built inside, and the session handle is read afresh on each run.
    int rc = WithSession(*c, true, [&] {
        auto& a = pub.Attributes();
        auto& b = priv.Attributes();
        return P11(*c->mod, C_GenerateKeyPair, c->session, &mech, a.data(), a.size(), b.data(), b.size(), &hpub,
                   &hpriv);
    });
    // A mechanism the token does not offer gets its own error code, so callers can tell it from
    // other token failures.
    if (rc == TokenError(CKR_MECHANISM_INVALID))
        rc = KYP_ERR_MECHANISM;
    if (rc != KYP_OK)
        return rc;
    // The results are ignored: this is cleanup, and the outcome already held in rc is what the
    // caller needs.
    auto destroy = [&] {
        for (CK_OBJECT_HANDLE h : {hpub, hpriv})
            P11(*c->mod, C_DestroyObject, c->session, h);
    };
    PkeyPtr key;
    rc = ReadComponents(*c, gen.algo, hpub, hpriv, archived, v);
    if (rc == KYP_OK)
        rc = FromValues(TypeName(gen.algo), v, archived, key);
    SecureBytes key_id = std::move(given);
    // Without a given identifier, one is computed from the finished key, which is why this follows
    // FromValues. An archived pair skips the attribute update because its objects are about to be
    // destroyed, but the identifier is still handed out.
    if (rc == KYP_OK && key_id.empty()) {
        rc = KeyIdentifier(key.get(), key_id);
        for (CK_OBJECT_HANDLE h : {hpub, hpriv}) {
            CK_ATTRIBUTE attr{CKA_ID, key_id.data(), key_id.size()};
            if (rc == KYP_OK && !archived)
                rc = WithSession(*c, true, [&] { return P11(*c->mod, C_SetAttributeValue, c->session, h, &attr, 1); });
        }
    }
    // Archived objects go even on success, since the software key now holds the whole pair. On
    // failure a token pair is removed too, so that no key the caller never learned of stays
    // behind.
    if (archived || rc != KYP_OK)
        destroy();
    if (rc != KYP_OK)
        return rc;
    // Decided at compile time because MakeTokenRsa accepts only an rsa_t output. A non-archived
    // RSA key is tied to its private object on the token, whereas a non-archived DSA or EC part
    // carries just the public half.
    if constexpr (std::is_same_v<Part, rsa_t>) {
        if (!archived)
            rc = MakeTokenRsa(ctx->core, hpriv, std::string(key_id.begin(), key_id.end()),
                              *v.Find(OSSL_PKEY_PARAM_RSA_N), *v.Find(OSSL_PKEY_PARAM_RSA_E), part);
        else
            rc = NewPart(std::move(key), part);
    } else {
        rc = NewPart(std::move(key), part);
    }
    if (rc == KYP_OK)
        rc = HandOutId(key_id, id_out, id_out_len);
    return rc;
}

// ---- Storage ----------------------------------------------------------------

int AlgoOf(const pkey_t* key, Algo& algo)
{
    switch (pkey_get_kind(key)) {
    case KYP_KEY_RSA: algo = Algo::Rsa; return KYP_OK;
    case KYP_KEY_DSA: algo = Algo::Dsa; return KYP_OK;
    case KYP_KEY_EC: algo = Algo::Ec; return KYP_OK;
    default: return KYP_ERR_UNSUPPORTED;
    }
}

// The value attributes of the two objects of a software key.
int AddKeyValues(const EVP_PKEY* key, Algo algo, Template& pub, Template& priv)
{
    // Copies one number of the software key into a template. A missing number stops the whole
    // fill, so a key without its private half cannot be stored.
    auto put = [&](Template& t, CK_ATTRIBUTE_TYPE attr, const char* name) {
        SecureBytes b;
        int rc = BnBytes(key, name, b);
        if (rc == KYP_OK)
            t.Bytes(attr, b);
        return rc;
    };
    int rc = KYP_OK;
    switch (algo) {
    case Algo::Rsa:
        // The modulus and exponent go into both objects, since each is created by its own
        // C_CreateObject call and takes nothing from the other. The DSA domain and the EC curve
        // are repeated for the same reason.
        for (const Component& comp : kRsaPublic)
            for (Template* t : {&pub, &priv})
                if (rc == KYP_OK)
                    rc = put(*t, comp.attr, comp.name);
        for (const Component& comp : kRsaPrivate)
            if (rc == KYP_OK)
                rc = put(priv, comp.attr, comp.name);
        return rc;
    case Algo::Dsa:
        for (const Component& comp : kDsaDomain)
            for (Template* t : {&pub, &priv})
                if (rc == KYP_OK)
                    rc = put(*t, comp.attr, comp.name);
        if (rc == KYP_OK)
            rc = put(pub, CKA_VALUE, OSSL_PKEY_PARAM_PUB_KEY);
        if (rc == KYP_OK)
            rc = put(priv, CKA_VALUE, OSSL_PKEY_PARAM_PRIV_KEY);
        return rc;
    case Algo::Ec: {
        char group[64];
        // Asks for the length alone first; the point is fetched below into a buffer of that size.
        size_t point_len = 0;
        if (!EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, nullptr) ||
            !EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, nullptr, 0, &point_len)) {
            ERR_clear_error();
            return KYP_ERR_UNSUPPORTED;
        }
        SecureBytes params, point(point_len), wrapped;
        EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size(), &point_len);
        // A group name that OpenSSL does not know maps to the undefined number, which CurveParams
        // turns into KYP_ERR_UNSUPPORTED.
        if (int rc2 = CurveParams(OBJ_sn2nid(group), params); rc2 != KYP_OK)
            return rc2;
        // CKA_EC_POINT holds the point as a DER OCTET STRING.
        std::unique_ptr<ASN1_OCTET_STRING, Deleter<ASN1_OCTET_STRING_free>> octets(ASN1_OCTET_STRING_new());
        const int n = octets && ASN1_OCTET_STRING_set(octets.get(), point.data(), static_cast<int>(point.size()))
                          ? i2d_ASN1_OCTET_STRING(octets.get(), nullptr)
                          : 0;
        if (n <= 0)
            return KYP_ERR_MEMORY;
        wrapped.assign(static_cast<size_t>(n), 0);
        unsigned char* p = wrapped.data();
        i2d_ASN1_OCTET_STRING(octets.get(), &p);
        pub.Bytes(CKA_EC_PARAMS, params);
        priv.Bytes(CKA_EC_PARAMS, params);
        pub.Bytes(CKA_EC_POINT, wrapped);
        return put(priv, CKA_VALUE, OSSL_PKEY_PARAM_PRIV_KEY);
    }
    }
    return KYP_ERR_UNSUPPORTED;
}

} // namespace

extern "C" int pkcs11_gen_rsa_key_ext(pkcs11_t* ctx, const void* id, int id_len, int archived, int bits, int usage,
                                      rsa_t** rsa, char** id_out, uint32_t* id_out_len)
{
    // Both limits are accepted. Outside them the call returns before any output is touched, so
    // *rsa keeps its earlier value, whereas failures after GenerateOnToken's argument check leave
    // it null or set by a later step.
    if (bits < 512 || bits > 16384)
        return KYP_ERR_INVALID_ARG;
    return GenerateOnToken(ctx, {Algo::Rsa, bits}, id, id_len, archived != 0, usage, rsa, id_out, id_out_len);
}

extern "C" int pkcs11_gen_dsa_key_ext(pkcs11_t* ctx, const void* id, int id_len, int archived, int bits, int usage,
                                      dsa_t** dsa, char** id_out, uint32_t* id_out_len)
{
    return GenerateOnToken(ctx, {Algo::Dsa, bits}, id, id_len, archived != 0, usage, dsa, id_out, id_out_len);
}

extern "C" int pkcs11_gen_ecc_key_ext(pkcs11_t* ctx, const void* id, int id_len, int archived, int curve, int usage,
                                      ecc_t** ecc, char** id_out, uint32_t* id_out_len)
{
    // Rejects an unknown curve before the token is contacted; like the RSA size check, this leaves
    // the outputs as they were.
    if (CurveNid(curve) == NID_undef)
        return KYP_ERR_INVALID_ARG;
    return GenerateOnToken(ctx, {Algo::Ec, curve}, id, id_len, archived != 0, usage, ecc, id_out, id_out_len);
}

extern "C" int pkcs11_put_key_ext(pkcs11_t* ctx, const void* id, int id_len, const pkey_t* key, int usage)
{
    Core* c = CoreOf(ctx);
    const EVP_PKEY* evp = EvpOf(key);
    Algo algo = Algo::Rsa;
    if (!c || !evp)
        return KYP_ERR_INVALID_ARG;
    if (int rc = AlgoOf(key, algo); rc != KYP_OK)
        return rc;
    // A key whose private half already lives on a token has no private numbers in software to
    // copy, so it is turned down before any template is built.
    if (TokenKeyOf(evp))
        return KYP_ERR_UNSUPPORTED;
    Lock lock(c->mu);
    SecureBytes key_id = GivenId(id, id_len);
    if (key_id.empty())
        if (int rc = KeyIdentifier(evp, key_id); rc != KYP_OK)
            return rc;
    Template pub, priv;
    // Stored keys are token objects and sensitive, so the private values cannot be read back in
    // plain form afterwards.
    AddCommon(pub, priv, algo, key_id, true, true, usage);
    if (int rc = AddKeyValues(evp, algo, pub, priv); rc != KYP_OK)
        return rc;
    CK_OBJECT_HANDLE hpub = CK_INVALID_HANDLE, hpriv = CK_INVALID_HANDLE;
    // The private object is created first and the public one only if that succeeds. Each creation
    // has its own WithSession, so a retry of the second does not repeat the first.
    int rc = WithSession(*c, true, [&] {
        auto& a = priv.Attributes();
        return P11(*c->mod, C_CreateObject, c->session, a.data(), a.size(), &hpriv);
    });
    if (rc == KYP_OK) {
        rc = WithSession(*c, true, [&] {
            auto& a = pub.Attributes();
            return P11(*c->mod, C_CreateObject, c->session, a.data(), a.size(), &hpub);
        });
        // Takes the private object back when its public counterpart could not be created, so that
        // the pair is not left half stored. The caller still gets the error of the failed
        // creation.
        if (rc != KYP_OK)
            P11(*c->mod, C_DestroyObject, c->session, hpriv);
    }
    return rc;
}
