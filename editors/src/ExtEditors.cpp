#include "editors/ExtEditors.h"

#include "core/MessageBox.h"
#include "editors/ExtDlgBase.h"
#include "editors/ExtDlgIDP.h"
#include "editors/ExtDlgLists.h"
#include "editors/ExtDlgValues.h"
#include "editors/GeneralNameDialogs.h"
#include "editors/ItemEditors.h"
#include "editors/PageX509Subject.h"

namespace editors {

namespace {

template <class Editor>
void Register(const char* name)
{
    RegisterExtEditor(QLatin1String(name), [](QWidget* parent) { return std::make_unique<Editor>(parent); });
}

}  // namespace

ItemEditorSet& ItemEditors()
{
    static ItemEditorSet editors;
    return editors;
}

void RegisterExtensionEditors()
{
    SetNameRuleEditor([](QWidget* parent, const vocabulary::CExtDlgGN_DATA* rule)
                          -> std::optional<vocabulary::CExtDlgGN_DATA> {
        CExtDlgGN dialog(parent);
        dialog.Load(rule);
        vocabulary::CExtDlgGN_DATA edited = rule ? *rule : vocabulary::CExtDlgGN_DATA();
        if (dialog.DoModal() != IDOK || !dialog.Store(&edited))
            return std::nullopt;
        return edited;
    });
    ItemEditors().accessDescription = [](QWidget* parent, vocabulary::CDlgAD_DATA& ad, int mode) {
        CDlgAD dialog(mode, parent);
        dialog.Load(&ad);
        return dialog.DoModal() == IDOK && dialog.Store(&ad);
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
