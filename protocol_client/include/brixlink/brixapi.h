// brixlink: the client of the CA management server. One connection object
// (brixapi_t) per server connection, bound to a configuration record
// (brixapi_conf_t) that the caller fills.
//
// Every function returns 0 for success or one of the codes below; a null
// pointer argument gives 1 and a failed allocation 2. A code whose low 16
// bits are 52, 106 or 110 carries an error of the crypto library, the
// utility library or the validation library in its high 16 bits
// (BRIXAPI_COMPOSITE). brixapi_errstr gives the text of any code.
//
// Texts in the configuration record, and every text, buffer, key and
// certificate handed to the caller, come from the crypto library's allocator
// (kyp_rel_new_mem) and are released with kyp_rel_free or the object's free
// function, also after a call that failed.
//
// Wide texts are UTF-16 (char16_t); 8-bit texts the library hands back are
// UTF-8.
#pragma once

#include <stdarg.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#include "kyp/pkcs11.h"
#include "kyp/pkcs12.h"
#include "kyp/pkey.h"
#include "kyp/ssl.h"
#include "kyp/x509.h"

#if defined(__GNUC__)
#define BRIXAPI __attribute__((visibility("default")))
#else
#define BRIXAPI
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- Codes ------------------------------------------------------------------

enum {
    BRIXAPI_OK = 0,
    BRIXAPI_ERR_PARAM = 1,             // a null pointer or a context of 0
    BRIXAPI_ERR_MEMORY = 2,
    BRIXAPI_ERR_CONNECT = 8,           // TCP connection failed
    BRIXAPI_ERR_SSL_CONNECT = 9,       // TLS handshake failed or no server certificate
    BRIXAPI_ERR_USER_CTX = 14,         // not the connection's user context
    BRIXAPI_ERR_NO_USER_CTX = 15,
    BRIXAPI_ERR_SESSION_CTX = 16,      // not a session open on the connection
    BRIXAPI_ERR_NO_SESSION_CTX = 17,
    BRIXAPI_ERR_NOT_CONNECTED = 18,
    BRIXAPI_ERR_PARAM_TYPE = 21,       // an input that is not allowed or cannot be converted
    BRIXAPI_ERR_LSEEK = 22,            // the size of an input file cannot be found
    BRIXAPI_ERR_SEND = 23,             // request not sent; the connection is closed
    BRIXAPI_ERR_RECV = 24,             // response not ready in time, unreadable or incomplete
    BRIXAPI_ERR_SSL_READ = 32,         // the greeting could not be read
    BRIXAPI_ERR_UNKNOWN_FUNCTION = 37, // (server) no such remote function
    BRIXAPI_ERR_FUNCTION_PARAM = 38,   // (server) invalid input of the remote function
    BRIXAPI_ERR_CHALLENGE = 48,
    BRIXAPI_ERR_RSA_KEY = 49,
    BRIXAPI_ERR_RANDOM = 50,
    BRIXAPI_ERR_AUTH = 51,             // the server did not prove its identity
    BRIXAPI_ERR_KYP = 52,              // crypto library error in the high 16 bits
    BRIXAPI_ERR_NO_PERMISSION = 54,    // (server)
    BRIXAPI_ERR_SSL_CONFIG = 56,
    BRIXAPI_ERR_NOT_FOUND = 68,
    BRIXAPI_ERR_HASH = 79,
    BRIXAPI_ERR_CERT_EXPIRED = 94,     // a certificate does not verify against the CA store
    BRIXAPI_ERR_SIGN = 95,
    BRIXAPI_ERR_UTF8 = 105,            // (as the call's result) an output text is not UTF-8
    BRIXAPI_ERR_MORVA = 106,
    BRIXAPI_ERR_ULV = 110,
    BRIXAPI_ERR_PIN_EXPIRED = 117,
    BRIXAPI_ERR_SERVER_VERSION = 122,
    BRIXAPI_ERR_OTHER = 123,
};

// A code carrying another library's error in its high half.
#define BRIXAPI_COMPOSITE(detail, code) ((int)((((uint32_t)(detail)&0xFFFFu) << 16) | (uint32_t)(code)))

// Login methods (the effective method of the configuration record).
enum {
    BRIXAPI_LOGIN_PKCS11 = 1, // keys and certificates on PKCS#11 tokens
    BRIXAPI_LOGIN_FILES = 2,  // key and certificate files
    BRIXAPI_LOGIN_PKCS12 = 3, // one PKCS#12 file with both credentials
};

