/*
 * Makes random texts of hexadecimal digits, decimal digits, letters or letters with digits, all
 * from rand_bytes. A length outside 1 to kRandomMaxLength gives an empty text, or a bare "0x" from
 * RandomHexBytes. Hex text spends one byte on two digits, while the other alphabets go through
 * FromAlphabet; both ways draw from a RandomBytes that lives for one call.
 */
#include "core/RandomString.h"

#include "core/RovException.h"

#include "kyp/rand.h"

#include <openssl/crypto.h>

#include <array>
#include <string_view>

namespace {

constexpr std::u16string_view kHexDigits = u"0123456789ABCDEF";
constexpr std::u16string_view kDigits = u"0123456789";
constexpr std::u16string_view kLetters = u"QAZWSXEDCRFVTGBYHNUJMIKOLP";
constexpr std::u16string_view kAlnum = u"1234567890QAZWSXEDCRFVTGBYHNUJMIKOLP";

bool ValidLength(int32_t length)
{
    return length >= 1 && length <= kRandomMaxLength;
}

// Random bytes, wiped when they are no longer needed.
class RandomBytes {
public:
    RandomBytes() { Refill(); }
    ~RandomBytes() { OPENSSL_cleanse(m_bytes.data(), m_bytes.size()); }
    RandomBytes(const RandomBytes&) = delete;
    RandomBytes& operator=(const RandomBytes&) = delete;

    uint8_t Next()
    {
        // A used-up block is replaced as a whole, so no position is handed out twice.
        if (m_pos == m_bytes.size())
            Refill();
        return m_bytes[m_pos++];
    }

private:
    void Refill()
    {
        // Any nonzero result throws, so no text is built from a block that failed to fill.
        if (int rc = rand_bytes(m_bytes.data(), m_bytes.size()); rc != 0)
            ThrowAPIException("rand_bytes", rc);
        m_pos = 0;
    }

    std::array<uint8_t, 256> m_bytes{};
    size_t m_pos = 0;
};

// length characters of the alphabet, each drawn without bias: bytes at or
// above the largest multiple of the alphabet's size are drawn again.
QString FromAlphabet(std::u16string_view alphabet, int32_t length)
{
    if (!ValidLength(length))
        return QString();
    const auto size = static_cast<unsigned>(alphabet.size());
    // For 26 letters, 256 % 26 is 22 and the limit is 234, or 9 * 26: each letter gets nine byte
    // values. Without the limit the first 22 letters would get ten.
    const unsigned limit = 256 - 256 % size;
    RandomBytes random;
    QString out;
    out.reserve(length);
    while (out.size() < length) {
        const unsigned b = random.Next();
        if (b < limit)
            out += QChar(alphabet[b % size]);
    }
    return out;
}

void AppendHexBytes(QString& out, int32_t count)
{
    RandomBytes random;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t b = random.Next();
        out += QChar(kHexDigits[b >> 4]);
        out += QChar(kHexDigits[b & 0xF]);
    }
}

} // namespace

QString RandomHexString(int32_t length)
{
    QString out;
    // An odd length is rounded up to whole bytes: 5 draws 3 bytes and gives 6 digits.
    if (ValidLength(length))
        AppendHexBytes(out, (length + 1) / 2);
    return out;
}

QString RandomHexBytes(int32_t count)
{
    QString out = QStringLiteral("0x");
    if (ValidLength(count))
        AppendHexBytes(out, count);
    return out;
}

QString RandomDigitString(int32_t length)
{
    return FromAlphabet(kDigits, length);
}

QString RandomLetterString(int32_t length)
{
    return FromAlphabet(kLetters, length);
}

QString RandomAlnumString(int32_t length)
{
    return FromAlphabet(kAlnum, length);
}
