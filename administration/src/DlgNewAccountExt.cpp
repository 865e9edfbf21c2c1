/*
 * Collects the data for a new account, checks it and hands it to m_run. FillDialog loads the
 * combos according to the account type of the current document, called oper here, and
 * OnTypeChanged and OnSpaceChanged then keep type, space, RA and group rights compatible as the
 * user picks. ReadForm copies the widgets into a NewAccountForm and checks it; OnRun and OnFinish
 * both depend on its verdict. Combo entries carry their IDs as item data, and -1 stands for no
 * selection.
 */
#include "administration/DlgNewAccountExt.h"

#include "ui_DlgNewAccountExt.h"

#include "AdminCalls.h"

#include "core/Registry.h"
#include "editors/TypedText.h"
#include "gui/FileHelpers.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/SessionOptions.h"
#include "shell/ListInfo.h"

#include <QLabel>
#include <QStatusBar>

namespace administration {

namespace {

constexpr char16_t kWindowKey[] = u"Software\\Halvor\\Tarnel\\Windows\\CDlgNewAccountExt";
constexpr char16_t kShowAttrib[] = u"m_bBtnShowAttrib";

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Tests the index first because an empty selection has no item data to convert. Callers rely on -1
// falling outside the ID ranges they compare with.
int ChosenId(const QComboBox* combo)
{
    return combo->currentIndex() < 0 ? -1 : DataId(combo->currentData());
}

} // namespace

CDlgNewAccountExt::CDlgNewAccountExt(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewAccountExt")), m_ui(std::make_unique<Ui::DlgNewAccountExt>()),
      m_run(*doc, this, [this](const QString& text) { SetPane(text); })
{
    m_ui->setupUi(this);
    SetIconId(733);
    m_ui->vspaceInfoButton->setIcon(gui::ThemeIcon("dialog-information"));
    // The activated signal comes only from a user's pick, not from setCurrentIndex. The two
    // handlers can therefore change each other's combo without calling one another in a loop.
    connect(m_ui->typeCombo, &QComboBox::activated, this, [this] {
        SetModified();
        OnTypeChanged();
    });
    connect(m_ui->vspaceCombo, &QComboBox::activated, this, [this] {
        SetModified();
        OnSpaceChanged();
    });
    connect(m_ui->nameEdit, &QLineEdit::textEdited, this, &CRovDialog::SetModified);
    // The casts give the initializer list a single element type. rightsGroup is connected
    // separately because QGroupBox is not a QAbstractButton.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(m_ui->groupCheck), static_cast<QAbstractButton*>(m_ui->docCheck),
                               static_cast<QAbstractButton*>(m_ui->labelCheck), static_cast<QAbstractButton*>(m_ui->tokenRadio)})
        connect(b, &QAbstractButton::toggled, this, [this] { EnableDependents(); });
    connect(m_ui->rightsGroup, &QGroupBox::toggled, this, [this] { EnableDependents(); });
    connect(m_ui->attributesCheck, &QCheckBox::toggled, this, [this](bool on) { ShowAttributes(on); });
    connect(m_ui->vspaceInfoButton, &QToolButton::clicked, this, [this] {
        const int space = ChosenId(m_ui->vspaceCombo);
        if (space < 0)
            return;
        shell::CListInfo info(shell::InfoKind::Vspace, space, GetDoc(), this);
        info.DoModal();
    });
    // Closes with its own result code, so the caller can tell this exit from accept and reject.
    connect(m_ui->advancedButton, &QPushButton::clicked, this, [this] { done(kAdvanced); });
    connect(m_ui->runButton, &QPushButton::clicked, this, [this] { OnRun(); });
    connect(m_ui->finishButton, &QPushButton::clicked, this, [this] { OnFinish(); });
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgNewAccountExt::~CDlgNewAccountExt() = default;

bool CDlgNewAccountExt::IsRedLabel(int id)
{
    return OneOf(id, {18102, 18103, 18138, 18139});
}

void CDlgNewAccountExt::SetPane(const QString& text)
{
    // The label is created in FillDialog, so text that arrives without one is dropped.
    if (m_pane)
        m_pane->setText(text);
}

void CDlgNewAccountExt::EnableDependents()
{
    // The group controls need both the surrounding box and their own check box to be on. The
    // document, label and token options each depend on a single button.
    const bool rights = m_ui->rightsGroup->isChecked();
    m_ui->groupLabel->setEnabled(rights && m_ui->groupCheck->isChecked());
    m_ui->groupCombo->setEnabled(rights && m_ui->groupCheck->isChecked());
    m_ui->docLabel->setEnabled(m_ui->docCheck->isChecked());
    m_ui->docCombo->setEnabled(m_ui->docCheck->isChecked());
    m_ui->labelTemplateLabel->setEnabled(m_ui->labelCheck->isChecked());
    m_ui->labelCombo->setEnabled(m_ui->labelCheck->isChecked());
    m_ui->clearTokenCheck->setEnabled(m_ui->tokenRadio->isChecked());
}

void CDlgNewAccountExt::ShowAttributes(bool show)
{
    m_ui->attributesGroup->setVisible(show);
    // Resizing matters only once the dialog is on screen; before that, the layout has yet to be
    // shown.
    if (isVisible())
        adjustSize();
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kWindowKey));
    // Stores the choice on each toggle, so it is remembered even if the dialog is cancelled.
    // FillDialog reads the same value back, with 0 as the default.
    reg.WriteDword(u"", kShowAttrib, show ? 1 : 0);
}

