/*
 * Lets the user create or change a client profile and its ordered list of attributes. The
 * attribute dialog edits one CDlgClientProfileAttr_DATA; the shared base keeps the attributes in
 * m_rows, redraws the list from them and tracks the unused columns in m_free; the two profile
 * dialogs supply the controls and send the result. Edits stay in memory until OnOK, which saves
 * the profile first and its attributes afterwards, with a row's index as its position. List row i
 * stands for m_rows[i], so a change to m_rows must be followed by RewriteList.
 */
#include "subscribers/DlgClientProfile.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "editors/TypedText.h"
#include "options/TagDlg.h"
#include "subscribers/Texts.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/ClientProfile.h"
#include "session/ObjectCaches.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"

#include "ui_DlgClientProfileAttr.h"
#include "ui_DlgModClientProfile.h"
#include "ui_DlgNewClientProfile.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>

using subscribers::Utf16;

namespace {

// The column kind of a data type: text for 1 to 8, binary for 9 and 10.
vocabulary::CRovAClientColumnIdx::COLUMN_TYPE KindOf(int dataType)
{
    if (dataType >= 1 && dataType <= 8)
        return vocabulary::CRovAClientColumnIdx::ValueColumn;
    if (dataType == 9 || dataType == 10)
        return vocabulary::CRovAClientColumnIdx::DateColumn;
    // Any other type gets no filter: FillColumns offers all free columns for AnyColumn.
    return vocabulary::CRovAClientColumnIdx::AnyColumn;
}

} // namespace

// Turns a bare tag into its placeholder form: NAME becomes $(NAME), while an empty tag or one
// already in that form is returned unchanged, so wrapping twice does no harm. The size test asks
// for at least one character between the brackets.
QString WrapProfileTag(const QString& tag)
{
    if (tag.isEmpty() || (tag.size() > 3 && tag.startsWith(u"$(") && tag.endsWith(u')')))
        return tag;
    return QStringLiteral("$(%1)").arg(tag);
}

// ---- one attribute --------------------------------------------------------------

CDlgClientProfileAttr::CDlgClientProfileAttr(CRovDoc* doc, bool stored, bool fromModify,
                                             const vocabulary::CRovAClientColumnIdx& free, QWidget* parent)
    : CRovDialog(doc, parent, QStringLiteral("CDlgClientProfileAttr")),
      m_ui(std::make_unique<Ui::DlgClientProfileAttr>()),
      m_stored(stored),
      m_fromModify(fromModify),
      m_free(free)
{
    m_ui->setupUi(this);
    SetIconId(733);
    SetModifyMode(stored);
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgClientProfileAttr::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgClientProfileAttr::reject);
    connect(m_ui->typeCombo, &QComboBox::activated, this, [this] { OnTypeChange(); });
}

CDlgClientProfileAttr::~CDlgClientProfileAttr() = default;

bool CDlgClientProfileAttr::IsRedLabel(int id)
{
    return id == 29557 || id == 29709;
}

bool CDlgClientProfileAttr::LoadFrom(const CDlgClientProfileAttr_DATA* data)
{
    if (!data)
        return false;
    m_data = *data;
    return true;
}

// Copies the edited fields but keeps the target's attrId and order, since OnOK builds m_data from
// the controls alone and does not carry them over. The profile dialogs use them to tell stored
// attributes from new ones. The tag is wrapped here, so m_data may still hold the bare text.
bool CDlgClientProfileAttr::SaveTo(CDlgClientProfileAttr_DATA* data) const
{
    if (!data)
        return false;
    const int attrId = data->attrId, order = data->order;
    *data = m_data;
    data->tag = WrapProfileTag(m_data.tag);
    data->attrId = attrId;
    data->order = order;
    return true;
}

