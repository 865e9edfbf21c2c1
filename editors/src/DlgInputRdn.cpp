/*
 * Two dialogs edit the values of name parts in a list: the first works on rules that may be
 * hidden, locked or required, the second on plain records. Both write each new value straight into
 * the vector the caller owns, which must outlive the dialog, and refresh the cell at the same
 * time. Hidden rules have no row, so the first dialog translates between rule index and row
 * through m_rowOfRule; in the second the two numbers are equal. OK validates the whole vector and
 * shows the first failure.
 */
#include "editors/DlgInputRdn.h"

#include "ui_DlgInputRdn.h"

#include "core/MessageBox.h"
#include "core/TextHelpers.h"
#include "editors/DlgCountryCode.h"
#include "editors/DlgInputString.h"
#include "gui/SortedListCtrl.h"
#include "InputList.h"

#include <QItemSelectionModel>
#include <QPalette>

using vocabulary::CDlgRDN_DATA;
using vocabulary::CDlgRDNBase_DATA;

namespace editors {

namespace {

const QString kCountryName = QStringLiteral("countryName");

// A new value for an RDN: the country picker for countryName, otherwise the
// text input of the charset. Nothing when the user cancelled.
std::optional<QString> AskValue(QWidget* parent, const QString& attribute, const QString& value, const QString& charset)
{
    if (attribute == kCountryName)
        return CDlgCountryCode::Pick(parent, value);
    return CDlgInputString::Ask(parent, value, CharsetToAsn1Tag(charset));
}

// Shows the failure of a row: message box, row in view, selected and focused.
void ShowFailedRow(CSortedListCtrl* list, int row, const QString& message)
{
    AfxMessageBox(message, MB_OK | MB_ICONERROR);
    // A hidden rule can fail as well and comes with row -1; then there is the message but no row
    // to select.
    if (row >= 0) {
        const QModelIndex index = list->Model()->index(row, 0);
        list->scrollTo(index);
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    list->setFocus();
}

} // namespace

// ---- RDN rules --------------------------------------------------------------

CDlgInputRdn::CDlgInputRdn(std::vector<CDlgRDN_DATA>* rules, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputRdn")), m_ui(std::make_unique<Ui::DlgInputRdn>()), m_rules(rules)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputRdn"));
    setSizeGripEnabled(true);
    connect(List(), &CSortedListCtrl::BeginLabelEdit, this, &CDlgInputRdn::OnBeginEdit);
    connect(List(), &CSortedListCtrl::EndLabelEdit, this, &CDlgInputRdn::OnEndEdit);
    connect(List(), &QAbstractItemView::doubleClicked, this, &CDlgInputRdn::OnDoubleClick);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputRdn::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputRdn::OnCancel);
}

CDlgInputRdn::~CDlgInputRdn() = default;

CSortedListCtrl* CDlgInputRdn::List() const
{
    return m_ui->rdnList;
}

void CDlgInputRdn::FillDialog()
{
    PrepareInputList(List(), this, QStringLiteral("CDlgInputRdn"),
                     {tr("Etykieta"), tr("Typ"), tr("Wartość"), tr("Typ danych"), tr("Rodzaj")}, 130);
    // Holds one entry per rule, the rule's row or -1 if it is hidden. It is rebuilt here, and
    // stays empty without rules.
    m_rowOfRule.clear();
    if (!m_rules)
        return;
    std::vector<QStringList> rows;
    for (const CDlgRDN_DATA& r : *m_rules) {
        if (r.hidden) {
            m_rowOfRule.push_back(-1);
            continue;
        }
        QStringList flags;
        if (r.editable)
            flags << tr("Edytowalne");
        if (r.required)
            flags << tr("Wymagane");
        // Taken before push_back, so the size is the number of the row about to be added. Three
        // rules with the second hidden give 0, -1, 1.
        m_rowOfRule.push_back(static_cast<int>(rows.size()));
        // kValueColumn must match the place of defaultValue in this list and in the headings
        // above.
        rows.push_back({r.label, r.attributeName, r.defaultValue, r.charset, flags.join(QStringLiteral(", "))});
    }
    List()->Model()->SetRows(std::move(rows));
    // The unique connection keeps a repeated FillDialog from calling the slot twice per change.
    connect(List()->selectionModel(), &QItemSelectionModel::selectionChanged, this, &CDlgInputRdn::OnSelectionChanged,
            Qt::UniqueConnection);
}

void CDlgInputRdn::AfterFill()
{
    AddAnchor(22201, {0, 0}, {100, 100});
    AddAnchor(IDOK, {100, 100});
    AddAnchor(IDCANCEL, {100, 100});
}

