/*
 * Dialogs that create a certification authority (CA) or change an existing one through the brix
 * remote functions. A shared base keeps the values in a CaForm: FillDialog copies the form into
 * the controls, ReadForm checks the controls and copies them back, and the derived dialog's Store
 * sends the form off. Each derived constructor sets up its own generated UI and then hands the
 * controls to Wire, which must happen before anything else in the base touches them. The serial
 * number kind decides which fields are shown, which are checked and which are replaced by fixed
 * values before sending.
 */
#include "administration/CaDialogs.h"

#include "AdminCalls.h"

#include "ui_DlgModCa.h"
#include "ui_DlgNewCa.h"

#include "session/RovDict.h"

#include "core/RandomString.h"
#include "core/RovException.h"
#include "core/Tools.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"
#include "shell/ListInfo.h"

#include <QKeyEvent>

namespace administration {

namespace {

// The two type identifiers for which FillProfiles fetches a profile list; with another type the
// list stays empty.
constexpr int kRootCa = 3;
constexpr int kSubCa = 4;
// Lengths in hex digits, two to a byte: 64 digits give a 32-byte AES-256 key, 32 digits a 16-byte
// IV, the AES block size.
constexpr int kKeyDigits = 64;
constexpr int kIvDigits = 32;

const QString kZeroKey(kKeyDigits, QLatin1Char('0'));
const QString kZeroIv(kIvDigits, QLatin1Char('0'));

// An empty text passes, so callers test for emptiness or an exact length themselves.
bool IsHexText(const QString& text)
{
    for (QChar c : text)
        if (!QStringLiteral("0123456789ABCDEFabcdef").contains(c))
            return false;
    return true;
}

} // namespace

// Reads a CA into a form. The form is written only after the load has succeeded, so on false it
// keeps its former contents.
bool LoadCaForm(CRovDoc& doc, int caId, CaForm& form)
{
    CUlvCa ca(doc);
    ca.Load(caId);
    if (ca.GetResult() != 0)
        return false;
    form.type = ca.GetType();
    form.profile = ca.GetProfileId();
    form.name = QString::fromUtf16(ca.GetName());
    form.description = QString::fromUtf16(ca.GetDescription());
    form.ocsp = ca.GetOcspAllowed() != 0;
    form.unique = ca.GetKeyUniqueness() != 0;
    form.serial = ca.GetSerialType();
    form.initial = QString::fromUtf16(ca.GetInitialSerial());
    form.maxLength = ca.GetMaxSerialLength();
    // Key and IV are not taken over from the CA. Left empty in the modify dialog, they tell
    // ReadForm that the present ones are to stay.
    form.key.clear();
    form.iv.clear();
    return true;
}

CDlgCaBase::CDlgCaBase(CRovDoc* doc, QWidget* parent, const QString& className, bool modify)
    : CRovDialog(doc, parent, className), m_modify(modify)
{
    SetIconId(733);
    if (modify)
        m_form.maxLength = 4;
}

// Takes over the controls of the derived dialog and connects them. The pointers are used at once,
// so setupUi has to run first.
void CDlgCaBase::Wire(const Controls& c)
{
    m_c = c;
    for (QToolButton* b : {c.keyButton, c.ivButton})
        b->setIcon(gui::ThemeIcon("view-refresh"));
    c.info->setIcon(gui::ThemeIcon("dialog-information"));
    // The modify dialog has no name check and passes a null button here.
    if (c.check)
        c.check->setIcon(gui::ThemeIcon("edit-find"));
    // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
    // filling the dialog does not reset the profile. A new type has another profile list, hence
    // the old identifier is dropped before the refill.
    connect(c.type, &QComboBox::activated, this, [this] {
        m_form.profile = -1;
        FillProfiles();
    });
    connect(c.profile, &QComboBox::activated, this, [this] {
        SetModified();
        m_c.info->setEnabled(m_c.profile->currentIndex() >= 0);
    });
    connect(c.serial, &QComboBox::activated, this, [this] {
        SetModified();
        ShowSerialFields();
    });
    connect(c.info, &QToolButton::clicked, this, [this] {
        const int profile = DataId(m_c.profile->currentData());
        if (profile < 0)
            return;
        shell::CListInfo info(shell::InfoKind::X509Profile, profile, GetDoc(), this);
        info.DoModal();
    });
    connect(c.keyButton, &QToolButton::clicked, this, [this] { m_c.key->setText(RandomHexString(kKeyDigits)); });
    connect(c.ivButton, &QToolButton::clicked, this, [this] { m_c.iv->setText(RandomHexString(kIvDigits)); });
    connect(c.description, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
    connect(c.ocsp, &QCheckBox::toggled, this, [this] { SetModified(); });
    connect(c.initial, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // OK does not close the dialog by itself: Store does that with done() once the remote call has
    // succeeded, so a refused or failed entry can be corrected.
    connect(c.ok, &QPushButton::clicked, this, [this] { Store(); });
    connect(c.cancel, &QPushButton::clicked, this, &CRovDialog::reject);
    c.initial->installEventFilter(this);
    c.profile->installEventFilter(this);
    c.name->installEventFilter(this);
}

bool CDlgCaBase::IsRedLabel(int id)
{
    return std::find(m_redIds.begin(), m_redIds.end(), id) != m_redIds.end();
}

// Puts the form into the controls. The type must be selected before FillProfiles runs, because
// that reads the type back from its combo box.
void CDlgCaBase::FillDialog()
{
    GetToolTip().AddToolsById();
    m_c.max->setRange(2, 20);
    // ReadForm stores a length of 1 for counted and AES serials, which lies below the spin box's
    // range. Such a value is shown as 6, a usable start if the user switches to random serials.
    if (m_form.maxLength < 2)
        m_form.maxLength = 6;
    m_c.max->setValue(m_form.maxLength);
    CRovDictionaries& dicts = GetDoc()->Dictionaries();
    if (!dicts.caSerialTypes.FillCombo(m_c.serial, m_form.serial) ||
        !dicts.caTypes.FillCombo(m_c.type, m_preselect ? m_form.type : -1))
        ThrowGUIException();
    // Leaves nothing selected, so that ReadForm can tell a missing choice from a made one by the
    // index being below 0.
    if (!m_preselect)
        m_c.type->setCurrentIndex(-1);
    if (m_form.serial < 0)
        m_c.serial->setCurrentIndex(-1);
    m_c.name->setText(m_form.name);
    m_c.description->setPlainText(m_form.description);
    m_c.ocsp->setChecked(m_form.ocsp);
    m_c.unique->setChecked(m_form.unique);
    m_c.initial->setText(m_form.initial);
    m_c.key->setText(m_form.key);
    m_c.iv->setText(m_form.iv);
    m_c.name->setPlaceholderText(Res(IDS_CUE_CA_NAME));
    m_c.description->setPlaceholderText(Res(IDS_CUE_CA_DESCRIPTION));
    m_c.initial->setPlaceholderText(Res(IDS_CUE_CA_SERIAL));
    m_c.info->setEnabled(false);
    if (m_preselect)
        FillProfiles();
    m_c.ok->setDefault(true);
    // Selecting the serial kind from code raises no activated signal, so the visible fields are
    // matched to it here.
    ShowSerialFields();
}

// The profiles of the chosen type: root CA and sub-CA types have their own.
void CDlgCaBase::FillProfiles()
{
    SetModified();
    m_c.profile->clear();
    m_c.info->setEnabled(false);
    const int type = DataId(m_c.type->currentData());
    CRovDoc& doc = *GetDoc();
    CDynBuff text;
    int count = 0;
    // Stays at -1 for a type without a remote list, so the combo box is then not filled.
    int result = -1;
    if (type == kRootCa)
        result = Brix(doc, [&](auto... h) { return brix_GetX509ProfCA(h..., doc.GetVSpaceID(), Out(text), &count); });
    else if (type == kSubCa)
        result = Brix(doc, [&](auto... h) { return brix_GetX509ProfSubCA(h..., doc.GetVSpaceID(), Out(text), &count); });
    if (result == 0)
        FillComboIdText(m_c.profile, Text(text), count, m_preselect ? m_form.profile : -1);
    // Without a preselection, or when the wanted profile is not in the list, nothing is selected.
    // findData gives -1 in the latter case, which setCurrentIndex takes as no selection.
    if (!m_preselect || m_c.profile->findData(m_form.profile) < 0)
        m_c.profile->setCurrentIndex(m_preselect ? m_c.profile->findData(m_form.profile) : -1);
    m_c.info->setEnabled(m_c.profile->currentIndex() >= 0);
}

// Shows only the fields of the chosen serial kind: the start value for counted, key and IV for
// AES, the maximum length for random. The hint belongs to the start value and stays hidden until
// that field gets the focus.
void CDlgCaBase::ShowSerialFields()
{
    const int kind = DataId(m_c.serial->currentData());
    const bool counted = kind == kSerialCounted, aes = kind == kSerialAes, random = kind == kSerialRandom;
    for (QWidget* w : std::initializer_list<QWidget*>{m_c.initialLabel, m_c.initial})
        w->setVisible(counted);
    for (QWidget* w : std::initializer_list<QWidget*>{m_c.keyLabel, m_c.key, m_c.keyButton, m_c.ivLabel, m_c.iv, m_c.ivButton})
        w->setVisible(aes);
    for (QWidget* w : std::initializer_list<QWidget*>{m_c.maxLabel, m_c.max})
        w->setVisible(random);
    m_c.hint->setVisible(false);
}

// Watches the start value, profile and name fields. Focus events are only observed and passed on;
// a handled Enter returns true, as it would otherwise reach the dialog and press the default OK
// button.
bool CDlgCaBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_c.initial && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_c.hint->setVisible(event->type() == QEvent::FocusIn);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter runs the button beside the field.
            if (watched == m_c.name && m_c.check && m_c.check->isEnabled()) {
                m_c.check->click();
                return true;
            }
            if (watched == m_c.profile && m_c.info->isEnabled()) {
                m_c.info->click();
                return true;
            }
        }
    }
    return CRovDialog::eventFilter(watched, event);
}

