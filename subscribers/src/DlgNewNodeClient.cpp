/*
 * Creates a node client under a parent, or changes an existing one when the dialog is in modify
 * mode. FillDialog() loads the node in modify mode, fills the profile list, names the parent and
 * builds the attribute grid. For a new node, OnProfileChange() rebuilds the grid from the chosen
 * profile. OnOK() validates the grid, turns it into one attribute text plus five binary values,
 * and sends these to the create or the modify function. m_profile is the profile in use and must
 * be set before OnOK() can go on.
 */
#include "subscribers/DlgNewNodeClient.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/RovException.h"
#include "gui/ListFillers.h"
#include "gui/PropertyGrid.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "subscribers/Texts.h"

#include "ClientRights.h"
#include "ui_DlgNewNodeClient.h"

#include <algorithm>

using subscribers::kNoRight;
using subscribers::Utf16;

// A negative parentId is raised to 0, which the rest of the class treats as the root.
CDlgNewNodeClient::CDlgNewNodeClient(int /*operId*/, int parentId, int nodeId, int profileKind, CRovDoc* doc,
                                     QWidget* parent, bool modify)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewNodeClient")),
      m_ui(std::make_unique<Ui::DlgNewNodeClient>()),
      m_parentId(std::max(parentId, 0)),
      m_nodeId(nodeId),
      m_profileKind(profileKind)
{
    m_ui->setupUi(this);
    SetIconId(736);
    SetModifyMode(modify);
    m_iCbxProfile = subscribers::TemplateClientProfile();
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewNodeClient::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgNewNodeClient::reject);
    connect(m_ui->profileCombo, &QComboBox::activated, this, [this] { OnProfileChange(); });
    // A row without an attribute, or no row at all, clears the description so that it never
    // belongs to another row.
    connect(m_ui->attrGrid, &CPropertyGrid::FocusChanged, this, [this](int32_t item) {
        const remote::SubscriberAttr* a = item >= 0 ? subscribers::CAttrItems::AttrOf(Grid(), item) : nullptr;
        m_ui->descriptionLabel->setText(a ? a->description : QString());
    });
}

CDlgNewNodeClient::~CDlgNewNodeClient() = default;

CPropertyGridModel& CDlgNewNodeClient::Grid()
{
    return m_ui->attrGrid->Model();
}

void CDlgNewNodeClient::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc& doc = *GetDoc();
    std::unique_ptr<CUlvClient> node;
    if (Changing()) {
        node = std::make_unique<CUlvClient>(doc, 0, 0, 0);
        node->Load(m_nodeId);
        // Without the loaded node there is nothing to change, so after the message the exception
        // leaves FillDialog() before any control is filled.
        if (node->GetResult() != 0) {
            AfxMessageBox(IDS_NODE_NO_RIGHT, MB_OK);
            ThrowGUIException();
        }
        // The node's own link is used when the caller named no parent. With a parentId of -1,
        // stored as 0, and a linked id of 12, m_parentId becomes 12; a negative link ends as 0
        // again, the root.
        if (m_parentId == 0)
            m_parentId = std::max(node->GetLinkedId(), 0);
        m_profile = ObjectCaches(doc).clientProfile.Get(doc, node->GetProfileId());
    }
    Grid().SetSectionsHidden(2);
    const BrixHandles h = doc.GetHandles();
    CDynBuff text;
    int count = 0;
    if (brix_GetAllClientProfileByVsID(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), m_profileKind,
                                       reinterpret_cast<char16_t**>(text.GetDataRef()), &count) == 0) {
        // In modify mode the id of the node's profile goes along as the entry to select; for a new
        // node it is 0.
        FillComboList(m_ui->profileCombo, ListTextView(text), count, true, m_profile ? m_profile->GetId() : 0);
        if (count == 1)
            m_ui->profileCombo->setCurrentIndex(0);
    }
    // The profile of an existing node is fixed: brix_ModifyClient() in OnOK() takes no profile id.
    if (Changing())
        m_ui->profileCombo->setEnabled(false);
    // QComboBox emits activated for a user's choice and not for setCurrentIndex(), so the grid for
    // a preselected profile has to be built by a direct call.
    if (!Changing())
        OnProfileChange();
    // Three outcomes: the parent's name, a text for a parent that cannot be loaded or has no name,
    // and the root text for id 0.
    if (m_parentId > 0) {
        CUlvClient parent(doc, 0, 0, 0);
        parent.Load(m_parentId);
        m_ui->parentLabel->setText(parent.GetResult() == 0 && parent.GetName()
                                       ? QString::fromUtf16(parent.GetName())
                                       : subscribers::ResText(IDS_NODE_PARENT_UNKNOWN));
    } else {
        m_ui->parentLabel->setText(subscribers::ResText(IDS_NODE_ROOT));
    }
    m_ui->descriptionLabel->clear();
    // In modify mode the rows come from the node's stored values, not from an empty profile.
    // Without a known profile the grid stays empty, and OnOK() refuses to save.
    if (node && m_profile) {
        node->Reload();
        m_items.Clear(Grid());
        m_items.BuildFrom(Grid(), *node, false);
    }
}

