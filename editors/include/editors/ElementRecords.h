// What the element editors and the extension editors show and write of the
// profile element records: list texts, summaries and profile XML fragments.
#pragma once

#include "vocabulary/ProfileRecords.h"

#include <QString>

#include <optional>
#include <vector>

namespace editors {

using vocabulary::CDlgAD_DATA;
using vocabulary::CDlgDP_DATA;
using vocabulary::CDlgRDN_DATA;
using vocabulary::CDlgRDNBase_DATA;
using vocabulary::CDlgSdA_DATA;
using vocabulary::CDlgSecurityCategory_DATA;
using vocabulary::CExtDlgGNBase_DATA;

// The RDN lists the list editors take and give back.
using CDlgRdnList_DATA = std::vector<CDlgRDN_DATA>;
using CDlgRdnBaseList_DATA = std::vector<CDlgRDNBase_DATA>;

// Indentation of the profile XML writers: count tabs.
class CTabString : public QString {
public:
    explicit CTabString(int count) : QString(count, QLatin1Char('\t')) {}
    virtual ~CTabString() = default;
};

// "Ukryte, Edytowalne, Wymagane" of the set flags (only 1 counts as set);
// lockedByRule shows the editable flag as locked.
QString GetFlagsText(const CDlgRDN_DATA& rule, bool lockedByRule);
// "cn=value(charset)": the library's short name of the attribute, or its long name.
QString GetText(const CDlgRDN_DATA& rule);
QString GetText(const CDlgRDNBase_DATA& rdn);

// The accessDescription element, its general name five tabs deep.
bool AppendXml(const CDlgAD_DATA& ad, QString& text);

// The set reasons joined by ","; empty when the reasons part is off.
QString GetReasonsText(const CDlgDP_DATA& dp);
// The distributionPoint element; a part whose flag is off is left out.
bool AppendXml(const CDlgDP_DATA& dp, QString& text);

// The bounds of a category: the date of the date value with the time of day
// of the time value, in the date value's zone.
QDateTime ValidFrom(const CDlgSecurityCategory_DATA& category);
QDateTime ValidTo(const CDlgSecurityCategory_DATA& category);
// The securityCategory element with its bounds in UTC.
bool AppendXml(const CDlgSecurityCategory_DATA& category, QString& text);
// "countryName,organizationName;;Od: ...;Do: ...;Email: ..." (local times).
QString GetText(const CDlgSecurityCategory_DATA& category);

// The attribute as the extension editor's list shows it.
QString GetDisplayText(const CDlgSdA_DATA& sda);
// The charset name of the attribute's value; empty for kinds without one.
QString GetCharsetText(const CDlgSdA_DATA& sda);
// Always "Wymagane, Edytowalne".
QString GetFlagsText(const CDlgSdA_DATA& sda);

// A general name's IP address in its canonical text (dotted quad or IPv6);
// nothing when the text is no address. The same test as the encoder's.
std::optional<QString> CanonicalIpAddress(const QString& text);
// Digits and dots only, at least one dot, none first or last.
bool IsDottedOid(const QString& text);

} // namespace editors