// Checks the controls in order and stops at the first failure with the focus on that field. m_form
// is written along the way, so after false it may hold a mix of new and old values.
bool CDlgCaBase::ReadForm()
{
    const bool show = GetShowValidationMessages();
    if (m_c.type->currentIndex() < 0)
        return Refuse(show, Res(IDS_CA_TYPE_MISSING), m_c.type);
    m_form.type = DataId(m_c.type->currentData());
    if (m_c.profile->currentIndex() < 0)
        return Refuse(show, Res(IDS_CA_PROFILE_MISSING), m_c.profile);
    m_form.profile = DataId(m_c.profile->currentData());
    if (m_c.serial->currentIndex() < 0)
        return Refuse(show, Res(IDS_CA_SERIAL_KIND_MISSING), m_c.serial);
    m_form.serial = DataId(m_c.serial->currentData());
    m_form.serialText = m_c.serial->currentText();
    m_form.name = m_c.name->text();
    // Only a new CA needs a name here; the modify call does not send one. This message appears
    // even when validation messages are switched off.
    if (!m_modify && m_form.name.isEmpty())
        return Refuse(true, Res(IDS_CA_NAME_MISSING), m_c.name);
    m_form.description = m_c.description->toPlainText();
    m_form.ocsp = m_c.ocsp->isChecked();
    m_form.unique = m_c.unique->isChecked();
    m_form.initial = m_c.initial->text();
    m_form.maxLength = m_c.max->value();
    m_form.key = m_c.key->text();
    m_form.iv = m_c.iv->text();
    if (m_form.serial == kSerialCounted) {
        if (m_form.initial.isEmpty())
            return Refuse(show, Res(IDS_CA_SERIAL_MISSING), m_c.initial);
        // The digits must form whole bytes: "0A10" passes, "0A1" is refused for its odd length and
        // "0G" for the G.
        if (m_form.initial.size() % 2 || !IsHexText(m_form.initial)) {
            m_c.initial->selectAll();
            return Refuse(show, Res(IDS_CA_SERIAL_NOT_HEX), m_c.initial);
        }
        // Overwrites the hidden fields, so text typed earlier under another serial kind is not
        // sent.
        m_form.key = kZeroKey;
        m_form.iv = kZeroIv;
        m_form.maxLength = 1;
    } else if (m_form.serial == kSerialAes) {
        // A changed CA whose key and IV are left empty keeps its own.
        const bool keep = m_modify && m_form.key.isEmpty() && m_form.iv.isEmpty();
        // Filling only one of the two fields does not count as keeping: the empty one has length 0
        // and fails its length check below.
        if (!keep) {
            // This test only picks the more fitting message: 63 digits report an odd count, 62
            // digits the wrong length. With messages off it is skipped, and the length check below
            // still refuses both.
            if (show && (m_form.key.size() % 2 || !IsHexText(m_form.key)))
                return Refuse(show, Res(IDS_HEX_EVEN), m_c.key);
            if (show && (m_form.iv.size() % 2 || !IsHexText(m_form.iv)))
                return Refuse(show, Res(IDS_HEX_EVEN), m_c.iv);
            if (m_form.key.size() != kKeyDigits || !IsHexText(m_form.key)) {
                m_c.key->selectAll();
                return Refuse(show, Res(IDS_AES_KEY_LENGTH), m_c.key);
            }
            if (m_form.iv.size() != kIvDigits || !IsHexText(m_form.iv)) {
                m_c.iv->selectAll();
                return Refuse(show, Res(IDS_AES_IV_LENGTH), m_c.iv);
            }
        }
        m_form.initial = QStringLiteral("00");
        m_form.maxLength = 1;
    } else if (m_form.serial == kSerialRandom) {
        // maxLength is left as read from the spin box, 2 to 20, since this is the kind that uses
        // it.
        m_form.initial = QStringLiteral("00");
        m_form.key = kZeroKey;
        m_form.iv = kZeroIv;
    }
    return true;
}

