/*
 * Edits the CVC settings of a certificate profile under one of two standards: 0, written as
 * tr03110, or 1, written as cwa14890. FillPage sets the starting state, and the handlers then
 * enable the groups that go with the chosen radios. SaveData copies the widgets into m_data and
 * checks the fields of the chosen standard. WriteXml prints m_data and m_rights without looking at
 * the widgets or checking again, so it relies on an earlier SaveData that returned true.
 */
#include "editors/PageCVC.h"

#include "editors/SheetNewX509.h"

#include "core/MessageBox.h"
#include "core/RovException.h"
#include "gui/Icons.h"
#include "gui/Seams.h"
#include "resources/string_ids.h"
#include "ui_PageCVC.h"
#include "vocabulary/ProfileXmlWriter.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace editors {

using vocabulary_ui::FillCombo;
using vocabulary_ui::SelectedId;

namespace {

// Tests the shape of an object identifier, not the values in it: "1.2.840" passes, while "1", ".1"
// and "1..2" fail.
bool IsDottedNumber(const QString& text)
{
    if (text.isEmpty() || !text.contains(QLatin1Char('.')) || text.startsWith(QLatin1Char('.')) ||
        text.endsWith(QLatin1Char('.')) || text.contains(QLatin1String("..")))
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || c == QLatin1Char('.'); });
}

// Empty text passes, since its length 0 is even, so callers test for empty first. "0A1F" passes
// and "0A1" fails.
bool IsEvenHex(const QString& text)
{
    static const QString digits = QStringLiteral("0123456789ABCDEFabcdef");
    return text.size() % 2 == 0 && std::all_of(text.begin(), text.end(), [](QChar c) { return digits.contains(c); });
}

// Allows ASCII digits and capital letters: "00A01" passes, "00a01" does not. The length is left to
// the caller.
bool IsSequence(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
}

// Builds one element on its own line, indented by tabs. Only text is escaped; element and attrs go
// in as they are and must already be valid XML.
QString Leaf(int tabs, const QString& element, const QString& text, const QString& attrs = {})
{
    return QString(tabs, QLatin1Char('\t')) + QLatin1Char('<') + element + attrs + QLatin1Char('>') +
           vocabulary::EscapeXmlText(text) + QLatin1String("</") + element + QLatin1String(">\n");
}

// Starts with a space because Leaf puts the attributes straight after the element name.
QString Editable(const char* label)
{
    return QStringLiteral(" label=\"%1\" editable=\"1\" hide=\"0\"").arg(QLatin1String(label));
}

// Gives null for a type outside 1 to 3. RoleTable must know the same types, as OnTerminalType
// needs both tables.
const vocabulary::VocabTable* AccessTable(int type)
{
    switch (type) {
    case 1: return &vocabulary::g_RovCVCAccessIS;
    case 2: return &vocabulary::g_RovCVCAccessAT;
    case 3: return &vocabulary::g_RovCVCAccessST;
    default: return nullptr;
    }
}

const vocabulary::VocabTable* RoleTable(int type)
{
    switch (type) {
    case 1: return &vocabulary::g_RovCVCRoleIS;
    case 2: return &vocabulary::g_RovCVCRoleAT;
    case 3: return &vocabulary::g_RovCVCRoleST;
    default: return nullptr;
    }
}

} // namespace

CPageCVC::CPageCVC(int profileId, CRovDoc* doc, CSheetNewX509* sheet)
    : CRovPropertyPage(doc, sheet, QCoreApplication::translate("PageCVC", "Certyfikat CVC")),
      m_ui(std::make_unique<Ui::PageCVC>()), m_sheet(sheet), m_profileId(profileId)
{
    m_ui->setupUi(this);
    SetPageIcon(gui::TarnelIcon(717));
    // The clicked and activated signals come from the user, while valueChanged also fires when
    // code sets a new value. Code that sets a radio therefore has to call OnStandard or
    // OnAuthorizationForm itself.
    connect(m_ui->tr03110Radio, &QRadioButton::clicked, this, [this] { OnStandard(); });
    connect(m_ui->cwaRadio, &QRadioButton::clicked, this, [this] { OnStandard(); });
    connect(m_ui->authorizationRadio, &QRadioButton::clicked, this, [this] { OnAuthorizationForm(); });
    connect(m_ui->templateRadio, &QRadioButton::clicked, this, [this] { OnAuthorizationForm(); });
    connect(m_ui->terminalTypeCombo, &QComboBox::activated, this, [this] { OnTerminalType(); });
    connect(m_ui->profileIdSpin, &QSpinBox::valueChanged, this, [this] { OnProfileIdChanged(); });
    connect(m_ui->roleIdSpin, &QSpinBox::valueChanged, this, [this] { OnRoleIdChanged(); });
    connect(m_ui->countryButton, &QToolButton::clicked, this, [this] { OnCountry(); });
    // Sends the field's key presses through eventFilter, where F11 does the same as the country
    // button.
    m_ui->countryEdit->installEventFilter(this);
}

