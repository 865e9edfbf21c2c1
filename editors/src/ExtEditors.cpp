/*
 * Makes the concrete editor dialogs reachable without naming their classes: by extension name
 * through a registry, and for the items inside an extension through a shared set of callbacks.
 * RegisterExtensionEditors fills both and also sets the editor for one name rule. A callback in
 * the set has nothing to call until that function has run, so it has to run before a dialog opens
 * an item editor.
 */
#include "editors/ExtEditors.h"

#include "core/MessageBox.h"
#include "editors/ExtDlgBase.h"
#include "editors/ExtDlgIDP.h"
#include "editors/ExtDlgLists.h"
#include "editors/ExtDlgValues.h"
#include "editors/GeneralNameDialogs.h"
#include "editors/DlgRDNBase.h"
#include "editors/ElementEditors.h"
#include "editors/ItemEditors.h"
#include "editors/PageX509Subject.h"

namespace editors {

namespace {

template <class Editor>
void Register(const char* name)
{
    // QLatin1String only points at name without copying it; the callers pass literals, which live
    // for the whole run.
    RegisterExtEditor(QLatin1String(name), [](QWidget* parent) { return std::make_unique<Editor>(parent); });
}

}  // namespace

ItemEditorSet& ItemEditors()
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different files are initialised.
    static ItemEditorSet editors;
    return editors;
}

void RegisterExtensionEditors()
{
    SetNameRuleEditor([](QWidget* parent, const vocabulary::CExtDlgGN_DATA* rule)
                          -> std::optional<vocabulary::CExtDlgGN_DATA> {
        CExtDlgGN dialog(parent);
        dialog.Load(rule);
        // Store keeps the mark of the record it writes to, so the copy starts from the incoming
        // rule to carry its mark through.
        vocabulary::CExtDlgGN_DATA edited = rule ? *rule : vocabulary::CExtDlgGN_DATA();
        // On cancel the short circuit skips Store, and the empty result tells the caller to keep
        // its rule.
        if (dialog.DoModal() != IDOK || !dialog.Store(&edited))
            return std::nullopt;
        return edited;
    });
    ItemEditorSet& items = ItemEditors();
    items.accessDescription = [](QWidget* parent, vocabulary::CDlgAD_DATA& ad, int mode) {
        return EditAccessDescription(parent, ad, mode);
    };
    items.distributionPoint = [](QWidget* parent, vocabulary::CDlgDP_DATA& dp) {
        return EditDistributionPoint(parent, dp);
    };
    items.directoryAttribute = [](QWidget* parent, vocabulary::CDlgSdA_DATA& attribute,
                                  const vocabulary::PresentKinds& used) {
        return EditSubjectDirectoryAttribute(parent, attribute, &used);
    };
    items.rdnValue = [](QWidget* parent, vocabulary::CDlgRDNBase_DATA& rdn, bool valueRequired) {
        CDlgRDNBase dialog(valueRequired, parent);
        dialog.SetData(&rdn);
        // GetData runs only after OK, so a cancelled dialog leaves rdn as it was.
        return dialog.DoModal() == IDOK && dialog.GetData(&rdn);
    };
    items.rdnValueList = [](QWidget* parent, std::vector<vocabulary::CDlgRDNBase_DATA>& rdns, bool valueRequired) {
        return EditRdns(parent, rdns, valueRequired);
    };
    items.rdnRuleList = [](QWidget* parent, std::vector<vocabulary::CDlgRDN_DATA>& rules) {
        return EditRdnRules(parent, rules);
    };
    Register<CExtDlgAKI>("authorityKeyIdentifier");
    Register<CExtDlgBC>("basicConstraints");
    Register<CExtDlgHIC>("holdInstructionCode");
    Register<CExtDlgKU>("keyUsage");
    Register<CExtDlgSKI>("subjectKeyIdentifier");
    Register<CExtDlgEKU>("extKeyUsage");
    Register<CExtDlgDER>("DER");
    Register<CExtDlgAIA>("authorityInfoAccess");
    Register<CExtDlgSIA>("subjectInfoAccess");
    Register<CExtDlgCDP>("cRLDistributionPoints");
    Register<CExtDlgfCRL>("freshestCRL");
    Register<CExtDlgCP>("certificatePolicies");
    Register<CExtDlgQcStatement>("qcStatements");
    Register<CExtDlgSDA>("subjectDirectoryAttributes");
    Register<CExtDlgIDP>("issuingDistributionPoint");
}

}  // namespace editors
