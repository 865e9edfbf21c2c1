// Text conversions of the crypto library: UTF-8, UTF-16 and the system's
// 8-bit code page (Windows-1250, character set number 1).
//
// Each converter takes the source and its length in source units (negative:
// up to the terminating zero, which is then not converted), the output buffer
// and the address of a size that holds the output's capacity in output units
// on entry and the number of units written on return. No terminator is
// written. Results: 0, KYP_ERR_INVALID_ARG, KYP_ERR_BUFFER_SMALL (nothing
// useful written; the size then holds the number of units needed, so out may
// be null with a size of 0 to measure), KYP_ERR_CHARSET (invalid UTF-8 or
// UTF-16 in the source, or an unknown character set; the size is then 0).
//
// Invalid means: overlong UTF-8 forms, UTF-8 encoded surrogates, values past
// U+10FFFF, stray or missing continuation bytes, and unpaired UTF-16
// surrogates. The five bytes Windows-1250 leaves unassigned (0x81, 0x83,
// 0x88, 0x90, 0x98) stand for the C1 controls of the same value.
#pragma once

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum { KYP_CHARSET_CP1250 = 1 };

// 8-bit text of the character set to UTF-8.
int kyp_chr_to_utf8(int charset, const char* src, int len, char* out, uint32_t* size);
// UTF-8 to 8-bit text of the character set; characters the set cannot hold become '?'.
int kyp_chr_from_utf8(int charset, const char* src, int len, char* out, uint32_t* size);
// UTF-16 to UTF-8.
int kyp_chr_unicode_to_utf8(const char16_t* src, int len, char* out, uint32_t* size);
// UTF-8 to UTF-16.
int kyp_chr_utf8_to_unicode(const char* src, int len, char16_t* out, uint32_t* size);
// 8-bit text of the character set to UTF-16.
int kyp_chr_to_unicode(int charset, const char* src, int len, char16_t* out, uint32_t* size);
// UTF-16 to 8-bit text of the character set; characters the set cannot hold become '?'.
int kyp_chr_from_unicode(int charset, const char16_t* src, int len, char* out, uint32_t* size);

#ifdef __cplusplus
}
#endif
