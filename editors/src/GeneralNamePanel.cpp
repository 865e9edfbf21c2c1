/*
 * Edits one X.509 general name in a panel whose visible fields follow the chosen kind. Fill loads
 * the combos, Show copies a record into the widgets, and Read builds a record back from them. The
 * slots change what is visible, enabled or labelled, except OnRdnList, which edits the directory
 * name in its own dialog. That name lives in m_directoryName, not in a widget, and the list box is
 * a mere picture of it. Check and Canonical work on a record and touch no widget.
 */
#include "editors/GeneralNamePanel.h"

#include "editors/DlgRdnList.h"

#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/RovException.h"
#include "resources/string_ids.h"

#include "ui_GeneralNamePanel.h"

using namespace editors;

namespace {

const QString kDirectory = QStringLiteral("directoryName");
const QString kEdi = QStringLiteral("ediPartyName");
const QString kOther = QStringLiteral("otherName");
const QString kIp = QStringLiteral("iPAddress");

// Kinds whose whole content is one text: OnKind shows the value field for them, and Check looks at
// gn.value alone.
bool IsSimple(const QString& kind)
{
    return kind == QLatin1String("rfc822Name") || kind == QLatin1String("dNSName") ||
           kind == QLatin1String("uniformResourceIdentifier") || kind == kIp || kind == QLatin1String("registeredID");
}

} // namespace

CGeneralNamePanel::CGeneralNamePanel(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::GeneralNamePanel>())
{
    m_ui->setupUi(this);
    // currentIndexChanged also fires when code changes the combo, so Fill and Show have to block
    // it. The clicked signals below come from the user's clicks but not from setChecked.
    connect(m_ui->kindCombo, &QComboBox::currentIndexChanged, this, &CGeneralNamePanel::OnKind);
    connect(m_ui->rdnButton, &QPushButton::clicked, this, &CGeneralNamePanel::OnRdnList);
    connect(m_ui->assignerCheck, &QCheckBox::clicked, this, &CGeneralNamePanel::OnAssigner);
    for (QRadioButton* radio : {m_ui->principalRadio, m_ui->guidRadio, m_ui->permanentRadio, m_ui->derRadio})
        connect(radio, &QRadioButton::clicked, this, &CGeneralNamePanel::OnForm);
}

// Defined here because the unique_ptr needs the complete Ui class to delete it.
CGeneralNamePanel::~CGeneralNamePanel() = default;

// Run this before Show, which selects among the entries loaded here. An empty result from one of
// the tables ends in an exception.
void CGeneralNamePanel::Fill()
{
    // Without the blocker, adding the first entry would run OnKind in the middle of filling.
    const QSignalBlocker block(m_ui->kindCombo);
    if (!vocabulary_ui::FillCombo(*m_ui->kindCombo, vocabulary::g_RovGeneralName) ||
        !vocabulary_ui::FillCombo(*m_ui->assignerCharsetCombo, vocabulary::g_RovX509Charset) ||
        !vocabulary_ui::FillCombo(*m_ui->partyCharsetCombo, vocabulary::g_RovX509Charset))
        ThrowGUIException();
}

// Display text for the list box; commas inside a value are not escaped, so it cannot be split
// back. Passing the three texts in one arg call keeps a "%2" typed in a value from being taken for
// a marker.
QString CGeneralNamePanel::RdnLine(const CDlgRDNBase_DATA& rdn)
{
    return QStringLiteral("%1,%2,%3").arg(rdn.attributeName, rdn.value, rdn.charset);
}

void CGeneralNamePanel::Show(const CExtDlgGNBase_DATA& gn)
{
    {
        // The blocker ends with this scope; the layout is set once, by the OnKind call at the end,
        // when the other widgets hold the new record.
        const QSignalBlocker block(m_ui->kindCombo);
        SelectText(*m_ui->kindCombo, gn.kindName);
    }
    m_ui->assignerCheck->setChecked(gn.nameAssignerPresent != 0);
    m_ui->assignerEdit->setText(gn.nameAssigner);
    SelectText(*m_ui->assignerCharsetCombo, gn.nameAssignerCharset);
    m_ui->partyEdit->setText(gn.partyName);
    SelectText(*m_ui->partyCharsetCombo, gn.partyNameCharset);
    m_ui->valueEdit->setText(gn.value);
    m_ui->secondEdit->setText(gn.secondValue);
    // The position in this array is the otherNameForm number, so it must keep the same order as
    // Form: principal 0, GUID 1, permanent 2, DER 3.
    QRadioButton* radios[] = {m_ui->principalRadio, m_ui->guidRadio, m_ui->permanentRadio, m_ui->derRadio};
    // A number outside 0 to 3 would index past the array, so it leaves the radios as they were.
    if (gn.otherNameForm >= 0 && gn.otherNameForm < 4)
        radios[gn.otherNameForm]->setChecked(true);
    m_ui->derEdit->setPlainText(gn.derValue);
    m_directoryName = gn.directoryName;
    m_ui->rdnListBox->clear();
    if (m_directoryName)
        for (const CDlgRDNBase_DATA& rdn : *m_directoryName)
            m_ui->rdnListBox->addItem(RdnLine(rdn));
    // setChecked above emits no clicked, so the enabling has to be done by hand. OnKind comes
    // after the radios are set because, for otherName, it goes on to OnForm, which reads them.
    OnAssigner();
    OnKind();
}

