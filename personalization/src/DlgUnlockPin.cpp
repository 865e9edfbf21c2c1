/*
 * Sets the PIN codes of the card in the configured reader, either restoring those of the last
 * edition or applying default ones. Choosing a model loads it and starts RecognizeCard, which
 * reads the card through PKCS#11 and checks its serial number on the server. The results are kept
 * in m_modelReady, m_cardOk and m_codes, which control the buttons. ApplyCodes then writes the
 * codes, prints an envelope if asked, wipes the tags and reports the new state to the server.
 */
#include "personalization/DlgUnlockPin.h"

#include "ui_DlgUnlockPin.h"

#include "personalization/EnvelopeReprint.h"

#include "card_devices/PcSc.h"
#include "core/DynBuff.h"
#include "core/KypKey.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/FileHelpers.h"
#include "gui/ListFillers.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"
#include "session/TokenModel.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace personalization {

namespace {

constexpr char16_t kSettingsKey[] = u"Software\\Halvor\\Tarnel\\DATA\\CDlgUnlockPin";
constexpr uint32_t kStringRoom = 2048 * 2;

// FillDialog and SaveSettings both call this before touching a value, so they read and write the
// same key.
void UseSettingsKey(CRegistry& reg)
{
    reg.SetBasePath(QString::fromUtf16(kSettingsKey));
}

} // namespace

// Form 1 selects the restore; any other number selects the default codes. The form is fixed for
// the life of the dialog, and the controls that do not belong to it are hidden here.
CDlgUnlockPin::CDlgUnlockPin(int form, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgUnlockPin")), m_ui(std::make_unique<Ui::DlgUnlockPin>()),
      m_codes(form == 1 ? CUnlockPin::kRestore : CUnlockPin::kDefaultCodes)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgUnlockPin"));
    SetIconId(735);
    if (m_codes.GetForm() == CUnlockPin::kRestore) {
        setWindowTitle(QCoreApplication::translate("DlgUnlockPin", "Przywrócenie PINów tokenu z ostatniej edycji"));
        m_ui->unlockButton->setText(QCoreApplication::translate("DlgUnlockPin", "Przywróć"));
        m_ui->applyButton->setText(QCoreApplication::translate("DlgUnlockPin", "Inicjiuj token"));
        // The restore deletes nothing.
        m_ui->clearCheck->hide();
    } else {
        // The default codes print no envelope.
        m_ui->envelopeCheck->hide();
        m_ui->codesGroup->hide();
    }
    connect(m_ui->modelCombo, &QComboBox::currentIndexChanged, this, &CDlgUnlockPin::OnModelChanged);
    // clicked is sent only for the user's own clicks and not for setChecked, so FillDialog has to
    // call OnClearChanged itself.
    connect(m_ui->clearCheck, &QCheckBox::clicked, this, &CDlgUnlockPin::OnClearChanged);
    connect(m_ui->envelopeCheck, &QCheckBox::toggled, m_ui->codesGroup, &QWidget::setEnabled);
    connect(m_ui->recognizeButton, &QPushButton::clicked, this, &CDlgUnlockPin::RecognizeCard);
    // Both buttons run the same method; they differ only in their text and in when UpdateButtons
    // enables them.
    connect(m_ui->unlockButton, &QPushButton::clicked, this, &CDlgUnlockPin::ApplyCodes);
    connect(m_ui->applyButton, &QPushButton::clicked, this, &CDlgUnlockPin::ApplyCodes);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &CDlgUnlockPin::reject);
}

CDlgUnlockPin::~CDlgUnlockPin() = default;

