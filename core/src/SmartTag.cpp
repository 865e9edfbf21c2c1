/*
 * Keeps named tag values, optionally escaped for RTF, and hands them out by iteration or by export
 * to a CStrReplacer. Each entry holds two texts: the one to output and the one originally given,
 * so that copying to another object can apply that object's own escaping. The first value set for
 * a name stays until RemoveAll, which also wipes the texts and ends an iteration. ResetIterator
 * must come before GetNextTag.
 */
#include "core/SmartTag.h"

#include "core/Format.h"
#include "core/StrReplacer.h"
#include "SecureString.h"

#include "kyp/chr.h"

#include <QHash>

namespace {

// Windows-1250 bytes above ASCII by the character they stand for.
const QHash<char16_t, uint8_t>& Cp1250High()
{
    static const QHash<char16_t, uint8_t> table = [] {
        QHash<char16_t, uint8_t> t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = static_cast<char>(b);
            char16_t c = 0;
            uint32_t size = 1;
            if (kyp_chr_to_unicode(KYP_CHARSET_CP1250, &byte, 1, &c, &size) == 0 && size == 1)
                t.insert(c, static_cast<uint8_t>(b));
        }
        return t;
    }();
    return table;
}

} // namespace

QString EscapeRtf(QStringView text)
{
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    const QHash<char16_t, uint8_t>& high = Cp1250High();
    QString out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += qc;
        } else if (c < 0x80) {
            out += qc;
        } else if (auto it = high.constFind(c); it != high.constEnd()) {
            // A character with a Windows-1250 byte becomes two hex digits: U+0161 is 0x9A there,
            // so the nibbles 9 and a give \'9a.
            out += u"\\'";
            out += kHex[*it >> 4];
            out += kHex[*it & 0xF];
        } else {
            // RTF takes the unit as a signed 16-bit number; "?" for readers without Unicode.
            out += u"\\u";
            out += QString::number(static_cast<int16_t>(c));
            out += u'?';
        }
    }
    return out;
}

CSmartTag::~CSmartTag()
{
    RemoveAll();
}

// Returns false and changes nothing if the name exists. Escaping is decided here, by the setting
// at the time of the call.
bool CSmartTag::SetTag(const QString& name, const QString& value)
{
    if (m_tags.count(name))
        return false;
    m_tags.emplace(name, Entry{m_rtfEscape ? EscapeRtf(value) : value, value});
    return true;
}

bool CSmartTag::SetTagOwned(QString name, const QString& value)
{
    return SetTag(name, value);
}

void CSmartTag::RemoveAll()
{
    // Without escaping, value and given share one text. Wiping the first merely releases it; the
    // second can then overwrite it, provided nobody else holds it. m_current may share it too, and
    // is therefore wiped last.
    for (auto& [name, entry] : m_tags) {
        WipeString(entry.value);
        WipeString(entry.given);
    }
    m_tags.clear();
    WipeString(m_current.value);
    m_current.name.clear();
    m_iterating = false;
}

void CSmartTag::ResetIterator()
{
    m_next = m_tags.cbegin();
    m_iterating = true;
}

// The returned pointer refers to m_current, which the next call overwrites. After the end it gives
// null until ResetIterator is called again.
const CSmartTag::Tag* CSmartTag::GetNextTag()
{
    if (!m_iterating || m_next == m_tags.cend()) {
        m_iterating = false;
        return nullptr;
    }
    m_current.name = m_next->first;
    m_current.value = m_next->second.value;
    ++m_next;
    return &m_current;
}

bool CSmartTag::ExportTo(CStrReplacer& replacer) const
{
    return ExportToPrefixed(QString(), replacer);
}

bool CSmartTag::ExportToPrefixed(const QString& prefix, CStrReplacer& replacer) const
{
    ForEach([&](const QString& name, const QString& value) { replacer.Add(prefix + name, value); });
    return true;
}

bool CSmartTag::CopyFrom(const CSmartTag& other)
{
    // Passes the text as given, not the escaped one, which would otherwise be escaped twice. Names
    // already present here keep their values.
    for (const auto& [name, entry] : other.m_tags)
        SetTag(name, entry.given);
    return true;
}

void CSmartTag::SetTokenValidityTags(const QDate& validFrom, const QDate& validTo)
{
    // For 5 March 2031 the day form is 05.03.2031 and the month form 03/2031.
    auto dayForm = [](const QDate& d) { return FormatText(u"%02d.%02d.%04d", d.day(), d.month(), d.year()); };
    auto monthForm = [](const QDate& d) { return FormatText(u"%02d/%04d", d.month(), d.year()); };
    SetTag(QStringLiteral("$(TokenValidFrom)"), dayForm(validFrom));
    SetTag(QStringLiteral("$(TokenValidTo)"), dayForm(validTo));
    SetTag(QStringLiteral("$(TokenValidFromMR)"), monthForm(validFrom));
    SetTag(QStringLiteral("$(TokenValidToMR)"), monthForm(validTo));
}
