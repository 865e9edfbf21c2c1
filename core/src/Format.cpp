/*
 * Expands a printf-style format over a list of typed arguments. Reader walks the format once:
 * plain characters are copied, and at each percent sign ParseSpec fills a Spec that Convert turns
 * into text. Text and characters are padded with Qt strings, numbers go through snprintf. One
 * cursor serves all arguments, including those taken by '*', so they are used strictly in order.
 * The kind of each argument is checked before its value is read.
 */
#include "core/Format.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    int bits = 32;  // width of an integer argument
    char conv = 0;
};

class Reader {
public:
    Reader(QStringView fmt, std::initializer_list<FormatArg> args) : fmt_(fmt), args_(args.begin(), args.end()) {}

    QString Run()
    {
        QString out;
        while (pos_ < fmt_.size()) {
            QChar c = fmt_[pos_++];
            // A percent sign at the very end has nothing to introduce and is copied as it is.
            if (c != u'%' || pos_ >= fmt_.size()) {
                out += c;
                continue;
            }
            qsizetype start = pos_ - 1;
            Spec spec;
            if (!ParseSpec(spec))
                out += fmt_.mid(start, pos_ - start);
            else
                out += Convert(spec);
        }
        return out;
    }

private:
    QChar Peek() const { return pos_ < fmt_.size() ? fmt_[pos_] : QChar(); }
    bool Take(QStringView s)
    {
        if (fmt_.mid(pos_).startsWith(s)) {
            pos_ += s.size();
            return true;
        }
        return false;
    }
    const FormatArg* Next() { return next_ < args_.size() ? &args_[next_++] : nullptr; }
    int NextInt()
    {
        const FormatArg* a = Next();
        return a && a->GetKind() == FormatArg::Kind::Int ? static_cast<int>(static_cast<int32_t>(a->GetInt())) : 0;
    }
    int Number()
    {
        // A '*' takes the next argument even when it is no integer, and then counts as 0. Without
        // digits the result is also 0, so "%.f" means precision 0.
        if (Peek() == u'*') {
            ++pos_;
            return NextInt();
        }
        int n = 0;
        // isDigit also accepts digits of other scripts, whose codes would break the subtraction of
        // '0', hence the ASCII limit.
        while (Peek().isDigit() && Peek().unicode() < 0x80)
            n = n * 10 + (fmt_[pos_++].unicode() - u'0');
        return n;
    }

    bool ParseSpec(Spec& spec)
    {
        while (QStringView(u"-+ #0").contains(Peek()) && !Peek().isNull())
            spec.flags += static_cast<char>(fmt_[pos_++].unicode());
        if (Peek() == u'*' || (Peek().isDigit() && Peek().unicode() < 0x80)) {
            spec.width = Number();
            // A negative width from '*' means left alignment: -8 becomes the flag '-' and width 8.
            // A negative precision needs no such step, as later checks treat it as absent.
            if (spec.width < 0) {
                spec.flags += '-';
                spec.width = -spec.width;
            }
        }
        if (Peek() == u'.') {
            ++pos_;
            spec.precision = Number();
        }
        // Longer prefixes must be tried before the shorter ones they begin with. If "l" came
        // before "ll", "%lld" would leave an "l" as the conversion and fail.
        if (Take(u"I64") || Take(u"ll") || Take(u"j") || Take(u"z") || Take(u"t") || Take(u"L"))
            spec.bits = 64;
        else if (Take(u"hh"))
            spec.bits = 8;
        else if (Take(u"h"))
            spec.bits = 16;
        else if (Take(u"I32") || Take(u"l") || Take(u"w") || Take(u"I"))
            spec.bits = 32;
        if (pos_ >= fmt_.size())
            return false;
        QChar c = fmt_[pos_++];
        if (c.unicode() >= 0x80 || !QStringView(u"diouxXcCsSeEfFgGaApn%").contains(c))
            return false;
        spec.conv = static_cast<char>(c.unicode());
        return true;
    }

