/*
 * Runs the page that picks a certificate policy, the input file and the output settings. The
 * settings live in m_data: they are loaded from the registry, shown by ToControls, read back by
 * FromControls and stored by SaveSettings, with the output settings kept per policy under a subkey
 * named by the policy id. FillDialog has to fill the lists before the controls are read.
 * OnPolicyChange swaps the per-policy settings and fetches m_format, which decides how a request
 * file is read. The page ends through done with kNext, kBack or IDCANCEL.
 */
#include "requests/DlgReqP10Main.h"

#include "ui_DlgReqP10Main.h"

#include "requests/ReqP10Content.h"

#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/FileHelpers.h"
#include "gui/ListFillers.h"
#include "gui/Seams.h"
#include "gui/StatusBar.h"
#include "options/TagDlg.h"
#include "remote/BrixFunctions.h"
#include "remote/UlvClient.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>

namespace requests {

namespace {

constexpr char16_t kSettingsKey[] = u"Software\\Halvor\\Tarnel\\DATA\\CDlgReqP10Main";
constexpr int kTagKind = 3;
constexpr uint32_t kStringRoom = 2048 * 2;

void UseSettingsKey(CRegistry& reg)
{
    reg.SetBasePath(QString::fromUtf16(kSettingsKey));
}

// The per-policy members by their value names.
template <class Visit>
void PolicyMembers(CDlgReqP10Main::DATA& d, Visit&& visit)
{
    // The value names are the storage format: Reader and Writer both go through this list, so a
    // renamed entry loses its saved value. Strings use the two-argument call and numbers the
    // three-argument one, whose last value is the default for a missing entry, such as -1 for no
    // template.
    visit(u"m_bBtnCreateDir", d.m_bBtnCreateDir, 0);
    visit(u"m_strEdDirName", d.m_strEdDirName);
    visit(u"m_strEdCertName", d.m_strEdCertName);
    visit(u"m_bBtnSaveDer", d.m_bBtnSaveDer, 0);
    visit(u"m_strEdSaveDerExt", d.m_strEdSaveDerExt);
    visit(u"m_bBtnSavePem", d.m_bBtnSavePem, 0);
    visit(u"m_strEdSavePemExt", d.m_strEdSavePemExt);
    visit(u"m_bBtnLabel", d.m_bBtnLabel, 0);
    visit(u"m_strCbxTemplLabel", d.m_strCbxTemplLabel);
    visit(u"m_iCbxTemplLabel", d.m_iCbxTemplLabel, -1);
    visit(u"m_iEdLabelCount", d.m_iEdLabelCount, 1);
    visit(u"m_bBtnLabelSave", d.m_bBtnLabelSave, 0);
    visit(u"m_bBtnDoc", d.m_bBtnDoc, 0);
    visit(u"m_strCbxTemplDoc", d.m_strCbxTemplDoc);
    visit(u"m_iCbxTemplDoc", d.m_iCbxTemplDoc, -1);
    visit(u"m_iEdDocCount", d.m_iEdDocCount, 1);
    visit(u"m_bBtnDocSave", d.m_bBtnDocSave, 0);
}

// Fills the members from one subkey. Numbers are stored as unsigned DWORDs, so a default of -1
// goes in as 4294967295 and the cast back makes it -1 again; a missing string reads as empty.
struct Reader {
    CRegistry& reg;
    QString subkey;
    void operator()(const char16_t* name, QString& value) { value = reg.ReadString(subkey, name, QString(), kStringRoom); }
    void operator()(const char16_t* name, int32_t& value, int32_t def)
    {
        value = static_cast<int32_t>(reg.ReadDword(subkey, name, static_cast<uint32_t>(def)));
    }
};

struct Writer {
    CRegistry& reg;
    QString subkey;
    void operator()(const char16_t* name, QString& value) { reg.WriteString(subkey, name, value); }
    void operator()(const char16_t* name, int32_t& value, int32_t) { reg.WriteDword(subkey, name, static_cast<uint32_t>(value)); }
};

// The entry whose text begins with the saved text; none for an empty text.
void SelectByText(QComboBox* combo, const QString& text)
{
    // An empty text has to be caught first, because startsWith is true for an empty string and
    // entry 0 would be picked. Otherwise the first match in list order wins and case counts: with
    // the saved text Form and the entries Form A4 and Form, in that order, Form A4 is chosen.
    if (text.isEmpty()) {
        combo->setCurrentIndex(-1);
        return;
    }
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(text)) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(-1);
}

void RunTagEditor(uint32_t title, QLineEdit* edit, QWidget* parent)
{
    options::CTagDlg tags(title, kTagKind, edit->text(), -1, parent);
    if (tags.DoModal() == IDOK)
        edit->setText(tags.GetText());
}

} // namespace

