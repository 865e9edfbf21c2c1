/*
 * Turns the editors' records into text: XML fragments for a profile and short strings for display.
 * The AppendXml overloads add to the end of the caller's string at fixed depths and put plain
 * values through the escaping in Element or RdnLine. Clearance bounds are stored as separate date
 * and time halves, which ValidFrom and ValidTo join before they are formatted. At the end are
 * checks on typed IP addresses and object identifiers.
 */
#include "editors/ElementRecords.h"

#include "XmlLines.h"

#include "vocabulary/IsoTables.h"
#include "vocabulary/ProfileXmlWriter.h"
#include "vocabulary/Tables.h"

#include "core/Format.h"
#include "core/ResString.h"
#include "core/StrConv.h"
#include "kyp/oid.h"
#include "resources/string_ids.h"

#include <arpa/inet.h>

#include <QStringList>
#include <QTimeZone>

namespace editors {

using vocabulary::EscapeXmlAttribute;
using vocabulary::EscapeXmlText;

namespace {

// Escapes the text but inserts the attributes as they are, so callers must escape those and start
// them with a space.
QString Element(int depth, const char* name, const QString& text, const QString& attributes = {})
{
    return CTabString(depth) + QLatin1Char('<') + QLatin1String(name) + attributes + QLatin1Char('>') +
           EscapeXmlText(text) + QLatin1String("</") + QLatin1String(name) + QLatin1String(">\n");
}

QString ShortName(const QString& attributeName)
{
    // The byte array must outlive the lookup, since constData points into it. A name with no short
    // form is returned whole.
    const QByteArray name = attributeName.toUtf8();
    const char* shortName = oid_lname_to_sname(name.constData());
    return shortName ? QString::fromUtf8(shortName) : attributeName;
}

// One RDN line of a profile with the fixed rule attributes the reader skips.
QString RdnLine(int depth, const CDlgRDNBase_DATA& rdn, bool editable)
{
    // The four-argument arg call replaces all markers in one pass, so a name that contains %2
    // stays intact. Editable and hide are opposites: an editable line gets 1 and 0, a fixed one 0
    // and 1.
    const QString attributes = QStringLiteral(" name=\"%1\" charset=\"%2\" label=\"brak\" editable=\"%3\" required=\"1\" hide=\"%4\"")
                                   .arg(EscapeXmlAttribute(rdn.attributeName), EscapeXmlAttribute(rdn.charset),
                                        editable ? QStringLiteral("1") : QStringLiteral("0"),
                                        editable ? QStringLiteral("0") : QStringLiteral("1"));
    return Element(depth, "relativeDistinguishedName", rdn.value, attributes);
}

QDateTime Joined(const QDateTime& date, const QDateTime& time)
{
    // The time half is first moved to the zone of the date half: 14:30 at UTC+2 joined to a UTC
    // date becomes 12:30 UTC. The day comes from the date half alone.
    QDateTime joined = date;
    joined.setTime(time.toTimeZone(date.timeZone()).time());
    return joined;
}

QString LocalText(const QDateTime& value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Kind(const CDlgSdA_DATA& sda)
{
    return sda.attributeName;
}

} // namespace

QString GetFlagsText(const CDlgRDN_DATA& rule, bool lockedByRule)
{
    // Only the value 1 sets a flag. With hidden 0, editable 1 and required 1 the text has two
    // parts, the first worded by lockedByRule.
    QStringList parts;
    if (rule.hidden == 1)
        parts << GetResString(IDS_RDN_FLAG_HIDDEN);
    if (rule.editable == 1)
        parts << GetResString(lockedByRule ? IDS_RDN_FLAG_LOCKED : IDS_RDN_FLAG_EDITABLE);
    if (rule.required == 1)
        parts << GetResString(IDS_RDN_FLAG_REQUIRED);
    return parts.join(QStringLiteral(", "));
}

QString GetText(const CDlgRDN_DATA& rule)
{
    return QStringLiteral("%1=%2(%3)").arg(ShortName(rule.attributeName), rule.defaultValue, rule.charset);
}

QString GetText(const CDlgRDNBase_DATA& rdn)
{
    return QStringLiteral("%1=%2(%3)").arg(ShortName(rdn.attributeName), rdn.value, rdn.charset);
}

bool AppendXml(const CDlgAD_DATA& ad, QString& text)
{
    text += Line(3, QStringLiteral("<accessDescription>"));
    text += Element(4, "accessMethod", ad.accessMethod);
    text += Line(4, QStringLiteral("<accessLocation>"));
    text += vocabulary::GeneralNameXml(ad, 5);
    text += Line(4, QStringLiteral("</accessLocation>"));
    text += Line(3, QStringLiteral("</accessDescription>"));
    return true;
}

QString GetReasonsText(const CDlgDP_DATA& dp)
{
    if (dp.hasReasons == 0)
        return {};
    QStringList names;
    // A mark and its name share an index, so marks 0 and 2 give the first and third names with a
    // bare comma between. The order of kReasons must match that of the marks.
    for (size_t i = 0; i < dp.reasons.size(); ++i)
        if (dp.reasons[i])
            names << QLatin1String(CDlgDP_DATA::kReasons[i]);
    return names.join(QLatin1Char(','));
}

bool AppendXml(const CDlgDP_DATA& dp, QString& text)
{
    text += Line(3, QStringLiteral("<distributionPoint>"));
    // Name, reasons and issuer are independent, and each is left out when its switch is 0. Within
    // the name, kind 0 writes the full form and any other value the relative one.
    if (dp.hasName != 0) {
        const bool full = dp.nameKind == 0;
        text += Line(4, QStringLiteral("<distributionPointName type=\"%1\">")
                            .arg(full ? QStringLiteral("fullName") : QStringLiteral("nameRelativeToCRLIssuer")));
        if (full) {
            text += Line(5, QStringLiteral("<fullName>"));
            for (const CExtDlgGNBase_DATA& gn : dp.fullName)
                text += vocabulary::GeneralNameXml(gn, 6);
            text += Line(5, QStringLiteral("</fullName>"));
        } else {
            text += Line(5, QStringLiteral("<nameRelativeToCRLIssuer>"));
            // False makes these lines fixed and hidden, while the clearance issuer passes true.
            for (const CDlgRDNBase_DATA& rdn : dp.relativeName)
                text += RdnLine(6, rdn, false);
            text += Line(5, QStringLiteral("</nameRelativeToCRLIssuer>"));
        }
        text += Line(4, QStringLiteral("</distributionPointName>"));
    }
    if (dp.hasReasons != 0)
        text += Element(4, "reasons", GetReasonsText(dp));
    if (dp.hasCrlIssuer != 0) {
        text += Line(4, QStringLiteral("<cRLIssuer>"));
        for (const CExtDlgGNBase_DATA& gn : dp.crlIssuer)
            text += vocabulary::GeneralNameXml(gn, 5);
        text += Line(4, QStringLiteral("</cRLIssuer>"));
    }
    text += Line(3, QStringLiteral("</distributionPoint>"));
    return true;
}

QDateTime ValidFrom(const CDlgSecurityCategory_DATA& category)
{
    return Joined(category.validFromDate, category.validFromTime);
}

QDateTime ValidTo(const CDlgSecurityCategory_DATA& category)
{
    return Joined(category.validToDate, category.validToTime);
}

bool AppendXml(const CDlgSecurityCategory_DATA& category, QString& text)
{
    // The quoted Z is literal text and converts nothing, so the bounds must go through toUTC
    // first: 10:00:00 at UTC+1 is written with the ending 090000Z.
    const QString utc = QStringLiteral("yyyyMMddHHmmss'Z'");
    text += Line(5, QStringLiteral("<securityCategory type=\"personalSecurityClearanceEntry\">"));
    text += Line(6, QStringLiteral("<clearanceIssuer>"));
    for (const CDlgRDNBase_DATA& rdn : category.clearanceIssuer)
        text += RdnLine(7, rdn, true);
    text += Line(6, QStringLiteral("</clearanceIssuer>"));
    text += Element(6, "clearanceValidFrom", ValidFrom(category).toUTC().toString(utc));
    text += Element(6, "clearanceValidTo", ValidTo(category).toUTC().toString(utc));
    text += Element(6, "secretOfficeEmail", category.secretOfficeEmail, QStringLiteral(" charset=\"ia5\""));
    text += Line(5, QStringLiteral("</securityCategory>"));
    return true;
}

QString GetText(const CDlgSecurityCategory_DATA& category)
{
    QStringList names;
    for (const CDlgRDNBase_DATA& rdn : category.clearanceIssuer)
        names << rdn.attributeName;
    QString text = names.join(QLatin1Char(','));
    // The semicolon closes the issuer names and is left out when there are none; the e-mail part
    // likewise appears only when filled.
    if (!names.isEmpty())
        text += QLatin1Char(';');
    text += GetResString(IDS_SECCAT_FROM) + LocalText(ValidFrom(category));
    text += GetResString(IDS_SECCAT_TO) + LocalText(ValidTo(category));
    if (!category.secretOfficeEmail.isEmpty())
        text += GetResString(IDS_SECCAT_EMAIL) + category.secretOfficeEmail;
    return text;
}

QString GetDisplayText(const CDlgSdA_DATA& sda)
{
    // The attribute name decides which fields count; the rest of the record is ignored, and an
    // unknown name gives an empty text.
    const QString k = Kind(sda);
    if (k == QLatin1String("title") || k == QLatin1String("placeOfBirth"))
        return QStringLiteral("%1 (%2)").arg(sda.value, sda.charset);
    if (k == QLatin1String("email") || k == QLatin1String("serialNumber"))
        return sda.value;
    if (k == QLatin1String("countryOfCitizenship") || k == QLatin1String("countryOfResidence"))
        return QStringLiteral("%1 (%2)").arg(sda.country, vocabulary::g_RovIsoCountry.GetNameByAlpha2(sda.country));
    if (k == QLatin1String("gender")) {
        // Only 70 and 77 reach the table; another code, such as 0, shows the no-default text.
        if (sda.genderCode != 70 && sda.genderCode != 77)
            return GetResString(IDS_SDA_NO_DEFAULT_GENDER);
        return vocabulary::g_RovSDASex.GetName(sda.genderCode);
    }
    if (k == QLatin1String("dateOfBirth"))
        return sda.dateOfBirth.isValid() ? sda.dateOfBirth.toString(QStringLiteral("yyyy.MM.dd"))
                                         : GetResString(IDS_SDA_DATE_NOT_SET);
    if (k == QLatin1String("role") || k == QLatin1String("clearance"))
        return sda.GetValueText();
    return {};
}

QString GetCharsetText(const CDlgSdA_DATA& sda)
{
    const QString k = Kind(sda);
    if (k == QLatin1String("title") || k == QLatin1String("placeOfBirth"))
        return sda.charset;
    // These kinds have a fixed charset from a table, so the record's own charset field is not
    // read. Role, clearance and dateOfBirth fall through to an empty text.
    if (k == QLatin1String("gender") || k == QLatin1String("countryOfCitizenship") ||
        k == QLatin1String("countryOfResidence"))
        return vocabulary::g_RovSDACharset.GetName(2);
    if (k == QLatin1String("email"))
        return vocabulary::g_RovX509Charset.GetName(3);
    if (k == QLatin1String("serialNumber"))
        return vocabulary::g_RovX509Charset.GetName(2);
    return {};
}

QString GetFlagsText(const CDlgSdA_DATA&)
{
    return GetResString(IDS_SDA_FLAGS);
}

std::optional<QString> CanonicalIpAddress(const QString& text)
{
    // Non-ASCII input is turned away first, because toLatin1 cannot represent every character and
    // would alter the text.
    if (text.isEmpty() || !CStrConv(text).IsAscii())
        return std::nullopt;
    const QByteArray latin = text.toLatin1();
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    // IPv4 is tried before IPv6, and both buffers are sized for the longer form. Parsing and
    // printing again gives one spelling per address: 0:0:0:0:0:0:0:1 becomes ::1. Text that fits
    // neither family gives nullopt.
    for (int family : {AF_INET, AF_INET6}) {
        if (inet_pton(family, latin.constData(), bytes) == 1 && inet_ntop(family, bytes, out, sizeof out))
            return QString::fromLatin1(out);
    }
    return std::nullopt;
}

bool IsDottedOid(const QString& text)
{
    return CStrConv(text).IsDottedNumber();
}

} // namespace editors