void CDlgClientProfileAttr::FillDialog()
{
    GetToolTip().AddToolsById();
    GetDoc()->Dictionaries().clientAttrTypes.FillCombo(m_ui->typeCombo);
    m_ui->typeCombo->setCurrentIndex(m_ui->typeCombo->findData(m_data.dataType));
    m_ui->labelEdit->setText(m_data.label);
    m_ui->descriptionEdit->setText(m_data.description);
    m_ui->tagEdit->setText(m_data.tag);
    m_ui->ldapClassEdit->setText(m_data.ldapClass);
    m_ui->ldapAttrEdit->setText(m_data.ldapAttribute);
    m_ui->ruleEdit->setText(m_data.rule);
    m_ui->dictionaryEdit->setText(m_data.dictionary);
    m_ui->requiredCheck->setChecked(m_data.required);
    m_ui->exportCheck->setChecked(m_data.exportable);
    m_ui->portalCheck->setChecked(m_data.portal);
    // Choosing the type in code emits no activated signal, so the columns and the dictionary state
    // are set up here; the type must already be selected.
    OnTypeChange();
    // A stored attribute keeps its type, column, label and required flag. OnOK still reads the
    // disabled controls, so their values pass through unchanged.
    if (m_stored)
        for (QWidget* w : {static_cast<QWidget*>(m_ui->typeCombo), static_cast<QWidget*>(m_ui->columnCombo),
                           static_cast<QWidget*>(m_ui->labelEdit), static_cast<QWidget*>(m_ui->requiredCheck)})
            w->setEnabled(false);
    // An attribute opened from the modify dialog cannot have its required flag switched, even when
    // it is newly added.
    if (m_fromModify)
        m_ui->requiredCheck->setEnabled(false);
}

// Lists the free columns of one kind and selects the given column, or none when it is not listed.
// A select of -1 is how callers ask for no selection, which OnOK then rejects.
void CDlgClientProfileAttr::FillColumns(int kind, int select)
{
    m_ui->columnCombo->clear();
    int pos = 0;
    int32_t id = 0;
    QString title;
    vocabulary::CRovAClientColumnIdx::COLUMN_TYPE columnKind{};
    for (vocabulary::CRovAClientColumnIdx::ResetPosition(pos); m_free.GetNext(pos, id, title, columnKind);)
        if (kind == vocabulary::CRovAClientColumnIdx::AnyColumn || columnKind == kind)
            m_ui->columnCombo->addItem(title, id);
    // The column of a stored or loaded attribute, which the free set lacks.
    if (select > 0 && m_ui->columnCombo->findData(select) < 0 && IsModifyMode())
        m_ui->columnCombo->addItem(vocabulary::g_RovAClientColumnIdx.GetName(select), select);
    m_ui->columnCombo->setCurrentIndex(m_ui->columnCombo->findData(select));
}

void CDlgClientProfileAttr::OnTypeChange()
{
    const int type = m_ui->typeCombo->currentIndex() < 0 ? -1 : m_ui->typeCombo->currentData().toInt();
    if (type < 0) {
        m_ui->dictionaryLabel->setEnabled(false);
        m_ui->dictionaryEdit->setEnabled(false);
        m_ui->dictionaryNote->hide();
        FillColumns(vocabulary::CRovAClientColumnIdx::AnyColumn, m_data.column);
        return;
    }
    // Type 2 uses the dictionary field and no rule; other types are the reverse. Disabling a field
    // keeps its text, so OnOK still stores it.
    const bool list = type == 2;
    m_ui->dictionaryLabel->setEnabled(list);
    m_ui->dictionaryEdit->setEnabled(list);
    m_ui->dictionaryNote->setEnabled(list);
    m_ui->dictionaryNote->setVisible(list);
    m_ui->ruleEdit->setEnabled(!list);
    // During the initial fill the loaded column is selected; after a later change of type the
    // choice is dropped, since the old column may not fit the new kind.
    FillColumns(KindOf(type), IsInitialized() ? -1 : m_data.column);
}