CDlgReqP10Main::CDlgReqP10Main(bool fromRequest, CUlvClient* client, int32_t clientProfileId, CRovDoc* doc,
                               bool hideBack, bool batch, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqP10Main")), m_ui(std::make_unique<Ui::DlgReqP10Main>()),
      m_fromRequest(fromRequest), m_client(client), m_clientProfileId(clientProfileId), m_hideBack(hideBack),
      m_batch(batch)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgReqP10Main"));
    SetIconId(735);
    m_status = new NewGui_StatusBar(this);
    m_status->setObjectName(QStringLiteral("statusBar"));
    m_status->setProperty("ctrlId", 59393);
    m_ui->mainLayout->addWidget(m_status, 5, 0, 1, 2);
    m_status->SetIndicators({0});
    m_ui->fileEdit->installEventFilter(this);
    for (QCheckBox* box : {m_ui->dirCheck, m_ui->derCheck, m_ui->pemCheck, m_ui->docCheck, m_ui->labelCheck})
        connect(box, &QCheckBox::toggled, this, &CDlgReqP10Main::UpdateDependents);
    // activated is emitted only for a choice by the user. The setCurrentIndex calls in ToControls
    // therefore do not lead back into OnPolicyChange, which itself calls ToControls.
    connect(m_ui->policyCombo, &QComboBox::activated, this, &CDlgReqP10Main::OnPolicyChange);
    connect(m_ui->browseButton, &QToolButton::clicked, this, &CDlgReqP10Main::OnBrowse);
    connect(m_ui->dirTagsButton, &QToolButton::clicked, this,
            [this] { RunTagEditor(IDS_P10_TAGS_DIR, m_ui->dirEdit, this); });
    connect(m_ui->certTagsButton, &QToolButton::clicked, this,
            [this] { RunTagEditor(IDS_P10_TAGS_CERT, m_ui->certNameEdit, this); });
    connect(m_ui->fileEdit, &QLineEdit::editingFinished, this, &CDlgReqP10Main::TakeTypedPath);
    // While its list of suggestions is shown the completer keeps the edit's
    // focus-out (and so editingFinished) to itself: a focus moved on past
    // the list takes the typed path too, and closes the list.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old != m_ui->fileEdit || !now || now == m_ui->fileEdit)
            return;
        if (QCompleter* completer = m_ui->fileEdit->completer())
            completer->popup()->hide();
        TakeTypedPath();
    });
    connect(m_ui->nextButton, &QPushButton::clicked, this, &CDlgReqP10Main::OnNext);
    connect(m_ui->backButton, &QPushButton::clicked, this, &CDlgReqP10Main::OnBack);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgReqP10Main::reject);
    // Only m_data is filled here; the controls get it in FillDialog, once the policy and template
    // lists exist for the selections to match.
    LoadSettings();
}

CDlgReqP10Main::~CDlgReqP10Main()
{
    // The focus moves on while the controls go: the form is gone by then.
    disconnect(qApp, nullptr, this, nullptr);
}

void CDlgReqP10Main::LoadSettings()
{
    CRegistry reg;
    UseSettingsKey(reg);
    m_data.m_strCbxCertPolicy = reg.ReadString(QString(), u"m_strCbxCertPolicy", QString(), kStringRoom);
    m_data.m_iCbxCertPolicy = static_cast<int32_t>(reg.ReadDword(QString(), u"m_iCbxCertPolicy", uint32_t(-1)));
    m_data.m_iInputKind = 0;
    m_data.m_strClientDescription.clear();
    m_data.m_strClientDescription2.clear();
    m_data.m_strClientDescriptionCopy.clear();
    LoadPolicySettings();
}

// Id 7 reads the values below subkey 7. A policy with nothing saved gets the defaults given in
// PolicyMembers, and so does -1, for which SaveSettings writes no such values.
void CDlgReqP10Main::LoadPolicySettings()
{
    CRegistry reg;
    UseSettingsKey(reg);
    PolicyMembers(m_data, Reader{reg, QString::number(m_data.m_iCbxCertPolicy)});
}

