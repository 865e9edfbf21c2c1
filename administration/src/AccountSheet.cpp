/*
 * Builds the property sheets of an account and of a group, and the pages in them. The account type
 * selects the pages, AddPages creates them, and a page reads its data through server calls in
 * FillPage. An add, remove or move goes to the server at once from the button's handler, and the
 * list on screen changes only after the server accepted it. The pages for client profiles and
 * policies share CGrantListsPage, which moves rows between two lists and leaves reading and server
 * calls to the derived class. Group sheets use the same pages, with the group's id in place of the
 * account's.
 */
#include "administration/AccountSheet.h"

#include "AdminCalls.h"
#include "editors/TypedText.h"

#include "ui_DlgModAccountAttr.h"
#include "ui_DlgModAccountCliProf.h"
#include "ui_DlgModAccountGroup.h"
#include "ui_DlgModAccountParent.h"
#include "ui_DlgModAccountPki.h"
#include "ui_DlgModAccountPriv.h"

#include "session/RovDict.h"

#include "core/ListText.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/ListFillers.h"
#include "gui/SortedListCtrl.h"
#include "remote/UlvClient.h"
#include "remote/UlvObjects.h"
#include "resources/string_ids.h"

#include <QItemSelectionModel>
#include <QTreeWidget>

namespace administration {

namespace {

// Qt::UserRole itself holds the node's id in the client tree; this next role marks a node whose
// children were already asked for.
constexpr int kTreeLoaded = Qt::UserRole + 1;

// Gives -1 for a missing item. Callers take a negative id as unusable: RemoveRow gives up on it
// and CGrantListsPage::Move throws.
int RowId(const QListWidgetItem* item)
{
    return item ? DataId(item->data(Qt::UserRole)) : -1;
}

// Used before adding a group or a privilege, so that an id already listed is not sent to the
// server again.
int FindRow(const QListWidget* list, int id)
{
    for (int i = 0; i < list->count(); ++i)
        if (RowId(list->item(i)) == id)
            return i;
    return -1;
}

} // namespace

// Privileges may be listed only for types that CDlgModAccountPriv::FillPage has a dictionary for,
// here 7, 8 and 21; for another type that page throws when it is filled.
std::vector<AccountPage> AccountSheetPages(int accountType, bool editable)
{
    using enum AccountPage;
    switch (accountType) {
    case 7:
    case 8: return {Attributes, Groups, ClientProfiles, Privileges, CertPolicies, TokenPolicies, Location};
    case 2:
    case 4:
    case 6: return {Attributes, ClientProfiles, Location};
    // Type 21 loses two pages when it is only shown: privileges and location appear for editing
    // alone.
    case 21: return editable ? std::vector{Attributes, Privileges, Location} : std::vector{Attributes};
    default: return {Attributes};
    }
}

// The list holds Privileges whatever the group type, so the type given to RunGroupSheet has to be
// one that CDlgModAccountPriv::FillPage knows, such as 101 or 102.
std::vector<AccountPage> GroupSheetPages()
{
    using enum AccountPage;
    return {Privileges, ClientProfiles, CertPolicies, TokenPolicies};
}

// ---- Attributes --------------------------------------------------------------

CDlgModAccountAttr::CDlgModAccountAttr(CRovDoc* doc, int accountId, bool editable)
    : CRovPropertyPage(doc, nullptr, tr("Atrybuty konta")), m_ui(std::make_unique<Ui::DlgModAccountAttr>()),
      m_accountId(accountId)
{
    setObjectName(QStringLiteral("CDlgModAccountAttr"));
    m_ui->setupUi(this);
    SetEditable(editable);
    // activated and textEdited report only what the user does. Clearing the fields in OnAdd or
    // resetting the combo in FillPage therefore does not mark the page as modified.
    connect(m_ui->typeCombo, &QComboBox::activated, this, [this] { UpdateAdd(); });
    connect(m_ui->valueEdit, &QLineEdit::textEdited, this, [this] { UpdateAdd(); });
    CSortedListCtrl* list = m_ui->attrList;
    // m_attrIds is matched to the list by row number, so the rows have to keep the order in which
    // they were added.
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    list->SetRegistryKey(QStringLiteral("Software\\Halvor\\Tarnel\\List\\CDlgModAccountAttr"));
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_ui->removeButton->setEnabled(IsEditable() && m_ui->attrList->selectionModel()->hasSelection());
    });
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { OnRemove(); });
}

// The column layout is kept however the sheet closes.
CDlgModAccountAttr::~CDlgModAccountAttr()
{
    // A list without columns has no layout to store.
    if (m_ui->attrList->GetColumnCount() > 0)
        m_ui->attrList->SaveState();
}

// Keeps m_attrIds parallel to the rows: the id goes in at the row the model reports. Rows must be
// added through here, or OnRemove would delete a different attribute from the one selected.
void CDlgModAccountAttr::AddRow(int id, const QString& type, const QString& value)
{
    CSortedListModel* model = m_ui->attrList->Model();
    const int row = model->InsertItem(model->rowCount(), type);
    model->SetItemText(row, 1, value);
    m_attrIds.insert(m_attrIds.begin() + row, id);
}

