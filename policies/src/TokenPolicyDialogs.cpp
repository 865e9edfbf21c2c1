/*
 * Runs the dialogs that collect the parts of a token policy and those that change or show a stored
 * one. The entry dialogs fill their controls from the m_data record in FillDialog, check the input
 * in OnOK and leave the result in m_data for the caller. The two dialogs that modify a stored
 * policy load it by its identifier, send the edited values in one remote call and then clear the
 * policy cache. The layout list works from the object caches and only displays. Combo boxes carry
 * identifiers as item data, with -1 standing for no choice throughout.
 */
#include "policies/TokenPolicyDialogs.h"

#include "ui_DlgNewTokenPolicyConf.h"
#include "ui_DlgNewTokenPolicyLayout.h"
#include "ui_DlgNewTokenPolicyNumber.h"
#include "ui_DlgNewTokenPolicyObject.h"
#include "ui_DlgTokenPolicyModForms.h"
#include "ui_DlgTokenPolicyModOptions.h"
#include "ui_DlgTokenPolicyShowLayouts.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"
#include "TokenPolicyUi.h"
#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/FileHelpers.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "gui/PictureCtrl.h"
#include "gui/SortedListCtrl.h"
#include "options/TagDlg.h"
#include "policies/CrlPeriod.h"
#include "policies/DlgTokenLayout.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvRecord.h"
#include "session/ObjectCaches.h"
#include "session/SessionOptions.h"
#include "session/TokenPolicy.h"
#include "core/RovOption.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "vocabulary/X509Prof.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QRegularExpressionValidator>

namespace policies {

namespace {

constexpr int kBrowseBitmap = 809;
constexpr int kTagSetConf = 5, kTagSetObject = 6;
constexpr int kAllCas = 1;

// Gives the identifier held as the current item's data, or -1 when nothing is chosen. Callers test
// for a value below zero, so real identifiers must not be negative.
int SelectedId(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? -1 : combo->currentData().toInt();
}

void FillHandles(QComboBox* combo, const HandleList& handles)
{
    combo->clear();
    for (const auto& [id, name] : handles)
        combo->addItem(name, id);
    // QComboBox selects the first item added to an empty list by itself. Resetting to -1 forces a
    // deliberate choice, which the OnOK methods rely on when they refuse a missing one.
    combo->setCurrentIndex(-1);
}

// The position of an entry is what gets stored as the period's unit, so the order of
// kPeriodUnitTextIds has to match the unit numbers that PeriodSeconds and PeriodFromSeconds work
// with.
void FillUnitCombo(QComboBox* combo)
{
    combo->clear();
    for (const uint32_t id : kPeriodUnitTextIds)
        combo->addItem(GetResString(id));
    combo->setCurrentIndex(-1);
}

// A unit of -1 deselects the combo, so a period without a unit shows as blank.
void SetPeriod(QLineEdit* value, QComboBox* unit, const Period& p)
{
    value->setText(p.value);
    unit->setCurrentIndex(p.unit);
}

// Takes the controls as they stand, without checking: the value may be empty and the unit -1. OnOK
// decides afterwards whether the pair can be converted.
Period PeriodOfControls(const QLineEdit* value, const QComboBox* unit)
{
    return Period{value->text(), unit->currentIndex()};
}

// Runs the tag editor over the edit's text.
void RunTags(QWidget* parent, QLineEdit* edit, uint32_t title, int kind, CRovDoc* doc, int clientProfile)
{
    // The client tags are kept outside the tag dialog and are not passed to it, so they must be
    // set up before it is built. The clearing branch matters as much as the loading one: without
    // it, tags loaded for one field would still be there when another field opens the editor.
    if (doc && clientProfile >= 0)
        options::LoadClientTags(*doc, clientProfile);
    else
        options::ClearClientTags();
    options::CTagDlg dlg(title, kind, edit->text(), -1, parent);
    // The edit changes only when the tag dialog is accepted; cancelling keeps the old text.
    if (dlg.DoModal() == QDialog::Accepted)
        edit->setText(dlg.GetText());
}

void SetIcons(std::initializer_list<QAbstractButton*> buttons, int bitmap)
{
    for (QAbstractButton* b : buttons)
        b->setIcon(gui::TarnelIcon(bitmap));
}

} // namespace

// Ties a text field, a spin box and a unit combo into one period input and shows its length in
// seconds. The text field is the master: the spin box writes into it, and the text change then
// updates the label. The lambdas keep plain pointers to the controls, so these must live as long
// as owner, whose destruction ends the connections.
void BindPeriod(QLineEdit* value, QSpinBox* spin, QComboBox* unit, QLabel* seconds, QObject* owner)
{
    // The validator gets the edit as its parent and is deleted with it. The pattern lets digits
    // through and also an empty field, which stands for no period given.
    value->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), value));
    spin->setRange(0, kSpinMax);
    const auto show = [value, unit, seconds] {
        // PeriodSeconds yields nothing when the pair cannot be converted, and the label is then
        // blanked instead of keeping the previous number.
        const auto s = PeriodSeconds(value->text(), unit->currentIndex());
        seconds->setText(s ? QString::number(*s) : QString());
    };
    QObject::connect(spin, &QSpinBox::valueChanged, owner, [value](int v) { value->setText(QString::number(v)); });
    QObject::connect(value, &QLineEdit::textChanged, owner, [spin, show](const QString& text) {
        bool ok = false;
        const int v = text.toInt(&ok);
        // Text that is empty or does not fit an int fails the conversion, and numbers above
        // kSpinMax are passed over too. In these cases the spin box stays where it was while the
        // text remains the value that counts.
        if (ok && v <= kSpinMax) {
            // Without the blocker the spin box would write its number back into the field while
            // the user types: entering 007 would set the spin box to 7, and its signal would turn
            // the text into 7.
            const QSignalBlocker block(spin);
            spin->setValue(v);
        }
        show();
    });
    QObject::connect(unit, &QComboBox::currentIndexChanged, owner, show);
}

// ---- certificate configuration -------------------------------------------------