// The policy's name and id go under the base key, the rest under the id's subkey. The id in m_data
// decides where the members land, so callers must first set it to the policy that the values
// belong to.
void CDlgReqP10Main::SaveSettings()
{
    CRegistry reg;
    UseSettingsKey(reg);
    reg.WriteString(QString(), u"m_strCbxCertPolicy", m_data.m_strCbxCertPolicy);
    reg.WriteDword(QString(), u"m_iCbxCertPolicy", static_cast<uint32_t>(m_data.m_iCbxCertPolicy));
    if (m_data.m_iCbxCertPolicy != -1)
        PolicyMembers(m_data, Writer{reg, QString::number(m_data.m_iCbxCertPolicy)});
}

void CDlgReqP10Main::FillDialog()
{
    m_format = kFormatUnknown;
    m_ui->backButton->setVisible(!m_hideBack);
    if (m_batch) {
        setWindowTitle(GetResString(IDS_P10_TITLE_BATCH));
        m_ui->inputGroup->hide();
    } else if (m_fromRequest) {
        m_ui->inputGroup->setTitle(GetResString(IDS_P10_GROUP_REQUEST));
        setWindowTitle(GetResString(IDS_P10_TITLE_REQUEST));
    } else {
        m_ui->inputGroup->setTitle(GetResString(IDS_P10_GROUP_KEY));
        setWindowTitle(GetResString(IDS_P10_TITLE_KEY));
    }

    CDynBuff policies;
    int32_t count = 0;
    int result = -1;
    if (CRovDoc* doc = GetDoc()) {
        const BrixHandles h = doc->GetHandles();
        result = brix_AccountCertPolicyList(h.connection, h.userContext, h.sessionContext, doc->GetOperID(),
                                            m_clientProfileId, 1, 0,
                                            reinterpret_cast<char16_t**>(policies.GetDataRef()), &count);
    }
    if (result == 0)
        FillComboList(m_ui->policyCombo, ListTextView(policies), count, false, -1);
    // An empty list is treated like an error, as is a missing document, which leaves result at -1.
    // The page cannot work without a policy: settings, format and checks all hang on the chosen
    // one.
    if (result != 0 || m_ui->policyCombo->count() == 0) {
        AfxMessageBox(GetResString(IDS_P10_NO_POLICIES), MB_OK | MB_ICONERROR);
        ThrowGUIException();
    }

    const CRovOption& options = SessionOptions();
    FillComboFiles(m_ui->labelCombo, options.GetLabelTemplateDir());
    FillComboFiles(m_ui->docCombo, options.GetDocTemplateDir());
    if (m_client) {
        m_client->GetDescription(m_data.m_strClientDescription, m_data.m_strClientDescription2);
        m_data.m_strClientDescriptionCopy = m_data.m_strClientDescription;
        m_status->SetPaneText(0, m_data.m_strClientDescription);
    }
    m_ui->fileEdit->SetAutoComplete(0x1 | 0x10000000 | 0x40000000 | 0x40);
    // The order matters. OnPolicyChange reads the controls back into m_data, so ToControls must
    // have filled them first or blanks would replace the loaded settings; ShowInputFile picks the
    // request reader by m_format, which OnPolicyChange fetches.
    ToControls();
    OnPolicyChange();
    ShowInputFile();
}

void CDlgReqP10Main::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Fields are only greyed out. Their contents stay and FromControls still reads them, so text under
// an unticked box is saved and comes back with the next load.
void CDlgReqP10Main::UpdateDependents()
{
    const bool dir = m_ui->dirCheck->isChecked();
    m_ui->dirLabel->setEnabled(dir);
    m_ui->dirEdit->setEnabled(dir);
    m_ui->dirTagsButton->setEnabled(dir);
    m_ui->derExtEdit->setEnabled(m_ui->derCheck->isChecked());
    m_ui->pemExtEdit->setEnabled(m_ui->pemCheck->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->docCombo, m_ui->docCountSpin, m_ui->docKeepCheck})
        w->setEnabled(m_ui->docCheck->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->labelCombo, m_ui->labelCountSpin, m_ui->labelKeepCheck})
        w->setEnabled(m_ui->labelCheck->isChecked());
}