void CDlgClientProfileAttr::OnOK()
{
    const bool messages = GetShowValidationMessages();
    const auto fail = [&](uint32_t id, QWidget* focus) {
        if (messages)
            AfxMessageBox(id, MB_OK | MB_ICONERROR);
        focus->setFocus();
    };
    if (m_ui->typeCombo->currentIndex() < 0)
        return fail(IDS_PROFILE_ATTR_NO_TYPE, m_ui->typeCombo);
    if (m_ui->columnCombo->currentIndex() < 0)
        return fail(IDS_PROFILE_ATTR_NO_COLUMN, m_ui->columnCombo);
    if (m_ui->labelEdit->text().isEmpty())
        return fail(IDS_PROFILE_ATTR_NO_LABEL, m_ui->labelEdit);
    // Collected in a local copy so that m_data stays as it was if the text check below refuses a
    // field.
    CDlgClientProfileAttr_DATA d;
    d.dataType = m_ui->typeCombo->currentData().toInt();
    d.column = m_ui->columnCombo->currentData().toInt();
    d.label = m_ui->labelEdit->text();
    d.description = m_ui->descriptionEdit->text();
    d.tag = m_ui->tagEdit->text();
    d.ldapClass = m_ui->ldapClassEdit->text();
    d.ldapAttribute = m_ui->ldapAttrEdit->text();
    d.rule = m_ui->ruleEdit->text();
    d.dictionary = m_ui->dictionaryEdit->text();
    d.required = m_ui->requiredCheck->isChecked();
    d.exportable = m_ui->exportCheck->isChecked();
    d.portal = m_ui->portalCheck->isChecked();
    // A separator would make the whole profile unreadable, a NUL would cut it.
    if (!editors::TypedLinesAccepted({m_ui->labelEdit, m_ui->descriptionEdit, m_ui->tagEdit, m_ui->ldapClassEdit,
                                      m_ui->ldapAttrEdit, m_ui->ruleEdit, m_ui->dictionaryEdit}))
        return;
    m_data = d;
    done(QDialog::Accepted);
}

// ---- the list both profile dialogs share ------------------------------------------

CClientProfileDlgBase::CClientProfileDlgBase(CRovDoc* doc, QWidget* parent, const QString& className)
    : CRovDialog(doc, parent, className)
{
    SetIconId(733);
}

CClientProfileDlgBase::~CClientProfileDlgBase() = default;

// The pointers come from the derived dialog's form, so call this after setupUi. The modify button
// may be null, as in the new profile dialog; there a double click is the way to change a row.
void CClientProfileDlgBase::SetControls(const Controls& controls)
{
    m_c = controls;
    m_list = controls.list;
    connect(m_c.up, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_c.down, &QPushButton::clicked, this, [this] { OnMove(1); });
    connect(m_c.remove, &QPushButton::clicked, this, &CClientProfileDlgBase::OnRemove);
    connect(m_c.add, &QPushButton::clicked, this, &CClientProfileDlgBase::OnAdd);
    if (m_c.modify)
        connect(m_c.modify, &QPushButton::clicked, this,
                [this] { OnChange(m_list->indexOfTopLevelItem(m_list->currentItem())); });
    connect(m_c.uniquenessTags, &QAbstractButton::clicked, this, [this] { OnTags(true); });
    connect(m_c.displayTags, &QAbstractButton::clicked, this, [this] { OnTags(false); });
    connect(m_list, &QTreeWidget::currentItemChanged, this, &CClientProfileDlgBase::UpdateButtons);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnChange(m_list->indexOfTopLevelItem(item)); });
}

void CClientProfileDlgBase::SetUpList()
{
    // These twelve titles must stay in the order in which RewriteList builds its cells.
    static constexpr uint32_t kTitles[] = {IDS_COL_TYPE,  IDS_COL_INDEX,     IDS_COL_LABEL,    IDS_COL_DESCRIPTION,
                                           IDS_COL_TAG,   IDS_COL_LDAP_CLASS, IDS_COL_LDAP_ATTR, IDS_COL_RULE,
                                           IDS_COL_DICTIONARY, IDS_COL_REQUIRED, IDS_COL_EXPORTABLE, IDS_COL_PORTAL};
    QStringList titles;
    for (uint32_t id : kTitles)
        titles << subscribers::ResText(id);
    m_list->setHeaderLabels(titles);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->header()->setSectionsMovable(false);
    m_free = vocabulary::g_RovAClientColumnIdx;
}

