// Result codes of the utility library, their English and Polish texts, and
// the process-wide error hook.
//
// A result is 0 for success or 0x7000 plus an index into the library's error
// table; a few functions that return a count or a length return -1 instead.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum {
    UA_OK = 0,
    UA_ERR_BUFFER_SMALL = 0x7001,   // "Buffer is too small"
    UA_ERR_BASE64_FORMAT = 0x7002,  // "Wrong Base64 format"
    UA_ERR_BASE64_ENCODE = 0x7003,  // "Base64 encoding error"
    UA_ERR_BASE64_DECODE = 0x7004,  // "Base64 decoding error"
    UA_ERR_NULL_POINTER = 0x7005,   // "Null pointer value"
    UA_ERR_PARAM = 0x7006,          // "Wrong input parameter of function"
    UA_ERR_MEMORY = 0x7007,         // "Memory allocation error"
    UA_ERR_FILE_OPEN = 0x7008,      // "File opening error"
    UA_ERR_FILE_READ = 0x7009,      // "File reading error"
    UA_ERR_FILE_WRITE = 0x700A,     // "File writting error"
    UA_ERR_FULL = 0x700E,           // "Whole allocated memory is full"
    UA_ERR_NOT_FOUND = 0x7010,      // "Item not found"
    UA_ERR_STRING_FORMAT = 0x7011,  // "Wrong string format"
    UA_ERR_LAST = 0x705E,           // last code of the library's own errors
    UA_ERR_FOREIGN = 0x705F,        // "This error is not from morva API"
};

enum { UA_LANG_EN = 1, UA_LANG_PL = 2 };

// Text of a result code in the language chosen with ua_set_lang (English until
// then): the empty text for 0, the library's text for 0x7001..0x705E, and the
// text of 0x705F for any other value. UTF-8, never null, static.
const char* ua_error(int code);

// 1 English, 2 Polish. Returns 0, or UA_ERR_PARAM (language unchanged) for
// any other value.
int ua_set_lang(int lang);

// Called with the failing function's name, the library's source file name
// ("ua_buffer", "ua_xpath", ...), the line, the code (or -1) and the user
// value, before the failure is returned to the caller.
typedef void (*ua_error_hook_t)(const char* function, const char* source, int line, int code, void* user);

// Installs the process-wide hook (null removes it).
void ua_set_error_hook(ua_error_hook_t hook, void* user);

#ifdef __cplusplus
}
#endif