void CDlgReqP10Main::ToControls()
{
    const DATA& d = m_data;
    const int policy = m_ui->policyCombo->findData(d.m_iCbxCertPolicy);
    if (policy >= 0)
        m_ui->policyCombo->setCurrentIndex(policy);
    else
        SelectByText(m_ui->policyCombo, d.m_strCbxCertPolicy);
    // A saved policy no longer offered gives way to the first one.
    if (m_ui->policyCombo->currentIndex() < 0 && m_ui->policyCombo->count() > 0)
        m_ui->policyCombo->setCurrentIndex(0);
    m_ui->fileEdit->SetPath(d.m_strEdFileName);
    m_ui->dirCheck->setChecked(d.m_bBtnCreateDir == 1);
    m_ui->dirEdit->setText(d.m_strEdDirName);
    m_ui->certNameEdit->setText(d.m_strEdCertName);
    m_ui->derCheck->setChecked(d.m_bBtnSaveDer == 1);
    m_ui->derExtEdit->setText(d.m_strEdSaveDerExt);
    m_ui->pemCheck->setChecked(d.m_bBtnSavePem == 1);
    m_ui->pemExtEdit->setText(d.m_strEdSavePemExt);
    m_ui->labelCheck->setChecked(d.m_bBtnLabel == 1);
    // Templates are found again by text, not by the saved index, since the index shifts when files
    // are added to or removed from the directory.
    SelectByText(m_ui->labelCombo, d.m_strCbxTemplLabel);
    m_ui->labelCountSpin->setValue(d.m_iEdLabelCount);
    m_ui->labelKeepCheck->setChecked(d.m_bBtnLabelSave == 1);
    m_ui->docCheck->setChecked(d.m_bBtnDoc == 1);
    SelectByText(m_ui->docCombo, d.m_strCbxTemplDoc);
    m_ui->docCountSpin->setValue(d.m_iEdDocCount);
    m_ui->docKeepCheck->setChecked(d.m_bBtnDocSave == 1);
    // setChecked emits toggled only when the state changes. A box that keeps its state would leave
    // its fields as they were, so the update is called outright.
    UpdateDependents();
}

// The constant false lets a check end with return Refuse(...). With messages turned off it neither
// shows a box nor moves the focus, which is how OnBack, reject and OnPolicyChange read the form
// quietly.
bool CDlgReqP10Main::Refuse(uint32_t message, QWidget* field)
{
    if (GetShowValidationMessages()) {
        AfxMessageBox(GetResString(message), MB_OK | MB_ICONERROR);
        field->setFocus();
    }
    return false;
}

