/*
 * Shows one token request with its metadata, attributes, picture and status history, and lets the
 * operator move it to another status. LoadRequest rebuilds everything from the server, on first
 * fill and on reload, after ReleaseRecords has emptied the grid and dropped the old records.
 * UpdateButtons stores in m_targets the status each action leads to, and ChangeStatusTo later
 * sends that stored value. Selecting a grid row drives the picture panel. The last function
 * installs the prompt that asks for a reason text.
 */
#include "subscribers/DlgIDRequestShow.h"

#include "subscribers/CaseLists.h"

#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "gui/PictureCtrl.h"
#include "gui/PropertyGrid.h"
#include "gui/PropertyGridItems.h"
#include "gui/Seams.h"
#include "gui/SortedListCtrl.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "session/AttrValueGrid.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/TokenModel.h"
#include "session/TokenPolicy.h"

#include "ui_DlgIDRequestShow.h"

#include <QApplication>

namespace {

// CDlgNewClient::OnGridFocus tests for the same data type with a literal 9, so the two must change
// together.
constexpr int kPictureType = 9;

// An empty name still leaves the number readable: id 12 gives "12: ". The number is put in first,
// so a name that itself contains "%1" is not expanded.
QString IdAndName(int id, const QString& name)
{
    return QStringLiteral("%1: %2").arg(id).arg(name);
}

} // namespace

