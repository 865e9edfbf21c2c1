// Numbers the crypto library gives to encodings, key kinds, digests and
// paddings. Readers of certificates and keys accept PEM and DER whatever
// format number they are given; writers use the one asked for.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum { KYP_FORMAT_ANY = 0, KYP_FORMAT_DER = 1, KYP_FORMAT_PEM = 2 };

enum { KYP_KEY_RSA = 3, KYP_KEY_DSA = 4, KYP_KEY_EC = 5 };

enum {
    KYP_MD_MD5 = 1,
    KYP_MD_SHA1 = 2,
    KYP_MD_SHA224 = 3,
    KYP_MD_SHA256 = 4,
    KYP_MD_SHA384 = 5,
    KYP_MD_SHA512 = 6,
};

// RSA padding: PKCS#1 v1.5 (block type 1 for signatures, 2 for encryption).
enum { KYP_PAD_PKCS1 = 2 };

#ifdef __cplusplus
}
#endif
