// printf-style formatting of the program's texts, as the Windows wide-text
// printf does it: %s (also %ls, %S, %hs, %ws) takes a text, %d %i %u %x %X
// %o take numbers of 32 bits unless the length says h, hh, ll or I64, %c a
// character, %e %f %g %a a floating-point number, %p a pointer-sized
// number; flags, width and precision (also *) as in printf. An argument of
// the wrong kind for its conversion prints nothing; a missing one prints as 0
// or the empty text.
#pragma once

#include "core/ResString.h"

#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <initializer_list>

class FormatArg {
public:
    template <std::integral T>
    FormatArg(T v) : m_kind(Kind::Int), m_int(static_cast<uint64_t>(static_cast<int64_t>(v)))
    {
        if constexpr (std::is_unsigned_v<T>)
            m_int = static_cast<uint64_t>(v);
    }
    FormatArg(double v) : m_kind(Kind::Float), m_float(v) {}
    FormatArg(const QString& s) : m_kind(Kind::Text), m_text(s) {}
    FormatArg(QStringView s) : m_kind(Kind::Text), m_text(s.toString()) {}
    FormatArg(const char16_t* s) : m_kind(Kind::Text), m_text(s ? QString::fromUtf16(s) : QString()) {}

    enum class Kind { Int, Float, Text };
    Kind GetKind() const { return m_kind; }
    uint64_t GetInt() const { return m_int; }  // two's complement bits of a signed value
    double GetFloat() const { return m_float; }
    const QString& GetText() const { return m_text; }

private:
    Kind m_kind;
    uint64_t m_int = 0;
    double m_float = 0;
    QString m_text;
};

QString FormatString(QStringView format, std::initializer_list<FormatArg> args);

template <class... Args>
QString FormatText(QStringView format, const Args&... args)
{
    return FormatString(format, {FormatArg(args)...});
}

// Formats the text of a string-table number.
template <class... Args>
QString FormatRes(uint32_t id, const Args&... args)
{
    return FormatString(GetResString(id), {FormatArg(args)...});
}