void CDlgNewAccountExt::FillDialog()
{
    CRovDoc& doc = *GetDoc();
    const int oper = doc.GetAccountType();
    CRegistry reg;
    reg.SetBasePath(QString::fromUtf16(kWindowKey));
    const bool attributes = reg.ReadDword(u"", kShowAttrib, 0) != 0;
    GetToolTip().AddToolsById();

    // The type ID goes in as item data, which is what ChosenId returns later; the visible name is
    // only for display.
    for (int type : OfferedAccountTypes(oper))
        m_ui->typeCombo->addItem(doc.Dictionaries().accountTypes.GetName(type), type);
    m_ui->typeCombo->setCurrentIndex(-1);

    m_pane = new QLabel(m_ui->statusBar);
    m_ui->statusBar->addWidget(m_pane, 1);
    m_ui->statusBar->addWidget(new QLabel(m_ui->statusBar));
    {
        // Without the blocker, restoring the check box would fire toggled and make ShowAttributes
        // write back the value just read. The group's visibility is therefore set by hand below.
        const QSignalBlocker block(m_ui->attributesCheck);
        m_ui->attributesCheck->setChecked(attributes);
    }
    m_ui->attributesGroup->setVisible(attributes);
    EnableDependents();

    SetPane(Res(IDS_FETCHING_VSPACES));
    CDynBuff spaces, ras, groups;
    int count = 0;
    bool failed = false;
    // For type 3, all spaces are listed and none is preselected. Other types get the spaces found
    // by operator ID, with the first one selected and the combo locked.
    if (oper == 3) {
        failed = Brix(doc, [&](auto... h) { return brix_GetAllVSpaces(h..., Out(spaces), &count); }) != 0;
        if (!failed)
            FillComboIdText(m_ui->vspaceCombo, Text(spaces), count, -1);
        m_ui->vspaceCombo->setCurrentIndex(-1);
    } else {
        failed = Brix(doc, [&](auto... h) { return brix_GetAllVSpacesByOperID(h..., Out(spaces), &count); }) != 0;
        if (!failed) {
            FillComboIdText(m_ui->vspaceCombo, Text(spaces), count, -1);
            // An empty list must end at index -1, because there is no entry 0 to select.
            m_ui->vspaceCombo->setCurrentIndex(m_ui->vspaceCombo->count() > 0 ? 0 : -1);
            m_ui->vspaceCombo->setEnabled(false);
            m_ui->vspaceLabel->setEnabled(false);
            m_ui->vspaceInfoButton->setEnabled(true);
        }
        if (oper == 1) {
            m_ui->raLabel->setEnabled(false);
            m_ui->raCombo->setEnabled(false);
            m_ui->rightsGroup->setChecked(false);
        }
    }
    // Only type 5 loads RAs and groups here. A failed RA query counts towards the error message
    // below, while a failed group query just leaves the combo without entries; OnTypeChanged
    // queries groups again for types that take group rights.
    if (oper == 5) {
        const bool raFailed = Brix(doc, [&](auto... h) {
                                  return brix_GetAllRAByVsID(h..., doc.GetVSpaceID(), Out(ras), &count);
                              }) != 0;
        if (!raFailed)
            FillComboIdText(m_ui->raCombo, Text(ras), count, -1);
        failed = failed || raFailed;
        if (Brix(doc, [&](auto... h) {
                return brix_GetAllGroupsByVsID(h..., doc.GetVSpaceID(), doc.GetOperID(), Out(groups), &count);
            }) == 0)
            FillComboIdText(m_ui->groupCombo, Text(groups), count, -1);
        m_ui->raCombo->setCurrentIndex(-1);
        m_ui->groupCombo->setCurrentIndex(-1);
    }
    if (oper == 3) {
        m_ui->raLabel->setEnabled(false);
        m_ui->raCombo->setEnabled(false);
    } else {
        // Repeats the lock made above on success, so that the space combo is also locked when the
        // query failed.
        m_ui->vspaceLabel->setEnabled(false);
        m_ui->vspaceCombo->setEnabled(false);
    }
    // Both handlers run once by hand, since filling the combos in code emits no activated signal.
    // With no type chosen yet, they put the RA, rights and info controls in their starting state.
    OnTypeChanged();
    OnSpaceChanged();
    // One message covers the failed space and RA queries, shown after the controls have been set
    // up.
    if (failed)
        AfxMessageBox(IDS_VIEW_CONFIG_ERROR, MB_OK | MB_ICONERROR);
    SetPane(QStringLiteral(" "));

    m_ui->nameEdit->setPlaceholderText(Res(IDS_ACCOUNT_NAME_CUE));
    FillComboFiles(m_ui->docCombo, SessionOptions().GetDocTemplateDir());
    FillComboFiles(m_ui->labelCombo, SessionOptions().GetLabelTemplateDir());
    m_ui->docCombo->setCurrentIndex(-1);
    m_ui->labelCombo->setCurrentIndex(-1);
}

