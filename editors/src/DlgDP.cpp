/*
 * Edits one distribution point: a name given either in full or as relative RDNs, a set of reasons,
 * and the names of the CRL issuer. SetData copies a record in, FillDialog spreads it over the
 * controls and three record lists, and OnOK gathers everything back for GetData. Between filling
 * and OK the lists own the working records, so cancelling leaves m_data as it was. Check boxes and
 * radio buttons enable or show the groups that belong to them.
 */
#include "editors/DlgDP.h"

#include "editors/DlgRDNBase.h"
#include "editors/ExtDlgGNBase.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "resources/string_ids.h"

#include "ui_DlgDP.h"

using namespace editors;

namespace {

constexpr char16_t kListKey[] = u"Software\\Halvor\\Tarnel\\List\\CDlgRdnList\\";

QString Key(const char* leaf)
{
    return QString::fromUtf16(kListKey) + QLatin1String(leaf);
}

} // namespace

// The lists start with null widgets because RecordList has no default constructor and the widgets
// do not exist before setupUi. The real ones are assigned in the body.
CDlgDP::CDlgDP(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgDP")), m_ui(std::make_unique<Ui::DlgDP>()),
      m_rdns(nullptr, nullptr, nullptr, nullptr, &CDlgDP::RdnCells),
      m_names(nullptr, nullptr, nullptr, nullptr, &CDlgDP::NameCells),
      m_issuers(nullptr, nullptr, nullptr, nullptr, &CDlgDP::NameCells)
{
    m_ui->setupUi(this);
    SetIconId(730);
    SetFixedSize(true);
    m_rdns = RecordList<CDlgRDNBase_DATA>(m_ui->rdnList, m_ui->rdnRemoveButton, m_ui->rdnUpButton,
                                          m_ui->rdnDownButton, &CDlgDP::RdnCells);
    m_names = RecordList<CExtDlgGNBase_DATA>(m_ui->fullNameList, m_ui->fullNameRemoveButton, m_ui->fullNameUpButton,
                                             m_ui->fullNameDownButton, &CDlgDP::NameCells);
    m_issuers = RecordList<CExtDlgGNBase_DATA>(m_ui->issuerList, m_ui->issuerRemoveButton, m_ui->issuerUpButton,
                                               m_ui->issuerDownButton, &CDlgDP::NameCells);
    // Connect has to follow the assignments above, since it wires the widgets held at that moment.
    // Its handlers keep the address of the member list, so these members must stay where they are.
    m_rdns.Connect(this, [this](int row, int) { EditRdn(row); });
    m_names.Connect(this, [this](int row, int) { EditName(m_names, row); });
    m_issuers.Connect(this, [this](int row, int) { EditName(m_issuers, row); });
    connect(m_ui->rdnAddButton, &QPushButton::clicked, this, &CDlgDP::AddRdn);
    connect(m_ui->fullNameAddButton, &QPushButton::clicked, this, [this] { AddName(m_names); });
    connect(m_ui->issuerAddButton, &QPushButton::clicked, this, [this] { AddName(m_issuers); });
    for (QCheckBox* box : {static_cast<QCheckBox*>(m_ui->pointCheck), static_cast<QCheckBox*>(m_ui->issuerCheck),
                           static_cast<QCheckBox*>(m_ui->reasonsCheck)})
        connect(box, &QCheckBox::clicked, this, &CDlgDP::ApplyChecks);
    connect(m_ui->fullNameRadio, &QRadioButton::clicked, this, &CDlgDP::OnNameKind);
    connect(m_ui->relativeRadio, &QRadioButton::clicked, this, &CDlgDP::OnNameKind);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgDP::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgDP::reject);
}

CDlgDP::~CDlgDP() = default;

// A null pointer is refused and leaves the present record untouched.
bool CDlgDP::SetData(const CDlgDP_DATA* data)
{
    if (!data)
        return false;
    m_data = *data;
    return true;
}

bool CDlgDP::GetData(CDlgDP_DATA* data) const
{
    if (!data)
        return false;
    *data = m_data;
    return true;
}

// The order of the cells must match the column titles given in FillDialog, because each cell is
// written to the column of its index. The same goes for NameCells.
QStringList CDlgDP::RdnCells(const CDlgRDNBase_DATA& rdn)
{
    return {rdn.attributeName, rdn.charset, GetText(rdn)};
}

QStringList CDlgDP::NameCells(const CExtDlgGNBase_DATA& gn)
{
    return {gn.kindName, gn.GetValueText()};
}

