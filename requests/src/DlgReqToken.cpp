/*
 * Collects the choices for personalizing a token (policy, model, feed method, validity offset and
 * clear/init flags) for a single request or, with m_batch set, for bulk work. The values live in
 * m_data, which is stored under a key for each policy, so switching policy saves the old set and
 * loads the new one. OnPolicyChanged fetches the policy's certificate and object handles, and
 * OnModelChanged fetches the model's slot map. OnNext lets the user go on only if TakeValues
 * accepts the form and every handle has a slot in that map.
 */
#include "requests/DlgReqToken.h"

#include "ui_DlgReqToken.h"

#include "RequestDialogs.h"

#include "requests/DocKeyArchive.h"
#include "requests/TokenPageHelpers.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/KeyArchive.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "session/TokenPrinterCheck.h"

#include <QtEndian>

namespace requests {

namespace {

constexpr int32_t kFeedManual = 1;
constexpr int32_t kFeedAutomatic = 0;

// Reads big-endian 32-bit numbers from the buffer. It stops at count or at the last number that
// fits completely in length, whichever comes first: with length 10 and count 3 it returns two
// numbers, because the third would need 12 bytes. A null buffer gives an empty list.
std::vector<int32_t> HostOrder(const CDynBuff& bytes, int length, int count)
{
    std::vector<int32_t> numbers;
    const uint8_t* p = bytes.GetBytes();
    for (int i = 0; p && i < count && (i + 1) * 4 <= length; ++i)
        numbers.push_back(qFromBigEndian<int32_t>(p + i * 4));
    return numbers;
}

} // namespace

// Returns the first handle that has no slot, looking through the certificates before the objects,
// or nullopt if all are mapped. Handles count from 1 and map keys from 0, so handle 2 is looked up
// as key 1. A missing key and a slot of -1 both count as unmapped: with the map {0:0, 1:-1} and
// certificate handles {1, 2} the result is index 1, not an object.
std::optional<UnmappedHandle> FindUnmappedHandle(const std::map<int, int>& handleMap,
                                                 const std::vector<int32_t>& certHandles,
                                                 const std::vector<int32_t>& objectHandles)
{
    for (const bool object : {false, true})
        for (const int32_t handle : object ? objectHandles : certHandles) {
            const auto it = handleMap.find(handle - 1);
            if (it == handleMap.end() || it->second == -1)
                return UnmappedHandle{object, handle - 1};
        }
    return std::nullopt;
}

// The last chosen policy is stored outside the policy keys and read first, since its id names the
// key that holds the rest. The id -1 means no policy; SaveSettings writes nothing under that key.
void CDlgReqToken::DATA::LoadSettings()
{
    const PageDataKey reg(m_settingsKey);
    m_strCbxTokenPolicy = reg.ReadString({}, u"m_strCbxTokenPolicy", std::nullopt, 4096);
    m_iCbxTokenPolicy = int32_t(reg.ReadDword({}, u"m_iCbxTokenPolicy", uint32_t(-1)));
    LoadPolicySettings(m_iCbxTokenPolicy);
}

void CDlgReqToken::DATA::LoadPolicySettings(int32_t policyId)
{
    const PageDataKey reg(m_settingsKey);
    const QString key = QString::number(policyId);
    auto text = [&](const char16_t* name) { return reg.ReadString(key, name, std::nullopt, 4096); };
    // The store holds unsigned numbers, so -1 goes in as 0xFFFFFFFF and the cast back restores it.
    auto number = [&](const char16_t* name, int32_t def) { return int32_t(reg.ReadDword(key, name, uint32_t(def))); };
    m_strCbxTokenModel = text(u"m_strCbxTokenModel");
    m_iCbxTokenModel = number(u"m_iCbxTokenModel", -1);
    // Bulk work has no feed method; its two fields are neither read here nor written by
    // SaveSettings.
    if (m_withFeed) {
        m_strCbxCardType = text(u"m_strCbxCardType");
        m_iCbxCardType = number(u"m_iCbxCardType", -1);
    }
    m_bBtnClearToken = number(u"m_bBtnClearToken", 0);
    m_bBtnInitToken = number(u"m_bBtnInitToken", 0);
    m_strEdOffsetValue = text(u"m_strEdOffsetValue");
    m_iCbxOffsetValidType = number(u"m_iCbxOffsetValidType", -1);
    m_strCbxOffsetValidType = text(u"m_strCbxOffsetValidType");
    m_strStOffsetValidExample = text(u"m_strStOffsetValidExample");
}

void CDlgReqToken::DATA::SaveSettings() const
{
    PageDataKey reg(m_settingsKey);
    reg.WriteString({}, u"m_strCbxTokenPolicy", m_strCbxTokenPolicy);
    reg.WriteDword({}, u"m_iCbxTokenPolicy", uint32_t(m_iCbxTokenPolicy));
    // Without a policy there is no key to store the rest under; just the empty choice is
    // remembered.
    if (m_iCbxTokenPolicy == -1)
        return;
    const QString key = QString::number(m_iCbxTokenPolicy);
    reg.WriteString(key, u"m_strCbxTokenModel", m_strCbxTokenModel);
    reg.WriteDword(key, u"m_iCbxTokenModel", uint32_t(m_iCbxTokenModel));
    if (m_withFeed) {
        reg.WriteString(key, u"m_strCbxCardType", m_strCbxCardType);
        reg.WriteDword(key, u"m_iCbxCardType", uint32_t(m_iCbxCardType));
    }
    reg.WriteDword(key, u"m_bBtnClearToken", uint32_t(m_bBtnClearToken));
    reg.WriteDword(key, u"m_bBtnInitToken", uint32_t(m_bBtnInitToken));
    reg.WriteString(key, u"m_strEdOffsetValue", m_strEdOffsetValue);
    reg.WriteDword(key, u"m_iCbxOffsetValidType", uint32_t(m_iCbxOffsetValidType));
    reg.WriteString(key, u"m_strCbxOffsetValidType", m_strCbxOffsetValidType);
    reg.WriteString(key, u"m_strStOffsetValidExample", m_strStOffsetValidExample);
}

CDlgReqToken::CDlgReqToken(bool additional, CUlvClient* subscriber, CRovDoc* doc, bool hideBack, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqToken")), m_ui(std::make_unique<Ui::DlgReqToken>()),
      m_additional(additional), m_subscriber(subscriber), m_hideBack(hideBack)
{
    Init();
}

CDlgReqToken::CDlgReqToken(int32_t profileId, CRovDoc* doc, bool hideBack, QWidget* parent, const QString& className)
    : CRovDialog(doc, parent, className), m_ui(std::make_unique<Ui::DlgReqToken>()), m_additional(false),
      m_subscriber(nullptr), m_hideBack(hideBack), m_batch(true), m_profileId(profileId)
{
    // Both fields must be set before Init, because Init calls LoadSettings, which reads them.
    // Using the class name as the key gives each derived page its own stored settings.
    m_data.m_settingsKey = className;
    m_data.m_withFeed = false;
    Init();
    setWindowTitle(tr("Tworzenie wniosku o personalizację tokenów z wsadu"));
    m_ui->feedGroup->hide();
}

void CDlgReqToken::Init()
{
    m_ui->setupUi(this);
    SetIconId(kIconId);
    BindValueSpin(m_ui->offsetValueEdit, m_ui->offsetSpin);
    // The activated signal comes from user action alone, so selecting an entry in code does not
    // run OnPolicyChanged or OnModelChanged; they have to be called directly. The two offset
    // signals further down also fire on changes made in code, which is why ShowValues blocks them
    // and OnOffsetChanged checks IsInitialized().
    connect(m_ui->policyCombo, &QComboBox::activated, this, [this] { OnPolicyChanged(); });
    connect(m_ui->modelCombo, &QComboBox::activated, this, [this] { OnModelChanged(); });
    connect(m_ui->offsetValueEdit, &QLineEdit::textChanged, this, [this] { OnOffsetChanged(); });
    connect(m_ui->offsetUnitCombo, &QComboBox::currentIndexChanged, this, [this] { OnOffsetChanged(); });
    connect(m_ui->nextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { OnCancel(); });
    m_data.LoadSettings();
}

CDlgReqTokenBatchMain::CDlgReqTokenBatchMain(int32_t profileId, CRovDoc* doc, bool hideBack, QWidget* parent)
    : CDlgReqToken(profileId, doc, hideBack, parent, QStringLiteral("CDlgReqTokenBatchMain"))
{
}

CDlgReqToken::~CDlgReqToken() = default;

bool CDlgReqToken::AdvancedOptions() const
{
    return SessionOptions().GetShowAdvancedPersOpt();
}

void CDlgReqToken::done(int result)
{
    CRovDialog::done(result == QDialog::Rejected ? IDCANCEL : result);
}

// Escape and the window's close button arrive here, so they store the settings just as the Cancel
// button does.
void CDlgReqToken::reject()
{
    OnCancel();
}

void CDlgReqToken::FillDialog()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    // OnPolicyChanged raises this flag when the vendor handles cannot be fetched. It cannot abort
    // the filling itself, so the flag is tested at the end of this method.
    m_handlesFailed = false;
    m_ui->clearTokenCheck->setVisible(AdvancedOptions());
    m_ui->initTokenCheck->setVisible(AdvancedOptions());
    if (m_additional)
        setWindowTitle(GetResString(IDS_TOKEN_ADDITIONAL_TITLE));
    m_ui->backButton->setVisible(!m_hideBack);

    // The lists have to be filled before ShowValues, which looks up the stored choices in them.
    if (!FillPolicies() || !FillModels())
        ThrowGUIException();
    m_ui->feedCombo->clear();
    if (!m_batch) {
        m_ui->feedCombo->addItem(GetResString(IDS_TOKEN_FEED_MANUAL), kFeedManual);
        if (m_ui->feedCombo->count() != 1)
            ThrowGUIException();
    } else {
        m_ui->statusPane->setText(GetResString(IDS_TOKEN_BATCH_STATUS));
    }
    if (m_subscriber) {
        m_subscriber->GetDescription(m_data.m_strClientText, m_data.m_strLinkedText);
        m_ui->statusPane->setText(m_data.m_strClientText);
    }
    m_ui->offsetValueEdit->clear();
    if (!FillPeriodUnits(m_ui->offsetUnitCombo))
        ThrowGUIException();
    // Computed from the stored values, since the offset controls are still empty at this point.
    m_data.m_strStOffsetValidExample = PeriodSecondsText(m_data.m_strEdOffsetValue, m_data.m_iCbxOffsetValidType);
    ShowValues();
    // ShowValues selected the policy in code, so the handles, slot map and archive state must be
    // loaded by hand.
    OnPolicyChanged();
    if (m_handlesFailed)
        ThrowGUIException();
}

bool CDlgReqToken::FillPolicies()
{
    CRovDoc* doc = GetDoc();
    const BrixHandles h = doc->GetHandles();
    CDynBuff text;
    int count = 0;
    // Bulk work has its profile given; otherwise it is the subscriber's, or 0 when there is no
    // subscriber.
    const int profile = m_batch ? m_profileId : m_subscriber ? m_subscriber->GetProfileId() : 0;
    const int result = brix_ActiveTokenPolicyList(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                                  profile, reinterpret_cast<char16_t**>(text.GetDataRef()), &count);
    if (m_batch) {
        // An empty list leaves nothing to choose; Next then says so.
        if (result != 0) {
            AfxMessageBox(IDS_TOKEN_POLICY_LIST_FAILED, MB_OK | MB_ICONERROR);
            return false;
        }
        FillComboList(m_ui->policyCombo, ListTextView(text), count, false, -1);
        return true;
    }
    // For a single request an empty list is as fatal as a failed call: the page cannot be used
    // without a policy.
    if (result != 0 || count <= 0 || FillComboList(m_ui->policyCombo, ListTextView(text), count, true, -1) != 0 ||
        m_ui->policyCombo->count() == 0) {
        AfxMessageBox(IDS_TOKEN_NO_POLICIES, MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

bool CDlgReqToken::FillModels()
{
    CRovDoc* doc = GetDoc();
    const BrixHandles h = doc->GetHandles();
    CDynBuff text;
    int count = 0;
    const int result = brix_TokenModelByVsID(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(),
                                             reinterpret_cast<char16_t**>(text.GetDataRef()), &count);
    if (!m_batch) {
        if (result != 0 || count <= 0 || FillComboList(m_ui->modelCombo, ListTextView(text), count, false, -1) != 0 ||
            m_ui->modelCombo->count() == 0) {
            AfxMessageBox(IDS_TOKEN_NO_MODELS, MB_OK | MB_ICONERROR);
            return false;
        }
        return true;
    }
    if (result != 0) {
        AfxMessageBox(IDS_TOKEN_NO_MODELS, MB_OK | MB_ICONERROR);
        return false;
    }
    // Bulk work takes the models that map handles to slots, and those that
    // only print the card face.
    m_ui->modelCombo->clear();
    CListTextReader reader(ListTextView(text));
    CListTextReader::Record r;
    while (reader.Next(r)) {
        const int id = int(r.id);
        const auto model = ObjectCaches(*doc).tokenModel.Get(*doc, id);
        if (!model) {
            AfxMessageBox(IDS_TOKEN_MODEL_LOAD_FAILED, MB_OK | MB_ICONERROR);
            AfxMessageBox(QString::number(id), MB_OK | MB_ICONERROR);
            // The list ends at the first model that cannot be loaded; the models added before it
            // remain available.
            break;
        }
        const bool handleMap = model->HasChip() && model->IsPkcs11();
        // A chip with PKCS#11 is enough by itself. Otherwise the model must print graphics and
        // must not be a CSP chip: a plain printed card is listed, while a printed card with a chip
        // that has CSP and no PKCS#11 is left out.
        if (handleMap || (model->HasGraphicPersonalization() && !(model->HasChip() && model->IsCsp())))
            m_ui->modelCombo->addItem(r.rest.toString(), id);
    }
    // A combo box selects the first item added to it; this undoes that, so no model is chosen
    // until ShowValues or the user picks one.
    m_ui->modelCombo->setCurrentIndex(-1);
    return true;
}

void CDlgReqToken::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgReqToken::ShowValues()
{
    // Setting the offset in code must not count as an edit by the user, which would mark the page
    // as modified.
    const QSignalBlocker b1(m_ui->offsetValueEdit), b2(m_ui->offsetUnitCombo);
    SelectByIdOrText(m_ui->policyCombo, m_data.m_iCbxTokenPolicy, m_data.m_strCbxTokenPolicy);
    SelectByIdOrText(m_ui->modelCombo, m_data.m_iCbxTokenModel, m_data.m_strCbxTokenModel);
    SelectByIdOrText(m_ui->feedCombo, m_data.m_iCbxCardType, m_data.m_strCbxCardType);
    m_ui->clearTokenCheck->setChecked(m_data.m_bBtnClearToken != 0);
    m_ui->initTokenCheck->setChecked(m_data.m_bBtnInitToken != 0);
    m_ui->offsetValueEdit->setText(m_data.m_strEdOffsetValue);
    // A stored unit index beyond the end of the list shows as no selection.
    m_ui->offsetUnitCombo->setCurrentIndex(
        m_data.m_iCbxOffsetValidType < m_ui->offsetUnitCombo->count() ? m_data.m_iCbxOffsetValidType : -1);
    m_ui->offsetSecondsLabel->setText(m_data.m_strStOffsetValidExample);
}

// Copies the form into m_data and says whether it is complete. With validation messages off it
// works as a quiet copy: it shows nothing, skips the later checks, and still returns false at the
// first missing choice. OnPolicyChanged, OnBack and OnCancel use it that way and ignore the
// result.
bool CDlgReqToken::TakeValues()
{
    const bool messages = GetShowValidationMessages();
    auto refuse = [messages](uint32_t text, QWidget* focus, uint32_t icon = MB_ICONWARNING) {
        if (messages) {
            AfxMessageBox(text, MB_OK | icon);
            focus->setFocus();
        }
        return false;
    };
    // The values go into the record first, in the order of the form.
    m_data.m_strCbxTokenPolicy = m_ui->policyCombo->currentText();
    m_data.m_strCbxTokenModel = m_ui->modelCombo->currentText();
    m_data.m_strCbxCardType = m_ui->feedCombo->currentText();
    m_data.m_bBtnClearToken = m_ui->clearTokenCheck->isChecked() ? 1 : 0;
    m_data.m_bBtnInitToken = m_ui->initTokenCheck->isChecked() ? 1 : 0;
    m_data.m_strEdOffsetValue = m_ui->offsetValueEdit->text();
    m_data.m_iCbxOffsetValidType = m_ui->offsetUnitCombo->currentIndex();
    m_data.m_strCbxOffsetValidType = m_ui->offsetUnitCombo->currentText();
    m_data.m_strStOffsetValidExample = m_ui->offsetSecondsLabel->text();

    if (m_ui->policyCombo->currentIndex() < 0) {
        m_data.m_iCbxTokenPolicy = -1;
        return refuse(IDS_OPT_NO_PRINTER_TYPE, m_ui->policyCombo);
    }
    m_data.m_iCbxTokenPolicy = m_ui->policyCombo->currentData().toInt();
    if (m_ui->modelCombo->currentIndex() < 0) {
        // The id is set to -1 so that it does not keep naming the model chosen earlier.
        m_data.m_iCbxTokenModel = -1;
        return refuse(IDS_REPORT_NO_TOKEN_MODEL, m_ui->modelCombo);
    }
    m_data.m_iCbxTokenModel = m_ui->modelCombo->currentData().toInt();
    if (!m_batch) {
        if (m_ui->feedCombo->currentIndex() < 0) {
            m_data.m_iCbxCardType = -1;
            return refuse(IDS_TOKEN_NO_FEED_METHOD, m_ui->feedCombo);
        }
        m_data.m_iCbxCardType = m_ui->feedCombo->currentData().toInt();
        if (m_data.m_strEdOffsetValue.isEmpty())
            return refuse(IDS_TOKEN_NO_OFFSET_VALUE, m_ui->offsetValueEdit);
    }
    // The quiet copy ends here; the checks below matter only when the user wants to go on.
    if (!messages)
        return true;
    if (!m_batch && m_data.m_iCbxOffsetValidType < 0)
        return refuse(IDS_TOKEN_NO_OFFSET_UNIT, m_ui->offsetUnitCombo);
    if (m_archivesKeys && !m_kaCertAvailable)
        return refuse(IDS_TOKEN_NO_KA_CERT, m_ui->policyCombo, MB_ICONERROR);
    // Without a feed method (bulk work) the card printer of the options is the one.
    const int printer = m_batch || m_data.m_iCbxCardType == kFeedAutomatic ? SessionOptions().GetCardPrinterIndex() : 0;
    QString message;
    // With manual feed the printer passed here is 0; bulk work and automatic feed pass the one
    // from the session options.
    if (!CheckPrinterForModel(m_data.m_model.get(), m_data.m_policy.get(), printer, message)) {
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        m_ui->policyCombo->setFocus();
        return false;
    }
    // The two check boxes are hidden without advanced options, so values left over from stored
    // settings must not take effect.
    if (!AdvancedOptions())
        m_data.m_bBtnClearToken = m_data.m_bBtnInitToken = 0;
    return true;
}

void CDlgReqToken::OnPolicyChanged()
{
    // What was shown stays with the policy it was shown for.
    const QString oldText = m_data.m_strCbxTokenPolicy;
    const int32_t oldId = m_data.m_iCbxTokenPolicy;
    // TakeValues also overwrites the policy in the record with the new one. The old policy is
    // therefore put back before saving: on a switch from 5 to 8 the form's values are stored under
    // 5, and after that the record moves to 8.
    SetShowValidationMessages(false);
    TakeValues();
    const QString newText = m_ui->policyCombo->currentText();
    const int32_t newId = m_ui->policyCombo->currentIndex() < 0 ? -1 : m_ui->policyCombo->currentData().toInt();
    m_data.m_strCbxTokenPolicy = oldText;
    m_data.m_iCbxTokenPolicy = oldId;
    // On the first fill the stored policy is normally the selected one, and then nothing is saved
    // or loaded again.
    if (oldId != -1 && oldId != newId)
        m_data.SaveSettings();
    m_data.m_strCbxTokenPolicy = newText;
    m_data.m_iCbxTokenPolicy = newId;
    // Dropped before loading, so that a failure below leaves no data of the previous policy
    // behind.
    m_data.m_policy.reset();
    m_data.m_certHandles.clear();
    m_data.m_objectHandles.clear();
    if (newId == -1) {
        OnModelChanged();
        return;
    }
    // The form still shows the old policy's values, so the newly loaded ones have to be displayed
    // before anything reads the form again.
    if (oldId != newId) {
        m_data.LoadPolicySettings(newId);
        ShowValues();
    }
    ShowOffsetSeconds();

    CRovDoc* doc = GetDoc();
    m_data.m_policy = ObjectCaches(*doc).tokenPolicy.Get(*doc, newId);
    if (!m_data.m_policy) {
        AfxMessageBox(IDS_TOKEN_POLICY_LOAD_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    const BrixHandles h = doc->GetHandles();
    CDynBuff certs, objects;
    int certLength = 0, certCount = 0, objectLength = 0, objectCount = 0;
    if (brix_GetTokenVendorHandles(h.connection, h.userContext, h.sessionContext, newId, certs.GetDataRef(),
                                   &certLength, &certCount, objects.GetDataRef(), &objectLength, &objectCount) != 0) {
        AfxMessageBox(IDS_TOKEN_NO_VENDOR_HANDLES, MB_OK | MB_ICONERROR);
        m_handlesFailed = true;
        // An open page closes at once, without storing the settings. While the page is still being
        // filled, FillDialog sees the flag and throws instead.
        if (IsInitialized())
            CRovDialog::done(IDCANCEL);
        return;
    }
    m_data.m_certHandles = HostOrder(certs, certLength, certCount);
    m_data.m_objectHandles = HostOrder(objects, objectLength, objectCount);
    OnModelChanged();
    requests::DocKeyArchive archive(*doc);
    m_archivesKeys = TokenPolicyNeedsKeyArchive(archive, newId);
    if (m_archivesKeys) {
        QByteArray der;
        // A failed call and an empty certificate both count as unavailable. TakeValues then
        // refuses to go on with a policy that archives keys.
        m_kaCertAvailable = archive.GetKaCertByVspaceID(der) == 0 && !der.isEmpty();
    } else {
        m_kaCertAvailable = true;
    }
}

void CDlgReqToken::OnModelChanged()
{
    // Cleared first, so that a model without a usable slot map leaves an empty one. Against an
    // empty map every vendor handle is unmapped, and OnNext refuses as soon as the policy has one.
    m_data.m_handleMap.clear();
    m_data.m_model.reset();
    if (m_ui->modelCombo->currentIndex() < 0)
        return;
    CRovDoc* doc = GetDoc();
    m_data.m_model = ObjectCaches(*doc).tokenModel.Get(*doc, m_ui->modelCombo->currentData().toInt());
    if (!m_data.m_model) {
        AfxMessageBox(IDS_TOKEN_MODEL_LOAD_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    const CTokenModel& model = *m_data.m_model;
    // Bulk work needs just the slot map; the feed method and the check box states below concern
    // single requests.
    if (m_batch) {
        if (!model.GetSlots(m_data.m_handleMap))
            AfxMessageBox(IDS_TOKEN_SLOT_MAP_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    // A model without automatic feed leaves manual feed as the one valid choice.
    if (!model.IsAutomatic())
        m_ui->feedCombo->setCurrentIndex(m_ui->feedCombo->findData(kFeedManual));
    const bool chip = model.HasChip();
    if (chip && model.IsCsp()) {
        if (m_archivesKeys) {
            // Clearing the selection in code does not run OnPolicyChanged; Next is refused by
            // TakeValues until a policy is picked again.
            m_ui->policyCombo->setCurrentIndex(-1);
            AfxMessageBox(IDS_TOKEN_CSP_ARCHIVE, MB_OK | MB_ICONWARNING);
        }
        m_ui->clearTokenCheck->setEnabled(false);
        m_ui->initTokenCheck->setEnabled(false);
    }
    const bool pkcs11 = chip && model.IsPkcs11();
    if (pkcs11) {
        if (!model.GetSlots(m_data.m_handleMap)) {
            AfxMessageBox(IDS_TOKEN_SLOT_MAP_FAILED, MB_OK | MB_ICONERROR);
            return;
        }
        m_ui->clearTokenCheck->setEnabled(true);
        m_ui->initTokenCheck->setEnabled(true);
    }
    m_ui->clearTokenCheck->setVisible(pkcs11 && AdvancedOptions());
    m_ui->initTokenCheck->setVisible(pkcs11 && AdvancedOptions());
    // The boxes are hidden for such models, so a tick left from an earlier model is removed and
    // does not reach TakeValues.
    if (!pkcs11) {
        m_ui->clearTokenCheck->setChecked(false);
        m_ui->initTokenCheck->setChecked(false);
    }
}

void CDlgReqToken::ShowOffsetSeconds()
{
    m_ui->offsetSecondsLabel->setText(
        PeriodSecondsText(m_ui->offsetValueEdit->text(), m_ui->offsetUnitCombo->currentIndex()));
}

void CDlgReqToken::OnOffsetChanged()
{
    // Changes made while the page is being filled are not edits and must not mark it as modified.
    if (!IsInitialized())
        return;
    ShowOffsetSeconds();
    SetModified();
}

void CDlgReqToken::OnNext()
{
    SetShowValidationMessages(true);
    if (!TakeValues())
        return;
    // Runs after TakeValues, so missing choices are reported first. The number in the message
    // counts from 0, one less than the handle itself.
    if (const auto unmapped = FindUnmappedHandle(m_data.m_handleMap, m_data.m_certHandles, m_data.m_objectHandles)) {
        const uint32_t text = m_batch ? (unmapped->object ? IDS_TOKEN_BATCH_OBJECT_UNMAPPED : IDS_TOKEN_BATCH_CERT_UNMAPPED)
                                      : (unmapped->object ? IDS_TOKEN_OBJECT_HANDLE_UNMAPPED : IDS_TOKEN_CERT_HANDLE_UNMAPPED);
        AfxMessageBox(FormatRes(text, unmapped->index),
                      MB_OK | MB_ICONERROR);
        return;
    }
    // Settings are stored only once the form and the handles have passed.
    m_data.SaveSettings();
    m_data.m_offsetSpan = std::chrono::seconds(0);
    // The seconds come from the same function that writes the label beside the field, so the span
    // handed on follows the same calculation the user was shown.
    PeriodSecondsText(m_data.m_strEdOffsetValue, m_data.m_iCbxOffsetValidType, &m_data.m_offsetSeconds);
    m_data.m_offsetSpan = std::chrono::seconds(m_data.m_offsetSeconds);
    CRovDialog::done(kPageNext);
}

void CDlgReqToken::OnBack()
{
    // Going back keeps an incomplete form in the record without complaint, but stores no settings.
    SetShowValidationMessages(false);
    TakeValues();
    CRovDialog::done(kPageBack);
}

void CDlgReqToken::OnCancel()
{
    // Unlike Back, Cancel also stores the settings, so a half-filled form comes back the next time
    // the page is opened.
    SetShowValidationMessages(false);
    TakeValues();
    m_data.SaveSettings();
    CRovDialog::done(IDCANCEL);
}

} // namespace requests
