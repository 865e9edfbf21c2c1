/*
 * Creates, changes or shows a subscriber: its node, profile, attributes and PIN. The constructor
 * fixes the mode, and FillDialog then loads an existing client before filling the profile and node
 * lists, since both preselect from the loaded record. On OK, SaveData copies and checks the input
 * in m_data, and Create or ModifyClient sends it. Creation takes several server calls, so
 * m_createdId remembers a subscriber that already exists when a later call fails, and the next OK
 * continues with it. PIN texts are overwritten after success and on destruction.
 */
#include "subscribers/DlgNewClient.h"

#include "subscribers/DlgClientPass.h"
#include "subscribers/DlgNewClientPin.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/RovException.h"
#include "core/ResString.h"
#include "subscribers/Texts.h"
#include "gui/ListFillers.h"
#include "gui/PropertyGrid.h"
#include "gui/PropertyGridItems.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"

#include "ClientRights.h"
#include "ui_DlgNewClient.h"

#include <QCoreApplication>

#include <algorithm>

using subscribers::kNoRight;
using subscribers::Utf16;

namespace {

// Smallest accepted PIN length, applied both to entered PINs in SaveData and to the loaded one in
// OnVerify.
constexpr int kMinPin = 8;

// The characters are overwritten before clear, which by itself would only let go of the buffer.
void Wipe(QString& s)
{
    s.fill(QChar(u'\0'));
    s.clear();
}

// The loaded PIN is wiped in the record before the record goes.
void WipeRecordPin(CUlvClient& client)
{
    // GetPin gives read-only access, hence the cast. The fill stops before the terminator, and a
    // null PIN is skipped.
    if (auto* pin = const_cast<char16_t*>(client.GetPin()))
        std::fill(pin, pin + std::char_traits<char16_t>::length(pin), u'\0');
}

} // namespace

// A client id of 0 means New whatever the flags say. Otherwise viewOnly wins over modify: id 5
// with both flags set gives ShowOnly, with modify alone Modify, and with neither Show. Show is the
// only mode that keeps the loaded PIN for OnVerify.
CDlgNewClient::CDlgNewClient(bool viewOnly, bool modify, int clientId, int operId, int profileId, int /*reserved*/,
                             CRovDoc* doc, QWidget* parent, bool /*reservedFlag*/, int titleKind)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewClient")),
      m_ui(std::make_unique<Ui::DlgNewClient>()),
      m_mode(clientId == 0 ? New : viewOnly ? ShowOnly : modify ? Modify : Show),
      m_viewOnly(viewOnly),
      m_clientId(clientId),
      m_operId(operId),
      m_profileId(profileId),
      m_titleKind(titleKind)
{
    m_ui->setupUi(this);
    SetIconId(736);
    SetModifyMode(modify);
    // Default selection for a new client, used by FillProfiles when the caller passed no positive
    // profile id.
    m_data.m_iCbxProfile = subscribers::TemplateClientProfile();
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewClient::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgNewClient::reject);
    connect(m_ui->profileCombo, &QComboBox::activated, this, [this] { OnProfileChange(); });
    connect(m_ui->pinCheck, &QCheckBox::toggled, this, &CDlgNewClient::OnPinCheck);
    connect(m_ui->generatePinButton, &QPushButton::clicked, this, &CDlgNewClient::OnGeneratePin);
    connect(m_ui->verifyButton, &QPushButton::clicked, this, &CDlgNewClient::OnVerify);
    connect(m_ui->objectsButton, &QPushButton::clicked, this, &CDlgNewClient::OnObjects);
    connect(m_ui->attrGrid, &CPropertyGrid::FocusChanged, this, &CDlgNewClient::OnGridFocus);
    // An edit can load another picture or file without moving the focus, so the preview is
    // refreshed here too.
    connect(m_ui->attrGrid, &CPropertyGrid::ItemChanged, this, [this](int32_t item) {
        SetModified();
        OnGridFocus(item);
    });
}

CDlgNewClient::~CDlgNewClient()
{
    WipePins();
}

