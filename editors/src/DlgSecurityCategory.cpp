/*
 * Edits one clearance record: a list of issuer name parts, a validity period and an e-mail
 * address. SetData only copies the record into m_data; FillDialog then carries it to the widgets,
 * and OnOK builds a fresh record from them and replaces m_data once the list proves non-empty.
 * GetData hands out m_data, so after a cancel it still returns what was loaded. While the dialog
 * is open, issuer edits live in m_rows and not in m_data.
 */
#include "editors/DlgSecurityCategory.h"

#include "editors/DlgRDNBase.h"
#include "editors/EditorSupport.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "resources/string_ids.h"

#include "ui_DlgSecurityCategory.h"

#include <QDateEdit>
#include <QTimeEdit>

using namespace editors;

namespace editors {

CDlgSecurityCategory_DATA NewSecurityCategory()
{
    CDlgSecurityCategory_DATA c;
    // One clock reading serves all four fields. Separate readings around midnight could pair one
    // day's date with the next day's time, putting a bound nearly 24 hours off.
    const QDateTime now = QDateTime::currentDateTime();
    c.validFromDate = c.validFromTime = c.validToDate = c.validToTime = now;
    return c;
}

void ShowBound(const QDateTime& bound, QDateEdit& date, QTimeEdit& time)
{
    // Convert before splitting: 23:30 UTC seen from UTC+2 is 01:30 on the next day, so date and
    // time must both come from the local value. An invalid bound shows the current moment.
    const QDateTime local = bound.isValid() ? bound.toLocalTime() : QDateTime::currentDateTime();
    date.setDate(local.date());
    time.setTime(local.time());
}

QDateTime ReadBound(const QDateEdit& date, const QTimeEdit& time)
{
    return QDateTime(date.date(), time.time());
}

} // namespace editors

CDlgSecurityCategory::CDlgSecurityCategory(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CDlgSecurityCategory")),
      m_ui(std::make_unique<Ui::DlgSecurityCategory>()), m_data(NewSecurityCategory()),
      m_rows(nullptr, nullptr, nullptr, nullptr, &CDlgSecurityCategory::Cells)
{
    m_ui->setupUi(this);
    SetIconId(730);
    // Remove is never disabled: it acts on the selection, if any.
    m_rows = RecordList<CDlgRDNBase_DATA>(m_ui->issuerList, nullptr, m_ui->upButton, m_ui->downButton,
                                          &CDlgSecurityCategory::Cells);
    // Connect on the final m_rows, built after setupUi has created the widgets; the one from the
    // initializer list holds null pointers.
    m_rows.Connect(this, [this](int row, int) { OnOpen(row); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { m_rows.Remove(); });
    connect(m_ui->addButton, &QPushButton::clicked, this, &CDlgSecurityCategory::OnAdd);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgSecurityCategory::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgSecurityCategory::reject);
}

CDlgSecurityCategory::~CDlgSecurityCategory() = default;

bool CDlgSecurityCategory::SetData(const CDlgSecurityCategory_DATA* data)
{
    if (!data)
        return false;
    m_data = *data;
    return true;
}

bool CDlgSecurityCategory::GetData(CDlgSecurityCategory_DATA* data) const
{
    if (!data)
        return false;
    *data = m_data;
    return true;
}

QStringList CDlgSecurityCategory::Cells(const CDlgRDNBase_DATA& rdn)
{
    return {rdn.attributeName, rdn.charset, rdn.value};
}

void CDlgSecurityCategory::FillDialog()
{
    // Cells returns its strings in the order of these three column titles, so change both
    // together.
    SetUpRecordList(*m_ui->issuerList, QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgSecurityCategory"),
                    {GetResString(IDS_COL_RDN_TYPE), GetResString(IDS_COL_CHARSET), GetResString(IDS_COL_DEFAULT_VALUE)});
    m_rows.SetMoveButtons(false);
    m_rows.SetItems(m_data.clearanceIssuer);
    ShowBound(ValidFrom(m_data), *m_ui->fromDateEdit, *m_ui->fromTimeEdit);
    ShowBound(ValidTo(m_data), *m_ui->toDateEdit, *m_ui->toTimeEdit);
    m_ui->emailEdit->setText(m_data.secretOfficeEmail);
}

void CDlgSecurityCategory::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgSecurityCategory::OnAdd()
{
    CDlgRDNBase dlg(false, this);
    if (dlg.DoModal() != IDOK)
        return;
    m_rows.Append(dlg.Data());
    SetChanged(false);
}

void CDlgSecurityCategory::OnOpen(int row)
{
    // Without this check a row of -1 would turn into a huge size_t index below.
    if (row < 0 || row >= m_rows.Count())
        return;
    CDlgRDNBase dlg(false, this);
    dlg.SetData(&m_rows.Items()[size_t(row)]);
    if (dlg.DoModal() == IDOK) {
        dlg.GetData(&m_rows.Items()[size_t(row)]);
        m_rows.Update(row);
    }
}

void CDlgSecurityCategory::OnOK()
{
    m_ui->issuerList->SaveState();
    CDlgSecurityCategory_DATA values;
    // Both halves get the same local value, so Joined gives it back unchanged.
    values.validFromDate = values.validFromTime = ReadBound(*m_ui->fromDateEdit, *m_ui->fromTimeEdit);
    values.validToDate = values.validToTime = ReadBound(*m_ui->toDateEdit, *m_ui->toTimeEdit);
    values.secretOfficeEmail = m_ui->emailEdit->text();
    values.clearanceIssuer = m_rows.Items();
    if (values.clearanceIssuer.empty())
        return Refuse(*this, GetResString(IDS_LIST_EMPTY), m_ui->issuerList);
    m_data = std::move(values);
    accept();
}

void CDlgSecurityCategory::reject()
{
    m_ui->issuerList->SaveState();
    CRovDialog::reject();
}
