/*
 * Converts text between UTF-16, Windows-1250 and UTF-8 on demand, tests its characters, and builds
 * messages from formatted arguments. A CStrConv borrows its source, which must outlive it, and
 * converts when a getter first needs another form; the result is kept in kyp memory that the
 * object frees. CStrDup instead returns blocks that the caller must free. The Format functions
 * pass their argument through a CStrConv to reach UTF-16, then show the finished text or just
 * return it.
 */
#include "core/StrConv.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/RovException.h"
#include "core/StrLoader.h"

#include "kyp/chr.h"
#include "kyp/mem.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

int Length(const char16_t* s)
{
    return s ? static_cast<int>(std::char_traits<char16_t>::length(s)) : 0;
}

int Length(const char* s)
{
    return s ? static_cast<int>(std::strlen(s)) : 0;
}

// A zeroed block of n units in kyp memory; out of memory is reported and gives null.
template <class T>
T* NewUnits(size_t n)
{
    auto* p = static_cast<T*>(kyp_rel_new_mem(n * sizeof(T)));
    if (!p)
        ThrowMemoryException();
    return p;
}

// Runs a kyp converter into a new block of capacity + 1 units and terminates
// the result; null when the block cannot be had or the conversion fails.
template <class T, class F>
T* Convert(size_t capacity, F&& convert)
{
    T* out = NewUnits<T>(capacity + 1);
    if (!out)
        return nullptr;
    // The converter takes the capacity through size and returns the units written there. The extra
    // unit allocated above leaves room for the terminator even when the capacity is used up.
    auto size = static_cast<uint32_t>(capacity);
    if (convert(out, &size) != 0 || size > capacity) {
        kyp_rel_free(out);
        return nullptr;
    }
    out[size] = 0;
    return out;
}

} // namespace

// A negative length means measuring up to the terminator; a null pointer gives length 0 whatever
// was passed.
CStrConv::CStrConv(const char16_t* wide, int length)
    : m_wideSrc(wide), m_length(length < 0 ? Length(wide) : wide ? length : 0)
{
}

// Points into the QString's own buffer, so that string must neither change nor go away while this
// object is in use.
CStrConv::CStrConv(const QString& wide, int length)
    : CStrConv(reinterpret_cast<const char16_t*>(wide.utf16()), length)
{
}

CStrConv::CStrConv(const char* ansi, int length) : m_ansiSrc(ansi), m_length(length < 0 ? Length(ansi) : ansi ? length : 0)
{
}

// Takes several forms of the same text. The length comes from the first one present, in the order
// wide, ansi, utf8.
CStrConv::CStrConv(const char16_t* wide, const char* ansi, const char* utf8)
    : m_wideSrc(wide), m_ansiSrc(ansi), m_utf8(utf8), m_length(wide ? Length(wide) : ansi ? Length(ansi) : Length(utf8))
{
}

CStrConv CStrConv::FromUtf8(const char* utf8, int length)
{
    CStrConv c;
    c.m_utf8 = utf8;
    c.m_length = length < 0 ? Length(utf8) : utf8 ? length : 0;
    return c;
}

// Takes over the converted blocks and clears them in the other object, so that each is freed once.
// The borrowed sources are just copied.
CStrConv::CStrConv(CStrConv&& other) noexcept
    : m_wideSrc(other.m_wideSrc), m_ansiSrc(other.m_ansiSrc), m_wide(other.m_wide), m_ansi(other.m_ansi),
      m_utf8(other.m_utf8), m_utf8Owned(other.m_utf8Owned), m_length(other.m_length)
{
    other.m_wide = nullptr;
    other.m_ansi = nullptr;
    other.m_utf8 = nullptr;
    other.m_utf8Owned = false;
}

CStrConv::~CStrConv()
{
    kyp_rel_free(m_wide);
    kyp_rel_free(m_ansi);
    // m_utf8 may be the caller's pointer; it is freed only if GetUtf8 made it.
    if (m_utf8Owned)
        kyp_rel_free(const_cast<char*>(m_utf8));
}