// Adjusts the other controls to the chosen type. For oper 3 the type decides whether the space is
// fixed or free; for oper 5 it decides whether an RA and group rights apply. Other values of oper
// only get the refresh at the end.
void CDlgNewAccountExt::OnTypeChanged()
{
    CRovDoc& doc = *GetDoc();
    const int oper = doc.GetAccountType();
    const int type = ChosenId(m_ui->typeCombo);
    const auto enableSpace = [this](bool on) {
        m_ui->vspaceCombo->setEnabled(on);
        m_ui->vspaceLabel->setEnabled(on);
    };
    if (oper == 3) {
        // Space 1 is a special case. Picking type 5, 6 or 21 while it is selected clears the space
        // and makes the user choose again, whereas types 9 and 10 may keep it.
        if (ChosenId(m_ui->vspaceCombo) == 1) {
            if (OneOf(type, {5, 6, 21})) {
                m_ui->vspaceCombo->setCurrentIndex(-1);
                enableSpace(true);
            } else if (OneOf(type, {9, 10})) {
                enableSpace(true);
            }
        } else if ((type >= 1 && type <= 4) || (type >= 13 && type <= 20)) {
            // Selects by position, not by ID. With space 7 selected, picking type 2 moves the
            // combo to its first entry and locks it; picking type 9 instead leaves space 7
            // selected and the combo open.
            m_ui->vspaceCombo->setCurrentIndex(m_ui->vspaceCombo->count() > 0 ? 0 : -1);
            enableSpace(false);
        } else if (OneOf(type, {5, 6, 9, 10, 21})) {
            enableSpace(true);
        }
        m_ui->rightsGroup->setChecked(false);
    } else if (oper == 5) {
        const bool ra = OneOf(type, {8, 11, 12});
        // A leftover RA would still be read by ReadForm even with the combo disabled, so the
        // selection is cleared for types that take none.
        if (!ra)
            m_ui->raCombo->setCurrentIndex(-1);
        m_ui->raCombo->setEnabled(ra);
        m_ui->raLabel->setEnabled(ra);
        if (TakesGroupRights(type)) {
            m_ui->rightsGroup->setChecked(true);
            CDynBuff groups;
            int count = 0;
            // Emptied before the query, so a failed call cannot leave groups of the previous type
            // on offer.
            m_ui->groupCombo->clear();
            if (Brix(doc, [&](auto... h) {
                    // Type 8 lists groups of type 102; the other types that take group rights list
                    // type 101.
                    return brix_GetAllGroupsByTypeID(h..., doc.GetVSpaceID(), type == 8 ? 102 : 101, Out(groups), &count);
                }) == 0)
                FillComboIdText(m_ui->groupCombo, Text(groups), count, -1);
            m_ui->groupCombo->setCurrentIndex(-1);
        } else {
            m_ui->rightsGroup->setChecked(false);
        }
    }
    // Called directly because setChecked emits toggled only when the state really changes.
    EnableDependents();
    m_ui->vspaceInfoButton->setEnabled(m_ui->vspaceCombo->currentIndex() >= 0);
}

