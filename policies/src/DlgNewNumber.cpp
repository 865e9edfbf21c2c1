/*
 * Creates a named number sequence on the server from what the user types into a dialog. OnCreate
 * copies the controls into m_data with Exchange, has CheckNumber validate and parse that copy, and
 * passes both to CreateNumber, so the remote call must come after a successful check.
 * NumberNameTaken serves the name button and also explains a refused creation. The default button
 * moves between OK and the name check as the focus and the name change.
 */
#include "policies/DlgNewNumber.h"

#include "ui_DlgNewNumber.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/StatusText.h"
#include "gui/Controls.h"
#include "gui/Icons.h"
#include "gui/WaitCursor.h"
#include "options/TagDlg.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDoc.h"

#include <QApplication>
#include <QEvent>

namespace policies {

namespace {

// CheckNumber returns these control ids with a refusal, and OnCreate looks them up to focus the
// field at fault, so they have to match the ids in the form.
constexpr int kNameId = 29223, kFormatId = 29229, kMinimumId = 11410, kMaximumId = 29226, kStartId = 11412;

using gui::WaitCursor;

// The whole text must be one decimal number once outer spaces are gone: " 42 " gives 42, while
// "4x", an empty text or a value beyond 64 bits gives nullopt.
std::optional<int64_t> Number(const QString& text)
{
    bool ok = false;
    const int64_t value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<int64_t>(value) : std::nullopt;
}

}  // namespace

// The checks run in a fixed order and the first failure wins, so the user gets one message and one
// field at a time. A message of 0 means success, and only then does the result carry the parsed
// numbers.
NumberCheck CheckNumber(const CDlgNewNumber_DATA& data)
{
    if (data.name.isEmpty())
        return {IDS_NUMBER_NO_NAME, kNameId};
    if (data.format.isEmpty())
        return {IDS_NUMBER_NO_FORMAT, kFormatId};
    const auto minimum = Number(data.minimum), maximum = Number(data.maximum), start = Number(data.start);
    if (!minimum)
        return {IDS_NUMBER_NOT_A_NUMBER, kMinimumId};
    if (!maximum)
        return {IDS_NUMBER_NOT_A_NUMBER, kMaximumId};
    if (!start)
        return {IDS_NUMBER_NOT_A_NUMBER, kStartId};
    // Equal limits pass: minimum 5 and maximum 5 are accepted, and then 5 is the one valid start.
    if (*maximum < *minimum)
        return {IDS_NUMBER_OUT_OF_RANGE, kMaximumId};
    // Both limits are inclusive. With 1 and 100 a start of 1 or 100 passes, while 0 or 101 is
    // refused.
    if (*start < *minimum || *start > *maximum)
        return {IDS_NUMBER_OUT_OF_RANGE, kStartId};
    return {0, 0, *minimum, *maximum, *start};
}

// Takes the limits from the parsed numbers and not from the texts in data, so call it only with a
// NumberCheck whose message is 0. The remote result is returned as it is; OnCreate treats 0 as
// success.
int CreateNumber(CRovDoc& doc, const CDlgNewNumber_DATA& data, const NumberCheck& numbers)
{
    const BrixHandles h = doc.GetHandles();
    int32_t id = 0;
    // Turns the single reset choice into the three separate flags of the call: ResetMonthly sends
    // 0, 1, 0 for year, month and day, and ResetNever sends 0, 0, 0.
    const auto flag = [&data](int reset) { return static_cast<uint8_t>(data.reset == reset ? 1 : 0); };
    return brix_CreateNumber(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), W(data.name),
                             W(data.description), numbers.minimum, numbers.maximum, numbers.start, W(data.format),
                             static_cast<uint8_t>(data.wrap ? 1 : 0), flag(ResetYearly), flag(ResetMonthly),
                             flag(ResetDaily), &id);
}

// Has three outcomes. A failed call gives nullopt, so that callers can't take a failure for a free
// name.
std::optional<bool> NumberNameTaken(CRovDoc& doc, const QString& name)
{
    const BrixHandles h = doc.GetHandles();
    int exists = 0;
    if (brix_CheckNumberName(h.connection, h.userContext, h.sessionContext, doc.GetVSpaceID(), W(name), &exists) != 0)
        return std::nullopt;
    return exists != 0;
}

CDlgNewNumber::CDlgNewNumber(CRovDoc* doc, QWidget* parent, int initial)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewNumber")),
      m_ui(std::make_unique<Ui::DlgNewNumber>()),
      m_initial(initial)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewNumber"));
    SetIconId(733);
    // The preset limits are written before any signal is connected, so showing them does not mark
    // the dialog as modified.
    m_ui->minimumEdit->setText(m_data.minimum);
    m_ui->maximumEdit->setText(m_data.maximum);
    m_ui->startEdit->setText(m_data.start);
    // These two edits are watched for focus changes, which eventFilter uses to move the default
    // button.
    m_ui->nameEdit->installEventFilter(this);
    m_ui->descriptionEdit->installEventFilter(this);
    // The name has its own slot because it also drives the check button; the other edits go
    // straight to SetModified.
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, &CDlgNewNumber::OnNameChanged);
    for (QLineEdit* e :
         {m_ui->descriptionEdit, m_ui->formatEdit, m_ui->minimumEdit, m_ui->maximumEdit, m_ui->startEdit})
        connect(e, &QLineEdit::textChanged, this, &CRovDialog::SetModified);
    connect(m_ui->checkNameButton, &QPushButton::clicked, this, &CDlgNewNumber::OnCheckName);
    connect(m_ui->formatButton, &QPushButton::clicked, this, &CDlgNewNumber::OnFormat);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewNumber::OnCreate);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgNewNumber::reject);
}

