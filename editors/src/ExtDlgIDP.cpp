/*
 * Edits one issuing distribution point record: the widgets are filled from m_data, the user
 * changes them, and OnOK writes them back before the dialog is accepted. The full name and the
 * relative name each have a row list, wired once in the constructor and filled when the dialog is
 * shown. ApplyStates derives what is enabled and visible from the check boxes and radios, so it
 * has to run after a fill as well as after a click. The XML getters build their text from a record
 * and do not read the widgets, so edits show up there only after OnOK.
 */
#include "editors/ExtDlgIDP.h"

#include "editors/ExtDlgCommon.h"
#include "editors/ExtensionXml.h"
#include "editors/ElementEditors.h"
#include "editors/ItemEditors.h"

#include "ui_ExtDlgIDP.h"

#include "core/MessageBox.h"
#include "resources/string_ids.h"

namespace editors {

using namespace vocabulary;

namespace {

// The check boxes of the sixteen values, in record order after the name's two.
constexpr int kReasonBoxes[] = {22654, 22655, 22656, 22657, 22658, 22659, 22660, 22661, 22662};

// Wires adding and editing for a list whose items are edited by a dialog. The lambdas keep a
// reference to rows but their own copy of edit, so rows has to outlive the callbacks; here both
// lists are members of the dialog.
template <class Item, class Edit>
void EditRows(ExtListRows<Item>& rows, Edit edit)
{
    rows.onAdd = [&rows, edit] {
        Item item;
        if (edit(item))
            rows.Append(std::move(item));
    };
    rows.onEdit = [&rows, edit](int row) {
        // The edit works on a copy, so a cancelled dialog leaves the row as it was.
        Item copy = rows.Items()[size_t(row)];
        if (edit(copy)) {
            rows.Items()[size_t(row)] = std::move(copy);
            rows.Refresh(row);
        }
    };
}

}  // namespace

CExtDlgIDP::CExtDlgIDP(QWidget* parent) : CExtDlgForm(parent, "CExtDlgIDP")
{
    SetFixedSize(true);
    m_fullNames.Attach(
        this, m_ui->fullNameList,
        {m_ui->fullNameAddButton, m_ui->fullNameRemoveButton, m_ui->fullNameUpButton, m_ui->fullNameDownButton},
        [](const CExtDlgGNBase_DATA& gn) {
            return QStringList{gn.kindName, gn.GetValueText()};
        });
    EditRows(m_fullNames, [this](CExtDlgGNBase_DATA& gn) {
        return EditGeneralName(this, gn, true);
    });
    m_relativeNames.Attach(this, m_ui->relativeNameList,
                           {m_ui->relativeNameAddButton, m_ui->relativeNameRemoveButton, m_ui->relativeNameUpButton,
                            m_ui->relativeNameDownButton},
                           [](const CDlgRDNBase_DATA& r) {
                               return QStringList{r.attributeName, r.charset, r.value};
                           });
    EditRows(m_relativeNames, [this](CDlgRDNBase_DATA& rdn) {
        // The editor is looked up at each call, and without one the edit counts as cancelled, so
        // no row is added or changed.
        const auto& edit = ItemEditors().rdnValue;
        return edit && edit(this, rdn, true);
    });
    for (QAbstractButton* box :
         {static_cast<QAbstractButton*>(m_ui->pointCheck), static_cast<QAbstractButton*>(m_ui->someReasonsCheck),
          static_cast<QAbstractButton*>(m_ui->fullNameRadio), static_cast<QAbstractButton*>(m_ui->relativeNameRadio)})
        connect(box, &QAbstractButton::clicked, this, &CExtDlgIDP::ApplyStates);
}

CExtDlgIDP::~CExtDlgIDP() = default;

void CExtDlgIDP::FillDialog()
{
    m_relativeNames.SetUp(ListKey("CExtDlgIDP\\DpRdn"),
                          Titles({IDS_COL_RDN_TYPE, IDS_COL_CHARSET, IDS_COL_DEFAULT_VALUE}));
    m_fullNames.SetUp(ListKey("CExtDlgIDP\\DpGn"), Titles({IDS_COL_GN_TYPE, IDS_COL_DESCRIPTION}));
    m_ui->pointCheck->setChecked(m_data.hasName == 1);
    m_ui->fullNameRadio->setChecked(m_data.nameKind == 0);
    m_ui->relativeNameRadio->setChecked(m_data.nameKind == 1);
    m_ui->userCertsCheck->setChecked(m_data.onlyContainsUserCerts == 1);
    m_ui->caCertsCheck->setChecked(m_data.onlyContainsCACerts == 1);
    m_ui->someReasonsCheck->setChecked(m_data.hasReasons == 1);
    // Flag i belongs to entry i of kReasonBoxes, and OnOK reads it back by the same index. Both
    // must keep one order, and the record may not hold more flags than the table has boxes.
    for (size_t i = 0; i < m_data.reasons.size(); ++i)
        gui::ctrl<QCheckBox>(this, kReasonBoxes[i])->setChecked(m_data.reasons[i] == 1);
    m_ui->indirectCrlCheck->setChecked(m_data.indirectCRL == 1);
    m_ui->attributeCertsCheck->setChecked(m_data.onlyContainsAttributeCerts == 1);
    m_fullNames.Fill(m_data.fullName);
    m_relativeNames.Fill(m_data.relativeName);
    m_ui->relativeNameAddButton->setEnabled(bool(ItemEditors().rdnValue));
    // setChecked does not emit clicked, so the states have to be brought up to date by hand here.
    ApplyStates();
}

// The check box greys the name part, while the radios decide which group is visible. With the
// point unticked and the full name radio on, the full name group is still shown, but disabled.
void CExtDlgIDP::ApplyStates()
{
    const bool point = m_ui->pointCheck->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->fullNameRadio), static_cast<QWidget*>(m_ui->relativeNameRadio),
                       static_cast<QWidget*>(m_ui->fullNameGroup), static_cast<QWidget*>(m_ui->relativeNameGroup)})
        w->setEnabled(point);
    m_ui->fullNameGroup->setVisible(m_ui->fullNameRadio->isChecked());
    m_ui->relativeNameGroup->setVisible(m_ui->relativeNameRadio->isChecked());
    m_ui->reasonBox->setEnabled(m_ui->someReasonsCheck->isChecked());
}