CDlgIDRequestShow::CDlgIDRequestShow(bool readOnly, int requestId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgIDRequestShow")),
      m_ui(std::make_unique<Ui::DlgIDRequestShow>()),
      m_readOnly(readOnly),
      m_requestId(requestId)
{
    m_ui->setupUi(this);
    SetIconId(709);
    // Pairs each button with the action it triggers. ButtonOf holds the same pairs the other way
    // round for enabling, so a new action has to be added in both places.
    const std::pair<QPushButton*, CUlvRequest::Action> buttons[] = {
        {m_ui->acceptButton, CUlvRequest::Accept},
        {m_ui->rejectButton, CUlvRequest::Reject},
        {m_ui->holdButton, CUlvRequest::Hold},
        {m_ui->resumeButton, CUlvRequest::Resume},
        {m_ui->productionButton, CUlvRequest::AcceptIntoProduction},
        {m_ui->releaseButton, CUlvRequest::ReleaseAfterProduction},
        {m_ui->cancelRequestButton, CUlvRequest::Cancel}};
    for (const auto& [button, action] : buttons)
        connect(button, &QPushButton::clicked, this, [this, action] { ChangeStatusTo(action); });
    connect(m_ui->reloadButton, &QToolButton::clicked, this, &CDlgIDRequestShow::LoadRequest);
    connect(m_ui->closeButton, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_ui->propertyGrid, &CPropertyGrid::FocusChanged, this, &CDlgIDRequestShow::OnGridSelect);
}

// The release happens in the destructor body, while m_ui and the grid inside it still exist.
CDlgIDRequestShow::~CDlgIDRequestShow()
{
    ReleaseRecords();
}

// Empties the grid first, because its rows carry attribute pointers that OnGridSelect reads, and
// only then drops the items and records behind them. Afterwards m_request is null, which
// UpdateButtons and ChangeStatusTo take as nothing to do.
void CDlgIDRequestShow::ReleaseRecords()
{
    m_ui->propertyGrid->Model().ResetContents();
    m_custom.clear();
    m_items.clear();
    m_request.reset();
    m_client.reset();
    m_vspace.reset();
}

QPushButton* CDlgIDRequestShow::ButtonOf(CUlvRequest::Action action) const
{
    switch (action) {
    case CUlvRequest::Accept: return m_ui->acceptButton;
    case CUlvRequest::Reject: return m_ui->rejectButton;
    case CUlvRequest::Hold: return m_ui->holdButton;
    case CUlvRequest::Resume: return m_ui->resumeButton;
    case CUlvRequest::AcceptIntoProduction: return m_ui->productionButton;
    case CUlvRequest::ReleaseAfterProduction: return m_ui->releaseButton;
    // Cancel has no case of its own and is served here, as would be an action added to the enum
    // but not to this switch.
    default: return m_ui->cancelRequestButton;
    }
}

void CDlgIDRequestShow::FillDialog()
{
    GetToolTip().AddToolsById();
    GetToolTip().AddTool(m_ui->sizeGrip, static_cast<uint32_t>(IDS_SIZE_GRIP_TIP));
    m_ui->reloadButton->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    m_ui->propertyGrid->SetSplitPosition(180);
    LoadRequest();
}

void CDlgIDRequestShow::AfterFill()
{
    AddAnchor(10191, {0, 0}, {100, 0});
    AddAnchor(10195, {0, 0}, {100, 100});
    AddAnchor(10193, {100, 0}, {100, 0});
    AddAnchor(10192, {100, 0}, {100, 0});
    AddAnchor(10190, {0, 100}, {100, 100});
    AddAnchor(29679, {0, 100}, {100, 100});
    for (int id : {10196, 10197, 10198, 10199, 30012, 10200, 10201})
        AddAnchor(id, {0, 100}, {0, 100});
    for (int id : {29678, 1, 10194})
        AddAnchor(id, {100, 100}, {100, 100});
}

// Loads in order of dependency: the request yields the client and vspace ids, and the client
// yields the profile. The first of these loads to fail shows its message and ends the method,
// leaving the grid with whatever was added so far.
void CDlgIDRequestShow::LoadRequest()
{
    CRovDoc* doc = GetDoc();
    ReleaseRecords();
    CPropertyGridModel& grid = m_ui->propertyGrid->Model();
    m_request = std::make_unique<CUlvRequest>(*doc);
    m_request->Load(m_requestId);
    if (m_request->GetResult() != 0) {
        AfxMessageBox(IDS_TOKEN_REQUEST_LOAD_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    m_client = std::make_unique<CUlvClient>(*doc, m_request->GetVspaceId(), 0, 1);
    m_client->Load(m_request->GetClientId());
    if (m_client->GetLastResult() != 0) {
        AfxMessageBox(IDS_CLIENT_LOAD_FAILED_DOT, MB_OK | MB_ICONERROR);
        return;
    }
    // The profile id is known only once the client is loaded, and the client only through the
    // request. That is why the request is first loaded without a profile and then reloaded with
    // one.
    m_request->SetProfile(doc->GetSubscriberProfile(m_client->GetProfileId()));
    m_request->Reload();
    const int32_t section = grid.AddSection(GetResString(IDS_TOKEN_REQUEST_METADATA));
    m_vspace = std::make_unique<CUlvVspace>(*doc);
    m_vspace->Load(m_request->GetVspaceId());
    if (m_vspace->GetResult() != 0) {
        AfxMessageBox(IDS_VSPACE_INFO_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    QString created;
    grid.AddStringItem(section, GetResString(IDS_TOKEN_REQUEST_CREATED),
                       FormatDateTime(m_request->GetCreated(), created, QString()), false, false);
    grid.AddStringItem(section, GetResString(IDS_TOKEN_REQUEST_VSPACE),
                       IdAndName(m_request->GetVspaceId(), QString::fromUtf16(m_vspace->GetName())), false, false);
    grid.AddStringItem(section, GetResString(IDS_TOKEN_REQUEST_TYPE),
                       IdAndName(m_request->GetRequestType(),
                                 doc->Dictionaries().tokenRequestTypes.GetName(m_request->GetRequestType())),
                       false, false);
    // Only the policy's name is shown: its record alone, not its entries.
    if (const int policy = m_request->GetTokenPolicyId()) {
        CTokenPolicy found(*doc);
        static_cast<remote::CUlvRecord<brixfn::GetTokenPolicyByID>&>(found).Load(policy);
        grid.AddStringItem(section, GetResString(IDS_TOKEN_REQUEST_POLICY),
                           IdAndName(policy, found.GetResult() == 0 ? found.GetName() : QString()), false, false);
    }
    if (const int model = m_request->GetTokenModelId()) {
        const auto found = ObjectCaches(*doc).tokenModel.Get(*doc, model);
        grid.AddStringItem(section, GetResString(IDS_TOKEN_REQUEST_MODEL),
                           IdAndName(model, found ? found->GetName() : QString()), false, false);
    }
    if (const int token = m_request->GetTokenId())
        grid.AddStringItem(section, GetResString(IDS_TOKEN_REQUEST_TOKEN), QString::number(token), false, false);
    BuildAttrGrid(*m_request, grid, m_items, m_custom, true, GetResString(IDS_TOKEN_REQUEST_DATA));
    UpdateStatusHistory();
    UpdateButtons();
    m_ui->historyList->viewport()->update();
}

// One call returns both the current status and the history text, so the list and the title come
// from the same answer. If it fails, both keep what they showed before.
void CDlgIDRequestShow::UpdateStatusHistory()
{
    int status = 0, rows = 0;
    CDynBuff history;
    const BrixHandles h = BrixSource(*GetDoc()).Get();
    if (brix_TokenRequestStatHistory(h.connection, h.userContext, h.sessionContext, m_requestId, &status,
                                     reinterpret_cast<char16_t**>(history.GetDataRef()), &rows) != 0)
        return;
    subscribers::FillCaseList(m_ui->historyList, ListTextView(history));
    m_ui->titleValue->setText(QStringLiteral("ID:%1    STATUS: %2")
                                  .arg(m_requestId)
                                  .arg(GetDoc()->Dictionaries().status.GetName(status)));
}

// Recomputes which actions are possible. A target of 0 means the action is unavailable, and
// read-only mode forces 0 for every action, which disables all the buttons the table in the
// constructor connects.
void CDlgIDRequestShow::UpdateButtons()
{
    if (!m_request)
        return;
    m_request->UpdateActions();
    // The index is cast straight to an action, so the enum values must run from 0 to kActionCount
    // - 1 without gaps, and m_targets needs one entry for each.
    for (int a = 0; a < CUlvRequest::kActionCount; ++a) {
        const auto action = static_cast<CUlvRequest::Action>(a);
        m_targets[a] = m_readOnly ? 0 : m_request->GetActionStatus(action);
        ButtonOf(action)->setEnabled(m_targets[a] != 0);
    }
}

void CDlgIDRequestShow::ChangeStatusTo(CUlvRequest::Action action)
{
    if (!m_request)
        return;
    // The target was stored by the last UpdateButtons. Actions with target 0 have a disabled
    // button, so a click can't send 0 as a status.
    m_request->SetNewStatus(m_targets[action]);
    if (m_request->ChangeStatus() != 0) {
        AfxMessageBox(IDS_TOKEN_REQUEST_CHANGE_FAILED, MB_OK);
        return;
    }
    // The new status allows other actions than the old one, so the targets are renewed before the
    // operator can click again.
    UpdateButtons();
    UpdateStatusHistory();
}

// A picture row shows its picture or hides the panel when there is none, other binary rows leave
// the panel as it is, and remaining attribute rows hide it. A row without an attribute changes
// nothing.
void CDlgIDRequestShow::OnGridSelect(int32_t item)
{
    CPropertyGridModel& grid = m_ui->propertyGrid->Model();
    // The cast is unchecked, so each non-null value stored in this grid has to point to a
    // SubscriberAttr.
    const auto* attr = static_cast<const remote::SubscriberAttr*>(grid.GetItemValue(item));
    if (!attr)
        return;
    if (attr->dataType == kPictureType) {
        m_ui->pictureCtrl->Clear();
        m_ui->pictureCtrl->hide();
        if (const auto* picture = dynamic_cast<const CPictItem*>(grid.GetCustomItem(item));
            picture && picture->m_loaded)
            m_ui->pictureCtrl->SetPicture(picture->m_picture);
        // The control was cleared above, so this is true only if the selected row's own picture
        // was set, not one left from an earlier row.
        const bool shown = m_ui->pictureCtrl->HasPicture();
        m_ui->photoGroup->setTitle(attr->label);
        m_ui->photoGroup->setVisible(shown);
        m_ui->pictureCtrl->setVisible(shown);
        return;
    }
    if (remote::IsBinaryType(attr->dataType))
        return;
    m_ui->pictureCtrl->Clear();
    m_ui->pictureCtrl->hide();
    m_ui->photoGroup->hide();
}

void InstallRequestStatusText()
{
    struct Prompt : IRequestStatusText {
        std::optional<QString> Ask() override
        {
            // The parent window is looked up at the moment of asking, not when the prompt is
            // installed.
            return gui::PromptText(QApplication::activeWindow(), gui::PromptKind::Text,
                                   GetResString(IDS_CASE_REASON_REJECT), GetResString(IDS_CASE_REASON_REJECT));
        }
    };
    // Static, so that the address given to Install stays valid after this function returns.
    static Prompt prompt;
    Seam<IRequestStatusText>::Install(&prompt);
}