// Defined where Ui::PageCVC is complete, as the unique_ptr member needs.
CPageCVC::~CPageCVC() = default;

void CPageCVC::FillPage()
{
    m_ui->countryButton->setIcon(gui::TarnelIcon(836));
    m_ui->profileIdSpin->setValue(0);
    m_ui->roleIdSpin->setValue(0);
    m_ui->profileIdHexLabel->setVisible(false);
    // Everything that depends on a standard starts disabled; OnStandard at the end enables what
    // goes with the checked radio. The casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->trGroup), static_cast<QWidget*>(m_ui->rightsGroup),
                       static_cast<QWidget*>(m_ui->cwaGroup), static_cast<QWidget*>(m_ui->profileIdLabel),
                       static_cast<QWidget*>(m_ui->profileIdSpin), static_cast<QWidget*>(m_ui->authorizationGroup),
                       static_cast<QWidget*>(m_ui->templateGroup)})
        w->setEnabled(false);
    FillCombo(*m_ui->terminalTypeCombo, vocabulary::g_RovCVCType);
    if (m_ui->terminalTypeCombo->count() == 0)
        ThrowGUIException();
    // No type is preselected. setCurrentIndex does not emit activated, so the rights and roles are
    // loaded when the user picks a type.
    m_ui->terminalTypeCombo->setCurrentIndex(-1);
    m_accepted = false;
    // This must come before the two calls below, which return at once while the page is not marked
    // as filled.
    SetFilled(true);
    OnStandard();
    OnAuthorizationForm();
}

// Switches between the two sets of groups. With neither radio checked it changes nothing.
void CPageCVC::OnStandard()
{
    if (!IsFilled())
        return;
    const bool tr = m_ui->tr03110Radio->isChecked();
    const bool cwa = m_ui->cwaRadio->isChecked();
    if (tr) {
        m_ui->trGroup->setEnabled(true);
        m_ui->rightsGroup->setEnabled(true);
        m_ui->cwaGroup->setEnabled(false);
        // This standard has the fixed profile identifier 0, and SaveData stores 0 for it as well.
        m_ui->profileIdSpin->setValue(0);
        m_ui->profileIdLabel->setEnabled(false);
        m_ui->profileIdSpin->setEnabled(false);
        m_ui->profileIdHexLabel->setVisible(false);
    } else if (cwa) {
        m_ui->trGroup->setEnabled(false);
        m_ui->rightsGroup->setEnabled(false);
        m_ui->cwaGroup->setEnabled(true);
        m_ui->profileIdLabel->setEnabled(true);
        m_ui->profileIdSpin->setEnabled(true);
        m_ui->profileIdHexLabel->setVisible(true);
        // Called directly because the spin box emits nothing when its value stays the same, and
        // the hex label has just become visible.
        OnProfileIdChanged();
        OnAuthorizationForm();
    }
}

// Enables the group of the checked form; with neither radio checked, both groups are disabled.
void CPageCVC::OnAuthorizationForm()
{
    if (!IsFilled())
        return;
    const bool form0 = m_ui->authorizationRadio->isChecked();
    const bool form1 = m_ui->templateRadio->isChecked();
    m_ui->authorizationGroup->setEnabled(form0);
    m_ui->templateGroup->setEnabled(form1);
    if (form0)
        OnRoleIdChanged();
}

// Shows the value as at least two hex digits, so 5 gives 0x05 and 112 gives 0x70. The list and the
// check box depend on the value separately: 0 disables both, 3 enables both, and 112 enables the
// list alone.
void CPageCVC::OnProfileIdChanged()
{
    const int value = m_ui->profileIdSpin->value();
    m_ui->profileIdHexLabel->setText(QStringLiteral("0x%1").arg(value, 2, 16, QLatin1Char('0')));
    m_ui->extraList->setEnabled(value == 3 || value == 4 || (value >= 13 && value <= 20) || value == 112);
    m_ui->extHeaderCheck->setEnabled(value >= 1 && value <= 111);
}

void CPageCVC::OnRoleIdChanged()
{
    m_ui->roleIdHexLabel->setText(QStringLiteral("0x%1").arg(m_ui->roleIdSpin->value(), 2, 16, QLatin1Char('0')));
}