    static QString Pad(QString s, const Spec& spec)
    {
        // Fills with spaces only, so the '0' flag has no effect here. The width counts UTF-16
        // units: "abc" with width 6 gets three spaces.
        if (spec.width > s.size()) {
            QString fill(spec.width - s.size(), u' ');
            s = spec.flags.find('-') != std::string::npos ? s + fill : fill + s;
        }
        return s;
    }

    // Formats with the C library's printf for the number conversions.
    static QString Printf(const Spec& spec, const char* length, auto value)
    {
        std::string f = "%" + spec.flags;
        if (spec.width >= 0)
            f += std::to_string(spec.width);
        if (spec.precision >= 0)
            f += "." + std::to_string(spec.precision);
        f += length;
        f += spec.conv;
        // The first call only measures; the second writes into a buffer with one byte more for the
        // terminator. A length of 0 is legitimate, as when 0 is printed with precision 0.
        int n = std::snprintf(nullptr, 0, f.c_str(), value);
        if (n <= 0)
            return QString();
        std::vector<char> buf(static_cast<size_t>(n) + 1);
        std::snprintf(buf.data(), buf.size(), f.c_str(), value);
        return QString::fromLatin1(buf.data(), n);
    }

    QString Convert(Spec spec)
    {
        switch (spec.conv) {
        case '%':
            return QStringLiteral("%");
        case 'n':
            return QString();
        case 's':
        case 'S': {
            const FormatArg* a = Next();
            QString s = a && a->GetKind() == FormatArg::Kind::Text ? a->GetText() : QString();
            if (spec.precision >= 0 && spec.precision < s.size())
                s.truncate(spec.precision);
            return Pad(s, spec);
        }
        case 'c':
        case 'C': {
            const FormatArg* a = Next();
            QString s;
            if (a && a->GetKind() == FormatArg::Kind::Int)
                s = QChar(static_cast<char16_t>(a->GetInt()));
            else if (a && a->GetKind() == FormatArg::Kind::Text)
                s = a->GetText().left(1);
            return Pad(s, spec);
        }
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': {
            const FormatArg* a = Next();
            if (!a || a->GetKind() == FormatArg::Kind::Text)
                return Pad(QString(), spec);
            double v = a->GetKind() == FormatArg::Kind::Float ? a->GetFloat()
                                                              : static_cast<double>(static_cast<int64_t>(a->GetInt()));
            return Printf(spec, "", v);
        }
        default:
            break;
        }
        // Integers: d i o u x X p.
        const FormatArg* a = Next();
        // An argument of the wrong kind gives only padding, but a missing one is printed as 0.
        if (a && a->GetKind() != FormatArg::Kind::Int)
            return Pad(QString(), spec);
        uint64_t v = a ? a->GetInt() : 0;
        // Pointers print as 32-bit uppercase hex, with eight digits unless a width or precision is
        // given: 0x1A2B gives 00001A2B.
        if (spec.conv == 'p') {
            spec.conv = 'X';
            spec.bits = 32;
            if (spec.width < 0 && spec.precision < 0)
                spec.precision = 8;
        }
        // The 64-bit case is left out because shifting a 64-bit value by 64 is undefined.
        if (spec.bits < 64)
            v &= (uint64_t{1} << spec.bits) - 1;
        if (spec.conv == 'd' || spec.conv == 'i') {
            int64_t s = static_cast<int64_t>(v);
            // Restores the sign after the cut. With 16 bits, 0xFFFE has its top bit set, so 65534
            // - 65536 gives -2. The value can then go to printf as "ll" whatever its first width
            // was.
            if (spec.bits < 64 && (v >> (spec.bits - 1)) & 1)
                s = static_cast<int64_t>(v) - (int64_t{1} << spec.bits);
            return Printf(spec, "ll", static_cast<long long>(s));
        }
        return Printf(spec, "ll", static_cast<unsigned long long>(v));
    }

    QStringView fmt_;
    std::vector<FormatArg> args_;
    qsizetype pos_ = 0;
    size_t next_ = 0;
};

} // namespace

QString FormatString(QStringView format, std::initializer_list<FormatArg> args)
{
    return Reader(format, args).Run();
}
