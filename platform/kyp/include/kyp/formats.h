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

#ifdef __cplusplus
}
#endif