// Rebuilds the whole list from m_rows and selects the row given by current; -1 or any index out of
// range leaves nothing selected. UpdateButtons is called directly, since a rebuild need not signal
// a change of current item.
void CClientProfileDlgBase::RewriteList(int current)
{
    m_list->clear();
    const CRovDictionaries& dicts = GetDoc()->Dictionaries();
    const auto yes = [](bool b) { return subscribers::ResText(b ? IDS_YES : IDS_NO); };
    for (const auto& r : m_rows)
        m_list->addTopLevelItem(new QTreeWidgetItem(QStringList{
            dicts.clientAttrTypes.GetName(r->dataType), vocabulary::g_RovAClientColumnIdx.GetName(r->column), r->label,
            r->description, r->tag, r->ldapClass, r->ldapAttribute, r->rule, r->dataType == 2 ? r->dictionary : QString(),
            yes(r->required), yes(r->exportable), yes(r->portal)}));
    if (current >= 0 && current < static_cast<int>(m_rows.size()))
        m_list->setCurrentItem(m_list->topLevelItem(current));
    UpdateButtons();
}

// Takes ownership of the row and reserves its column. In the modify dialog the new row becomes the
// current one; in the new profile dialog nothing is selected.
void CClientProfileDlgBase::AppendRow(std::unique_ptr<CDlgClientProfileAttr_DATA> row)
{
    m_free.Remove(row->column);
    m_rows.push_back(std::move(row));
    RewriteList(m_isModify ? static_cast<int>(m_rows.size()) - 1 : -1);
}

// Qt returns index -1 when there is no current item, which disables the move, modify and remove
// buttons. With three rows, row 0 can only go down and row 2 only up.
void CClientProfileDlgBase::UpdateButtons()
{
    const int i = m_list->indexOfTopLevelItem(m_list->currentItem());
    const int n = static_cast<int>(m_rows.size());
    const bool row = i >= 0 && i < n;
    m_c.up->setEnabled(row && i > 0);
    m_c.down->setEnabled(row && i < n - 1);
    if (m_c.modify)
        m_c.modify->setEnabled(row);
    // A stored attribute cannot be removed.
    m_c.remove->setEnabled(row && (!m_isModify || m_rows[static_cast<size_t>(i)]->order < 0));
}

// Recomputes m_free as the full column set minus the columns in use. The row numbered skip does
// not count as using its column, so a row being edited still finds it on offer; a negative skip
// matches no row.
void CClientProfileDlgBase::RebuildFree(int skip)
{
    m_free = vocabulary::g_RovAClientColumnIdx;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (static_cast<int>(i) != skip)
            m_free.Remove(m_rows[i]->column);
}

