/*
 * Creates groups and asks for confirmation of operations by a typed code. CDlgNewGroup checks a
 * name on request and can create several groups in a row. CDlgCode holds the shared confirmation
 * logic for CDlgDeleteGroup and CDlgAckOper: the constructor calls Setup after setupUi, FillDialog
 * calls MakeCode, and OnOK compares the input with the code. The derived classes here add only the
 * details on display.
 */
#include "administration/GroupDialogs.h"

#include "AdminCalls.h"
#include "editors/TypedText.h"

#include "ui_DlgAckOper.h"
#include "ui_DlgDeleteGroup.h"
#include "ui_DlgNewGroup.h"

#include "session/RovDict.h"

#include "core/RandomString.h"
#include "core/RovException.h"
#include "gui/Icons.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"

namespace administration {

namespace {

// The only account type that the new group dialog offers.
constexpr int kGroupType = 101;
constexpr int kCodeLength = 8;

} // namespace

// ---- New group -----------------------------------------------------------------

CDlgNewGroup::CDlgNewGroup(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewGroup")), m_ui(std::make_unique<Ui::DlgNewGroup>())
{
    m_ui->setupUi(this);
    SetIconId(733);
    m_ui->checkNameButton->setIcon(gui::ThemeIcon("edit-find"));
    // Listens to textChanged rather than textEdited, so clearing the field from code also updates
    // the button.
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        SetModified();
        m_ui->checkNameButton->setEnabled(!text.isEmpty());
    });
    connect(m_ui->checkNameButton, &QToolButton::clicked, this, [this] { OnCheckName(); });
    connect(m_ui->okButton, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CRovDialog::reject);
}

CDlgNewGroup::~CDlgNewGroup() = default;

void CDlgNewGroup::FillDialog()
{
    m_ui->checkNameButton->setEnabled(false);
    m_ui->nameEdit->setPlaceholderText(Res(IDS_CUE_GROUP_NAME));
    const CRovAccountTypes& types = GetDoc()->Dictionaries().accountTypes;
    m_ui->typeCombo->clear();
    int position = 0, id = 0;
    QString name;
    types.GetStartPosition(position);
    // GetNext advances the position and fills in id and name until it returns false. If the
    // dictionary lacks the group type, the combo stays empty and OnCreate goes no further than its
    // first test.
    while (types.GetNext(position, id, name))
        if (id == kGroupType)
            m_ui->typeCombo->addItem(name, id);
    m_ui->typeCombo->setCurrentIndex(-1);
}

// Purely informative: it reserves nothing, and OnCreate does not depend on its having been run.
void CDlgNewGroup::OnCheckName()
{
    if (!editors::TypedLinesAccepted({m_ui->nameEdit}))
        return;
    WaitCursor wait;
    CRovDoc& doc = *GetDoc();
    const QString name = m_ui->nameEdit->text();
    int exists = 0;
    // The return value tells whether the call worked, and exists is meaningful only when it is 0.
    // That is why failure is tested first.
    if (Brix(doc, [&](auto... h) { return brix_CheckGroupName(h..., doc.GetVSpaceID(), W(name), &exists); }) != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists)
        AfxMessageBox(IDS_GROUP_NAME_TAKEN, MB_OK | MB_ICONERROR);
    else
        AfxMessageBox(IDS_GROUP_NAME_FREE, MB_OK | MB_ICONINFORMATION);
}

