/*
 * Edits one RDN rule: an attribute type with a label, a default value, a charset and the flags
 * required, editable and hidden. SetData fills the members, FillDialog copies them to the widgets,
 * and OnOK reads the widgets back, runs Check and closes the dialog only if there is no refusal.
 * The editable and hidden boxes exclude each other. Their handlers also keep the "shown" flags,
 * from which IsRedLabel and IsGreenLabel derive the label colours, so a change to a box by code
 * must be followed by its handler.
 */
#include "editors/DlgRDN.h"

#include "vocabulary/IsoTables.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

#include "core/Format.h"
#include "core/RovException.h"
#include "resources/string_ids.h"

#include "ui_DlgRDN.h"


using namespace editors;

CDlgRDN::CDlgRDN(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgRDN")), m_ui(std::make_unique<Ui::DlgRDN>())
{
    m_ui->setupUi(this);
    SetIconId(730);
    SetFixedSize(true);
    connect(m_ui->typeCombo, &QComboBox::activated, this, &CRovDialog::SetModified);
    connect(m_ui->valueEdit, &QLineEdit::textEdited, this, &CRovDialog::SetModified);
    connect(m_ui->charsetCombo, &QComboBox::activated, this, &CRovDialog::SetModified);
    // The check boxes use clicked, which is emitted for user action but not for setChecked. That
    // lets OnEditable and OnHidden clear each other's box without calling one another in turn.
    connect(m_ui->requiredCheck, &QCheckBox::clicked, this, &CDlgRDN::OnRequired);
    connect(m_ui->editableCheck, &QCheckBox::clicked, this, &CDlgRDN::OnEditable);
    connect(m_ui->hiddenCheck, &QCheckBox::clicked, this, &CDlgRDN::OnHidden);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgRDN::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgRDN::reject);
    m_ui->valueEdit->installEventFilter(this);
}

CDlgRDN::~CDlgRDN() = default;

bool CDlgRDN::SetData(const CDlgRDN_DATA* data)
{
    if (!data)
        return false;
    m_label = data->label;
    m_attributeName = data->attributeName;
    m_defaultValue = data->defaultValue;
    m_charset = data->charset;
    m_required = data->required;
    m_editable = data->editable;
    m_hidden = data->hidden;
    return true;
}

bool CDlgRDN::GetData(CDlgRDN_DATA* data) const
{
    if (!data)
        return false;
    data->label = m_label;
    data->attributeName = m_attributeName;
    data->defaultValue = m_defaultValue;
    data->charset = m_charset;
    data->required = m_required;
    data->editable = m_editable;
    data->hidden = m_hidden;
    return true;
}

CDlgRDN_DATA CDlgRDN::Data() const
{
    CDlgRDN_DATA rule;
    GetData(&rule);
    return rule;
}

// Returns the first refusal, with the number of the control it concerns, or nullopt when the rule
// can be used.
Verdict CDlgRDN::Check(const CDlgRDN_DATA& r)
{
    if (r.attributeName.isEmpty())
        return Refusal{GetResString(IDS_RDNR_NO_TYPE), 4702};
    if (r.charset.isEmpty())
        return Refusal{GetResString(IDS_RDNR_NO_CHARSET), 4704};
    // With no default value the flags must leave a way to supply one. Required with hidden, or
    // required with editable off, cannot be filled in, and hidden alone would carry nothing. The
    // order picks the message: required=1, editable=0, hidden=1 gets the required-and-hidden text,
    // not the locked one. With a default value present these combinations are allowed.
    if (r.defaultValue.isEmpty()) {
        if (r.required == 1 && r.hidden == 1)
            return Refusal{GetResString(IDS_RDN_REQUIRED_HIDDEN), 4703};
        if (r.required == 1 && r.editable == 0)
            return Refusal{GetResString(IDS_RDN_REQUIRED_LOCKED), 4703};
        if (r.hidden == 1)
            return Refusal{GetResString(IDS_RDN_HIDDEN_EMPTY), 4703};
        return std::nullopt;
    }
    if (!FitsCharset(r.defaultValue, r.charset))
        return Refusal{FormatRes(IDS_RDN_CHARSET, r.defaultValue, r.charset), 4703};
    // Reached only with a non-empty value that fits its charset, so a countryName rule may leave
    // its default empty.
    if (r.attributeName == QLatin1String("countryName") && !vocabulary::g_RovIsoCountry.IsAlpha2Code(r.defaultValue))
        return Refusal{FormatRes(IDS_BAD_COUNTRY_F11, r.defaultValue), 4703};
    return std::nullopt;
}