CPropertyGridModel& CDlgNewClient::Grid()
{
    return m_ui->attrGrid->Model();
}

void CDlgNewClient::WipePins()
{
    Wipe(m_loadedPin);
    Wipe(m_data.m_strPin);
    Wipe(m_data.m_strPinRepeat);
    m_ui->pinEdit->clear();
    m_ui->pinRepeatEdit->clear();
}

// The order matters. The mode's title is set first because LoadClient builds the client's id and
// name around it, and the title kind is appended last. The client is loaded before FillProfiles,
// FillNodes and ShowPinStatus, which use its profile, node and PIN state.
void CDlgNewClient::FillDialog()
{
    const bool show = m_mode == Show || m_mode == ShowOnly;
    if (show) {
        m_ui->cancelButton->hide();
        m_ui->okButton->setText(subscribers::ResText(IDS_CLIENT_CLOSE));
        setWindowTitle(subscribers::ResText(IDS_CLIENT_SHOW_TITLE));
        m_ui->pinCheck->setChecked(false);
        m_ui->pinGroup->hide();
        m_ui->pinStatusLabel->show();
    } else {
        m_ui->pinStatusLabel->hide();
        if (m_mode == New) {
            setWindowTitle(subscribers::ResText(IDS_CLIENT_NEW_TITLE));
            const CRovOption& options = SessionOptions();
            m_ui->pinCheck->setChecked(options.GetAutoGenerClientPin());
            if (options.GetAutoGenerClientPin())
                OnGeneratePin();
        } else {
            // A new PIN only when the operator asks for one.
            setWindowTitle(subscribers::ResText(IDS_CLIENT_MODIFY_TITLE));
            m_ui->pinCheck->setChecked(false);
        }
    }
    m_ui->attrGrid->Model().SetSectionsHidden(2);
    if (m_clientId != 0 && !LoadClient()) {
        AfxMessageBox(IDS_CLIENT_LOAD_FAILED_DOT, MB_OK | MB_ICONERROR);
        // Leaves FillDialog at once; the steps below would otherwise work from a record that was
        // never loaded.
        ThrowGUIException();
    }
    FillProfiles();
    // Called directly because toggled is emitted only when the check state really changes, so
    // setChecked above may not have run it.
    OnPinCheck();
    static constexpr uint32_t kTitles[] = {IDS_CLIENT_TITLE_TOKEN, IDS_CLIENT_TITLE_P10, IDS_CLIENT_TITLE_PUBKEY};
    // The range check guards the table index; any other kind adds nothing to the title.
    if (m_titleKind >= 0 && m_titleKind < 3)
        setWindowTitle(windowTitle() + subscribers::ResText(kTitles[m_titleKind]));
    if (m_mode == New) {
        // The combo's activated signal comes only from a user's choice, not from the selection
        // FillProfiles makes, so the attribute grid has to be built here.
        OnProfileChange();
        // No node is meant to be preselected for a new client: the operator has to choose one, and
        // SaveData refuses to go on without it.
        FillNodes(-1);
        m_ui->verifyButton->hide();
        m_ui->objectsButton->hide();
    } else {
        FillNodes(m_nodeId);
        if (show) {
            m_ui->nodeCombo->setEnabled(false);
            m_ui->profileCombo->setEnabled(false);
        }
    }
    ShowPinStatus();
    m_ui->paneGroup->hide();
    m_ui->picture->hide();
    m_ui->hexView->hide();
    m_ui->descriptionLabel->clear();
}

