/*
 * Creates a space on the server through one dialog, and shows or changes an existing one through a
 * sheet of three pages. The pages write at different times: the space page collects edits and
 * sends them from Apply when the sheet is accepted, while the data item and HSM pages call the
 * server at once for an add, remove or move, so cancelling the sheet does not undo those.
 * RunVspaceSheet builds the sheet and tells each page the space id and whether it may be edited.
 * The validity dates travel as seconds since the epoch, with 0 for an unticked date.
 */
#include "administration/SpaceDialogs.h"

#include "administration/RaDialogs.h"

#include "AdminCalls.h"
#include "editors/TypedText.h"
#include "core/StatusText.h"

#include "ui_DlgModVspace.h"
#include "ui_DlgModVspaceHsm.h"
#include "ui_DlgModVspaceItem.h"
#include "ui_DlgNewVspace.h"

#include "session/RovDict.h"

#include "core/RovException.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"

#include <QKeyEvent>
#include <QTreeWidget>

namespace administration {

namespace {

// About fifty years, counted from the opening of the new space dialog; later dates cannot be
// picked there.
constexpr int kPickerDays = 18300;
constexpr int kBuiltInSpace = 1;

// Both ticked and the end before the start: the question; No keeps the form.
bool DatesAccepted(const QCheckBox* fromSet, const QDateTimeEdit* from, const QCheckBox* toSet, QDateTimeEdit* to)
{
    // Equal dates pass, and so does a pair with either box unticked, since an open end cannot be
    // reversed. A start at 12:00 with an end at 11:00 on the same day brings up the question.
    if (!fromSet->isChecked() || !toSet->isChecked() || to->dateTime() >= from->dateTime())
        return true;
    if (AfxMessageBox(IDS_VSPACE_DATES_REVERSED, MB_YESNO | MB_ICONQUESTION) == IDYES)
        return true;
    to->setFocus();
    return false;
}

} // namespace

// An invalid date counts as unticked and also gives 0. The epoch second itself therefore cannot be
// told apart from no date.
int64_t PickerSeconds(const QCheckBox* set, const QDateTimeEdit* date)
{
    if (!set->isChecked() || !date->dateTime().isValid())
        return 0;
    return date->dateTime().toSecsSinceEpoch();
}

void SetPicker(QCheckBox* set, QDateTimeEdit* date, int64_t seconds)
{
    set->setChecked(seconds != 0);
    if (seconds != 0)
        date->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
    // Set by hand because toggled does not fire when the box already had the wanted state: a box
    // that is unticked and gets 0 would leave the date as enabled as it was. A date whose box is
    // disabled stays disabled too.
    date->setEnabled(set->isEnabled() && seconds != 0);
}

// ---- New space -----------------------------------------------------------------

CDlgNewVspace::CDlgNewVspace(CRovDoc* doc, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgNewVspace")), m_ui(std::make_unique<Ui::DlgNewVspace>())
{
    m_ui->setupUi(this);
    SetIconId(733);
    Ui::DlgNewVspace& u = *m_ui;
    u.checkNameButton->setIcon(gui::ThemeIcon("edit-find"));
    u.countryButton->setIcon(gui::ThemeIcon("preferences-desktop-locale"));
    for (QLabel* l : {u.nameLabel, u.countryLabel, u.organizationLabel, u.unitLabel})
        l->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0)"));
    connect(u.nameEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        SetModified();
        m_ui->checkNameButton->setEnabled(!text.isEmpty());
    });
    for (QLineEdit* e : {u.organizationEdit, u.unitEdit})
        connect(e, &QLineEdit::textEdited, this, [this] { SetModified(); });
    connect(u.descriptionEdit, &QPlainTextEdit::textChanged, this, [this] { SetModified(); });
    for (QDateTimeEdit* d : {u.fromEdit, u.toEdit})
        connect(d, &QDateTimeEdit::dateTimeChanged, this, [this] { SetModified(); });
    // toggled also fires when setChecked changes the box from code, so ticking the boxes in
    // FillDialog enables the dates just as a click does.
    connect(u.fromCheck, &QCheckBox::toggled, u.fromEdit, &QWidget::setEnabled);
    connect(u.toCheck, &QCheckBox::toggled, u.toEdit, &QWidget::setEnabled);
    // ChooseCountry sets the text from code, which fires no textEdited, so the form is marked as
    // changed here, even if no code was chosen.
    connect(u.countryButton, &QToolButton::clicked, this, [this] {
        ChooseCountry(this, m_ui->countryEdit);
        SetModified();
    });
    u.countryEdit->installEventFilter(this);
    connect(u.checkNameButton, &QToolButton::clicked, this, [this] { OnCheckName(); });
    connect(u.okButton, &QPushButton::clicked, this, [this] { OnCreate(); });
    connect(u.cancelButton, &QPushButton::clicked, this, &CRovDialog::reject);
}

