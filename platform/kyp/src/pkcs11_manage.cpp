// Token management: the user PIN, clearing the token, storing data objects
// and certificates, and labelling objects by their identifier.
#include "pkcs11_internal.h"

#include <openssl/crypto.h>
#include <openssl/x509.h>

#include <cstring>
#include <vector>

using namespace kyp_pki;
using namespace kyp_p11;

namespace {

// The limit is inclusive and counts bytes without the terminator.
constexpr size_t kMaxPin = 256;

// The length of a terminated PIN of at most kMaxPin bytes; -1 otherwise.
long PinLength(const char* pin)
{
    // A null PIN gives the same -1 as one that is too long, so callers reject both with a single
    // test for a negative length.
    if (!pin)
        return -1;
    // The scan stops after 257 bytes, one past the limit, which is enough to tell a full PIN from
    // a longer one: 256 bytes give 256, 257 or more give -1. An empty PIN gives 0 and is accepted
    // here.
    const size_t n = strnlen(pin, kMaxPin + 1);
    return n > kMaxPin ? -1 : static_cast<long>(n);
}

// Gives a wrong PIN its own code. The comparison uses the TokenError form because the raw CK_RV is
// no longer at hand after WithSession; other codes pass through unchanged.
int PinResult(int rc)
{
    return rc == TokenError(CKR_PIN_INCORRECT) ? KYP_ERR_PIN_INCORRECT : rc;
}

// Every object matching the template, within the running session.
CK_RV FindAll(Core& c, CK_ATTRIBUTE* tmpl, CK_ULONG count, std::vector<CK_OBJECT_HANDLE>& out)
{
    // Starting empty keeps handles of an earlier search out of the result when the caller reuses
    // the vector.
    out.clear();
    CK_RV rv = P11(*c.mod, C_FindObjectsInit, c.session, tmpl, count);
    if (rv != CKR_OK)
        return rv;
    CK_OBJECT_HANDLE batch[64];
    CK_ULONG found = 0;
    // A full batch may mean that more objects wait, so the loop ends at the first short one. With
    // 150 matches the calls return 64, 64 and 22; with exactly 128, a third call returns 0 and
    // ends it.
    do {
        rv = P11(*c.mod, C_FindObjects, c.session, batch, 64, &found);
        if (rv == CKR_OK)
            out.insert(out.end(), batch, batch + found);
    } while (rv == CKR_OK && found == 64);
    // A session can have only one search active, so this one is closed even after a failed batch,
    // before callers change or destroy what was found. The result is dropped so that the search's
    // own error is the one returned.
    P11(*c.mod, C_FindObjectsFinal, c.session);
    return rv;
}

// The certificate's DER encoding; empty when it has none.
SecureBytes CertDer(const x509cert_t* cert)
{
    SecureBytes der;
    if (!cert || !cert->x)
        return der;
    // The first call only measures the encoding; the second, below, writes it.
    const int n = i2d_X509(cert->x, nullptr);
    if (n <= 0)
        return der;
    der.resize(static_cast<size_t>(n));
    // i2d_X509 moves the pointer past what it wrote, so it gets a copy and the start of the buffer
    // stays with der.
    unsigned char* p = der.data();
    if (i2d_X509(cert->x, &p) != n)
        der.clear();
    return der;
}

// The identifier given, or the key identifier of the certificate's public key.
int CertId(const x509cert_t* cert, const void* id, int id_len, SecureBytes& out)
{
    // A negative length means that id is a terminated string: "abc" with -1 gives three bytes. A
    // null id or a zero length falls through to the identifier derived from the certificate.
    if (id && id_len != 0) {
        const size_t n = id_len < 0 ? std::strlen(static_cast<const char*>(id)) : static_cast<size_t>(id_len);
        out.assign(static_cast<const unsigned char*>(id), static_cast<const unsigned char*>(id) + n);
        return KYP_OK;
    }
    // The key still belongs to the certificate and must not be freed here.
    const EVP_PKEY* key = X509_get0_pubkey(cert->x);
    return key ? KeyIdentifier(key, out) : KYP_ERR_DECODE;
}

// The policy's object class 1 marks a private object, readable after login only.
CK_BBOOL PrivateOf(int obj_class)
{
    return obj_class == 1 ? CK_TRUE : CK_FALSE;
}

// Stores the certificate as a token object with the identifier.
int StoreCert(Core& c, const x509cert_t* cert, const SecureBytes& id, int obj_class)
{
    // CertDer also covers a null certificate, so cert->x is touched only after this check.
    SecureBytes der = CertDer(cert);
    if (der.empty())
        return KYP_ERR_INVALID_ARG;
    // Subject, issuer and serial number are borrowed from the certificate; only their encodings
    // made below are owned here.
    X509_NAME* subject = X509_get_subject_name(cert->x);
    X509_NAME* issuer = X509_get_issuer_name(cert->x);
    const ASN1_INTEGER* serial = X509_get0_serialNumber(cert->x);
    // With a null pointer to start from, the i2d calls allocate the buffers themselves. A pointer
    // whose encoding failed stays null, which OPENSSL_free accepts.
    unsigned char* subject_der = nullptr;
    unsigned char* issuer_der = nullptr;
    unsigned char* serial_der = nullptr;
    const int subject_len = i2d_X509_NAME(subject, &subject_der);
    const int issuer_len = i2d_X509_NAME(issuer, &issuer_der);
    const int serial_len = i2d_ASN1_INTEGER(serial, &serial_der);
    // This is the result if any of the three encodings fails, since the token is then never
    // called.
    int rc = KYP_ERR_ENCODE;
    if (subject_len > 0 && issuer_len > 0 && serial_len > 0) {
        CK_OBJECT_CLASS cls = CKO_CERTIFICATE;
        CK_CERTIFICATE_TYPE type = CKC_X_509;
        CK_BBOOL priv = PrivateOf(obj_class);
        // The template holds pointers, not copies, so the locals, the identifier and the three
        // encodings must live until C_CreateObject has returned. The serial number goes in as a
        // whole DER INTEGER, as PKCS#11 asks: serial 5 is the bytes 02 01 05, not just 05.
        std::vector<CK_ATTRIBUTE> tmpl = {
            {CKA_CLASS, &cls, sizeof cls},
            {CKA_CERTIFICATE_TYPE, &type, sizeof type},
            {CKA_TOKEN, const_cast<CK_BBOOL*>(&kTrue), sizeof kTrue},
            {CKA_PRIVATE, &priv, sizeof priv},
            {CKA_ID, const_cast<unsigned char*>(id.data()), id.size()},
            {CKA_SUBJECT, subject_der, static_cast<CK_ULONG>(subject_len)},
            {CKA_ISSUER, issuer_der, static_cast<CK_ULONG>(issuer_len)},
            {CKA_SERIAL_NUMBER, serial_der, static_cast<CK_ULONG>(serial_len)},
            {CKA_VALUE, der.data(), der.size()},
        };
        // C_CreateObject has to return a handle, but nothing here uses it.
        CK_OBJECT_HANDLE obj = CK_INVALID_HANDLE;
        rc = WithSession(c, true, [&] {
            return P11(*c.mod, C_CreateObject, c.session, tmpl.data(), tmpl.size(), &obj);
        });
    }
    // Success and failure both come through here, so no early return may be added between the
    // encodings and these calls.
    OPENSSL_free(subject_der);
    OPENSSL_free(issuer_der);
    OPENSSL_free(serial_der);
    return rc;
}

// Labels every object of the class (and key type, for keys) whose CKA_ID is
// the identifier; KYP_ERR_ABSENT when there is none.
int SetLabel(pkcs11_t* ctx, CK_OBJECT_CLASS cls, const CK_KEY_TYPE* key_type, const void* id, int id_len,
             const char* label)
{
    // An empty label is accepted and sets a label of zero length; only a null one is refused.
    if (!id || id_len == 0 || !label)
        return KYP_ERR_INVALID_ARG;
    // The length follows the same rule as in CertId: negative means a terminated string.
    const size_t n = id_len < 0 ? std::strlen(static_cast<const char*>(id)) : static_cast<size_t>(id_len);
    return Locked(ctx, [&](Core& c) -> int {
        bool any = false;
        // A private key shares its identifier with its public half, so both get the label. For a
        // certificate the second entry is left out by the count.
        const CK_OBJECT_CLASS classes[] = {cls, CKO_PUBLIC_KEY};
        const size_t class_count = cls == CKO_PRIVATE_KEY ? 2 : 1;
        for (size_t i = 0; i < class_count; ++i) {
            CK_OBJECT_CLASS want = classes[i];
            // The 0 stands in when no key type was given and never reaches the token: the search
            // then takes only the first two attributes. CKA_KEY_TYPE must therefore stay last in
            // the template.
            CK_KEY_TYPE kt = key_type ? *key_type : 0;
            CK_ATTRIBUTE tmpl[] = {
                {CKA_CLASS, &want, sizeof want},
                {CKA_ID, const_cast<void*>(id), n},
                {CKA_KEY_TYPE, &kt, sizeof kt},
            };
            std::vector<CK_OBJECT_HANDLE> found;
            // The handles are all collected before the first label is written, because FindAll
            // ends its search first. Writing stops at the first error, and labels already set stay
            // set.
            const int rc = WithSession(c, true, [&] {
                CK_RV rv = FindAll(c, tmpl, key_type ? 3 : 2, found);
                for (size_t k = 0; rv == CKR_OK && k < found.size(); ++k) {
                    // The label is stored without its terminator.
                    CK_ATTRIBUTE attr{CKA_LABEL, const_cast<char*>(label), std::strlen(label)};
                    rv = P11(*c.mod, C_SetAttributeValue, c.session, found[k], &attr, 1);
                }
                return rv;
            });
            // A failure on the private keys returns before the public ones are tried.
            if (rc != KYP_OK)
                return rc;
            // One match in either class is enough: a token that holds only the public key still
            // gives KYP_OK.
            any = any || !found.empty();
        }
        return any ? KYP_OK : KYP_ERR_ABSENT;
    });
}

// Starts from the private key class, which makes SetLabel cover the public keys of the same type
// and identifier too.
int SetKeyLabel(pkcs11_t* ctx, CK_KEY_TYPE type, const void* id, int id_len, const char* label)
{
    return SetLabel(ctx, CKO_PRIVATE_KEY, &type, id, id_len, label);
}

} // namespace

