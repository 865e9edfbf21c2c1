// Profile XML fragments of the name records, escaped so that the reader
// gives back exactly what was written.
#pragma once

#include "vocabulary/ProfileRecords.h"

#include <QString>

namespace vocabulary {

// Character data: markup characters, carriage returns and leading white
// space (which the reader would skip) become references.
QString EscapeXmlText(const QString& text);
// An attribute value in double quotes: markup characters, quotes, tabs and
// line breaks become references.
QString EscapeXmlAttribute(const QString& value);

// One element each, indented by depth tabs and ended by a line feed.
QString RdnRuleXml(const CDlgRDN_DATA& rdn, int depth);
QString RdnXml(const CDlgRDNBase_DATA& rdn, int depth);
QString GeneralNameRuleXml(const CExtDlgGN_DATA& gn, int depth);
QString GeneralNameXml(const CExtDlgGNBase_DATA& gn, int depth);

} // namespace vocabulary
