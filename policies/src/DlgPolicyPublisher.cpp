/*
 * Assigns publishing channels to one certificate or CRL policy by moving them between two lists.
 * FillDialog loads the assigned channels first and then the ones still on offer, with m_kind
 * choosing between the certificate and CRL calls. Move sends each change to the server at once and
 * touches the lists only when that succeeds, so they keep matching the server. Closing the dialog
 * therefore has nothing left to save or undo.
 */
#include "policies/DlgPolicyPublisher.h"

#include "ui_DlgPolicyPublisher.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/ListFillers.h"
#include "policies/CertPolicySheets.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QListWidget>
#include <QPushButton>

namespace policies {

namespace {

// Type argument for the list of active channels, chosen from the kind of policy.
constexpr int kCertType = 1, kCrlType = 2;

} // namespace

CDlgPolicyPublisher::CDlgPolicyPublisher(CRovDoc* doc, int policyId, int kind, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgPolicyPublisher")),
      m_ui(std::make_unique<Ui::DlgPolicyPublisher>()),
      m_policyId(policyId),
      m_kind(kind)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgPolicyPublisher"));
    SetIconId(kDialogIcon);
    setSizeGripEnabled(true);
    connect(m_ui->availableList, &QListWidget::itemSelectionChanged, this, &CDlgPolicyPublisher::UpdateButtons);
    connect(m_ui->assignedList, &QListWidget::itemSelectionChanged, this, &CDlgPolicyPublisher::UpdateButtons);
    // Buttons and double clicks share Move: true assigns a channel, false takes it away.
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { Move(true); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { Move(false); });
    connect(m_ui->availableList, &QListWidget::itemDoubleClicked, this, [this] { Move(true); });
    connect(m_ui->assignedList, &QListWidget::itemDoubleClicked, this, [this] { Move(false); });
    // Only closes the dialog, since each move has already been sent.
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgPolicyPublisher::accept);
}

CDlgPolicyPublisher::~CDlgPolicyPublisher() = default;

void CDlgPolicyPublisher::FillDialog()
{
    const bool cert = m_kind == kCertPolicy;
    // The suffix is added to the title the form already has, so a second call would add it twice.
    setWindowTitle(windowTitle() + GetResString(cert ? IDS_PUBLISHER_CERT_SUFFIX : IDS_PUBLISHER_CRL_SUFFIX));
    // Switched off before the document test, so that the early return leaves no usable button
    // behind.
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    const BrixHandles h = doc->GetHandles();
    // A certificate policy is offered the channels of its subscriber profile.
    int profile = 0;
    // The profile stays 0 for a CRL policy, and also when the certificate policy can't be loaded.
    if (cert) {
        PolicyRecord policy(*doc);
        policy.Load(m_policyId);
        if (policy.GetResult() == 0)
            profile = policy.Out<"clientProfileId">();
    }
    // Shared by both fills. The assigned list must be filled first, so that its channels are
    // already known here when the available ones arrive.
    IdNameMap seen;
    CDynBuff assigned;
    int count = 0;
    const int listed =
        cert ? brix_PubConfCertPolicyList(h.connection, h.userContext, h.sessionContext, m_policyId, Out(assigned), &count)
             : brix_PubConfCrlPolicyList(h.connection, h.userContext, h.sessionContext, m_policyId, Out(assigned), &count);
    // A failed listing leaves the list empty without a message.
    if (listed == 0)
        FillListBoxList(m_ui->assignedList, ListTextView(assigned), count, &seen, true);
    CDynBuff active;
    // Cleared so that the second call does not start with the count of the first list.
    count = 0;
    // An assigned channel is never offered again.
    if (brix_ActivePubConfList(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                               cert ? kCertType : kCrlType, profile, Out(active), &count) == 0)
        FillListBoxList(m_ui->availableList, ListTextView(active), count, &seen, true);
    // Sets the buttons back in case filling the lists fired itemSelectionChanged and UpdateButtons
    // enabled one.
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
}

// The first two controls are anchored from 0 to 50 down the dialog and the next two from 50 to
// 100, so both groups share the height when it grows.
void CDlgPolicyPublisher::AfterFill()
{
    AddAnchor(22402, {0, 0}, {100, 50});
    AddAnchor(22273, {0, 0}, {100, 50});
    AddAnchor(22403, {0, 50}, {100, 100});
    AddAnchor(22274, {0, 50}, {100, 100});
    AddAnchor(22275, {0, 100}, {0, 100});
    AddAnchor(22276, {0, 100}, {0, 100});
    AddAnchor(IDOK, {100, 100}, {100, 100});
    GetToolTip().AddToolsById();
}

void CDlgPolicyPublisher::UpdateButtons()
{
    m_ui->addButton->setEnabled(!m_ui->availableList->selectedItems().isEmpty());
    m_ui->removeButton->setEnabled(!m_ui->assignedList->selectedItems().isEmpty());
}

void CDlgPolicyPublisher::Move(bool assign)
{
    QListWidget* from = assign ? m_ui->availableList : m_ui->assignedList;
    QListWidget* to = assign ? m_ui->assignedList : m_ui->availableList;
    // Only the first selected item is moved, and nothing happens without a selection or a
    // document.
    const QList<QListWidgetItem*> selected = from->selectedItems();
    CRovDoc* doc = GetDoc();
    if (selected.isEmpty() || !doc)
        return;
    QListWidgetItem* item = selected.first();
    // The channel's id travels with the list item as its user data, which is why the item itself
    // is moved below and not just its text.
    const int channel = item->data(Qt::UserRole).toInt();
    const BrixHandles h = doc->GetHandles();
    const bool cert = m_kind == kCertPolicy;
    int result = 0;
    if (assign)
        result = cert ? brix_AddPubConfCertPolicy(h.connection, h.userContext, h.sessionContext, channel, m_policyId)
                      : brix_AddPubConfCrlPolicy(h.connection, h.userContext, h.sessionContext, channel, m_policyId);
    else
        result = cert
                     ? brix_RemovePubConfCertPolicy(h.connection, h.userContext, h.sessionContext, channel, m_policyId)
                     : brix_RemovePubConfCrlPolicy(h.connection, h.userContext, h.sessionContext, channel, m_policyId);
    // Returning before the lists change keeps the channel on the side where the server still has
    // it.
    if (result != 0) {
        AfxMessageBox(assign ? IDS_PUBLISHER_NOT_ADDED : IDS_PUBLISHER_NOT_REMOVED, MB_OK | MB_ICONERROR);
        return;
    }
    // takeItem removes the item from its list and gives up ownership, and addItem hands it to the
    // other list. Without the second step the item would leak.
    to->addItem(from->takeItem(from->row(item)));
    // Nothing stays selected after a move, so the user has to pick the next channel before either
    // button works again.
    from->clearSelection();
    to->clearSelection();
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
}

} // namespace policies