// Exchange modes of the configuration record and the connection's mode flags.
enum { BRIXAPI_MODE_BLOCKING = 0, BRIXAPI_MODE_POLLING = 1 };
enum { BRIXAPI_FLAG_BLOCKING = 0x10, BRIXAPI_FLAG_POLLING = 0x20 };

// Server flag of the greeting that makes the client refuse the server.
enum { BRIXAPI_SERVER_REFUSED = 0x40 };

// Parameter type codes of a remote call.
enum {
    BRIX_TYPE_BINARY = 1,   // in: int count, const void* data; out: void** data, int* length
    BRIX_TYPE_STRING = 2,   // in: const char*; out: char**
    BRIX_TYPE_WSTRING = 3,  // in: const char16_t* (may be null); out: char16_t**
    BRIX_TYPE_UINT8 = 4,    // in: int (low 8 bits); out: uint8_t*
    BRIX_TYPE_UINT16 = 5,   // in: int (low 16 bits); out: uint16_t*
    BRIX_TYPE_INT32 = 6,    // in: int; out: int32_t*
    BRIX_TYPE_INT64 = 7,    // in: int64_t; out: int64_t*
    BRIX_TYPE_FILE = 8,     // in: int open file descriptor; out: const char* path to write
    BRIX_TYPE_USER_CTX = 9, // out only: uint32_t*
    BRIX_TYPE_SESS_CTX = 10, // out only: uint32_t*
    BRIX_TYPE_RECORD = 11,  // in: int count (36), const void* nine 32-bit words; out: void* 36 bytes, int* length
    BRIX_TYPE_END = 255,
};

// Names of the two credentials in a PKCS#12 file and on a token.
#define BRIXAPI_ACCOUNT_NAME "TARNEL_ACCOUNT"
#define BRIXAPI_TERMINAL_NAME "TARNEL_VTERM"

// ---- Configuration record ---------------------------------------------------

typedef struct brixapi_conf_st brixapi_conf_t;

// Asked for the PKCS#12 password at every connect with method 3: writes the
// password into buf (*size bytes of room on entry, 64) and its length into
// *size. Any result other than 0 ends the connect with that result.
typedef int (*brixapi_password_cb)(char* buf, uint32_t* size, brixapi_conf_t* conf);

// The PKCS#11 token of one credential (the operator's account or the terminal).
typedef struct brixapi_token_conf_st {
    char* pkcs11_lib;       // module path
    int slot;               // slot offset within the reader (the caller's)
    char* reader;           // PC/SC reader (the caller's)
    int slot_num;           // position of the slot opened; -1 when no token is used
    int no_pin_cache;       // 0: the context keeps the accepted PIN
    pkcs11_pin_cb pin_cb;   // installed on the context when it opens
    void* pin_cb_arg;
    char* key_id;           // token object (method 1) or key file (method 2)
    char* cert_id;          // token object (method 1) or certificate file (method 2)
} brixapi_token_conf_t;

struct brixapi_conf_st {
    char* host;
    int port;
    int timeout;             // seconds: TCP connect, handshake, each read and write (30 when 0),
                             // and the wait of a polled call
    char* ca_file;           // trusted CA certificate
    char** ext_ca_files;     // further CA certificate files
    int ext_ca_count;
    char* server_cert_file;  // the one certificate the server must present
    int server_verify;       // the server's certificate must chain to a trusted CA
    int ssl_options;         // KYP_SSL_OPT_* bits
    char* cipher_list;
    char* digest;            // handshake digest name
    int login_method;        // configured (the caller's)
    int last_login_method;   // of the last successful connect (the caller's)
    int login_method_used;   // the method the library uses: BRIXAPI_LOGIN_*
    int hsm_enabled;         // non-zero: brixapi_new_conf opens both token contexts
    int p12_enabled;         // the caller's
    brixapi_token_conf_t account;
    brixapi_token_conf_t terminal;
    char* p12_file;
    p12pfx_t* p12;           // the PKCS#12 file, read by the caller
    char* p12_password;      // stored by brixapi_connect
    brixapi_password_cb p12_password_cb;
    int reserved;            // never read by the library
    int mode;                // BRIXAPI_MODE_*
};

// ---- Connection object ------------------------------------------------------

typedef struct brixapi_session_st {
    uint32_t ctx;
    struct brixapi_session_st* next;
} brixapi_session_t;