CDlgNewVspace::~CDlgNewVspace() = default;

bool CDlgNewVspace::IsRedLabel(int)
{
    return false;
}

void CDlgNewVspace::FillDialog()
{
    GetToolTip().AddToolsById();
    Ui::DlgNewVspace& u = *m_ui;
    u.checkNameButton->setEnabled(false);
    const QDateTime now = QDateTime::currentDateTime();
    // Both pickers get the same moment, read once, so an untouched form passes DatesAccepted,
    // which lets equal dates through. That moment is also the earliest date either picker allows.
    for (QDateTimeEdit* d : {u.fromEdit, u.toEdit}) {
        d->setDateTimeRange(now, now.addDays(kPickerDays));
        d->setDateTime(now);
    }
    u.fromCheck->setChecked(true);
    u.toCheck->setChecked(true);
    u.nameEdit->setPlaceholderText(Res(IDS_CUE_VSPACE_NAME));
    u.descriptionEdit->setPlaceholderText(Res(IDS_CUE_VSPACE_DESCRIPTION));
    u.countryEdit->setPlaceholderText(Res(IDS_CUE_COUNTRY));
    u.organizationEdit->setPlaceholderText(Res(IDS_CUE_ORGANIZATION));
    u.unitEdit->setPlaceholderText(Res(IDS_CUE_ORG_UNIT));
}

bool CDlgNewVspace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->countryEdit && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
        ChooseCountry(this, m_ui->countryEdit);
        return true;
    }
    return CRovDialog::eventFilter(watched, event);
}

// Checks one thing at a time and stops at the first failure. With messages off, empty fields are
// still refused but the country code is not tested; the question about reversed dates does not
// depend on that setting.
bool CDlgNewVspace::ReadForm()
{
    const bool show = GetShowValidationMessages();
    const Ui::DlgNewVspace& u = *m_ui;
    if (u.nameEdit->text().isEmpty())
        return Refuse(show, Res(IDS_VSPACE_NAME_MISSING), u.nameEdit);
    if (!editors::TypedLinesAccepted({u.nameEdit}, show))
        return false;
    if (u.countryEdit->text().isEmpty())
        return Refuse(show, Res(IDS_VSPACE_COUNTRY_MISSING), u.countryEdit);
    if (show && !IsCountryOrEmpty(u.countryEdit->text()))
        return Refuse(show, FormatRes(IDS_BAD_COUNTRY_F11, u.countryEdit->text()), u.countryEdit);
    if (u.organizationEdit->text().isEmpty())
        return Refuse(show, Res(IDS_VSPACE_ORG_MISSING), u.organizationEdit);
    if (u.unitEdit->text().isEmpty())
        return Refuse(show, Res(IDS_VSPACE_UNIT_MISSING), u.unitEdit);
    return DatesAccepted(u.fromCheck, u.fromEdit, u.toCheck, u.toEdit);
}

