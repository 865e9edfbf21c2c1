/*
 * Runs a wizard step that picks a certificate policy, one of two embedded pages and the folder,
 * document and label options, which are remembered per policy in the registry. The shared state is
 * m_data: the constructor fills it from the registry, FillDialog builds the pages and pushes it
 * out through ToControls, and FromControls reads the controls back into it. On a policy change the
 * old policy's values are saved before the new policy's are loaded. Next saves with validation,
 * Cancel saves silently, and Back closes without saving. A validated save can succeed only after
 * FillDialog has created both pages.
 */
#include "requests/DlgReqKeyCert.h"

#include "ui_DlgReqKeyCert.h"

#include "core/DynBuff.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/FileHelpers.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "options/TagDlg.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"

#include <QKeyEvent>
#include <QLabel>

namespace requests {

namespace {

constexpr int kTagMode = 3;
constexpr int kMaxCopies = 10;

// The embedded pages keep Enter and Escape to themselves: neither ends a page.
class PageKeys : public QObject {
public:
    using QObject::QObject;

protected:
    // A key press that a child widget ignores travels up to the page, where returning true ends
    // its journey. Without this it would go on to the outer dialog, which could take it as a
    // default button click or a cancel.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

QString Read(const CRegistry& reg, const QString& subkey, const char16_t* name)
{
    // Values longer than 2048 characters are cut here, so a caller never gets more than that.
    return reg.ReadString(subkey, name, QString(), 4096).left(2048);
}

int Read(const CRegistry& reg, const QString& subkey, const char16_t* name, int def)
{
    // Negative values survive the unsigned storage: -1 is written as 0xFFFFFFFF and cast back to
    // -1, which the template positions and the policy id rely on for "none".
    return static_cast<int>(reg.ReadDword(subkey, name, static_cast<uint32_t>(def)));
}

void Write(CRegistry& reg, const QString& subkey, const char16_t* name, const QString& value)
{
    reg.WriteString(subkey, name, value);
}

void Write(CRegistry& reg, const QString& subkey, const char16_t* name, int value)
{
    reg.WriteDword(subkey, name, static_cast<uint32_t>(value));
}

void UseBaseKey(CRegistry& reg)
{
    reg.SetBasePath(QString::fromUtf16(CDlgReqKeyCert::kKey));
}

// Policy 12 keeps its values under the subkey "12", relative to the base path set by UseBaseKey.
QString PolicySubkey(int policyId)
{
    return QString::number(policyId);
}

// A remembered template: the entry at its position, none when it is beyond the list.
void SelectPosition(QComboBox* combo, int position)
{
    // With three entries, position 2 selects the last one, while 3 or -1 leaves the combo without
    // a selection.
    combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
}

} // namespace

// Reads one policy's block into d. A value not yet stored gets its default: 0 for switches, -1 for
// template positions, 1 for copy counts. The policy id and name in d are left alone, so the caller
// must keep them in step with policyId.
void CDlgReqKeyCert::LoadPolicyValues(const CRegistry& reg, int policyId, DATA& d)
{
    const QString k = PolicySubkey(policyId);
    d.m_iP12File = Read(reg, k, u"m_iP12File", 0);
    d.m_bBtnCreateDir = Read(reg, k, u"m_bBtnCreateDir", 0);
    d.m_strEdDirName = Read(reg, k, u"m_strEdDirName");
    d.m_bBtnDoc = Read(reg, k, u"m_bBtnDoc", 0);
    d.m_strCbxTemplDoc = Read(reg, k, u"m_strCbxTemplDoc");
    d.m_iCbxTemplDoc = Read(reg, k, u"m_iCbxTemplDoc", -1);
    d.m_iEdDocCount = Read(reg, k, u"m_iEdDocCount", 1);
    d.m_bBtnDocSave = Read(reg, k, u"m_bBtnDocSave", 0);
    d.m_bBtnLabel = Read(reg, k, u"m_bBtnLabel", 0);
    d.m_strCbxTemplLabel = Read(reg, k, u"m_strCbxTemplLabel");
    d.m_iCbxTemplLabel = Read(reg, k, u"m_iCbxTemplLabel", -1);
    d.m_iEdLabelCount = Read(reg, k, u"m_iEdLabelCount", 1);
    d.m_bBtnLabelSave = Read(reg, k, u"m_bBtnLabelSave", 0);
}

void CDlgReqKeyCert::SavePolicyValues(CRegistry& reg, const DATA& d)
{
    // Unlike loading, the target subkey comes from d itself, so m_iCbxCertPolicy must name the
    // policy that the other fields belong to. OnPolicyChange puts the old id back for this reason.
    const QString k = PolicySubkey(d.m_iCbxCertPolicy);
    Write(reg, k, u"m_iP12File", d.m_iP12File);
    Write(reg, k, u"m_bBtnCreateDir", d.m_bBtnCreateDir);
    Write(reg, k, u"m_strEdDirName", d.m_strEdDirName);
    Write(reg, k, u"m_bBtnLabel", d.m_bBtnLabel);
    Write(reg, k, u"m_strCbxTemplLabel", d.m_strCbxTemplLabel);
    Write(reg, k, u"m_iCbxTemplLabel", d.m_iCbxTemplLabel);
    Write(reg, k, u"m_iEdLabelCount", d.m_iEdLabelCount);
    Write(reg, k, u"m_bBtnLabelSave", d.m_bBtnLabelSave);
    Write(reg, k, u"m_bBtnDoc", d.m_bBtnDoc);
    Write(reg, k, u"m_strCbxTemplDoc", d.m_strCbxTemplDoc);
    Write(reg, k, u"m_iCbxTemplDoc", d.m_iCbxTemplDoc);
    Write(reg, k, u"m_iEdDocCount", d.m_iEdDocCount);
    Write(reg, k, u"m_bBtnDocSave", d.m_bBtnDocSave);
}

CDlgReqKeyCert::CDlgReqKeyCert(CUlvClient* client, int clientProfileId, CRovDoc* doc, bool hideBack, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqKeyCert")),
      m_ui(std::make_unique<Ui::DlgReqKeyCert>()),
      m_client(client),
      m_profileId(clientProfileId),
      m_hideBack(hideBack)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgReqKeyCert"));
    SetIconId(735);
    // Fills m_data alone, as the pages do not exist yet. FillDialog later needs the policy id from
    // here to load them.
    LoadSettings();
    // QComboBox::activated and the radio buttons' clicked come from user action, not from
    // setCurrentIndex or setChecked. ToControls can therefore run without starting a policy
    // change, and code that sets the radios must show the matching page itself.
    connect(m_ui->policyCombo, &QComboBox::activated, this, [this] { OnPolicyChange(); });
    connect(m_ui->p12Radio, &QRadioButton::clicked, this, [this] { ShowP12Page(); });
    connect(m_ui->separateRadio, &QRadioButton::clicked, this, [this] { ShowKeyCertPage(); });
    connect(m_ui->dirTagsButton, &QToolButton::clicked, this, [this] { OnDirNameTags(); });
    for (QCheckBox* c : {m_ui->createDirCheck, m_ui->docCheck, m_ui->labelCheck})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateDependents(); });
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { OnBack(); });
    connect(m_ui->nextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Defined here because the unique_ptr needs the complete Ui::DlgReqKeyCert type to delete it.
CDlgReqKeyCert::~CDlgReqKeyCert() = default;

QString CDlgReqKeyCert::Subkey() const
{
    return PolicySubkey(m_data.m_iCbxCertPolicy);
}

void CDlgReqKeyCert::LoadSettings()
{
    CRegistry reg;
    UseBaseKey(reg);
    m_data.m_strCbxCertPolicy = Read(reg, QString(), u"m_strCbxCertPolicy");
    m_data.m_iCbxCertPolicy = Read(reg, QString(), u"m_iCbxCertPolicy", -1);
    // With no remembered policy the id is -1 and the subkey "-1" is read. SaveSettings returns
    // before writing a block for that id.
    LoadPolicyValues(reg, m_data.m_iCbxCertPolicy, m_data);
}

void CDlgReqKeyCert::LoadPolicySettings()
{
    CRegistry reg;
    UseBaseKey(reg);
    LoadPolicyValues(reg, m_data.m_iCbxCertPolicy, m_data);
    // The pages are created in FillDialog; until then just m_data is refreshed.
    if (m_p12 && m_keyCert) {
        m_p12->Load(reg, Subkey());
        m_keyCert->Load(reg, Subkey());
    }
}

// Stores the policy choice, the policy's values and both pages. With validate set, the result is
// the verdict of the page chosen by m_iP12File; without it, true means a policy was set and its
// values were written.
bool CDlgReqKeyCert::SaveSettings(bool validate)
{
    CRegistry reg;
    UseBaseKey(reg);
    Write(reg, QString(), u"m_strCbxCertPolicy", m_data.m_strCbxCertPolicy);
    Write(reg, QString(), u"m_iCbxCertPolicy", m_data.m_iCbxCertPolicy);
    // The cleared choice has been written by now, but without a policy there is no subkey for the
    // rest.
    if (m_data.m_iCbxCertPolicy == -1)
        return false;
    SavePolicyValues(reg, m_data);
    // Before the pages exist a silent save counts as done, while a validated one cannot succeed.
    if (!m_p12 || !m_keyCert)
        return !validate;
    // Both pages are stored first, so entries on the hidden page are kept too, and entries on the
    // chosen page are handed over before its validated save can refuse them.
    m_p12->Save(reg, Subkey(), false);
    m_keyCert->Save(reg, Subkey(), false);
    if (!validate)
        return true;
    if (m_data.m_iP12File == 0)
        return m_p12->Save(reg, Subkey(), true);
    if (m_data.m_iP12File == 1)
        return m_keyCert->Save(reg, Subkey(), true);
    return false;
}

void CDlgReqKeyCert::FillDialog()
{
    if (m_hideBack)
        m_ui->backButton->hide();

    // Both pages get pagesArea as parent, so Qt deletes them with it.
    m_p12 = new editors::CDlgP12(m_profileId, m_ui->pagesArea, GetDoc());
    m_keyCert = new editors::CDlgKeyCert(m_ui->pagesArea);
    for (QWidget* page : {static_cast<QWidget*>(m_p12), static_cast<QWidget*>(m_keyCert)}) {
        // The filter is a child of its page and is destroyed with it.
        page->installEventFilter(new PageKeys(page));
        m_ui->pagesArea->layout()->addWidget(page);
        page->hide();
    }
    // m_data points into the pages' own data rather than holding a copy, so these pointers are
    // valid just as long as the pages live.
    m_data.m_pP12 = &m_p12->Data();
    m_data.m_pKeyCert = &m_keyCert->Data();
    {
        CRegistry reg;
        UseBaseKey(reg);
        // The pages must hold the remembered policy's values before OnPolicyChange runs below,
        // because it first saves them under that policy's subkey. Unloaded pages would overwrite
        // what was stored there.
        m_p12->Load(reg, Subkey());
        m_keyCert->Load(reg, Subkey());
    }

    CRovDoc* doc = GetDoc();
    CDynBuff policies;
    int count = 0;
    bool listed = false;
    if (doc) {
        const BrixHandles h = doc->GetHandles();
        // The list counts as usable when the call returns 0, a string came back and the count is
        // above zero.
        listed = brix_AccountCertPolicyList(h.connection, h.userContext, h.sessionContext, doc->GetOperID(), m_profileId, 0, 1,
                                            reinterpret_cast<char16_t**>(policies.GetDataRef()), &count) == 0 &&
                 policies.GetString() && count > 0;
    }
    if (listed) {
        FillComboList(m_ui->policyCombo, ListTextView(policies), count, false, -1);
        // Checked again after filling, since a non-empty answer may still yield no entries.
        listed = m_ui->policyCombo->count() > 0;
    }
    if (!listed) {
        AfxMessageBox(IDS_P10_NO_POLICIES, MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }
    m_ui->policyCombo->setCurrentIndex(-1);

    // The pane must exist before ShowClientDescription, which skips a null pane and would leave
    // the status bar empty.
    m_pane = new QLabel(m_ui->statusBar);
    m_ui->statusBar->addWidget(m_pane, 1);

    // Both template combos are filled before ToControls, because SelectPosition drops a position
    // that lies beyond the current entries.
    FillComboFiles(m_ui->labelTemplateCombo, SessionOptions().GetLabelTemplateDir());
    FillComboFiles(m_ui->docTemplateCombo, SessionOptions().GetDocTemplateDir());
    ShowClientDescription();

    for (QSpinBox* spin : {m_ui->docCountSpin, m_ui->labelCountSpin}) {
        // The range must be set before ToControls: a stored count of 25 is then clamped to 10, and
        // FromControls reads back 10.
        spin->setRange(0, kMaxCopies);
        spin->setValue(1);
    }
    ToControls();
    m_ui->dirTagsButton->setIcon(gui::TarnelIcon(820));
    // This call saves the controls' content under the remembered policy and then reloads it, so
    // ToControls has to come first. If the remembered policy is no longer listed, the id becomes
    // -1 here.
    OnPolicyChange();
    // OnPolicyChange shows a page only when a policy is selected; this covers the case of none.
    if (m_data.m_iP12File == 0)
        ShowP12Page();
    else
        ShowKeyCertPage();
}

void CDlgReqKeyCert::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CDlgReqKeyCert::ShowClientDescription()
{
    // Without a client the dialog describes a batch, using a fixed resource text and no second
    // line.
    if (m_client) {
        m_client->GetDescription(m_data.m_strClientDesc, m_data.m_strClientDesc2);
    } else {
        m_data.m_strClientDesc = GetResString(IDS_KEYCERT_BATCH_DESCRIPTION);
        m_data.m_strClientDesc2.clear();
    }
    if (m_pane)
        m_pane->setText(m_data.m_strClientDesc);
    m_data.m_strStatus = m_data.m_strClientDesc;
}

void CDlgReqKeyCert::ToControls()
{
    const DATA& d = m_data;
    int policy = -1;
    // An empty name must be skipped, as startsWith is true for an empty string and would pick the
    // first entry. Otherwise the first match ends the loop.
    if (!d.m_strCbxCertPolicy.isEmpty())
        for (int i = 0; i < m_ui->policyCombo->count() && policy < 0; ++i)
            if (m_ui->policyCombo->itemText(i).startsWith(d.m_strCbxCertPolicy))
                policy = i;
    m_ui->policyCombo->setCurrentIndex(policy);
    m_ui->p12Radio->setChecked(d.m_iP12File == 0);
    m_ui->separateRadio->setChecked(d.m_iP12File == 1);
    m_ui->createDirCheck->setChecked(d.m_bBtnCreateDir == 1);
    m_ui->dirEdit->setText(d.m_strEdDirName);
    m_ui->docCheck->setChecked(d.m_bBtnDoc == 1);
    SelectPosition(m_ui->docTemplateCombo, d.m_iCbxTemplDoc);
    m_ui->docCountSpin->setValue(d.m_iEdDocCount);
    m_ui->docSaveCheck->setChecked(d.m_bBtnDocSave == 1);
    m_ui->labelCheck->setChecked(d.m_bBtnLabel == 1);
    SelectPosition(m_ui->labelTemplateCombo, d.m_iCbxTemplLabel);
    m_ui->labelCountSpin->setValue(d.m_iEdLabelCount);
    m_ui->labelSaveCheck->setChecked(d.m_bBtnLabelSave == 1);
    // toggled fires only when a check box changes state, so the enabled state is refreshed here
    // even if no box changed.
    UpdateDependents();
}

// Copies the controls to m_data and reports whether they are acceptable. All fields are updated
// even when it returns false. With validation messages off, a missing policy is the sole reason to
// fail.
bool CDlgReqKeyCert::FromControls()
{
    DATA& d = m_data;
    d.m_strCbxCertPolicy = m_ui->policyCombo->currentIndex() < 0 ? QString() : m_ui->policyCombo->currentText();
    // Holds the combo position for now and is replaced by the policy id below. An entry at
    // position 2 with item data 41 gives 2 here and 41 at the end.
    d.m_iCbxCertPolicy = m_ui->policyCombo->currentIndex();
    d.m_iP12File = m_ui->separateRadio->isChecked() ? 1 : 0;
    d.m_bBtnCreateDir = m_ui->createDirCheck->isChecked() ? 1 : 0;
    d.m_strEdDirName = m_ui->dirEdit->text();
    d.m_bBtnDoc = m_ui->docCheck->isChecked() ? 1 : 0;
    d.m_strCbxTemplDoc = m_ui->docTemplateCombo->currentText();
    d.m_iCbxTemplDoc = m_ui->docTemplateCombo->currentIndex();
    d.m_iEdDocCount = m_ui->docCountSpin->value();
    d.m_bBtnDocSave = m_ui->docSaveCheck->isChecked() ? 1 : 0;
    d.m_bBtnLabel = m_ui->labelCheck->isChecked() ? 1 : 0;
    d.m_strCbxTemplLabel = m_ui->labelTemplateCombo->currentText();
    d.m_iCbxTemplLabel = m_ui->labelTemplateCombo->currentIndex();
    d.m_iEdLabelCount = m_ui->labelCountSpin->value();
    d.m_bBtnLabelSave = m_ui->labelSaveCheck->isChecked() ? 1 : 0;

    const bool show = GetShowValidationMessages();
    if (d.m_iCbxCertPolicy < 0) {
        d.m_iCbxCertPolicy = -1;
        if (show) {
            AfxMessageBox(IDS_KEYCERT_NO_POLICY, MB_OK | MB_ICONERROR);
            m_ui->policyCombo->setFocus();
        }
        return false;
    }
    d.m_iCbxCertPolicy = m_ui->policyCombo->itemData(d.m_iCbxCertPolicy).toInt();
    if (!show)
        return true;
    if (d.m_bBtnCreateDir == 1 && d.m_strEdDirName.isEmpty()) {
        AfxMessageBox(IDS_KEYCERT_NO_SUBFOLDER, MB_OK | MB_ICONERROR);
        m_ui->dirEdit->setFocus();
        return false;
    }
    return true;
}

// Fields of an unchecked option are disabled, not cleared. FromControls still reads them, so their
// values are saved and return when the option is checked again.
void CDlgReqKeyCert::UpdateDependents()
{
    const bool dir = m_ui->createDirCheck->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->dirLabel), static_cast<QWidget*>(m_ui->dirEdit),
                       static_cast<QWidget*>(m_ui->dirTagsButton)})
        w->setEnabled(dir);
    const bool doc = m_ui->docCheck->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->docTemplateCombo), static_cast<QWidget*>(m_ui->docCountSpin),
                       static_cast<QWidget*>(m_ui->docSaveCheck), static_cast<QWidget*>(m_ui->docTemplateLabel),
                       static_cast<QWidget*>(m_ui->docCountLabel)})
        w->setEnabled(doc);
    const bool label = m_ui->labelCheck->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->labelTemplateCombo), static_cast<QWidget*>(m_ui->labelCountSpin),
                       static_cast<QWidget*>(m_ui->labelSaveCheck), static_cast<QWidget*>(m_ui->labelTemplateLabel),
                       static_cast<QWidget*>(m_ui->labelCountLabel)})
        w->setEnabled(label);
}

