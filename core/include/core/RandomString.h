// Random texts for secrets (PINs, PUKs, unlock and PKCS#12 passwords,
// transport values), drawn from the OpenSSL generator. Every character is
// equally likely. Lengths from 1 to 512 are accepted; any other gives the
// empty text ("0x" for RandomHexBytes). A generator failure is reported as
// an API error (the exception is thrown).
#pragma once

#include <QString>

#include <cstdint>

inline constexpr int32_t kRandomMaxLength = 512;

// Capital hexadecimal digits, two per random byte: an odd length gives one
// digit more.
QString RandomHexString(int32_t length);
// "0x" and count random bytes, two capital hexadecimal digits each.
QString RandomHexBytes(int32_t count);
// Exactly length decimal digits.
QString RandomDigitString(int32_t length);
// Exactly length characters of "QAZWSXEDCRFVTGBYHNUJMIKOLP".
QString RandomLetterString(int32_t length);
// Exactly length characters of "1234567890QAZWSXEDCRFVTGBYHNUJMIKOLP".
QString RandomAlnumString(int32_t length);