void CDlgNewVspace::OnCheckName()
{
    if (!editors::TypedLinesAccepted({m_ui->nameEdit}))
        return;
    WaitCursor wait;
    const QString name = m_ui->nameEdit->text();
    int exists = 0;
    if (Brix(*GetDoc(), [&](auto... h) { return brix_CheckVspaceName(h..., W(name), &exists); }) != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists)
        AfxMessageBox(FormatRes(IDS_VSPACE_NAME_TAKEN, name), MB_OK | MB_ICONWARNING);
    else
        AfxMessageBox(FormatRes(IDS_VSPACE_NAME_FREE, name), MB_OK | MB_ICONINFORMATION);
}

void CDlgNewVspace::OnCreate()
{
    if (!ReadForm())
        return;
    const Ui::DlgNewVspace& u = *m_ui;
    CRovDoc& doc = *GetDoc();
    const QString name = u.nameEdit->text(), description = u.descriptionEdit->toPlainText(),
                  country = u.countryEdit->text(), organization = u.organizationEdit->text(), unit = u.unitEdit->text();
    const int64_t from = PickerSeconds(u.fromCheck, u.fromEdit), to = PickerSeconds(u.toCheck, u.toEdit);
    int id = 0;
    if (Brix(doc, [&](auto... h) {
            return brix_CreateVspace(h..., W(name), W(description), W(country), W(organization), W(unit), from, to, 0, 1, &id);
        }) != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    // The space exists from here on, so its id is stored before the next call, which can fail and
    // return with the dialog still open.
    m_createdId = id;
    if (doc.GetConnectionIds().extra == 2 &&
        Brix(doc, [&](auto... h) { return brix_LogCreateVSpace(h..., id); }) != 0) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    AfxMessageBox(FormatRes(IDS_VSPACE_CREATED, name), MB_OK | MB_ICONINFORMATION);
    SetChanged(false);
    if (ReadForm())
        done(QDialog::Accepted);
}

// ---- The space page --------------------------------------------------------------

CDlgModVspace::CDlgModVspace(CRovDoc* doc, int vspaceId, bool editable, CRovPropertySheet* sheet)
    : CRovPropertyPage(doc, sheet, tr("Przestrzeń")), m_ui(std::make_unique<Ui::DlgModVspace>()), m_vspaceId(vspaceId)
{
    setObjectName(QStringLiteral("CDlgModVspace"));
    m_ui->setupUi(this);
    SetEditable(editable);
    Ui::DlgModVspace& u = *m_ui;
    u.countryButton->setIcon(gui::ThemeIcon("preferences-desktop-locale"));
    u.descriptionLabel->setStyleSheet(QStringLiteral("color: rgb(0, 128, 0)"));
    for (QLabel* l : {u.statusText, u.builtInText})
        l->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192)"));
    for (QLineEdit* e : {u.organizationEdit, u.unitEdit})
        connect(e, &QLineEdit::textEdited, this, [this] { SetModified(); });
    // textChanged also fires when FillPage sets the text, so a change counts only once IsFilled is
    // true. The date pickers below need the same guard.
    connect(u.descriptionEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (IsFilled())
            SetModified();
    });
    for (QDateTimeEdit* d : {u.fromEdit, u.toEdit})
        connect(d, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (IsFilled())
                SetModified();
        });
    // clicked fires for the user alone, so SetPicker can tick a box without marking a change.
    // toggled, used below, follows both and keeps each date in step with its box.
    for (QCheckBox* c : {u.fromCheck, u.toCheck})
        connect(c, &QCheckBox::clicked, this, [this] { SetModified(); });
    connect(u.fromCheck, &QCheckBox::toggled, u.fromEdit, &QWidget::setEnabled);
    connect(u.toCheck, &QCheckBox::toggled, u.toEdit, &QWidget::setEnabled);
    connect(u.countryButton, &QToolButton::clicked, this, [this] {
        ChooseCountry(this, m_ui->countryEdit);
        SetModified();
    });
}

CDlgModVspace::~CDlgModVspace() = default;

