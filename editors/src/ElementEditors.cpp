/*
 * Opens the modal editor for one record and reports whether the user confirmed. Except for
 * InputClearance, each function builds its dialog on the stack and passes it to Edit, which loads
 * the record, runs the dialog and copies the values back only on OK. A false result therefore
 * means that nothing was copied back. InputClearance hands its data to the dialog's constructor
 * and shares a vector with it.
 */
#include "editors/ElementEditors.h"

#include "editors/DlgDP.h"
#include "editors/DlgInputClearance.h"
#include "editors/DlgRDN.h"
#include "editors/DlgRdnList.h"
#include "editors/DlgSdA.h"
#include "editors/DlgSecurityCategory.h"
#include "editors/ExtDlgGNBase.h"

#include "core/MessageBox.h"

namespace editors {

namespace {

// Runs the editor loaded with the record; on OK the record takes its values.
template <class Dialog, class Record>
bool Edit(Dialog& dlg, Record& record)
{
    dlg.SetData(&record);
    if (dlg.DoModal() != IDOK)
        return false;
    dlg.GetData(&record);
    return true;
}

} // namespace

bool EditGeneralName(QWidget* parent, CExtDlgGNBase_DATA& name, bool required)
{
    CExtDlgGNBase dlg(required ? 1 : 0, parent);
    return Edit(dlg, name);
}

bool EditAccessDescription(QWidget* parent, CDlgAD_DATA& description, int family)
{
    // Family 0 offers caIssuers and ocsp, family 1 caRepository and timeStamp; another number
    // leaves no method to choose, so OK is refused.
    CDlgAD dlg(family, parent);
    return Edit(dlg, description);
}

bool EditDistributionPoint(QWidget* parent, CDlgDP_DATA& point)
{
    CDlgDP dlg(parent);
    return Edit(dlg, point);
}

bool EditSecurityCategory(QWidget* parent, CDlgSecurityCategory_DATA& category)
{
    CDlgSecurityCategory dlg(parent);
    return Edit(dlg, category);
}

bool EditSubjectDirectoryAttribute(QWidget* parent, CDlgSdA_DATA& attribute, const vocabulary::PresentKinds* used)
{
    CDlgSdA dlg(used, parent);
    return Edit(dlg, attribute);
}

bool EditRdnRule(QWidget* parent, CDlgRDN_DATA& rule)
{
    CDlgRDN dlg(parent);
    return Edit(dlg, rule);
}

bool EditRdnRules(QWidget* parent, CDlgRdnList_DATA& rules)
{
    CDlgRdnList dlg(parent);
    return Edit(dlg, rules);
}

bool EditRdns(QWidget* parent, CDlgRdnBaseList_DATA& rdns, bool valueRequired)
{
    CDlgRdnBaseList dlg(valueRequired, parent);
    return Edit(dlg, rdns);
}

bool InputClearance(QWidget* parent, CDlgSdA_DATA& clearance)
{
    // The dialog gets a pointer to this copy, so a category removed before a cancel is still in
    // the record.
    std::vector<CDlgSecurityCategory_DATA> categories = clearance.securityCategories;
    CDlgInputClearance dlg(clearance.policyId, clearance.classList, &categories, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    clearance.policyId = dlg.m_policyId;
    clearance.classList = dlg.m_classes;
    clearance.securityCategories = std::move(categories);
    return true;
}

} // namespace editors
