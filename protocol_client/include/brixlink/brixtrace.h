// Diagnostics of brixlink for clients that trace the protocol: the library's
// log object, one-line-per-field dumps of the wire headers into a log of the
// utility library, and the copier of function descriptors. The library's own
// calls do not trace.
#pragma once

#include "brixlink/brixapi.h"

#include "kyp/list.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ua_log_s ua_log_t;

#if defined(__GNUC__)
#define BRIXAPI_PACKED __attribute__((packed))
#else
#define BRIXAPI_PACKED
#endif

// The wire headers as they lie in a message (numbers big-endian).
typedef struct BRIXAPI_PACKED func_req_hdr_st {
    uint8_t code;
    uint8_t res1;
    uint8_t res2;
    uint8_t res3;
    uint8_t paramsCount;
    uint8_t progVer;
    uint8_t funcVer;
    uint32_t packetLength;
    uint32_t operationId;
    uint32_t userCtx;
    uint32_t sessionCtx;
} func_req_hdr_t;

typedef struct BRIXAPI_PACKED func_block_hdr_st {
    uint8_t code;
    uint8_t type;
    uint32_t length;
} func_name_hdr_t, func_param_hdr_t;

typedef struct BRIXAPI_PACKED ping_hdr_st {
    uint8_t m_bCode;
    uint8_t m_bLength;
    uint32_t m_dIdOperation;
    uint32_t m_hSessCtx;
    uint16_t m_wCmd;
} ping_hdr_t;

typedef struct BRIXAPI_PACKED ack_hdr_st {
    uint8_t m_bCode;
    uint32_t m_dLength;
    uint32_t m_wError;
} ack_hdr_t;

// The library's one log object: created with its file, application name,
// level and flags (the utility library's), and freed.
BRIXAPI int brix_init_log(const char* filename, const char* app, int level, unsigned flags);
BRIXAPI int brix_done_log(void);

// One trace line per field into the log; nothing when either pointer is null.
BRIXAPI void func_req_hdr_dump(const func_req_hdr_t* hdr, ua_log_t* log);
BRIXAPI void func_name_hdr_dump(const func_name_hdr_t* hdr, const char* name, ua_log_t* log);
BRIXAPI void func_param_hdr_dump(const func_param_hdr_t* hdr, ua_log_t* log);
BRIXAPI void ping_hdr_dump(const ping_hdr_t* hdr, ua_log_t* log);

// A value attached to a descriptor entry; its second word is the type code,
// cleared when the value has gone over to a copy.
typedef struct brix_func_value_st {
    intptr_t flags;
    intptr_t type;
    intptr_t data[4];
} brix_func_value_t;

// One parameter of a function descriptor; the last has the type BRIX_TYPE_END.
typedef struct brix_func_param_st {
    intptr_t type;
    const char* m_strColName;
    intptr_t kind; // 1 and 3 take a value
    intptr_t extra[3];
    brix_func_value_t value;
} brix_func_param_t;

typedef struct brix_func_desc_st {
    intptr_t head[3];
    brix_func_param_t* params;
    intptr_t tail;
} brix_func_desc_t;

// A copy of the descriptor whose entries of kind 1 and 3 take, in order, the
// values of the list (items are brix_func_value_t*); null when the list does
// not fit. The copy and its parameter array come from the crypto library's
// allocator (kyp_rel_free both).
BRIXAPI brix_func_desc_t* brix_func_desc_copy(const brix_func_desc_t* desc, kyp_list_t* values, ua_log_t* log);

#ifdef __cplusplus
}
#endif
