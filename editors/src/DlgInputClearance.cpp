/*
 * Two dialogs edit a clearance: the first holds the policy id, six class flags and a list of
 * security categories, the second one category with its issuer names, e-mail and validity bounds.
 * The first works on its own copy of the list in m_rows and writes to the caller's vector in OnOK,
 * after the policy check has passed. The second writes straight into the record it was given, so
 * OnOpen hands it a copy and takes that copy over on IDOK.
 */
#include "editors/DlgInputClearance.h"

#include "editors/DlgSecurityCategory.h"
#include "editors/EditorSupport.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/TextHelpers.h"
#include "resources/string_ids.h"

#include "ui_DlgInputClearance.h"
#include "ui_DlgInputSecurityCategory.h"

using namespace editors;

namespace {

QStringList CategoryCells(const CDlgSecurityCategory_DATA& c)
{
    return {c.secretOfficeEmail, QString()};
}

// Box i belongs to m_classes[i]. The index is not checked and must lie in 0 to 5.
QCheckBox* ClassBox(Ui::DlgInputClearance& ui, int i)
{
    QCheckBox* boxes[] = {ui.class0Check, ui.class1Check, ui.class2Check, ui.class3Check, ui.class4Check, ui.class5Check};
    return boxes[i];
}

} // namespace

