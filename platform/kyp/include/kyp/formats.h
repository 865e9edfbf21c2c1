// Numbers the crypto library gives to encodings, key kinds, digests and
// paddings. Readers of certificates and keys accept PEM and DER whatever
// format number they are given; writers use the one asked for.
#pragma once

#include "kyp/md.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { KYP_FORMAT_ANY = 0, KYP_FORMAT_DER = 1, KYP_FORMAT_PEM = 2 };

enum { KYP_KEY_RSA = 3, KYP_KEY_DSA = 4, KYP_KEY_EC = 5 };

// Digest numbers: KYP_MD_* of kyp/md.h.

// RSA padding: PKCS#1 v1.5 (block type 1 for signatures, 2 for encryption).
enum { KYP_PAD_PKCS1 = 2 };

// Key usages: bit n is bit n of the X.509 KeyUsage.
enum {
    KYP_KU_DIGITAL_SIGNATURE = 0x001,
    KYP_KU_NON_REPUDIATION = 0x002,
    KYP_KU_KEY_ENCIPHERMENT = 0x004,
    KYP_KU_DATA_ENCIPHERMENT = 0x008,
    KYP_KU_KEY_AGREEMENT = 0x010,
    KYP_KU_KEY_CERT_SIGN = 0x020,
    KYP_KU_CRL_SIGN = 0x040,
    KYP_KU_ENCIPHER_ONLY = 0x080,
    KYP_KU_DECIPHER_ONLY = 0x100,
};

#ifdef __cplusplus
}
#endif