void CDlgReqKeyCert::OnPolicyChange()
{
    // A nested call would see the old and new policy half swapped, so it returns at once.
    if (m_busy)
        return;
    m_busy = true;
    const QString oldName = m_data.m_strCbxCertPolicy;
    const int oldId = m_data.m_iCbxCertPolicy;
    const bool show = GetShowValidationMessages();
    // Messages are turned off so that an unfinished form does not block switching; the previous
    // setting is restored right after.
    SetShowValidationMessages(false);
    FromControls();
    SetShowValidationMessages(show);
    const QString newName = m_data.m_strCbxCertPolicy;
    const int newId = m_data.m_iCbxCertPolicy;
    // The controls still show the old policy's values, while FromControls has already taken the
    // new id. Going from policy 7 to 9, the id is set back to 7 so the values are saved under "7";
    // then it becomes 9 and the block "9" is loaded.
    m_data.m_strCbxCertPolicy = oldName;
    m_data.m_iCbxCertPolicy = oldId;
    if (oldId != -1)
        SaveSettings(false);
    m_data.m_strCbxCertPolicy = newName;
    m_data.m_iCbxCertPolicy = newId;
    // Without a new policy nothing is loaded, and the values on screen stay as they are.
    if (newId != -1) {
        LoadPolicySettings();
        if (m_data.m_iP12File == 0)
            ShowP12Page();
        else
            ShowKeyCertPage();
        ToControls();
    }
    m_busy = false;
}

