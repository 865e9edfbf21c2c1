// Conversions between UTF-8 and the Polish 8-bit code page (Windows-1250).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// A new terminated text (ua_rel_free) in the other encoding, or null when
// the text is null, is not valid in its encoding, or holds a character the
// target cannot hold. size_hint is the first guess of the result's size in
// bytes (the result grows beyond it as needed; 0 or less: the text's length).
char* ua_char_utf8_to_pl(int size_hint, const char* text);
char* ua_char_pl_to_utf8(int size_hint, const char* text);

#ifdef __cplusplus
}
#endif