// ---- New CA --------------------------------------------------------------------

CDlgNewCa::CDlgNewCa(CRovDoc* doc, QWidget* parent, int templateId)
    : CDlgCaBase(doc, parent, QStringLiteral("CDlgNewCa"), false), m_ui(std::make_unique<Ui::DlgNewCa>()),
      m_templateId(templateId)
{
    m_ui->setupUi(this);
    // A templateId of -1 means no template, so type and profile start without a selection.
    m_preselect = templateId != -1;
    m_redIds = {21167, 21168, 29466, 29467};
    m_hintId = 11113;
    // The controls are matched by position only. Two of the same class, such as the labels or the
    // two check boxes, could be swapped without a compile error, so keep the order of the Controls
    // fields.
    Wire({m_ui->typeCombo, m_ui->profileCombo, m_ui->serialCombo, m_ui->profileInfoButton, m_ui->checkNameButton,
          m_ui->nameEdit, m_ui->descriptionEdit, m_ui->ocspCheck, m_ui->uniqueCheck, m_ui->serialGroup, m_ui->initialLabel,
          m_ui->maxLengthLabel, m_ui->keyLabel, m_ui->ivLabel, m_ui->hintText, m_ui->initialEdit, m_ui->keyEdit,
          m_ui->ivEdit, m_ui->maxLengthSpin, m_ui->keyButton, m_ui->ivButton, m_ui->okButton, m_ui->cancelButton});
    for (QLabel* l : {m_ui->typeLabel, m_ui->profileLabel, m_ui->nameLabel})
        l->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0)"));
    connect(m_ui->nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetModified();
        m_ui->checkNameButton->setEnabled(!text.isEmpty());
    });
    connect(m_ui->checkNameButton, &QToolButton::clicked, this, [this] { OnCheckName(); });
}