void CDlgModAccountAttr::FillPage()
{
    WaitCursor wait;
    GetGuiHelper().AddToolsById();
    const QStringList titles{Res(IDS_COL_TYPE), Res(IDS_COLUMN_VALUE)};
    // The stored layout brings the columns with it; they are inserted by hand only when none could
    // be loaded.
    if (!m_ui->attrList->LoadState(titles))
        for (const QString& title : titles)
            m_ui->attrList->InsertColumn(m_ui->attrList->GetColumnCount(), title);
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
    CRovDoc& doc = *GetDoc();
    CDynBuff types;
    int count = 0;
    if (Brix(doc, [&](auto... h) { return brix_GetAllAccountEditableAttrTypes(h..., Out(types), &count); }) == 0)
        FillComboIdText(m_ui->typeCombo, Text(types), count, -1);
    // A combo box in Qt makes its first item current when it is filled, which would look like a
    // choice already made.
    m_ui->typeCombo->setCurrentIndex(-1);
    CDynBuff list;
    count = 0;
    if (Brix(doc, [&](auto... h) { return brix_AccountEditableAttrList(h..., m_accountId, Out(list), &count); }) != 0) {
        AfxMessageBox(IDS_BRIX_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    } else {
        const QString text = Text(list);
        int read = 0;
        // Records are separated by 0x1E and their fields by 0x1F: id, type name, value. A record
        // with another number of fields stops the reading, since what follows could not be relied
        // on either.
        for (const QString& record : text.split(QChar(0x1E), Qt::SkipEmptyParts)) {
            if (read == count)
                break;
            const QStringList fields = record.split(QChar(0x1F));
            if (fields.size() != 3)
                break;
            AddRow(fields[0].toInt(), fields[1], fields[2]);
            ++read;
        }
        // With a count of 3 and a second record of two fields, read stays 1: the error is shown
        // and the first row remains in the list.
        if (read < count)
            AfxMessageBox(IDS_READ_ERROR, MB_OK | MB_ICONERROR);
    }
    if (!IsEditable()) {
        m_ui->removeButton->setEnabled(false);
        m_ui->typeCombo->setEnabled(false);
        m_ui->valueEdit->setEnabled(false);
        m_ui->addButton->setEnabled(false);
    }
}

// Runs when the user picks a type or edits the value. Add needs both; a value of blanks alone
// counts as text.
void CDlgModAccountAttr::UpdateAdd()
{
    SetModified();
    m_ui->addButton->setEnabled(IsEditable() && m_ui->typeCombo->currentIndex() >= 0 &&
                                !m_ui->valueEdit->text().isEmpty());
}

// The server is asked first, so a refusal leaves list and ids as they were. The id comes from
// m_attrIds, as the list holds only the texts.
void CDlgModAccountAttr::OnRemove()
{
    const QModelIndexList selected = m_ui->attrList->selectionModel()->selectedRows();
    if (!IsEditable() || selected.isEmpty())
        return;
    const int row = selected.first().row();
    if (row < 0 || row >= static_cast<int>(m_attrIds.size()))
        return;
    const int id = m_attrIds[static_cast<size_t>(row)];
    if (Brix(*GetDoc(), [&](auto... h) { return brix_RemoveAccountAttr(h..., id); }) != 0) {
        AfxMessageBox(IDS_ATTR_NOT_REMOVED, MB_OK | MB_ICONERROR);
        return;
    }
    CSortedListModel* model = m_ui->attrList->Model();
    std::vector<QStringList> rows;
    for (int i = 0; i < model->rowCount(); ++i)
        if (i != row)
            rows.push_back({model->GetItemText(i, 0), model->GetItemText(i, 1)});
    // The rows are rebuilt without the removed one, and its id is erased at the same index. With
    // ids 5, 7, 9 and row 1 removed, rows and ids both go on as 5, 9; doing one without the other
    // would shift the ids below.
    model->SetRows(std::move(rows));
    m_attrIds.erase(m_attrIds.begin() + row);
    m_ui->removeButton->setEnabled(false);
}

// The type is loaded from the server for its name and for how often it may occur. An early return
// keeps what the user entered; once the type has been looked up, the fields are emptied whatever
// the result.
void CDlgModAccountAttr::OnAdd()
{
    if (!IsEditable())
        return;
    if (m_ui->typeCombo->currentIndex() < 0) {
        Refuse(GetShowValidationMessages(), Res(IDS_ATTR_TYPE_MISSING), m_ui->typeCombo);
        return;
    }
    const int type = DataId(m_ui->typeCombo->currentData());
    const QString typeText = m_ui->typeCombo->currentText();
    // A NUL would cut the stored value while the list showed it whole.
    if (!editors::TypedLinesAccepted({m_ui->valueEdit}))
        return;
    const QString value = m_ui->valueEdit->text();
    const BrixHandles h = GetDoc()->GetHandles();
    CUlvAccountAttrType attrType(h.connection, h.userContext, h.sessionContext);
    attrType.Load(type);
    if (attrType.GetResult() == 0) {
        const QString name = QString::fromUtf16(attrType.GetName());
        bool held = false;
        const CSortedListModel* model = m_ui->attrList->Model();
        // Compares names, since the list holds no type ids: the first column of a row is its
        // type's name.
        for (int i = 0; i < model->rowCount(); ++i)
            held = held || model->GetItemText(i, 0) == name;
        // A type allowed once is refused here when a row already shows it, without asking the
        // server to create it.
        if (attrType.GetOccurrence() == CUlvAccountAttrType::kOnce && held) {
            AfxMessageBox(FormatRes(IDS_ATTR_ONCE_ONLY, typeText), MB_OK | MB_ICONERROR);
        } else if (attrType.GetOccurrence() == CUlvAccountAttrType::kOnce ||
                   attrType.GetOccurrence() == CUlvAccountAttrType::kAnyNumber) {
            int id = 0;
            if (Brix(*GetDoc(), [&](auto... hh) { return brix_CreateAccountAttr(hh..., m_accountId, type, W(value), &id); }) != 0) {
                AfxMessageBox(IDS_ATTR_NOT_ADDED, MB_OK | MB_ICONERROR);
            } else {
                // Uses the loaded name instead of the combo's text, so that the comparison above
                // finds this row the next time.
                AddRow(id, name, value);
            }
        }
    }
    m_ui->valueEdit->clear();
    m_ui->typeCombo->setCurrentIndex(-1);
    m_ui->addButton->setEnabled(false);
}

// ---- Groups ------------------------------------------------------------------

CDlgModAccountGroup::CDlgModAccountGroup(CRovDoc* doc, int accountId, bool editable)
    : CRovPropertyPage(doc, nullptr, tr("Grupy")), m_ui(std::make_unique<Ui::DlgModAccountGroup>()), m_accountId(accountId)
{
    setObjectName(QStringLiteral("CDlgModAccountGroup"));
    m_ui->setupUi(this);
    SetEditable(editable);
    connect(m_ui->groupCombo, &QComboBox::activated, this,
            [this] { m_ui->addButton->setEnabled(IsEditable() && m_ui->groupCombo->currentIndex() >= 0); });
    connect(m_ui->groupList, &QListWidget::itemSelectionChanged, this,
            [this] { m_ui->removeButton->setEnabled(IsEditable() && m_ui->groupList->currentRow() >= 0); });
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { OnRemove(); });
}