// Gives the otherNameForm number of the checked radio, or -1 when none is checked.
int CGeneralNamePanel::Form() const
{
    if (m_ui->guidRadio->isChecked())
        return 1;
    if (m_ui->permanentRadio->isChecked())
        return 2;
    if (m_ui->derRadio->isChecked())
        return 3;
    return m_ui->principalRadio->isChecked() ? 0 : -1;
}

// Copies hidden and disabled fields too, so a record can carry text that its kind does not use.
// Check therefore picks the fields to test by kind.
CExtDlgGNBase_DATA CGeneralNamePanel::Read() const
{
    CExtDlgGNBase_DATA gn;
    gn.kindName = CurrentText(*m_ui->kindCombo);
    gn.nameAssignerPresent = m_ui->assignerCheck->isChecked() ? 1 : 0;
    gn.nameAssigner = m_ui->assignerEdit->text();
    gn.nameAssignerCharset = CurrentText(*m_ui->assignerCharsetCombo);
    gn.partyName = m_ui->partyEdit->text();
    gn.partyNameCharset = CurrentText(*m_ui->partyCharsetCombo);
    gn.value = m_ui->valueEdit->text();
    gn.secondValue = m_ui->secondEdit->text();
    gn.directoryName = m_directoryName;
    gn.otherNameForm = Form();
    gn.derValue = m_ui->derEdit->toPlainText();
    return gn;
}

// Sets the visibility of each field from the kind's text. Hidden fields keep their contents, so
// switching the kind back and forth loses nothing.
void CGeneralNamePanel::OnKind()
{
    const QString kind = CurrentText(*m_ui->kindCombo);
    const bool simple = IsSimple(kind), edi = kind == kEdi, dir = kind == kDirectory, other = kind == kOther;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->assignerCheck, m_ui->assignerEdit, m_ui->assignerCharsetCombo,
                                                      m_ui->partyLabel, m_ui->partyEdit, m_ui->partyCharsetCombo})
        w->setVisible(edi);
    m_ui->rdnButton->setVisible(dir);
    m_ui->rdnListBox->setVisible(dir);
    if (dir)
        m_ui->rdnButton->setText(QStringLiteral("Name"));
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->principalRadio, m_ui->guidRadio, m_ui->permanentRadio,
                                                      m_ui->derRadio})
        w->setVisible(other);
    m_ui->valueLabel->setVisible(simple);
    m_ui->valueEdit->setVisible(simple);
    // Hidden here for every kind; OnForm brings them back for the otherName forms that use them.
    // When no form is checked, OnForm returns early and otherName shows just its four radios.
    m_ui->secondLabel->setVisible(false);
    m_ui->secondEdit->setVisible(false);
    m_ui->derLabel->setVisible(false);
    m_ui->derEdit->setVisible(false);
    if (simple)
        m_ui->valueLabel->setText(kind);
    if (edi)
        OnAssigner();
    if (other)
        OnForm();
}

// Disabling keeps the text, and Read still returns it, with nameAssignerPresent at 0.
void CGeneralNamePanel::OnAssigner()
{
    const bool on = m_ui->assignerCheck->isChecked();
    m_ui->assignerEdit->setEnabled(on);
    m_ui->assignerCharsetCombo->setEnabled(on);
}

// Lays out the otherName fields: forms 0 and 1 use the value field, form 2 adds the second field,
// and form 3 adds the DER text as well.
void CGeneralNamePanel::OnForm()
{
    const int form = Form();
    if (form < 0)
        return;
    // Holds labels for forms 0 to 2 only; form 3 must stay in the else branch below.
    static const char* const kLabels[] = {"principalName:", "ntdsReplicationGUID:", "permanentIdentifier:"};
    m_ui->valueLabel->setVisible(true);
    m_ui->valueEdit->setVisible(true);
    m_ui->secondLabel->setVisible(form >= 2);
    m_ui->secondEdit->setVisible(form >= 2);
    m_ui->derLabel->setVisible(form == 3);
    m_ui->derEdit->setVisible(form == 3);
    if (form < 3) {
        m_ui->valueLabel->setText(QLatin1String(kLabels[form]));
        m_ui->secondLabel->setText(QStringLiteral("assigner:"));
    } else {
        m_ui->valueLabel->setText(GetResString(IDS_GN_DER_NAME));
        m_ui->secondLabel->setText(GetResString(IDS_GN_DER_ID));
        m_ui->derLabel->setText(GetResString(IDS_GN_DER_VALUE));
    }
}

