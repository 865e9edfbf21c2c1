/*
 * Shows the chip, MIFARE and layout editions of one token and runs commands on the selected one.
 * Filling a list ends in its selection handler, which stores the row, asks the server for details
 * of the edition and sets the buttons. The command handlers rely on those stored members and test
 * them again before acting. After a chip status change the chip list is filled again, which also
 * refreshes the stored ids and the allowed changes.
 */
#include "personalization/DlgTokenUnique.h"

#include "personalization/DlgTokenCert.h"
#include "personalization/EnvelopeReprint.h"
#include "personalization/DlgTokenPins.h"
#include "policies/DlgTokenLayout.h"

#include "TokenLists.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "gui/PictureCtrl.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "shell/StatHist.h"

#include "ui_DlgTokenUnique.h"

#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QMenu>

namespace personalization {

namespace {

// Any other value of the flag returned by the server counts as not manageable.
constexpr uint8_t kManageable = 1;

using ListFn = int (*)(brixapi_t*, uint32_t, uint32_t, int, char16_t**, int*);

// The three edition queries share one signature, so one function serves them all and only the
// function pointer differs. When the query fails the list keeps its earlier rows.
void FillEditions(CRovDoc& doc, ListFn fn, int32_t tokenId, CTokenStatusList& list)
{
    const BrixHandles h = doc.GetHandles();
    CDynBuff text;
    int32_t count = 0;
    if (fn(h.connection, h.userContext, h.sessionContext, tokenId, reinterpret_cast<char16_t**>(text.GetDataRef()),
           &count) == 0)
        list.Fill(ListTextView(text), false);
}

} // namespace

// tokenId names the token whose editions are listed. A distStatus of 0 or less hides the
// distribution line in FillDialog.
CDlgTokenUnique::CDlgTokenUnique(CRovDoc* doc, bool readOnly, int32_t tokenId, int32_t distStatus, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenUnique")),
      m_ui(std::make_unique<Ui::DlgTokenUnique>()),
      m_chips(std::make_unique<CTokenStatusList>()),
      m_mifares(std::make_unique<CTokenStatusList>()),
      m_layouts(std::make_unique<CTokenStatusList>()),
      m_readOnly(readOnly),
      m_tokenId(tokenId),
      m_distStatus(distStatus)
{
    m_ui->setupUi(this);
    SetIconId(709);
    // Ids 1351 to 1356 map to slots 0 to 5 of m_allowed, so 1353 reads slot 2. The slots are
    // filled by OnChipEditionChanged.
    m_cmd.OnUpdateRange(1351, 1356, [this](gui::CCmdUI& ui) {
        ui.Enable(!m_readOnly && m_allowed[static_cast<size_t>(ui.m_nID - 1351)]);
    });
    m_cmd.OnCommandRange(1351, 1356, [this](int id) { ChangeStatus(id); });
    // Viewing needs only a selected row. Read-only mode is passed on to the dialog instead of
    // blocking the command.
    m_cmd.OnCommand(23502, [this](int) {
        if (m_chipRow == -1)
            return;
        CDlgTokenCert dlg(GetDoc(), m_readOnly, m_chipEdition, this);
        dlg.DoModal();
    });
    // The menu opens under its button and deletes itself on closing, because popup returns before
    // the user has chosen anything.
    m_cmd.OnCommand(23503, [this](int) {
        if (m_readOnly || m_chipRow == -1)
            return;
        QMenu* menu = BuildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_ui->chipStatusButton->mapToGlobal(m_ui->chipStatusButton->rect().bottomLeft()));
    });
    m_cmd.OnCommand(23504, [this](int) {
        if (m_chipRow == -1)
            return;
        // The history is kept by chip token id, not by the edition id of the row.
        // OnChipEditionChanged gets that id from the server.
        shell::CStatHist dlg(shell::kHistTokenChip, m_chipToken, 0, GetDoc(), this);
        dlg.DoModal();
    });
    m_cmd.OnCommand(23505, [this](int) {
        if (m_mifareRow == -1)
            return;
        shell::CStatHist dlg(shell::kHistTokenMifare, m_mifareToken, 0, GetDoc(), this);
        dlg.DoModal();
    });
    // The codes need write access, a selected chip edition and the manageable flag. This dialog
    // takes the edition id and finds the token id itself.
    m_cmd.OnCommand(23521, [this](int) {
        if (m_readOnly || m_chipRow == -1 || !m_chipManageable)
            return;
        CDlgTokenPins dlg(GetDoc(), m_chipEdition, this);
        dlg.DoModal();
    });
    m_cmd.OnCommand(23529, [this](int) { ClearUnlockCounter(); });
    // The envelope reprint and the card-face view come with their dialogs.
    m_cmd.OnCommand(23514, [this](int) {
        // m_chipToken is 0 until the server has named the token of the selected edition, so this
        // also covers the case of no selection.
        if (!m_readOnly && m_chipToken)
            ReprintPinEnvelope(*GetDoc(), m_chipToken, this);
    });
    m_cmd.OnCommand(23516, [this](int) {
        // The layout dialog receives the edition id of the row, and the last constant tells it
        // which kind of id that is.
        if (const StatusRow* r = m_layouts->Row(m_layoutRow)) {
            policies::CDlgTokenLayout dlg(GetDoc(), r->id, policies::CDlgTokenLayout::kLayoutEdition, this);
            dlg.DoModal();
        }
    });
    // A MIFARE edition has no view and no status menu.
    m_cmd.OnCommandRange(23506, 23506, [](int) {});
    m_cmd.OnCommand(23515, [](int) {});

    RouteButtons(*this, m_cmd);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgTokenUnique::accept);
}

