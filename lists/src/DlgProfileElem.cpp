/*
 * Runs two small forms, one for a single element of a search profile and one for a profile's name.
 * The element form works in one of two modes: a key name with a typed value, or a choice from the
 * predefined criteria of its kind. Both forms copy their widgets into members only after the
 * checks pass and just before accept(), so a refused or cancelled entry leaves the members as they
 * were.
 */
#include "lists/DlgProfileElem.h"

#include "lists/SearchProfiles.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "resources/string_ids.h"

#include "ui_DlgProfileElem.h"
#include "ui_DlgProfileName.h"

namespace lists {

CDlgProfileElem::CDlgProfileElem(ListKind kind, QStringList keyNames, QString name, QString value, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgProfileElem")), m_ui(std::make_unique<Ui::DlgProfileElem>()),
      m_kind(kind), m_keyNames(std::move(keyNames)), m_name(std::move(name)), m_value(std::move(value))
{
    m_ui->setupUi(this);
    connect(m_ui->standardRadio, &QRadioButton::toggled, this, &CDlgProfileElem::OnModeChanged);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgProfileElem::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgProfileElem::reject);
}

CDlgProfileElem::~CDlgProfileElem() = default;

void CDlgProfileElem::FillDialog()
{
    m_ui->nameCombo->addItems(m_keyNames);
    // Adding items to an empty combo box makes Qt select the first one. Clearing that lets OnOK
    // tell "nothing chosen" (index -1) from a real choice.
    m_ui->nameCombo->setCurrentIndex(-1);
    const std::span<const PredefinedCriterion> predefined = PredefinedCriteria(m_kind);
    for (const PredefinedCriterion& c : predefined)
        m_ui->predefinedCombo->addItem(GetResString(c.textId), QString::fromUtf16(c.code));
    m_ui->predefinedCombo->setCurrentIndex(-1);
    if (predefined.empty()) {
        m_ui->standardRadio->hide();
        m_ui->predefinedRadio->hide();
        m_ui->predefinedCombo->hide();
    }
    const bool isPredefined = m_name == QStringView(kPredefinedElement);
    if (isPredefined) {
        // A code that is not in the list gives -1, so the box stays unselected and OnOK refuses
        // until the user picks an entry.
        m_ui->predefinedCombo->setCurrentIndex(m_ui->predefinedCombo->findData(m_value));
        m_ui->predefinedRadio->setChecked(true);
    } else {
        if (!m_name.isEmpty())
            m_ui->nameCombo->setCurrentIndex(m_ui->nameCombo->findText(m_name, Qt::MatchStartsWith));
        m_ui->valueEdit->setText(m_value);
        m_ui->standardRadio->setChecked(true);
    }
    // toggled fires only when a button's state really changes, so the enabled states are set once
    // by hand in case setChecked changed nothing.
    OnModeChanged();
}

void CDlgProfileElem::OnModeChanged()
{
    const bool standard = m_ui->standardRadio->isChecked();
    m_ui->nameCombo->setEnabled(standard);
    m_ui->valueEdit->setEnabled(standard);
    m_ui->predefinedCombo->setEnabled(!standard);
}

// The message can be switched off by a setting, but the focus still moves to the field at fault.
// Callers return without accept(), which keeps the form open.
void CDlgProfileElem::Refuse(uint32_t message, QWidget* focus)
{
    if (GetShowValidationMessages())
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    focus->setFocus();
}

void CDlgProfileElem::OnOK()
{
    if (m_ui->standardRadio->isChecked()) {
        const ProfileElement element{true, m_ui->nameCombo->currentIndex() < 0 ? QString() : m_ui->nameCombo->currentText(),
                                     m_ui->valueEdit->text()};
        // The criteria text separates its fields with control characters a
        // value must not hold.
        if (const uint32_t error = CheckProfileElement(element); error != 0)
            return Refuse(error, element.name.isEmpty() ? static_cast<QWidget*>(m_ui->nameCombo) : m_ui->valueEdit);
        m_name = element.name;
        m_value = element.value;
    } else {
        if (m_ui->predefinedCombo->currentIndex() < 0)
            return Refuse(IDS_PROFILE_ELEM_NAME_MISSING, m_ui->predefinedCombo);
        // The marker in place of a key name is what makes FillDialog reopen the element in
        // predefined mode. The value is the criterion's code, not its displayed text.
        m_name = QString::fromUtf16(kPredefinedElement);
        m_value = m_ui->predefinedCombo->currentData().toString();
    }
    accept();
}

CDlgProfileName::CDlgProfileName(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgProfileName")), m_ui(std::make_unique<Ui::DlgProfileName>())
{
    m_ui->setupUi(this);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgProfileName::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgProfileName::reject);
}

CDlgProfileName::~CDlgProfileName() = default;

void CDlgProfileName::OnOK()
{
    if (m_ui->nameEdit->text().isEmpty()) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_PROFILE_NAME_MISSING, MB_OK | MB_ICONERROR);
        m_ui->nameEdit->setFocus();
        return;
    }
    m_name = m_ui->nameEdit->text();
    accept();
}

} // namespace lists
