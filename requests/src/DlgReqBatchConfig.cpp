/*
 * Runs the dialog that sets up a batch request run from a file: the batch file, the record range,
 * the account mode and five register files. Loading a file through the reader unlocks the check
 * and the range, and only a passed ValidateBatch unlocks the start button; a change of the path
 * text takes this back until the file is read again. FromControls copies the widgets into m_data,
 * and the back, start and cancel buttons each run it before done() ends the dialog.
 */
#include "requests/DlgReqBatchConfig.h"

#include "ui_DlgReqBatchConfig.h"

#include "BatchRegisters.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/StatusText.h"
#include "gui/FileHelpers.h"
#include "gui/Icons.h"
#include "resources/string_ids.h"

#include <QCompleter>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>

namespace requests {

void CompletePathsFromFileSystem(QLineEdit* edit)
{
    // The model and the completer are children of the edit, so they go away with it.
    auto* model = new QFileSystemModel(edit);
    model->setRootPath(QString());
    auto* completer = new QCompleter(model, edit);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    edit->setCompleter(completer);
}

// A null reader is accepted; ReadBatchFile and ValidateBatch test for it and stop. The builders
// are raw pointers that ValidateBatch passes on later, so they must live as long as the dialog can
// run a check.
CDlgReqBatchConfig::CDlgReqBatchConfig(bool headerless, int clientProfileId,
                                       const std::vector<vocabulary::IdReqInterface*>& builders, CRovDoc* doc,
                                       QWidget* parent, std::unique_ptr<IBatchFileReader> reader)
    : CRovDialog(doc, parent, QStringLiteral("CDlgReqBatchConfig")),
      m_ui(std::make_unique<Ui::DlgReqBatchConfig>()),
      m_headerless(headerless),
      m_profileId(clientProfileId),
      m_builders(builders)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgReqBatchConfig"));
    SetIconId(735);
    m_data.m_reader = std::move(reader);
    // The position is the register index: the browse buttons, kRegisterTitles, kRegisterMissing,
    // the default names and m_registers are all read with the same i, so their orders must match.
    m_registerEdits = {m_ui->operationsEdit, m_ui->errorsEdit, m_ui->correctEdit, m_ui->wrongEdit, m_ui->reportEdit};
    const QToolButton* browse[kRegisterCount] = {m_ui->operationsButton, m_ui->errorsButton, m_ui->correctButton,
                                                 m_ui->wrongButton, m_ui->reportButton};
    for (int i = 0; i < kRegisterCount; ++i)
        connect(browse[i], &QToolButton::clicked, this, [this, i] { OnBrowseRegister(i); });
    connect(m_ui->fileButton, &QToolButton::clicked, this, [this] { OnBrowseBatchFile(); });
    connect(m_ui->fileEdit, &QLineEdit::textChanged, this, [this] { OnBatchPathChanged(); });
    m_ui->fileEdit->installEventFilter(this);
    for (QLineEdit* e : m_registerEdits)
        e->installEventFilter(this);
    connect(m_ui->validateButton, &QPushButton::clicked, this, [this] { ValidateBatch(); });
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_ui->bothRadio), static_cast<QAbstractButton*>(m_ui->newOnlyRadio),
                               static_cast<QAbstractButton*>(m_ui->existingOnlyRadio),
                               static_cast<QAbstractButton*>(m_ui->firstCheck), static_cast<QAbstractButton*>(m_ui->lastCheck)})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateLinks(); });
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] {
        SetShowValidationMessages(false);
        FromControls();
        done(kBack);
    });
    connect(m_ui->startButton, &QPushButton::clicked, this, [this] {
        SetShowValidationMessages(true);
        if (FromControls())
            done(kStart);
    });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

CDlgReqBatchConfig::~CDlgReqBatchConfig() = default;

