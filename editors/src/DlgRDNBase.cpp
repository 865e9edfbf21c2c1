/*
 * Edits one plain RDN, made of attribute type, value and charset, without the label and flags of a
 * rule. SetData loads the members, FillDialog shows them, and OnOK reads the widgets, stores the
 * result and accepts it if Check has no refusal. The constructor's valueRequired argument decides
 * whether an empty value may pass.
 */
#include "editors/DlgRDNBase.h"

#include "vocabulary/IsoTables.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

#include "core/Format.h"
#include "core/RovException.h"
#include "resources/string_ids.h"

#include "ui_DlgRDNBase.h"


using namespace editors;

CDlgRDNBase::CDlgRDNBase(bool valueRequired, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgRDNBase")), m_ui(std::make_unique<Ui::DlgRDNBase>()),
      m_valueRequired(valueRequired)
{
    m_ui->setupUi(this);
    SetIconId(730);
    SetFixedSize(true);
    connect(m_ui->typeCombo, &QComboBox::activated, this, &CRovDialog::SetModified);
    connect(m_ui->valueEdit, &QLineEdit::textEdited, this, &CRovDialog::SetModified);
    connect(m_ui->charsetCombo, &QComboBox::activated, this, &CRovDialog::SetModified);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgRDNBase::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgRDNBase::reject);
    m_ui->valueEdit->installEventFilter(this);
}

// The unique_ptr deletes the form here, where its type is complete.
CDlgRDNBase::~CDlgRDNBase() = default;

bool CDlgRDNBase::SetData(const CDlgRDNBase_DATA* data)
{
    if (!data)
        return false;
    m_attributeName = data->attributeName;
    m_value = data->value;
    m_charset = data->charset;
    return true;
}

bool CDlgRDNBase::GetData(CDlgRDNBase_DATA* data) const
{
    if (!data)
        return false;
    data->attributeName = m_attributeName;
    data->value = m_value;
    data->charset = m_charset;
    return true;
}

CDlgRDNBase_DATA CDlgRDNBase::Data() const
{
    CDlgRDNBase_DATA rdn;
    GetData(&rdn);
    return rdn;
}

// Returns the first refusal with the number of its control, or nullopt. The order matters: a
// missing value is reported before a missing charset.
Verdict CDlgRDNBase::Check(const CDlgRDNBase_DATA& r, bool valueRequired)
{
    if (r.attributeName.isEmpty())
        return Refusal{GetResString(IDS_RDNB_NO_TYPE), 4801};
    if (valueRequired && r.value.isEmpty())
        return Refusal{GetResString(IDS_RDNB_NO_VALUE), 4802};
    // A charset is needed even when the value is optional and empty. With valueRequired=false, an
    // empty value and a charset set, the next test accepts the RDN, whatever its type, without the
    // charset and country tests.
    if (r.charset.isEmpty())
        return Refusal{GetResString(IDS_RDNB_NO_CHARSET), 4803};
    if (r.value.isEmpty())
        return std::nullopt;
    if (!FitsCharset(r.value, r.charset))
        return Refusal{FormatRes(IDS_RDN_CHARSET, r.value, r.charset), 4802};
    if (r.attributeName == QLatin1String("countryName") && !vocabulary::g_RovIsoCountry.IsAlpha2Code(r.value))
        return Refusal{FormatRes(IDS_BAD_COUNTRY_F11, r.value), 4802};
    return std::nullopt;
}

void CDlgRDNBase::FillDialog()
{
    // Both lists must be filled before SelectText can find the stored type and charset in them.
    if (!vocabulary_ui::FillCombo(*m_ui->typeCombo, vocabulary::g_RovRdn) ||
        !vocabulary_ui::FillCombo(*m_ui->charsetCombo, vocabulary::g_RovX509Charset))
        ThrowGUIException();
    SelectText(*m_ui->typeCombo, m_attributeName);
    m_ui->valueEdit->setText(m_value);
    SelectText(*m_ui->charsetCombo, m_charset);
}

void CDlgRDNBase::AfterFill()
{
    GetToolTip().AddToolsById();
}

bool CDlgRDNBase::eventFilter(QObject* watched, QEvent* event)
{
    // Whether the value is a country depends on the type selected at the time of the event, so it
    // is not stored.
    if (HandleCountryKey(watched, event, m_ui->valueEdit, CurrentText(*m_ui->typeCombo) == QLatin1String("countryName")))
        return true;
    return CRovDialog::eventFilter(watched, event);
}

void CDlgRDNBase::OnOK()
{
    CDlgRDNBase_DATA r;
    r.attributeName = CurrentText(*m_ui->typeCombo);
    r.value = m_ui->valueEdit->text();
    r.charset = CurrentText(*m_ui->charsetCombo);
    // Stored even if the check below refuses, so that the members mirror the last OK attempt; the
    // result counts only once the dialog has returned IDOK.
    SetData(&r);
    if (const Verdict refusal = Check(r, m_valueRequired))
        return Refuse(*this, *refusal);
    accept();
}
