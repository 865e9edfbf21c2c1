/*
 * Two dialogs around the same general name panel: one edits a bare name, the other adds an access
 * method to it. SetData stores a copy in m_data, FillDialog shows it, and OnOK reads the panel,
 * checks the values as entered and stores their canonical form only if the check passes. A refused
 * OK or a cancel leaves m_data as it was, so GetData returns the record last loaded or accepted.
 */
#include "editors/ExtDlgGNBase.h"

#include "editors/GeneralNamePanel.h"

#include "core/ResString.h"
#include "core/RovException.h"
#include "resources/string_ids.h"

#include "ui_DlgAD.h"
#include "ui_ExtDlgGNBase.h"

using namespace editors;

CExtDlgGNBase::CExtDlgGNBase(int required, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CExtDlgGNBase")), m_ui(std::make_unique<Ui::ExtDlgGNBase>()),
      m_required(required)
{
    m_ui->setupUi(this);
    SetIconId(730);
    SetFixedSize(true);
    // Exactly 1 means required; another nonzero value would count as not required, here and in
    // OnOK.
    m_ui->namePanel->SetRequired(required == 1);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CExtDlgGNBase::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CExtDlgGNBase::reject);
}

CExtDlgGNBase::~CExtDlgGNBase() = default;

bool CExtDlgGNBase::SetData(const CExtDlgGNBase_DATA* data)
{
    if (!data)
        return false;
    m_data = *data;
    return true;
}

bool CExtDlgGNBase::GetData(CExtDlgGNBase_DATA* data) const
{
    if (!data)
        return false;
    *data = m_data;
    return true;
}

void CExtDlgGNBase::FillDialog()
{
    m_ui->namePanel->Fill();
    m_ui->namePanel->Show(m_data);
}

void CExtDlgGNBase::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CExtDlgGNBase::OnOK()
{
    const CExtDlgGNBase_DATA values = m_ui->namePanel->Read();
    if (const Verdict refusal = CGeneralNamePanel::Check(values, m_required == 1, GetShowValidationMessages(),
                                                         IDS_GN_NO_KIND, IDS_GN_UNKNOWN_KIND))
        return Refuse(*this, *refusal);
    m_data = CGeneralNamePanel::Canonical(values);
    accept();
}

// --- access description -----------------------------------------------------

CDlgAD::CDlgAD(int family, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgAD")), m_ui(std::make_unique<Ui::DlgAD>()), m_family(family)
{
    m_ui->setupUi(this);
    SetIconId(730);
    SetFixedSize(true);
    m_ui->namePanel->SetRequired(true);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgAD::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgAD::reject);
}

CDlgAD::~CDlgAD() = default;

bool CDlgAD::SetData(const CDlgAD_DATA* data)
{
    if (!data)
        return false;
    m_data = *data;
    return true;
}

bool CDlgAD::GetData(CDlgAD_DATA* data) const
{
    if (!data)
        return false;
    *data = m_data;
    return true;
}

QStringList CDlgAD::AccessMethods(int family)
{
    // The family picks the methods to choose from. An unknown one gives an empty list, so
    // CurrentText yields an empty method and Check refuses it.
    switch (family) {
    case 0: return {QStringLiteral("caIssuers"), QStringLiteral("ocsp")};
    case 1: return {QStringLiteral("caRepository"), QStringLiteral("timeStamp")};
    default: return {};
    }
}

Verdict CDlgAD::Check(const CDlgAD_DATA& ad, bool showMessages)
{
    // The profile reader refuses an access description without a method.
    if (ad.accessMethod.isEmpty())
        return Refusal{GetResString(IDS_AD_NO_METHOD), 22370};
    // True makes the name mandatory, matching SetRequired in the constructor.
    return CGeneralNamePanel::Check(ad, true, showMessages, IDS_AD_NO_KIND, IDS_AD_UNKNOWN_KIND);
}

void CDlgAD::FillDialog()
{
    m_ui->namePanel->Fill();
    // Clear first, so that filling again does not double the methods; the list must be in place
    // before SelectText can find the stored one.
    m_ui->accessMethodCombo->clear();
    m_ui->accessMethodCombo->addItems(AccessMethods(m_family));
    SelectText(*m_ui->accessMethodCombo, m_data.accessMethod);
    m_ui->namePanel->Show(m_data);
}

void CDlgAD::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgAD::OnOK()
{
    CDlgAD_DATA values;
    // Read supplies only the name part, so it is assigned to the base and the method is set
    // separately.
    static_cast<CExtDlgGNBase_DATA&>(values) = m_ui->namePanel->Read();
    values.accessMethod = CurrentText(*m_ui->accessMethodCombo);
    if (const Verdict refusal = Check(values, GetShowValidationMessages()))
        return Refuse(*this, *refusal);
    // Assigning through the base again leaves the accessMethod just read untouched.
    static_cast<CExtDlgGNBase_DATA&>(values) = CGeneralNamePanel::Canonical(values);
    m_data = values;
    accept();
}