void CDlgReqBatchConfig::FillDialog()
{
    m_start = QDateTime::currentDateTime();
    auto* pane = new QLabel(GetResString(IDS_BATCH_CONFIG_STATUS), m_ui->statusBar);
    m_ui->statusBar->addWidget(pane, 1);
    for (QToolButton* b : {m_ui->fileButton, m_ui->operationsButton, m_ui->errorsButton, m_ui->correctButton,
                           m_ui->wrongButton, m_ui->reportButton})
        b->setIcon(gui::TarnelIcon(809));
    CompletePathsFromFileSystem(m_ui->fileEdit);
    for (QLineEdit* e : m_registerEdits)
        CompletePathsFromFileSystem(e);
    m_ui->bothRadio->setChecked(true);
    m_ui->countTitleLabel->setEnabled(false);
    m_ui->countLabel->setEnabled(false);
    m_ui->validateButton->setEnabled(false);
    m_ui->rangeGroup->setChecked(false);
    m_ui->startButton->setEnabled(false);
    UpdateLinks();
}

void CDlgReqBatchConfig::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Watches the batch file edit and the register edits. Clearing the modified flag on focus-in means
// that on focus-out it tells whether the user typed during this visit, and OnBatchFileEdited reads
// the file only then. Tabbing through the field does not load it again.
bool CDlgReqBatchConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Enter in a file name does not start the run.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    } else if (watched == m_ui->fileEdit && event->type() == QEvent::FocusIn) {
        m_ui->fileEdit->setModified(false);
    } else if (watched == m_ui->fileEdit && event->type() == QEvent::FocusOut) {
        OnBatchFileEdited();
    }
    return CRovDialog::eventFilter(watched, event);
}

void CDlgReqBatchConfig::UpdateLinks()
{
    m_ui->skipCheck->setEnabled(!m_ui->newOnlyRadio->isChecked());
    m_ui->firstSpin->setEnabled(m_ui->firstCheck->isChecked());
    m_ui->lastSpin->setEnabled(m_ui->lastCheck->isChecked());
}

// Runs on each text change, including the setText in OnBrowseBatchFile. An earlier check belongs
// to the old path, so m_bValidated is dropped and start is locked.
void CDlgReqBatchConfig::OnBatchPathChanged()
{
    m_ui->countTitleLabel->setEnabled(false);
    m_ui->countLabel->setEnabled(false);
    m_ui->validateButton->setEnabled(false);
    m_ui->rangeGroup->setChecked(false);
    m_ui->startButton->setEnabled(false);
    m_data.m_bValidated = false;
}

void CDlgReqBatchConfig::OnBrowseBatchFile()
{
    const QString path = ShowFileDialogRes(true, IDS_BATCH_CHOOSE_FILE, IDS_BATCH_FILE_FILTER, GetResString(IDS_REPORT_EXTENSION),
                                           m_ui->fileEdit->text(), 1, this);
    if (path.isEmpty())
        return;
    // setText comes first: its textChanged signal locks the controls, and ReadBatchFile then
    // unlocks them. The other way round, the freshly loaded file would end up locked.
    m_ui->fileEdit->setText(path);
    ReadBatchFile(path);
}

void CDlgReqBatchConfig::OnBatchFileEdited()
{
    if (m_ui->fileEdit->text().isEmpty() || !m_ui->fileEdit->isModified())
        return;
    m_ui->fileEdit->setModified(false);
    ReadBatchFile(m_ui->fileEdit->text());
}

void CDlgReqBatchConfig::ReadBatchFile(const QString& path)
{
    if (!m_data.m_reader || !m_data.m_reader->Load(path, m_headerless))
        return;
    m_ui->countTitleLabel->setEnabled(true);
    m_ui->countLabel->setEnabled(true);
    m_ui->validateButton->setEnabled(true);
    m_ui->rangeGroup->setChecked(true);
    UpdateLinks();
    OnBatchLoaded();
}

void CDlgReqBatchConfig::OnBatchLoaded()
{
    SetDefaultRegisterNames(m_ui->fileEdit->text());
    const int count = m_data.m_reader->GetRecordCount();
    if (count <= 0) {
        m_ui->countTitleLabel->setEnabled(false);
        m_ui->countLabel->setEnabled(false);
        m_ui->firstSpin->setRange(0, 0);
        m_ui->lastSpin->setRange(0, 0);
        m_ui->startButton->setEnabled(false);
        return;
    }
    // A file of 250 records gives both spin boxes the range 1 to 250, preset to the whole file.
    m_ui->countLabel->setText(QString::number(count));
    m_ui->firstSpin->setRange(1, count);
    m_ui->lastSpin->setRange(1, count);
    m_ui->firstSpin->setValue(1);
    m_ui->lastSpin->setValue(count);
}