void CClientProfileDlgBase::OnAdd()
{
    RebuildFree();
    CDlgClientProfileAttr dlg(GetDoc(), false, m_isModify, m_free, this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    auto row = std::make_unique<CDlgClientProfileAttr_DATA>();
    dlg.SaveTo(row.get());
    AppendRow(std::move(row));
}

// In the modify dialog an order of 0 or more marks a stored attribute, and such a row is refused
// here as well as by the disabled button. Rebuilding m_free afterwards releases the removed row's
// column.
void CClientProfileDlgBase::OnRemove()
{
    const int i = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (i < 0 || i >= static_cast<int>(m_rows.size()) || (m_isModify && m_rows[static_cast<size_t>(i)]->order >= 0))
        return;
    m_rows.erase(m_rows.begin() + i);
    RewriteList(-1);
    RebuildFree();
}

// Moves the current row by delta, -1 for up and 1 for down. Swapping the owning pointers moves the
// whole attribute; its order field stays as loaded, because OnOK sends the row's index as the
// position.
void CClientProfileDlgBase::OnMove(int delta)
{
    const int i = m_list->indexOfTopLevelItem(m_list->currentItem());
    const int j = i + delta;
    // With no current row i is -1, and a delta of 1 then makes j 0, so i needs its own check.
    if (i < 0 || j < 0 || j >= static_cast<int>(m_rows.size()))
        return;
    std::swap(m_rows[static_cast<size_t>(i)], m_rows[static_cast<size_t>(j)]);
    RewriteList(j);
    SetModified();
}

void CClientProfileDlgBase::OnChange(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    CDlgClientProfileAttr_DATA& row = *m_rows[static_cast<size_t>(index)];
    RebuildFree(index);
    // Stored applies to loaded rows of an existing profile; it locks type, column, label and
    // required flag.
    CDlgClientProfileAttr dlg(GetDoc(), m_isModify && row.order >= 0, m_isModify, m_free, this);
    dlg.SetModifyMode(true);
    dlg.LoadFrom(&row);
    if (dlg.DoModal() == QDialog::Accepted) {
        // Copied before SaveTo overwrites it. Patterns that mention the attribute follow its new
        // tag: changing $(CITY) to $(TOWN) turns $(CITY)-$(NAME) into $(TOWN)-$(NAME). The
        // brackets keep a tag from matching inside a longer one. An empty old tag is skipped,
        // because replacing an empty string would insert the new tag throughout the text.
        const QString oldTag = row.tag;
        dlg.SaveTo(&row);
        if (!oldTag.isEmpty())
            for (QLineEdit* e : {m_c.display, m_c.uniqueness})
                if (e)
                    e->setText(QString(e->text()).replace(oldTag, row.tag));
        RewriteList(index);
    }
    // Runs after a cancel too, so that the skipped row's column counts as taken again.
    RebuildFree();
}

// Opens the tag picker on one of the two patterns. The shared tag list is cleared and refilled
// before DoModal, so that it offers this profile's attributes.
void CClientProfileDlgBase::OnTags(bool uniqueness)
{
    QLineEdit* edit = uniqueness ? m_c.uniqueness : m_c.display;
    options::CTagDlg dlg(uniqueness ? m_c.uniquenessTitle : m_c.displayTitle, 0, edit->text(), -1, nullptr);
    options::ClearClientTags();
    // A new profile offers its required text attributes; a stored one every attribute.
    for (const auto& r : m_rows)
        if (m_isModify || (r->required && r->dataType != 9 && r->dataType != 10))
            options::AddClientTag(r->tag, r->label);
    if (dlg.DoModal() == QDialog::Accepted)
        edit->setText(dlg.GetText());
}

// Checks shared by both profile dialogs, made in a fixed order; the first failure ends them with
// false, before anything is sent to the server.
bool CClientProfileDlgBase::CheckCommon()
{
    const bool messages = GetShowValidationMessages();
    const auto fail = [&](uint32_t id, QWidget* focus) {
        if (messages)
            AfxMessageBox(id, MB_OK | MB_ICONERROR);
        focus->setFocus();
        return false;
    };
    if (m_c.name->text().isEmpty())
        return fail(IDS_CLIENT_PROFILE_NO_NAME, m_c.name);
    if (!editors::TypedLinesAccepted({m_c.name, m_c.description}))
        return false;
    if (m_rows.empty())
        return fail(IDS_PROFILE_NO_ATTR, m_list);
    if (m_c.uniqueness->text().isEmpty())
        return fail(IDS_PROFILE_NO_UNIQUENESS, m_c.uniqueness);
    if (m_c.display->text().isEmpty())
        return fail(IDS_PROFILE_NO_DISPLAY_NAME, m_c.display);
    return true;
}

namespace {

int AddAttr(const BrixHandles& h, int profileId, const CDlgClientProfileAttr_DATA& r, int order)
{
    return brix_AddClientProfileAttr(h.connection, h.userContext, h.sessionContext, profileId, r.dataType, r.column,
                                     Utf16(r.label), Utf16(r.description), Utf16(r.tag), Utf16(r.ldapClass),
                                     Utf16(r.ldapAttribute), Utf16(r.rule), Utf16(r.dictionary), r.required,
                                     r.exportable, r.portal, order);
}

} // namespace

// ---- new profile ------------------------------------------------------------------

CDlgNewClientProfile::CDlgNewClientProfile(CRovDoc* doc, QWidget* parent)
    : CClientProfileDlgBase(doc, parent, QStringLiteral("CDlgNewClientProfile")),
      m_ui(std::make_unique<Ui::DlgNewClientProfile>())
{
    m_ui->setupUi(this);
    SetControls({m_ui->attrList, m_ui->upButton, m_ui->downButton, m_ui->removeButton, nullptr, m_ui->addButton,
                 m_ui->nameEdit, m_ui->descriptionEdit, m_ui->uniquenessEdit, m_ui->displayEdit,
                 m_ui->uniquenessTagButton, m_ui->displayTagButton, IDS_PROFILE_TAG_UNIQUE, IDS_PROFILE_TAG_DISPLAY});
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgNewClientProfile::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgNewClientProfile::reject);
}