void CDlgUnlockPin::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc& doc = *GetDoc();
    const BrixHandles h = doc.GetHandles();
    CDynBuff text;
    int count = 0;
    // Keeps the model list silent while it is filled and while the stored choice is set. Without
    // it OnModelChanged could run several times and go to the card each time; it is called once at
    // the end instead.
    const QSignalBlocker block(m_ui->modelCombo);
    // The tests run from left to right, so the list is filled only after a successful call with a
    // positive count. Without a single model the dialog cannot work, and the exception leaves
    // FillDialog.
    if (brix_TokenModelByVsID(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(),
                              reinterpret_cast<char16_t**>(text.GetDataRef()), &count) != 0 ||
        count <= 0 || FillComboList(m_ui->modelCombo, ListTextView(text), count, false, -1) != 0 ||
        m_ui->modelCombo->count() == 0) {
        AfxMessageBox(IDS_TOKEN_NO_MODELS, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    FillComboFiles(m_ui->templateCombo, SessionOptions().GetTemplatesPin());
    CRegistry reg;
    UseSettingsKey(reg);
    // findText gives -1 when the stored name is no longer in the list. The selection is then
    // empty, and OnModelChanged leaves m_modelReady false.
    m_ui->modelCombo->setCurrentIndex(
        m_ui->modelCombo->findText(reg.ReadString({}, u"m_strCbxTokenModel", QString(), kStringRoom)));
    m_ui->envelopeCheck->setChecked(reg.ReadDword({}, u"m_bBtnPin", 0) != 0);
    m_ui->templateCombo->setCurrentIndex(
        m_ui->templateCombo->findText(reg.ReadString({}, u"m_strCbxTemplPin", QString(), kStringRoom)));
    m_ui->clearCheck->setChecked(reg.ReadDword({}, u"m_bBtnClear", 0) != 0);
    // Set directly because toggled is not sent when setChecked leaves the box as it was.
    m_ui->codesGroup->setEnabled(m_ui->envelopeCheck->isChecked());
    OnModelChanged();
    OnClearChanged();
}

// Drops the old model first, so a failed load leaves none behind. The model is ready only if it
// uses PKCS#11 and has a map block.
void CDlgUnlockPin::OnModelChanged()
{
    m_modelReady = false;
    m_model.reset();
    const int index = m_ui->modelCombo->currentIndex();
    if (index >= 0) {
        m_model = ObjectCaches(*GetDoc()).tokenModel.Get(*GetDoc(), m_ui->modelCombo->itemData(index).toInt());
        if (!m_model)
            AfxMessageBox(IDS_TOKEN_MODEL_LOAD_FAILED, MB_OK | MB_ICONERROR);
        else
            m_modelReady = m_model->IsPkcs11() && m_model->HasMapBlock();
    }
    RecognizeCard();
    // Repeated here because RecognizeCard can return before it reaches its own calls to these two
    // methods.
    ShowTokenInfo();
    UpdateButtons();
}

void CDlgUnlockPin::OnClearChanged()
{
    if (m_codes.GetForm() == CUnlockPin::kDefaultCodes)
        m_ui->applyButton->setText(GetResString(m_ui->clearCheck->isChecked() ? IDS_UNLOCK_SET_AND_CLEAR : IDS_UNLOCK_SET));
}

// Starts by withdrawing m_cardOk and the earlier codes, so a failure on the way leaves no card
// approved. The order matters: module, reader, slot matching, token data, and then the server
// check, which needs the manufacturer and serial number.
void CDlgUnlockPin::RecognizeCard()
{
    if (!m_modelReady)
        return;
    m_cardOk = false;
    m_codes.Reset();
    Cpkcs11 module;
    QString refusal;
    if (!CreateModule(module, refusal)) {
        // The user sees a message only when there is a reason to show; otherwise the method ends
        // silently.
        if (!refusal.isEmpty())
            AfxMessageBox(refusal, MB_OK | MB_ICONERROR);
        return;
    }
    // An interface already held in m_pcsc is used if there is one; otherwise a PC/SC Lite one is
    // created.
    card_devices::CPcSc pcsc(m_pcsc ? m_pcsc : std::shared_ptr<card_devices::IPcScApi>(card_devices::NewPcScLite()));
    pcsc.EnumReaders();
    const auto reader = pcsc.FindReaderByName(SessionOptions().GetManualPcScDeviceName());
    if (!reader)
        return;
    if (m_model->MatchSlotsBySubstring())
        reader->SetVirtualReaders(1);
    // The slots work on the handle of the local module, so they may be used only while module is
    // alive.
    const auto kypSlots = card_devices::NewKypSlots(module.GetHandle());
    pcsc.MatchPkcs11Slots(kypSlots.get(), reader.get());
    reader->ReadTokenInfo(kypSlots.get());
    m_serial = reader->GetTokenSerial();
    m_manufacturer = reader->GetTokenManufacturer();
    m_ui->cardTypeText->setText(m_manufacturer);
    m_ui->cardNumberText->setText(m_serial);
    m_cardOk = m_codes.CheckTokenOnServer(*GetDoc(), m_manufacturer, m_serial);
    // The default codes also have to be prepared for the number of slots on this card. If that
    // fails, the approval from the server check is withdrawn.
    if (m_cardOk && m_codes.GetForm() == CUnlockPin::kDefaultCodes &&
        !m_codes.SetTransportCodes(*m_model, reader->GetTokenSlotCount())) {
        AfxMessageBox(IDS_PERS_STOCK_CODES_FAILED, MB_OK | MB_ICONERROR);
        m_cardOk = false;
    }
    // ApplyCodes does not read the card again but works with these two values and m_serial, so
    // they describe the card recognised last.
    m_firstSlot = reader->GetFirstSlot();
    m_tokenSlots = reader->GetTokenSlotCount();
    ShowTokenInfo();
    UpdateButtons();
}

// Returns false if the model's library is not resolved against the allowed modules or if Create
// throws RovAPIException; other exceptions pass through. Flags, path and slot are set before
// Create.
bool CDlgUnlockPin::CreateModule(Cpkcs11& module, QString& refusal) const
{
    QString path;
    if (!m_model->ResolvePkcs11Module(AllowedPkcs11Modules(GetDoc()->GetPathName()), path, refusal))
        return false;
    module.SetFlags(3);
    module.SetLibraryPath(path.toLocal8Bit().constData());
    module.SetSlot(0);
    try {
        module.Create();
    } catch (const RovAPIException&) {
        return false;
    }
    return true;
}

void CDlgUnlockPin::ShowTokenInfo()
{
    for (QLabel* l : {m_ui->tokenIdText, m_ui->tokenStatusText, m_ui->editionText, m_ui->distText})
        l->clear();
    // Resets the colour first, so the dark red of the "no token" text does not stay on for a known
    // token.
    m_ui->distText->setStyleSheet(QString());
    // A token id of 0 means that the server check gave no token, and the other fields stay empty.
    if (m_codes.GetTokenId() == 0) {
        m_ui->distText->setText(GetResString(IDS_UNLOCK_NO_TOKEN));
        m_ui->distText->setStyleSheet(QStringLiteral("color: #800000"));
        return;
    }
    const CRovDictionaries& dict = GetDoc()->Dictionaries();
    m_ui->tokenIdText->setText(QString::number(m_codes.GetTokenId()));
    m_ui->tokenStatusText->setText(dict.status.GetName(m_codes.GetTokenStatus()));
    m_ui->editionText->setText(m_codes.GetEditionId() ? QString::number(m_codes.GetEditionId())
                                                      : GetResString(IDS_UNLOCK_NO_EDITION));
    const QString dist = dict.tokenDist.GetName(m_codes.GetDistStatus());
    m_ui->distText->setText(dist.isEmpty() ? GetResString(IDS_UNLOCK_UNKNOWN_DIST) : dist);
}

void CDlgUnlockPin::UpdateButtons()
{
    m_ui->recognizeButton->setEnabled(m_modelReady);
    m_ui->applyButton->setEnabled(m_cardOk && m_modelReady);
    // Restoring needs one condition more than applying. With a ready model and an accepted card
    // but CanRestore false, only the apply button is enabled.
    m_ui->unlockButton->setEnabled(m_cardOk && m_modelReady && m_codes.CanRestore());
}

// A template is required only when restoring with the envelope box ticked. The focus moves to the
// list even when messages are switched off.
bool CDlgUnlockPin::ReadBack()
{
    if (m_codes.GetForm() == CUnlockPin::kRestore && m_ui->envelopeCheck->isChecked() &&
        m_ui->templateCombo->currentIndex() < 0) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_UNLOCK_NO_ENVELOPE_TEMPLATE, MB_OK | MB_ICONERROR);
        m_ui->templateCombo->setFocus();
        return false;
    }
    return true;
}

