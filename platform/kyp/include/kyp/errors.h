// Result codes of the crypto library. 0 is success; every other value names a
// failure and has an English and a Polish text (kyp_errstr).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KYP_OK = 0,
    KYP_ERR_INVALID_ARG = 9473,    // an argument is missing or out of range
    KYP_ERR_MEMORY = 9474,         // out of memory
    KYP_ERR_FILE_OPEN = 9475,      // a file cannot be opened
    KYP_ERR_FILE_READ = 9476,      // a file cannot be read
    KYP_ERR_FILE_WRITE = 9477,     // a file cannot be written
    KYP_ERR_UNSUPPORTED = 9478,    // unknown algorithm, format or kind
    // 9479 is reserved for the program's reply-type check
    KYP_ERR_DECODE = 9480,         // malformed DER, PEM or other encoding
    KYP_ERR_ABSENT = 9481,         // the requested object is absent
    // 9482 is reserved for the program ("no creation function")
    KYP_ERR_ENCODE = 9483,         // an object cannot be encoded
    KYP_ERR_BUFFER_SMALL = 9484,   // the caller's buffer is too small
    KYP_ERR_NOT_FOUND = 9485,      // no entry matches the lookup (extension, attribute)
    KYP_ERR_RANDOM = 9486,         // the random generator failed
    KYP_ERR_CHARSET = 9487,        // invalid or unmappable text
    KYP_ERR_SIGN = 9488,           // signing failed
    KYP_ERR_VERIFY = 9489,         // a signature does not verify
    KYP_ERR_CERT_VERIFY = 9490,    // a certificate does not verify against the store
    KYP_ERR_KEY_MISMATCH = 9491,   // key and certificate do not belong together
    KYP_ERR_DIGEST = 9492,         // digest computation failed
    KYP_ERR_MUTEX = 9493,          // a mutex operation failed
    KYP_ERR_MODULE = 9494,         // a PKCS#11 module cannot be loaded
    KYP_ERR_SLOT = 9495,           // no such slot
    KYP_ERR_SESSION = 9496,        // no session open on the token
    KYP_ERR_TLS = 9497,            // TLS handshake or record failure
    KYP_ERR_CONNECT = 9498,        // TCP connection failed
    KYP_ERR_TIMEOUT = 9499,        // an operation timed out
    // 9500 is reserved for the program ("key hash not made")
    KYP_ERR_CLOSED = 9501,         // the peer closed the connection
    KYP_ERR_INTERNAL = 9502,       // an unexpected failure of the underlying library
    KYP_ERR_CERT_DIFFERS = 9503,   // two certificates are not the same
    KYP_ERR_FILE_SIZE = 9504,      // a file is larger than a reader takes
    KYP_ERR_PASSWORD = 9508,       // wrong password (PKCS#12 MAC, encrypted key)
    KYP_ERR_TOKEN = 9522,          // token fault; the high 16 bits carry the PKCS#11 code
    KYP_ERR_PIN_CANCELLED = 9528,  // the PIN or password prompt was cancelled
    KYP_ERR_TOKEN_ABSENT = 9530,   // no token (card) in the slot
    KYP_ERR_PIN_INCORRECT = 9531,  // the token refused the PIN
    KYP_ERR_MECHANISM = 9546,      // the token does not offer the mechanism
    KYP_ERR_OTHER_METHOD = 9565,   // the prompt asked for another login method
};

// A token fault code carrying the module's CKR value in its high half.
#define KYP_TOKEN_ERROR(ckr) ((int)(KYP_ERR_TOKEN | ((uint32_t)(ckr) << 16)))
// The library code of a result with a detail in the high half.
#define KYP_ERR_BASE(code) ((int)((uint32_t)(code) & 0xFFFFu))
#define KYP_ERR_DETAIL(code) ((uint32_t)(code) >> 16)

enum { KYP_LANG_EN = 1, KYP_LANG_PL = 2 };

// Text of a result code in the language last chosen with kyp_set_lang (UTF-8,
// never null, valid for the life of the process).
const char* kyp_errstr(int code);
// 1 English, 2 Polish; any other value is ignored.
void kyp_set_lang(int lang);

#ifdef __cplusplus
}
#endif