// The grid is cleared before the selection is looked at, so no rows of the previous profile
// survive when nothing is selected. In modify mode it adds no rows, as FillDialog() builds them
// from the node.
void CDlgNewNodeClient::OnProfileChange()
{
    m_items.Clear(Grid());
    const int index = m_ui->profileCombo->currentIndex();
    if (index < 0)
        return;
    CRovDoc& doc = *GetDoc();
    m_profile = ObjectCaches(doc).clientProfile.Get(doc, m_ui->profileCombo->itemData(index).toInt());
    if (m_profile && !Changing())
        m_items.BuildNew(Grid(), *m_profile);
}

void CDlgNewNodeClient::OnOK()
{
    // Both tests are needed, since OnProfileChange() returns without resetting m_profile when
    // nothing is selected. The validation setting silences just the message; saving is refused
    // either way.
    if (m_ui->profileCombo->currentIndex() < 0 || !m_profile) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_CLIENT_NO_PROFILE, MB_OK | MB_ICONERROR);
        m_ui->profileCombo->setFocus();
        return;
    }
    m_iCbxProfile = m_ui->profileCombo->currentData().toInt();
    // Validation comes before the values are gathered. A failure here or in TakeBinaryValues()
    // returns to the grid with nothing sent.
    if (!subscribers::CheckAttributes(Grid(), m_items.Items(), subscribers::RuleMode::Node)) {
        m_ui->attrGrid->setFocus();
        return;
    }
    const QString text = subscribers::BuildAttributeText(Grid(), m_items.Items());
    // The node's pictures and files travel with it, so a change keeps them.
    const auto binaries = subscribers::TakeBinaryValues(Grid(), m_items.Items());
    if (!binaries) {
        m_ui->attrGrid->setFocus();
        return;
    }
    // The calls below receive raw pointers and sizes into these five arrays, so binaries has to
    // live until they return.
    const auto& b = *binaries;
    const BrixHandles h = GetDoc()->GetHandles();
    if (Changing()) {
        if (brix_ModifyClient(h.connection, h.userContext, h.sessionContext, m_nodeId, Utf16(text), b[0].constData(),
                              b[0].size(), b[1].constData(), b[1].size(), b[2].constData(), b[2].size(),
                              b[3].constData(), b[3].size(), b[4].constData(), b[4].size()) != 0) {
            AfxMessageBox(IDS_CLIENT_MODIFY_FAILED, MB_OK | MB_ICONERROR);
            return;
        }
        AfxMessageBox(IDS_CLIENT_MODIFIED, MB_OK | MB_ICONINFORMATION);
    } else {
        int id = 0;
        const int rc = brix_CreateClient(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(),
                                         m_parentId, m_profile->GetId(), Utf16(text), b[0].constData(), b[0].size(),
                                         b[1].constData(), b[1].size(), b[2].constData(), b[2].size(),
                                         b[3].constData(), b[3].size(), b[4].constData(), b[4].size(), &id);
        // A missing right gets its own message, as trying again would not help. On either failure
        // the dialog stays open with the entries kept.
        if (rc != 0) {
            AfxMessageBox(rc == kNoRight ? IDS_CLIENT_CREATE_DENIED : IDS_CLIENT_CREATE_FAILED, MB_OK | MB_ICONERROR);
            return;
        }
        // Set only after a successful creation, so a caller can read the new node's id once the
        // dialog is accepted.
        m_newId = id;
    }
    done(QDialog::Accepted);
}