void CDlgUnlockPin::ApplyCodes()
{
    // The flags are tested again here, so the method does not depend on the state of the buttons.
    if (!ReadBack() || !m_cardOk || !m_modelReady)
        return;
    Cpkcs11 module;
    QString refusal;
    if (!CreateModule(module, refusal)) {
        AfxMessageBox(IDS_PKCS11_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    uint32_t outcome = m_codes.Apply(module, m_firstSlot, m_tokenSlots, m_ui->clearCheck->isChecked(),
                                     SessionOptions().GetIgnoreUnlockPin(), m_serial);
    // The module is closed before printing, which needs only the values already held in m_codes
    // and m_serial.
    module.Close();
    if (m_codes.Succeeded() && m_codes.GetForm() == CUnlockPin::kRestore && m_ui->envelopeCheck->isChecked()) {
        EnvelopeCodes envelope;
        envelope.tokenId = m_codes.GetTokenId();
        envelope.clientId = m_codes.GetClientId();
        envelope.editionId = m_codes.GetEditionId();
        envelope.cardSerial = m_serial;
        envelope.tags = m_codes.GetTags();
        // Said printed only when it was.
        if (PrintPinEnvelope(*GetDoc(), m_ui->templateCombo->currentText(), envelope))
            outcome = IDS_UNLOCK_RESTORED_PRINTED;
    }
    // The tags are wiped after the envelope has used them but before the message box, which waits
    // for the user; they would otherwise stay in m_codes for as long as it is open.
    m_codes.WipeTags();
    AfxMessageBox(outcome, MB_OK);
    // The server is told only after the card was written successfully.
    if (m_codes.Succeeded())
        m_codes.ChangeServerStatus(*GetDoc());
}

// The lists are stored by text and not by index, which is what FillDialog looks up with findText,
// so a changed order does no harm.
void CDlgUnlockPin::SaveSettings()
{
    CRegistry reg;
    UseSettingsKey(reg);
    reg.WriteString({}, u"m_strCbxTokenModel", m_ui->modelCombo->currentText());
    reg.WriteDword({}, u"m_bBtnPin", m_ui->envelopeCheck->isChecked() ? 1 : 0);
    reg.WriteString({}, u"m_strCbxTemplPin", m_ui->templateCombo->currentText());
    reg.WriteDword({}, u"m_bBtnClear", m_ui->clearCheck->isChecked() ? 1 : 0);
}

void CDlgUnlockPin::reject()
{
    SetShowValidationMessages(false);
    // If the dialog was not initialised, the controls may not hold the stored choices yet, and
    // saving would overwrite them.
    if (IsInitialized())
        SaveSettings();
    m_codes.Reset();
    CRovDialog::reject();
}

} // namespace personalization
