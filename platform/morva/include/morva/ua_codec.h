// Base64 and hexadecimal text of bytes.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Base64 (standard alphabet, "=" padding, no line breaks) of len bytes into
// out, which must hold ((len + 2) / 3) * 4 + 1 bytes; the text ends with a
// NUL and its length goes to *out_len when that is not null.
int ua_base64_encode(const void* data, long len, char* out, long* out_len);
// Decodes len bytes of base64 text (len negative: up to the NUL). Line ends,
// blanks and tabs are skipped; the rest must be whole groups of four, "="
// padding only closing a group (UA_ERR_BASE64_FORMAT otherwise). The bytes go
// to out (size bytes; len / 4 * 3 always suffice) and their number to *out_len.
int ua_base64_decode(const char* text, long len, unsigned char* out, long size, long* out_len);

// Upper-case hexadecimal of len bytes with a NUL into out (size bytes, at
// least 2 * len + 1, else UA_ERR_BUFFER_SMALL).
int ua_binhex_encode(const void* data, long len, char* out, long size);
// Bytes of a terminated hexadecimal text (either case) into out (size
// bytes); their number to *out_len when that is not null.
// UA_ERR_STRING_FORMAT for an odd length or a non-hexadecimal character,
// UA_ERR_BUFFER_SMALL when out is too small.
int ua_binhex_decode(const char* hex, unsigned char* out, long size, long* out_len);

#ifdef __cplusplus
}
#endif