CDlgNewTokenPolicyConf::CDlgNewTokenPolicyConf(int clientProfile, HandleList handles, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewTokenPolicyConf")),
      m_ui(std::make_unique<Ui::DlgNewTokenPolicyConf>()), m_profile(clientProfile), m_handles(std::move(handles))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenPolicyConf"));
    // A new record starts with blank identifier and label, because FillDialog copies both into the
    // edits when no stored data was handed in.
    m_data.pkcs11Id = m_data.pkcs11Label = QString();
    BindPeriod(m_ui->keyValidityEdit, m_ui->keyValiditySpin, m_ui->keyValidityUnitCombo,
               m_ui->keyValiditySecondsLabel, this);
    BindPeriod(m_ui->certValidityEdit, m_ui->certValiditySpin, m_ui->certValidityUnitCombo,
               m_ui->certValiditySecondsLabel, this);
    connect(m_ui->pkcs11Check, &QCheckBox::toggled, m_ui->pkcs11Group, &QWidget::setEnabled);
    connect(m_ui->cspCheck, &QCheckBox::toggled, m_ui->cspGroup, &QWidget::setEnabled);
    // The activated signal comes from user actions only, so the selections FillDialog makes in
    // code do not wipe the stored periods or overwrite them with policy defaults. The key
    // generation combo uses currentIndexChanged instead, as its rule must hold for selections made
    // in code as well.
    connect(m_ui->caCombo, &QComboBox::activated, this, [this] { OnCaChanged(true); });
    connect(m_ui->certPolicyCombo, &QComboBox::activated, this, &CDlgNewTokenPolicyConf::OnCertPolicyChanged);
    connect(m_ui->keyGenCombo, &QComboBox::currentIndexChanged, this, &CDlgNewTokenPolicyConf::OnKeyGenChanged);
    connect(m_ui->idTagButton, &QToolButton::clicked, this, [this] { OnTag(m_ui->idEdit, IDS_TP_ID_TAGS, false); });
    connect(m_ui->labelTagButton, &QToolButton::clicked, this,
            [this] { OnTag(m_ui->labelEdit, IDS_TP_LABEL_TAGS, true); });
    connect(m_ui->containerTagButton, &QToolButton::clicked, this,
            [this] { OnTag(m_ui->containerEdit, IDS_TP_CONTAINER_TAGS, false); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewTokenPolicyConf::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewTokenPolicyConf::~CDlgNewTokenPolicyConf() = default;

// Call this before the dialog is filled. It also sets m_fromData, which makes FillDialog judge the
// PKCS#11 and CSP sections by the record's content instead of using the defaults for a new entry.
void CDlgNewTokenPolicyConf::FromData(const TokenCertConf& data)
{
    m_data = data;
    m_fromData = true;
}

// Works in two stages: first every list is loaded and left without a choice, then the record is
// put into the controls by identifier. A selection made before its list is loaded would find
// nothing to select.
void CDlgNewTokenPolicyConf::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    // A missing document or dictionary ends the dialog with an exception, whereas a failed CA
    // query below only leaves no CA selected, and OnOK then refuses to go on.
    if (!doc)
        ThrowGUIException();
    CRovDictionaries& dicts = doc->Dictionaries();
    if (!dicts.tokenGenTypes.FillCombo(m_ui->keyGenCombo))
        ThrowGUIException();
    m_ui->keyGenCombo->setCurrentIndex(-1);
    FillHandles(m_ui->handleCombo, m_handles);
    CDynBuff lines;
    int count = 0;
    const BrixHandles h = doc->GetHandles();
    if (brix_GetAllCaByVsID(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), kAllCas, Out(lines),
                            &count) == 0)
        FillComboIdText(m_ui->caCombo, TextOf(lines), count, -1);
    m_ui->caCombo->setCurrentIndex(-1);
    SetIcons({m_ui->idTagButton, m_ui->labelTagButton, m_ui->containerTagButton}, kTagBitmap);
    FillUnitCombo(m_ui->keyValidityUnitCombo);
    FillUnitCombo(m_ui->certValidityUnitCombo);
    m_ui->cspTypeCombo->clear();
    // The item data are the numbers stored as cspType, 0 and 1, and not the values of the Windows
    // constants with the same names.
    m_ui->cspTypeCombo->addItem(QStringLiteral("AT_KEYEXCHANGE"), 0);
    m_ui->cspTypeCombo->addItem(QStringLiteral("AT_SIGNATURE"), 1);
    m_ui->cspTypeCombo->setCurrentIndex(-1);

    // The record into the controls; lists by identifier.
    const TokenCertConf& d = m_data;
    SelectId(m_ui->caCombo, d.ca);
    if (d.ca >= 0) {
        // The certificate policies depend on the CA, so they must be fetched before the stored one
        // can be selected. Passing false leaves the validity fields alone; they are filled from
        // the record further down.
        OnCaChanged(false);
        SelectId(m_ui->certPolicyCombo, d.certPolicy);
    }
    SelectId(m_ui->handleCombo, d.handle);
    SelectId(m_ui->keyGenCombo, d.keyGen);
    SetPeriod(m_ui->keyValidityEdit, m_ui->keyValidityUnitCombo, d.keyValidity);
    SetPeriod(m_ui->certValidityEdit, m_ui->certValidityUnitCombo, d.certValidity);
    m_ui->popCheck->setChecked(d.pop != 0);
    // Selecting the key generation type may already have run this through its signal, but the line
    // above has since set the check box from the record. Calling it again afterwards makes the
    // rule for keys generated in the CA win over the stored flag.
    OnKeyGenChanged();
    // A new entry opens with PKCS#11 on and CSP off. An entry passed in through FromData shows
    // just the sections it contains.
    const bool pkcs11 = !m_fromData || d.HasPkcs11();
    const bool csp = m_fromData && d.HasCsp();
    m_ui->idEdit->setText(pkcs11 ? d.pkcs11Id : QString());
    m_ui->labelEdit->setText(pkcs11 ? d.pkcs11Label : QString());
    const QList<QCheckBox*> usages = m_ui->keyUsageGroup->findChildren<QCheckBox*>();
    // The check box's ctrlId property, less 5093, is its index in keyUsage: 5095 gives 2. Each
    // check box placed in this group needs a ctrlId that lands inside the array, since a missing
    // property reads as 0 and the index would be far out of range.
    for (QCheckBox* c : usages)
        c->setChecked(d.keyUsage[static_cast<size_t>(c->property("ctrlId").toInt() - 5093)] != 0);
    m_ui->containerEdit->setText(csp ? d.cspContainer : QString());
    SelectId(m_ui->cspTypeCombo, csp ? d.cspType : -1);
    m_ui->pkcs11Check->setChecked(pkcs11);
    m_ui->cspCheck->setChecked(csp);
    // The toggled signal is sent only when the state really changes. A check box that already had
    // the wanted state sends nothing, so both groups are set explicitly here.
    m_ui->pkcs11Group->setEnabled(pkcs11);
    m_ui->cspGroup->setEnabled(csp);
}

// Reloads the certificate policies for the selected CA and the dialog's client profile. The flag
// tells a user's change, which empties both periods, from the initial filling, which must keep
// them.
void CDlgNewTokenPolicyConf::OnCaChanged(bool emptyValidities)
{
    const int ca = SelectedId(m_ui->caCombo);
    if (ca < 0)
        return;
    // The periods are suggested by the certificate policy, and a new CA leaves no policy chosen,
    // so values taken from the former one are removed. OnCertPolicyChanged fills them again.
    if (emptyValidities) {
        for (QLineEdit* e : {m_ui->keyValidityEdit, m_ui->certValidityEdit})
            e->clear();
        for (QComboBox* c : {m_ui->keyValidityUnitCombo, m_ui->certValidityUnitCombo})
            c->setCurrentIndex(-1);
    }
    CDynBuff list;
    int count = 0;
    const BrixHandles h = GetDoc()->GetHandles();
    if (brix_GetAllCertPolicyByCaID(h.connection, h.userContext, h.sessionContext, ca, m_profile, Out(list),
                                    &count) == 0)
        FillComboList(m_ui->certPolicyCombo, TextOf(list), count, false, -1);
    // The policy has to be picked anew after each reload, and OnOK rejects the form until that is
    // done.
    m_ui->certPolicyCombo->setCurrentIndex(-1);
}

// Copies the defaults of the chosen policy into the form: key usages from its profile XML and both
// periods from its record. The user can still edit them. The two sources are separate calls, so
// when the second one fails the usages are already set while the periods keep their former
// content.
void CDlgNewTokenPolicyConf::OnCertPolicyChanged()
{
    const int policy = SelectedId(m_ui->certPolicyCombo);
    if (policy < 0)
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    CDynBuff xml;
    if (brix_GetCertPolicyProfileXml(h.connection, h.userContext, h.sessionContext, policy, Out(xml)) != 0)
        return;
    vocabulary::X509Elem elem;
    if (vocabulary::g_RovX509Prof.ParseText(elem, TextOf(xml)))
        for (QCheckBox* c : m_ui->keyUsageGroup->findChildren<QCheckBox*>())
            c->setChecked((elem.m_iKeyUsageBits >> (c->property("ctrlId").toInt() - 5093)) & 1);
    PolicyRecord record(*GetDoc());
    record.Load(policy);
    if (record.GetResult() != 0)
        return;
    const auto show = [](int64_t seconds, QLineEdit* value, QComboBox* unit) {
        // These starting values give an empty field and no unit wherever PeriodFromSeconds leaves
        // them untouched.
        QString text;
        int index = -1;
        PeriodFromSeconds(seconds, text, index);
        value->setText(text);
        unit->setCurrentIndex(index);
    };
    show(record.Out<"keyUsagePeriod">(), m_ui->keyValidityEdit, m_ui->keyValidityUnitCombo);
    show(record.Out<"certValidity">(), m_ui->certValidityEdit, m_ui->certValidityUnitCombo);
}

void CDlgNewTokenPolicyConf::OnKeyGenChanged()
{
    const bool inCa = SelectedId(m_ui->keyGenCombo) == kKeyGenInCaHsm;
    // The box is cleared as well as disabled because OnOK reads its checked state without looking
    // at whether it is enabled.
    if (inCa)
        m_ui->popCheck->setChecked(false);
    m_ui->popCheck->setEnabled(!inCa);
}

void CDlgNewTokenPolicyConf::OnTag(QLineEdit* edit, uint32_t title, bool clientTags)
{
    // A profile of -1 makes RunTags clear the client tags, so only fields that ask for them, here
    // the label, get the tags of this client profile.
    RunTags(this, edit, title, kTagSetConf, GetDoc(), clientTags ? m_profile : -1);
}

// Gathers the input into a fresh local record and stops at the first problem, putting the focus on
// the control concerned. m_data is replaced only when everything has passed, so a refused OK
// leaves the earlier record intact.
void CDlgNewTokenPolicyConf::OnOK()
{
    TokenCertConf d;
    // Fail reports the message and its result becomes the result of the check, so the callers
    // below can leave as soon as this yields false.
    const auto value = [](QLineEdit* edit) {
        const uint32_t broken = CheckTokenValue(edit->text());
        return broken ? Fail(broken, edit) : true;
    };
    if ((d.ca = SelectedId(m_ui->caCombo)) < 0)
        return void(Fail(IDS_TP_NO_CA, m_ui->caCombo));
    if ((d.certPolicy = SelectedId(m_ui->certPolicyCombo)) < 0)
        return void(Fail(IDS_TP_NO_CERT_POLICY, m_ui->certPolicyCombo));
    if ((d.handle = SelectedId(m_ui->handleCombo)) < 0)
        return void(Fail(IDS_TP_NO_HANDLE, m_ui->handleCombo));
    d.caName = m_ui->caCombo->currentText();
    d.certPolicyName = m_ui->certPolicyCombo->currentText();
    d.handleName = m_ui->handleCombo->currentText();
    d.keyValidity = PeriodOfControls(m_ui->keyValidityEdit, m_ui->keyValidityUnitCombo);
    d.certValidity = PeriodOfControls(m_ui->certValidityEdit, m_ui->certValidityUnitCombo);
    for (const Period* p : {&d.keyValidity, &d.certValidity})
        if (!p->value.isEmpty() && p->unit >= 0 && !PeriodSeconds(*p))
            return void(Fail(IDS_TP_PERIOD_TOO_LONG,
                             p == &d.keyValidity ? m_ui->keyValidityEdit : m_ui->certValidityEdit));
    d.pop = m_ui->popCheck->isChecked() ? 1 : 0;
    if (m_ui->pkcs11Check->isChecked()) {
        // The key generation type is required only together with the PKCS#11 section; without it
        // the choice in the combo is ignored and replaced below.
        if ((d.keyGen = SelectedId(m_ui->keyGenCombo)) < 0)
            return void(Fail(IDS_TP_NO_KEY_GEN, m_ui->keyGenCombo));
        d.keyGenName = m_ui->keyGenCombo->currentText();
        if (m_ui->idEdit->text().isEmpty())
            return void(Fail(IDS_TP_NO_IDENTIFIER, m_ui->idEdit));
        if (!value(m_ui->idEdit))
            return;
        if (m_ui->labelEdit->text().isEmpty())
            return void(Fail(IDS_TP_NO_LABEL, m_ui->labelEdit));
        if (!value(m_ui->labelEdit))
            return;
        d.pkcs11Id = m_ui->idEdit->text();
        d.pkcs11Label = m_ui->labelEdit->text();
        bool any = false;
        for (QCheckBox* c : m_ui->keyUsageGroup->findChildren<QCheckBox*>()) {
            // Uses the same index rule as FillDialog, so a stored usage comes back to the box it
            // was read from.
            d.keyUsage[static_cast<size_t>(c->property("ctrlId").toInt() - 5093)] = c->isChecked() ? 1 : 0;
            any = any || c->isChecked();
        }
        // At least one usage must be ticked. The message needs a control to point at, and the
        // digital signature box serves for the whole group.
        if (!any)
            return void(Fail(IDS_TP_NO_KEY_USAGE, m_ui->digitalSignatureCheck));
    } else {
        // Without PKCS#11 the record still gets a key generation type, fixed to identifier 1 with
        // its dictionary name, and kEmptyTag in place of both texts. The usages keep the defaults
        // of the new record, even if boxes in the disabled group are ticked.
        d.keyGen = 1;
        d.keyGenName = GetDoc()->Dictionaries().tokenGenTypes.GetName(1);
        d.pkcs11Id = d.pkcs11Label = QString::fromUtf16(kEmptyTag);
    }
    if (m_ui->cspCheck->isChecked()) {
        if (m_ui->containerEdit->text().isEmpty())
            return void(Fail(IDS_TP_NO_LABEL, m_ui->containerEdit));
        if (!value(m_ui->containerEdit))
            return;
        if ((d.cspType = SelectedId(m_ui->cspTypeCombo)) < 0)
            return void(Fail(IDS_TP_NO_TYPE, m_ui->cspTypeCombo, GetShowValidationMessages()));
        d.cspContainer = m_ui->containerEdit->text();
        d.cspTypeName = m_ui->cspTypeCombo->currentText();
    } else {
        d.cspContainer = QString::fromUtf16(kEmptyTag);
        // 0 is also the identifier of AT_KEYEXCHANGE, so the type alone does not tell whether the
        // record has a CSP section.
        d.cspType = 0;
    }
    m_data = d;
    accept();
}

// ---- additional object ------------------------------------------------------

CDlgNewTokenPolicyObject::CDlgNewTokenPolicyObject(HandleList handles, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewTokenPolicyObject")),
      m_ui(std::make_unique<Ui::DlgNewTokenPolicyObject>()), m_handles(std::move(handles))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenPolicyObject"));
    connect(m_ui->browseButton, &QToolButton::clicked, this, &CDlgNewTokenPolicyObject::OnBrowse);
    connect(m_ui->labelTagButton, &QToolButton::clicked, this,
            [this] { RunTags(this, m_ui->labelEdit, IDS_TP_OBJECT_TAGS, kTagSetObject, nullptr, -1); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewTokenPolicyObject::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewTokenPolicyObject::~CDlgNewTokenPolicyObject() = default;

// Both dictionaries must load or the dialog is abandoned. The lists are filled before the record's
// identifiers are selected in them, and an identifier of -1 in a new record means no choice.
void CDlgNewTokenPolicyObject::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    CRovDictionaries& dicts = doc->Dictionaries();
    if (!dicts.objectTypes.FillCombo(m_ui->typeCombo) || !dicts.objectClasses.FillCombo(m_ui->aclCombo))
        ThrowGUIException();
    FillHandles(m_ui->handleCombo, m_handles);
    SetIcons({m_ui->labelTagButton}, kTagBitmap);
    SetIcons({m_ui->browseButton}, kBrowseBitmap);
    SelectId(m_ui->typeCombo, m_data.type);
    SelectId(m_ui->aclCombo, m_data.acl);
    SelectId(m_ui->handleCombo, m_data.handle);
    m_ui->pathEdit->setText(m_data.path);
    m_ui->labelEdit->setText(m_data.label);
}

void CDlgNewTokenPolicyObject::OnBrowse()
{
    // The filter follows the chosen type's identifier.
    const int type = SelectedId(m_ui->typeCombo);
    const uint32_t title = type == kObjectCertificate ? IDS_CHOOSE_CERTIFICATE
                           : type == kObjectBinary    ? IDS_CHOOSE_BINARY_FILE
                                                      : IDS_TP_CHOOSE_FILE;
    // Only the binary type gets the binary filter. Certificates and the other types, including no
    // type chosen yet, use the certificate filter, while the title distinguishes all three cases.
    const bool binary = type == kObjectBinary;
    const QString path =
        ShowFileDialogRes(true, title, binary ? IDS_BINARY_FILTER_NAME : IDS_CERT_SAVE_FILTERS,
                          GetResString(binary ? IDS_BINARY_FILTER_PATTERN : IDS_CERT_SAVE_PATTERNS), {}, 0, this);
    // An empty path means the file dialog was cancelled, and the former path is kept.
    if (!path.isEmpty())
        m_ui->pathEdit->setText(path);
}

// Follows the same pattern as the certificate dialog: a local record is filled and checked field
// by field, and m_data changes only at the end. The display names are taken from the combos last,
// once each is known to have a selection.
void CDlgNewTokenPolicyObject::OnOK()
{
    TokenObjectConf d;
    if ((d.type = SelectedId(m_ui->typeCombo)) < 0)
        return void(Fail(IDS_TP_NO_OBJECT_TYPE, m_ui->typeCombo));
    if ((d.handle = SelectedId(m_ui->handleCombo)) < 0)
        return void(Fail(IDS_TP_NO_OBJECT_HANDLE, m_ui->handleCombo));
    if ((d.path = m_ui->pathEdit->text()).isEmpty())
        return void(Fail(IDS_TP_NO_OBJECT_PATH, m_ui->pathEdit));
    if ((d.acl = SelectedId(m_ui->aclCombo)) < 0)
        return void(Fail(IDS_TP_NO_ACL, m_ui->aclCombo));
    if ((d.label = m_ui->labelEdit->text()).isEmpty())
        return void(Fail(IDS_TP_NO_OBJECT_LABEL, m_ui->labelEdit));
    if (const uint32_t broken = CheckTokenValue(d.label, false))
        return void(Fail(broken, m_ui->labelEdit));
    d.typeName = m_ui->typeCombo->currentText();
    d.handleName = m_ui->handleCombo->currentText();
    d.aclName = m_ui->aclCombo->currentText();
    m_data = d;
    accept();
}

// ---- number generator -------------------------------------------------------

CDlgNewTokenPolicyNumber::CDlgNewTokenPolicyNumber(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewTokenPolicyNumber")),
      m_ui(std::make_unique<Ui::DlgNewTokenPolicyNumber>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenPolicyNumber"));
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewTokenPolicyNumber::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewTokenPolicyNumber::~CDlgNewTokenPolicyNumber() = default;

void CDlgNewTokenPolicyNumber::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    CDynBuff lines;
    int count = 0;
    const BrixHandles h = doc->GetHandles();
    // A failed query does not end the dialog. No number can then be selected, and OnOK answers
    // with the missing number message.
    if (brix_GetAllNumberByVsID(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), Out(lines),
                                &count) == 0)
        FillComboIdText(m_ui->numberCombo, TextOf(lines), count, -1);
    m_ui->numberCombo->setCurrentIndex(-1);
    SelectId(m_ui->numberCombo, m_data.number);
    m_ui->tagEdit->setText(m_data.tag);
}

void CDlgNewTokenPolicyNumber::OnOK()
{
    TokenNumberConf d;
    if ((d.number = SelectedId(m_ui->numberCombo)) < 0)
        return void(Fail(IDS_TP_NO_NUMBER, m_ui->numberCombo));
    if ((d.tag = m_ui->tagEdit->text()).isEmpty())
        return void(Fail(IDS_TP_NO_TAG, m_ui->tagEdit));
    // The tag is tested for emptiness first so that a blank field gets its own message and not the
    // one about characters.
    if (!TagCharsAllowed(d.tag))
        return void(Fail(IDS_TP_TAG_CHARS, m_ui->tagEdit));
    d.numberName = m_ui->numberCombo->currentText();
    m_data = d;
    accept();
}

// ---- card graphics ----------------------------------------------------------

CDlgNewTokenPolicyLayout::CDlgNewTokenPolicyLayout(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewTokenPolicyLayout")),
      m_ui(std::make_unique<Ui::DlgNewTokenPolicyLayout>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenPolicyLayout"));
    connect(m_ui->frontAddButton, &QPushButton::clicked, this, [this] { Choose(Front()); });
    connect(m_ui->backAddButton, &QPushButton::clicked, this, [this] { Choose(Back()); });
    connect(m_ui->frontRemoveButton, &QPushButton::clicked, this, [this] { Remove(Front()); });
    connect(m_ui->backRemoveButton, &QPushButton::clicked, this, [this] { Remove(Back()); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewTokenPolicyLayout::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewTokenPolicyLayout::~CDlgNewTokenPolicyLayout() = default;

// Bundles the controls of one card side with a pointer to its path in m_data, so that Show, Choose
// and Remove serve both sides. Through that pointer they write to the record at once, and OnOK
// only adds the printer.
CDlgNewTokenPolicyLayout::Side CDlgNewTokenPolicyLayout::Front()
{
    return {m_ui->frontPreview, m_ui->frontFileLabel, &m_data.front, IDS_TP_CHOOSE_FRONT};
}

CDlgNewTokenPolicyLayout::Side CDlgNewTokenPolicyLayout::Back()
{
    return {m_ui->backPreview, m_ui->backFileLabel, &m_data.back, IDS_TP_CHOOSE_BACK};
}

void CDlgNewTokenPolicyLayout::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    if (!doc || !doc->Dictionaries().printerTypes.FillCombo(m_ui->printerCombo))
        ThrowGUIException();
    SelectId(m_ui->printerCombo, m_data.printerType);
    for (const Side& side : {Front(), Back()}) {
        // A stored file that can no longer be loaded is dropped from the record, so the dialog
        // does not keep a path without a preview. This has to come before Show, which reads the
        // path to decide what to display.
        if (!side.file->isEmpty() && !side.preview->LoadLayoutPreview(*side.file))
            side.file->clear();
        Show(side);
    }
}

// Brings the preview and the path label in line with the record. Call it after each change of the
// path.
void CDlgNewTokenPolicyLayout::Show(const Side& side)
{
    if (side.file->isEmpty())
        side.preview->Clear();
    // The enabled state depends on HasPicture, so it must be read after the preview has been
    // cleared.
    side.preview->setEnabled(side.preview->HasPicture());
    side.path->setText(*side.file);
}

void CDlgNewTokenPolicyLayout::Choose(const Side& side)
{
    const QString path = ShowFileDialogRes(true, side.title, IDS_TP_LAYOUT_FILTER, QStringLiteral("*.xml"), {}, 0, this);
    if (path.isEmpty())
        return;
    // The record takes the new path only after the file has proved loadable as a layout.
    if (side.preview->LoadLayoutPreview(path)) {
        *side.file = path;
    } else if (!side.file->isEmpty()) {
        AfxMessageBox(IDS_TP_LAYOUT_LOAD_FAILED, MB_OK | MB_ICONERROR);
        // The record still names the earlier file, so that one is loaded again to keep the picture
        // and the path label together.
        side.preview->LoadLayoutPreview(*side.file);
    }
    Show(side);
}

void CDlgNewTokenPolicyLayout::Remove(const Side& side)
{
    // Show clears the picture only when the path is empty, hence this order.
    side.file->clear();
    Show(side);
}

// Only the printer is mandatory; either side may stay without a layout. Both paths are already in
// m_data at this point.
void CDlgNewTokenPolicyLayout::OnOK()
{
    const int printer = SelectedId(m_ui->printerCombo);
    if (printer < 0)
        return void(Fail(IDS_TP_NO_PRINTER, m_ui->printerCombo));
    m_data.printerType = printer;
    m_data.printerName = m_ui->printerCombo->currentText();
    accept();
}

// ---- options of a stored policy --------------------------------------------

bool token_ui::CheckCodeMail(QLineEdit* from, QLineEdit* to, QLineEdit* subject, QPlainTextEdit* body, bool show)
{
    const struct {
        QString value;
        uint32_t message;
        QWidget* focus;
    } required[] = {{from->text(), IDS_CP_NOTIFY_NO_FROM, from},
                    {to->text(), IDS_CP_NOTIFY_NO_TO, to},
                    {subject->text(), IDS_CP_NOTIFY_NO_TITLE, subject},
                    {body->toPlainText(), IDS_CP_NOTIFY_NO_BODY, body}};
    for (const auto& r : required)
        if (r.value.isEmpty())
            return Fail(r.message, r.focus, show);
    return true;
}

namespace {

// Reads one stored policy by its identifier for the two dialogs below. The using declaration makes
// Out public, so they can fetch fields by name; GetResult has to be checked after Load before any
// field is used.
class StoredTokenPolicy : public remote::CUlvRecord<brixfn::GetTokenPolicyByID> {
public:
    explicit StoredTokenPolicy(IBrixDocument& doc) : CUlvRecord(BrixSource(doc)) {}
    using CUlvRecord::Out;
};

} // namespace

CDlgTokenPolicyModOptions::CDlgTokenPolicyModOptions(int policyId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenPolicyModOptions")),
      m_ui(std::make_unique<Ui::DlgTokenPolicyModOptions>()), m_policyId(policyId)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgTokenPolicyModOptions"));
    SetIconId(733);
    m_ui->maxUnblocksEdit->setRange(0, 50);
    m_ui->maxErrorsEdit->setRange(0, 50);
    // The list mixes label and input widgets, and the casts give its elements the one common type
    // that the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(m_ui->maxUnblocksLabel), static_cast<QWidget*>(m_ui->maxUnblocksEdit),
                       static_cast<QWidget*>(m_ui->maxErrorsLabel), static_cast<QWidget*>(m_ui->maxErrorsEdit)})
        connect(m_ui->remoteUnblockCheck, &QCheckBox::toggled, w, &QWidget::setEnabled);
    connect(m_ui->sendCheck, &QCheckBox::toggled, m_ui->mailGroup, &QWidget::setEnabled);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgTokenPolicyModOptions::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgTokenPolicyModOptions::~CDlgTokenPolicyModOptions() = default;

// Loads the policy from the remote side rather than from the cache. If that fails the user sees a
// message and the exception stops the dialog, so OnOK cannot later overwrite the policy with blank
// options.
void CDlgTokenPolicyModOptions::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    StoredTokenPolicy p(*doc);
    p.Load(m_policyId);
    if (p.GetResult() != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    const auto text = [](const CDynBuff& b) { return TextOf(b); };
    // The stored flag has the opposite sense to the check box: singlePersonalization 0 ticks it
    // and 1 clears it. OnOK turns it round again, so both places must be changed together.
    m_ui->multiPersCheck->setChecked(p.Out<"singlePersonalization">() == 0);
    m_ui->stockOnlyCheck->setChecked(p.Out<"stockCardsOnly">() != 0);
    m_ui->remoteUnblockCheck->setChecked(p.Out<"remoteUnblock">() != 0);
    m_ui->maxUnblocksEdit->setValue(p.Out<"maxRemoteUnblocks">());
    m_ui->maxErrorsEdit->setValue(p.Out<"maxErrors">());
    m_ui->remoteBlockCheck->setChecked(p.Out<"remoteBlock">() != 0);
    m_ui->remoteRenewCheck->setChecked(p.Out<"remoteRenew">() != 0);
    m_ui->centralPortalCheck->setChecked(p.Out<"centralRequestInPortal">() != 0);
    m_ui->selfPortalCheck->setChecked(p.Out<"selfRequestInPortal">() != 0);
    m_ui->centralAcceptCheck->setChecked(p.Out<"centralRequestNeedsAcceptance">() != 0);
    m_ui->selfAcceptCheck->setChecked(p.Out<"selfRequestNeedsAcceptance">() != 0);
    m_ui->sendCheck->setChecked(p.Out<"mailCodes">() != 0);
    m_ui->fromEdit->setText(text(p.Out<"mailFrom">()));
    m_ui->toEdit->setText(text(p.Out<"mailTo">()));
    m_ui->ccEdit->setText(text(p.Out<"mailCc">()));
    m_ui->bccEdit->setText(text(p.Out<"mailBcc">()));
    m_ui->subjectEdit->setText(text(p.Out<"mailSubject">()));
    m_ui->bodyEdit->setPlainText(text(p.Out<"mailBody">()));
    // Set by hand because toggled is not sent when the check box already had the loaded state. The
    // same holds for the unblocking fields below.
    m_ui->mailGroup->setEnabled(m_ui->sendCheck->isChecked());
    for (QWidget* w : {static_cast<QWidget*>(m_ui->maxUnblocksLabel), static_cast<QWidget*>(m_ui->maxUnblocksEdit),
                       static_cast<QWidget*>(m_ui->maxErrorsLabel), static_cast<QWidget*>(m_ui->maxErrorsEdit)})
        w->setEnabled(m_ui->remoteUnblockCheck->isChecked());
}

// Sends the complete set of options, not just the changed ones. The mail fields are required only
// when sending is on, yet their text is passed either way, so switching it off does not discard
// them.
void CDlgTokenPolicyModOptions::OnOK()
{
    const bool send = m_ui->sendCheck->isChecked();
    const QString body = m_ui->bodyEdit->toPlainText();
    if (send && !token_ui::CheckCodeMail(m_ui->fromEdit, m_ui->toEdit, m_ui->subjectEdit, m_ui->bodyEdit,
                                         GetShowValidationMessages()))
        return;
    const auto u8 = [](const QCheckBox* c) { return static_cast<uint8_t>(c->isChecked() ? 1 : 0); };
    const BrixHandles h = GetDoc()->GetHandles();
    // The arguments are positional and many share the type uint8_t, so the compiler would not
    // notice two that are swapped. Blocking goes before unblocking here, although FillDialog reads
    // them the other way round.
    if (brix_ChangeTokenPolicyOptions(h.connection, h.userContext, h.sessionContext, m_policyId,
                                      static_cast<uint8_t>(m_ui->multiPersCheck->isChecked() ? 0 : 1),
                                      u8(m_ui->stockOnlyCheck), u8(m_ui->remoteBlockCheck),
                                      u8(m_ui->remoteUnblockCheck), u8(m_ui->remoteRenewCheck),
                                      m_ui->maxUnblocksEdit->value(), m_ui->maxErrorsEdit->value(),
                                      u8(m_ui->centralPortalCheck), u8(m_ui->selfPortalCheck),
                                      u8(m_ui->centralAcceptCheck), u8(m_ui->selfAcceptCheck), static_cast<uint8_t>(send),
                                      W(m_ui->fromEdit->text()), W(m_ui->toEdit->text()), W(m_ui->ccEdit->text()),
                                      W(m_ui->bccEdit->text()), W(m_ui->subjectEdit->text()), W(body)) != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    // Cached policies still hold the old values. The whole policy cache is emptied after the
    // successful change, so the next reader fetches them afresh; on failure it is left alone and
    // the dialog stays open.
    ObjectCaches(*GetDoc()).tokenPolicy.Clear();
    accept();
}

// ---- printouts of a stored policy --------------------------------------------

CDlgTokenPolicyModForms::CDlgTokenPolicyModForms(int policyId, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenPolicyModForms")),
      m_ui(std::make_unique<Ui::DlgTokenPolicyModForms>()), m_policyId(policyId)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgTokenPolicyModForms"));
    SetIconId(733);
    const CRovOption& options = SessionOptions();
    // The order PIN, label, document is fixed: FillDialog assigns the stored fields by index and
    // OnOK sends the entries by the same index. The PIN printout has no copies control, so its
    // pointer is null and must be tested before use.
    m_printouts = {{m_ui->pinCheck, m_ui->pinTemplateCombo, nullptr, options.GetTemplatesPin(), 0, {}},
                   {m_ui->labelCheck, m_ui->labelTemplateCombo, m_ui->labelCopiesEdit, options.GetLabelTemplateDir(), 0,
                    {}},
                   {m_ui->docCheck, m_ui->docTemplateCombo, m_ui->docCopiesEdit, options.GetDocTemplateDir(), 0, {}}};
    for (const Printout& p : m_printouts) {
        connect(p.check, &QCheckBox::toggled, p.templates, &QWidget::setEnabled);
        if (p.copies) {
            p.copies->setRange(1, 10);
            connect(p.check, &QCheckBox::toggled, p.copies, &QWidget::setEnabled);
        }
    }
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgTokenPolicyModForms::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgTokenPolicyModForms::~CDlgTokenPolicyModForms() = default;

void CDlgTokenPolicyModForms::FillDialog()
{
    GetToolTip().AddToolsById();
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    // As in the options dialog, a policy that cannot be read ends the dialog, because OnOK
    // compares its input with the stored values and sends stored templates back.
    StoredTokenPolicy record(*doc);
    record.Load(m_policyId);
    if (record.GetResult() != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    // Makes a byte array of its own with the explicit size, so template bytes containing zeros are
    // kept whole and outlive the record.
    const auto bytes = [](const CDynBuff& b) {
        return QByteArray(reinterpret_cast<const char*>(b.GetBytes()), b.GetSize());
    };
    // For the PIN printout stored is a flag, for the other two it is the number of copies. In all
    // three a value above 0 means the printout is on.
    m_printouts[0].stored = record.Out<"printPinEnvelope">();
    m_printouts[0].storedTemplate = bytes(record.Out<"pinEnvelopeTemplate">().buffer);
    m_printouts[1].stored = record.Out<"labelCopies">();
    m_printouts[1].storedTemplate = bytes(record.Out<"labelTemplate">().buffer);
    m_printouts[2].stored = record.Out<"docCopies">();
    m_printouts[2].storedTemplate = bytes(record.Out<"docTemplate">().buffer);
    for (Printout& p : m_printouts) {
        // The first entry keeps the stored template.
        FillComboFiles(p.templates, p.folder);
        // Inserted after the files have been listed so that it ends up at index 0. OnOK treats
        // index 0 as no new template and each higher index as a file from the folder.
        p.templates->insertItem(0, tr("(bez zmian)"));
        p.templates->setCurrentIndex(0);
        p.check->setChecked(p.stored > 0);
        p.templates->setEnabled(p.stored > 0);
        if (p.copies) {
            // The copies control starts at 1, so a printout that is off shows 1 but disabled. A
            // stored 0 gives 1 with the box unticked, a stored 3 gives 3 with it ticked.
            p.copies->setValue(std::max(p.stored, 1));
            p.copies->setEnabled(p.stored > 0);
        }
    }
}

// Works out value, template bytes and change flag for each printout, then sends all three in one
// call. A template that cannot be read stops the loop before anything has been sent.
void CDlgTokenPolicyModForms::OnOK()
{
    struct Sent {
        uint8_t change = 0;
        int value = 0;
        QByteArray bytes;
    } sent[3];
    for (size_t i = 0; i < m_printouts.size(); ++i) {
        const Printout& p = m_printouts[i];
        Sent& s = sent[i];
        const bool on = p.check->isChecked();
        // Off counts as 0, and the PIN printout without a copies control counts as 1 when on, so
        // the number can be compared directly with stored.
        s.value = on ? (p.copies ? p.copies->value() : 1) : 0;
        const bool chosen = on && p.templates->currentIndex() > 0;
        if (chosen) {
            const auto file = ReadTemplateFile(p.folder, p.templates->currentText());
            if (!file) {
                p.templates->setFocus();
                return;
            }
            s.bytes = *file;
        } else if (on) {
            // Keeps the stored template when only the number of copies changes. An unticked
            // printout goes out with no bytes and size 0.
            s.bytes = p.storedTemplate;
        }
        // With 2 copies stored, asking for 3 under the first entry gives value 3, the stored bytes
        // and change 1. Unticking gives value 0, no bytes and change 1. Leaving everything alone
        // gives value 2 and change 0. A chosen file always counts as a change, even if its content
        // is the same.
        s.change = static_cast<uint8_t>(chosen || s.value != p.stored);
    }
    const BrixHandles h = GetDoc()->GetHandles();
    // The call gets plain pointers into the byte arrays, so sent must stay untouched until it
    // returns. The three change flags come first, followed by value, bytes and size for each
    // printout.
    if (brix_ChangeTokenPolicyForm(h.connection, h.userContext, h.sessionContext, m_policyId, sent[0].change,
                                   sent[1].change, sent[2].change, sent[0].value, sent[0].bytes.constData(),
                                   static_cast<int>(sent[0].bytes.size()), sent[1].value, sent[1].bytes.constData(),
                                   static_cast<int>(sent[1].bytes.size()), sent[2].value, sent[2].bytes.constData(),
                                   static_cast<int>(sent[2].bytes.size())) != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    ObjectCaches(*GetDoc()).tokenPolicy.Clear();
    accept();
}

// ---- card graphics of a stored policy ---------------------------------------

CDlgTokenPolicyShowLayouts::CDlgTokenPolicyShowLayouts(CRovDoc* doc, int policyId, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgTokenPolicyShowLayouts")),
      m_ui(std::make_unique<Ui::DlgTokenPolicyShowLayouts>()), m_policyId(policyId)
{
    m_ui->setupUi(this);
    m_list = m_ui->layoutList;
    setObjectName(QStringLiteral("CDlgTokenPolicyShowLayouts"));
    SetIconId(709);
    connect(m_ui->detailsButton, &QPushButton::clicked, this, &CDlgTokenPolicyShowLayouts::OnDetails);
    connect(m_ui->layoutList, &QTreeView::doubleClicked, this, &CDlgTokenPolicyShowLayouts::OnDetails);
    // The previews have their double clicks caught in eventFilter, so that they open the details
    // just as the list does.
    m_ui->frontPreview->installEventFilter(this);
    m_ui->backPreview->installEventFilter(this);
    connect(m_ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

CDlgTokenPolicyShowLayouts::~CDlgTokenPolicyShowLayouts() = default;

void CDlgTokenPolicyShowLayouts::FillDialog()
{
    const token_ui::WaitCursor wait;
    GetToolTip().AddToolsById();
    InitLayoutListCtrl();
    m_ui->detailsButton->setEnabled(false);
    FillLayouts();
    // The connections follow FillLayouts, so filling the rows does not run the handler. Both
    // signals are needed: a Ctrl+click can deselect a row while it remains the current one, which
    // only selectionChanged reports.
    connect(m_ui->layoutList->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CDlgTokenPolicyShowLayouts::OnLayoutChanged);
    connect(m_ui->layoutList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CDlgTokenPolicyShowLayouts::OnLayoutChanged);
}

void CDlgTokenPolicyShowLayouts::InitLayoutListCtrl()
{
    CSortedListCtrl* list = m_ui->layoutList;
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    list->SetFullRowSelect(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetRegistryKey(QStringLiteral("Software\\Halvor\\Tarnel\\GUI\\CDlgTokenPolicyShowLayouts\\Layout"));
    const QStringList titles{GetResString(IDS_TPL_COL_ID), GetResString(IDS_TPL_COL_PRINTER),
                             GetResString(IDS_TPL_COL_FRONT), GetResString(IDS_TPL_COL_BACK)};
    // LoadState reads from the key set above, so the key must come first. If it restores the
    // columns the defaults are skipped; otherwise four columns are created with the widths below.
    if (list->LoadState(titles))
        return;
    list->DeleteAllColumns();
    constexpr int kWidths[] = {50, 220, 110, 110};
    for (int i = 0; i < titles.size(); ++i)
        if (list->InsertColumn(i, titles[i], Qt::AlignLeft, kWidths[i]) < 0) {
            AfxMessageBox(QStringLiteral("InitLayoutListCtrl"));
            ThrowGUIException();
        }
}

// Builds one row per layout of the policy. Without a document or policy the list is left as it is,
// and a layout that the cache does not return gets no row.
void CDlgTokenPolicyShowLayouts::FillLayouts()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    CRovObjectCaches& caches = ObjectCaches(*doc);
    const auto policy = caches.tokenPolicy.Get(*doc, m_policyId);
    if (!policy)
        return;
    const auto yesNo = [](const CDynBuff& b) { return GetResString(b.GetSize() > 0 ? IDS_YES : IDS_NO); };
    std::vector<QStringList> rows;
    for (const int id : policy->GetLayoutIds()) {
        const auto layout = caches.tokenPolicyLayout.Find(id);
        if (!layout)
            continue;
        // The first column must stay the bare identifier, because OnLayoutChanged converts its
        // text back to a number to find the layout.
        rows.push_back({QString::number(id),
                        doc->Dictionaries().printerTypes.GetName(layout->GetPrinterType()),
                        yesNo(layout->GetFront()), yesNo(layout->GetBack())});
    }
    m_ui->layoutList->Model()->SetRows(std::move(rows));
}

// Rebuilds the previews, the button and the selection fields from the list's present state. One
// click can trigger it through both signals, and the last run then sees the final state.
void CDlgTokenPolicyShowLayouts::OnLayoutChanged()
{
    // Both previews are cleared before anything else, so the early returns below never leave the
    // pictures of another row on show.
    m_ui->frontPreview->Clear();
    m_ui->backPreview->Clear();
    const QModelIndex current = m_ui->layoutList->currentIndex();
    // A row must be current and also selected, since the current index remains after a row has
    // been deselected.
    const bool selected =
        current.isValid() && m_ui->layoutList->selectionModel()->isRowSelected(current.row(), QModelIndex());
    // m_layoutId is meaningful only while m_selected is 0 or more; it keeps its old number when
    // the selection goes away.
    m_selected = selected ? current.row() : -1;
    m_ui->detailsButton->setEnabled(selected);
    if (!selected)
        return;
    const token_ui::WaitCursor wait;
    m_layoutId = m_ui->layoutList->Model()->GetItemText(m_selected, 0).toInt();
    const auto layout = ObjectCaches(*GetDoc()).tokenPolicyLayout.Find(m_layoutId);
    if (!layout)
        return;
    ShowPolicyLayout(m_ui->backPreview, layout->GetBack());
    ShowPolicyLayout(m_ui->frontPreview, layout->GetFront());
}

void CDlgTokenPolicyShowLayouts::OnDetails()
{
    // The button is disabled without a selection, but double clicks on the list and the previews
    // get here without it, so the check is repeated.
    if (m_selected < 0)
        return;
    CDlgTokenLayout dlg(GetDoc(), m_layoutId, CDlgTokenLayout::kPolicyLayout, this);
    dlg.DoModal();
}

bool CDlgTokenPolicyShowLayouts::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == m_ui->frontPreview || watched == m_ui->backPreview)) {
        OnDetails();
        // Returning true ends the handling of the double click here. Other events go on to the
        // base class.
        return true;
    }
    return CRovDialog::eventFilter(watched, event);
}

// QDialog sends both accept and reject through done, so the column state is saved however the
// dialog is closed. It is what LoadState reads the next time.
void CDlgTokenPolicyShowLayouts::done(int result)
{
    m_ui->layoutList->SaveState();
    CRovDialog::done(result);
}

} // namespace policies
