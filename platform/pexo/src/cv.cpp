/*
 * Reads, builds, prints, signs and verifies card-verifiable certificates and requests, both held
 * as one Cv value of body and signature. Reading goes from Decode through DecodeCv to DecodeBody,
 * and a certificate flag decides which elements must be present; Encode and EncodeBody go the
 * other way and write the elements in a fixed order. The exported C functions check their handles
 * and hand over to helpers or small templates that serve both object types. Setters leave an
 * existing signature in place, so signing has to come after the last change to the body.
 */
#include "cv_internal.h"

#include "pexo/pexo.h"

#include "kyp/errors.h"
#include "platform_base/files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

// Wraps the same Cv as cvreq_st. The templates below reach it through the member name cv, so both
// structs must keep that name.
struct cvcert_st {
    pexo::Cv cv;
};

struct cvreq_st {
    pexo::Cv cv;
};

namespace pexo {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The length is passed explicitly because a TLV value carries no terminator.
std::string Text(const Tlv& t)
{
    return std::string(reinterpret_cast<const char*>(t.value), t.len);
}

// A date of six digit bytes, as "YYMMDD"; empty when malformed.
std::string DateOf(const Tlv& t)
{
    std::string s;
    if (t.len != 6)
        return s;
    // Bytes hold the digit values themselves, not characters: 02 05 00 01 03 01 becomes "250131".
    // A byte above 9 makes the whole date empty, which DecodeBody then treats as missing in a
    // certificate.
    for (size_t i = 0; i < 6; ++i) {
        if (t.value[i] > 9)
            return {};
        s += static_cast<char>('0' + t.value[i]);
    }
    return s;
}

// Guards the dates given by callers. The day is held to 1 to 31 whatever the month; the exact
// length of six is what DateText and DateBytes rely on later.
bool IsDate(const char* text)
{
    if (!text || std::strlen(text) != 6)
        return false;
    // The cast matters: isdigit is undefined for negative values, which a plain char can have.
    for (int i = 0; i < 6; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    const int month = (text[2] - '0') * 10 + (text[3] - '0');
    const int day = (text[4] - '0') * 10 + (text[5] - '0');
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// Inverse of DateOf: "250131" becomes the bytes 02 05 00 01 03 01. Expects digits only, which
// IsDate and DateOf ensure.
Bytes DateBytes(const std::string& date)
{
    Bytes b;
    for (char c : date)
        b.push_back(static_cast<unsigned char>(c - '0'));
    return b;
}

// Fills a local Body and moves it to out at the end, so out is untouched on failure. Elements may
// come in any order and a repeated one replaces the earlier value; an unlisted tag fails the whole
// body.
int DecodeBody(const Tlv& body, bool certificate, Body& out)
{
    std::vector<Tlv> parts;
    if (body.tag != kTagBody || !ParseAll(body.value, body.len, parts))
        return KYP_ERR_DECODE;
    Body b;
    // Presence is tracked apart from the value, because a profile byte of 0 is accepted and could
    // not be told from a missing element.
    bool profile = false;
    for (const Tlv& t : parts) {
        switch (t.tag) {
        case kTagProfile:
            if (t.len != 1)
                return KYP_ERR_DECODE;
            b.profile = t.value[0];
            profile = true;
            break;
        case kTagCar: b.car = Text(t); break;
        case kTagPublicKey: b.key = t.Value(); break;
        case kTagChr: b.chr = Text(t); break;
        case kTagChat: b.chat = t.Value(); break;
        case kTagEffective: b.effective = DateOf(t); break;
        case kTagExpiry: b.expiry = DateOf(t); break;
        case kTagExtensions: b.extensions = t.Value(); break;
        default: return KYP_ERR_DECODE;
        }
    }
    if (!profile || b.key.empty() || b.chr.empty())
        return KYP_ERR_DECODE;
    // A request passes without these four, and they are kept if present. An empty date here means
    // either no date element or one that DateOf refused.
    if (certificate && (b.car.empty() || b.chat.empty() || b.effective.empty() || b.expiry.empty()))
        return KYP_ERR_DECODE;
    out = std::move(b);
    return KYP_OK;
}

// Body and signature of a 7F21 element.
int DecodeCv(const Tlv& outer, bool certificate, Cv& out)
{
    // The body must come first and the signature second, with nothing after them. The size test
    // stands before parts[1] is touched. The signature is only stored here; checking it is left to
    // Verify.
    std::vector<Tlv> parts;
    if (outer.tag != kTagCvCertificate || !ParseAll(outer.value, outer.len, parts) || parts.size() != 2 ||
        parts[1].tag != kTagSignature || parts[1].len == 0)
        return KYP_ERR_DECODE;
    Cv cv;
    if (int rc = DecodeBody(parts[0], certificate, cv.body); rc != KYP_OK)
        return rc;
    cv.signature = parts[1].Value();
    out = std::move(cv);
    return KYP_OK;
}

std::string HexOf(const unsigned char* p, size_t n)
{
    std::string s;
    // The high half of the byte comes first: 0x3A gives "3A".
    for (size_t i = 0; i < n; ++i)
        s += {kHex[p[i] >> 4], kHex[p[i] & 15]};
    return s;
}

// Collects seven bits a byte until one has its top bit clear, which ends the arc. For example 81
// 01 gives 1 * 128 + 1 = 129. An empty identifier gives empty text.
std::string DottedOf(const Tlv& oid)
{
    // First byte: two arcs; then base-128 arcs.
    std::string s;
    unsigned long arc = 0;
    for (size_t i = 0; i < oid.len; ++i) {
        arc = (arc << 7) | (oid.value[i] & 0x7F);
        if (oid.value[i] & 0x80)
            continue;
        if (s.empty()) {
            // The first number packs two arcs as 40 * first + second, and first is at most 2. So 4
            // gives "0.4", while 129 is not below 80 and gives "2.49".
            const unsigned long first = arc < 80 ? arc / 40 : 2;
            s = std::to_string(first) + "." + std::to_string(arc - first * 40);
        } else {
            s += "." + std::to_string(arc);
        }
        arc = 0;
    }
    return s;
}

// Compares the dotted text from DottedOf. These identifiers must stay in step with the bytes that
// cvcert_set_chat writes.
const char* TerminalName(const std::string& dotted)
{
    if (dotted == "0.4.0.127.0.7.3.1.2.1")
        return "inspectionSystems";
    if (dotted == "0.4.0.127.0.7.3.1.2.2")
        return "authenticationTerminals";
    if (dotted == "0.4.0.127.0.7.3.1.2.3")
        return "signatureTerminals";
    return "unknown";
}

const char* RoleName(unsigned char first)
{
    // The top two bits of the first access byte hold the role: 0xC0 gives 3, 0x80 gives 2, 0x40
    // gives 1 and anything below 0x40 is a terminal.
    switch (first >> 6) {
    case 3: return "CVCA";
    case 2: return "DV (official domestic)";
    case 1: return "DV (non-official or foreign)";
    default: return "terminal";
    }
}

// The names TR-03110 gives the numbered elements of a public key.
std::string ElementName(const Bytes& key, unsigned tag)
{
    static constexpr const char* kRsa[] = {"Modulus", "Public exponent"};
    static constexpr const char* kEc[] = {"Prime modulus", "First coefficient", "Second coefficient", "Base point",
                                          "Order of the base point", "Public point", "Cofactor"};
    // Turns the tag into a table index: 0x81 gives 0 and 0x86 gives 5, "Public point". The
    // subtraction is unsigned, so tags below 0x81 wrap to large numbers and fail both range tests.
    const unsigned n = tag - 0x81;
    // DigestOfKey is asked first because a std::string must not be built from a null name, and
    // Print shows that AlgorithmName can return one. A key without a known digest is therefore
    // labelled with the EC names.
    const bool rsa = DigestOfKey(key) && std::string(AlgorithmName(key)).find("RSA") != std::string::npos;
    if (rsa && n < 2)
        return kRsa[n];
    if (!rsa && n < 7)
        return kEc[n];
    // The tag is shown in decimal, so 0x88 appears as "Element 136".
    return "Element " + std::to_string(tag);
}

// Puts every date in the 2000s: "250131" becomes "2025-01-31". Text that is not empty must have
// six characters, or the substr calls may throw.
std::string DateText(const std::string& d)
{
    return d.empty() ? "-" : "20" + d.substr(0, 2) + "-" + d.substr(2, 2) + "-" + d.substr(4, 2);
}

// The field keeps its old value when the text is refused.
int SetReference(std::string& field, const char* text)
{
    if (!IsReference(text))
        return KYP_ERR_INVALID_ARG;
    field = text;
    return KYP_OK;
}

int ReadFileBytes(const char* path, Bytes& out)
{
    if (!path)
        return KYP_ERR_INVALID_ARG;
    switch (platform_base::ReadWholeFile(path, out)) {
    case platform_base::FileResult::Ok: return KYP_OK;
    case platform_base::FileResult::OpenFailed: return KYP_ERR_FILE_OPEN;
    case platform_base::FileResult::TooLarge: return KYP_ERR_FILE_SIZE;
    default: return KYP_ERR_FILE_READ;
    }
}

// Exactly one target is used: buf if it is given, otherwise path, which must then not be null.
// Encoding comes first, so an object that cannot be encoded leaves the buffer or file as it was.
int WriteOut(const Cv& cv, buffer_t* buf, const char* path)
{
    Bytes der;
    if (int rc = Encode(cv, der); rc != KYP_OK)
        return rc;
    if (buf)
        return buffer_set(buf, der.data(), der.size());
    switch (platform_base::WriteFileAtomic(path, der.data(), der.size())) {
    case platform_base::FileResult::Ok: return KYP_OK;
    case platform_base::FileResult::OpenFailed: return KYP_ERR_FILE_OPEN;
    default: return KYP_ERR_FILE_WRITE;
    }
}

} // namespace

int Decode(const unsigned char* data, size_t len, bool certificate, Cv& out)
{
    std::vector<Tlv> top;
    // Bytes after the first element are an error, as is empty input.
    if (!ParseAll(data, len, top) || top.size() != 1)
        return KYP_ERR_DECODE;
    // Only a request may come in the outer authentication wrapper. Its first element is decoded as
    // the request and the rest is not kept, so writing the object back gives the plain request
    // without the wrapper.
    if (!certificate && top[0].tag == kTagAuthentication) {
        std::vector<Tlv> parts;
        if (!ParseAll(top[0].value, top[0].len, parts) || parts.empty())
            return KYP_ERR_DECODE;
        return DecodeCv(parts[0], false, out);
    }
    return DecodeCv(top[0], certificate, out);
}

// Needs a key and a holder reference, the same minimum DecodeBody sets, and leaves out any other
// empty element. The profile is always written. Elements follow the order of the calls below, not
// the order in which they were read or set.
int EncodeBody(const Body& b, Bytes& out)
{
    if (b.key.empty() || b.chr.empty())
        return KYP_ERR_ENCODE;
    Bytes content;
    const unsigned char profile = static_cast<unsigned char>(b.profile);
    Put(content, kTagProfile, &profile, 1);
    const auto text = [&](unsigned tag, const std::string& s) {
        if (!s.empty())
            Put(content, tag, reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    text(kTagCar, b.car);
    Put(content, kTagPublicKey, b.key);
    text(kTagChr, b.chr);
    if (!b.chat.empty())
        Put(content, kTagChat, b.chat);
    if (!b.effective.empty())
        Put(content, kTagEffective, DateBytes(b.effective));
    if (!b.expiry.empty())
        Put(content, kTagExpiry, DateBytes(b.expiry));
    if (!b.extensions.empty())
        Put(content, kTagExtensions, b.extensions);
    out.clear();
    // The content is built in full before it is wrapped, because the length stands ahead of the
    // value.
    Put(out, kTagBody, content);
    return KYP_OK;
}

// An object without a signature cannot be written, whatever its body holds. On failure out is not
// changed.
int Encode(const Cv& cv, Bytes& out)
{
    if (cv.signature.empty())
        return KYP_ERR_ENCODE;
    Bytes content;
    if (int rc = EncodeBody(cv.body, content); rc != KYP_OK)
        return rc;
    Put(content, kTagSignature, cv.signature);
    out.clear();
    Put(out, kTagCvCertificate, content);
    return KYP_OK;
}

// Builds the whole text before touching buf. Nested key and template contents are parsed again
// here; a key that does not parse leaves just its heading, and a template that does not parse is
// left out.
int Print(const Cv& cv, bool certificate, buffer_t* buf)
{
    const Body& b = cv.body;
    std::string s = certificate ? "CV certificate\n" : "CV request\n";
    const auto line = [&](int level, const std::string& text) { s += std::string(4 * level, ' ') + text + "\n"; };
    line(1, "Profile identifier: " + std::to_string(b.profile));
    line(1, "Certification authority reference: " + (b.car.empty() ? std::string("-") : b.car));
    line(1, "Public key");
    std::vector<Tlv> key;
    if (ParseAll(b.key.data(), b.key.size(), key)) {
        for (const Tlv& t : key) {
            if (t.tag == kTagOid) {
                const char* name = AlgorithmName(b.key);
                line(2, std::string("Algorithm: ") + (name ? name : "unknown") + " (" + DottedOf(t) + ")");
            } else {
                line(2, ElementName(b.key, t.tag) + ": " + HexOf(t.value, t.len));
            }
        }
    }
    line(1, "Certificate holder reference: " + b.chr);
    std::vector<Tlv> chat;
    if (!b.chat.empty() && ParseAll(b.chat.data(), b.chat.size(), chat)) {
        line(1, "Certificate holder authorization template");
        // Elements with other tags are passed over. The length test protects the read of the first
        // byte, which RoleName needs.
        for (const Tlv& t : chat) {
            if (t.tag == kTagOid)
                line(2, std::string("Terminal type: ") + TerminalName(DottedOf(t)) + " (" + DottedOf(t) + ")");
            else if (t.tag == kTagDiscretionary && t.len > 0)
                line(2, std::string("Role: ") + RoleName(t.value[0]) + ", access: " + HexOf(t.value, t.len));
        }
    }
    if (certificate) {
        line(1, "Effective date: " + DateText(b.effective));
        line(1, "Expiration date: " + DateText(b.expiry));
    }
    if (!b.extensions.empty())
        line(1, "Extensions: " + HexOf(b.extensions.data(), b.extensions.size()));
    line(1, "Signature: " + HexOf(cv.signature.data(), cv.signature.size()));
    return buffer_set(buf, s.data(), s.size());
}

} // namespace pexo

using namespace pexo;

namespace {

// Allocates without throwing, so that running out of memory becomes a result code and no exception
// crosses the C interface from this allocation.
template <class T>
int NewEmpty(T** out)
{
    if (!out)
        return KYP_ERR_INVALID_ARG;
    *out = new (std::nothrow) T;
    return *out ? KYP_OK : KYP_ERR_MEMORY;
}

// Clears the caller's pointer after deleting, so a second call with the same variable does
// nothing.
template <class T>
void FreeHeld(T** obj)
{
    if (!obj || !*obj)
        return;
    delete *obj;
    *obj = nullptr;
}

// Null data is accepted only with length 0, which Decode then refuses because there is no element.
// Decoding into a local Cv comes before the allocation, so bad input leaves *out null and nothing
// to free.
template <class T>
int NewRead(T** out, bool certificate, const void* data, uint32_t len)
{
    if (!out || (!data && len))
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    Cv cv;
    if (int rc = Decode(static_cast<const unsigned char*>(data), len, certificate, cv); rc != KYP_OK)
        return rc;
    if (int rc = NewEmpty(out); rc != KYP_OK)
        return rc;
    (*out)->cv = std::move(cv);
    return KYP_OK;
}

template <class T>
int NewReadFile(T** out, bool certificate, const char* path)
{
    if (!out || !path)
        return KYP_ERR_INVALID_ARG;
    *out = nullptr;
    // These bytes live only for this call; the object stays valid because DecodeBody and DecodeCv
    // copy what they keep.
    Bytes bytes;
    if (int rc = ReadFileBytes(path, bytes); rc != KYP_OK)
        return rc;
    return NewRead(out, certificate, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// *key is null before decoding starts, so an earlier pointer in it is overwritten, not freed. The
// caller frees the key it gets.
template <class T>
int GetKey(const T* obj, pkey_t** key)
{
    if (!obj || !key)
        return KYP_ERR_INVALID_ARG;
    *key = nullptr;
    return DecodeKey(obj->cv.body.key, key);
}

template <class T>
int SetKey(T* obj, const pkey_t* key, int md)
{
    if (!obj || !key)
        return KYP_ERR_INVALID_ARG;
    // Encoded aside first, so a key that cannot be encoded leaves the present one in place.
    Bytes content;
    if (int rc = EncodeKey(key, md, content); rc != KYP_OK)
        return rc;
    obj->cv.body.key = std::move(content);
    return KYP_OK;
}

template <class T>
int SignBody(T* obj, pkey_t* key, int md)
{
    if (!obj || !key)
        return KYP_ERR_INVALID_ARG;
    // An earlier signature survives if signing fails and is replaced only on success.
    Bytes signature;
    if (int rc = Sign(obj->cv.body, key, md, signature); rc != KYP_OK)
        return rc;
    obj->cv.signature = std::move(signature);
    return KYP_OK;
}

} // namespace

extern "C" int cvcert_new(cvcert_t** cert)
{
    return NewEmpty(cert);
}

extern "C" void cvcert_free(cvcert_t** cert)
{
    FreeHeld(cert);
}

extern "C" int cvcert_new_mem(cvcert_t** cert, const void* data, uint32_t len)
{
    return NewRead(cert, true, data, len);
}

extern "C" int cvcert_new_file(cvcert_t** cert, const char* path)
{
    return NewReadFile(cert, true, path);
}

extern "C" int cvcert_write_buf(const cvcert_t* cert, buffer_t* buf)
{
    return cert && buf ? WriteOut(cert->cv, buf, nullptr) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvcert_write_file(const cvcert_t* cert, const char* path)
{
    return cert && path ? WriteOut(cert->cv, nullptr, path) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvcert_print_buf(const cvcert_t* cert, buffer_t* buf, int)
{
    return cert && buf ? Print(cert->cv, true, buf) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvcert_get_key(const cvcert_t* cert, pkey_t** key)
{
    return GetKey(cert, key);
}

extern "C" int cvcert_get_car(const cvcert_t* cert, char* out, uint32_t size, uint32_t* len)
{
    return cert ? CopyText(cert->cv.body.car, out, size, len) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvcert_get_chr(const cvcert_t* cert, char* out, uint32_t size, uint32_t* len)
{
    return cert ? CopyText(cert->cv.body.chr, out, size, len) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvcert_set_car(cvcert_t* cert, const char* car)
{
    return cert ? SetReference(cert->cv.body.car, car) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvcert_set_chr(cvcert_t* cert, const char* chr)
{
    return cert ? SetReference(cert->cv.body.chr, chr) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvcert_set_chat(cvcert_t* cert, int terminal, const unsigned char* bits, uint32_t len)
{
    // id-IS, id-AT, id-ST: 0.4.0.127.0.7.3.1.2.1 to .3, with their access bit lengths.
    static constexpr unsigned char kRoles[] = {0x04, 0x00, 0x7F, 0x00, 0x07, 0x03, 0x01, 0x02, 0x00};
    static constexpr uint32_t kBits[] = {1, 5, 1};
    // The range test must come before kBits is indexed: terminal 2 reads kBits[1] and so demands
    // five bytes, while 1 and 3 demand one.
    if (!cert || !bits || terminal < PEXO_TERMINAL_IS || terminal > PEXO_TERMINAL_ST ||
        len != kBits[terminal - 1])
        return KYP_ERR_INVALID_ARG;
    Bytes oid(std::begin(kRoles), std::end(kRoles));
    // Replaces the trailing 0 of kRoles, so the terminal constants must equal the last arc of the
    // identifiers.
    oid.back() = static_cast<unsigned char>(terminal);
    Bytes content;
    Put(content, kTagOid, oid);
    Put(content, kTagDiscretionary, bits, len);
    cert->cv.body.chat = std::move(content);
    return KYP_OK;
}

extern "C" int cvcert_set_dates(cvcert_t* cert, const char* effective, const char* expiry)
{
    // Six-digit YYMMDD strings sort as text in date order, so strcmp suffices: "250131" comes
    // before "250201". Equal dates are allowed.
    if (!cert || !IsDate(effective) || !IsDate(expiry) || std::strcmp(effective, expiry) > 0)
        return KYP_ERR_INVALID_ARG;
    cert->cv.body.effective = effective;
    cert->cv.body.expiry = expiry;
    return KYP_OK;
}

extern "C" int cvcert_set_pubkey(cvcert_t* cert, const pkey_t* key, int md)
{
    return SetKey(cert, key, md);
}

extern "C" int cvcert_sign(cvcert_t* cert, pkey_t* key, int md)
{
    // Refuses to sign what DecodeBody would not read back as a certificate. Testing the effective
    // date covers the expiry too, since cvcert_set_dates and decoding supply both or neither. A
    // null cert falls through to SignBody, which reports it.
    if (cert && (cert->cv.body.car.empty() || cert->cv.body.chat.empty() || cert->cv.body.effective.empty()))
        return KYP_ERR_ENCODE;
    return SignBody(cert, key, md);
}

// Only the key of authority takes part; references and dates are not compared here. Passing the
// same object twice checks a self-signed certificate.
extern "C" int cvcert_verify(const cvcert_t* cert, const cvcert_t* authority)
{
    return cert && authority ? Verify(cert->cv, authority->cv.body.key) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvreq_new(cvreq_t** req)
{
    return NewEmpty(req);
}

extern "C" void cvreq_free(cvreq_t** req)
{
    FreeHeld(req);
}

extern "C" int cvreq_new_mem(cvreq_t** req, const void* data, uint32_t len)
{
    return NewRead(req, false, data, len);
}

extern "C" int cvreq_new_file(cvreq_t** req, const char* path)
{
    return NewReadFile(req, false, path);
}

extern "C" int cvreq_write_buf(const cvreq_t* req, buffer_t* buf)
{
    return req && buf ? WriteOut(req->cv, buf, nullptr) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvreq_write_file(const cvreq_t* req, const char* path)
{
    return req && path ? WriteOut(req->cv, nullptr, path) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvreq_print_buf(const cvreq_t* req, buffer_t* buf, int)
{
    return req && buf ? Print(req->cv, false, buf) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvreq_get_key(const cvreq_t* req, pkey_t** key)
{
    return GetKey(req, key);
}

extern "C" int cvreq_get_holder_ref(const cvreq_t* req, char* out, uint32_t size, uint32_t* len)
{
    return req ? CopyText(req->cv.body.chr, out, size, len) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvreq_set_car(cvreq_t* req, const char* car)
{
    return req ? SetReference(req->cv.body.car, car) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvreq_set_chr(cvreq_t* req, const char* chr)
{
    return req ? SetReference(req->cv.body.chr, chr) : KYP_ERR_INVALID_ARG;
}

extern "C" int cvreq_set_pubkey(cvreq_t* req, const pkey_t* key, int md)
{
    return SetKey(req, key, md);
}

// Has no completeness test like cvcert_sign, because the authority reference is optional in a
// request and the template and dates are not needed.
extern "C" int cvreq_sign(cvreq_t* req, pkey_t* key, int md)
{
    return SignBody(req, key, md);
}

// The key comes from the request itself, so success shows that the signer held the matching
// private key, not who the holder is.
extern "C" int cvreq_verify(const cvreq_t* req)
{
    return req ? Verify(req->cv, req->cv.body.key) : KYP_ERR_INVALID_ARG;
}
