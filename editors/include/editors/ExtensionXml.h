// The profile XML elements of the extensions the profile editor edits. Each
// extension element is indented by two tabs and carries the placeholder
// critical="%d", which the extensions page replaces by the row's flag.
// Entered texts are escaped, so the profile reader reads back what was written.
#pragma once

#include "vocabulary/ProfileRecords.h"

#include <QString>

#include <vector>

namespace editors {

// One general name at depth tabs: the plain form, or (plain false) the rule
// form with the fixed rule attributes that the subject directory attributes write.
QString GeneralNameElement(const vocabulary::CExtDlgGNBase_DATA& gn, int depth, bool plain = true);

QString AccessDescriptionXml(const vocabulary::CDlgAD_DATA& ad);
// element: "authorityInfoAccess" or "subjectInfoAccess".
QString AccessInfoXml(const char* element, const std::vector<vocabulary::CDlgAD_DATA>& items);

// The set reasons of a distribution point ("" when it carries none), joined by ",".
QString ReasonsText(const vocabulary::CDlgDP_DATA& dp);
QString DistributionPointXml(const vocabulary::CDlgDP_DATA& dp);
// element: "cRLDistributionPoints" or "freshestCRL".
QString DistributionPointsXml(const char* element, const std::vector<vocabulary::CDlgDP_DATA>& points);

QString IdpReasonsText(const vocabulary::CExtDlgIDP_DATA& idp);
QString IdpOptionsText(const vocabulary::CExtDlgIDP_DATA& idp);
QString IdpXml(const vocabulary::CExtDlgIDP_DATA& idp);

// Empty for a qualifier of an unknown kind.
QString PolicyQualifierXml(const vocabulary::CExtDlgCPQU_DATA& q);
QString PolicyInformationXml(const vocabulary::CExtDlgCPPI_DATA& pi);
QString CertificatePoliciesXml(const std::vector<vocabulary::CExtDlgCPPI_DATA>& policies);

// The value elements; valid tells whether the content is complete.
QString AkiXml(const vocabulary::CExtDlgAKI_DATA& r, bool& valid);
QString BcXml(const vocabulary::CExtDlgBC_DATA& r);
QString HicXml(const vocabulary::CExtDlgHIC_DATA& r);
QString KuXml(const vocabulary::CExtDlgKU_DATA& r, bool& valid);
// Empty (and valid false) for a hexadecimal identifier without digits.
QString SkiXml(const vocabulary::CExtDlgSKI_DATA& r, bool removeLineEnds, bool& valid);
// The purposes as written: the names joined by ",", a purpose of the user
// as its name, "=" and its identifier.
QString EkuXml(const QString& purposes);
// The selected entries of the record, "Name(1.2.3)" written as "Name=1.2.3".
QString EkuPurposesText(const vocabulary::CExtDlgEKU_DATA& r);
QString DerXml(const vocabulary::CExtDlgDER_DATA& r);

QString QcStatementsXml(const std::vector<vocabulary::CDlgQcS_DATA>& statements);
QString SecurityCategoryXml(const vocabulary::CDlgSecurityCategory_DATA& c);
QString SubjectDirectoryAttributesXml(const std::vector<vocabulary::CDlgSdA_DATA>& attributes);

}  // namespace editors
