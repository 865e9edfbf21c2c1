// The TLV codec and the common form of CV certificates and requests.
#pragma once

#include "kyp/buffer.h"
#include "kyp/pkey.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pexo {

using Bytes = std::vector<unsigned char>;

enum : unsigned {
    kTagCvCertificate = 0x7F21,
    kTagBody = 0x7F4E,
    kTagProfile = 0x5F29,
    kTagCar = 0x42,
    kTagPublicKey = 0x7F49,
    kTagChr = 0x5F20,
    kTagChat = 0x7F4C,
    kTagEffective = 0x5F25,
    kTagExpiry = 0x5F24,
    kTagExtensions = 0x65,
    kTagSignature = 0x5F37,
    kTagAuthentication = 0x67,
    kTagOid = 0x06,
    kTagDiscretionary = 0x53,
};

struct Tlv {
    unsigned tag = 0;
    const unsigned char* value = nullptr;
    size_t len = 0;
    Bytes Value() const { return Bytes(value, value + len); }
};

// The TLVs that fill exactly [data, data + len), one after another; false
// when they are malformed (tags of more than three bytes, indefinite or
// overlong lengths, values past the end).
bool ParseAll(const unsigned char* data, size_t len, std::vector<Tlv>& out);
// One TLV with a tag of one to three bytes.
void Put(Bytes& out, unsigned tag, const unsigned char* value, size_t len);
inline void Put(Bytes& out, unsigned tag, const Bytes& value)
{
    Put(out, tag, value.data(), value.size());
}

// The body shared by certificates and requests; empty texts and contents
// are absent elements.
struct Body {
    int profile = 0;
    std::string car;
    Bytes key; // content of the public key
    std::string chr;
    Bytes chat; // content of the template
    std::string effective, expiry;
    Bytes extensions;
};

struct Cv {
    Body body;
    Bytes signature;
};

// Reads a certificate or request (an authenticated request for the request
// inside); certificates must carry the authority, template and dates.
int Decode(const unsigned char* data, size_t len, bool certificate, Cv& out);
int EncodeBody(const Body& body, Bytes& out);
int Encode(const Cv& cv, Bytes& out);
int Print(const Cv& cv, bool certificate, buffer_t* buf);

// Public keys and signatures (cv_key.cpp).
int EncodeKey(const pkey_t* key, int md, Bytes& content);
int DecodeKey(const Bytes& content, pkey_t** key);
// The digest of the key content's algorithm (KYP_MD_*), 0 when unknown.
int DigestOfKey(const Bytes& content);
// The name of the key content's algorithm, null when unknown.
const char* AlgorithmName(const Bytes& content);
int Sign(const Body& body, pkey_t* key, int md, Bytes& signature);
int Verify(const Cv& cv, const Bytes& authority_key);

// Reference texts: 1 to 16 printable characters.
bool IsReference(const char* text);
int CopyText(const std::string& text, char* out, uint32_t size, uint32_t* len);

} // namespace pexo
