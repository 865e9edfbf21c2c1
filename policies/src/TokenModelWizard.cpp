/*
 * Gathers the settings of a token model in separate step dialogs and a wizard sheet, then creates
 * the model or updates a stored one. The sheet addresses its pages by index, and pages find each
 * other the same way: for a new model the chip page is 0, slots 1 and security 2, while for a
 * stored model slots is 0 and security 1. Leaving the security page builds the code pages and the
 * summary behind it, so the later part of the sheet depends on the policies chosen. The sheet only
 * borrows pages; whoever made them frees them. The summary reads the settings back from the other
 * pages and writes them when the sheet finishes.
 */
#include "policies/TokenModelWizard.h"

#include "ui_DlgNewTokenVendorMifare.h"
#include "ui_DlgNewTokenVendorPlastic.h"
#include "ui_DlgNewTokenVendorSelect.h"
#include "ui_PageNewTokenVendor.h"
#include "ui_PageNewTokenVendorCsp.h"
#include "ui_PageNewTokenVendorPin.h"
#include "ui_PageNewTokenVendorSecurity.h"
#include "ui_PageNewTokenVendorSlots.h"
#include "ui_PageNewTokenVendorSummary.h"

#include "DialogHelpers.h"

#include "card_devices/PcSc.h"
#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/RegularFile.h"
#include "core/ResString.h"
#include "core/XmlChars.h"
#include "editors/TypedText.h"
#include "gui/Controls.h"
#include "gui/Seams.h"
#include "resources/string_ids.h"
#include "session/Connect.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/TokenModel.h"

#include <kyp/errors.h>
#include <kyp/pkcs11.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace policies {

namespace {

// Period of the timer with which the slots page looks for a card again. A tick may load the module
// and enumerate the readers afresh, so a shorter period means more of that work.
constexpr int kCardWaitMs = 1000;
// Handed to the dictionary when the handle list is filled. FillHandles then appends a slot's text
// straight to the row and adds no separator of its own.
const QString kHandleSeparator = QStringLiteral(" : ");

// The module's context, freed with the holder.
struct Module {
    // Stays null until pkcs11_new fills it. The destructor runs in either case, so an early return
    // after a failed load needs no cleanup of its own.
    pkcs11_t* ctx = nullptr;
    // Callers declare the holder before the slot set made from ctx. Locals are destroyed in
    // reverse order, so the slot set goes first, while its context still exists. Don't copy a
    // holder: both copies would free the same context.
    ~Module() { pkcs11_free(&ctx); }
};

// The module path as the allowed list names it; empty when not allowed.
QString AllowedModule(CRovDoc* doc, const QString& path)
{
    // Canonical paths resolve links and "..", so different spellings of one file match. With
    // /usr/lib/a.so allowed, a typed /usr/lib/x/../a.so is found, provided that x exists, and the
    // result is the list's spelling, /usr/lib/a.so. Callers load that result and not the typed
    // text.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a file that doesn't exist. Without this return, a missing
    // file would compare equal to an allowed entry whose own file is missing.
    if (canonical.isEmpty() || !doc)
        return {};
    for (const QString& allowed : AllowedPkcs11Modules(doc->GetPathName()))
        if (QFileInfo(allowed).canonicalFilePath() == canonical)
            return allowed;
    return {};
}

// Holds the one provider source shared by SetCspProviderSource and the CSP page. The
// function-local static is built on first use, so the order of static initialisation doesn't
// matter. Until a source is set it is empty, and the page then lists no providers.
std::function<std::vector<CspProvider>()>& ProviderSource()
{
    static std::function<std::vector<CspProvider>()> source;
    return source;
}

} // namespace

// ---- Page and sheet ---------------------------------------------------------

CTokenModelPage::CTokenModelPage(CRovDoc* doc, const QString& title, const QString& headerTitle,
                                 const QString& headerSubtitle)
    : CRovPropertyPage(doc, nullptr, title), m_headerTitle(headerTitle), m_headerSubtitle(headerSubtitle)
{
}

// ShowPage calls this before it switches to the page; a false result from an override keeps the
// sheet where it was. The base version only turns Back and Next on.
bool CTokenModelPage::OnSetActive()
{
    if (m_wizard)
        m_wizard->SetWizardButtons(true, true);
    return true;
}

namespace {
// The message of a failed check; one about a typed text names its field.
QString FieldErrorText(const FieldError& error, QWidget* page)
{
    if (error.message == kMsgFieldNotStorable)
        return GetResString(error.message).arg(editors::FieldLabel(gui::ctrl<QWidget>(page, error.control)));
    return GetResString(error.message);
}
} // namespace

// Reports a failed check and returns false, so SaveData can return its result directly. Switching
// validation messages off silences only the box: the focus still moves to the field and the page
// is still refused. The control is tested because the id may name nothing on this page.
bool CTokenModelPage::Fail(const FieldError& error)
{
    if (GetShowValidationMessages())
        AfxMessageBox(FieldErrorText(error, this), MB_OK | MB_ICONERROR);
    if (QWidget* control = gui::ctrl<QWidget>(this, error.control))
        control->setFocus();
    return false;
}