int CDlgInputRdn::RowOfRule(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rowOfRule.size()) ? m_rowOfRule[index] : -1;
}

// Searches the map backwards, from row to rule. The test for row >= 0 matters because -1 would
// otherwise match the first hidden rule. The pointer goes into the caller's vector and is valid
// until that vector is resized. With null rules the map is empty, so m_rules is not dereferenced.
CDlgRDN_DATA* CDlgInputRdn::RuleOfRow(int row) const
{
    for (size_t i = 0; i < m_rowOfRule.size(); ++i)
        if (row >= 0 && m_rowOfRule[i] == row)
            return &(*m_rules)[i];
    return nullptr;
}

// Both editing in place and the double click end here, so the refusal of locked rules holds for
// either.
bool CDlgInputRdn::SetValue(int row, const QString& value)
{
    CDlgRDN_DATA* rule = RuleOfRow(row);
    if (!rule || !rule->editable)
        return false;
    rule->defaultValue = value;
    List()->Model()->SetItemText(row, kValueColumn, value);
    return true;
}

// Returns the index of the failing rule, not its row, or -1 if all pass. Hidden rules are checked
// too, and message is set only on failure.
int CDlgInputRdn::CheckRules(QString& message) const
{
    if (!m_rules)
        return -1;
    for (size_t i = 0; i < m_rules->size(); ++i) {
        QString text, value;
        if (!(*m_rules)[i].Validate(text, value)) {
            message = text;
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CDlgInputRdn::ColorRow1(ListCellColors& cell)
{
    const CDlgRDN_DATA* rule = RuleOfRow(cell.row);
    const QPalette& p = List()->palette();
    cell.text = p.color(QPalette::Text);
    cell.background = p.color(QPalette::Base);
    // A row without a rule counts as unlocked. A locked rule gets the dimmed colours, and its
    // value cell is then dark red (128, 0, 0) instead of bright red.
    const bool locked = rule && !rule->editable;
    if (locked) {
        cell.text = p.color(QPalette::Dark);
        cell.background = p.color(QPalette::Midlight);
    }
    if (cell.column == kValueColumn)
        cell.text = locked ? QColor(128, 0, 0) : QColor(255, 0, 0);
    return true;
}

bool CDlgInputRdn::FindEditRow(int& row, int& /*column*/, int direction)
{
    // The starting row must belong to a rule; the test passed below then lets the search stop at
    // editable rows.
    if (!RuleOfRow(row))
        return false;
    // A row without a rule takes the edit, as the list's own rows do.
    return FindEditableRow(row, direction, List()->Model()->rowCount(), [this](int r) {
        const CDlgRDN_DATA* rule = RuleOfRow(r);
        return !rule || rule->editable;
    });
}

void CDlgInputRdn::OnBeginEdit(int row, int column)
{
    if (column == kValueColumn)
        List()->OnEditKey(row, kValueColumn, 0);
}

void CDlgInputRdn::OnEndEdit(ListEditResult* result)
{
    if (!result->cancelled)
        SetValue(result->row, result->text);
}

void CDlgInputRdn::OnSelectionChanged()
{
    // A locked rule cannot stay selected.
    QItemSelectionModel* selection = List()->selectionModel();
    // Deselecting emits selectionChanged and enters this slot again. That ends, since each pass
    // removes a locked row, and selectedRows returns a copy, so the loop is not disturbed.
    for (const QModelIndex& index : selection->selectedRows()) {
        const CDlgRDN_DATA* rule = RuleOfRow(index.row());
        if (rule && !rule->editable)
            selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

void CDlgInputRdn::OnDoubleClick(const QModelIndex& index)
{
    // An invalid index has row -1, for which RuleOfRow returns null, so calling it before the
    // validity test does no harm.
    CDlgRDN_DATA* rule = RuleOfRow(index.row());
    if (!index.isValid() || !rule || !rule->editable)
        return;
    if (const auto value = AskValue(this, rule->attributeName, rule->defaultValue, rule->charset))
        SetValue(index.row(), *value);
}

void CDlgInputRdn::OnOK()
{
    // Saved before the check, so the list state is kept even if the rules are refused.
    List()->SaveState();
    QString message;
    const int failed = CheckRules(message);
    if (failed >= 0) {
        ShowFailedRow(List(), RowOfRule(failed), message);
        return;
    }
    accept();
}

void CDlgInputRdn::OnCancel()
{
    // Saves the list state only. Values already set remain in the caller's vector, so a caller who
    // wants to drop them must pass a copy.
    List()->SaveState();
    reject();
}

// ---- plain RDNs -------------------------------------------------------------

CDlgInputRdnBase::CDlgInputRdnBase(std::vector<CDlgRDNBase_DATA>* rdns, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputRdnBase")), m_ui(std::make_unique<Ui::DlgInputRdn>()), m_rdns(rdns)
{
    // Uses the same form as the rule dialog, so the list and both buttons have the same names; the
    // columns are set in FillDialog.
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgInputRdnBase"));
    setSizeGripEnabled(true);
    connect(List(), &CSortedListCtrl::BeginLabelEdit, this, [this](int row, int column) {
        if (column == kValueColumn)
            List()->OnEditKey(row, kValueColumn, 0);
    });
    connect(List(), &CSortedListCtrl::EndLabelEdit, this, [this](ListEditResult* r) {
        if (!r->cancelled)
            SetValue(r->row, r->text);
    });
    connect(List(), &QAbstractItemView::doubleClicked, this, &CDlgInputRdnBase::OnDoubleClick);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputRdnBase::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputRdnBase::OnCancel);
}

CDlgInputRdnBase::~CDlgInputRdnBase() = default;

CSortedListCtrl* CDlgInputRdnBase::List() const
{
    return m_ui->rdnList;
}

void CDlgInputRdnBase::FillDialog()
{
    PrepareInputList(List(), this, QStringLiteral("CDlgInputRdnBase"), {tr("Typ"), tr("Wartość"), tr("Typ danych")}, 130);
    if (!m_rdns)
        return;
    std::vector<QStringList> rows;
    // Every record gets a row in vector order. The other methods rely on this and use the row as
    // the index.
    for (const CDlgRDNBase_DATA& r : *m_rdns)
        rows.push_back({r.attributeName, r.value, r.charset});
    List()->Model()->SetRows(std::move(rows));
}

void CDlgInputRdnBase::AfterFill()
{
    AddAnchor(22201, {0, 0}, {100, 100});
    AddAnchor(IDOK, {100, 100});
    AddAnchor(IDCANCEL, {100, 100});
}

// Plain records have no lock, so any row within the vector can be changed. False means there is no
// vector or the row lies outside it.
bool CDlgInputRdnBase::SetValue(int row, const QString& value)
{
    if (!m_rdns || row < 0 || row >= static_cast<int>(m_rdns->size()))
        return false;
    (*m_rdns)[static_cast<size_t>(row)].value = value;
    List()->Model()->SetItemText(row, kValueColumn, value);
    return true;
}

// The returned index is also the row, so OnOK passes it to ShowFailedRow without translation. -1
// means that all records passed or there is no vector.
int CDlgInputRdnBase::CheckRdns(QString& message) const
{
    if (!m_rdns)
        return -1;
    for (size_t i = 0; i < m_rdns->size(); ++i) {
        QString text, value;
        if (!(*m_rdns)[i].Validate(text, value, QString())) {
            message = text;
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool CDlgInputRdnBase::ColorRow1(ListCellColors& cell)
{
    const QPalette& p = List()->palette();
    cell.text = cell.column == kValueColumn ? QColor(255, 0, 0) : p.color(QPalette::Text);
    cell.background = p.color(QPalette::Base);
    return true;
}

// Allows each existing record and does not move the row, since there are no locked ones to skip.
bool CDlgInputRdnBase::FindEditRow(int& row, int& /*column*/, int /*direction*/)
{
    return m_rdns && row >= 0 && row < static_cast<int>(m_rdns->size());
}

void CDlgInputRdnBase::OnDoubleClick(const QModelIndex& index)
{
    if (!index.isValid() || !m_rdns || index.row() >= static_cast<int>(m_rdns->size()))
        return;
    // The reference survives SetValue, which assigns to the element's string without resizing the
    // vector.
    const CDlgRDNBase_DATA& rdn = (*m_rdns)[static_cast<size_t>(index.row())];
    if (const auto value = AskValue(this, rdn.attributeName, rdn.value, rdn.charset))
        SetValue(index.row(), *value);
}

void CDlgInputRdnBase::OnOK()
{
    List()->SaveState();
    // Without a vector OK does not close the dialog, unlike in the rule dialog, where null rules
    // pass the check.
    if (!m_rdns) {
        List()->setFocus();
        return;
    }
    QString message;
    const int failed = CheckRdns(message);
    if (failed >= 0) {
        ShowFailedRow(List(), failed, message);
        return;
    }
    accept();
}

void CDlgInputRdnBase::OnCancel()
{
    List()->SaveState();
    reject();
}

} // namespace editors