// The pointer belongs to this object or to its source and must not be freed by the caller. If a
// conversion fails the result is null, nothing is cached, and the next call tries again.
const char* CStrConv::GetAnsi()
{
    if (m_ansi)
        return m_ansi;
    if (m_ansiSrc)
        return m_ansiSrc;
    if (m_wideSrc) {
        // One byte per UTF-16 unit is enough room, since Windows-1250 is a single-byte code page.
        m_ansi = Convert<char>(static_cast<size_t>(m_length), [&](char* out, uint32_t* size) {
            return kyp_chr_from_unicode(KYP_CHARSET_CP1250, m_wideSrc, m_length, out, size);
        });
    } else if (m_utf8) {
        int bytes = Length(m_utf8);
        m_ansi = Convert<char>(static_cast<size_t>(bytes), [&](char* out, uint32_t* size) {
            return kyp_chr_from_utf8(KYP_CHARSET_CP1250, m_utf8, bytes, out, size);
        });
    }
    return m_ansi;
}

const char16_t* CStrConv::GetWide()
{
    if (m_wide)
        return m_wide;
    if (m_wideSrc)
        return m_wideSrc;
    if (m_ansiSrc) {
        m_wide = Convert<char16_t>(static_cast<size_t>(m_length), [&](char16_t* out, uint32_t* size) {
            return kyp_chr_to_unicode(KYP_CHARSET_CP1250, m_ansiSrc, m_length, out, size);
        });
    } else if (m_utf8) {
        // The byte count is enough room: a UTF-8 character of one to three bytes gives one unit,
        // one of four bytes gives two.
        int bytes = Length(m_utf8);
        m_wide = Convert<char16_t>(static_cast<size_t>(bytes), [&](char16_t* out, uint32_t* size) {
            return kyp_chr_utf8_to_unicode(m_utf8, bytes, out, size);
        });
    }
    return m_wide;
}

const char* CStrConv::GetUtf8()
{
    if (m_utf8)
        return m_utf8;
    char* made = nullptr;
    if (m_ansiSrc) {
        int n = Length(m_ansiSrc);
        // No character needs more than 4 bytes in UTF-8, so 3 source characters get room for 12
        // bytes.
        made = Convert<char>(4 * static_cast<size_t>(n), [&](char* out, uint32_t* size) {
            return kyp_chr_to_utf8(KYP_CHARSET_CP1250, m_ansiSrc, n, out, size);
        });
    } else if (m_wideSrc) {
        int n = Length(m_wideSrc);
        made = Convert<char>(4 * static_cast<size_t>(n), [&](char* out, uint32_t* size) {
            return kyp_chr_unicode_to_utf8(m_wideSrc, n, out, size);
        });
    }
    if (made) {
        m_utf8 = made;
        m_utf8Owned = true;
    }
    return made;
}

// Runs the test on each unit of the ANSI source, or else of the wide one, and stops at the first
// failure. An empty source passes; an object that has neither, such as one from FromUtf8, fails.
template <class F>
bool CStrConv::TestChars(F&& test) const
{
    if (m_ansiSrc) {
        for (int i = 0; i < m_length; ++i)
            if (!test(static_cast<char32_t>(static_cast<unsigned char>(m_ansiSrc[i]))))
                return false;
        return true;
    }
    if (m_wideSrc) {
        for (int i = 0; i < m_length; ++i)
            if (!test(static_cast<char32_t>(m_wideSrc[i])))
                return false;
        return true;
    }
    return false;
}

bool CStrConv::IsAscii() const
{
    return TestChars([](char32_t c) { return c < 0x80; });
}

bool CStrConv::IsPrintable() const
{
    static constexpr std::string_view kAllowed = " ()+,-./:=?";
    return TestChars([](char32_t c) {
        // The range check must precede the cast to char: U+012B would otherwise shrink to 0x2B and
        // pass as a plus sign.
        return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')
               || (c < 0x80 && kAllowed.find(static_cast<char>(c)) != std::string_view::npos);
    });
}