void CDlgModVspace::FillPage()
{
    Ui::DlgModVspace& u = *m_ui;
    CUlvVspace space(*GetDoc());
    {
        // The inner block ends the wait cursor before a message box can appear.
        WaitCursor wait;
        space.Load(m_vspaceId);
    }
    // While this is false, Apply writes nothing, so the blank fields left by a failed load never
    // reach the server.
    m_loaded = space.GetResult() == 0;
    if (!m_loaded) {
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    } else {
        // Extends the title already there, for example "Space" to "Space: [12] Name", so a second
        // run would add the id and name again.
        if (QWidget* sheet = window())
            sheet->setWindowTitle(QStringLiteral("%1: [%2] %3")
                                      .arg(sheet->windowTitle())
                                      .arg(m_vspaceId)
                                      .arg(QString::fromUtf16(space.GetName())));
        u.descriptionEdit->setPlainText(QString::fromUtf16(space.GetDescription()));
        u.countryEdit->setText(QString::fromUtf16(space.GetCountry()));
        u.organizationEdit->setText(QString::fromUtf16(space.GetOrganization()));
        u.unitEdit->setText(QString::fromUtf16(space.GetOrganizationalUnit()));
        SetPicker(u.fromCheck, u.fromEdit, space.GetValidFrom());
        SetPicker(u.toCheck, u.toEdit, space.GetValidTo());
        u.statusText->setText(GetDoc()->Dictionaries().status.GetName(space.GetStatus()));
        u.builtInText->setText(Res(space.GetBuiltIn() ? IDS_YES : IDS_NO));
    }
    // Has to follow SetPicker, which enables a date that is set; on a sheet that only shows, that
    // date must end up disabled.
    if (!IsEditable()) {
        for (QLineEdit* e : {u.countryEdit, u.organizationEdit, u.unitEdit})
            e->setReadOnly(true);
        u.descriptionEdit->setReadOnly(true);
        for (QWidget* w : std::initializer_list<QWidget*>{u.fromEdit, u.toEdit, u.fromCheck, u.toCheck})
            w->setEnabled(false);
        u.countryButton->hide();
    }
    // Comes last, so that filling the fields does not leave the page marked as changed.
    SetModifiedFlag(false);
}

// Nothing is written for a space that did not load, a sheet that only
// shows, or an unchanged page.
bool CDlgModVspace::Apply()
{
    // True lets the sheet close, so a page with nothing to write must return true as well; false
    // keeps the sheet open.
    if (!m_loaded || !IsEditable() || !IsFilled() || !IsChanged())
        return true;
    const Ui::DlgModVspace& u = *m_ui;
    if (GetShowValidationMessages() && !IsCountryOrEmpty(u.countryEdit->text()))
        return Refuse(true, FormatRes(IDS_BAD_COUNTRY_F11, u.countryEdit->text()), u.countryEdit);
    if (!DatesAccepted(u.fromCheck, u.fromEdit, u.toCheck, u.toEdit))
        return false;
    const QString description = u.descriptionEdit->toPlainText(), country = u.countryEdit->text(),
                  organization = u.organizationEdit->text(), unit = u.unitEdit->text();
    const int64_t from = PickerSeconds(u.fromCheck, u.fromEdit), to = PickerSeconds(u.toCheck, u.toEdit);
    // The name and status are shown on the sheet but are not among the values sent.
    if (Brix(*GetDoc(), [&](auto... h) {
            return brix_ModifyVspace(h..., m_vspaceId, W(description), W(country), W(organization), W(unit), from, to);
        }) != 0) {
        AfxMessageBox(IDS_VSPACE_NOT_MODIFIED, MB_OK | MB_ICONERROR);
        return false;
    }
    // Cleared only after success, so a failed write leaves the page marked as changed and the next
    // OK sends it again.
    SetModifiedFlag(false);
    return true;
}

// ---- Data items ------------------------------------------------------------------