// Copies the controls into m_data first and checks afterwards, so a false result still leaves
// m_data updated. With checked false the one condition is a selected policy; with true the input
// file and output fields are tested in turn, and the first failure ends it.
bool CDlgReqP10Main::FromControls(bool checked)
{
    DATA& d = m_data;
    d.m_strCbxCertPolicy = m_ui->policyCombo->currentText();
    // A path still being typed has to be taken before GetPathName is asked. For a key file this
    // also refreshes m_iInputKind through ShowInputFile, and KeyFileGivesKey gets that value
    // below.
    TakeTypedPath();
    d.m_strEdFileName = m_ui->fileEdit->GetPathName();
    d.m_bBtnCreateDir = m_ui->dirCheck->isChecked() ? 1 : 0;
    d.m_strEdDirName = m_ui->dirEdit->text();
    d.m_strEdCertName = m_ui->certNameEdit->text();
    d.m_bBtnSaveDer = m_ui->derCheck->isChecked() ? 1 : 0;
    d.m_strEdSaveDerExt = m_ui->derExtEdit->text();
    d.m_bBtnSavePem = m_ui->pemCheck->isChecked() ? 1 : 0;
    d.m_strEdSavePemExt = m_ui->pemExtEdit->text();
    d.m_bBtnLabel = m_ui->labelCheck->isChecked() ? 1 : 0;
    d.m_strCbxTemplLabel = m_ui->labelCombo->currentText();
    d.m_iCbxTemplLabel = m_ui->labelCombo->currentIndex();
    d.m_iEdLabelCount = m_ui->labelCountSpin->value();
    d.m_bBtnLabelSave = m_ui->labelKeepCheck->isChecked() ? 1 : 0;
    d.m_bBtnDoc = m_ui->docCheck->isChecked() ? 1 : 0;
    d.m_strCbxTemplDoc = m_ui->docCombo->currentText();
    d.m_iCbxTemplDoc = m_ui->docCombo->currentIndex();
    d.m_iEdDocCount = m_ui->docCountSpin->value();
    d.m_bBtnDocSave = m_ui->docKeepCheck->isChecked() ? 1 : 0;

    if (m_ui->policyCombo->currentIndex() < 0)
        return Refuse(IDS_P10_NO_POLICY, m_ui->policyCombo);
    d.m_iCbxCertPolicy = m_ui->policyCombo->currentData().toInt();
    if (!checked)
        return true;

    if (!m_batch) {
        const QString& path = d.m_strEdFileName;
        if (path.isEmpty()) {
            if (!m_fromRequest)
                return Refuse(IDS_P10_NO_KEY_FILE, m_ui->fileEdit);
            if (m_format == kFormatX509)
                return Refuse(IDS_P10_NO_REQUEST_FILE, m_ui->fileEdit);
            if (m_format == kFormatCv)
                return Refuse(IDS_P10_NO_CV_FILE, m_ui->fileEdit);
        } else if (m_fromRequest) {
            // Printing serves as the test here: a file that gives no text is refused. The text
            // itself is dropped, since ShowInputFile is what puts it on view.
            if (m_format == kFormatX509 && !PrintRequestFile(path, false, nullptr))
                return Refuse(IDS_P10_BAD_REQUEST_FILE, m_ui->fileEdit);
            if (m_format == kFormatCv && !PrintRequestFile(path, true, nullptr))
                return Refuse(IDS_P10_BAD_CV_FILE, m_ui->fileEdit);
        } else if (!KeyFileGivesKey(path, d.m_iInputKind, m_format)) {
            return Refuse(IDS_P10_BAD_KEY_FILE, m_ui->fileEdit);
        }
    }
    if (d.m_bBtnCreateDir && d.m_strEdDirName.isEmpty())
        return Refuse(IDS_P10_NO_DIR_NAME, m_ui->dirEdit);
    if (d.m_strEdCertName.isEmpty())
        return Refuse(IDS_P10_NO_CERT_NAME, m_ui->certNameEdit);
    if (d.m_bBtnSaveDer && d.m_strEdSaveDerExt.isEmpty())
        return Refuse(IDS_P10_NO_DER_EXT, m_ui->derExtEdit);
    if (d.m_bBtnSavePem && d.m_strEdSavePemExt.isEmpty())
        return Refuse(IDS_P10_NO_PEM_EXT, m_ui->pemExtEdit);
    if (!d.m_bBtnSaveDer && !d.m_bBtnSavePem)
        return Refuse(IDS_P10_NO_SAVE_FORMAT, m_ui->derCheck);
    return true;
}

// Runs after each choice by the user and once from FillDialog. At the start m_data still names the
// policy shown before, which tells whether settings have to be swapped; picking the same policy
// again only fetches its format.
void CDlgReqP10Main::OnPolicyChange()
{
    const int32_t previous = m_data.m_iCbxCertPolicy;
    const QString previousName = m_data.m_strCbxCertPolicy;
    const bool show = GetShowValidationMessages();
    SetShowValidationMessages(false);
    // This overwrites the policy id and name in m_data, hence the copies taken above. Messages are
    // off because half-filled fields are normal at this point, and the earlier setting is put back
    // for later checks.
    FromControls(false);
    SetShowValidationMessages(show);
    const int32_t next = m_ui->policyCombo->currentIndex() < 0 ? -1 : m_ui->policyCombo->currentData().toInt();
    const QString nextName = m_ui->policyCombo->currentText();
    // What was shown belongs to the policy shown before.
    if (previous != -1 && previous != next) {
        // Going from policy 5 to 9, FromControls has already set the id to 9 while the other
        // fields still hold the values of 5. The id goes back to 5 for the save, then to 9 for the
        // load; otherwise the fields of 5 would be stored under 9.
        m_data.m_iCbxCertPolicy = previous;
        m_data.m_strCbxCertPolicy = previousName;
        SaveSettings();
    }
    m_data.m_iCbxCertPolicy = next;
    m_data.m_strCbxCertPolicy = nextName;
    if (next == -1)
        return;
    if (previous != next) {
        const QString path = m_data.m_strEdFileName;
        LoadPolicySettings();
        m_data.m_strEdFileName = path;
        ToControls();
    }
    int32_t format = 0;
    int result = -1;
    if (CRovDoc* doc = GetDoc()) {
        const BrixHandles h = doc->GetHandles();
        result = brix_GetCertPolicyFormat(h.connection, h.userContext, h.sessionContext, next, &format);
    }
    if (result == 0)
        m_format = format;
    else
        AfxMessageBox(GetResString(IDS_P10_FORMAT_FAILED), MB_OK);
}

