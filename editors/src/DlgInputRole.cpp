/*
 * Shows the general names of an authority list and a role-name list in one table and lets the user
 * change their values. The rows are the two vectors laid end to end, and NameOfRow() turns a row
 * back into its entry, so coloring, editing and checking depend on that order. Plain names can be
 * edited in the cell, while structured ones are opened, where an editor exists, by a double click.
 * Edits go straight into the caller's vectors, which must outlive the dialog and keep their sizes
 * while it is open.
 */
#include "editors/DlgInputRole.h"

#include "ui_DlgInputRole.h"

#include "core/MessageBox.h"
#include "editors/DlgInputDER.h"
#include "editors/DlgInputPemID.h"
#include "editors/DlgInputRdn.h"
#include "editors/DlgInputString.h"
#include "gui/SortedListCtrl.h"
#include "InputList.h"

#include <QItemSelectionModel>
#include <QPalette>

using vocabulary::CExtDlgGNBase_DATA;

namespace editors {

namespace {

const QString kOtherName = QStringLiteral("otherName");
const QString kDirectoryName = QStringLiteral("directoryName");
const QString kEdiPartyName = QStringLiteral("ediPartyName");

// The order matters: OnDoubleClick() treats a form above kDer as not editable, so a form added
// after it stays closed until that test changes too.
enum OtherNameForm { kPrincipalName = 0, kGuid = 1, kPermanentIdentifier = 2, kDer = 3 };

} // namespace

CDlgInputRole::CDlgInputRole(Names* authorities, Names* roleNames, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputRole")),
      m_ui(std::make_unique<Ui::DlgInputRole>()),
      m_authorities(authorities),
      m_roleNames(roleNames)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputRole"));
    setSizeGripEnabled(true);
    connect(List(), &CSortedListCtrl::BeginLabelEdit, this, [this](int row, int column) {
        if (column == kValueColumn)
            List()->OnEditKey(row, kValueColumn, 0);
    });
    connect(List(), &CSortedListCtrl::EndLabelEdit, this, &CDlgInputRole::OnEndEdit);
    connect(List(), &QAbstractItemView::doubleClicked, this, &CDlgInputRole::OnDoubleClick);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputRole::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputRole::OnCancel);
}

CDlgInputRole::~CDlgInputRole() = default;

CSortedListCtrl* CDlgInputRole::List() const
{
    return m_ui->roleList;
}

// In-cell editing passes over these kinds, because a single text cannot carry all their fields.
// The comparison is case-sensitive, so kindName must have exactly these spellings.
bool CDlgInputRole::IsStructured(const CExtDlgGNBase_DATA& name)
{
    return name.kindName == kOtherName || name.kindName == kDirectoryName || name.kindName == kEdiPartyName;
}

// Authorities come first, then role names. With 2 authorities and 3 role names, row 1 is the
// second authority, row 3 becomes 3 - 2 = 1, the second role name, and row 5 becomes 3 and gives
// null. A null vector counts as empty. The pointer leads into the vector itself and dies when that
// vector reallocates.
CExtDlgGNBase_DATA* CDlgInputRole::NameOfRow(int row) const
{
    if (row < 0)
        return nullptr;
    const int authorities = m_authorities ? static_cast<int>(m_authorities->size()) : 0;
    if (row < authorities)
        return &(*m_authorities)[static_cast<size_t>(row)];
    row -= authorities;
    if (m_roleNames && row < static_cast<int>(m_roleNames->size()))
        return &(*m_roleNames)[static_cast<size_t>(row)];
    return nullptr;
}

void CDlgInputRole::FillDialog()
{
    PrepareInputList(List(), this, QStringLiteral("CDlgInputRole"), {tr("Lokalizacja"), tr("Typ"), tr("Wartość")}, 160);
    std::vector<QStringList> rows;
    auto add = [&](const Names* names, const QString& where) {
        if (!names)
            return;
        for (const CExtDlgGNBase_DATA& gn : *names)
            rows.push_back({where, gn.kindName, IsStructured(gn) ? QString() : gn.value});
    };
    // Must stay in the order NameOfRow() expects, or an edit would reach the wrong entry.
    add(m_authorities, QStringLiteral("Authority"));
    add(m_roleNames, QStringLiteral("Role"));
    List()->Model()->SetRows(std::move(rows));
}

void CDlgInputRole::AfterFill()
{
    AddAnchor(22718, {0, 0}, {100, 100});
    AddAnchor(IDOK, {100, 100});
    AddAnchor(IDCANCEL, {100, 100});
}

// The yellow and red shades are fixed, while the other colors follow the palette of the list. A
// row without a name is drawn like a plain one.
bool CDlgInputRole::ColorRow1(ListCellColors& cell)
{
    const CExtDlgGNBase_DATA* gn = NameOfRow(cell.row);
    const QPalette& p = List()->palette();
    const bool structured = gn && IsStructured(*gn);
    cell.text = p.color(QPalette::Text);
    cell.background = structured ? QColor(255, 255, 0) : p.color(QPalette::Base);
    if (cell.column == kValueColumn)
        cell.text = structured ? QColor(128, 0, 0) : QColor(255, 0, 0);
    return true;
}