CDlgModVspaceItem::CDlgModVspaceItem(CRovDoc* doc, int vspaceId, bool editable, CRovPropertySheet* sheet)
    : CRovPropertyPage(doc, sheet, tr("Atrybuty przestrzeni")), m_ui(std::make_unique<Ui::DlgModVspaceItem>()),
      m_vspaceId(vspaceId)
{
    setObjectName(QStringLiteral("CDlgModVspaceItem"));
    m_ui->setupUi(this);
    SetEditable(editable);
    // activated fires when the user picks a type, not when code sets the index, and clear() fires
    // no textEdited. Code that resets these fields therefore has to turn the button off itself, as
    // OnAdd does at its end.
    connect(m_ui->typeCombo, &QComboBox::activated, this, [this] { UpdateAdd(); });
    connect(m_ui->infoEdit, &QLineEdit::textEdited, this, [this] { UpdateAdd(); });
    connect(m_ui->itemList, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_ui->removeButton->setEnabled(IsEditable() && m_ui->itemList->currentItem()); });
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { OnRemove(); });
}

CDlgModVspaceItem::~CDlgModVspaceItem() = default;

void CDlgModVspaceItem::FillPage()
{
    Ui::DlgModVspaceItem& u = *m_ui;
    CDynBuff items;
    int count = 0;
    int result = 0;
    SetStatusText(Res(IDS_VSPACE_ITEMS_LOADING));
    {
        WaitCursor wait;
        result = Brix(*GetDoc(), [&](auto... h) { return brix_VspaceDataItemList(h..., m_vspaceId, Out(items), &count); });
    }
    if (result != 0) {
        AfxMessageBox(IDS_VSPACE_DATA_ERROR, MB_OK | MB_ICONERROR);
    } else {
        // One line is one item, with its fields parted by tabs and the id first. The list takes
        // five columns, in the order OnAdd also uses: id, type, created, information, description.
        // A line with the six fields 7, A, empty, B, C, D gives the row 7, A, blank, B, C.
        const QStringList lines = Text(items).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Bounded by the count and by the lines received, so a short answer is not read past its
        // end. The rows that did arrive are shown before the error message.
        for (int i = 0; i < count && i < lines.size(); ++i) {
            QStringList fields = lines[i].split(QLatin1Char('\t'));
            for (QString& f : fields)
                if (f.isEmpty())
                    f = QStringLiteral(" ");
            while (fields.size() > 5)
                fields.removeLast();
            auto* row = new QTreeWidgetItem(u.itemList, fields);
            // OnRemove takes the id from this user data and does not parse the shown text. A first
            // field that is not a number gives 0.
            row->setData(0, Qt::UserRole, fields[0].toInt());
        }
        if (lines.size() < count)
            AfxMessageBox(IDS_READ_ERROR, MB_OK | MB_ICONERROR);
    }
    CDynBuff types;
    if (Brix(*GetDoc(), [&](auto... h) { return brix_GetAllVSpaceDataTypes(h..., Out(types), &count); }) == 0)
        FillComboIdText(u.typeCombo, Text(types), count, -1);
    u.typeCombo->setCurrentIndex(-1);
    u.addButton->setEnabled(false);
    u.removeButton->setEnabled(false);
    if (!IsEditable())
        for (QWidget* w : std::initializer_list<QWidget*>{u.typeCombo, u.infoEdit, u.descriptionEdit, u.typeLabel,
                                                          u.infoLabel, u.descriptionLabel, u.addButton, u.removeButton})
            w->hide();
}

// The description may stay empty; only a type and some information are required, and OnAdd tests
// both again before it calls the server.
void CDlgModVspaceItem::UpdateAdd()
{
    m_ui->addButton->setEnabled(IsEditable() && m_ui->typeCombo->currentIndex() >= 0 && !m_ui->infoEdit->text().isEmpty());
}