void CDlgNewClient::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Returns false if the record can't be loaded. On success it replaces the profile id passed to the
// constructor with the client's own and sets the node, PIN state and attribute grid.
bool CDlgNewClient::LoadClient()
{
    CRovDoc& doc = *GetDoc();
    CUlvClient client(doc, 0, 0, 1);
    client.Load(m_clientId);
    if (client.GetResult() != 0)
        return false;
    const QString name = client.GetName() ? QString::fromUtf16(client.GetName()) : QString();
    // A name stored as the text "NULL" counts as no name. Title "X" with id 7 becomes "X o ID:7",
    // or "X o ID:7 [Smith]" when there is a name.
    setWindowTitle(name.isEmpty() || name == u"NULL"
                       ? FormatString(QCoreApplication::translate("CDlgNewClient", "%s o ID:%d"),
                                      {FormatArg(windowTitle()), FormatArg(m_clientId)})
                       : FormatString(QCoreApplication::translate("CDlgNewClient", "%s o ID:%d [%s]"),
                                      {FormatArg(windowTitle()), FormatArg(m_clientId), FormatArg(name)}));
    m_nodeId = client.GetLinkedId();
    m_profileId = client.GetProfileId();
    // Fetched here because OnProfileChange returns early for existing clients, while SaveData
    // insists on a profile in m_profile.
    m_profile = ObjectCaches(doc).clientProfile.Get(doc, m_profileId);
    client.Reload();
    m_items.BuildFrom(m_ui->attrGrid->Model(), client, m_mode != Modify);
    const char16_t* pin = client.GetPin();
    // Whether a PIN exists is noted in every mode, but its text is copied only in Show, where
    // OnVerify needs it.
    m_hasPin = pin && *pin;
    if (m_mode == Show && m_hasPin)
        m_loadedPin = QString::fromUtf16(pin);
    // Must come after the copy into m_loadedPin, as it zeroes the very characters that pin points
    // to.
    WipeRecordPin(client);
    return true;
}

void CDlgNewClient::FillProfiles()
{
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff text;
    int count = 0;
    const bool show = m_mode == Show || m_mode == ShowOnly;
    if (brix_AccountClientProfileList(h.connection, h.userContext, h.sessionContext, GetDoc()->GetOperID(),
                                      show ? 2 : 0, reinterpret_cast<char16_t**>(text.GetDataRef()), &count) != 0)
        return;
    // An existing client selects its own profile. A new one takes the caller's profile if
    // positive, otherwise the default: with a passed id of 0 and a default of 3, profile 3 is
    // looked for.
    const int select = m_clientId != 0 ? m_profileId : (m_profileId > 0 ? m_profileId : m_data.m_iCbxProfile);
    FillComboList(m_ui->profileCombo, ListTextView(text), count, false, select);
    if (m_ui->profileCombo->currentIndex() < 0 && m_profileId > 0)
        m_ui->profileCombo->setCurrentIndex(m_ui->profileCombo->findData(m_profileId));
    // A sole profile needs no choosing. Modify is left out, so a client whose profile is missing
    // from the list isn't silently switched to another.
    if (count == 1 && m_mode != Modify)
        m_ui->profileCombo->setCurrentIndex(0);
}

void CDlgNewClient::FillNodes(int preselect)
{
    m_ui->nodeCombo->clear();
    const BrixHandles h = GetDoc()->GetHandles();
    int base = 0;
    CDynBuff text;
    // The tree is requested only if the first call succeeded, because it starts from the base node
    // that call returns. On failure the combo stays empty, and SaveData then rejects the input.
    if (brix_GetAccountBaseClient(h.connection, h.userContext, h.sessionContext, GetDoc()->GetOperID(), &base) != 0 ||
        brix_GetClientTree(h.connection, h.userContext, h.sessionContext, base,
                           reinterpret_cast<char16_t**>(text.GetDataRef())) != 0)
        return;
    // Records: a number, a text, the node id and its name.
    const QStringView all = ListTextView(text);
    // Records end at 0x1E and their fields at 0x1F. Empty records, such as one after a trailing
    // separator, are skipped, while a malformed one ends the reading and keeps the nodes added so
    // far. Fields 1, x, 42, Main add the entry "Main" with id 42.
    for (QStringView record : all.split(u'\x1E')) {
        if (record.isEmpty())
            continue;
        const QList<QStringView> fields = record.split(u'\x1F');
        if (fields.size() < 4)
            break;
        bool ok = false;
        const int id = fields[2].toInt(&ok);
        if (!ok)
            break;
        m_ui->nodeCombo->addItem(fields[3].toString(), id);
    }
    // If the id isn't found, findData gives -1 and the combo shows no selection.
    m_ui->nodeCombo->setCurrentIndex(m_ui->nodeCombo->findData(preselect));
}