CDlgModAccountGroup::~CDlgModAccountGroup() = default;

// The choice of groups depends on the document's virtual space and on the account. A call that
// fails leaves its own list empty, and the other one is still filled.
void CDlgModAccountGroup::FillPage()
{
    WaitCursor wait;
    GetGuiHelper().AddToolsById();
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
    CRovDoc& doc = *GetDoc();
    CDynBuff groups, list;
    int count = 0;
    if (Brix(doc, [&](auto... h) { return brix_GetAllGroupsByVsID(h..., doc.GetVSpaceID(), m_accountId, Out(groups), &count); }) == 0)
        FillComboIdText(m_ui->groupCombo, Text(groups), count, -1);
    m_ui->groupCombo->setCurrentIndex(-1);
    if (Brix(doc, [&](auto... h) { return brix_AccountGroupList(h..., m_accountId, Out(list), &count); }) == 0)
        FillListBoxList(m_ui->groupList, Text(list), count, nullptr, true);
    if (!IsEditable()) {
        m_ui->groupCombo->setEnabled(false);
        // The selection handlers test IsEditable() too, so picking a row later does not enable the
        // buttons again.
        m_ui->addButton->setEnabled(false);
        m_ui->removeButton->setEnabled(false);
    }
}

void CDlgModAccountGroup::OnAdd()
{
    const int id = DataId(m_ui->groupCombo->currentData());
    if (!IsEditable() || m_ui->groupCombo->currentIndex() < 0)
        return;
    // Stops a second membership in the same group before the server is called.
    if (FindRow(m_ui->groupList, id) >= 0) {
        AfxMessageBox(IDS_GROUP_ALREADY_ADDED, MB_OK | MB_ICONERROR);
        return;
    }
    if (Brix(*GetDoc(), [&](auto... h) { return brix_CreateAccountGroup(h..., m_accountId, id); }) != 0) {
        AfxMessageBox(IDS_ACCOUNT_GROUP_NOT_ADDED, MB_OK | MB_ICONERROR);
        return;
    }
    // Constructing the item with the list as parent already appends it, and the list owns it from
    // then on.
    auto* item = new QListWidgetItem(m_ui->groupCombo->currentText(), m_ui->groupList);
    item->setData(Qt::UserRole, id);
    m_ui->groupCombo->setCurrentIndex(-1);
    m_ui->addButton->setEnabled(false);
}

void CDlgModAccountGroup::OnRemove()
{
    const int row = m_ui->groupList->currentRow();
    if (!IsEditable() || row < 0)
        return;
    const int id = RowId(m_ui->groupList->item(row));
    // takeItem takes the row out of the list but leaves the item to the caller, hence the delete.
    // On a refusal the row stays.
    if (Brix(*GetDoc(), [&](auto... h) { return brix_RemoveAccountGroup(h..., m_accountId, id); }) != 0)
        AfxMessageBox(IDS_ACCOUNT_GROUP_NOT_REMOVED, MB_OK | MB_ICONERROR);
    else
        delete m_ui->groupList->takeItem(row);
    // Without this, Qt could leave a neighbouring row current, and the next Remove would act on a
    // group the user did not pick.
    m_ui->groupList->setCurrentRow(-1);
    m_ui->removeButton->setEnabled(false);
}

// ---- Privileges --------------------------------------------------------------