// Changes the PIN with C_SetPIN, which checks the old one itself, so no comparison is made here.
// Both lengths are checked before the context is locked.
extern "C" int pkcs11_change_pin(pkcs11_t* ctx, const char* old_pin, const char* new_pin)
{
    const long old_len = PinLength(old_pin);
    const long new_len = PinLength(new_pin);
    if (old_len < 0 || new_len < 0)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        // C_SetPIN takes pointers to non-const bytes, so it works on copies and not on the
        // caller's strings.
        SecureBytes old_copy(old_pin, old_pin + old_len);
        SecureBytes new_copy(new_pin, new_pin + new_len);
        const int rc = WithSession(c, false, [&] {
            return P11(*c.mod, C_SetPIN, c.session, old_copy.data(), old_copy.size(), new_copy.data(),
                       new_copy.size());
        });
        // Only a successful change wipes the kept PIN; after a failed one the token still has the
        // old PIN.
        if (rc == KYP_OK)
            c.kept_pin.Wipe(); // the kept PIN is the old one
        return PinResult(rc);
    });
}

// Destroys the token objects that the search returns; CKA_TOKEN keeps session objects out of it.
// An empty token gives success. The first failure ends the loop and objects destroyed before it
// stay gone, so a further call goes on with what is left.
extern "C" int pkcs11_clear_token(pkcs11_t* ctx)
{
    return Locked(ctx, [&](Core& c) -> int {
        CK_ATTRIBUTE tmpl[] = {{CKA_TOKEN, const_cast<CK_BBOOL*>(&kTrue), sizeof kTrue}};
        std::vector<CK_OBJECT_HANDLE> found;
        return WithSession(c, true, [&] {
            CK_RV rv = FindAll(c, tmpl, 1, found);
            for (size_t i = 0; rv == CKR_OK && i < found.size(); ++i)
                rv = P11(*c.mod, C_DestroyObject, c.session, found[i]);
            return rv;
        });
    });
}