CDlgInputClearance::CDlgInputClearance(const QString& policyId, const std::array<int32_t, 6>& classes,
                                       std::vector<CDlgSecurityCategory_DATA>* categories, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputClearance")), m_policyId(policyId), m_classes(classes),
      m_ui(std::make_unique<Ui::DlgInputClearance>()), m_categories(categories),
      m_rows(nullptr, nullptr, nullptr, nullptr, &CategoryCells)
{
    m_ui->setupUi(this);
    // The list widget exists only after setupUi, so the constructor starts with an empty m_rows
    // and replaces it here. Connect has to follow, or it would act on the placeholder.
    m_rows = RecordList<CDlgSecurityCategory_DATA>(m_ui->categoryList, nullptr, nullptr, nullptr, &CategoryCells);
    m_rows.Connect(this, [this](int row, int) { OnOpen(row); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputClearance::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputClearance::reject);
}

CDlgInputClearance::~CDlgInputClearance() = default;

// An empty id is refused in both modes, while the dotted form is tested only when showMessages is
// set: a text such as "abc" passes with false and is refused with true.
Verdict CDlgInputClearance::CheckPolicyId(const QString& policyId, bool showMessages)
{
    if (policyId.isEmpty())
        return Refusal{GetResString(IDS_CLEARANCE_NO_POLICY), 22721};
    if (showMessages && !IsDottedOid(policyId))
        return Refusal{GetResString(IDS_CLEARANCE_BAD_POLICY), 22721};
    return std::nullopt;
}

void CDlgInputClearance::FillDialog()
{
    SetUpRecordList(*m_ui->categoryList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgInputClearance"),
                    {GetResString(IDS_COL_TYPE), GetResString(IDS_COL_DEFAULT_VALUE)});
    // A null vector is shown as an empty list, and OnOK then skips the write-back.
    m_rows.SetItems(m_categories ? *m_categories : std::vector<CDlgSecurityCategory_DATA>{});
    m_ui->policyEdit->setText(m_policyId);
    // Any non-zero flag shows as checked, and OnOK writes back 1 or 0, so a stored 5 comes back as
    // 1.
    for (int i = 0; i < 6; ++i)
        ClassBox(*m_ui, i)->setChecked(m_classes[size_t(i)] != 0);
}

void CDlgInputClearance::AfterFill()
{
    GetToolTip().AddToolsById();
    GetToolTip().AddTool(m_ui->sizeGrip, GetResString(IDS_SIZE_GRIP_TIP));
}

void CDlgInputClearance::OnOpen(int row)
{
    if (row < 0 || row >= m_rows.Count())
        return;
    // The child stores e-mail and bounds before its own check, so cancelling after a refused OK
    // leaves a changed record. Working on this copy keeps such changes out of the list.
    CDlgSecurityCategory_DATA edited = m_rows.Items()[size_t(row)];
    CDlgInputSecurityCategory dlg(edited, this);
    if (dlg.DoModal() == IDOK)
        m_rows.Items()[size_t(row)] = std::move(edited);
    m_rows.Update(row);
}

void CDlgInputClearance::OnOK()
{
    m_ui->categoryList->SaveState();
    const QString policyId = m_ui->policyEdit->text();
    // The check runs before the first assignment, so a refusal leaves the members and the caller's
    // vector as they were.
    if (const Verdict refusal = CheckPolicyId(policyId, GetShowValidationMessages())) {
        m_ui->policyEdit->selectAll();
        return Refuse(*this, *refusal);
    }
    m_policyId = policyId;
    for (int i = 0; i < 6; ++i)
        m_classes[size_t(i)] = ClassBox(*m_ui, i)->isChecked() ? 1 : 0;
    if (m_categories)
        *m_categories = m_rows.Items();
    accept();
}

// Qt also sends Escape and the window's close button through reject, so overriding it saves the
// list state on those ways out too.
void CDlgInputClearance::reject()
{
    m_ui->categoryList->SaveState();
    CRovDialog::reject();
}

// --- one security category -------------------------------------------------------

CDlgInputSecurityCategory::CDlgInputSecurityCategory(CDlgSecurityCategory_DATA& category, QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgInputSecurityCategory")),
      m_ui(std::make_unique<Ui::DlgInputSecurityCategory>()), m_category(category)
{
    // m_category refers to the caller's record, which must outlive the dialog.
    m_ui->setupUi(this);
    m_list = m_ui->issuerList;
    // Editing in place starts for column 1, the value; a request for another column is ignored.
    connect(m_ui->issuerList, &CSortedListCtrl::BeginLabelEdit, this, [this](int row, int column) {
        if (column == 1)
            m_ui->issuerList->OnEditKey(row, 1, 0);
    });
    connect(m_ui->issuerList, &CSortedListCtrl::EndLabelEdit, this, [this](ListEditResult* result) {
        if (!result->cancelled)
            SetValue(result->row, result->text);
    });
    connect(m_ui->issuerList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OnOpen(index.row()); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgInputSecurityCategory::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgInputSecurityCategory::reject);
}

CDlgInputSecurityCategory::~CDlgInputSecurityCategory() = default;

// Stops at the first issuer that fails and returns its index with the message. An empty issuer
// list passes.
std::optional<std::pair<int, QString>> CDlgInputSecurityCategory::CheckIssuer(const CDlgSecurityCategory_DATA& c)
{
    for (size_t i = 0; i < c.clearanceIssuer.size(); ++i) {
        QString text, value;
        if (!c.clearanceIssuer[i].Validate(text, value, QString()))
            return std::pair{int(i), text};
    }
    return std::nullopt;
}

bool CDlgInputSecurityCategory::ColorRow1(ListCellColors& cell)
{
    cell.text = cell.column == 1 ? QColor(255, 0, 0) : palette().color(QPalette::WindowText);
    cell.background = palette().color(QPalette::Base);
    return true;
}

// Leaves row and column as they came and ignores the direction; it just tells whether that cell is
// the value of an existing issuer.
bool CDlgInputSecurityCategory::FindEditRow(int& row, int& column, int)
{
    return row >= 0 && row < int(m_category.clearanceIssuer.size()) && column == 1;
}

// Issuer i goes into row i. SetValue, OnOpen and OnOK use one number for both, so a change to this
// order must be carried over to them.
void CDlgInputSecurityCategory::Refill()
{
    CSortedListModel* model = m_ui->issuerList->Model();
    model->DeleteAllItems();
    for (int row = 0; row < int(m_category.clearanceIssuer.size()); ++row) {
        const CDlgRDNBase_DATA& rdn = m_category.clearanceIssuer[size_t(row)];
        model->InsertItem(row, rdn.attributeName);
        model->SetItemText(row, 1, rdn.value);
        model->SetItemText(row, 2, rdn.charset);
    }
}

// Common end of both ways to edit, in place and by double click; it keeps the record and the
// displayed cell equal.
void CDlgInputSecurityCategory::SetValue(int row, const QString& value)
{
    if (row < 0 || row >= int(m_category.clearanceIssuer.size()))
        return;
    m_category.clearanceIssuer[size_t(row)].value = value;
    m_ui->issuerList->Model()->SetItemText(row, 1, value);
}

void CDlgInputSecurityCategory::FillDialog()
{
    SetUpRecordList(*m_ui->issuerList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgInputSecurityCategory"),
                    {GetResString(IDS_COL_TYPE), GetResString(IDS_COLUMN_VALUE), GetResString(IDS_COL_CHARSET)});
    m_ui->issuerList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
    m_ui->issuerList->SetEditCallback(&CRovDlgListInterface::FindEditRow, this);
    Refill();
    m_ui->emailEdit->setText(m_category.secretOfficeEmail);
    ShowBound(ValidFrom(m_category), *m_ui->fromDateEdit, *m_ui->fromTimeEdit);
    ShowBound(ValidTo(m_category), *m_ui->toDateEdit, *m_ui->toTimeEdit);
}

void CDlgInputSecurityCategory::AfterFill()
{
    GetToolTip().AddToolsById();
    GetToolTip().AddTool(m_ui->sizeGrip, GetResString(IDS_SIZE_GRIP_TIP));
}

void CDlgInputSecurityCategory::OnOpen(int row)
{
    if (row < 0 || row >= int(m_category.clearanceIssuer.size()))
        return;
    // The reference stays valid through SetValue, which replaces a string in the element but does
    // not resize the vector. An empty optional leaves the row unchanged.
    const CDlgRDNBase_DATA& rdn = m_category.clearanceIssuer[size_t(row)];
    const std::optional<QString> value = rdn.attributeName == QLatin1String("countryName")
                                             ? PickCountryCode(this, rdn.value)
                                             : InputString(this, rdn.value, CharsetToAsn1Tag(rdn.charset));
    if (value)
        SetValue(row, *value);
}

void CDlgInputSecurityCategory::OnOK()
{
    m_ui->issuerList->SaveState();
    m_category.secretOfficeEmail = m_ui->emailEdit->text();
    // The date field and the time field of a bound receive the same combined value, read from the
    // two controls.
    m_category.validFromDate = m_category.validFromTime = ReadBound(*m_ui->fromDateEdit, *m_ui->fromTimeEdit);
    m_category.validToDate = m_category.validToTime = ReadBound(*m_ui->toDateEdit, *m_ui->toTimeEdit);
    // The issuers are checked after the assignments above, so a refused OK has already changed the
    // e-mail and the bounds in the record.
    if (const auto bad = CheckIssuer(m_category)) {
        const QModelIndex index = m_ui->issuerList->Model()->index(bad->first, 0);
        m_ui->issuerList->scrollTo(index);
        m_ui->issuerList->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return Refuse(*this, bad->second, m_ui->issuerList);
    }
    accept();
}

void CDlgInputSecurityCategory::reject()
{
    m_ui->issuerList->SaveState();
    CRovDialog::reject();
}