void CExtDlgIDP::SaveLayouts()
{
    m_fullNames.List()->SaveState();
    m_relativeNames.List()->SaveState();
}

// Disabled and hidden parts are stored too: a reason ticked before the reasons were switched off
// stays in the record, with hasReasons at 0. Both name lists are gathered whichever kind is
// chosen.
void CExtDlgIDP::OnOK()
{
    SaveLayouts();
    auto flag = [](const QAbstractButton* b) { return b->isChecked() ? 1 : 0; };
    m_data.hasName = flag(m_ui->pointCheck);
    m_data.nameKind = m_ui->relativeNameRadio->isChecked() ? 1 : 0;
    m_data.onlyContainsUserCerts = flag(m_ui->userCertsCheck);
    m_data.onlyContainsCACerts = flag(m_ui->caCertsCheck);
    m_data.hasReasons = flag(m_ui->someReasonsCheck);
    for (size_t i = 0; i < m_data.reasons.size(); ++i)
        m_data.reasons[i] = flag(gui::ctrl<QCheckBox>(this, kReasonBoxes[i]));
    m_data.indirectCRL = flag(m_ui->indirectCrlCheck);
    m_data.onlyContainsAttributeCerts = flag(m_ui->attributeCertsCheck);
    m_fullNames.Gather(m_data.fullName);
    m_relativeNames.Gather(m_data.relativeName);
    accept();
}

// Column layouts are kept on cancel as well; m_data is not touched.
void CExtDlgIDP::reject()
{
    SaveLayouts();
    CRovDialog::reject();
}

bool CExtDlgIDP::GetXml(QString& xml)
{
    xml = IdpXml(m_data);
    return true;
}

// A record of another type gives a null cast, and the dialog's own data is used instead.
bool CExtDlgIDP::GetXmlOf(QString& xml, const CExtDlgBase_DATA& record)
{
    const auto* idp = dynamic_cast<const CExtDlgIDP_DATA*>(&record);
    xml = IdpXml(idp ? *idp : m_data);
    return true;
}

}  // namespace editors
