/*
 * Lists the certificates of one token edition and lets the user show, export, publish, renew,
 * repair or revoke them. The constructor registers handlers in m_cmd by command number; buttons,
 * the context menu and double-click all go through it. Load fetches the rows from the server and
 * ends in OnSelection, which sets m_row and m_status, and the handlers act on what those two hold
 * at that moment. Read-only mode leaves only showing and exporting.
 */
#include "personalization/DlgTokenCert.h"

#include "TokenLists.h"

#include "requests/CaRequests.h"
#include "requests/RevocationDialogs.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/StatusText.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/CertViewer.h"
#include "session/RovDoc.h"

#include "ui_DlgTokenCert.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QMenu>

namespace personalization {

CDlgTokenCert::CDlgTokenCert(CRovDoc* doc, bool readOnly, int32_t editionId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenCert")),
      m_ui(std::make_unique<Ui::DlgTokenCert>()),
      m_certs(std::make_unique<CTokenStatusList>()),
      m_readOnly(readOnly),
      m_editionId(editionId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    // Update handlers read the members each time they are called, so they follow the selection
    // without being registered again; -1 in m_row means no row is selected.
    const auto row = [this](gui::CCmdUI& ui) { ui.Enable(m_row != -1); };
    const auto changing = [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && m_row != -1); };
    m_cmd.OnUpdate(1294, row);
    m_cmd.OnUpdate(1295, row);
    m_cmd.OnUpdate(1290, changing);
    m_cmd.OnUpdate(1291, changing);
    m_cmd.OnUpdate(1296, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && m_status == kCertValid); });
    m_cmd.OnUpdate(1297, [this](gui::CCmdUI& ui) { ui.Enable(!m_readOnly && m_status == kCertRevoked); });

    const CertActions actions{*GetDoc(), this, true};
    // Wraps an action on the selected row. The row and m_readOnly are checked when the command
    // runs, so 1299 and 1302, which get no update handler here, are still refused in read-only
    // mode. run receives the certificate id and returns true to have the list loaded again.
    const auto onRow = [this](int id, bool changes, std::function<bool(int)> run) {
        m_cmd.OnCommand(id, [this, changes, run](int) {
            const StatusRow* r = m_certs->Row(m_row);
            if (!r || (changes && m_readOnly))
                return;
            if (run(r->id))
                Load();
            if (changes)
                SetStatusText(QString());
        });
    };
    // The trailing && false keeps the call but makes the result false, so showing or exporting
    // does not refetch the list.
    onRow(1294, false, [this](int id) { return ShowEditionCertificate(id, *GetDoc()) && false; });
    onRow(1295, false, [this](int id) { return SaveEditionCertificateAs(id, *GetDoc()) && false; });
    onRow(1296, true, [actions](int id) { return actions.Revoke(id); });
    onRow(1297, true, [actions](int id) { return actions.CancelSuspension(id); });
    onRow(1291, true, [actions](int id) { return actions.Publish(id); });
    onRow(1290, true, [actions](int id) { return actions.Renew(id); });
    onRow(1299, true, [actions](int id) {
        actions.Repair(id);
        return false;
    });
    onRow(1302, true, [actions](int id) {
        actions.ClearRenewalCounter(id);
        return false;
    });
    m_cmd.OnCommand(1298, [this](int) { RevokeAll(); });

    RouteButtons(*this, m_cmd);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgTokenCert::accept);
}

CDlgTokenCert::~CDlgTokenCert() = default;