bool CStrConv::IsDottedNumber() const
{
    int dots = 0;
    int index = 0;
    bool edgeDot = false;
    // The lambda counts positions itself because TestChars passes characters without an index. So
    // 1.2.840 passes, while 12 has no dot and .5 has one at the edge.
    bool ok = TestChars([&](char32_t c) {
        if (c == U'.') {
            ++dots;
            edgeDot = edgeDot || index == 0 || index == m_length - 1;
        }
        ++index;
        return c == U'.' || (c >= U'0' && c <= U'9');
    });
    return ok && dots > 0 && !edgeDot;
}

bool CStrConv::IsIpAddress() const
{
    // Copied because the source need not be terminated at m_length, whereas inet_addr needs a
    // terminated string. A character outside ASCII ends the copy and gives false.
    std::string text;
    if (!TestChars([&](char32_t c) {
            text += static_cast<char>(c);
            return c < 0x80;
        }))
        return false;
    return inet_addr(text.c_str()) != INADDR_NONE;
}

// The caller owns the result and releases it with kyp_rel_free. Null means no source, no memory or
// a failed conversion.
char16_t* CStrDup::DupWide() const
{
    if (m_wide) {
        int n = Length(m_wide);
        char16_t* copy = NewUnits<char16_t>(static_cast<size_t>(n) + 1);
        // Copies the characters alone; the terminator is the last unit of the zeroed block.
        if (copy)
            std::memcpy(copy, m_wide, static_cast<size_t>(n) * 2);
        return copy;
    }
    if (!m_ansi)
        return nullptr;
    int n = Length(m_ansi);
    return Convert<char16_t>(static_cast<size_t>(n), [&](char16_t* out, uint32_t* size) {
        return kyp_chr_to_unicode(KYP_CHARSET_CP1250, m_ansi, n, out, size);
    });
}

char* CStrDup::DupAnsi() const
{
    if (m_ansi) {
        char* copy = kyp_rel_strdup(m_ansi);
        if (!copy)
            ThrowMemoryException();
        return copy;
    }
    if (!m_wide)
        return nullptr;
    int n = Length(m_wide);
    return Convert<char>(static_cast<size_t>(n), [&](char* out, uint32_t* size) {
        return kyp_chr_from_unicode(KYP_CHARSET_CP1250, m_wide, n, out, size);
    });
}

CYesNoString::CYesNoString(bool value, bool leadingBlank, bool trailingBlank)
{
    if (leadingBlank)
        append(u' ');
    append(value ? CStrLoader::Instance().GetYes() : CStrLoader::Instance().GetNo());
    if (trailingBlank)
        append(u' ');
}

namespace {

// Returns 1 without showing anything when buildOnly is set, which equals IDOK. A null or
// unconvertible argument is formatted as an empty string. conv must live until fromUtf16 has
// copied the text.
int ShowFormatted(const QString& format, int32_t number, const char* ansi, QString& result, bool buildOnly)
{
    CStrConv conv(ansi);
    const char16_t* wide = ansi ? conv.GetWide() : nullptr;
    result = FormatText(format, number, wide ? QString::fromUtf16(wide) : QString());
    return buildOnly ? 1 : AfxMessageBox(result, MB_OK);
}

} // namespace

int FormatAnsiArg(const QString& format, int32_t number, const char* ansi, QString& result, bool buildOnly)
{
    return ShowFormatted(format, number, ansi, result, buildOnly);
}

int FormatResAnsiArg(uint32_t formatId, int32_t number, const char* ansi, QString& result, bool buildOnly)
{
    return ShowFormatted(GetResString(formatId), number, ansi, result, buildOnly);
}

int FormatUtf8Arg(const QString& format, int32_t number, const char* utf8, QString& result, bool buildOnly)
{
    // Has to stay a named local: the ANSI text passed on belongs to it. The argument thus goes
    // through Windows-1250 before ShowFormatted widens it.
    CStrConv conv = CStrConv::FromUtf8(utf8);
    return ShowFormatted(format, number, utf8 ? conv.GetAnsi() : nullptr, result, buildOnly);
}

int FormatResUtf8Arg(uint32_t formatId, int32_t number, const char* utf8, QString& result, bool buildOnly)
{
    return FormatUtf8Arg(GetResString(formatId), number, utf8, result, buildOnly);
}