void CDlgModVspaceItem::OnAdd()
{
    Ui::DlgModVspaceItem& u = *m_ui;
    if (!IsEditable())
        return;
    if (u.typeCombo->currentIndex() < 0) {
        Refuse(GetShowValidationMessages(), Res(IDS_ITEM_TYPE_MISSING), u.typeCombo);
        return;
    }
    if (u.infoEdit->text().isEmpty()) {
        Refuse(true, Res(IDS_INFO_MISSING), u.infoEdit);
        return;
    }
    const int type = DataId(u.typeCombo->currentData());
    const QString info = u.infoEdit->text(), description = u.descriptionEdit->text();
    int id = 0;
    CDynBuff created;
    // The server returns the new id and the text for the third column, so the row can be added
    // without loading the list again.
    if (Brix(*GetDoc(), [&](auto... h) {
            return brix_AddVspaceDataItem(h..., type, m_vspaceId, W(info), W(description), &id, Out(created));
        }) != 0) {
        AfxMessageBox(IDS_ITEM_NOT_ADDED, MB_OK | MB_ICONERROR);
        return;
    }
    auto* row = new QTreeWidgetItem(u.itemList, {QString::number(id), u.typeCombo->currentText(), Text(created), info, description});
    row->setData(0, Qt::UserRole, id);
    u.removeButton->setEnabled(false);
    u.typeCombo->setCurrentIndex(-1);
    u.infoEdit->clear();
    u.descriptionEdit->clear();
    u.addButton->setEnabled(false);
}

void CDlgModVspaceItem::OnRemove()
{
    QTreeWidgetItem* row = m_ui->itemList->currentItem();
    if (!IsEditable() || !row)
        return;
    const int id = DataId(row->data(0, Qt::UserRole));
    // The row goes only after the server has removed the item, so a failed call leaves the list as
    // it was.
    if (Brix(*GetDoc(), [&](auto... h) { return brix_RemoveVspaceDataItem(h..., id); }) != 0) {
        AfxMessageBox(IDS_ITEM_NOT_REMOVED, MB_OK | MB_ICONERROR);
        return;
    }
    // Deleting a QTreeWidgetItem also takes it out of its tree. The button is turned off
    // afterwards, because the deletion can change the selection and so run the handler that turns
    // it on.
    delete row;
    m_ui->removeButton->setEnabled(false);
}

// ---- HSM modules -----------------------------------------------------------------

CDlgModVspaceHsm::CDlgModVspaceHsm(CRovDoc* doc, int vspaceId, bool editable, CRovPropertySheet* sheet)
    : CRovPropertyPage(doc, sheet, tr("Moduły HSM")), m_ui(std::make_unique<Ui::DlgModVspaceHsm>()), m_vspaceId(vspaceId)
{
    setObjectName(QStringLiteral("CDlgModVspaceHsm"));
    m_ui->setupUi(this);
    SetEditable(editable);
    connect(m_ui->availableList, &QListWidget::itemSelectionChanged, this,
            [this] { m_ui->addButton->setEnabled(IsEditable() && m_ui->availableList->currentRow() >= 0); });
    connect(m_ui->assignedList, &QListWidget::itemSelectionChanged, this,
            [this] { m_ui->removeButton->setEnabled(IsEditable() && m_ui->assignedList->currentRow() >= 0); });
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { Move(true); });
    // A double-click reaches Move even when the buttons are hidden, which is why Move tests
    // IsEditable itself.
    connect(m_ui->availableList, &QListWidget::itemDoubleClicked, this, [this] { Move(true); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { Move(false); });
    connect(m_ui->assignedList, &QListWidget::itemDoubleClicked, this, [this] { Move(false); });
    connect(m_ui->refreshButton, &QPushButton::clicked, this, [this] { FillLists(); });
}

CDlgModVspaceHsm::~CDlgModVspaceHsm() = default;

void CDlgModVspaceHsm::FillPage()
{
    if (!IsEditable())
        for (QPushButton* b : {m_ui->addButton, m_ui->removeButton, m_ui->refreshButton})
            b->hide();
    FillLists();
}