void CDlgDP::FillDialog()
{
    const QStringList nameTitles = {GetResString(IDS_COL_GN_TYPE), GetResString(IDS_COL_DESCRIPTION)};
    SetUpRecordList(*m_ui->rdnList, Key("DpRdn"),
                    {GetResString(IDS_COL_RDN_TYPE), GetResString(IDS_COL_CHARSET), GetResString(IDS_COL_DEFAULT_VALUE)});
    SetUpRecordList(*m_ui->fullNameList, Key("DpGn"), nameTitles);
    SetUpRecordList(*m_ui->issuerList, Key("Iss"), nameTitles);
    // No row is selected yet, so there is nothing to move. A click on a row later sets Up and Down
    // by its position: with three rows, the first allows just Down and the last just Up.
    for (auto* list : {&m_names, &m_issuers})
        list->SetMoveButtons(false);
    m_rdns.SetMoveButtons(false);
    m_rdns.SetItems(m_data.relativeName);
    m_names.SetItems(m_data.fullName);
    m_issuers.SetItems(m_data.crlIssuer);
    m_ui->pointCheck->setChecked(m_data.hasName != 0);
    m_ui->issuerCheck->setChecked(m_data.hasCrlIssuer != 0);
    m_ui->reasonsCheck->setChecked(m_data.hasReasons != 0);
    (m_data.nameKind == 1 ? m_ui->relativeRadio : m_ui->fullNameRadio)->setChecked(true);
    // Reason i belongs to the check box with id 3604 + i, so index 0 is 3604 and index 8 is 3612.
    // An id without a control is skipped.
    for (size_t i = 0; i < m_data.reasons.size(); ++i)
        if (auto* box = gui::ctrl<QCheckBox>(this, 3604 + int(i)))
            box->setChecked(m_data.reasons[i] != 0);
    // setChecked does not emit clicked, so the handlers wired in the constructor have not run.
    // Both are called here to bring the groups in line with the loaded record.
    ApplyChecks();
    OnNameKind();
}

void CDlgDP::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgDP::ApplyChecks()
{
    const bool point = m_ui->pointCheck->isChecked();
    m_ui->fullNameRadio->setEnabled(point);
    m_ui->relativeRadio->setEnabled(point);
    m_ui->fullNameGroup->SetCheck(point);
    m_ui->rdnGroup->SetCheck(point);
    m_ui->issuerGroup->SetCheck(m_ui->issuerCheck->isChecked());
    // These nine ids are the reason boxes of FillDialog and OnOK; the three places must change
    // together. Disabling a box keeps its check mark.
    for (int id = 3604; id <= 3612; ++id)
        if (auto* box = gui::ctrl<QCheckBox>(this, id))
            box->setEnabled(m_ui->reasonsCheck->isChecked());
}

// Shows one of the two groups and hides the other. The records of the hidden list are kept, so
// switching back loses nothing.
void CDlgDP::OnNameKind()
{
    const bool relative = m_ui->relativeRadio->isChecked();
    m_ui->rdnGroup->ShowGroup(relative);
    m_ui->fullNameGroup->ShowGroup(!relative);
}

void CDlgDP::AddRdn()
{
    CDlgRDNBase dlg(true, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_rdns.Append(dlg.Data());
    SetChanged(false);
}

void CDlgDP::EditRdn(int row)
{
    // Guards the indexing below, as the row comes from the view and not from the record vector.
    if (row < 0 || row >= m_rdns.Count())
        return;
    CDlgRDNBase dlg(true, this);
    dlg.SetData(&m_rdns.Items()[size_t(row)]);
    if (dlg.DoModal() == IDOK) {
        // The record is written back on OK alone. Update then redraws its cells, since the list
        // does not notice changes made through Items().
        dlg.GetData(&m_rdns.Items()[size_t(row)]);
        m_rdns.Update(row);
    }
}

// Serves both the full names and the CRL issuers; the caller passes the list that receives the new
// record.
void CDlgDP::AddName(RecordList<CExtDlgGNBase_DATA>& list)
{
    CExtDlgGNBase dlg(1, this);
    if (dlg.DoModal() == IDOK)
        list.Append(dlg.Data());
}

void CDlgDP::EditName(RecordList<CExtDlgGNBase_DATA>& list, int row)
{
    if (row < 0 || row >= list.Count())
        return;
    CExtDlgGNBase dlg(1, this);
    dlg.SetData(&list.Items()[size_t(row)]);
    if (dlg.DoModal() == IDOK) {
        dlg.GetData(&list.Items()[size_t(row)]);
        list.Update(row);
    }
}

void CDlgDP::OnOK()
{
    // The flags are stored beside the contents and do not clear them. With pointCheck off, hasName
    // is 0 while fullName and relativeName still hold their rows, so whoever reads the record must
    // look at the flags first.
    m_data.hasName = m_ui->pointCheck->isChecked() ? 1 : 0;
    m_data.nameKind = m_ui->relativeRadio->isChecked() ? 1 : 0;
    m_data.hasReasons = m_ui->reasonsCheck->isChecked() ? 1 : 0;
    m_data.hasCrlIssuer = m_ui->issuerCheck->isChecked() ? 1 : 0;
    for (size_t i = 0; i < m_data.reasons.size(); ++i) {
        auto* box = gui::ctrl<QCheckBox>(this, 3604 + int(i));
        // A reason whose control is not found is stored as 0.
        m_data.reasons[i] = box && box->isChecked() ? 1 : 0;
    }
    m_data.relativeName = m_rdns.Items();
    m_data.fullName = m_names.Items();
    m_data.crlIssuer = m_issuers.Items();
    accept();
}