// Stores the bytes as a CKO_DATA object. No object with the same label is looked for, and
// C_CreateObject does not replace one, so storing twice under one label leaves two objects.
extern "C" int pkcs11_put_obj(pkcs11_t* ctx, const char* label, int obj_class, const void* data, uint32_t size)
{
    // Null data is allowed with size 0 and stores an empty value.
    if (!label || (!data && size))
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        CK_OBJECT_CLASS cls = CKO_DATA;
        CK_BBOOL priv = PrivateOf(obj_class);
        CK_ATTRIBUTE tmpl[] = {
            {CKA_CLASS, &cls, sizeof cls},
            {CKA_TOKEN, const_cast<CK_BBOOL*>(&kTrue), sizeof kTrue},
            {CKA_PRIVATE, &priv, sizeof priv},
            {CKA_LABEL, const_cast<char*>(label), std::strlen(label)},
            {CKA_VALUE, const_cast<void*>(data), size},
        };
        CK_OBJECT_HANDLE obj = CK_INVALID_HANDLE;
        return WithSession(c, true, [&] { return P11(*c.mod, C_CreateObject, c.session, tmpl, 5, &obj); });
    });
}

// Stores the certificate under the identifier given, or under one derived from its public key, and
// hands the identifier used back to the caller.
extern "C" int pkcs11_put_cert_ext_id(pkcs11_t* ctx, const void* id, int id_len, int obj_class,
                                      const x509cert_t* cert, int flags, char** id_out, uint32_t* id_out_len)
{
    (void)flags;
    // CertId reads cert->x without a check of its own, so the test has to come before it.
    if (!cert || !cert->x)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        SecureBytes cert_id;
        if (int rc = CertId(cert, id, id_len, cert_id); rc != KYP_OK)
            return rc;
        if (int rc = StoreCert(c, cert, cert_id, obj_class); rc != KYP_OK)
            return rc;
        // The certificate is already on the token at this point, so an error from here does not
        // mean that nothing was stored.
        return HandOutId(cert_id, id_out, id_out_len);
    });
}