CDlgModAccountPriv::CDlgModAccountPriv(CRovDoc* doc, int accountId, bool editable, int type)
    : CRovPropertyPage(doc, nullptr, tr("Uprawnienia")), m_ui(std::make_unique<Ui::DlgModAccountPriv>()),
      m_accountId(accountId), m_type(type)
{
    setObjectName(QStringLiteral("CDlgModAccountPriv"));
    m_ui->setupUi(this);
    SetEditable(editable);
    connect(m_ui->privCombo, &QComboBox::activated, this,
            [this] { m_ui->addButton->setEnabled(IsEditable() && m_ui->privCombo->currentIndex() >= 0); });
    connect(m_ui->privList, &QListWidget::itemSelectionChanged, this,
            [this] { m_ui->removeButton->setEnabled(IsEditable() && m_ui->privList->currentRow() >= 0); });
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_ui->refreshButton, &QPushButton::clicked, this, [this] {
        WaitCursor wait;
        Reload();
    });
    connect(m_ui->addAllButton, &QPushButton::clicked, this, [this] { OnAddAll(); });
    connect(m_ui->removeAllButton, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
}

CDlgModAccountPriv::~CDlgModAccountPriv() = default;

// The type decides which dictionary offers the privileges: 7, 21 and 101 use the operator's, 8 and
// 102 the other one. Any other type, or a dictionary that fails to fill the combo, ends in an
// exception instead of a page without choices.
void CDlgModAccountPriv::FillPage()
{
    WaitCursor wait;
    GetGuiHelper().AddToolsById();
    m_ui->addButton->setEnabled(false);
    m_ui->removeButton->setEnabled(false);
    CRovDictionaries& dicts = GetDoc()->Dictionaries();
    bool filled = false;
    if (m_type == 7 || m_type == 21 || m_type == 101)
        filled = dicts.privOperator.FillCombo(m_ui->privCombo);
    else if (m_type == 8 || m_type == 102)
        filled = dicts.privRaOper.FillCombo(m_ui->privCombo);
    if (!filled)
        ThrowGUIException();
    m_ui->privCombo->setCurrentIndex(-1);
    Reload();
    if (!IsEditable())
        for (QWidget* w : std::initializer_list<QWidget*>{m_ui->privCombo, m_ui->addButton, m_ui->removeButton,
                                                          m_ui->refreshButton, m_ui->addAllButton, m_ui->removeAllButton})
            w->setEnabled(false);
}

// The list is cleared before the call, so after a failed call it is empty and does not show rows
// that may be out of date. FillPage and the refresh button both come here.
void CDlgModAccountPriv::Reload()
{
    m_ui->privList->clear();
    CDynBuff list;
    int count = 0;
    if (Brix(*GetDoc(), [&](auto... h) { return brix_AccountPrivList(h..., m_accountId, Out(list), &count); }) == 0)
        FillListBoxList(m_ui->privList, Text(list), count, nullptr, true);
}

// Adds the row once the server has accepted the privilege. It does not look for duplicates: OnAdd
// and OnAddAll call FindRow first. False means the error was already shown, so a loop can stop on
// it.
bool CDlgModAccountPriv::Grant(int code, const QString& text)
{
    if (Brix(*GetDoc(), [&](auto... h) { return brix_CreateAccountPriv(h..., m_accountId, code); }) != 0) {
        AfxMessageBox(IDS_PRIV_NOT_ADDED, MB_OK | MB_ICONERROR);
        return false;
    }
    auto* item = new QListWidgetItem(text, m_ui->privList);
    item->setData(Qt::UserRole, code);
    return true;
}

// A negative code from the row ends the call without asking the server. The row disappears after
// the server's consent; false tells OnRemoveAll to stop.
bool CDlgModAccountPriv::RemoveRow(int row)
{
    const int code = RowId(m_ui->privList->item(row));
    if (code < 0)
        return false;
    if (Brix(*GetDoc(), [&](auto... h) { return brix_RemoveAccountPriv(h..., m_accountId, code); }) != 0) {
        AfxMessageBox(IDS_PRIV_NOT_REMOVED, MB_OK | MB_ICONERROR);
        return false;
    }
    delete m_ui->privList->takeItem(row);
    return true;
}

void CDlgModAccountPriv::OnAdd()
{
    WaitCursor wait;
    if (!IsEditable() || m_ui->privCombo->currentIndex() < 0)
        return;
    const int code = DataId(m_ui->privCombo->currentData());
    if (FindRow(m_ui->privList, code) >= 0) {
        AfxMessageBox(IDS_PRIV_ALREADY_ADDED, MB_OK | MB_ICONERROR);
        return;
    }
    Grant(code, m_ui->privCombo->currentText());
}

void CDlgModAccountPriv::OnRemove()
{
    WaitCursor wait;
    const int row = m_ui->privList->currentRow();
    if (!IsEditable() || row < 0)
        return;
    RemoveRow(row);
    // The rows have moved up, so the current row is dropped and has to be chosen again.
    m_ui->privList->setCurrentRow(-1);
    m_ui->removeButton->setEnabled(false);
}

void CDlgModAccountPriv::OnAddAll()
{
    WaitCursor wait;
    if (!IsEditable())
        return;
    for (int i = 0; i < m_ui->privCombo->count(); ++i) {
        const int code = DataId(m_ui->privCombo->itemData(i));
        // Privileges already held are passed over; a failed Grant ends the loop, so one message
        // appears and not one for each remaining entry. With 1, 2, 3 in the combo and 2 held, 1
        // and 3 are granted.
        if (FindRow(m_ui->privList, code) < 0 && !Grant(code, m_ui->privCombo->itemText(i)))
            break;
    }
}