// The search starts only from a row that has a name and accepts only rows with plain names, so
// moving between editable cells steps over the structured ones.
bool CDlgInputRole::FindEditRow(int& row, int& /*column*/, int direction)
{
    if (!NameOfRow(row))
        return false;
    return FindEditableRow(row, direction, List()->Model()->rowCount(), [this](int r) {
        const CExtDlgGNBase_DATA* gn = NameOfRow(r);
        return gn && !IsStructured(*gn);
    });
}

// Refreshes the cell from the entry, which is the master copy. An otherName may be spread over
// value, secondValue and derValue, so its text comes from GetValueText().
void CDlgInputRole::ShowValue(int row)
{
    const CExtDlgGNBase_DATA* gn = NameOfRow(row);
    if (gn)
        List()->Model()->SetItemText(row, kValueColumn, gn->kindName == kOtherName ? gn->GetValueText() : gn->value);
}

// A structured name is refused here as well, since the cell text would replace its value field and
// leave the other fields as they were.
void CDlgInputRole::OnEndEdit(ListEditResult* result)
{
    CExtDlgGNBase_DATA* gn = NameOfRow(result->row);
    if (result->cancelled || !gn || IsStructured(*gn))
        return;
    gn->value = result->text;
    ShowValue(result->row);
}

void CDlgInputRole::OnDoubleClick(const QModelIndex& index)
{
    // An invalid index has row -1, for which NameOfRow() returns null, so looking up before the
    // validity test does no harm.
    CExtDlgGNBase_DATA* gn = NameOfRow(index.row());
    if (!index.isValid() || !gn)
        return;
    if (gn->kindName == kEdiPartyName || (gn->kindName == kOtherName && gn->otherNameForm > kDer))
        return;
    if (gn->kindName == kDirectoryName) {
        // The RDNs are edited in place; Cancel puts the old ones back.
        if (!gn->directoryName)
            gn->directoryName.emplace();
        // Taken after a missing directory name has been created, so there is a list to copy; such
        // a name keeps an empty list after Cancel.
        const std::vector<vocabulary::CDlgRDNBase_DATA> copy = *gn->directoryName;
        CDlgInputRdnBase rdns(&*gn->directoryName, this);
        if (rdns.DoModal() != IDOK)
            *gn->directoryName = copy;
        return;
    }
    if (gn->kindName == kOtherName && gn->otherNameForm == kPermanentIdentifier) {
        CDlgInputPemID input(gn->value, gn->secondValue, nullptr);
        if (input.DoModal() == IDOK) {
            gn->value = input.m_strValue;
            gn->secondValue = input.m_strAssigner;
            ShowValue(index.row());
        }
        return;
    }
    if (gn->kindName == kOtherName && gn->otherNameForm == kDer) {
        CDlgInputDER input(gn->value, gn->secondValue, gn->derValue, nullptr);
        if (input.DoModal() == IDOK) {
            gn->value = input.m_strName;
            gn->secondValue = input.m_strId;
            gn->derValue = input.m_strValue;
            ShowValue(index.row());
        }
        return;
    }
    // Handles the plain names and the otherName forms kPrincipalName and kGuid. Cancel gives
    // nullopt and leaves the entry alone, whereas an accepted empty text clears the value.
    if (const auto text = CDlgInputString::Ask(this, gn->value, CDlgInputString::kIa5)) {
        gn->value = *text;
        ShowValue(index.row());
    }
}

// AppendRtf() serves as the test: its output goes to a scratch text, which becomes the message
// when the call fails. Returns the first failing row, or -1 when none fails.
int CDlgInputRole::CheckNames(QString& message) const
{
    const int rows = List()->Model()->rowCount();
    for (int row = 0; row < rows; ++row) {
        const CExtDlgGNBase_DATA* gn = NameOfRow(row);
        if (!gn)
            continue;
        QString text;
        if (!gn->AppendRtf(text, QString())) {
            message = text;
            return row;
        }
    }
    return -1;
}

void CDlgInputRole::OnOK()
{
    // Saved before the check, so the list state is kept even when OK is refused.
    List()->SaveState();
    QString message;
    const int row = CheckNames(message);
    if (row >= 0) {
        AfxMessageBox(message, MB_OK | MB_ICONERROR);
        const QModelIndex index = List()->Model()->index(row, 0);
        List()->scrollTo(index);
        List()->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        List()->setFocus();
        return;
    }
    accept();
}

// Restores no names: finished edits are already in the caller's vectors, so a caller that may need
// the old ones keeps its own copy.
void CDlgInputRole::OnCancel()
{
    List()->SaveState();
    reject();
}

} // namespace editors