void CPageCVC::OnTerminalType()
{
    const int type = SelectedId(*m_ui->terminalTypeCombo);
    const vocabulary::VocabTable* rights = AccessTable(type);
    const vocabulary::VocabTable* roles = RoleTable(type);
    // Both tables are looked up before anything changes, so an unknown type leaves the lists and
    // m_data as they were.
    if (!rights || !roles)
        return;
    m_data.terminalType = type;
    vocabulary_ui::FillList(*m_ui->rightsList, *rights);
    FillCombo(*m_ui->roleCombo, *roles);
    // Leaves the role open, so that the user has to choose one; SaveData refuses the page until
    // then.
    m_ui->roleCombo->setCurrentIndex(-1);
}

// Leaving the prompt without a code keeps the old country. The capitals are applied here, not to
// text typed straight into the field.
void CPageCVC::OnCountry()
{
    // A country code typed in the prompt stands in for the country picker.
    if (auto code = gui::PromptText(this, gui::PromptKind::Text, m_ui->countryLabel->text().remove(QLatin1Char(':')),
                                    m_ui->countryLabel->text()))
        m_ui->countryEdit->setText(code->trimmed().toUpper());
}

bool CPageCVC::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->countryEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
        OnCountry();
        // Returning true uses up the key press, so the line edit does not see the F11 too.
        return true;
    }
    return CRovPropertyPage::eventFilter(watched, event);
}

// Moves the focus and returns false, so a check can end with "return Fail(...)". The message
// appears when validation messages are on or messageAlways is set; message 0 moves the focus
// silently.
bool CPageCVC::Fail(uint32_t message, QWidget* focus, bool messageAlways)
{
    if (message && (messageAlways || GetShowValidationMessages()))
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
    focus->setFocus();
    return false;
}

// Copies all the widgets first and checks afterwards, so after a false return m_data holds the
// refused input. The checks stop at the first failure, and the order decides which field gets the
// focus.
bool CPageCVC::SaveData()
{
    DATA& d = m_data;
    d.standard = m_ui->tr03110Radio->isChecked() ? 0 : m_ui->cwaRadio->isChecked() ? 1 : -1;
    d.profileIdentifier = d.standard == 0 ? 0 : m_ui->profileIdSpin->value();
    d.terminalTypeText = m_ui->terminalTypeCombo->currentText();
    d.country = m_ui->countryEdit->text();
    d.mnemonic = m_ui->mnemonicEdit->text();
    d.sequence = m_ui->sequenceEdit->text();
    // The index is tested first so that an empty choice becomes -1, which the check below refuses.
    d.role = m_ui->roleCombo->currentIndex() < 0 ? -1 : SelectedId(*m_ui->roleCombo);
    d.roleText = m_ui->roleCombo->currentText();
    d.encodeExtHeaderList = m_ui->extHeaderCheck->isChecked();
    d.pukAsPrimitiveDO = m_ui->pukCheck->isChecked();
    d.identity = m_ui->identityEdit->text();
    d.keyUsage = m_ui->keyUsageEdit->text();
    d.authorizationForm = m_ui->authorizationRadio->isChecked() ? 0 : m_ui->templateRadio->isChecked() ? 1 : -1;
    d.appId = m_ui->appIdEdit->text();
    // The spin box's own text goes into the XML, not the hex label beside it.
    d.roleId = m_ui->roleIdSpin->text();
    d.objectId = m_ui->objectIdEdit->text();
    d.discretionaryData = m_ui->discretionaryEdit->text();
    if (d.standard == 0) {
        if (d.role < 0)
            return Fail(0, m_ui->roleCombo);
        QStringList rights;
        for (int i = 0; i < m_ui->rightsList->count(); ++i)
            if (m_ui->rightsList->item(i)->isSelected())
                rights << m_ui->rightsList->item(i)->text();
        // At least one right must be selected, and the message appears even when validation
        // messages are off.
        if (rights.isEmpty())
            return Fail(IDS_CVC_NO_RIGHTS, m_ui->rightsList, true);
        if (d.country.isEmpty())
            return Fail(IDS_CVC_NO_COUNTRY, m_ui->countryEdit);
        if (d.mnemonic.isEmpty())
            return Fail(IDS_CVC_NO_MNEMONIC, m_ui->mnemonicEdit);
        if (d.sequence.isEmpty())
            return Fail(IDS_CVC_NO_SEQUENCE, m_ui->sequenceEdit);
        // Wrong length and wrong characters share one text, but the length message follows the
        // validation setting while the other always appears.
        if (d.sequence.size() != 5)
            return Fail(IDS_CVC_SEQUENCE_FORM, m_ui->sequenceEdit);
        if (!IsSequence(d.sequence))
            return Fail(IDS_CVC_SEQUENCE_FORM, m_ui->sequenceEdit, true);
        // Turns the list texts into name=value pairs: "A(1)" and "B(2)" become "A=1,B=2". WriteXml
        // prints this string as accessRights.
        m_rights = rights.join(QLatin1Char(',')).replace(QLatin1Char('('), QLatin1Char('=')).remove(QLatin1Char(')'));
        return true;
    }
    if (d.identity.isEmpty())
        return Fail(IDS_CVC_NO_IDENTITY, m_ui->identityEdit);
    if (d.keyUsage.isEmpty())
        return Fail(IDS_CVC_NO_KEY_USAGE, m_ui->keyUsageEdit);
    if (!IsDottedNumber(d.keyUsage)) {
        // Selects the text so that typing replaces it.
        m_ui->keyUsageEdit->selectAll();
        return Fail(IDS_CLEARANCE_BAD_POLICY, m_ui->keyUsageEdit);
    }
    if (d.authorizationForm == 0) {
        if (d.appId.isEmpty())
            return Fail(IDS_CVC_NO_APP_ID, m_ui->appIdEdit);
        if (d.roleId.isEmpty())
            return Fail(IDS_CVC_NO_ROLE_ID, m_ui->roleIdSpin);
        // Comes after the test for empty, because IsEvenHex accepts empty text.
        if (!IsEvenHex(d.appId))
            return Fail(IDS_HEX_EVEN, m_ui->appIdEdit);
        return true;
    }
    // Reached for every form but 0, so also when neither radio is checked. WriteXml splits the
    // forms the same way.
    if (d.objectId.isEmpty())
        return Fail(IDS_CVC_NO_OBJECT_ID, m_ui->objectIdEdit);
    if (d.discretionaryData.isEmpty())
        return Fail(IDS_CVC_NO_DISCRETIONARY, m_ui->discretionaryEdit);
    if (!IsDottedNumber(d.objectId)) {
        m_ui->objectIdEdit->selectAll();
        return Fail(IDS_CLEARANCE_BAD_POLICY, m_ui->objectIdEdit);
    }
    if (!IsEvenHex(d.discretionaryData))
        return Fail(IDS_HEX_EVEN, m_ui->discretionaryEdit);
    return true;
}

