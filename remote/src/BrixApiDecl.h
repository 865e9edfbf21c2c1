// The two calls of the client library that the typed functions make.
#pragma once

#if __has_include(<brixlink/brixapi.h>)
#include <brixlink/brixapi.h>
#else
#include "remote/BrixTypes.h"

#include <cstdint>

extern "C" {
int brixapi_run_functionW(brixapi_t* api, uint32_t user_ctx, uint32_t sess_ctx, uint8_t prog_ver, uint8_t func_ver,
                          const char16_t* name, int* result, ...);
const char* brixapi_errstr(int code);
}
#endif
