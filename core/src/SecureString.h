// Wiping texts that may have held a secret.
#pragma once

#include <QString>

#include <openssl/crypto.h>

// Overwrites the characters when this string is their only holder, then
// empties it. A text shared with other strings is only released: its other
// holders still need it.
inline void WipeString(QString& s)
{
    if (!s.isEmpty() && s.isDetached())
        OPENSSL_cleanse(s.data(), static_cast<size_t>(s.size()) * sizeof(QChar));
    s.clear();
}
