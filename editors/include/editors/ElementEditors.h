// One call per element editor for the dialogs that open them (profile and
// extension editors, request pages): the editor runs modally on a copy and
// the record takes the result only on OK.
#pragma once

#include "editors/ElementRecords.h"

#include "vocabulary/Tables.h"

#include <array>

class QWidget;

namespace editors {

// required: every value field of the chosen kind must be filled.
bool EditGeneralName(QWidget* parent, CExtDlgGNBase_DATA& name, bool required);
// family 0: authority information access, 1: subject information access.
bool EditAccessDescription(QWidget* parent, CDlgAD_DATA& description, int family);
bool EditDistributionPoint(QWidget* parent, CDlgDP_DATA& point);
bool EditSecurityCategory(QWidget* parent, CDlgSecurityCategory_DATA& category);
// used: the kinds the other attributes of the element hold (may be null).
bool EditSubjectDirectoryAttribute(QWidget* parent, CDlgSdA_DATA& attribute, const vocabulary::PresentKinds* used);
bool EditRdnRule(QWidget* parent, CDlgRDN_DATA& rule);
bool EditRdnRules(QWidget* parent, CDlgRdnList_DATA& rules);
bool EditRdns(QWidget* parent, CDlgRdnBaseList_DATA& rdns, bool valueRequired);
// The request-side values of a clearance attribute: its policy identifier,
// classes and the values of its categories.
bool InputClearance(QWidget* parent, CDlgSdA_DATA& clearance);

} // namespace editors