void CDlgNewClient::OnProfileChange()
{
    if (m_mode != New)
        return;
    // The items built from the old profile are removed before that profile is let go. Values
    // already entered for it go with them.
    m_items.Clear(m_ui->attrGrid->Model());
    m_profile.reset();
    const int index = m_ui->profileCombo->currentIndex();
    if (index < 0)
        return;
    CRovDoc& doc = *GetDoc();
    m_profile = ObjectCaches(doc).clientProfile.Get(doc, m_ui->profileCombo->itemData(index).toInt());
    if (m_profile)
        m_items.BuildNew(m_ui->attrGrid->Model(), *m_profile);
}

// Shows the description of the focused attribute and, for types 9 and 10, a preview of its picture
// or file. A negative item means no row and clears everything.
void CDlgNewClient::OnGridFocus(int32_t item)
{
    CPropertyGridModel& grid = m_ui->attrGrid->Model();
    const remote::SubscriberAttr* a = item >= 0 ? subscribers::CAttrItems::AttrOf(grid, item) : nullptr;
    m_ui->descriptionLabel->setText(a ? a->description : QString());
    // Both views are emptied first, so HasPicture and HasData below answer for this item and not
    // for the previous one.
    m_ui->picture->Clear();
    m_ui->hexView->Clear();
    bool shown = false;
    if (a && a->dataType == 9) {
        if (auto* picture = dynamic_cast<CPictItem*>(grid.GetCustomItem(item)); picture && picture->m_loaded)
            m_ui->picture->SetPicture(picture->m_picture);
        shown = m_ui->picture->HasPicture();
    } else if (a && a->dataType == 10) {
        if (auto* file = dynamic_cast<CBinaryItem*>(grid.GetCustomItem(item)); file && !file->m_path.isEmpty())
            m_ui->hexView->LoadFile(file->m_path);
        shown = m_ui->hexView->HasData();
    }
    // shown can be true only when an attribute was found, and it is tested first, so a is not
    // dereferenced while null.
    m_ui->picture->setVisible(shown && a->dataType == 9);
    m_ui->hexView->setVisible(shown && a->dataType == 10);
    m_ui->paneGroup->setTitle(shown ? a->label : QString());
    m_ui->paneGroup->setVisible(shown);
}

// Only enables or disables the fields. Text already in them stays, but SaveData ignores it while
// the box is unticked.
void CDlgNewClient::OnPinCheck()
{
    const bool on = m_ui->pinCheck->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->pinEdit), static_cast<QWidget*>(m_ui->pinRepeatEdit),
                       static_cast<QWidget*>(m_ui->generatePinButton)})
        w->setEnabled(on);
}

void CDlgNewClient::OnGeneratePin()
{
    subscribers::FillGeneratedPin(m_ui->pinEdit, m_ui->pinRepeatEdit);
}

void CDlgNewClient::ShowPinStatus()
{
    if (m_mode != Show && m_mode != ShowOnly)
        return;
    m_ui->pinStatusLabel->setText(subscribers::ResText(m_hasPin ? IDS_CLIENT_HAS_PIN : IDS_CLIENT_NO_PIN));
    // ShowOnly never copies the PIN text, so there is nothing to verify against in that mode.
    m_ui->verifyButton->setEnabled(m_mode == Show && m_hasPin);
}

void CDlgNewClient::OnVerify()
{
    // Half the configured length, at most 8: a length of 12 gives 6, and 20 gives 8 instead of 10.
    const int n = std::min(SessionOptions().GetClientPinLength() / 2, 8);
    // This also catches an empty m_loadedPin, so the pass dialog gets at least kMinPin characters.
    if (m_loadedPin.size() < kMinPin) {
        AfxMessageBox(IDS_CLIENT_PIN_TOO_SHORT, MB_OK);
        return;
    }
    CDlgClientPass pass(m_loadedPin, n, this);
    pass.DoModal();
}