void CDlgModAccountPriv::OnRemoveAll()
{
    WaitCursor wait;
    if (!IsEditable())
        return;
    // Row 0 is removed each time because the rest move up after it. n limits the passes to the
    // number of rows at the start, and a refused removal ends the loop with the remaining rows
    // still listed.
    for (int n = m_ui->privList->count(); n > 0 && m_ui->privList->count() > 0; --n)
        if (!RemoveRow(0))
            break;
    m_ui->privList->setCurrentRow(-1);
    m_ui->removeButton->setEnabled(false);
}

// ---- Granted lists -----------------------------------------------------------

CGrantListsPage::CGrantListsPage(CRovDoc* doc, int accountId, bool editable, const QString& title)
    : CRovPropertyPage(doc, nullptr, title), m_accountId(accountId)
{
    SetEditable(editable);
}

// To be called from the derived constructor after setupUi, when the widgets exist and before the
// page is opened. The handlers read the member m_lists and not the parameter, which may be gone by
// the time a signal arrives.
void CGrantListsPage::Connect(const Lists& lists)
{
    m_lists = lists;
    connect(lists.available, &QListWidget::itemSelectionChanged, this, [this] {
        if (IsEditable())
            m_lists.add->setEnabled(m_lists.available->currentRow() >= 0);
    });
    connect(lists.granted, &QListWidget::itemSelectionChanged, this, [this] {
        if (IsEditable())
            m_lists.remove->setEnabled(m_lists.granted->currentRow() >= 0);
    });
    // Serves the button and the double click alike. With no current row the index is -1, Move
    // finds no item and nothing is sent. After a refusal the selection stays, so the user can try
    // again.
    const auto add = [this] {
        WaitCursor wait;
        if (IsEditable() && Move(m_lists.available, m_lists.granted, m_lists.available->currentRow(), true))
            ClearSelection();
    };
    const auto remove = [this] {
        WaitCursor wait;
        if (IsEditable() && Move(m_lists.granted, m_lists.available, m_lists.granted->currentRow(), false))
            ClearSelection();
    };
    connect(lists.add, &QPushButton::clicked, this, add);
    connect(lists.available, &QListWidget::itemDoubleClicked, this, add);
    connect(lists.remove, &QPushButton::clicked, this, remove);
    connect(lists.granted, &QListWidget::itemDoubleClicked, this, remove);
    connect(lists.addAll, &QPushButton::clicked, this, [this] { MoveAll(true); });
    connect(lists.removeAll, &QPushButton::clicked, this, [this] { MoveAll(false); });
    connect(lists.refresh, &QPushButton::clicked, this, [this] {
        WaitCursor wait;
        FillLists();
    });
}

// The common part of the derived pages' FillPage. It calls the virtual FillLists, which needs the
// widgets handed over by Connect, and throws when the lists cannot be read.
void CGrantListsPage::OpenPage()
{
    WaitCursor wait;
    m_lists.add->setEnabled(false);
    m_lists.remove->setEnabled(false);
    if (!FillLists())
        ThrowGUIException();
    // Add and remove are disabled already, and the selection handlers do not enable them on a page
    // that is only shown.
    if (!IsEditable())
        for (QPushButton* b : {m_lists.refresh, m_lists.addAll, m_lists.removeAll})
            b->setEnabled(false);
}

// Asks the derived class to grant or revoke, and moves the row when the answer is 0. After any
// other answer both lists stay as they are and the message comes from the derived class.
bool CGrantListsPage::Move(QListWidget* from, QListWidget* to, int row, bool grant)
{
    QListWidgetItem* item = from->item(row);
    if (!item)
        return false;
    const int id = RowId(item);
    // A row without a usable id cannot be sent to the server, so it counts as a broken list and
    // not as a refusal.
    if (id < 0)
        ThrowGUIException();
    if ((grant ? Grant(id) : Revoke(id)) != 0) {
        AfxMessageBox(grant ? GrantFailed() : RevokeFailed(), MB_OK | MB_ICONERROR);
        return false;
    }
    // takeItem gives the item up and addItem makes the other list its owner, so nothing is copied
    // or deleted. The row goes to the end of that list and keeps its id.
    to->addItem(from->takeItem(row));
    return true;
}

void CGrantListsPage::MoveAll(bool grant)
{
    WaitCursor wait;
    if (!IsEditable())
        return;
    QListWidget* from = grant ? m_lists.available : m_lists.granted;
    QListWidget* to = grant ? m_lists.granted : m_lists.available;
    // Each successful Move shortens the list by one, which ends the loop. A refusal leaves what
    // was done in place: of five rows with the third refused, two have moved and three remain.
    while (from->count() > 0)
        if (!Move(from, to, 0, grant))
            return;
    ClearSelection();
}

// Disables both buttons as well, since neither has a row to act on after the selection is gone.
void CGrantListsPage::ClearSelection()
{
    m_lists.available->setCurrentRow(-1);
    m_lists.granted->setCurrentRow(-1);
    m_lists.add->setEnabled(false);
    m_lists.remove->setEnabled(false);
}