CTokenModelSheet::CTokenModelSheet(const QString& caption, QWidget* parent)
    : QDialog(parent), m_title(new QLabel(this)), m_subtitle(new QLabel(this)), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("CTokenModelSheet"));
    setWindowTitle(caption);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_subtitle->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addWidget(m_stack, 1);
    auto* buttons = new QDialogButtonBox(this);
    m_back = buttons->addButton(tr("< Wstecz"), QDialogButtonBox::ActionRole);
    m_next = buttons->addButton(tr("Dalej >"), QDialogButtonBox::ActionRole);
    m_finish = buttons->addButton(tr("Zakończ"), QDialogButtonBox::ActionRole);
    QPushButton* cancel = buttons->addButton(tr("Anuluj"), QDialogButtonBox::RejectRole);
    // Back and Next carry their dialog result codes as control ids, so one number stands for both
    // the button and the outcome.
    gui::SetCtrlId(m_back, kResultBack);
    gui::SetCtrlId(m_next, kResultNext);
    gui::SetCtrlId(m_finish, 12325);
    gui::SetCtrlId(cancel, 2);
    // Push buttons in a QDialog are auto-default, so Enter in a text field would press one of
    // them. With that off, Enter only ends the edit and doesn't move the wizard on.
    for (QPushButton* b : {m_back, m_next, m_finish, cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Stays hidden until a page calls SetFinishText.
    m_finish->hide();
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
    connect(m_next, &QPushButton::clicked, this, [this] { Next(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { Finish(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Detaches the pages before QDialog deletes its children; otherwise Qt would delete them and their
// owners would delete them again. Detaching also clears each page's sheet pointer, so a security
// page destroyed later doesn't reach for a sheet that is gone.
CTokenModelSheet::~CTokenModelSheet()
{
    // The pages belong to their makers.
    RemovePagesAfter(-1);
}

// The stack becomes the page's Qt parent, but the caller still owns the page and must keep it
// alive until it is removed. Adding fills nothing; that waits for ShowPage.
void CTokenModelSheet::AddPage(CTokenModelPage* page)
{
    page->SetWizard(this);
    m_pages.push_back(page);
    m_stack->addWidget(page);
}

// Keeps pages 0 to index and detaches the rest from the end. With five pages and index 2, pages 4
// and 3 go and three remain; index -1 empties the sheet. Nothing is deleted here.
void CTokenModelSheet::RemovePagesAfter(int index)
{
    while (GetPageCount() > index + 1) {
        CTokenModelPage* page = m_pages.back();
        m_pages.pop_back();
        m_stack->removeWidget(page);
        // removeWidget leaves the page a child of the stack, so the parent has to be cleared as
        // well, or the stack would delete the page along with itself.
        page->setParent(nullptr);
        page->SetWizard(nullptr);
    }
    // When the active page was among those removed, no page is active, and the next show event
    // starts again at page 0.
    if (m_active >= GetPageCount())
        m_active = -1;
}

// Returns null for an index outside the sheet, including the -1 of a sheet with no active page.
// Next, Finish and the pages' lookups of each other rely on that instead of checking the range.
CTokenModelPage* CTokenModelSheet::GetPage(int index) const
{
    return index >= 0 && index < GetPageCount() ? m_pages[size_t(index)] : nullptr;
}

int CTokenModelSheet::DoModal()
{
    return gui::ExecDialog(*this);
}

// The first page is opened when the sheet appears, so the maker can add pages freely before that.
// A later show event finds m_active set and leaves the user on the current page. If page 0
// refuses, m_active stays -1 and Next does nothing.
void CTokenModelSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_active < 0 && !m_pages.empty())
        ShowPage(0);
}

bool CTokenModelSheet::ShowPage(int index)
{
    CTokenModelPage* page = GetPage(index);
    if (!page)
        return false;
    // Filling comes before activation because OnSetActive works on filled state: the slots page,
    // for one, sizes its handle map in FillPage and uses that size when activated.
    page->EnsureFilled();
    if (!page->OnSetActive())
        return false;
    // Index, visible page and header change only after the page has accepted, so a refusal leaves
    // the previous page fully in place.
    m_active = index;
    m_stack->setCurrentWidget(page);
    m_title->setText(page->HeaderTitle());
    m_subtitle->setText(page->HeaderSubtitle());
    return true;
}

// AfterNext runs only once OnKillActive has accepted the page, and a negative result keeps the
// sheet where it is. The following page is looked up last, because AfterNext may have replaced
// everything behind the active page.
bool CTokenModelSheet::Next()
{
    CTokenModelPage* page = GetPage(m_active);
    if (!page)
        return false;
    page->OnWizardNext();
    if (!page->OnKillActive() || page->AfterNext() < 0)
        return false;
    return ShowPage(m_active + 1);
}

// On the first page, or with none active, closes the sheet with kResultBack so that the caller can
// return to the step before it. Elsewhere it moves back without calling OnKillActive, so
// unfinished input doesn't hold the user on a page.
void CTokenModelSheet::Back()
{
    if (m_active <= 0) {
        done(kResultBack);
        return;
    }
    GetPage(m_active)->OnWizardBack();
    ShowPage(m_active - 1);
}

// Closes the sheet only when the page reports success. After a failed save the sheet stays open
// with its input, and Finish can be pressed again.
bool CTokenModelSheet::Finish()
{
    CTokenModelPage* page = GetPage(m_active);
    if (!page || !page->OnWizardFinish())
        return false;
    done(kResultCreated);
    return true;
}

// Also undoes SetFinishText, which hides Back and Next: enabling alone wouldn't bring them back.
void CTokenModelSheet::SetWizardButtons(bool back, bool next)
{
    m_back->setVisible(true);
    m_next->setVisible(true);
    m_finish->hide();
    m_back->setEnabled(back);
    m_next->setEnabled(next);
}

// Leaves only the finish button and Cancel, so from here the sheet's buttons can finish or give up
// but not go back.
void CTokenModelSheet::SetFinishText(const QString& text)
{
    m_back->hide();
    m_next->hide();
    m_finish->setText(text);
    m_finish->show();
}

// ---- The three steps -------------------------------------------------------

CDlgNewTokenVendorSelect::CDlgNewTokenVendorSelect(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewTokenVendorSelect")),
      m_ui(std::make_unique<Ui::DlgNewTokenVendorSelect>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenVendorSelect"));
    for (QCheckBox* box : {m_ui->mifareCheck, m_ui->chipCheck, m_ui->profilingCheck})
        connect(box, &QCheckBox::toggled, this, [this] { ApplyLinks(); });
    // activated is sent only for a choice by the user, so setting the combo in FillDialog doesn't
    // run OnTypeChanged. toggled, used for the boxes above, is sent for changes made in code too.
    connect(m_ui->typeCombo, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    connect(m_ui->profilingButton, &QPushButton::clicked, this, [this] { LoadProfileDefinition(); });
    connect(m_ui->nextButton, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewTokenVendorSelect::~CDlgNewTokenVendorSelect() = default;

void CDlgNewTokenVendorSelect::FillDialog()
{
    CRovDictionaries& dicts = GetDoc()->Dictionaries();
    dicts.tokenTypes.FillCombo(m_ui->typeCombo, m_data.type);
    dicts.mifareTypes.FillCombo(m_ui->mifareCombo, m_data.mifareType);
    dicts.tokenApis.FillCombo(m_ui->interfaceCombo, m_data.interfaceId);
    Select(m_ui->typeCombo, m_data.type);
    Select(m_ui->mifareCombo, m_data.mifareType);
    Select(m_ui->interfaceCombo, m_data.interfaceId);
    m_ui->nameEdit->setText(m_data.name);
    m_ui->descriptionEdit->setText(m_data.description);
    m_ui->graphicCheck->setChecked(m_data.graphic);
    m_ui->mifareCheck->setChecked(m_data.mifare);
    m_ui->chipCheck->setChecked(m_data.chip);
    m_ui->profilingCheck->setChecked(m_data.profiling);
    m_ui->portalCheck->setChecked(m_data.portal);
    // toggled is sent only when a box changes state. A box that already has its stored value sends
    // nothing, so the dependent controls are brought in line here in any case.
    ApplyLinks();
    // MIFARE waits for a token type.
    m_ui->mifareCheck->setEnabled(false);
    // ApplyLinks ran before the box was disabled, and disabling a box sends no toggled signal, so
    // the combo has to be switched off by hand.
    m_ui->mifareCombo->setEnabled(false);
    m_ui->statusLabel->clear();
}

void CDlgNewTokenVendorSelect::AfterFill()
{
    GetToolTip().AddToolsById();
}

// A box that is ticked but disabled counts as off for MIFARE, the same rule that ReadControls
// applies. The chip and profiling links go by the tick alone.
void CDlgNewTokenVendorSelect::ApplyLinks()
{
    const bool mifare = m_ui->mifareCheck->isChecked() && m_ui->mifareCheck->isEnabled();
    m_ui->mifareTypeLabel->setEnabled(mifare);
    m_ui->mifareCombo->setEnabled(mifare);
    m_ui->interfaceLabel->setEnabled(m_ui->chipCheck->isChecked());
    m_ui->interfaceCombo->setEnabled(m_ui->chipCheck->isChecked());
    m_ui->profilingButton->setEnabled(m_ui->profilingCheck->isChecked());
    m_ui->profilingPathLabel->setEnabled(m_ui->profilingCheck->isChecked());
}

// Type 2 rules out graphics and MIFARE. The graphic box is unticked, while the MIFARE box is only
// disabled and keeps its tick, so changing to another type brings the earlier choice back.
void CDlgNewTokenVendorSelect::OnTypeChanged()
{
    // m_data.type still holds the former choice until the controls are read.
    ReadControls();
    const bool usb = m_data.type == 2;
    if (usb)
        m_ui->graphicCheck->setChecked(false);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->graphicCheck), static_cast<QWidget*>(m_ui->mifareCheck),
                       static_cast<QWidget*>(m_ui->mifareTypeLabel), static_cast<QWidget*>(m_ui->mifareCombo)})
        w->setEnabled(!usb);
    // For the other types the loop has just enabled the MIFARE label and combo regardless of the
    // box. ApplyLinks must follow it to switch them off again when the box isn't ticked.
    ApplyLinks();
}

// Copies the controls into m_data, with choices that aren't in force reset. If MIFARE is ticked
// and type 2 is then chosen, the box is disabled, so mifare becomes false, mifareType -1 and its
// text empty. The interface follows the chip box in the same way. The name is trimmed; the
// description is kept as typed.
void CDlgNewTokenVendorSelect::ReadControls()
{
    m_data.name = m_ui->nameEdit->text().trimmed();
    m_data.description = m_ui->descriptionEdit->text();
    m_data.type = Selected(m_ui->typeCombo);
    m_data.typeText = m_ui->typeCombo->currentText();
    m_data.graphic = m_ui->graphicCheck->isChecked() && m_ui->graphicCheck->isEnabled();
    m_data.mifare = m_ui->mifareCheck->isChecked() && m_ui->mifareCheck->isEnabled();
    m_data.mifareType = m_data.mifare ? Selected(m_ui->mifareCombo) : -1;
    m_data.mifareTypeText = m_data.mifare ? m_ui->mifareCombo->currentText() : QString();
    m_data.chip = m_ui->chipCheck->isChecked();
    m_data.interfaceId = m_data.chip ? Selected(m_ui->interfaceCombo) : -1;
    m_data.interfaceText = m_data.chip ? m_ui->interfaceCombo->currentText() : QString();
    m_data.profiling = m_ui->profilingCheck->isChecked();
    m_data.portal = m_ui->portalCheck->isChecked();
}

void CDlgNewTokenVendorSelect::LoadProfileDefinition()
{
    const std::optional<QString> path =
        gui::PickOpenFile(this, GetResString(IDS_CHOOSE_PROFILING_FILE), {}, GetResString(IDS_FILTER_TOKEN_PROFILE));
    if (!path || path->isEmpty()) {
        m_data.profilingDefinition.clear();
        return;
    }
    m_ui->profilingPathLabel->setText(*path);
    m_data.profilingPath = *path;
    // The file's bytes go to the server as they are.
    QString why;
    // The size limit keeps a wrongly picked huge file from being read into memory; on failure the
    // reason comes back in why.
    const std::optional<QByteArray> bytes = ReadUserFile(*path, kMaxInputFileBytes, &why);
    if (!bytes)
        AfxMessageBox(why, MB_OK | MB_ICONERROR);
    // A failed read leaves the definition empty, so bytes of an earlier pick don't stay behind
    // under the new path.
    m_data.profilingDefinition = bytes.value_or(QByteArray());
}

// Closes the dialog with kResultNext only when CheckSelectStep finds nothing wrong. Otherwise it
// acts like the page's Fail: the message can be switched off, but the focus moves to the field and
// the dialog stays open.
void CDlgNewTokenVendorSelect::OnNext()
{
    ReadControls();
    if (const auto error = CheckSelectStep(m_data)) {
        if (GetShowValidationMessages())
            AfxMessageBox(FieldErrorText(*error, this), MB_OK | MB_ICONERROR);
        if (QWidget* control = gui::ctrl<QWidget>(this, error->control))
            control->setFocus();
        return;
    }
    done(kResultNext);
}

// Builds the text from m_data, not from the controls, so it reflects the last ReadControls. Parts
// that are switched off show the "none" text in place of their empty strings.
QString CDlgNewTokenVendorSelect::GetDescription() const
{
    const QString none = GetResString(IDS_NONE);
    return FormatRes(IDS_TM_STEP_DESCRIPTION, m_data.name, m_data.typeText,
                     m_data.graphic ? GetResString(IDS_YES) : none, m_data.mifare ? m_data.mifareTypeText : none,
                     m_data.chip ? m_data.interfaceText : none);
}

CDlgNewTokenVendorPlastic::CDlgNewTokenVendorPlastic(const QString& status, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewTokenVendorPlastic")),
      m_ui(std::make_unique<Ui::DlgNewTokenVendorPlastic>()), m_status(status)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenVendorPlastic"));
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { End(kResultBack); });
    connect(m_ui->nextButton, &QPushButton::clicked, this, [this] { End(kResultNext); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewTokenVendorPlastic::~CDlgNewTokenVendorPlastic() = default;

// The text is stored as well as shown because FillDialog writes the label from m_status. A text
// set before the fill would otherwise be replaced by the constructor's.
void CDlgNewTokenVendorPlastic::SetStatusText(const QString& text)
{
    m_status = text;
    m_ui->statusLabel->setText(text);
}

void CDlgNewTokenVendorPlastic::FillDialog()
{
    m_ui->obverseCheck->setChecked(m_data.obverse);
    m_ui->reverseCheck->setChecked(m_data.reverse);
    m_ui->statusLabel->setText(m_status);
}

void CDlgNewTokenVendorPlastic::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Back and Next both come through here, so the ticks are stored whichever way the user leaves.
// They are stored before done() so that the caller finds them when the dialog returns. Cancel goes
// to reject and leaves m_data alone.
void CDlgNewTokenVendorPlastic::End(int result)
{
    m_data.obverse = m_ui->obverseCheck->isChecked();
    m_data.reverse = m_ui->reverseCheck->isChecked();
    done(result);
}

CDlgNewTokenVendorMifare::CDlgNewTokenVendorMifare(const QString& status, CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewTokenVendorMifare")),
      m_ui(std::make_unique<Ui::DlgNewTokenVendorMifare>()), m_status(status)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenVendorMifare"));
    // One radio is enough to watch: it toggles whenever the choice moves between file and stock,
    // in either direction.
    connect(m_ui->fileRadio, &QRadioButton::toggled, this, [this] { ApplySource(); });
    connect(m_ui->fileButton, &QPushButton::clicked, this, [this] {
        const auto path = gui::PickOpenFile(this, GetResString(IDS_CHOOSE_MIFARE_KEYS_FILE), {},
                                            GetResString(IDS_FILTER_MIFARE_KEYS));
        // A cancelled pick keeps the path already in the field.
        if (path && !path->isEmpty())
            m_ui->fileEdit->setText(*path);
    });
    connect(m_ui->backButton, &QPushButton::clicked, this, [this] { End(kResultBack); });
    connect(m_ui->nextButton, &QPushButton::clicked, this, [this] { End(kResultNext); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewTokenVendorMifare::~CDlgNewTokenVendorMifare() = default;

void CDlgNewTokenVendorMifare::SetStatusText(const QString& text)
{
    m_status = text;
    m_ui->statusLabel->setText(text);
}

void CDlgNewTokenVendorMifare::FillDialog()
{
    (m_data.source == 0 ? m_ui->fileRadio : m_ui->stockRadio)->setChecked(true);
    m_ui->fileEdit->setText(m_data.file);
    m_ui->statusLabel->setText(m_status);
    // Needed even though toggled is connected: a radio that already has the wanted state sends no
    // signal when it is set again.
    ApplySource();
}

void CDlgNewTokenVendorMifare::AfterFill()
{
    GetToolTip().AddToolsById();
}

// Choosing stock only disables the file controls. The path stays in the field and is there again
// when the user returns to the file choice.
void CDlgNewTokenVendorMifare::ApplySource()
{
    const bool file = m_ui->fileRadio->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_ui->fileLabel), static_cast<QWidget*>(m_ui->fileEdit),
                       static_cast<QWidget*>(m_ui->fileButton)})
        w->setEnabled(file);
}

// Source is 0 for a key file and 1 for stock, matching the test in FillDialog. The path is stored
// in both cases, so going back and forth doesn't lose it, and source alone tells which choice
// counts.
void CDlgNewTokenVendorMifare::End(int result)
{
    m_data.source = m_ui->fileRadio->isChecked() ? 0 : 1;
    m_data.file = m_ui->fileEdit->text();
    done(result);
}

// ---- Chip pages ------------------------------------------------------------

namespace {

// Transport code edits: the length labels follow the text, the stock box
// turns the codes off.
template <class Ui>
void LinkCodes(QWidget* page, Ui* ui)
{
    // A template because the two chip pages have separate Ui classes with the same control names.
    // The page is the context object, so the connections end with it. Each call connects again, so
    // call it once per page.
    QObject::connect(ui->soPinEdit, &QLineEdit::textChanged, page,
                     [ui](const QString& t) { ui->soPinLengthLabel->setText(SoPinLengthText(t)); });
    QObject::connect(ui->pinEdit, &QLineEdit::textChanged, page,
                     [ui](const QString& t) { ui->pinLengthLabel->setText(PinLengthText(t)); });
    // Shared by the signal and the call at the end: toggled reports only changes, so the initial
    // state has to be applied directly. The lambda copies the ui pointer, and so stays valid after
    // LinkCodes returns.
    auto apply = [ui] {
        const bool on = !ui->stockCheck->isChecked();
        for (QWidget* w : {static_cast<QWidget*>(ui->soPinEdit), static_cast<QWidget*>(ui->soPinLengthLabel),
                           static_cast<QWidget*>(ui->pinEdit), static_cast<QWidget*>(ui->pinLengthLabel)})
            w->setEnabled(on);
    };
    QObject::connect(ui->stockCheck, &QCheckBox::toggled, page, apply);
    ui->soPinLengthLabel->clear();
    ui->pinLengthLabel->clear();
    apply();
}

} // namespace

CDlgNewTokenVendor::CDlgNewTokenVendor(CRovDoc* doc)
    : CTokenModelPage(doc, GetResString(IDS_TM_PKCS11_TITLE), GetResString(IDS_TM_PKCS11_TITLE),
                      GetResString(IDS_TM_PKCS11_SUBTITLE)),
      m_ui(std::make_unique<Ui::PageNewTokenVendor>())
{
    m_ui->setupUi(this);
    connect(m_ui->readerCombo, &QComboBox::activated, this, [this] { OnReaderChanged(); });
    connect(m_ui->libraryButton, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_ui->libraryEdit, &QLineEdit::editingFinished, this, [this] { OnPathEdited(); });
}

CDlgNewTokenVendor::~CDlgNewTokenVendor() = default;

void CDlgNewTokenVendor::FillPage()
{
    GetGuiHelper().AddToolsById();
    // The plain title is kept because CheckAndShow appends the manufacturer. Appending to the
    // current title would pile up one name after another with each check.
    m_caption = windowTitle();
    card_devices::CPcSc directory(SessionPcScApi());
    directory.EnumReaders();
    std::vector<std::pair<QString, int>> readers;
    int selected = -1;
    directory.FillReaderCombo(readers, &m_readerName, selected);
    m_ui->readerCombo->clear();
    for (const auto& [name, index] : readers)
        m_ui->readerCombo->addItem(name, index);
    // When no reader is selected, findData gives -1 unless an item carries that value, and the
    // combo is left without a choice. OnReaderChanged then works without a reader.
    m_ui->readerCombo->setCurrentIndex(m_ui->readerCombo->findData(selected));
    LinkCodes(this, m_ui.get());
    // setCurrentIndex doesn't send activated, so the call is made by hand. It comes after
    // LinkCodes, which may enable the code fields; with no reader they have to end up disabled.
    OnReaderChanged();
    // The transport codes are always asked for here.
    m_ui->stockCheck->setChecked(false);
    m_ui->stockCheck->setEnabled(false);
}

// Looks the reader up afresh and drops the result of the last module check, since that was made
// against the former reader. With no reader the labels show a dash and the module and code fields
// are disabled.
void CDlgNewTokenVendor::OnReaderChanged()
{
    const int index = Selected(m_ui->readerCombo);
    card_devices::CPcSc directory(SessionPcScApi());
    directory.EnumReaders();
    m_reader = index < 0 ? nullptr : directory.GetReaderByIndex(index);
    m_readerName = m_reader ? m_reader->GetReaderName() : QString();
    m_moduleLoaded = false;
    const QString none = QStringLiteral(" - ");
    m_ui->vendorLabel->setText(m_reader ? m_reader->GetVendorName() : none);
    m_ui->ifdTypeLabel->setText(m_reader ? m_reader->GetVendorType() : none);
    m_ui->serialLabel->setText(m_reader ? m_reader->GetSerialNumber() : none);
    m_ui->deviceLabel->setText(m_reader ? m_reader->GetDeviceName() : none);
    for (QWidget* w : {static_cast<QWidget*>(m_ui->libraryEdit), static_cast<QWidget*>(m_ui->libraryButton),
                       static_cast<QWidget*>(m_ui->soPinEdit), static_cast<QWidget*>(m_ui->pinEdit)})
        w->setEnabled(m_reader != nullptr);
    // A path entered for another reader is checked again for this one, so the user doesn't have to
    // touch the field to make it count.
    if (m_reader && !m_ui->libraryEdit->text().isEmpty())
        CheckAndShow(m_ui->libraryEdit->text());
}

// Loads the module, matches the reader to one of its slots and reads the token's texts.
// m_moduleLoaded becomes true only if every step succeeds, and error is then empty. On failure
// error holds a text for the user, and the caller decides whether to show it.
bool CDlgNewTokenVendor::CheckModule(const QString& path, bool virtualReaders, QString& error)
{
    error.clear();
    m_moduleLoaded = false;
    if (!m_reader) {
        error = GetResString(IDS_TM_NO_READER);
        return false;
    }
    // Must come before pkcs11_new, because loading a library runs its code in this process.
    const QString allowed = AllowedModule(GetDoc(), path);
    if (allowed.isEmpty()) {
        error = FormatRes(IDS_TM_MODULE_NOT_ALLOWED, path);
        return false;
    }
    Module module;
    int code = pkcs11_new(&module.ctx, 0, QFile::encodeName(allowed).constData(), 0);
    if (code != 0) {
        error = FormatRes(IDS_TM_MODULE_NOT_LOADED, code);
        return false;
    }
    m_reader->SetVirtualReaders(virtualReaders ? 1 : 0);
    card_devices::CPcSc directory(SessionPcScApi());
    directory.EnumReaders();
    const auto slotSet = card_devices::NewKypSlots(module.ctx);
    directory.MatchPkcs11Slots(slotSet.get(), m_reader.get());
    // A negative first slot means that no slot was matched, and is turned into the "token absent"
    // code without calling the module. Later calls run only while code is 0, so the first failure
    // is the one reported.
    code = m_reader->GetFirstSlot() < 0 ? int(KYP_ERR_TOKEN_ABSENT) : pkcs11_set_slot(module.ctx, m_reader->GetFirstSlot());
    // The buffer is zeroed and one byte less than its size is offered, 255 of 256, so the text
    // stays terminated even when it fills the space offered.
    char text[256] = {};
    if (code == 0)
        code = pkcs11_get_token_manufacturer(module.ctx, text, sizeof text - 1, nullptr);
    if (code == 0) {
        // Copied out at once because the next call reuses the buffer.
        m_manufacturer = QString::fromUtf8(text);
        code = pkcs11_get_token_info(module.ctx, text, sizeof text - 1, nullptr);
    }
    if (code == 0)
        m_tokenInfo = QString::fromUtf8(text);
    // A missing card gets its own message, as the user can put that right; other failures are
    // shown with their code number.
    if (code != 0)
        error = code == int(KYP_ERR_TOKEN_ABSENT) ? GetResString(IDS_TM_NO_CARD) : FormatRes(IDS_TM_FUNCTION_FAILED, code);
    m_moduleLoaded = code == 0;
    return m_moduleLoaded;
}

// On failure the field keeps its text, but CheckModule has cleared m_moduleLoaded, which SaveData
// passes on to the page check. On success the path is shown and the title rebuilt from the plain
// caption.
void CDlgNewTokenVendor::CheckAndShow(const QString& path)
{
    QString error;
    if (!CheckModule(path, m_ui->virtualCheck->isChecked(), error)) {
        AfxMessageBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    m_ui->libraryEdit->setText(path);
    m_ui->libraryEdit->setModified(false);
    setWindowTitle(m_caption + u' ' + m_manufacturer);
}

void CDlgNewTokenVendor::OnBrowse()
{
    const auto path =
        gui::PickOpenFile(this, GetResString(IDS_CHOOSE_PKCS11_LIBRARY), {}, GetResString(IDS_OPT_DLL_FILTER));
    if (path && !path->isEmpty())
        CheckAndShow(*path);
}

void CDlgNewTokenVendor::OnPathEdited()
{
    const QString path = m_ui->libraryEdit->text();
    if (!path.isEmpty() && m_ui->libraryEdit->isModified()) {
        // Cleared before the check because a message box takes the focus from the field, which
        // sends editingFinished again. With the flag still set, the same path would be checked a
        // second time. The flag also keeps a mere visit to the field from loading the module.
        m_ui->libraryEdit->setModified(false);
        CheckAndShow(path);
    }
}

ChipData CDlgNewTokenVendor::Data() const
{
    ChipData d;
    d.library = m_ui->libraryEdit->text();
    d.virtualReaders = m_ui->virtualCheck->isChecked();
    // FillPage unticks and disables the stock box on this page, so the value is fixed.
    d.stockCodes = false;
    d.soPin = m_ui->soPinEdit->text();
    d.pin = m_ui->pinEdit->text();
    d.tokenManufacturer = m_manufacturer;
    d.tokenInfo = m_tokenInfo;
    return d;
}

bool CDlgNewTokenVendor::SaveData()
{
    // The field may hold a typed path that hasn't been checked yet if the page is left without the
    // field losing focus. Checking it now makes m_moduleLoaded speak of the text that Data()
    // returns.
    if (m_ui->libraryEdit->isModified())
        OnPathEdited();
    if (const auto error = CheckPkcs11Page(m_reader != nullptr, m_moduleLoaded, Data()))
        return Fail(*error);
    return true;
}

// Set the source before a CSP page is filled: the page asks it once in FillPage and keeps the
// result, so a later change affects only pages filled after it.
void SetCspProviderSource(std::function<std::vector<CspProvider>()> source)
{
    ProviderSource() = std::move(source);
}

CDlgNewTokenVendorCsp::CDlgNewTokenVendorCsp(CRovDoc* doc)
    : CTokenModelPage(doc, GetResString(IDS_TM_CSP_TITLE), GetResString(IDS_TM_CSP_TITLE),
                      GetResString(IDS_TM_CSP_SUBTITLE)),
      m_ui(std::make_unique<Ui::PageNewTokenVendorCsp>())
{
    m_ui->setupUi(this);
    connect(m_ui->providerCombo, &QComboBox::currentIndexChanged, this, [this] { OnProviderChanged(); });
    connect(m_ui->libraryButton, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

CDlgNewTokenVendorCsp::~CDlgNewTokenVendorCsp() = default;

void CDlgNewTokenVendorCsp::FillPage()
{
    GetGuiHelper().AddToolsById();
    // The list has to be replaced before the combo is touched. Clearing the combo and adding its
    // first item both change the current index, which runs OnProviderChanged, and that looks into
    // m_providers.
    m_providers = ProviderSource() ? ProviderSource()() : std::vector<CspProvider>{};
    m_ui->providerCombo->clear();
    for (size_t i = 0; i < m_providers.size(); ++i)
        m_ui->providerCombo->addItem(m_providers[i].name, int(i));
    m_ui->providerCombo->setCurrentIndex(m_providers.empty() ? -1 : 0);
    // Adding the first item already made it current, so setting index 0 again sends no signal. The
    // direct call fills the labels in any case.
    OnProviderChanged();
    LinkCodes(this, m_ui.get());
}

// The item data is the position in m_providers. While the combo is empty there is no valid
// position, and the labels are left as they are.
void CDlgNewTokenVendorCsp::OnProviderChanged()
{
    const int i = Selected(m_ui->providerCombo);
    if (i < 0 || size_t(i) >= m_providers.size())
        return;
    m_ui->providerTypeLabel->setText(QString::number(m_providers[size_t(i)].type));
    m_ui->providerTypeNameLabel->setText(m_providers[size_t(i)].typeName);
}

void CDlgNewTokenVendorCsp::OnBrowse()
{
    const auto path =
        gui::PickOpenFile(this, GetResString(IDS_CHOOSE_PKCS11_LIBRARY), {}, GetResString(IDS_OPT_DLL_FILTER));
    if (!path || path->isEmpty())
        return;
    // Only an allowed module that opens is kept.
    const QString allowed = AllowedModule(GetDoc(), *path);
    Module module;
    // The && keeps a module outside the allowed list from being loaded. The context only proves
    // that the module opens and is freed on return. A refused module empties the field, while a
    // cancelled pick above leaves it alone.
    const bool opens = !allowed.isEmpty() && pkcs11_new(&module.ctx, 0, QFile::encodeName(allowed).constData(), 0) == 0;
    m_ui->libraryEdit->setText(opens ? *path : QString());
}

ChipData CDlgNewTokenVendorCsp::Data() const
{
    ChipData d;
    d.provider = m_ui->providerCombo->currentText();
    d.providerType = m_ui->providerTypeLabel->text();
    d.stockCodes = m_ui->stockCheck->isChecked();
    d.soPin = m_ui->soPinEdit->text();
    d.pin = m_ui->pinEdit->text();
    d.library = m_ui->libraryEdit->text();
    return d;
}

// The combo's index is passed separately because Data() carries only the provider's text, which
// doesn't say whether an item was chosen.
bool CDlgNewTokenVendorCsp::SaveData()
{
    if (const auto error = CheckCspPage(m_ui->providerCombo->currentIndex() >= 0, Data()))
        return Fail(*error);
    return true;
}

// ---- Slots -----------------------------------------------------------------

CDlgNewTokenVendorSlots::CDlgNewTokenVendorSlots(CRovDoc* doc, std::shared_ptr<const CTokenModel> model)
    : CTokenModelPage(doc, GetResString(IDS_TM_SLOTS_TITLE), GetResString(IDS_TM_SLOTS_TITLE),
                      GetResString(IDS_TM_SLOTS_SUBTITLE)),
      m_ui(std::make_unique<Ui::PageNewTokenVendorSlots>()), m_model(std::move(model))
{
    m_ui->setupUi(this);
    // Shown only when activating the page finds no slots; OnCardWait hides it once a card is read.
    m_ui->noCardLabel->hide();
    connect(m_ui->handleList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_ui->slotList, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_ui->mapButton, &QPushButton::clicked, this, [this] { MapSelected(); });
    connect(m_ui->unmapButton, &QPushButton::clicked, this, [this] { Unmap(); });
    connect(m_ui->mapAllButton, &QPushButton::clicked, this, [this] { MapAll(); });
    connect(m_ui->unmapAllButton, &QPushButton::clicked, this, [this] { UnmapAll(); });
}

CDlgNewTokenVendorSlots::~CDlgNewTokenVendorSlots() = default;

void CDlgNewTokenVendorSlots::FillPage()
{
    GetGuiHelper().AddToolsById();
    const int handles = GetDoc()->Dictionaries().tokenHandles.GetCount();
    // One entry per token handle, holding a slot's row or -1 for unmapped. The max() matters
    // because a negative count converted to size_t would ask for a huge vector.
    m_map.assign(size_t(std::max(handles, 0)), -1);
    // For a new model the slots come from the card, which OnSetActive reads.
    if (!m_model)
        return;
    // The stored model: its slots and mapping.
    m_slotCount = m_model->GetSlotCount();
    m_slotTexts.clear();
    m_ui->slotList->clear();
    for (int i = 0; i < m_slotCount; ++i) {
        // A stored model is edited without a card, so the slot number itself serves as the text.
        m_slotTexts.push_back(QString::number(i));
        m_ui->slotList->addItem(m_slotTexts.back());
        m_ui->slotList->item(i)->setData(Qt::UserRole, i);
    }
    std::map<int, int> stored;
    m_model->GetSlots(stored);
    // Stored pairs that no longer fit are left out. With three slots, a handle stored with slot 5
    // stays at -1, so the map never points past the slot list.
    for (const auto& [handle, slot] : stored)
        if (handle >= 0 && size_t(handle) < m_map.size() && slot >= -1 && slot < m_slotCount)
            m_map[size_t(handle)] = slot;
    FillHandles();
}

bool CDlgNewTokenVendorSlots::OnSetActive()
{
    if (m_model) {
        // With a stored model this is the sheet's first page, so Back is off.
        Wizard()->SetWizardButtons(false, true);
        UpdateButtons();
        return true;
    }
    Wizard()->SetWizardButtons(true, true);
    // A new model needs the PKCS#11 page in front: the module path, reader name and virtual reader
    // choice are read from it. Any other page there makes this one refuse.
    auto* chip = dynamic_cast<CDlgNewTokenVendor*>(Wizard()->GetPage(0));
    if (!chip)
        return false;
    const ChipData data = chip->Data();
    // Coming back with the same module and reader keeps the mapping made so far. If no reader was
    // found last time, the search is repeated.
    if (m_reader && data.library == m_library && chip->ReaderName() == m_readerName)
        return true;
    const QString allowed = AllowedModule(GetDoc(), data.library);
    Module module;
    // Refusing here, before m_library and m_readerName change, leaves the earlier state whole and
    // the sheet on the chip page.
    if (allowed.isEmpty() || pkcs11_new(&module.ctx, 0, QFile::encodeName(allowed).constData(), 0) != 0) {
        AfxMessageBox(IDS_PKCS11_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return false;
    }
    m_library = data.library;
    m_readerName = chip->ReaderName();
    // The old rows belong to another module or reader, so the mapping is cleared. The number of
    // handles stays the same.
    m_map.assign(m_map.size(), -1);
    FillHandles();
    card_devices::CPcSc directory(SessionPcScApi());
    directory.EnumReaders();
    const auto slotSet = card_devices::NewKypSlots(module.ctx);
    directory.MatchPkcs11Slots(slotSet.get(), nullptr);
    m_reader = directory.FindReaderByName(m_readerName);
    if (m_reader) {
        m_reader->SetVirtualReaders(data.virtualReaders ? 1 : 0);
        // Matched a second time, now for this reader and after its virtual reader setting has been
        // applied.
        directory.MatchPkcs11Slots(slotSet.get(), m_reader.get());
        m_reader->ReadTokenInfo(slotSet.get());
    }
    // A missing card doesn't refuse the page. The label asks for patience while the timer keeps
    // looking, and the timer is made once and reused on later visits.
    if (!ReadCard()) {
        m_ui->noCardLabel->show();
        if (!m_cardWait) {
            m_cardWait = new QTimer(this);
            connect(m_cardWait, &QTimer::timeout, this, [this] { OnCardWait(); });
        }
        m_cardWait->start(kCardWaitMs);
    }
    // With a single slot there is nothing to choose, so every handle is mapped to it: four handles
    // give 0, 0, 0, 0. MapAll works on the selected row, which is why row 0 is selected for the
    // call and deselected afterwards.
    if (m_slotCount == 1) {
        m_ui->slotList->setCurrentRow(0);
        MapAll();
        m_ui->slotList->setCurrentRow(-1);
    }
    UpdateButtons();
    return true;
}

// Rebuilds the list and m_slotTexts together, so that a row number is also an index into the
// texts. Without a reader both end up empty and the result is false. The handle map isn't touched.
bool CDlgNewTokenVendorSlots::ReadCard()
{
    std::vector<std::pair<QString, int>> items;
    int count = 0;
    m_ui->slotList->clear();
    m_slotTexts.clear();
    if (m_reader)
        m_reader->FillSlotList(items, count);
    for (const auto& [text, position] : items) {
        m_slotTexts.push_back(text);
        auto* item = new QListWidgetItem(text, m_ui->slotList);
        item->setData(Qt::UserRole, position);
    }
    m_slotCount = int(items.size());
    return m_slotCount > 0;
}

// Timer tick while no card has been read. Each failure just returns and leaves the timer running,
// so the user isn't met by a message every second; only a successful read stops it.
void CDlgNewTokenVendorSlots::OnCardWait()
{
    const auto* chip = Wizard() ? dynamic_cast<CDlgNewTokenVendor*>(Wizard()->GetPage(0)) : nullptr;
    const QString allowed = chip ? AllowedModule(GetDoc(), chip->Data().library) : QString();
    Module module;
    if (allowed.isEmpty() || pkcs11_new(&module.ctx, 0, QFile::encodeName(allowed).constData(), 0) != 0)
        return;
    card_devices::CPcSc directory(SessionPcScApi());
    directory.EnumReaders();
    const auto slotSet = card_devices::NewKypSlots(module.ctx);
    // The reader may have come back since the page was shown.
    if (!m_reader) {
        directory.MatchPkcs11Slots(slotSet.get(), nullptr);
        m_reader = directory.FindReaderByName(m_readerName);
        if (!m_reader)
            return;
        // chip can't be null at this point: without it the allowed path would have been empty and
        // the function would have returned.
        m_reader->SetVirtualReaders(chip->Data().virtualReaders ? 1 : 0);
    }
    directory.MatchPkcs11Slots(slotSet.get(), m_reader.get());
    m_reader->ReadTokenInfo(slotSet.get());
    if (ReadCard()) {
        m_ui->noCardLabel->hide();
        m_cardWait->stop();
    }
}

// Rebuilds the rows from the dictionary and appends the text of the mapped slot; unmapped handles
// keep the plain row. Starting from fresh rows keeps slot texts from adding up. The selected row
// is saved first and restored, as refilling loses it.
void CDlgNewTokenVendorSlots::FillHandles()
{
    const int current = m_ui->handleList->currentRow();
    GetDoc()->Dictionaries().tokenHandles.FillList(m_ui->handleList, kHandleSeparator, nullptr);
    for (int i = 0; i < m_ui->handleList->count() && size_t(i) < m_map.size(); ++i) {
        const int slot = m_map[size_t(i)];
        if (slot >= 0 && size_t(slot) < m_slotTexts.size())
            m_ui->handleList->item(i)->setText(m_ui->handleList->item(i)->text() + m_slotTexts[size_t(slot)]);
    }
    m_ui->handleList->setCurrentRow(current);
    UpdateButtons();
}

// Stores the slot's row number for the selected handle, replacing an earlier one. Several handles
// may share a slot.
void CDlgNewTokenVendorSlots::MapSelected()
{
    const int handle = m_ui->handleList->currentRow(), slot = m_ui->slotList->currentRow();
    if (handle < 0 || slot < 0 || size_t(handle) >= m_map.size())
        return;
    m_map[size_t(handle)] = slot;
    FillHandles();
}

void CDlgNewTokenVendorSlots::Unmap()
{
    const int handle = m_ui->handleList->currentRow();
    if (handle < 0 || size_t(handle) >= m_map.size())
        return;
    m_map[size_t(handle)] = -1;
    FillHandles();
}

// Overwrites the whole map, including handles mapped one by one before. Without a selected slot
// nothing changes.
void CDlgNewTokenVendorSlots::MapAll()
{
    const int slot = m_ui->slotList->currentRow();
    if (slot < 0)
        return;
    m_map.assign(m_map.size(), slot);
    FillHandles();
}

void CDlgNewTokenVendorSlots::UnmapAll()
{
    m_map.assign(m_map.size(), -1);
    FillHandles();
}

void CDlgNewTokenVendorSlots::UpdateButtons()
{
    const int handle = m_ui->handleList->currentRow();
    const bool slot = m_ui->slotList->currentRow() >= 0;
    m_ui->mapButton->setEnabled(handle >= 0 && slot);
    // The size test comes before the lookup because the list could hold more rows than the map.
    // Unmap is offered only for a handle that has a slot.
    m_ui->unmapButton->setEnabled(handle >= 0 && size_t(handle) < m_map.size() && m_map[size_t(handle)] != -1);
    m_ui->mapAllButton->setEnabled(slot);
    m_ui->unmapAllButton->setEnabled(true);
}

bool CDlgNewTokenVendorSlots::SaveData()
{
    // One mapped handle is enough to pass. all_of is true for an empty range, so a dictionary
    // without handles is refused as well.
    if (std::all_of(m_map.begin(), m_map.end(), [](int s) { return s == -1; })) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_TM_NO_MAPPING, MB_OK | MB_ICONERROR);
        m_ui->slotList->setFocus();
        return false;
    }
    return true;
}

// ---- Security codes --------------------------------------------------------

namespace {

// Gives the zero-based place of the checked button, or -1 when none is checked: with the second of
// three checked the result is 1. The order of the arguments therefore decides the stored policy
// number.
int RadioPosition(std::initializer_list<QRadioButton*> radios)
{
    int i = 0;
    for (QRadioButton* r : radios) {
        if (r->isChecked())
            return i;
        ++i;
    }
    return -1;
}

} // namespace

CDlgNewTokenVendorSecurity::CDlgNewTokenVendorSecurity(CRovDoc* doc, std::shared_ptr<const CTokenModel> model)
    : CTokenModelPage(doc, GetResString(IDS_TM_SECURITY_TITLE), GetResString(IDS_TM_SECURITY_TITLE),
                      GetResString(IDS_TM_SECURITY_SUBTITLE)),
      m_ui(std::make_unique<Ui::PageNewTokenVendorSecurity>()), m_model(std::move(model))
{
    m_ui->setupUi(this);
}

// Runs before the members are destroyed, so the pages held in m_pins, m_soPins and m_summary are
// still alive when the sheet detaches them. If the sheet was destroyed first, Wizard() is null and
// there is nothing to do.
CDlgNewTokenVendorSecurity::~CDlgNewTokenVendorSecurity()
{
    // The code pages and the summary go with this page: the sheet lets them go first.
    if (CTokenModelSheet* sheet = Wizard())
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            if (sheet->GetPage(i) == this)
                sheet->RemovePagesAfter(i);
}

// Keeps pointers to the caller's step data, which must outlive this page. Call it before the page
// is first left: the pointers are passed on to the summary only when that is created.
void CDlgNewTokenVendorSecurity::SetSteps(VendorSelectData* select, PlasticData* plastic, MifareData* mifare)
{
    m_select = select;
    m_plastic = plastic;
    m_mifare = mifare;
}

void CDlgNewTokenVendorSecurity::FillPage()
{
    GetGuiHelper().AddToolsById();
    if (m_model) {
        m_pinPolicy = m_model->GetPinPolicy();
        m_soPinPolicy = m_model->GetSoPinPolicy();
    }
    QRadioButton* pin[] = {m_ui->pinKeepRadio, m_ui->pinEachRadio, m_ui->pinSameRadio};
    QRadioButton* sopin[] = {m_ui->soPinKeepRadio, m_ui->soPinEachRadio, m_ui->soPinSameRadio};
    // Policies are 0 keep, 1 one code per slot, 2 the same code for all, in the order of the
    // arrays. The clamp keeps an odd stored value inside them: 7 selects the last radio and -1 the
    // first.
    pin[std::clamp(m_pinPolicy, 0, 2)]->setChecked(true);
    sopin[std::clamp(m_soPinPolicy, 0, 2)]->setChecked(true);
}

bool CDlgNewTokenVendorSecurity::SaveData()
{
    m_pinPolicy = RadioPosition({m_ui->pinKeepRadio, m_ui->pinEachRadio, m_ui->pinSameRadio});
    m_soPinPolicy = RadioPosition({m_ui->soPinKeepRadio, m_ui->soPinEachRadio, m_ui->soPinSameRadio});
    return true;
}

// Finds the slots page at 0 for a stored model and at 1 for a new one, behind the chip page. For a
// new model a page without a reader counts as missing, which lets AfterNext use Reader() without a
// test.
CDlgNewTokenVendorSlots* CDlgNewTokenVendorSecurity::SlotsPage() const
{
    if (!Wizard())
        return nullptr;
    auto* slotSet = dynamic_cast<CDlgNewTokenVendorSlots*>(Wizard()->GetPage(m_model ? 0 : 1));
    return slotSet && (m_model || slotSet->Reader()) ? slotSet : nullptr;
}

// Rebuilds everything behind the security page to suit the chosen policies. For a new model with
// two slots, PIN policy 1 and SO PIN policy 2, this page is 2, PIN pages take 3 and 4, the SO PIN
// page 5 and the summary 6. Without a usable slots page it returns -1 and the sheet stays.
int CDlgNewTokenVendorSecurity::AfterNext()
{
    const CDlgNewTokenVendorSlots* slotSet = SlotsPage();
    if (!slotSet)
        return -1;
    const int n = m_model ? slotSet->SlotCount() : slotSet->Reader()->GetTokenSlotCount();
    CTokenModelSheet* sheet = Wizard();
    const int self = sheet->GetActiveIndex();
    // The sheet holds plain pointers to the code pages, so they are detached before the vectors
    // free them. The new pages start over: codes settings entered on the old ones are not carried
    // across.
    sheet->RemovePagesAfter(self);
    m_pins.clear();
    m_soPins.clear();
    // A page of the stored policy starts from the stored code.
    auto start = [&](int kind, int slot) {
        if (!m_model)
            return CodeSettings{};
        const int stored = kind == 0 ? m_model->GetPinPolicy() : m_model->GetSoPinPolicy();
        const auto& codes = kind == 0 ? m_model->GetPinCodes() : m_model->GetSoPinCodes();
        const int chosen = kind == 0 ? m_pinPolicy : m_soPinPolicy;
        // The page for all slots passes -1 and takes entry 0, where a shared code is stored.
        const size_t at = size_t(std::max(slot, 0));
        // Stored settings fit only the policy they were saved under. If the policy has changed, or
        // the model has no entry for the slot, the page starts from defaults.
        if (chosen != stored || at >= codes.size())
            return CodeSettings{};
        const CCode_DATA& c = codes[at];
        return CodeSettings{c.source, c.syntax, QString(), c.length, c.save != 0, c.print != 0};
    };
    auto make = [&](int kind, int policy, std::vector<std::unique_ptr<CDlgNewTokenVendorPin>>& list) {
        // Policy 2 gives one page with slot -1, policy 1 a page for each slot, and policy 0 none,
        // since there is nothing to ask.
        if (policy == 2)
            list.push_back(std::make_unique<CDlgNewTokenVendorPin>(GetDoc(), kind, -1, start(kind, -1)));
        else if (policy == 1)
            for (int slot = 0; slot < n; ++slot)
                list.push_back(std::make_unique<CDlgNewTokenVendorPin>(GetDoc(), kind, slot, start(kind, slot)));
        for (auto& page : list)
            sheet->AddPage(page.get());
    };
    make(0, m_pinPolicy, m_pins);
    make(1, m_soPinPolicy, m_soPins);
    // The summary is made once and added again on later rounds, always last. Its text can't go
    // stale, because it is rebuilt whenever the page is activated.
    if (!m_summary) {
        m_summary = std::make_unique<CDlgNewTokenVendorSummary>(GetDoc(), m_model);
        m_summary->SetSteps(m_select, m_plastic, m_mifare);
    }
    sheet->AddPage(m_summary.get());
    return 0;
}

// Reads the slots page and code pages as they stand now. The code lists have one entry per code
// page: none under policy 0, one under policy 2, one per slot under policy 1. If the slots page
// isn't usable, slot count and map keep their defaults.
SlotSettings CDlgNewTokenVendorSecurity::Collect() const
{
    SlotSettings s;
    if (const CDlgNewTokenVendorSlots* slotSet = SlotsPage()) {
        s.slotCount = slotSet->SlotCount();
        s.handleMap = slotSet->HandleMap();
    }
    s.pinPolicy = m_pinPolicy;
    s.soPinPolicy = m_soPinPolicy;
    for (const auto& p : m_pins)
        s.pins.push_back(p->Data());
    for (const auto& p : m_soPins)
        s.soPins.push_back(p->Data());
    return s;
}

// ---- Code pages ------------------------------------------------------------

namespace {

// Kind 0 means PIN and any other value SO PIN; a negative slot means one code for all slots. So
// (0, 2) gives the PIN title for slot 2, and (1, -1) the SO PIN title for all.
QString CodeTitle(int kind, int slot)
{
    if (kind == 0)
        return slot < 0 ? GetResString(IDS_TM_PIN_ALL_TITLE) : FormatRes(IDS_TM_PIN_SLOT_TITLE, slot);
    return slot < 0 ? GetResString(IDS_TM_SOPIN_ALL_TITLE) : FormatRes(IDS_TM_SOPIN_SLOT_TITLE, slot);
}

} // namespace

CDlgNewTokenVendorPin::CDlgNewTokenVendorPin(CRovDoc* doc, int kind, int slot, const CodeSettings& start)
    : CTokenModelPage(doc, CodeTitle(kind, slot), CodeTitle(kind, slot),
                      GetResString(kind == 0 ? IDS_TM_PIN_SUBTITLE : IDS_TM_SOPIN_SUBTITLE)),
      m_ui(std::make_unique<Ui::PageNewTokenVendorPin>()), m_kind(kind), m_slot(slot), m_data(start)
{
    m_ui->setupUi(this);
    // Moving between modes toggles two radios, so ApplyMode can run twice; it only sets enabled
    // states from the current choice.
    for (QRadioButton* r : {m_ui->keepRadio, m_ui->ownerRadio, m_ui->systemRadio})
        connect(r, &QRadioButton::toggled, this, [this] { ApplyMode(); });
}

CDlgNewTokenVendorPin::~CDlgNewTokenVendorPin() = default;

void CDlgNewTokenVendorPin::FillPage()
{
    GetGuiHelper().AddToolsById();
    m_ui->syntaxCombo->clear();
    m_ui->syntaxCombo->addItem(QStringLiteral("ASCII Numeric"), 0);
    // Leaving this entry out shifts the ones after it, so the syntax number travels as item data:
    // "HEX String" is at index 1 on a PIN page but still has the value 2.
    if (m_kind == 1)
        m_ui->syntaxCombo->addItem(QStringLiteral("HEX Binary"), 1);
    m_ui->syntaxCombo->addItem(QStringLiteral("HEX String"), 2);
    // A syntax that isn't offered, such as 1 on a PIN page, gives index -1 and leaves the combo
    // without a choice.
    m_ui->syntaxCombo->setCurrentIndex(m_ui->syntaxCombo->findData(m_data.syntax));
    // The range has to be set before the value, because setValue clamps to the range in force at
    // that moment.
    m_ui->lengthSpin->setRange(0, 32767);
    // A stored length counts only for mode 2, the generated code. Other modes start at 4, so a
    // stored length of 0 isn't offered when the user switches to generating.
    m_ui->lengthSpin->setValue(m_data.mode == 2 ? m_data.length : 4);
    m_ui->saveCheck->setChecked(m_data.save);
    m_ui->printCheck->setChecked(m_data.print);
    QRadioButton* modes[] = {m_ui->keepRadio, m_ui->ownerRadio, m_ui->systemRadio};
    modes[std::clamp(m_data.mode, 0, 2)]->setChecked(true);
    ApplyMode();
}

// Mode numbers follow the array in FillPage: 0 keep, 1 owner, 2 system. With no radio checked the
// result is 0.
int CDlgNewTokenVendorPin::Mode() const
{
    return m_ui->systemRadio->isChecked() ? 2 : m_ui->ownerRadio->isChecked() ? 1 : 0;
}

// Syntax requirements and archiving apply only to codes the system generates, so both groups are
// disabled in the other modes.
void CDlgNewTokenVendorPin::ApplyMode()
{
    const bool generated = Mode() == 2;
    m_ui->requirementsGroup->setEnabled(generated);
    m_ui->archiveGroup->setEnabled(generated);
}

// Collects into a local and replaces m_data only after the check has passed, so a refused page
// keeps its last accepted settings.
bool CDlgNewTokenVendorPin::SaveData()
{
    CodeSettings c;
    c.mode = Mode();
    c.syntax = Selected(m_ui->syntaxCombo);
    c.syntaxText = m_ui->syntaxCombo->currentText();
    c.length = m_ui->lengthSpin->value();
    c.save = m_ui->saveCheck->isChecked();
    c.print = m_ui->printCheck->isChecked();
    if (const auto error = CheckCodePage(c))
        return Fail(*error);
    m_data = c;
    return true;
}

// ---- Summary ---------------------------------------------------------------

CDlgNewTokenVendorSummary::CDlgNewTokenVendorSummary(CRovDoc* doc, std::shared_ptr<const CTokenModel> model)
    : CTokenModelPage(doc, tr("Podsumowanie"),
                      GetResString(model ? IDS_TMM_SUMMARY_TITLE : IDS_TM_SUMMARY_TITLE),
                      GetResString(IDS_TM_SUMMARY_SUBTITLE)),
      m_ui(std::make_unique<Ui::PageNewTokenVendorSummary>()), m_model(std::move(model))
{
    // The base class is built before m_model takes over the pointer, so the title choice above
    // still sees whether a model was given.
    m_ui->setupUi(this);
}

CDlgNewTokenVendorSummary::~CDlgNewTokenVendorSummary() = default;

// Borrows the caller's data like the security page does. Without select there is no document, and
// finishing a new model is refused; a missing plastic step is replaced by defaults.
void CDlgNewTokenVendorSummary::SetSteps(VendorSelectData* select, PlasticData* plastic, MifareData* mifare)
{
    m_select = select;
    m_plastic = plastic;
    m_mifare = mifare;
}

void CDlgNewTokenVendorSummary::FillPage()
{
    GetGuiHelper().AddToolsById();
}

bool CDlgNewTokenVendorSummary::OnSetActive()
{
    CTokenModelPage::OnSetActive();
    // Built on every visit, since the user can go back and change earlier pages in between.
    m_ui->summaryEdit->setPlainText(BuildSummaryText());
    return true;
}

// Next on the summary doesn't move on: it swaps Back and Next for a save button, and the -1 keeps
// the page open. Saving a model therefore takes a second, deliberate click.
int CDlgNewTokenVendorSummary::AfterNext()
{
    Wizard()->SetFinishText(GetResString(IDS_SAVE_CAPTION));
    return -1;
}

// Takes the chip settings from whichever chip page stands first. The card's slot count is added
// only when the slots page has a reader. For a stored model page 0 is the slots page, so neither
// cast matches and the result is empty.
ChipData CDlgNewTokenVendorSummary::Chip() const
{
    CTokenModelPage* first = Wizard() ? Wizard()->GetPage(0) : nullptr;
    if (auto* pkcs11 = dynamic_cast<CDlgNewTokenVendor*>(first)) {
        ChipData d = pkcs11->Data();
        if (auto* slotSet = dynamic_cast<CDlgNewTokenVendorSlots*>(Wizard()->GetPage(1)); slotSet && slotSet->Reader())
            d.tokenSlotCount = slotSet->Reader()->GetTokenSlotCount();
        return d;
    }
    if (auto* csp = dynamic_cast<CDlgNewTokenVendorCsp*>(first))
        return csp->Data();
    return {};
}

SlotSettings CDlgNewTokenVendorSummary::Slots() const
{
    // A stored model has no chip page, which moves the security page from 2 to 1. If another page
    // or none is at that place, default settings are returned.
    const int security = m_model ? 1 : 2;
    auto* page = Wizard() ? dynamic_cast<CDlgNewTokenVendorSecurity*>(Wizard()->GetPage(security)) : nullptr;
    return page ? page->Collect() : SlotSettings{};
}

// Puts the document together from the step data and the current pages. Without plastic data a
// shared default stands in, as the builder needs an object; without select the result is empty.
QString CDlgNewTokenVendorSummary::BuildDocument() const
{
    static const PlasticData kNoPlastic;
    return m_select ? TokenModelDocument(*m_select, m_plastic ? *m_plastic : kNoPlastic, Chip(), Slots()) : QString();
}

// A stored model changes only its slot and code settings, so its summary covers just those.
QString CDlgNewTokenVendorSummary::BuildSummaryText() const
{
    if (m_model)
        return TokenModelConfigSummary(Slots());
    return m_select ? TokenModelSummary(*m_select, Chip(), Slots()) : QString();
}

// Writes the result, and its success decides whether the sheet closes. A stored model has only its
// configuration block updated, under its own id, and needs no select data; a new model is created
// from the full document.
bool CDlgNewTokenVendorSummary::OnWizardFinish()
{
    if (m_model)
        return UpdateTokenModelConfig(*GetDoc(), m_model->GetId(), TokenModelConfigBlock(Slots()));
    if (!m_select)
        return false;
    return CreateTokenModel(*GetDoc(), *m_select, Chip(), BuildDocument());
}

} // namespace policies