// The identifier is required here, so CertId only copies it and the key is never consulted; the
// caller already knows it, and none is handed back.
extern "C" int pkcs11_put_cert_ext(pkcs11_t* ctx, const void* id, int id_len, int obj_class,
                                   const x509cert_t* cert, int is_default)
{
    (void)is_default;
    if (!id || id_len == 0 || !cert || !cert->x)
        return KYP_ERR_INVALID_ARG;
    return Locked(ctx, [&](Core& c) -> int {
        SecureBytes cert_id;
        if (int rc = CertId(cert, id, id_len, cert_id); rc != KYP_OK)
            return rc;
        return StoreCert(c, cert, cert_id, obj_class);
    });
}

// Certificates have no CKA_KEY_TYPE, so the search goes by class and identifier alone.
extern "C" int pkcs11_set_cert_label(pkcs11_t* ctx, const void* id, int id_len, const char* label)
{
    return SetLabel(ctx, CKO_CERTIFICATE, nullptr, id, id_len, label);
}

// The key type narrows the search: an EC key with the same identifier is not touched, and if it is
// the only one the result is KYP_ERR_ABSENT.
extern "C" int pkcs11_set_rsa_key_label(pkcs11_t* ctx, const void* id, int id_len, const char* label)
{
    return SetKeyLabel(ctx, CKK_RSA, id, id_len, label);
}

extern "C" int pkcs11_set_dsa_key_label(pkcs11_t* ctx, const void* id, int id_len, const char* label)
{
    return SetKeyLabel(ctx, CKK_DSA, id, id_len, label);
}

// CKK_EC covers all curves, so the curve plays no part in the match.
extern "C" int pkcs11_set_ecc_key_label(pkcs11_t* ctx, const void* id, int id_len, const char* label)
{
    return SetKeyLabel(ctx, CKK_EC, id, id_len, label);
}