void CDlgRDN::FillDialog()
{
    if (!vocabulary_ui::FillCombo(*m_ui->typeCombo, vocabulary::g_RovRdn) ||
        !vocabulary_ui::FillCombo(*m_ui->charsetCombo, vocabulary::g_RovX509Charset))
        ThrowGUIException();
    m_ui->labelEdit->setText(m_label);
    SelectText(*m_ui->typeCombo, m_attributeName);
    m_ui->valueEdit->setText(m_defaultValue);
    SelectText(*m_ui->charsetCombo, m_charset);
    m_ui->requiredCheck->setChecked(m_required != 0);
    m_ui->editableCheck->setChecked(m_editable != 0);
    m_ui->hiddenCheck->setChecked(m_hidden != 0);
    // setChecked does not emit clicked, so the handlers are called by hand to set the shown flags.
    // OnEditable goes first: if the data has both editable=1 and hidden=1, editable wins, the
    // hidden box is cleared, and OnHidden then finds it off.
    OnEditable();
    OnHidden();
    OnRequired();
}

void CDlgRDN::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Ticking editable unticks hidden, and OnHidden does the reverse. Unticking either leaves the
// other alone, so both may be off.
void CDlgRDN::OnEditable()
{
    if (m_ui->editableCheck->isChecked()) {
        m_ui->hiddenCheck->setChecked(false);
        m_editableShown = true;
        m_hiddenShown = false;
    } else {
        m_editableShown = false;
    }
    Recolour();
}

void CDlgRDN::OnHidden()
{
    if (m_ui->hiddenCheck->isChecked()) {
        m_ui->editableCheck->setChecked(false);
        m_hiddenShown = true;
        m_editableShown = false;
    } else {
        m_hiddenShown = false;
    }
    Recolour();
}

void CDlgRDN::OnRequired()
{
    m_requiredShown = m_ui->requiredCheck->isChecked();
    Recolour();
}

// Also marks the dialog as modified, which is why the check boxes need no SetModified connection
// of their own.
void CDlgRDN::Recolour()
{
    SetModified();
    gui::ApplyLabelColors(this, *this);
}

// Label 23236 follows the boxes. With required on and editable off it is red; ticking editable
// also turns hidden off, so this returns false and IsGreenLabel returns true.
bool CDlgRDN::IsRedLabel(int id)
{
    return id == 23235 || id == 23237 ||
           (id == 23236 && ((m_requiredShown && !m_editableShown) || m_hiddenShown));
}

bool CDlgRDN::IsGreenLabel(int id)
{
    return id == 23234 || (id == 23236 && (!m_requiredShown || m_editableShown));
}

bool CDlgRDN::eventFilter(QObject* watched, QEvent* event)
{
    // The same edit field serves all attribute types, so the current type is looked up at each
    // event to tell the helper whether a country is being entered.
    if (HandleCountryKey(watched, event, m_ui->valueEdit, CurrentText(*m_ui->typeCombo) == QLatin1String("countryName")))
        return true;
    return CRovDialog::eventFilter(watched, event);
}

void CDlgRDN::OnOK()
{
    CDlgRDN_DATA r;
    r.label = m_ui->labelEdit->text();
    r.attributeName = CurrentText(*m_ui->typeCombo);
    r.defaultValue = m_ui->valueEdit->text();
    r.charset = CurrentText(*m_ui->charsetCombo);
    r.required = m_ui->requiredCheck->isChecked() ? 1 : 0;
    r.editable = m_ui->editableCheck->isChecked() ? 1 : 0;
    r.hidden = m_ui->hiddenCheck->isChecked() ? 1 : 0;
    // The members take the values before the check, so they also hold refused input while the
    // dialog stays open. Callers should read them only after IDOK.
    SetData(&r);
    if (const Verdict refusal = Check(r))
        return Refuse(*this, *refusal);
    accept();
}