// Hands SaveData to the sheet along with m_accepted, which FillPage clears; whether SaveData runs
// on a given call is up to the sheet.
bool CPageCVC::CheckPage()
{
    return m_sheet->CheckOnce(this, m_accepted, [this] { return SaveData(); });
}

// Appends to out, one tab deep, so the caller has to supply the enclosing element.
void CPageCVC::WriteXml(QString& out) const
{
    const DATA& d = m_data;
    out += QStringLiteral("\t<profileIdentifier>%1</profileIdentifier>\n").arg(d.profileIdentifier);
    if (d.standard == 0) {
        out += QStringLiteral("\t<type>tr03110</type>\n\t<holderReference>\n");
        // The holder reference fields carry the label and editable attributes; the elements after
        // them are written plain.
        out += Leaf(2, QStringLiteral("countryCode"), d.country, Editable("countryCode"));
        out += Leaf(2, QStringLiteral("holderMnemonic"), d.mnemonic, Editable("holderMnemonic"));
        out += Leaf(2, QStringLiteral("sequenceNumber"), d.sequence, Editable("sequenceNumber"));
        out += QStringLiteral("\t</holderReference>\n\t<holderAuthorizationTemplate>\n");
        // Type and role are written as the texts shown in the combos, not as their ids.
        out += Leaf(2, QStringLiteral("type"), d.terminalTypeText);
        out += Leaf(2, QStringLiteral("role"), d.roleText);
        out += Leaf(2, QStringLiteral("accessRights"), m_rights);
        out += QStringLiteral("\t</holderAuthorizationTemplate>\n");
        return;
    }
    out += QStringLiteral("\t<type>cwa14890</type>\n\t<holderReference>\n");
    out += Leaf(2, QStringLiteral("value"), d.identity, Editable("value"));
    out += QStringLiteral("\t</holderReference>\n");
    out += Leaf(1, QStringLiteral("keyUsageId"), d.keyUsage);
    // Writes one of the two authorization elements, never both, even though m_data holds the
    // fields of each.
    if (d.authorizationForm == 0) {
        out += QStringLiteral("\t<holderAuthorization>\n");
        out += Leaf(2, QStringLiteral("appId"), d.appId);
        out += Leaf(2, QStringLiteral("roleId"), d.roleId);
        out += QStringLiteral("\t</holderAuthorization>\n");
    } else {
        out += QStringLiteral("\t<holderAuthorizationTemplate>\n");
        out += Leaf(2, QStringLiteral("type"), d.objectId);
        out += Leaf(2, QStringLiteral("discretionaryData"), d.discretionaryData);
        out += QStringLiteral("\t</holderAuthorizationTemplate>\n");
    }
}

} // namespace editors