void CDlgReqKeyCert::ShowP12Page()
{
    if (!m_p12 || !m_keyCert)
        return;
    m_keyCert->hide();
    m_p12->show();
}

void CDlgReqKeyCert::ShowKeyCertPage()
{
    if (!m_p12 || !m_keyCert)
        return;
    m_p12->hide();
    m_keyCert->show();
}

void CDlgReqKeyCert::OnDirNameTags()
{
    options::CTagDlg tags(IDS_P10_TAGS_DIR, kTagMode, m_ui->dirEdit->text(), -1, this);
    // Client tags are loaded only when there is a document and a positive profile id.
    if (GetDoc() && m_profileId > 0)
        options::LoadClientTags(*GetDoc(), m_profileId);
    if (tags.DoModal() == IDOK)
        m_ui->dirEdit->setText(tags.GetText());
}

void CDlgReqKeyCert::OnNext()
{
    SetShowValidationMessages(true);
    // The order matters: SaveSettings needs the policy id that FromControls has just set. If
    // either step fails the dialog stays open, though values stored before the page's refusal
    // remain in the registry.
    if (FromControls() && SaveSettings(true))
        done(kNext);
}

// Leaves the current entries in m_data but does not call SaveSettings. The result of FromControls
// is ignored, so going back works without a policy.
void CDlgReqKeyCert::OnBack()
{
    SetShowValidationMessages(false);
    FromControls();
    done(kBack);
}

void CDlgReqKeyCert::reject()
{
    // A dialog that was not fully set up closes without reading or saving, so half-filled controls
    // do not overwrite stored values.
    if (!IsInitialized()) {
        CRovDialog::done(IDCANCEL);
        return;
    }
    SetShowValidationMessages(false);
    FromControls();
    // Cancel also remembers the entries, without validation. If no policy is selected, just the
    // empty choice is stored.
    SaveSettings(false);
    done(IDCANCEL);
}

void CDlgReqKeyCert::done(int result)
{
    // Qt's own rejection code is turned into IDCANCEL, so a cancel has one result for the caller;
    // kNext, kBack and other codes pass through unchanged.
    CRovDialog::done(result == QDialog::Rejected ? IDCANCEL : result);
}

} // namespace requests