typedef struct brixapi_st {
    brixapi_conf_t* conf;
    int owns_conf;           // brixapi_free_conf frees the configuration
    int connected;           // 1 between a successful connect and brixapi_close
    pkcs11_t* account_p11;
    pkcs11_t* terminal_p11;
    x509store_t* store;      // the trusted CA certificates
    x509cert_t* server_cert; // the pinned server certificate
    ssl_ctx_t* ssl_ctx;
    ssl_t* ssl;
    int sock;                // -1 when closed
    uint32_t user_ctx;       // 0 when logged out
    struct {
        brixapi_session_t* head;
        brixapi_session_t* tail;
        int count;
    } sessions;              // session contexts in opening order
    unsigned char login_random[128];
    uint32_t server_version; // of the greeting
    uint32_t server_flags;
    uint32_t mode_flags;     // BRIXAPI_FLAG_*
} brixapi_t;

// ---- Life cycle -------------------------------------------------------------

BRIXAPI int brixapi_conf_new(brixapi_conf_t** conf);
// Frees every text of the record, the extra CA file array, the PKCS#12 object
// and the record.
BRIXAPI int brixapi_conf_free(brixapi_conf_t** conf);

BRIXAPI int brixapi_new(brixapi_t** api);
// A connection object bound to conf (owned when owns_conf is non-zero); with
// hsm_enabled it opens the account and terminal token contexts.
BRIXAPI int brixapi_new_conf(brixapi_t** api, brixapi_conf_t* conf, int owns_conf);
// Binds another configuration; with method 1 it opens the token contexts.
BRIXAPI int brixapi_set_conf(brixapi_t* api, brixapi_conf_t* conf, int owns_conf);
// Frees the object (not its configuration); call brixapi_close first.
BRIXAPI int brixapi_free(brixapi_t** api);
// Closes, frees an owned configuration, and frees the object.
BRIXAPI int brixapi_free_conf(brixapi_t** api);

// New key and certificate objects of the operator's account and of the
// terminal, by the effective login method; the caller owns them.
BRIXAPI int brixapi_get_user_key(brixapi_t* api, pkey_t** key);
BRIXAPI int brixapi_get_user_cert(brixapi_t* api, x509cert_t** cert);
BRIXAPI int brixapi_get_terminal_key(brixapi_t* api, pkey_t** key);
BRIXAPI int brixapi_get_terminal_cert(brixapi_t* api, x509cert_t** cert);

// 1 English (the default), 2 Polish; other values are ignored.
BRIXAPI int brixapi_set_lang(int lang);
// Text of a code: UTF-8, owned by the library.
BRIXAPI const char* brixapi_errstr(int code);

// ---- Connection and login ---------------------------------------------------

// TLS to the server with the pinned certificate and the terminal's identity,
// then the greeting. 0 at once when already connected.
BRIXAPI int brixapi_connect(brixapi_t* api);
BRIXAPI int brixapi_close(brixapi_t* api);
// Reads until count bytes came or a read fails; the number read.
BRIXAPI int brixapi_ssl_read(ssl_t* ssl, void* buf, int count);

BRIXAPI int brixapi_login_user(brixapi_t* api, uint32_t* user_ctx);
BRIXAPI int brixapi_open_session(brixapi_t* api, uint32_t user_ctx, int flag, uint32_t* sess_ctx);
BRIXAPI int brixapi_close_session(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx);
BRIXAPI int brixapi_logout_user(brixapi_t* api, uint32_t user_ctx);
// The user context and the oldest session context.
BRIXAPI int brixapi_get_first_id(brixapi_t* api, uint32_t* user_ctx, uint32_t* sess_ctx);

// ---- Remote calls -----------------------------------------------------------

// Runs one remote function: after the name and the address of the server's
// result come the inputs (type code, value(s)) ended by BRIX_TYPE_END, then
// the outputs (type code, address(es)) ended by BRIX_TYPE_END. 0 when the
// server answered (its result is in *result), else a transport code.
BRIXAPI int brixapi_run_functionW(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, uint8_t prog_ver,
                                  uint8_t func_ver, const char16_t* name, int* result, ...);
// The same with an 8-bit name sent as it is.
BRIXAPI int brixapi_run_functionA(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, uint8_t prog_ver,
                                  uint8_t func_ver, const char* name, int* result, ...);

#ifdef __cplusplus
}
#endif
