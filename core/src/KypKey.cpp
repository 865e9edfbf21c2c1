/*
 * Generates, copies and stores key pairs for RSA, DSA and ECDSA, in software, through a CSP or on
 * a PKCS#11 token. A new key is first made in a wrapper of its own algorithm and then moved into
 * the Cpkey by SetRsa, SetDsa or SetEcc, which end the part's ownership. Progress and failures go
 * as lines to an optional report. The pause between attempts and the names of token places come
 * through Seam, with defaults defined here. The PKCS#11 context at the end needs its flags, path
 * and slot before Create.
 */
#include "core/KypKey.h"

#include "KypRun.h"

#include "core/Format.h"
#include "core/KeyArchive.h"
#include "core/KypHolders.h"
#include "core/MessageBox.h"
#include "core/ReportSink.h"
#include "core/RovException.h"
#include "core/X509Ecdsa.h"

#include "kyp/errors.h"
#include "kyp/md.h"
#include "kyp/mem.h"
#include "resources/string_ids.h"

#include <QStringList>

#include <chrono>
#include <thread>

namespace {

class NoPlaceNames : public ITokenGenTypeNames {
public:
    QString GetName(int32_t) override { return {}; }
};

class SleepingPause : public IKeyGenPause {
public:
    void Pause(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
};

// The report is optional, so callers pass it on unchecked and a null one drops the line.
void Line(IReportSink* report, int state, const QString& text, bool withTime = false)
{
    if (report)
        report->AddLine(state, text, false, withTime);
}

// The names of the key usages set, in bit order.
QString UsageText(uint32_t usage)
{
    static constexpr const char16_t* kNames[] = {u"digitalSignature", u"nonRepudiation", u"keyEncipherment",
                                                 u"dataEncipherment", u"keyAgreement",   u"keyCertSign",
                                                 u"cRLSign",          u"encipherOnly",   u"decipherOnly"};
    QStringList names;
    // Bit 0 is the first name. A usage of 5 has bits 0 and 2 set and gives "digitalSignature,
    // keyEncipherment"; bits above 8 are ignored, and 0 gives an empty text.
    for (size_t bit = 0; bit < std::size(kNames); ++bit)
        if (usage & (1u << bit))
            names << QString::fromUtf16(kNames[bit]);
    return names.join(u", ");
}

constexpr int kGenerationAttempts = 3;
constexpr int kAttemptPauseMs = 1500;
// A result code set by GenerateOnToken itself when a key made for archiving gets no identifier.
// Being nonzero, it makes that attempt count as failed.
constexpr int kKeyHashMissing = 9500;
// Token faults that end a generation at once, by the fault in the result's high half.
constexpr struct {
    uint32_t fault;
    uint32_t textId;
} kFatalTokenFaults[] = {{48, IDS_TOKEN_DEVICE_ERROR}, {49, IDS_TOKEN_FULL}, {50, IDS_TOKEN_REMOVED}};

} // namespace

// The default gives an empty name for every place. It is a local static, built at first use, so
// the returned reference stays valid between calls.
template <>
ITokenGenTypeNames& Seam<ITokenGenTypeNames>::Default()
{
    static NoPlaceNames none;
    return none;
}

template <>
IKeyGenPause& Seam<IKeyGenPause>::Default()
{
    static SleepingPause sleeping;
    return sleeping;
}

// Computes the SHA-1 hash of the public half of an RSA key. The output is emptied first, so a
// missing key or an early failure leaves no old hash behind. The caller gets the last library
// result only if it passes a place for it.
bool RsaPublicKeyHash(const rsa_t* rsa, CKypChar& out, uint32_t& length, int32_t* lastResult)
{
    out.Free();
    length = 0;
    if (!rsa)
        return false;
    auto keep = [&](int result) {
        if (lastResult)
            *lastResult = result;
        return result;
    };
    rsapub_t* pub = nullptr;
    if (keep(rsapub_new_pubkey(&pub, rsa)) != KYP_OK)
        return false;
    uint32_t size = 0;
    // Called without a buffer, the function only reports the size; the second call below fills a
    // buffer of that size.
    int result = keep(rsapub_get_hash(pub, KYP_MD_SHA1, nullptr, &size));
    unsigned char* hash = result == KYP_OK ? static_cast<unsigned char*>(kyp_rel_new_mem(size + 1)) : nullptr;
    if (hash)
        result = keep(rsapub_get_hash(pub, KYP_MD_SHA1, hash, &size));
    // The temporary public key is freed before the checks that can return, so it is released on
    // each path from here.
    rsapub_free(&pub);
    if (!hash)
        return false;
    // The buffer is handed over before the second result is judged, so it has an owner even if
    // hashing failed.
    out.Attach(reinterpret_cast<char*>(hash));
    length = size;
    return result == KYP_OK;
}

// Duplicates the key material, so that both wrappers can be released independently. The target
// must be another object than this one, because it is released before the source is read. A key
// without material passes on just its kind.
bool Cpkey::CopyTo(Cpkey& target) const
{
    target.Release();
    target.Create();
    const pkey_t* key = GetHandle();
    const int kind = pkey_get_kind(key);
    void* copy = nullptr;
    int result = KYP_OK;
    if (rsa_t* rsa = pkey_get_rsa(key))
        result = rsa_dup(reinterpret_cast<rsa_t**>(&copy), rsa);
    else if (dsa_t* dsa = pkey_get_dsa(key))
        result = dsa_dup(reinterpret_cast<dsa_t**>(&copy), dsa);
    else if (ecc_t* ecc = pkey_get_ecc(key))
        result = ecc_dup(reinterpret_cast<ecc_t**>(&copy), ecc);
    if (result != KYP_OK)
        return false;
    return pkey_set_key(target.GetHandle(), copy, kind) == KYP_OK;
}

// Leaves a key that states its kind but holds no key material. GenerateOnToken uses it when the
// pair is to be made at the CA.
void Cpkey::SetEmptyPart(int kind)
{
    // The library forgets a held part for an empty one, it does not free it.
    if (IsSet() && pkey_get_kind(GetHandle()) != 0)
        Release();
    if (!IsSet())
        Create();
    pkey_set_key(GetHandle(), nullptr, kind);
}

// Moves a part into this key. An unset part gives an empty key of the given kind.
template <class Part>
Cpkey& Cpkey::SetPart(Part& part, int kind)
{
    if (!part.IsSet()) {
        SetEmptyPart(kind);
        return *this;
    }
    if (!IsSet())
        Create();
    pkey_set_key(GetHandle(), part.GetHandle(), kind);
    // The handle now belongs to this key; without the detach, the part's wrapper would free it as
    // well.
    part.Detach();
    return *this;
}

Cpkey& Cpkey::SetRsa(Crsa& rsa)
{
    return SetPart(rsa, KYP_KEY_RSA);
}

Cpkey& Cpkey::SetDsa(Cdsa& dsa)
{
    return SetPart(dsa, KYP_KEY_DSA);
}

Cpkey& Cpkey::SetEcc(Cecc& ecc)
{
    return SetPart(ecc, KYP_KEY_EC);
}

// The kind already held selects the parser, so the key must have one before the call, for instance
// from SetEmptyPart. With no known kind the data is not looked at and the result is false.
bool Cpkey::ReadPrivate(const void* data, uint32_t length)
{
    const int kind = pkey_get_kind(GetHandle());
    void* part = nullptr;
    int result = KYP_ERR_UNSUPPORTED;
    switch (kind) {
    case KYP_KEY_RSA: result = rsa_read_mem_priv(reinterpret_cast<rsa_t**>(&part), data, length); break;
    case KYP_KEY_DSA: result = dsa_read_mem_priv(reinterpret_cast<dsa_t**>(&part), data, length); break;
    case KYP_KEY_EC: result = ecc_read_mem_priv(reinterpret_cast<ecc_t**>(&part), data, length); break;
    default: return false;
    }
    // Setting the new part frees the held one.
    return result == KYP_OK && pkey_set_key(GetHandle(), part, kind) == KYP_OK;
}

bool Cpkey::GenerateForCsp(int32_t algorithm, const QString& reader, const QString& provider,
                           const QString& container, int32_t keySpec, int32_t keyBits, const char* pin,
                           IReportSink* report)
{
    // RSA is the one algorithm generated through a CSP; the others only write a failure line and
    // leave this key as it was.
    switch (algorithm) {
    case kKeyAlgRsa: {
        Crsa rsa;
        if (!GenerateCspKeyPair(reader, provider, container, keySpec, keyBits, rsa.GetHandleRef(), pin)) {
            Line(report, IReportSink::kFailure, GetResString(IDS_CSP_RSA_KEYS_NOT_GENERATED));
            return false;
        }
        SetRsa(rsa);
        Line(report, IReportSink::kSuccess, FormatRes(IDS_RSA_KEYS_GENERATED_FOR, CspKeySpecName(keySpec)), true);
        return true;
    }
    case kKeyAlgEcdsa: Line(report, IReportSink::kFailure, GetResString(IDS_ECDSA_NOT_SUPPORTED)); return false;
    case kKeyAlgDsa: Line(report, IReportSink::kFailure, GetResString(IDS_DSA_NOT_SUPPORTED)); return false;
    default: Line(report, IReportSink::kFailure, FormatRes(IDS_UNKNOWN_KEY_TYPE, algorithm)); return false;
    }
}

// Announces the job, generates the pair with the token function for the algorithm, reports the
// result and, for an archived key, may then store it on the token. The key replaces the one held
// here only after generation succeeded, so a failed generation leaves the old one in place.
bool Cpkey::GenerateOnToken(KeyGenParams p)
{
    IReportSink* report = p.report;
    if (p.reportMode == 1) {
        const uint32_t id = p.place == kKeyGenOperatorCard ? IDS_KEY_ON_OPERATOR_CARD
                            : p.place == kKeyGenHsm        ? IDS_KEY_IN_ROV_HSM
                                                           : IDS_KEY_IN_CA_HSM;
        Line(report, IReportSink::kProgress, GetResString(id));
    } else {
        Line(report, IReportSink::kProgress,
             FormatText(u"\t%s (%s)", Seam<ITokenGenTypeNames>::Get().GetName(p.place),
                        GetResString(p.archived ? IDS_FOR_ARCHIVING : IDS_WITHOUT_ARCHIVING)));
    }

    // No pair is generated for this place: only the kind is recorded. The table is indexed by the
    // algorithm number, so it relies on RSA, DSA and ECDSA being numbered 1, 2 and 3; a number
    // outside the range gives kind 0.
    if (p.place == kKeyGenCa) {
        static constexpr int kKinds[] = {0, KYP_KEY_RSA, KYP_KEY_DSA, KYP_KEY_EC};
        const int kind = p.algorithm >= kKeyAlgRsa && p.algorithm <= kKeyAlgEcdsa ? kKinds[p.algorithm] : 0;
        SetEmptyPart(kind);
        return true;
    }

    // The identifier is needed below for the report and for storing the key, so locals take its
    // place when the caller does not ask for it.
    CKypChar ownId;
    CKypChar& idOut = p.idOut ? *p.idOut : ownId;
    uint32_t ownLength = 0;
    uint32_t& idLength = p.idOutLength ? *p.idOutLength : ownLength;
    // Shared call for the three algorithms. It empties the identifier first, so nothing from a
    // failed attempt is carried into the next, and it records the result on this object. The last
    // number is a key length for RSA and DSA but a curve id for ECDSA.
    auto generate = [&](auto& part, auto gen, int bitsOrCurve) {
        idOut.Free();
        idLength = 0;
        const int result = gen(p.pkcs11, p.keyId, p.keyIdLength, p.archived, bitsOrCurve,
                               static_cast<int>(p.keyUsage), part.GetHandleRef(), idOut.GetAddress(), &idLength);
        SetLastResult(result);
        return result;
    };

    const char16_t* name = nullptr;
    switch (p.algorithm) {
    case kKeyAlgRsa: {
        name = u"RSA";
        Line(report, IReportSink::kProgress,
             FormatRes(IDS_GENERATING_KEY_PAIR_USAGE, name, p.keyLength, UsageText(p.keyUsage)), true);
        Crsa rsa;
        // Makes up to three attempts with 1500 ms between them, so the pauses add up to 3000 ms at
        // most. The third failure returns at once, without another pause.
        for (int attempt = 1;; ++attempt) {
            int result = generate(rsa, pkcs11_gen_rsa_key_ext, p.keyLength);
            if (result != KYP_OK && p.archived) {
                // The device refused: the key for archiving is made here, and
                // the report says so as a warning, not as a success.
                Line(report, IReportSink::kFailure, FormatRes(IDS_ARCHIVE_KEY_NOT_GENERATED, result));
                result = 0;
                SetLastResult(0);
                rsa.Generate(p.keyLength, 65537);
                Line(report, IReportSink::kFailure, GetResString(IDS_ARCHIVE_KEY_GENERATED), true);
                // A key made here has no identifier from the token. It takes the caller's if there
                // is one, otherwise the hash of its public key; if that fails too, the attempt
                // counts as failed.
                if (p.keyId && p.keyIdLength > 0)
                    idLength = idOut.CopyBytes(p.keyId, static_cast<uint32_t>(p.keyIdLength));
                else if (!RsaPublicKeyHash(rsa.GetHandle(), idOut, idLength))
                    result = kKeyHashMissing;
                SetLastResult(result);
            }
            if (result == KYP_OK)
                break;
            Line(report, IReportSink::kFailure, FormatRes(IDS_ARCHIVE_KEY_NOT_GENERATED, result));
            if (report && KYP_ERR_BASE(result) == KYP_ERR_TOKEN) {
                for (const auto& fatal : kFatalTokenFaults) {
                    if (KYP_ERR_DETAIL(result) == fatal.fault) {
                        Line(report, IReportSink::kFailure, GetResString(fatal.textId));
                        return false;
                    }
                }
            }
            if (attempt == kGenerationAttempts)
                return false;
            Seam<IKeyGenPause>::Get().Pause(kAttemptPauseMs);
        }
        SetRsa(rsa);
        break;
    }
    case kKeyAlgDsa: {
        name = u"DSA";
        Line(report, IReportSink::kProgress,
             FormatRes(IDS_GENERATING_KEY_PAIR_USAGE, name, p.keyLength, UsageText(p.keyUsage)), true);
        Cdsa dsa;
        // DSA and ECDSA get a single attempt, with no retry and no replacement key made in
        // software.
        if (const int result = generate(dsa, pkcs11_gen_dsa_key_ext, p.keyLength); result != KYP_OK) {
            Line(report, IReportSink::kFailure, FormatRes(IDS_KEYS_NOT_GENERATED_TAB, result));
            return false;
        }
        SetDsa(dsa);
        break;
    }
    case kKeyAlgEcdsa: {
        name = u"ECDSA";
        Line(report, IReportSink::kProgress,
             FormatRes(IDS_GENERATING_CURVE_KEY_PAIR_USAGE, name, p.curveName, UsageText(p.keyUsage)), true);
        Cecc ecc;
        const int curve = CRovX509Ecdsa::GetIdByName(p.curveName);
        if (const int result = generate(ecc, pkcs11_gen_ecc_key_ext, curve); result != KYP_OK) {
            Line(report, IReportSink::kFailure, FormatRes(IDS_KEYS_NOT_GENERATED_TAB, result));
            return false;
        }
        SetEcc(ecc);
        break;
    }
    default: return false;
    }

    CKypChar hex;
    // The hash is shown only when the identifier rule asks for it and there are bytes to encode; a
    // 20-byte identifier appears as 0x and 40 digits. Otherwise the plain success line is used.
    if (p.idRule == u"$(hash)" && hex.FromBinHex(idOut.Get(), idLength))
        Line(report, IReportSink::kSuccess, FormatRes(IDS_KEYS_GENERATED_HASH, name, QString::fromLatin1(hex.Get())),
             true);
    else
        Line(report, IReportSink::kSuccess, FormatRes(IDS_KEYS_GENERATED, name), true);

    // Only an archived key outside report mode 1 goes on to be stored, under the identifier found
    // above. The result of that step then decides the whole call, so false can also mean that the
    // pair exists but was not stored.
    if (!p.archived || p.reportMode == 1)
        return true;
    return PutOnToken(p.keyUsage, p.pkcs11, idOut.Get(), static_cast<int32_t>(idLength), report);
}

// The key length counts for RSA and DSA, the exponent for RSA alone and the curve name for ECDSA
// alone. An unknown algorithm returns false without a report line.
bool Cpkey::GenerateInSoftware(int32_t algorithm, int32_t keyLength, unsigned long exponent,
                               const QString& curveName, IReportSink* report)
{
    switch (algorithm) {
    case kKeyAlgRsa: {
        Line(report, IReportSink::kProgress, FormatRes(IDS_GENERATING_KEY_PAIR, u"RSA", keyLength));
        Crsa rsa;
        rsa.Generate(keyLength, exponent);
        SetRsa(rsa);
        Line(report, IReportSink::kSuccess, GetResString(IDS_RSA_KEYS_GENERATED));
        return true;
    }
    case kKeyAlgDsa: {
        Line(report, IReportSink::kProgress, FormatRes(IDS_GENERATING_KEY_PAIR, u"DSA", keyLength));
        Cdsa dsa;
        // The generating function fills an existing object, so an empty one must be created first.
        dsa.Create();
        if (const int result = dsa_generate_key(dsa.GetHandle(), keyLength); result != KYP_OK) {
            // The local wrapper is about to go, so the code is kept on this key, where the caller
            // can read it.
            SetLastResult(result);
            Line(report, IReportSink::kFailure, FormatRes(IDS_DSA_KEYS_NOT_GENERATED, result));
            return false;
        }
        SetDsa(dsa);
        Line(report, IReportSink::kSuccess, GetResString(IDS_DSA_KEYS_GENERATED));
        return true;
    }
    case kKeyAlgEcdsa: {
        Line(report, IReportSink::kProgress, FormatRes(IDS_GENERATING_CURVE_KEY_PAIR, u"ECDSA", curveName));
        Cecc ecc;
        ecc.Create();
        const int curve = CRovX509Ecdsa::GetIdByName(curveName);
        if (const int result = ecc_generate_key(ecc.GetHandle(), curve); result != KYP_OK) {
            SetLastResult(result);
            Line(report, IReportSink::kFailure, FormatRes(IDS_ECDSA_KEYS_NOT_GENERATED, result));
            return false;
        }
        SetEcc(ecc);
        Line(report, IReportSink::kSuccess, GetResString(IDS_ECDSA_KEYS_GENERATED));
        return true;
    }
    default: return false;
    }
}

// Stores the key held here under the given identifier. The result code stays on this key, so the
// caller can learn the reason after a false.
bool Cpkey::PutOnToken(uint32_t keyUsage, pkcs11_t* pkcs11, const void* keyId, int32_t keyIdLength,
                       IReportSink* report)
{
    const int result = pkcs11_put_key_ext(pkcs11, keyId, keyIdLength, GetHandle(), static_cast<int>(keyUsage));
    SetLastResult(result);
    if (result != KYP_OK) {
        Line(report, IReportSink::kFailure, FormatRes(IDS_KEY_NOT_ON_CARD, result));
        return false;
    }
    Line(report, IReportSink::kSuccess, GetResString(IDS_KEY_ON_CARD));
    return true;
}

bool Cpkey::PublicKeyHash(CKypChar& out, uint32_t& length)
{
    // For a key of another kind the outputs are left untouched, whereas RsaPublicKeyHash empties
    // them.
    if (pkey_get_kind(GetHandle()) != KYP_KEY_RSA)
        return false;
    return RsaPublicKeyHash(GetRsa(), out, length);
}

rsa_t* Cpkey::GetRsa() const
{
    return IsSet() ? pkey_get_rsa(GetHandle()) : nullptr;
}

bool Crsa::PublicKeyHash(CKypChar& out, uint32_t& length)
{
    // Starts from the stored result, so a call that ends before reaching the library leaves it
    // unchanged.
    int32_t last = GetLastResult();
    const bool made = RsaPublicKeyHash(GetHandle(), out, length, &last);
    SetLastResult(last);
    return made;
}

int Crsa::Generate(int32_t bits, unsigned long exponent)
{
    // Generation always starts from a fresh object, so the old key is lost even if generating
    // fails.
    Release();
    Create();
    return KYP_RUN_CREATING(0, rsa_generate_key, GetHandle(), bits, exponent);
}

// Opens the context from the stored flags, path and slot. A value of -1 or an empty path means not
// set, and is refused before the library is called. The library function is called directly, since
// the table's creation function would pass zeros for these three.
void Cpkcs11::Create()
{
    if (m_flags == -1 || m_path.empty() || m_slot == -1)
        ThrowAPIException(GetTypeName(), KYP_ERR_INVALID_ARG);
    if (!HasCreateFunction())
        ThrowAPIException(GetTypeName(), 9482);
    Release();
    const int result = pkcs11_new(GetHandleRef(), m_flags, m_path.c_str(), m_slot);
    SetLastResult(result);
    if (result == KYP_ERR_MEMORY)
        ThrowMemoryException();
    if (result != KYP_OK)
        ThrowAPIException((std::string(GetTypeName()) + "_new").c_str(), result);
}

void Cpkcs11::Close()
{
    // Cleanup needs the live handle, so it comes before the release.
    pkcs11_cleanup(GetHandle());
    KypDynCreateTemplate::Release();
}

// Works without arguments because Create reads the settings from the members again.
void Cpkcs11::Reopen()
{
    Close();
    Create();
}

void Pkcs11StartupCleanup()
{
    // A library failure is shown in a message box and goes no further; exceptions of other types
    // still reach the caller.
    try {
        Cpkcs11 context;
        context.Close();
    } catch (const RovAPIException& e) {
        AfxMessageBox(FormatRes(IDS_FUNCTION_ERROR_CODE, e.GetFunctionName(), e.GetResultCode(), e.GetResultCode()));
    }
}