// Defined here because destroying the unique_ptr needs the complete UI class, which the generated
// header supplies.
CDlgNewCa::~CDlgNewCa() = default;

void CDlgNewCa::FillDialog()
{
    CDlgCaBase::FillDialog();
    // Must follow the base call, which sets the name. setText raises no textEdited signal, so a
    // name from a template would otherwise leave the button in its old state.
    m_ui->checkNameButton->setEnabled(m_preselect && !m_ui->nameEdit->text().isEmpty());
}

// Tells the user whether the name is free. The answer reserves nothing and is not kept; Store
// relies on the result of the creation itself.
void CDlgNewCa::OnCheckName()
{
    WaitCursor wait;
    CRovDoc& doc = *GetDoc();
    const QString name = m_ui->nameEdit->text();
    int exists = 0;
    if (Brix(doc, [&](auto... h) { return brix_CheckCaName(h..., doc.GetVSpaceID(), W(name), &exists); }) != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists)
        AfxMessageBox(FormatRes(IDS_CA_NAME_TAKEN, name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(FormatRes(IDS_CA_NAME_FREE, name), MB_OK | MB_ICONINFORMATION);
}

// Creates the CA and closes the dialog on success; after a failure it stays open with the entries
// intact.
void CDlgNewCa::Store()
{
    CDynBuff guid;
    if (!NewGuidString(guid) || !ReadForm())
        return;
    CRovDoc& doc = *GetDoc();
    // A reference, not a copy: W() hands out pointers into the strings of m_form, which live on
    // through the remote call.
    const CaForm& f = m_form;
    const int result = Brix(doc, [&](auto... h) {
        return brix_CreateCa(h..., doc.GetVSpaceID(), guid.GetString(), f.type, f.serial, f.profile, W(f.name),
                             W(f.description), f.ocsp ? 1 : 0, f.unique ? 1 : 0, W(f.initial), W(f.key), W(f.iv), f.maxLength);
    });
    if (result == 0) {
        AfxMessageBox(FormatRes(IDS_CA_CREATED, f.name), MB_OK | MB_ICONINFORMATION);
        done(QDialog::Accepted);
        return;
    }
    // The creation result is not broken down by cause, so the name is looked up afterwards to tell
    // a taken name from another failure. If the lookup fails too, the general message is shown.
    int exists = 0;
    if (Brix(doc, [&](auto... h) { return brix_CheckCaName(h..., doc.GetVSpaceID(), W(f.name), &exists); }) == 0 && exists)
        AfxMessageBox(FormatRes(IDS_CA_NAME_TAKEN, f.name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
}

// ---- Modify CA -----------------------------------------------------------------

CDlgModCa::CDlgModCa(CRovDoc* doc, QWidget* parent, int caId, bool active)
    : CDlgCaBase(doc, parent, QStringLiteral("CDlgModCa"), true), m_ui(std::make_unique<Ui::DlgModCa>()), m_caId(caId),
      m_active(active)
{
    m_ui->setupUi(this);
    // The dialog always edits an existing CA, so its type and profile are selected when it is
    // filled.
    m_preselect = true;
    m_redIds = {29147, 29446, 29468, 29471};
    m_hintId = 29144;
    Wire({m_ui->typeCombo, m_ui->profileCombo, m_ui->serialCombo, m_ui->profileInfoButton, nullptr, m_ui->nameEdit,
          m_ui->descriptionEdit, m_ui->ocspCheck, m_ui->uniqueCheck, m_ui->serialGroup, m_ui->initialLabel,
          m_ui->maxLengthLabel, m_ui->keyLabel, m_ui->ivLabel, m_ui->hintText, m_ui->initialEdit, m_ui->keyEdit,
          m_ui->ivEdit, m_ui->maxLengthSpin, m_ui->keyButton, m_ui->ivButton, m_ui->okButton, m_ui->cancelButton});
    for (QLabel* l : {m_ui->typeLabel, m_ui->profileLabel})
        l->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0)"));
}

CDlgModCa::~CDlgModCa() = default;

// For an active CA, type, profile and serial settings are locked after the base has filled them;
// the description and the OCSP setting are not locked here.
void CDlgModCa::FillDialog()
{
    CDlgCaBase::FillDialog();
    if (!m_active)
        return;
    m_ui->typeCombo->setEnabled(false);
    m_ui->profileCombo->setEnabled(false);
    // The profile can still be looked at although it can no longer be changed.
    m_ui->profileInfoButton->setEnabled(m_ui->profileCombo->currentIndex() >= 0);
    // An active CA may have its key check switched off, not on.
    m_ui->uniqueCheck->setEnabled(m_ui->uniqueCheck->isChecked());
    // ReadForm reads disabled controls too, so the locked values still pass its checks and go out
    // with the call. An AES CA passes with empty key and IV, which stand for keeping them.
    m_ui->serialGroup->setEnabled(false);
}

// Sends the changed values for m_caId. The name is not among the arguments and serves only the
// success message.
void CDlgModCa::Store()
{
    CDynBuff guid;
    if (!NewGuidString(guid) || !ReadForm())
        return;
    const CaForm& f = m_form;
    const int result = Brix(*GetDoc(), [&](auto... h) {
        return brix_ModifyCa(h..., m_caId, f.type, f.serial, f.profile, W(f.description), f.ocsp ? 1 : 0, f.unique ? 1 : 0,
                             W(f.initial), W(f.key), W(f.iv), f.maxLength);
    });
    if (result != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(IDS_CA_MODIFIED, f.name), MB_OK | MB_ICONINFORMATION);
    done(QDialog::Accepted);
}

} // namespace administration