void CDlgReqBatchConfig::SetDefaultRegisterNames(const QString& batchPath)
{
    const auto names = DefaultBatchRegisterNames(m_start, batchPath);
    for (int i = 0; i < kRegisterCount; ++i) {
        QLineEdit* e = m_registerEdits[size_t(i)];
        // A name is replaced while it is empty or still the proposal; one the user typed or
        // browsed to has the modified flag and survives a change of batch file.
        if (e->text().isEmpty() || !e->isModified()) {
            e->setText(names[size_t(i)]);
            e->setModified(false);
        }
    }
}

void CDlgReqBatchConfig::OnBrowseRegister(int reg)
{
    QLineEdit* e = m_registerEdits[size_t(reg)];
    const QString path = ShowFileDialogRes(false, kRegisterTitles[reg], IDS_REGISTER_FILE_FILTER,
                                           GetResString(IDS_REPORT_EXTENSION), e->text(), 1, this);
    if (path.isEmpty())
        return;
    e->setText(path);
    // setText clears the modified flag, so it is set again by hand; otherwise the next batch file
    // would replace the chosen path with a default name.
    e->setModified(true);
}

bool CDlgReqBatchConfig::ValidateBatch()
{
    SetStatusText(GetResString(IDS_BATCH_CHECK_START));
    // Reset first so that each early exit leaves the batch unvalidated.
    m_data.m_bValidated = false;
    if (!m_data.m_reader)
        return false;
    BatchCheckSink sink;
    sink.progress = [](const QString& text) { SetStatusText(text); };
    sink.failure = [](const QString& text, unsigned icon) { AfxMessageBox(text, MB_OK | icon); };
    if (!ValidateBatchFile(*m_data.m_reader, m_builders, sink)) {
        m_ui->startButton->setEnabled(false);
        return false;
    }
    SetStatusText(QString());
    m_ui->startButton->setEnabled(true);
    m_data.m_bValidated = true;
    AfxMessageBox(IDS_BATCH_CHECK_OK, MB_OK | MB_ICONINFORMATION);
    return true;
}

bool CDlgReqBatchConfig::FromControls()
{
    DATA& d = m_data;
    // 1 is new accounts only, 2 existing only, 0 both.
    d.m_iAccountMode = m_ui->newOnlyRadio->isChecked() ? 1 : m_ui->existingOnlyRadio->isChecked() ? 2 : 0;
    d.m_bBtnSkipDifferent = m_ui->skipCheck->isChecked() ? 1 : 0;
    d.m_strBatchFile = m_ui->fileEdit->text();
    const bool range = m_ui->rangeGroup->isChecked();
    // The limits count only while the range group is on. With the group off, a ticked firstCheck
    // and firstSpin at 10 give m_bBtnFirst 0 and m_iFirst 10, so the number means nothing without
    // its flag.
    d.m_bBtnFirst = range && m_ui->firstCheck->isChecked() ? 1 : 0;
    d.m_iFirst = m_ui->firstSpin->value();
    d.m_bBtnLast = range && m_ui->lastCheck->isChecked() ? 1 : 0;
    d.m_iLast = m_ui->lastSpin->value();
    for (int i = 0; i < kRegisterCount; ++i)
        d.m_registers[size_t(i)] = m_registerEdits[size_t(i)]->text();
    // Everything is stored before this check, so the back button and reject(), which ignore the
    // result, still keep the full state. The first empty register stops the loop; the message and
    // the focus change come only when validation messages are on.
    for (int i = 0; i < kRegisterCount; ++i) {
        if (!d.m_registers[size_t(i)].isEmpty())
            continue;
        if (GetShowValidationMessages()) {
            AfxMessageBox(kRegisterMissing[i], MB_OK | MB_ICONERROR);
            m_registerEdits[size_t(i)]->setFocus();
        }
        return false;
    }
    return true;
}

// Qt calls this for Escape as well, so the entered values are kept in m_data on that way out too.
void CDlgReqBatchConfig::reject()
{
    SetShowValidationMessages(false);
    FromControls();
    done(IDCANCEL);
}

void CDlgReqBatchConfig::done(int result)
{
    // Qt's Rejected (0) is turned into IDCANCEL so that cancelling has one result value; others
    // pass unchanged.
    CRovDialog::done(result == QDialog::Rejected ? IDCANCEL : result);
}

} // namespace requests