void CGeneralNamePanel::OnRdnList()
{
    // This test goes by combo position while OnKind compares the text, so the two agree only as
    // long as directoryName is the fourth entry.
    if (m_ui->kindCombo->currentIndex() != 3)
        return;
    CDlgRdnBaseList dlg(m_required, this);
    // The dialog is given a copy, or an empty list when there is no name yet, so leaving it
    // without OK changes nothing here.
    const CDlgRdnBaseList_DATA current = m_directoryName.value_or(CDlgRdnBaseList_DATA{});
    dlg.SetData(&current);
    if (dlg.DoModal() != IDOK)
        return;
    CDlgRdnBaseList_DATA edited;
    dlg.GetData(&edited);
    // From here on m_directoryName holds a value, even if the edited list is empty, which makes
    // the dereference below valid.
    m_directoryName = std::move(edited);
    m_ui->rdnListBox->clear();
    for (const CDlgRDNBase_DATA& rdn : *m_directoryName)
        m_ui->rdnListBox->addItem(RdnLine(rdn));
}

// Returns the first broken rule, or nullopt when the record passes. The number in a Refusal is the
// control to focus: 4411 goes with gn.value, 4414 with gn.secondValue. Most tests for empty text
// apply only when both required and showMessages are set; those for the kind, the charsets and the
// address form apply regardless.
Verdict CGeneralNamePanel::Check(const CExtDlgGNBase_DATA& gn, bool required, bool showMessages, uint32_t noKindText,
                                 uint32_t unknownKindText)
{
    const QString& kind = gn.kindName;
    const bool need = required && showMessages;
    if (kind.isEmpty())
        return Refusal{GetResString(noKindText), 4401};
    if (kind == kDirectory)
        return std::nullopt;
    if (IsSimple(kind)) {
        if (need && gn.value.isEmpty())
            return Refusal{GetResString(IDS_GN_NO_VALUE_SIMPLE), 4411};
        // An empty address has been dealt with above, so one that is not needed passes; a filled
        // one must be readable by CanonicalIpAddress.
        if (kind == kIp && !gn.value.isEmpty() && !CanonicalIpAddress(gn.value))
            return Refusal{FormatRes(IDS_GN_BAD_ADDRESS, gn.value), 4411};
        return std::nullopt;
    }
    if (kind == kEdi) {
        if (gn.nameAssignerPresent) {
            if (need && gn.nameAssigner.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_ASSIGNER_VALUE), 4406};
            if (gn.nameAssignerCharset.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_ASSIGNER_CHARSET), 4407};
        }
        if (need && gn.partyName.isEmpty())
            return Refusal{GetResString(IDS_GN_NO_PARTY_VALUE), 4409};
        if (gn.partyNameCharset.isEmpty())
            return Refusal{GetResString(IDS_GN_NO_PARTY_CHARSET), 4410};
        return std::nullopt;
    }
    if (kind == kOther) {
        // Here every test depends on need, so an optional otherName passes whatever it holds. A
        // form outside 0 to 3 passes too, through the default case.
        if (!need)
            return std::nullopt;
        switch (gn.otherNameForm) {
        case 0:
            if (gn.value.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_PRINCIPAL), 4411};
            break;
        case 1:
            if (gn.value.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_GUID), 4411};
            break;
        case 2:
            if (gn.value.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_PERMANENT_VALUE), 4411};
            if (gn.secondValue.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_PERMANENT_ASSIGNER), 4414};
            break;
        case 3:
            if (gn.value.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_DER_NAME), 4411};
            if (gn.secondValue.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_DER_OID), 4414};
            if (gn.derValue.isEmpty())
                return Refusal{GetResString(IDS_GN_NO_DER_VALUE), 22866};
            break;
        default: break;
        }
        return std::nullopt;
    }
    return Refusal{GetResString(unknownKindText), 4401};
}

// Rewrites an IP address in its canonical form. An address that cannot be read, and the value of
// any other kind, comes back as it was given.
CExtDlgGNBase_DATA CGeneralNamePanel::Canonical(CExtDlgGNBase_DATA gn)
{
    if (gn.kindName == kIp)
        if (auto canonical = CanonicalIpAddress(gn.value))
            gn.value = *canonical;
    return gn;
}
