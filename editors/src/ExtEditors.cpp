#include "editors/ExtEditors.h"

#include "editors/ExtDlgBase.h"
#include "editors/ExtDlgLists.h"
#include "editors/ExtDlgValues.h"
#include "editors/ItemEditors.h"

namespace editors {

namespace {

template <class Editor>
void Register(const char* name)
{
    RegisterExtEditor(QLatin1String(name), [](QWidget* parent) { return std::make_unique<Editor>(parent); });
}

} // namespace

ItemEditorSet& ItemEditors()
{
    static ItemEditorSet editors;
    return editors;
}

void RegisterExtensionEditors()
{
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
}

} // namespace editors