// The counterpart of OnTypeChanged: here the space wins and an incompatible type is cleared. With
// space 7, type 3 is dropped; with space 1, type 6 is dropped. Type 9 survives both. With no space
// selected, neither test applies.
void CDlgNewAccountExt::OnSpaceChanged()
{
    const int space = ChosenId(m_ui->vspaceCombo);
    m_ui->vspaceInfoButton->setEnabled(space >= 0);
    const int type = ChosenId(m_ui->typeCombo);
    if (space >= 0 && space != 1 && ((type >= 1 && type <= 4) || (type >= 13 && type <= 17)))
        m_ui->typeCombo->setCurrentIndex(-1);
    if (space == 1 && type >= 5 && type <= 8)
        m_ui->typeCombo->setCurrentIndex(-1);
}

// Fills the form first and judges it afterwards in two stages: CheckNewAccount applies the rules
// on required data, then FirstRefusedField looks at the typed text itself. A refusal names the
// widget concerned, so the user is led to it.
bool CDlgNewAccountExt::ReadForm(NewAccountForm& form)
{
    form.type = ChosenId(m_ui->typeCombo);
    form.typeText = m_ui->typeCombo->currentText();
    form.ra = ChosenId(m_ui->raCombo);
    // Reads an empty string when nothing is selected, so the text agrees with the ID of -1. The
    // two template fields follow the same rule.
    form.raText = m_ui->raCombo->currentIndex() < 0 ? QString() : m_ui->raCombo->currentText();
    form.vspace = ChosenId(m_ui->vspaceCombo);
    form.vspaceText = m_ui->vspaceCombo->currentText();
    form.name = m_ui->nameEdit->text().trimmed();
    form.ident = m_ui->identEdit->text().trimmed();
    form.cardNumber = m_ui->cardNumberEdit->text().trimmed();
    // A disabled check box keeps its tick, so the outer box has to be tested too.
    form.addToGroup = m_ui->rightsGroup->isChecked() && m_ui->groupCheck->isChecked();
    form.group = ChosenId(m_ui->groupCombo);
    form.printDoc = m_ui->docCheck->isChecked();
    form.docTemplate = m_ui->docCombo->currentIndex() < 0 ? QString() : m_ui->docCombo->currentText();
    form.printLabel = m_ui->labelCheck->isChecked();
    form.labelTemplate = m_ui->labelCombo->currentIndex() < 0 ? QString() : m_ui->labelCombo->currentText();
    form.terminal = m_ui->terminalCheck->isChecked();
    form.activate = m_ui->activateCheck->isChecked();
    // Putting the key on a token is the fallback when neither of the other two radio buttons is
    // checked.
    form.keyMode = m_ui->p12Radio->isChecked() ? kKeyInPkcs12 : m_ui->accountOnlyRadio->isChecked() ? kAccountOnly : kKeyOnToken;
    // The tick may survive a switch to another key mode, so it counts only together with the token
    // mode.
    form.clearToken = form.keyMode == kKeyOnToken && m_ui->clearTokenCheck->isChecked();
    form.attributes = m_ui->attributesCheck->isChecked();
    // The position in this array is the index into form.attrs, so the order must match the meaning
    // the form gives each index. Adding an attribute means extending both: an entry left out would
    // be null and crash the loop below.
    QLineEdit* const attrs[kAccountAttrCount] = {
        m_ui->attrNameEdit,       m_ui->attrIdentEdit,        m_ui->attrFullNameEdit,   m_ui->attrPeselEdit,
        m_ui->attrRoleEdit,       m_ui->attrOrganizationEdit, m_ui->attrIdDocumentEdit, m_ui->attrOrgUnitEdit,
        m_ui->attrAddressEdit,    m_ui->attrCityEdit,         m_ui->attrPostCodeEdit,   m_ui->attrPostOfficeEdit,
        m_ui->attrCountryEdit,    m_ui->attrPhoneEdit,        m_ui->attrFaxEdit,        m_ui->attrEmailEdit,
        m_ui->attrDescriptionEdit};
    for (int i = 0; i < kAccountAttrCount; ++i)
        form.attrs[static_cast<size_t>(i)] = attrs[i]->text().trimmed();
    const std::optional<NewAccountRefusal> refused = CheckNewAccount(form, GetDoc()->GetAccountType());
    if (!refused) {
        std::vector<editors::TypedField> typed{{m_ui->nameEdit, form.name, kMaxAccountName},
                                               {m_ui->identEdit, form.ident, kMaxAccountName},
                                               {m_ui->cardNumberEdit, form.cardNumber}};
        // Attribute texts are copied into the form regardless, but checked only when the
        // attributes are switched on. Otherwise the user could be stopped by a field that is
        // hidden.
        if (form.attributes)
            for (int i = 0; i < kAccountAttrCount; ++i)
                typed.push_back({attrs[i], form.attrs[static_cast<size_t>(i)]});
        // Passes true here, whereas a rule refusal further down follows GetShowValidationMessages.
        if (const auto bad = editors::FirstRefusedField(typed))
            return Refuse(true, bad->message, bad->field);
        return true;
    }
    QWidget* field = nullptr;
    switch (refused->field) {
    case NewAccountField::Name: field = m_ui->nameEdit; break;
    case NewAccountField::Ident: field = m_ui->identEdit; break;
    case NewAccountField::Type: field = m_ui->typeCombo; break;
    case NewAccountField::Ra: field = m_ui->raCombo; break;
    case NewAccountField::Vspace: field = m_ui->vspaceCombo; break;
    case NewAccountField::Group: field = m_ui->groupCombo; break;
    case NewAccountField::DocTemplate: field = m_ui->docCombo; break;
    case NewAccountField::LabelTemplate: field = m_ui->labelCombo; break;
    }
    return Refuse(GetShowValidationMessages(), Res(refused->message), field);
}