CDlgModAccountCliProf::CDlgModAccountCliProf(CRovDoc* doc, int accountId, bool editable)
    : CGrantListsPage(doc, accountId, editable, tr("Profile subskrybentów")), m_ui(std::make_unique<Ui::DlgModAccountCliProf>())
{
    setObjectName(QStringLiteral("CDlgModAccountCliProf"));
    m_ui->setupUi(this);
    // The widgets are given by position. Several have the same type, so a wrong order would
    // compile and connect the wrong buttons.
    Connect({m_ui->availableList, m_ui->grantedList, m_ui->addButton, m_ui->removeButton, m_ui->refreshButton,
             m_ui->addAllButton, m_ui->removeAllButton});
}

CDlgModAccountCliProf::~CDlgModAccountCliProf() = default;

void CDlgModAccountCliProf::FillPage()
{
    OpenPage();
}

// The same map passes through both fills, the granted profiles first, so the order of the two
// calls matters. A failed call returns false, possibly with lists that are empty or half filled;
// on opening, OpenPage turns that into an exception.
bool CDlgModAccountCliProf::FillLists()
{
    m_ui->availableList->clear();
    m_ui->grantedList->clear();
    IdNameMap shown;
    CRovDoc& doc = *GetDoc();
    CDynBuff granted, active;
    int count = 0;
    if (Brix(doc, [&](auto... h) { return brix_AccountClientProfileList(h..., m_accountId, 2, Out(granted), &count); }) != 0)
        return false;
    FillListBoxList(m_ui->grantedList, Text(granted), count, &shown, false);
    if (Brix(doc, [&](auto... h) { return brix_ActiveClientProfileList(h..., doc.GetVSpaceID(), Out(active), &count); }) != 0)
        return false;
    FillListBoxList(m_ui->availableList, Text(active), count, &shown, false);
    return true;
}

// Returns the server's code unchanged; Move takes 0 as success.
int CDlgModAccountCliProf::Grant(int id)
{
    return Brix(*GetDoc(), [&](auto... h) { return brix_AddAccountClientProfile(h..., m_accountId, id); });
}

int CDlgModAccountCliProf::Revoke(int id)
{
    return Brix(*GetDoc(), [&](auto... h) { return brix_RemoveAccountClientProfile(h..., m_accountId, id); });
}

uint32_t CDlgModAccountCliProf::GrantFailed() const
{
    return IDS_CLIPROF_NOT_GRANTED;
}

uint32_t CDlgModAccountCliProf::RevokeFailed() const
{
    return IDS_CLIPROF_NOT_REVOKED;
}

CDlgModAccountPki::CDlgModAccountPki(CRovDoc* doc, int accountId, bool editable, int kind)
    : CGrantListsPage(doc, accountId, editable,
                      Res(kind == kCertPolicies ? IDS_PAGE_CERT_POLICIES : IDS_PAGE_TOKEN_POLICIES)),
      m_ui(std::make_unique<Ui::DlgModAccountPki>()), m_kind(kind)
{
    setObjectName(QStringLiteral("CDlgModAccountPki"));
    m_ui->setupUi(this);
    Connect({m_ui->availableList, m_ui->grantedList, m_ui->addButton, m_ui->removeButton, m_ui->refreshButton,
             m_ui->addAllButton, m_ui->removeAllButton});
}

CDlgModAccountPki::~CDlgModAccountPki() = default;

// One form serves both kinds, so its group titles are set here, before OpenPage fills the lists.
void CDlgModAccountPki::FillPage()
{
    const bool certs = m_kind == kCertPolicies;
    m_ui->availableGroup->setTitle(Res(certs ? IDS_AVAILABLE_POLICIES : IDS_AVAILABLE_PROFILES));
    m_ui->grantedGroup->setTitle(Res(certs ? IDS_GRANTED_POLICIES : IDS_GRANTED_PROFILES));
    OpenPage();
}

// There is no single call for all available policies: they are gathered for each client profile
// the account holds. An account without profiles therefore gets an empty available list, though
// policies already granted are still shown.
bool CDlgModAccountPki::FillLists()
{
    m_ui->availableList->clear();
    m_ui->grantedList->clear();
    CRovDoc& doc = *GetDoc();
    IdNameMap profiles, shown;
    CDynBuff text;
    int count = 0;
    // A failure here is tolerated: profiles stays empty and the granted policies are still read. A
    // failure of the later calls makes the result false.
    if (Brix(doc, [&](auto... h) { return brix_AccountClientProfileList(h..., m_accountId, 2, Out(text), &count); }) == 0)
        ParseListToMap(Text(text), count, &profiles);
    CDynBuff granted;
    const int result = m_kind == kCertPolicies
        ? Brix(doc, [&](auto... h) { return brix_AccountCertPolicyList(h..., m_accountId, 0, 0, 0, Out(granted), &count); })
        : Brix(doc, [&](auto... h) { return brix_AccountTokenPolicyList(h..., m_accountId, Out(granted), &count); });
    if (result != 0)
        return false;
    FillListBoxList(m_ui->grantedList, Text(granted), count, &shown, false);
    QList<int32_t> ids = profiles.keys();
    // Ascending profile ids give the available list a fixed order that does not depend on the
    // map's own.
    std::sort(ids.begin(), ids.end());
    for (int32_t profile : ids) {
        CDynBuff active;
        const int r = m_kind == kCertPolicies
            ? Brix(doc, [&](auto... h) { return brix_ActiveCertPolicyList(h..., doc.GetVSpaceID(), profile, Out(active), &count); })
            : Brix(doc, [&](auto... h) { return brix_ActiveTokenPolicyList(h..., doc.GetVSpaceID(), profile, Out(active), &count); });
        if (r != 0)
            return false;
        // shown is carried from the granted list through every profile's fill, as the same policy
        // can be offered under more than one profile.
        FillListBoxList(m_ui->availableList, Text(active), count, &shown, false);
    }
    return true;
}

