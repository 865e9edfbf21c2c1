/*
 * Converts UTF-8 and CP1250 byte fields to Qt strings, and Qt strings to CP1250. Reading stops at
 * the first zero byte or at the given length.
 */
#include "log_viewer_core/text.h"

#include "kyp/chr.h"
#include "kyp/errors.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <vector>

namespace sevrin {

namespace {

// The bytes "ab", 0, "c" with length 4 give 2; without a zero the whole length counts.
uint32_t TextLength(const uint8_t* bytes, uint32_t length)
{
    const void* zero = std::memchr(bytes, 0, length);
    return zero ? static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - bytes) : length;
}

} // namespace

QString Utf8Text(const uint8_t* bytes, uint32_t length)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes), TextLength(bytes, length));
}

// Returns the number of QChars written. The caller must provide enough room in out; no terminator
// is added.
qsizetype Utf8TextInto(const uint8_t* bytes, uint32_t length, QChar* out)
{
    // As QString::fromUtf8 reads: a leading byte order mark dropped, a cut
    // sequence at the end replaced, each call on its own.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return utf8.appendToBuffer(out, QByteArrayView(bytes, TextLength(bytes, length))) - out;
}

QString AnsiText(const uint8_t* bytes, uint32_t length)
{
    const uint32_t n = TextLength(bytes, length);
    // CP1250 has one byte per character, so n units are enough.
    std::vector<char16_t> out(n);
    uint32_t size = n;
    if (n == 0 || kyp_chr_to_unicode(KYP_CHARSET_CP1250, reinterpret_cast<const char*>(bytes), static_cast<int>(n),
                                     out.data(), &size) != KYP_OK)
        return {};
    return QString(reinterpret_cast<const QChar*>(out.data()), size);
}

// An empty result can also mean that the conversion failed. Cutting at max_bytes splits no
// character, as each takes one byte.
std::string ToAnsi(const QString& text, size_t max_bytes)
{
    std::string out(static_cast<size_t>(text.size()), '\0');
    uint32_t size = static_cast<uint32_t>(out.size());
    if (kyp_chr_from_unicode(KYP_CHARSET_CP1250, reinterpret_cast<const char16_t*>(text.utf16()),
                             static_cast<int>(text.size()), out.data(), &size) != KYP_OK)
        return {};
    out.resize(std::min<size_t>(size, max_bytes));
    return out;
}

} // namespace sevrin