// Keeps all four buttons disabled while the run is in progress, so a click cannot start a second
// run or close the dialog in the middle of it. A refused form or a failed run leaves the dialog
// open for another try.
void CDlgNewAccountExt::OnRun()
{
    QPushButton* buttons[] = {m_ui->advancedButton, m_ui->runButton, m_ui->cancelButton, m_ui->finishButton};
    bool enabled[4];
    for (int i = 0; i < 4; ++i) {
        enabled[i] = buttons[i]->isEnabled();
        buttons[i]->setEnabled(false);
    }
    // The destructor restores the saved states on every return path. It is declared before the
    // wait cursor and so destroyed after it. Saving the states matters: a button that was disabled
    // beforehand stays disabled.
    struct Restore {
        QPushButton** b;
        bool* e;
        ~Restore()
        {
            for (int i = 0; i < 4; ++i)
                b[i]->setEnabled(e[i]);
        }
    } restore{buttons, enabled};
    NewAccountForm form;
    if (!ReadForm(form))
        return;
    WaitCursor wait;
    if (!m_run.Run(form))
        return;
    // After a successful run, Finish takes the place of Cancel. Visibility is separate from the
    // enabled state, so the restore does not undo this.
    m_ui->cancelButton->hide();
    m_ui->finishButton->show();
    SetChanged(false);
}

// Reads the form only for its checks and then discards it; nothing is created here. Fields edited
// into an invalid state after the run keep the dialog open.
void CDlgNewAccountExt::OnFinish()
{
    NewAccountForm form;
    if (ReadForm(form))
        accept();
}

} // namespace administration