// The kind is fixed when the page is made and selects the server call; Revoke and both message
// methods branch on the same value and have to stay in step with it.
int CDlgModAccountPki::Grant(int id)
{
    return m_kind == kCertPolicies
        ? Brix(*GetDoc(), [&](auto... h) { return brix_AddAccountCertPolicy(h..., m_accountId, id); })
        : Brix(*GetDoc(), [&](auto... h) { return brix_AddAccountTokenPolicy(h..., m_accountId, id); });
}

int CDlgModAccountPki::Revoke(int id)
{
    return m_kind == kCertPolicies
        ? Brix(*GetDoc(), [&](auto... h) { return brix_RemoveAccountCertPolicy(h..., m_accountId, id); })
        : Brix(*GetDoc(), [&](auto... h) { return brix_RemoveAccountTokenPolicy(h..., m_accountId, id); });
}

uint32_t CDlgModAccountPki::GrantFailed() const
{
    return m_kind == kCertPolicies ? IDS_CERTPOL_NOT_GRANTED : IDS_TOKENPOL_NOT_GRANTED;
}

uint32_t CDlgModAccountPki::RevokeFailed() const
{
    return m_kind == kCertPolicies ? IDS_CERTPOL_NOT_REVOKED : IDS_TOKENPOL_NOT_REVOKED;
}

// ---- Location ----------------------------------------------------------------

CDlgModAccountParent::CDlgModAccountParent(CRovDoc* doc, int accountId, bool editable)
    : CRovPropertyPage(doc, nullptr, tr("Lokalizacja")), m_ui(std::make_unique<Ui::DlgModAccountParent>()),
      m_accountId(accountId)
{
    setObjectName(QStringLiteral("CDlgModAccountParent"));
    m_ui->setupUi(this);
    SetEditable(editable);
    m_ui->clientTree->setDragEnabled(false);
    connect(m_ui->clientTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { OnExpanded(item); });
    // The item is null when the tree loses its current node, for example while it is cleared. Node
    // 0 then means nothing is chosen and keeps the button disabled.
    connect(m_ui->clientTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        m_nodeId = item ? DataId(item->data(0, Qt::UserRole)) : 0;
        m_ui->setButton->setEnabled(IsEditable() && m_nodeId > 0);
    });
    connect(m_ui->refreshButton, &QPushButton::clicked, this, [this] { BuildTree(); });
    connect(m_ui->setButton, &QPushButton::clicked, this, [this] { OnSet(); });
}

CDlgModAccountParent::~CDlgModAccountParent() = default;

void CDlgModAccountParent::FillPage()
{
    ShowBinding();
    BuildTree();
    m_ui->setButton->setEnabled(false);
}

// Asks the server for one client. loaded must point to a bool: it separates a client that could
// not be read from one whose name is empty.
QString CDlgModAccountParent::ClientName(int id, bool* loaded)
{
    CUlvClient client(*GetDoc(), 0, 0, 1);
    client.Load(id);
    *loaded = client.GetLastResult() == 0;
    return *loaded ? QString::fromUtf16(client.GetName()) : QString();
}

// Shows one of three things: the client's name, "none" when the server answers with node 0, or
// "unknown" when the binding or the client's name cannot be read.
void CDlgModAccountParent::ShowBinding()
{
    int node = 0;
    if (Brix(*GetDoc(), [&](auto... h) { return brix_GetAccountBaseClient(h..., m_accountId, &node); }) != 0) {
        m_ui->bindingText->setText(Res(IDS_BINDING_UNKNOWN));
        return;
    }
    if (node == 0) {
        m_ui->bindingText->setText(Res(IDS_BINDING_NONE));
        return;
    }
    bool loaded = false;
    const QString name = ClientName(node, &loaded);
    m_ui->bindingText->setText(loaded ? name : Res(IDS_BINDING_UNKNOWN));
}

