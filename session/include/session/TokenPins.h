// SO-PIN change and user PIN unblocking on a token. A PIN that begins with
// "0x" (any letter case) is the hexadecimal form of its bytes; any other PIN
// goes to the token as 8-bit text in the system code page. PINs are held
// only in bounded buffers that are wiped after use, and never logged.
#pragma once

#include "kyp/pkcs11.h"
#include "session/PinCache.h"

#include <QStringView>

// Both PINs in hexadecimal form go as bytes; otherwise both go as text.
// The library's result, or 9473 for a PIN that cannot be decoded or is too long.
int TokenChangeSoPin(pkcs11_t* ctx, QStringView currentSoPin, QStringView newSoPin);
// Each PIN in hexadecimal form goes as bytes, the other as text. The
// library's result, or 9473 as above.
int TokenUnlockPin(pkcs11_t* ctx, QStringView soPin, QStringView newPin);
// A PIN typed by the operator as the token gets it: 8-bit text in the
// system code page, at most 256 bytes. False (and nothing kept) when it is
// longer or has a character the code page lacks.
bool PinToAnsi(QStringView pin, CSecret& out);
