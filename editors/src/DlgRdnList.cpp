/*
 * Two list dialogs, one for RDN rules and one for plain RDNs, built on the same form. In both,
 * SetData collects records in a vector, FillDialog hands them to a RecordList, and adding or
 * opening a row works on that list through the matching single-record dialog. OK needs at least
 * one row and copies the list back to the vector, from which GetData serves the caller. The rule
 * list can also switch its flags directly in the table through ToggleFlag.
 */
#include "editors/DlgRdnList.h"

#include "editors/DlgRDN.h"
#include "editors/DlgRDNBase.h"
#include "editors/EditorSupport.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/StrLoader.h"
#include "resources/string_ids.h"

#include "ui_DlgRdnList.h"

using namespace editors;

namespace {

QString YesNo(int32_t flag)
{
    return GetResString(flag != 0 ? IDS_YES : IDS_NO);
}

// These buttons act on a selected row, and a freshly filled list starts without them enabled.
void SetUpButtons(Ui::DlgRdnList& ui)
{
    ui.removeButton->setEnabled(false);
    ui.upButton->setEnabled(false);
    ui.downButton->setEnabled(false);
}

void AddAnchors(CRovDialog& dlg)
{
    dlg.GetToolTip().AddToolsById();
}

} // namespace

// --- RDN rules ---------------------------------------------------------------

CDlgRdnList::CDlgRdnList(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgRdnList")), m_ui(std::make_unique<Ui::DlgRdnList>()),
      m_rows(nullptr, nullptr, nullptr, nullptr, &CDlgRdnList::Cells)
{
    m_ui->setupUi(this);
    // The list is built with null widgets in the initialiser because the widgets exist only after
    // setupUi. It is replaced here by one bound to the real widgets, and Connect must come after
    // that.
    m_rows = RecordList<CDlgRDN_DATA>(m_ui->rdnList, m_ui->removeButton, m_ui->upButton, m_ui->downButton,
                                      &CDlgRdnList::Cells);
    SetIconId(730);
    resize(720, 320);  // room for the seven columns
    m_rows.Connect(this, [this](int row, int column) { OnOpen(row, column); });
    connect(m_ui->addButton, &QPushButton::clicked, this, &CDlgRdnList::OnAdd);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgRdnList::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgRdnList::reject);
}

CDlgRdnList::~CDlgRdnList() = default;

// Appends to the rules already held, so a second call extends the list instead of replacing it.
bool CDlgRdnList::SetData(const CDlgRdnList_DATA* data)
{
    if (!data)
        return false;
    m_rules.insert(m_rules.end(), data->begin(), data->end());
    return true;
}

bool CDlgRdnList::GetData(CDlgRdnList_DATA* data) const
{
    if (!data)
        return false;
    *data = m_rules;
    // Asks the vector to give up spare capacity; the contents stay the same.
    data->shrink_to_fit();
    return true;
}

// The order of these cells is fixed by two other places: the headings in FillDialog, and the
// column numbers 4, 5 and 6 that OnOpen and ToggleFlag use for required, editable and hidden.
QStringList CDlgRdnList::Cells(const CDlgRDN_DATA& r)
{
    return {r.label, r.attributeName, r.charset, r.defaultValue, YesNo(r.required), YesNo(r.editable), YesNo(r.hidden)};
}