CDlgNewClientProfile::~CDlgNewClientProfile() = default;

bool CDlgNewClientProfile::IsRedLabel(int id)
{
    return id == 29568 || id == 29569 || id == 29572 || id == 29573;
}

void CDlgNewClientProfile::FillDialog()
{
    GetToolTip().AddToolsById();
    SetUpList();
    GetDoc()->Dictionaries().clientProfileTypes.FillCombo(m_ui->typeCombo);
    m_ui->typeCombo->setCurrentIndex(-1);
    UpdateButtons();
}

void CDlgNewClientProfile::OnOK()
{
    if (m_ui->typeCombo->currentIndex() < 0) {
        if (GetShowValidationMessages())
            AfxMessageBox(IDS_CLIENT_PROFILE_NO_TYPE, MB_OK | MB_ICONERROR);
        m_ui->typeCombo->setFocus();
        return;
    }
    if (!CheckCommon())
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    int id = 0;
    // If creation fails the dialog stays open with the entered rows intact.
    if (brix_CreateClientProfile(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(),
                                 m_ui->typeCombo->currentData().toInt(), Utf16(m_ui->nameEdit->text()),
                                 Utf16(m_ui->descriptionEdit->text()), Utf16(m_ui->displayEdit->text()),
                                 Utf16(m_ui->uniquenessEdit->text()), m_ui->portalCheck->isChecked(),
                                 m_ui->apiCheck->isChecked(), &id) != 0)
        return;
    // Attributes need the id the server returned; they are added in list order, so index 0 becomes
    // position 0.
    m_newId = id;
    for (size_t i = 0; i < m_rows.size(); ++i)
        AddAttr(h, id, *m_rows[i], static_cast<int>(i));
    m_rows.clear();
    m_list->clear();
    done(QDialog::Accepted);
}

// ---- modify profile ---------------------------------------------------------------

CDlgModClientProfile::CDlgModClientProfile(CRovDoc* doc, std::shared_ptr<const CClientProfile> profile,
                                           QWidget* parent)
    : CClientProfileDlgBase(doc, parent, QStringLiteral("CDlgModClientProfile")),
      m_ui(std::make_unique<Ui::DlgModClientProfile>()),
      m_profile(std::move(profile))
{
    m_ui->setupUi(this);
    // Set before the list is filled: AppendRow, UpdateButtons and OnRemove depend on it.
    m_isModify = true;
    SetControls({m_ui->attrList, m_ui->upButton, m_ui->downButton, m_ui->removeButton, m_ui->modifyButton,
                 m_ui->addButton, m_ui->nameEdit, m_ui->descriptionEdit, m_ui->uniquenessEdit, m_ui->displayEdit,
                 m_ui->uniquenessTagButton, m_ui->displayTagButton, IDS_PROFILE_TAG_UNIQUE_MOD,
                 IDS_PROFILE_TAG_DISPLAY_MOD});
    connect(m_ui->okButton, &QPushButton::clicked, this, &CDlgModClientProfile::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CDlgModClientProfile::reject);
}