CDlgTokenUnique::~CDlgTokenUnique() = default;

// Sets up the lists, connects them, fills them and then reads the token's own description. If that
// last call fails, the id and status labels keep the text they had.
void CDlgTokenUnique::FillDialog()
{
    WaitCursor wait;
    GetToolTip().AddToolsById();
    m_chips->Setup(m_ui->chipList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenUnique\\Chip"));
    m_mifares->Setup(m_ui->mifareList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenUnique\\Mifare"));
    m_layouts->Setup(m_ui->layoutList, QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenUnique\\Layout"));
    connect(m_ui->chipList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgTokenUnique::OnChipEditionChanged);
    connect(m_ui->mifareList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgTokenUnique::OnMifareEditionChanged);
    connect(m_ui->layoutList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgTokenUnique::OnLayoutEditionChanged);
    connect(m_ui->chipList, &QTreeView::doubleClicked, this, [this] { m_cmd.OnCmdMsg(23502); });
    connect(m_ui->layoutList, &QTreeView::doubleClicked, this, [this] { m_cmd.OnCmdMsg(23516); });

    // Each of these also calls its selection handler, so the buttons and stored ids are set even
    // if the list stays empty.
    FillChipEditions();
    FillMifareEditions();
    FillLayoutEditions();

    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff value;
    int32_t status = 0;
    if (brix_TokenUniqueDesc(h.connection, h.userContext, h.sessionContext, m_tokenId,
                             reinterpret_cast<char16_t**>(value.GetDataRef()), &status) == 0) {
        m_ui->tokenIdValue->setText(ListTextView(value).toString());
        m_ui->statusValue->setText(GetDoc()->Dictionaries().status.GetName(status));
    }
    // The distribution line is shown only for a status above 0; both the label and the value are
    // hidden otherwise.
    const bool dist = m_distStatus > 0;
    m_ui->distLabel->setVisible(dist);
    m_ui->distValue->setVisible(dist);
    if (dist)
        m_ui->distValue->setText(GetDoc()->Dictionaries().tokenDist.GetName(m_distStatus));
}

void CDlgTokenUnique::FillChipEditions()
{
    FillEditions(*GetDoc(), brix_TokenUniqueTokenEditions, m_tokenId, *m_chips);
    OnChipEditionChanged();
}

void CDlgTokenUnique::FillMifareEditions()
{
    FillEditions(*GetDoc(), brix_TokenUniqueTokenMifareEditions, m_tokenId, *m_mifares);
    OnMifareEditionChanged();
}

void CDlgTokenUnique::FillLayoutEditions()
{
    FillEditions(*GetDoc(), brix_TokenUniqueLayoutEditions, m_tokenId, *m_layouts);
    OnLayoutEditionChanged();
}

// Clears all the chip state first, so each early return leaves no ids or allowed changes from the
// edition selected before. The buttons are set in two steps: first by whether there is a row, then
// by what the server says about the edition.
void CDlgTokenUnique::OnChipEditionChanged()
{
    m_allowed.fill(false);
    m_chipToken = m_chipStatus = m_chipEdition = 0;
    m_chipManageable = false;
    m_chipRow = SelectedRow(m_ui->chipList);
    const StatusRow* r = m_chips->Row(m_chipRow);
    m_ui->chipContentsButton->setEnabled(r != nullptr);
    m_ui->chipHistoryButton->setEnabled(r != nullptr);
    m_ui->chipStatusButton->setEnabled(r != nullptr && !m_readOnly);
    for (QPushButton* b : {m_ui->envelopeButton, m_ui->codesButton, m_ui->unlockButton})
        b->setEnabled(false);
    if (!r)
        return;
    m_chipEdition = r->id;
    const BrixHandles h = GetDoc()->GetHandles();
    uint8_t flag = 0;
    int32_t dist = 0;
    // The token id and status go straight into the members, where the history, envelope and status
    // commands read them.
    if (brix_TokenEditionStatus(h.connection, h.userContext, h.sessionContext, m_chipEdition, &flag, &m_chipToken,
                                &m_chipStatus, &dist) != 0)
        return;
    m_chipManageable = flag == kManageable;
    const bool change = !m_readOnly && m_chipManageable;
    // The status button was enabled above for any row with write access; here it is switched off
    // again if the edition is not manageable.
    for (QPushButton* b : {m_ui->chipStatusButton, m_ui->envelopeButton, m_ui->codesButton, m_ui->unlockButton})
        b->setEnabled(change);
    // Command 1356 sets slot 5. The commands returned must lie between 1351 and 1356. In read-only
    // mode the slots stay false.
    if (!m_readOnly)
        for (const StatusCommand& c : EditionStatusCommands(m_chipStatus))
            m_allowed[static_cast<size_t>(c.command - 1351)] = true;
}

// The history button needs only a row. The status button starts from write access and is narrowed
// by the manageable flag once the server has answered; the same call supplies m_mifareToken for
// the history command.
void CDlgTokenUnique::OnMifareEditionChanged()
{
    m_mifareToken = 0;
    m_mifareRow = SelectedRow(m_ui->mifareList);
    const StatusRow* r = m_mifares->Row(m_mifareRow);
    m_ui->mifareContentsButton->setEnabled(r != nullptr);
    m_ui->mifareHistoryButton->setEnabled(r != nullptr);
    m_ui->mifareStatusButton->setEnabled(r != nullptr && !m_readOnly);
    if (!r)
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    uint8_t flag = 0;
    int32_t status = 0, dist = 0;
    if (brix_TokenEditionStatus(h.connection, h.userContext, h.sessionContext, r->id, &flag, &m_mifareToken, &status,
                                &dist) == 0)
        m_ui->mifareStatusButton->setEnabled(!m_readOnly && flag == kManageable);
}

void CDlgTokenUnique::OnLayoutEditionChanged()
{
    m_layoutRow = SelectedRow(m_ui->layoutList);
    const StatusRow* r = m_layouts->Row(m_layoutRow);
    m_ui->layoutContentsButton->setEnabled(r != nullptr);
    // Both pictures are cleared before the query, so a missing row or a failed call does not leave
    // the images of the layout selected before.
    m_ui->obversePicture->Clear();
    m_ui->reversePicture->Clear();
    if (!r)
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    int32_t first = 0, obverseLength = 0, reverseLength = 0;
    int64_t second = 0;
    CDynBuff obverse, reverse;
    if (brix_GetTokenLayoutByID(h.connection, h.userContext, h.sessionContext, r->id, &first, &second,
                                obverse.GetDataRef(), &obverseLength, reverse.GetDataRef(), &reverseLength) != 0)
        return;
    // The images are binary and may contain zero bytes, so the length comes from the server.
    // QByteArray makes its own copy, which lets the buffers end with this method.
    m_ui->obversePicture->LoadFromBuffer(
        QByteArray(reinterpret_cast<const char*>(obverse.GetBytes()), obverseLength));
    m_ui->reversePicture->LoadFromBuffer(
        QByteArray(reinterpret_cast<const char*>(reverse.GetBytes()), reverseLength));
}

QMenu* CDlgTokenUnique::BuildMenu()
{
    // The first id must match the range 1351 to 1356 registered in the constructor.
    return BuildStatusMenu(m_cmd, 1351, this);
}

// Every item changes the chip token's own status, "Token zniszczony" too.
void CDlgTokenUnique::ChangeStatus(int command)
{
    // The namespace selects the free function that does the change and reports success. Only then
    // is the list filled again, which reads the new status and works out the next allowed changes.
    if (!m_readOnly && personalization::ChangeTokenStatus(*GetDoc(), command, m_chipToken))
        FillChipEditions();
}

// Acts on the edition id, not on the token id. Nothing is reloaded afterwards, and the user is
// told the result in both cases.
void CDlgTokenUnique::ClearUnlockCounter()
{
    if (m_readOnly || m_chipRow == -1 || !m_chipManageable)
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    if (brix_ClearTokenEditionUnlockCounter(h.connection, h.userContext, h.sessionContext, m_chipEdition) == 0)
        AfxMessageBox(IDS_UNLOCK_COUNTER_CLEARED, MB_OK);
    else
        AfxMessageBox(IDS_UNLOCK_COUNTER_NOT_CLEARED, MB_OK);
}

void CDlgTokenUnique::SaveLayouts()
{
    m_ui->chipList->SaveState();
    m_ui->mifareList->SaveState();
    m_ui->layoutList->SaveState();
}

// The layouts are saved while the lists still exist, before the base class ends the dialog; reject
// does the same.
void CDlgTokenUnique::accept()
{
    SaveLayouts();
    CRovDialog::accept();
}

void CDlgTokenUnique::reject()
{
    SaveLayouts();
    CRovDialog::reject();
}

void CDlgTokenUnique::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar is turned into accept, so the layouts are saved on that way out
    // too.
    event->ignore();
    accept();
}

} // namespace personalization