// Rebuilds both lists, on the first filling and for the refresh button. A call that fails leaves
// its list empty, without a message.
void CDlgModVspaceHsm::FillLists()
{
    m_ui->availableList->clear();
    m_ui->assignedList->clear();
    // One map goes to both fills, empty at first. The assigned modules have to be listed first, so
    // that the second fill gets whatever the first put into the map.
    IdNameMap assigned;
    CDynBuff mine, active;
    int count = 0;
    if (Brix(*GetDoc(), [&](auto... h) { return brix_VspaceHsmList(h..., m_vspaceId, Out(mine), &count); }) == 0)
        FillListBoxList(m_ui->assignedList, Text(mine), count, &assigned, false);
    if (Brix(*GetDoc(), [&](auto... h) { return brix_ActiveHsmList(h..., Out(active), &count); }) == 0)
        FillListBoxList(m_ui->availableList, Text(active), count, &assigned, false);
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
}

// With add true the current module goes from the available list to the assigned one, otherwise
// back. The server is called first, and the lists change only if it returns 0.
void CDlgModVspaceHsm::Move(bool add)
{
    QListWidget* from = add ? m_ui->availableList : m_ui->assignedList;
    QListWidget* to = add ? m_ui->assignedList : m_ui->availableList;
    QListWidgetItem* item = from->currentItem();
    if (!IsEditable() || !item)
        return;
    const int hsm = DataId(item->data(Qt::UserRole));
    const int result = add ? Brix(*GetDoc(), [&](auto... h) { return brix_AddVspaceHsm(h..., m_vspaceId, hsm); })
                           : Brix(*GetDoc(), [&](auto... h) { return brix_RemoveVspaceHsm(h..., m_vspaceId, hsm); });
    if (result != 0) {
        AfxMessageBox(add ? IDS_HSM_NOT_ADDED : IDS_ITEM_NOT_REMOVED, MB_OK | MB_ICONERROR);
        return;
    }
    // takeItem takes the item out without deleting it and leaves it to the caller; addItem then
    // gives it to the other list. The item keeps its user data, so it can be moved back by the
    // same id.
    to->addItem(from->takeItem(from->row(item)));
    // Dropping the selection can run the handlers that set the buttons, so the buttons are turned
    // off after it.
    from->setCurrentRow(-1);
    to->setCurrentRow(-1);
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
}

// ---- The sheet ---------------------------------------------------------------------

namespace {

// Puts a call to the space page's Apply in front of the normal accept, so that a refused or failed
// write keeps the sheet open.
class CVspaceSheet : public CRovPropertySheet {
public:
    using CRovPropertySheet::CRovPropertySheet;
    // Set by RunVspaceSheet before DoModal; while it is null, accept skips the Apply call. The
    // class does not delete it.
    CDlgModVspace* space = nullptr;
    void accept() override
    {
        if (space && !space->Apply())
            return;
        CRovPropertySheet::accept();
    }
};

} // namespace

int RunVspaceSheet(CRovDoc& doc, QWidget* parent, int vspaceId, bool editable)
{
    CVspaceSheet sheet(Res(editable ? IDS_VSPACE_SHEET_MODIFY : IDS_VSPACE_SHEET_SHOW), parent);
    sheet.setObjectName(QStringLiteral("CVspaceSheet"));
    sheet.space = new CDlgModVspace(&doc, vspaceId, editable, &sheet);
    sheet.AddPage(sheet.space);
    sheet.AddPage(new CDlgModVspaceItem(&doc, vspaceId, editable, &sheet));
    // For space 1 an editable sheet still lets the first two pages be changed, but this page gets
    // false and only shows its lists, with its buttons hidden.
    sheet.AddPage(new CDlgModVspaceHsm(&doc, vspaceId, editable && vspaceId != kBuiltInSpace, &sheet));
    return sheet.DoModal();
}

} // namespace administration