namespace {
ClientObjectsOpener& ObjectsOpener()
{
    // Constructed on first use, so an opener can be registered even during static initialisation
    // of another file.
    static ClientObjectsOpener opener;
    return opener;
}
} // namespace

// Until an opener is set, or after an empty one is, OnObjects only reports that the function isn't
// available.
void SetClientObjectsOpener(ClientObjectsOpener opener)
{
    ObjectsOpener() = std::move(opener);
}

void CDlgNewClient::OnObjects()
{
    if (ObjectsOpener())
        ObjectsOpener()(*GetDoc(), m_viewOnly, m_clientId, nullptr);
    else
        AfxMessageBox(IDS_FUNCTION_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION);
}

// Copies the input into m_data and checks it in the order node, profile, PIN, attributes. The
// first failure puts the focus on the control concerned and returns false, so fields of m_data
// after that point may still hold values from an earlier attempt.
bool CDlgNewClient::SaveData()
{
    const bool messages = GetShowValidationMessages();
    if (m_ui->nodeCombo->currentIndex() < 0) {
        if (messages)
            AfxMessageBox(IDS_CLIENT_NO_NODE, MB_OK | MB_ICONERROR);
        m_ui->nodeCombo->setFocus();
        return false;
    }
    m_data.m_strCbxNode = m_ui->nodeCombo->currentText();
    m_data.m_iCbxNode = m_ui->nodeCombo->currentData().toInt();
    // An entry can be selected while m_profile is null, if its profile could not be fetched.
    // Create dereferences m_profile and relies on this check.
    if (m_ui->profileCombo->currentIndex() < 0 || !m_profile) {
        if (messages)
            AfxMessageBox(IDS_CLIENT_NO_PROFILE, MB_OK | MB_ICONERROR);
        m_ui->profileCombo->setFocus();
        return false;
    }
    m_data.m_iCbxProfile = m_ui->profileCombo->currentData().toInt();
    m_data.m_bChkPin = m_ui->pinCheck->isChecked();
    // Copies from an earlier attempt are overwritten first, so none remain if the PIN box has been
    // unticked since.
    Wipe(m_data.m_strPin);
    Wipe(m_data.m_strPinRepeat);
    if (m_data.m_bChkPin) {
        m_data.m_strPin = m_ui->pinEdit->text();
        m_data.m_strPinRepeat = m_ui->pinRepeatEdit->text();
        // A PIN entered in a change is checked as a new one is.
        if (m_data.m_strPin != m_data.m_strPinRepeat) {
            AfxMessageBox(IDS_CLIENT_PIN_MISMATCH, MB_OK | MB_ICONERROR);
            m_ui->pinRepeatEdit->setFocus();
            return false;
        }
        // Both entries are known to be equal here, so checking one length covers both: 7
        // characters are refused, 8 pass.
        if (m_data.m_strPin.size() < kMinPin) {
            AfxMessageBox(IDS_CLIENT_PIN_TOO_SHORT, MB_OK | MB_ICONERROR);
            m_ui->pinEdit->setFocus();
            return false;
        }
    }
    // m_mode stays New after a creation that failed halfway, so the retry is still checked by the
    // rules for new subscribers.
    if (!subscribers::CheckAttributes(m_ui->attrGrid->Model(), m_items.Items(),
                                      m_mode == New ? subscribers::RuleMode::NewSubscriber
                                                    : subscribers::RuleMode::ModifySubscriber)) {
        m_ui->attrGrid->setFocus();
        return false;
    }
    return true;
}

void CDlgNewClient::OnOK()
{
    if (m_mode == Show || m_mode == ShowOnly) {
        done(QDialog::Accepted);
        return;
    }
    if (!SaveData())
        return;
    bool ok = false;
    if (m_mode == Modify)
        ok = ModifyClient(m_clientId, false);
    else if (m_createdId != 0)
        ok = ModifyClient(m_createdId, true);
    else
        ok = Create();
    if (ok) {
        // Done only on success: after a failure the dialog stays open, and the operator can retry
        // without entering the PIN again.
        WipePins();
        done(QDialog::Accepted);
    }
}