// Defined here because deleting the unique_ptr's form needs the complete Ui::DlgNewNumber type.
CDlgNewNumber::~CDlgNewNumber() = default;

void CDlgNewNumber::FillDialog()
{
    GetToolTip().AddToolsById();
    // With -1 the name check stays off until the first typed character turns it on through
    // OnNameChanged.
    if (m_initial == -1)
        m_ui->checkNameButton->setEnabled(false);
    else
        OnNameChanged(m_ui->nameEdit->text());
    SetStatusText(QStringLiteral(" "));
    m_ui->nameEdit->setPlaceholderText(GetResString(IDS_CUE_ENTER_NAME));
    m_ui->descriptionEdit->setPlaceholderText(GetResString(IDS_CUE_ENTER_DESCRIPTION));
    // OK starts as the default button, whatever OnNameChanged chose above.
    m_ui->checkNameButton->setDefault(false);
    m_ui->okButton->setDefault(true);
    m_ui->checkNameButton->setIcon(gui::TarnelIcon(kCheckNameBitmap));
    m_ui->formatButton->setIcon(gui::TarnelIcon(kTagBitmap));
}

// Works one way, from the controls into m_data. Call it before using m_data, which does not follow
// the user's typing by itself.
void CDlgNewNumber::Exchange()
{
    m_data.name = m_ui->nameEdit->text();
    m_data.description = m_ui->descriptionEdit->text();
    m_data.format = m_ui->formatEdit->text();
    m_data.minimum = m_ui->minimumEdit->text();
    m_data.maximum = m_ui->maximumEdit->text();
    m_data.start = m_ui->startEdit->text();
    m_data.wrap = m_ui->wrapCheck->isChecked() ? 1 : 0;
    // ResetNever is the fallback when none of the three buttons is checked, so no fourth button
    // has to be read.
    m_data.reset = m_ui->yearlyRadio->isChecked()    ? ResetYearly
                   : m_ui->monthlyRadio->isChecked() ? ResetMonthly
                   : m_ui->dailyRadio->isChecked()   ? ResetDaily
                                                     : ResetNever;
}

void CDlgNewNumber::OnNameChanged(const QString& text)
{
    SetModified();
    // Taken before the button is updated, so that only the step from an empty to a filled name
    // moves the default button. Typing "ab" moves it at "a" and leaves it alone at "b".
    const bool wasDisabled = !m_ui->checkNameButton->isEnabled();
    m_ui->checkNameButton->setEnabled(!text.isEmpty());
    if (wasDisabled && m_ui->checkNameButton->isEnabled()) {
        m_ui->okButton->setDefault(false);
        m_ui->checkNameButton->setDefault(true);
    }
}

// While the name has the focus the name check is the default button, and on leaving it OK is
// again. The description only takes the role from OK and gives it back. The event is always passed
// on, since the edits need their focus events too.
bool CDlgNewNumber::eventFilter(QObject* watched, QEvent* event)
{
    const bool in = event->type() == QEvent::FocusIn, out = event->type() == QEvent::FocusOut;
    if (watched == m_ui->nameEdit && (in || out)) {
        m_ui->okButton->setDefault(out);
        m_ui->checkNameButton->setDefault(in);
    } else if (watched == m_ui->descriptionEdit && (in || out)) {
        m_ui->okButton->setDefault(out);
    }
    return CRovDialog::eventFilter(watched, event);
}

void CDlgNewNumber::OnFormat()
{
    // From the format as it now stands, so that nothing typed is lost.
    options::CTagDlg tags(IDS_NUMBER_FORMAT_TITLE, options::TagsAutonumber, m_ui->formatEdit->text(), -1, this);
    // Cancelling leaves the format alone. An accepted text that differs fires textChanged, which
    // marks the dialog as modified.
    if (tags.DoModal() == QDialog::Accepted)
        m_ui->formatEdit->setText(tags.GetText());
}

void CDlgNewNumber::OnCheckName()
{
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    Exchange();
    std::optional<bool> taken;
    {
        // The inner scope ends the wait cursor before a message box opens.
        const WaitCursor wait;
        taken = NumberNameTaken(*doc, m_data.name);
    }
    if (!taken)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (*taken)
        AfxMessageBox(FormatRes(IDS_NUMBER_NAME_EXISTS, m_data.name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(FormatRes(IDS_NUMBER_NAME_FREE, m_data.name), MB_OK | MB_ICONINFORMATION);
}

void CDlgNewNumber::OnCreate()
{
    Exchange();
    const NumberCheck check = CheckNumber(m_data);
    // The field gets the focus even when the user has turned validation messages off, so a refusal
    // is still visible.
    if (check.message != 0) {
        if (GetShowValidationMessages())
            AfxMessageBox(check.message, MB_OK | MB_ICONERROR);
        if (QWidget* field = gui::ctrl<QWidget>(this, check.control))
            field->setFocus();
        return;
    }
    CRovDoc* doc = GetDoc();
    if (!doc)
        return;
    int result = 0;
    {
        const WaitCursor wait;
        result = CreateNumber(*doc, m_data, check);
    }
    if (result == 0) {
        AfxMessageBox(FormatRes(IDS_NUMBER_CREATED, m_data.name), MB_OK | MB_ICONINFORMATION);
        accept();
        return;
    }
    // The failed call gives only a result code, so the name is looked up to find a more helpful
    // reason. If that lookup fails as well, the general message is shown. Either way the dialog
    // stays open with its input.
    const std::optional<bool> taken = NumberNameTaken(*doc, m_data.name);
    if (taken && *taken)
        AfxMessageBox(FormatRes(IDS_NUMBER_NAME_EXISTS, m_data.name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
}

}  // namespace policies