void CDlgReqP10Main::OnBrowse()
{
    QString title, descriptions, patterns;
    if (!m_fromRequest) {
        title = GetResString(IDS_P10_PICK_KEY);
        descriptions = GetResString(IDS_P10_FILE_FILTER);
        patterns = GetResString(IDS_P10_OPEN_PATTERNS);
    } else if (m_format == kFormatX509) {
        title = GetResString(IDS_P10_PICK_REQUEST);
        descriptions = GetResString(IDS_P10_FILE_FILTER);
        patterns = GetResString(IDS_P10_OPEN_PATTERNS);
    } else if (m_format == kFormatCv) {
        title = GetResString(IDS_P10_PICK_REQUEST);
        descriptions = GetResString(IDS_CVC_REQUEST_FILTERS);
        patterns = GetResString(IDS_CVC_REQUEST_PATTERNS);
    } else {
        return;
    }
    const COpenDlg filter(true, title, descriptions, patterns, QString(), 1);
    const auto path = PickOpenFile(this, title, QString(), filter.GetFilter());
    if (!path)
        return;
    m_ui->fileEdit->SetPath(*path);
    ShowInputFile();
}

void CDlgReqP10Main::TakeTypedPath()
{
    // The edit shows the path shortened; only a typed text is a new path.
    if (!m_ui->fileEdit->isModified())
        return;
    m_ui->fileEdit->SetPath(m_ui->fileEdit->text());
    ShowInputFile();
}

void CDlgReqP10Main::ShowInputFile()
{
    // Clearing comes before the early exit, so an emptied path does not leave the former file's
    // content on view.
    m_ui->contentTree->clear();
    const QString path = m_ui->fileEdit->GetPathName();
    if (path.isEmpty() || m_batch)
        return;
    if (!m_fromRequest) {
        const KeyFile file = ReadKeyFile(path);
        m_data.m_iInputKind = file.kind;
        FillTreeFromText(m_ui->contentTree, file.text);
        return;
    }
    const bool cv = m_format == kFormatCv;
    // When printing fails the code is shown twice, signed and as 32-bit hex: -5 appears as res =
    // -5 [0xFFFFFFFB]. It takes the place of the client description in pane 0.
    int result = 0;
    if (const auto text = PrintRequestFile(path, cv, &result))
        FillTreeFromText(m_ui->contentTree, *text);
    else
        m_status->SetPaneText(0, QStringLiteral("%1 res = %2 [0x%3]")
                                     .arg(cv ? QStringLiteral("cvcreq_new_file") : QStringLiteral("p10req_new_file"))
                                     .arg(result)
                                     .arg(QString::number(uint32_t(result), 16).toUpper()));
}

void CDlgReqP10Main::OnNext()
{
    SetShowValidationMessages(true);
    if (!FromControls(true))
        return;
    SaveSettings();
    done(kNext);
}

void CDlgReqP10Main::OnBack()
{
    // Going back keeps the typed values in m_data but does not write them to the registry, and
    // incomplete fields do not hold the user up, because the result of FromControls is ignored.
    SetShowValidationMessages(false);
    FromControls(false);
    done(kBack);
}

void CDlgReqP10Main::reject()
{
    SetShowValidationMessages(false);
    // Before the dialog is filled the controls are blank, and reading them would replace the
    // loaded settings; IsInitialized keeps that from happening. Values are saved on Cancel without
    // the full checks, so a half-done form returns next time.
    if (IsInitialized() && FromControls(false))
        SaveSettings();
    done(IDCANCEL);
}

bool CDlgReqP10Main::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the input edit takes the path and does not advance.
    if (watched == m_ui->fileEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The key press is swallowed, so the edit does not emit editingFinished for it and
            // Enter does not reach the default button; the path must be taken here.
            TakeTypedPath();
            return true;
        }
    }
    return CRovDialog::eventFilter(watched, event);
}

} // namespace requests