bool CDlgNewClient::Create()
{
    CPropertyGridModel& grid = m_ui->attrGrid->Model();
    const QString text = subscribers::BuildAttributeText(grid, m_items.Items());
    // Fetched before any server call, so a missing result stops the creation with nothing yet
    // stored. The five values are passed below as pointer and size pairs, in index order.
    const auto binaries = subscribers::TakeBinaryValues(grid, m_items.Items());
    if (!binaries)
        return false;
    const auto& b = *binaries;
    const BrixHandles h = GetDoc()->GetHandles();
    int id = 0;
    const int rc = brix_CreateClient(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(),
                                     m_data.m_iCbxNode, m_profile->GetId(), Utf16(text), b[0].constData(), b[0].size(),
                                     b[1].constData(), b[1].size(), b[2].constData(), b[2].size(), b[3].constData(),
                                     b[3].size(), b[4].constData(), b[4].size(), &id);
    if (rc != 0) {
        AfxMessageBox(rc == kNoRight ? IDS_CLIENT_CREATE_DENIED : IDS_CLIENT_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    // From here on the subscriber exists: a later OK changes it.
    m_createdId = id;
    // The PIN is set by a separate call that needs the new id. If it fails, m_createdId is already
    // set, so the next OK goes to ModifyClient.
    if (id != 0 && m_data.m_bChkPin &&
        brix_ChangeClientPinCode(h.connection, h.userContext, h.sessionContext, id, Utf16(m_data.m_strPin)) != 0) {
        AfxMessageBox(IDS_CLIENT_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    m_data.m_iNewClientId = id;
    AfxMessageBox(FormatRes(IDS_CLIENT_CREATED, id), MB_OK | MB_ICONINFORMATION);
    return true;
}

// Sends the attributes, then the PIN if ticked, then the node. With fromCreate it completes an
// earlier creation: the messages speak of creating, and m_iNewClientId is filled as Create would
// have done.
bool CDlgNewClient::ModifyClient(int clientId, bool fromCreate)
{
    CPropertyGridModel& grid = m_ui->attrGrid->Model();
    const QString text = subscribers::BuildAttributeText(grid, m_items.Items());
    const auto binaries = subscribers::TakeBinaryValues(grid, m_items.Items());
    if (!binaries)
        return false;
    const auto& b = *binaries;
    const BrixHandles h = GetDoc()->GetHandles();
    bool ok = brix_ModifyClient(h.connection, h.userContext, h.sessionContext, clientId, Utf16(text), b[0].constData(),
                                b[0].size(), b[1].constData(), b[1].size(), b[2].constData(), b[2].size(),
                                b[3].constData(), b[3].size(), b[4].constData(), b[4].size()) == 0;
    // Kept apart from ok so that the node is still set when only the PIN change failed. If the
    // attributes were refused, neither later step runs.
    const bool modified = ok;
    if (ok && m_data.m_bChkPin)
        ok = brix_ChangeClientPinCode(h.connection, h.userContext, h.sessionContext, clientId,
                                      Utf16(m_data.m_strPin)) == 0;
    // The call stands left of ok so that it runs even when ok is already false. Attributes saved,
    // PIN refused and node set gives true && false, so the whole change is reported as failed.
    if (modified && m_data.m_iCbxNode > 0)
        ok = brix_SetClientParent(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(), clientId,
                                  m_data.m_iCbxNode) == 0 &&
             ok;
    if (fromCreate) {
        if (!ok) {
            AfxMessageBox(IDS_CLIENT_CREATE_FAILED, MB_OK | MB_ICONERROR);
            return false;
        }
        m_data.m_iNewClientId = clientId;
        AfxMessageBox(FormatRes(IDS_CLIENT_CREATED, clientId), MB_OK | MB_ICONINFORMATION);
        return true;
    }
    if (!ok) {
        AfxMessageBox(IDS_CLIENT_MODIFY_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    AfxMessageBox(IDS_CLIENT_MODIFIED, MB_OK | MB_ICONINFORMATION);
    return true;
}
