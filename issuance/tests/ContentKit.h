// The request content of the demo server's policy 2 with the subject the
// operator would enter on the content page, for the runs' tests.
#pragma once

#include "core/StrReplacer.h"
#include "session/RovDoc.h"
#include "vocabulary/IdReqInterface.h"

#include <QString>

#include <utility>

namespace issuance_test {

// Fills the builder; the error text, empty when the content checked.
inline QString FillDemoContent(vocabulary::IdReqInterface& builder, CRovDoc* doc)
{
    builder.m_pDoc = doc;
    builder.m_iPolicyId = 2;
    if (!builder.LoadPolicyXml())
        return builder.GetLastError().isEmpty() ? QStringLiteral("no policy") : builder.GetLastError();
    bool allValid = false;
    CStrReplacer tags;
    builder.AddSubjectAltNamesAndCheck(tags, allValid);
    for (const auto& [name, value] : {std::pair{"commonName", "Jan Kowalski"}, std::pair{"countryName", "PL"}}) {
        vocabulary::CDlgRDN_DATA rdn;
        rdn.label = QString::fromUtf8(name);
        rdn.attributeName = QString::fromUtf8(name);
        rdn.defaultValue = QString::fromUtf8(value);
        rdn.charset = QStringLiteral("utf8");
        rdn.editable = 1;
        builder.m_items.insert(builder.m_items.begin(), vocabulary::ReqItem{-1, rdn});
    }
    QString text, message;
    int row = 0;
    return builder.CheckItems(text, row, message, true) ? QString() : message;
}

} // namespace issuance_test