// Creates the root alone; lower levels are read as nodes open. The chosen node is reset first,
// because its item goes away with the old tree. If the root cannot be read, the tree stays empty.
void CDlgModAccountParent::BuildTree()
{
    m_ui->clientTree->clear();
    m_nodeId = 0;
    m_ui->setButton->setEnabled(false);
    int root = 0;
    CDynBuff values;
    int length = 0;
    if (Brix(*GetDoc(), [&](auto... h) { return brix_GetRootTreeInfo(h..., 0, &root, values.GetDataRef(), &length); }) != 0)
        return;
    bool loaded = false;
    const QString name = ClientName(root, &loaded);
    if (!loaded)
        return;
    auto* item = new QTreeWidgetItem(m_ui->clientTree, {name});
    item->setData(0, Qt::UserRole, root);
    // The node has no child items yet, and Qt would draw no expander for it, so its children could
    // not be asked for.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

// The children of a node, asked for the first time it opens.
void CDlgModAccountParent::OnExpanded(QTreeWidgetItem* item)
{
    if (item->data(0, kTreeLoaded).toBool())
        return;
    // Set before the call, so closing and opening the node again does not repeat it, whatever the
    // outcome. The refresh button builds new items without the mark.
    item->setData(0, kTreeLoaded, true);
    WaitCursor wait;
    int count = 0;
    CDynBuff ids;
    int length = 0;
    const int node = DataId(item->data(0, Qt::UserRole));
    const int result =
        Brix(*GetDoc(), [&](auto... h) { return brix_GetClientTreeInfo(h..., node, 1, &count, ids.GetDataRef(), &length); });
    int added = 0;
    if (result == 0) {
        const auto* bytes = static_cast<const uint8_t*>(*ids.GetDataRef());
        // The ids come as four bytes each, highest byte first: 00 00 01 02 is 256 + 2 = 258. The
        // loop ends at the shorter of length and count, so with 10 bytes and a count of 3 two ids
        // are read and the 2 spare bytes ignored.
        for (int i = 0; bytes && i + 4 <= length && i / 4 < count; i += 4) {
            const int child = static_cast<int>(static_cast<uint32_t>(bytes[i]) << 24 | static_cast<uint32_t>(bytes[i + 1]) << 16 |
                                               static_cast<uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3]);
            bool loaded = false;
            const QString name = ClientName(child, &loaded);
            // A child whose name cannot be read is shown by its number, so it can still be opened
            // and chosen.
            auto* childItem = new QTreeWidgetItem(item, {loaded ? name : QString::number(child)});
            childItem->setData(0, Qt::UserRole, child);
            childItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
            ++added;
        }
    }
    QFont font = item->font(0);
    // Bold marks a node that has children or whose children could not be read; a node known to
    // have none is set in normal weight.
    font.setBold(result != 0 || added > 0);
    item->setFont(0, font);
    // The expander goes only when the server has answered that there are no children. After a
    // failed call it stays.
    if (result == 0 && added == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Binds the account to the chosen node, then reads the binding back from the server, so the text
// shows what is stored there even after a refusal.
void CDlgModAccountParent::OnSet()
{
    if (!IsEditable() || m_nodeId <= 0)
        return;
    CRovDoc& doc = *GetDoc();
    const int result =
        Brix(doc, [&](auto... h) { return brix_SetAccountBaseClient(h..., doc.GetVSpaceID(), m_accountId, m_nodeId); });
    AfxMessageBox(result == 0 ? IDS_BINDING_SET : IDS_BINDING_NOT_SET, MB_OK);
    ShowBinding();
}

// ---- The sheets --------------------------------------------------------------

namespace {

// Pages are added in the order of the list. Only the privileges page needs the type, to choose its
// dictionary; for a group, id is the group's id.
void AddPages(CRovPropertySheet& sheet, CRovDoc& doc, int id, int type, bool editable, const std::vector<AccountPage>& pages)
{
    for (AccountPage page : pages) {
        CRovPropertyPage* p = nullptr;
        switch (page) {
        case AccountPage::Attributes: p = new CDlgModAccountAttr(&doc, id, editable); break;
        case AccountPage::Groups: p = new CDlgModAccountGroup(&doc, id, editable); break;
        case AccountPage::ClientProfiles: p = new CDlgModAccountCliProf(&doc, id, editable); break;
        case AccountPage::Privileges: p = new CDlgModAccountPriv(&doc, id, editable, type); break;
        case AccountPage::CertPolicies: p = new CDlgModAccountPki(&doc, id, editable, CDlgModAccountPki::kCertPolicies); break;
        case AccountPage::TokenPolicies: p = new CDlgModAccountPki(&doc, id, editable, CDlgModAccountPki::kTokenPolicies); break;
        case AccountPage::Location: p = new CDlgModAccountParent(&doc, id, editable); break;
        }
        // The sheet becomes the owner, so the pages created with new are deleted together with it.
        p->setParent(&sheet);
        sheet.AddPage(p);
    }
}

// The sheet lives on the stack for the time of DoModal and takes its pages with it on return, when
// the attributes page also stores its column layout.
int RunSheet(CRovDoc& doc, QWidget* parent, int id, int type, bool editable, uint32_t caption,
             const std::vector<AccountPage>& pages)
{
    CRovPropertySheet sheet(Res(caption), parent);
    sheet.setObjectName(QStringLiteral("CAccountSheet"));
    AddPages(sheet, doc, id, type, editable, pages);
    return sheet.DoModal();
}

} // namespace

// The editable flag acts twice: it selects the pages, and it decides in each page which controls
// can be used.
int RunAccountSheet(CRovDoc& doc, QWidget* parent, int accountId, int accountType, bool editable)
{
    return RunSheet(doc, parent, accountId, accountType, editable,
                    editable ? IDS_ACCOUNT_SHEET_MODIFY : IDS_ACCOUNT_SHEET_SHOW, AccountSheetPages(accountType, editable));
}

// groupType takes the place of the account type and reaches only the privileges page, so the same
// pages appear whether the group is edited or just shown.
int RunGroupSheet(CRovDoc& doc, QWidget* parent, int groupId, int groupType, bool editable)
{
    return RunSheet(doc, parent, groupId, groupType, editable, editable ? IDS_GROUP_SHEET_MODIFY : IDS_GROUP_SHEET_SHOW,
                    GroupSheetPages());
}

} // namespace administration