void CDlgTokenCert::FillDialog()
{
    GetToolTip().AddToolsById();
    m_certs->Setup(m_ui->certList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenCert\\List"));
    m_ui->certList->SetCustomDrawCallback(&CRovDlgListInterface::ColorRow1, this);
    // A button without the ctrlId property yields 0 and so stays enabled, as do ids 1 and 2. This
    // must come before Load, which enables buttons again to suit the rows and the selection.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property("ctrlId").toInt() > 2)
            b->setEnabled(false);
    // A QTreeView gets a new selection model when its model is replaced, so this connection would
    // be lost if the model were swapped afterwards.
    connect(m_ui->certList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgTokenCert::OnSelection);
    connect(m_ui->certList, &CSortedListCtrl::RowRightClicked, this, [this](int, int, const QPoint& point) {
        QMenu* menu = BuildMenu();
        // popup returns at once, so the menu has to delete itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_ui->certList->viewport()->mapToGlobal(point));
    });
    connect(m_ui->certList, &QTreeView::doubleClicked, this, [this] { m_cmd.OnCmdMsg(1294); });
    Load();
}

bool CDlgTokenCert::ColorRow1(ListCellColors& cell)
{
    return m_certs->Colour(cell);
}

// Enables the revoke-all button only when both the request (0 is success) and Fill succeed;
// otherwise the button keeps its earlier state. OnSelection runs either way, so m_row and the
// buttons match the list.
void CDlgTokenCert::Load()
{
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    int32_t count = 0;
    if (brix_GetTokenEditionCerts(h.connection, h.userContext, h.sessionContext, m_editionId,
                                  reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0 &&
        m_certs->Fill(ListTextView(text), true))
        m_ui->revokeAllButton->setEnabled(!m_readOnly);
    OnSelection();
}

void CDlgTokenCert::OnSelection()
{
    m_row = SelectedRow(m_ui->certList);
    const StatusRow* r = m_certs->Row(m_row);
    const bool row = r != nullptr, change = row && !m_readOnly;
    // Stays 0 without a row or in read-only mode: a kCertValid row in a read-only dialog gives
    // change false and m_status 0.
    m_status = change ? r->status : 0;
    m_ui->showButton->setEnabled(row);
    m_ui->exportButton->setEnabled(row);
    m_ui->publishButton->setEnabled(change);
    m_ui->renewButton->setEnabled(change);
    if (row)
        m_ui->clearCounterButton->setEnabled(change);
    m_ui->revokeButton->setEnabled(change && m_status == kCertValid);
    m_ui->unsuspendButton->setEnabled(change && m_status == kCertRevoked);
    m_ui->repairButton->setEnabled(change && m_status == kCertSuspended);
}

QMenu* CDlgTokenCert::BuildMenu()
{
    return BuildCertMenu(m_cmd, false, this);
}

// Every certificate of the edition, whatever its status, in one request.
void CDlgTokenCert::RevokeAll()
{
    if (m_readOnly)
        return;
    // A single certificate passes its own id to the dialog; any other count, say three, passes -1.
    const int one = m_certs->Count() == 1 ? m_certs->Row(0)->id : -1;
    requests::CDlgReqRevCert dlg(GetDoc(), one, false, this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    const CertActions actions{*GetDoc(), this, true};
    std::vector<int32_t> ids;
    QStringList hashes;
    // ids and hashes run in parallel, one entry per row in each. A single empty hash ends the
    // operation before anything is sent.
    for (int i = 0; i < m_certs->Count(); ++i) {
        int id = m_certs->Row(i)->id;
        const QByteArray hash = actions.Hash(id);
        if (hash.isEmpty())
            return;
        ids.push_back(id);
        hashes.push_back(QString::fromLatin1(hash));
    }
    // Named variables keep the bytes alive while the send call uses the raw pointers; an empty
    // date is sent as null.
    const QByteArray date = dlg.InvalidityText(), why = dlg.m_strJustification.toUtf8();
    requests::Exchange ex;
    if (ReqAllCertRevocation_Send(*GetDoc(), ids, hashes, date.isEmpty() ? nullptr : date.constData(),
                                  dlg.m_nReason, why.constData(), dlg.m_nHoldCode, ex) != 0) {
        AfxMessageBox(IDS_ALL_CERT_REVOCATION_REJECTED, MB_OK | MB_ICONERROR);
        return;
    }
    bool seen = false;
    QString error;
    if (ReqAllCertRevocation_Reply(ex, seen, error) != 0) {
        if (!seen)
            AfxMessageBox(IDS_ALL_CERT_REVOCATION_UNVERIFIED, MB_OK | MB_ICONERROR);
        return;
    }
    Load();
}

void CDlgTokenCert::accept()
{
    m_ui->certList->SaveState();
    CRovDialog::accept();
}

void CDlgTokenCert::reject()
{
    m_ui->certList->SaveState();
    CRovDialog::reject();
}

void CDlgTokenCert::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open until accept has saved the list state and ended the
    // dialog itself.
    event->ignore();
    accept();
}

} // namespace personalization