void CDlgNewGroup::OnCreate()
{
    // A missing type gives no message; moving the focus to the combo is the only hint.
    if (m_ui->typeCombo->currentIndex() < 0) {
        m_ui->typeCombo->setFocus();
        return;
    }
    if (!editors::TypedLinesAccepted({m_ui->nameEdit}))
        return;
    const QString name = m_ui->nameEdit->text();
    const int type = DataId(m_ui->typeCombo->currentData());
    int id = 0;
    // On failure the dialog stays open with its input intact, so the user can correct the name and
    // retry.
    if (Brix(*GetDoc(), [&](auto... h) { return brix_CreateGroup(h..., W(name), type, &id); }) != 0) {
        AfxMessageBox(IDS_GROUP_NOT_CREATED, MB_OK | MB_ICONERROR);
        return;
    }
    // The group already exists at this point, and the question is only whether to enter another.
    // Any answer but Yes closes the dialog as accepted; Yes resets the fields for the next one.
    if (AfxMessageBox(FormatRes(IDS_GROUP_CREATED_ANOTHER, name, id), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        done(QDialog::Accepted);
        return;
    }
    m_ui->nameEdit->clear();
    m_ui->typeCombo->setCurrentIndex(-1);
    SetModified();
    m_ui->checkNameButton->setEnabled(false);
}

// ---- Confirmation code -----------------------------------------------------------

CDlgCode::CDlgCode(CRovDoc* doc, QWidget* parent, const QString& className)
    : CRovDialog(doc, parent, className), m_missingText(IDS_CONFIRM_CODE_MISSING), m_wrongText(IDS_CONFIRM_CODE_WRONG)
{
}

// Stores the pointers and IDs that the other methods use, so it must run before MakeCode and OnOK.
// The labels and edits belong to the derived dialog's form and are only borrowed.
void CDlgCode::Setup(QLabel* code, QLineEdit* typed, int codeId, int instructionId, std::initializer_list<int> valueIds)
{
    m_codeLabel = code;
    m_typed = typed;
    m_codeId = codeId;
    m_instructionId = instructionId;
    m_valueIds = valueIds;
    QFont font = code->font();
    // Scales from the form's own font, so a 10 point label becomes 16 point.
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    code->setFont(font);
    // The buttons are found by ID, and a form that lacks one is tolerated: it simply gets no
    // connection.
    if (auto* ok = gui::ctrl<QPushButton>(this, IDOK))
        connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    if (auto* cancel = gui::ctrl<QPushButton>(this, IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Draws a new eight-digit code each time it is called, which makes any earlier code invalid.
void CDlgCode::MakeCode()
{
    GetToolTip().AddToolsById();
    m_code = RandomDigitString(kCodeLength);
    m_codeLabel->setText(m_code);
}

// Only the whole code, exactly as shown, confirms.
void CDlgCode::OnOK()
{
    if (!CheckInput())
        return;
    const QString typed = m_typed->text();
    if (typed.isEmpty()) {
        Refuse(GetShowValidationMessages(), Res(m_missingText), m_typed);
        return;
    }
    // Compared as text, not as a number: for the code 00123456, typing 123456 is refused, and so
    // is the right code with a space after it.
    if (m_code.isEmpty() || typed != m_code) {
        Refuse(GetShowValidationMessages(), Res(m_wrongText), m_typed);
        return;
    }
    // Runs before the dialog closes, so whatever an override does here is finished by the time the
    // caller sees Accepted.
    Confirmed();
    done(QDialog::Accepted);
}

CDlgDeleteGroup::CDlgDeleteGroup(int groupId, CRovDoc* doc, QWidget* parent)
    : CDlgCode(doc, parent, QStringLiteral("CDlgDeleteGroup")), m_ui(std::make_unique<Ui::DlgDeleteGroup>()), m_groupId(groupId)
{
    m_ui->setupUi(this);
    Setup(m_ui->codeText, m_ui->codeEdit, 29007, 29008, {29004, 29005, 29006});
}

CDlgDeleteGroup::~CDlgDeleteGroup() = default;

void CDlgDeleteGroup::FillDialog()
{
    MakeCode();
    m_ui->idText->setText(QString::number(m_groupId));
    // A group is loaded through the account class, by its group ID, and its space is then looked
    // up from the result.
    CUlvAccount group(*GetDoc());
    group.Load(m_groupId);
    if (group.GetResult() != 0)
        ThrowGUIException();
    m_ui->nameText->setText(QString::fromUtf16(group.GetName()));
    CUlvVspace space(*GetDoc());
    space.Load(group.GetVspaceId());
    if (space.GetResult() != 0)
        ThrowGUIException();
    m_ui->thirdText->setText(QString::fromUtf16(space.GetName()));
}

CDlgAckOper::CDlgAckOper(int objectId, const QString& name, const QString& operation, CRovDoc* doc, QWidget* parent)
    : CDlgCode(doc, parent, QStringLiteral("CDlgAckOper")), m_ui(std::make_unique<Ui::DlgAckOper>()), m_objectId(objectId),
      m_name(name), m_operation(operation)
{
    m_ui->setupUi(this);
    Setup(m_ui->codeText, m_ui->codeEdit, 29365, 29364, {29366, 29367, 29368});
}

CDlgAckOper::~CDlgAckOper() = default;

// Needs no remote lookup: the caller supplied the ID, name and operation text, and they are shown
// as given.
void CDlgAckOper::FillDialog()
{
    MakeCode();
    m_ui->idText->setText(QString::number(m_objectId));
    m_ui->nameText->setText(m_name);
    m_ui->thirdText->setText(m_operation);
}

} // namespace administration