// Flips one flag of a rule in place, or returns a refusal and leaves the rule unchanged. It
// applies the limits CDlgRDN::Check sets for an empty default value, but before the change, so
// only the direction that would break one is refused. Other columns do nothing.
Verdict CDlgRdnList::ToggleFlag(CDlgRDN_DATA& r, int column)
{
    const bool empty = r.defaultValue.isEmpty();
    switch (column) {
    case 4:
        // Only switching required on is tested; switching it off always works. With an empty
        // default, editable=0 and hidden=1, the locked message comes first.
        if (r.required == 0 && empty && r.editable == 0)
            return Refusal{GetResString(IDS_RDN_TOGGLE_REQUIRED_LOCKED), 18702};
        if (r.required == 0 && empty && r.hidden == 1)
            return Refusal{GetResString(IDS_RDN_TOGGLE_REQUIRED_HIDDEN), 18702};
        r.required = r.required ? 0 : 1;
        return std::nullopt;
    case 5:
        if (r.editable == 1 && empty && r.required == 1)
            return Refusal{GetResString(IDS_RDN_TOGGLE_LOCKED), 18702};
        r.editable = r.editable ? 0 : 1;
        // Editable and hidden exclude each other, as in CDlgRDN. A rule with editable=0 and
        // hidden=1 becomes editable=1 and hidden=0 in one step.
        if (r.editable == 1 && r.hidden == 1)
            r.hidden = 0;
        return std::nullopt;
    case 6:
        // A hidden rule needs a default value, required or not; the required flag only selects the
        // message. Showing a hidden rule again is never refused.
        if (r.hidden == 0 && empty)
            return Refusal{GetResString(r.required == 1 ? IDS_RDN_TOGGLE_REQUIRED_HIDDEN : IDS_RDN_TOGGLE_HIDDEN_EMPTY),
                           18702};
        r.hidden = r.hidden ? 0 : 1;
        if (r.hidden == 1 && r.editable == 1)
            r.editable = 0;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void CDlgRdnList::FillDialog()
{
    SetUpRecordList(*m_ui->rdnList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\DlgRdnList"),
                    {GetResString(IDS_COL_LABEL), GetResString(IDS_COL_RDN_TYPE), GetResString(IDS_COL_CHARSET),
                     GetResString(IDS_COL_DEFAULT_VALUE), GetResString(IDS_COL_REQUIRED),
                     GetResString(IDS_COL_EDITABLE), GetResString(IDS_COL_HIDDEN)});
    SetUpButtons(*m_ui);
    m_rows.SetItems(m_rules);
}

void CDlgRdnList::AfterFill()
{
    AddAnchors(*this);
    GetToolTip().AddTool(m_ui->sizeGrip, GetResString(IDS_SIZE_GRIP_TIP));
}

void CDlgRdnList::OnAdd()
{
    CDlgRDN dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    m_rows.Append(dlg.Data());
    SetChanged(false);
    m_rows.DisableButtons();
}

// Opens a row for editing, or flips the flag when one of the three flag columns was hit. The row
// check covers activation outside the rows.
void CDlgRdnList::OnOpen(int row, int column)
{
    if (row < 0 || row >= m_rows.Count())
        return;
    CDlgRDN_DATA& rule = m_rows.Items()[size_t(row)];
    if (column >= 4 && column <= 6) {
        if (const Verdict refusal = ToggleFlag(rule, column))
            AfxMessageBox(refusal->message, MB_OK | MB_ICONERROR);
        // Runs after a refusal too; the rule is unchanged then, so the row shows the same text.
        m_rows.Update(row);
        return;
    }
    CDlgRDN dlg(this);
    dlg.SetData(&rule);
    if (dlg.DoModal() == IDOK) {
        dlg.GetData(&rule);
        m_rows.Update(row);
    }
}

void CDlgRdnList::OnOK()
{
    // Saved before the empty check, so the list's view state is kept even when OK is refused.
    // reject saves it as well.
    m_ui->rdnList->SaveState();
    if (m_rows.Count() == 0)
        return Refuse(*this, GetResString(IDS_LIST_EMPTY), m_ui->rdnList);
    m_rules = m_rows.Items();
    accept();
}

void CDlgRdnList::reject()
{
    m_ui->rdnList->SaveState();
    CRovDialog::reject();
}

// --- plain RDNs -----------------------------------------------------------------

CDlgRdnBaseList::CDlgRdnBaseList(bool valueRequired, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgRdnBaseList")), m_ui(std::make_unique<Ui::DlgRdnList>()),
      m_valueRequired(valueRequired), m_rows(nullptr, nullptr, nullptr, nullptr, &CDlgRdnBaseList::Cells)
{
    m_ui->setupUi(this);
    // Both dialogs use the Ui::DlgRdnList form, so this one sets its own object name.
    setObjectName(QStringLiteral("CDlgRdnBaseList"));
    m_rows = RecordList<CDlgRDNBase_DATA>(m_ui->rdnList, m_ui->removeButton, m_ui->upButton, m_ui->downButton,
                                          &CDlgRdnBaseList::Cells);
    SetIconId(730);
    m_rows.Connect(this, [this](int row, int) { OnOpen(row); });
    connect(m_ui->addButton, &QPushButton::clicked, this, &CDlgRdnBaseList::OnAdd);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgRdnBaseList::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgRdnBaseList::reject);
}

CDlgRdnBaseList::~CDlgRdnBaseList() = default;

bool CDlgRdnBaseList::SetData(const CDlgRdnBaseList_DATA* data)
{
    if (!data)
        return false;
    m_rdns.insert(m_rdns.end(), data->begin(), data->end());
    return true;
}

bool CDlgRdnBaseList::GetData(CDlgRdnBaseList_DATA* data) const
{
    if (!data)
        return false;
    *data = m_rdns;
    data->shrink_to_fit();
    return true;
}

QStringList CDlgRdnBaseList::Cells(const CDlgRDNBase_DATA& r)
{
    return {r.attributeName, r.charset, r.value};
}

void CDlgRdnBaseList::FillDialog()
{
    // Has its own settings path, since this list has three columns and the rule list seven. The
    // headings follow the order in Cells.
    SetUpRecordList(*m_ui->rdnList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\DlgRdnBaseList"),
                    {GetResString(IDS_COL_RDN_TYPE), GetResString(IDS_COL_CHARSET), GetResString(IDS_COL_DEFAULT_VALUE)});
    SetUpButtons(*m_ui);
    m_rows.SetItems(m_rdns);
}

void CDlgRdnBaseList::AfterFill()
{
    AddAnchors(*this);
    GetToolTip().AddTool(m_ui->sizeGrip, GetResString(IDS_SIZE_GRIP_TIP));
}

void CDlgRdnBaseList::OnAdd()
{
    CDlgRDNBase dlg(m_valueRequired, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_rows.Append(dlg.Data());
    SetChanged(false);
    m_rows.DisableButtons();
}

void CDlgRdnBaseList::OnOpen(int row)
{
    if (row < 0 || row >= m_rows.Count())
        return;
    CDlgRDNBase dlg(m_valueRequired, this);
    // The dialog works on its own copy; the row is overwritten only after IDOK, so cancelling
    // leaves it as it was.
    dlg.SetData(&m_rows.Items()[size_t(row)]);
    if (dlg.DoModal() == IDOK) {
        dlg.GetData(&m_rows.Items()[size_t(row)]);
        m_rows.Update(row);
    }
}

void CDlgRdnBaseList::OnOK()
{
    m_ui->rdnList->SaveState();
    // An empty list is refused, so a caller that gets IDOK receives at least one RDN.
    if (m_rows.Count() == 0)
        return Refuse(*this, GetResString(IDS_LIST_EMPTY), m_ui->rdnList);
    m_rdns = m_rows.Items();
    accept();
}

void CDlgRdnBaseList::reject()
{
    m_ui->rdnList->SaveState();
    CRovDialog::reject();
}
