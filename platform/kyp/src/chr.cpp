// Temporary stand-in for the text converters until the real ones land.
#include "kyp/chr.h"

#include "kyp/errors.h"

#include <iconv.h>

#include <cstring>
#include <string>

namespace {

struct Table {
    char32_t toUni[256];
    Table()
    {
        iconv_t cd = iconv_open("UTF-32LE", "CP1250");
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char32_t out = 0;
            char* ip = &in;
            char* op = reinterpret_cast<char*>(&out);
            size_t il = 1, ol = 4;
            toUni[b] = iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1) ? static_cast<char32_t>(b) : out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        iconv_close(cd);
    }
    char FromUni(char32_t c) const
    {
        for (int b = 0; b < 256; ++b)
            if (toUni[b] == c)
                return static_cast<char>(b);
        return '?';
    }
};

const Table& Cp()
{
    static Table t;
    return t;
}

template <class T>
size_t Len(const T* s, int len)
{
    if (len >= 0)
        return static_cast<size_t>(len);
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

bool DecodeUtf8(const char* s, size_t n, std::u32string& out)
{
    for (size_t i = 0; i < n;) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || i + extra >= n + (extra == 0))
            return false;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto cb = static_cast<unsigned char>(s[i + k]);
            if ((cb & 0xC0) != 0x80)
                return false;
            c = c << 6 | (cb & 0x3F);
        }
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        out.push_back(c);
        i += extra + 1;
    }
    return true;
}

bool DecodeUtf16(const char16_t* s, size_t n, std::u32string& out)
{
    for (size_t i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
        out.push_back(c);
    }
    return true;
}

template <class T>
int Put(const std::basic_string<T>& s, T* out, uint32_t* size)
{
    if (s.size() > *size)
        return KYP_ERR_BUFFER_SMALL;
    std::memcpy(out, s.data(), s.size() * sizeof(T));
    *size = static_cast<uint32_t>(s.size());
    return KYP_OK;
}

int ToUtf8(const std::u32string& cps, char* out, uint32_t* size)
{
    std::string s;
    for (char32_t c : cps) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | c >> 12);
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | c >> 18);
            s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return Put(s, out, size);
}

int ToUtf16(const std::u32string& cps, char16_t* out, uint32_t* size)
{
    std::u16string s;
    for (char32_t c : cps) {
        if (c < 0x10000) {
            s += static_cast<char16_t>(c);
        } else {
            s += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            s += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return Put(s, out, size);
}

int To1250(const std::u32string& cps, char* out, uint32_t* size)
{
    std::string s;
    for (char32_t c : cps)
        s += Cp().FromUni(c);
    return Put(s, out, size);
}

std::u32string From1250(const char* src, size_t n)
{
    std::u32string cps;
    for (size_t i = 0; i < n; ++i)
        cps += Cp().toUni[static_cast<unsigned char>(src[i])];
    return cps;
}

} // namespace

extern "C" int kyp_chr_to_utf8(int charset, const char* src, int len, char* out, uint32_t* size)
{
    if (charset != KYP_CHARSET_CP1250)
        return KYP_ERR_CHARSET;
    if (!src || !out || !size)
        return KYP_ERR_INVALID_ARG;
    return ToUtf8(From1250(src, Len(src, len)), out, size);
}

extern "C" int kyp_chr_from_utf8(int charset, const char* src, int len, char* out, uint32_t* size)
{
    if (charset != KYP_CHARSET_CP1250)
        return KYP_ERR_CHARSET;
    if (!src || !out || !size)
        return KYP_ERR_INVALID_ARG;
    std::u32string cps;
    if (!DecodeUtf8(src, Len(src, len), cps))
        return KYP_ERR_CHARSET;
    return To1250(cps, out, size);
}

extern "C" int kyp_chr_unicode_to_utf8(const char16_t* src, int len, char* out, uint32_t* size)
{
    if (!src || !out || !size)
        return KYP_ERR_INVALID_ARG;
    std::u32string cps;
    if (!DecodeUtf16(src, Len(src, len), cps))
        return KYP_ERR_CHARSET;
    return ToUtf8(cps, out, size);
}

extern "C" int kyp_chr_utf8_to_unicode(const char* src, int len, char16_t* out, uint32_t* size)
{
    if (!src || !out || !size)
        return KYP_ERR_INVALID_ARG;
    std::u32string cps;
    if (!DecodeUtf8(src, Len(src, len), cps))
        return KYP_ERR_CHARSET;
    return ToUtf16(cps, out, size);
}

extern "C" int kyp_chr_to_unicode(int charset, const char* src, int len, char16_t* out, uint32_t* size)
{
    if (charset != KYP_CHARSET_CP1250)
        return KYP_ERR_CHARSET;
    if (!src || !out || !size)
        return KYP_ERR_INVALID_ARG;
    return ToUtf16(From1250(src, Len(src, len)), out, size);
}

extern "C" int kyp_chr_from_unicode(int charset, const char16_t* src, int len, char* out, uint32_t* size)
{
    if (charset != KYP_CHARSET_CP1250)
        return KYP_ERR_CHARSET;
    if (!src || !out || !size)
        return KYP_ERR_INVALID_ARG;
    std::u32string cps;
    if (!DecodeUtf16(src, Len(src, len), cps))
        return KYP_ERR_CHARSET;
    return To1250(cps, out, size);
}