CDlgModClientProfile::~CDlgModClientProfile() = default;

bool CDlgModClientProfile::IsRedLabel(int id)
{
    return id == 29573 || id == 29576 || id == 29577;
}

void CDlgModClientProfile::FillDialog()
{
    GetToolTip().AddToolsById();
    SetUpList();
    if (!m_profile)
        return;
    m_ui->nameEdit->setText(m_profile->GetName());
    m_ui->descriptionEdit->setText(m_profile->GetDescription());
    m_ui->displayEdit->setText(m_profile->GetDisplayNamePattern());
    m_ui->uniquenessEdit->setText(m_profile->GetUniquenessPattern());
    m_ui->portalCheck->setChecked(m_profile->IsInPortal());
    m_ui->apiCheck->setChecked(m_profile->HasExternalData());
    for (const auto& a : m_profile->Attributes()) {
        if (!a)
            continue;
        auto row = std::make_unique<CDlgClientProfileAttr_DATA>();
        // attrId decides in OnOK between modify and add; an order of 0 or more keeps the row from
        // being removed.
        row->attrId = a->id;
        row->order = a->position;
        row->dataType = a->dataType;
        row->column = a->column;
        row->label = a->label;
        row->description = a->description;
        row->tag = a->tag;
        row->ldapClass = a->ldapClass;
        row->ldapAttribute = a->ldapAttribute;
        row->rule = a->rule;
        row->dictionary = a->dictionary;
        row->required = a->required;
        row->exportable = a->exportAllowed;
        row->portal = a->portalAllowed;
        AppendRow(std::move(row));
    }
    // Status 181 leaves the uniqueness pattern editable and hides the modify button; with another
    // status the button stays and the pattern is locked.
    if (m_profile->GetStatus() == 181) {
        m_ui->modifyButton->hide();
    } else {
        m_ui->uniquenessEdit->setEnabled(false);
        m_ui->uniquenessTagButton->setEnabled(false);
    }
    // AppendRow made each row current in turn; start with none selected instead of the last.
    m_list->setCurrentItem(nullptr);
    UpdateButtons();
}

void CDlgModClientProfile::OnOK()
{
    if (!m_profile || !CheckCommon())
        return;
    const BrixHandles h = GetDoc()->GetHandles();
    const int id = m_profile->GetId();
    // The profile goes first; if that call fails the attributes are not touched and the dialog
    // stays open.
    if (brix_ModifyClientProfile(h.connection, h.userContext, h.sessionContext, id, Utf16(m_ui->nameEdit->text()),
                                 Utf16(m_ui->descriptionEdit->text()), Utf16(m_ui->displayEdit->text()),
                                 m_ui->portalCheck->isChecked(), m_ui->apiCheck->isChecked()) != 0)
        return;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CDlgClientProfileAttr_DATA& r = *m_rows[i];
        // Rows loaded from the profile carry an attrId and are modified; -1 means the server has
        // no such attribute yet, so it is added. Type and column are not part of the modify call,
        // matching their locked controls in the attribute dialog.
        if (r.attrId != -1)
            brix_ModifyClientProfileAttr(h.connection, h.userContext, h.sessionContext, r.attrId, Utf16(r.label),
                                         Utf16(r.description), Utf16(r.tag), Utf16(r.ldapClass),
                                         Utf16(r.ldapAttribute), Utf16(r.rule), Utf16(r.dictionary), r.required,
                                         r.exportable, r.portal, static_cast<int>(i));
        else
            AddAttr(h, id, r, static_cast<int>(i));
    }
    // Reloaded after the last attribute call so that the cached profile includes those changes.
    ObjectCaches(*GetDoc()).clientProfile.Reload(*GetDoc(), id);
    m_rows.clear();
    m_list->clear();
    done(QDialog::Accepted);
}
