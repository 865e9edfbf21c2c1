// Text at the borders of the program: wide (UTF-16) text inside, 8-bit text
// in the system's code page (Windows-1250) and UTF-8 outside.
#pragma once

#include <QString>

#include <cstdint>

// Takes one of wide, 8-bit or UTF-8 text and hands out the other forms. A
// form is made on its first request with the converters of kyp and kept in
// kyp memory until the converter is destroyed; null when there is no source
// or the conversion fails. The sources are not copied and must outlive the
// converter.
class CStrConv {
public:
    // Length -1: the whole terminated text. The length bounds the
    // conversions between wide and 8-bit text; every conversion to or from
    // UTF-8 takes the whole terminated text.
    explicit CStrConv(const char16_t* wide, int length = -1);
    explicit CStrConv(const QString& wide, int length = -1);
    CStrConv(QString&&, int = -1) = delete;  // would leave the converter over a dead text
    explicit CStrConv(const char* ansi, int length = -1);
    // Any of the three may be null; the length is that of the first text given.
    CStrConv(const char16_t* wide, const char* ansi, const char* utf8);
    static CStrConv FromUtf8(const char* utf8, int length = -1);

    CStrConv(CStrConv&& other) noexcept;
    CStrConv(const CStrConv&) = delete;
    CStrConv& operator=(const CStrConv&) = delete;
    CStrConv& operator=(CStrConv&&) = delete;
    virtual ~CStrConv();

    const char* GetAnsi();
    const char16_t* GetWide();
    const char* GetUtf8();

    // Tests of the source (the 8-bit one when given, else the wide one;
    // false without either).
    bool IsAscii() const;
    // Only the ASN.1 printable characters without the apostrophe.
    bool IsPrintable() const;
    // Digits and dots, at least one dot, neither first nor last.
    bool IsDottedNumber() const;
    // An ASCII text that inet_addr accepts, other than 255.255.255.255.
    bool IsIpAddress() const;

private:
    CStrConv() = default;
    template <class F>
    bool TestChars(F&& test) const;

    const char16_t* m_wideSrc = nullptr;
    const char* m_ansiSrc = nullptr;
    char16_t* m_wide = nullptr;
    char* m_ansi = nullptr;
    const char* m_utf8 = nullptr;
    bool m_utf8Owned = false;
    int m_length = 0;
};

// Copies of a text in kyp memory, for a library that takes them over; the
// caller owns each copy and releases it with kyp_rel_free.
class CStrDup {
public:
    explicit CStrDup(const char16_t* wide) : m_wide(wide) {}
    explicit CStrDup(const char* ansi) : m_ansi(ansi) {}
    char16_t* DupWide() const;
    char* DupAnsi() const;

private:
    const char16_t* m_wide = nullptr;
    const char* m_ansi = nullptr;
};

// "Tak" or "Nie", with a blank before and after as asked.
class CYesNoString : public QString {
public:
    CYesNoString(bool value, bool leadingBlank = false, bool trailingBlank = false);
};

// Message formatters: the format gets the number and the text (8-bit or
// UTF-8; UTF-8 goes through the 8-bit code page, so characters it cannot
// hold are lost). With buildOnly the result is only built and 1 returned;
// otherwise it is shown in a message box with an OK button and the box's
// answer returned.
int FormatAnsiArg(const QString& format, int32_t number, const char* ansi, QString& result, bool buildOnly);
int FormatResAnsiArg(uint32_t formatId, int32_t number, const char* ansi, QString& result, bool buildOnly);
int FormatUtf8Arg(const QString& format, int32_t number, const char* utf8, QString& result, bool buildOnly);
int FormatResUtf8Arg(uint32_t formatId, int32_t number, const char* utf8, QString& result, bool buildOnly);
