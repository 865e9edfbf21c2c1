/*
 * Lets the user enter a new token policy on a sheet of three pages and sends it off once all of
 * them hold valid data. Each page reads its widgets into its own data record, and the sheet joins
 * the records with the lists into one definition for m_commit. Certificates, objects, numbers and
 * layouts live in vectors that run parallel to the rows of their tree lists, so a row number is
 * also a vector index. Choosing a client profile on the main page drops the certificates and,
 * through the sheet, resets the mail texts. OnApply must fill and check the pages before
 * Definition collects their data.
 */
#include "policies/TokenPolicySheet.h"

#include "ui_DlgNewTokenPolicyEmail.h"
#include "ui_DlgNewTokenPolicyExt.h"
#include "ui_DlgNewTokenPolicyMain.h"

#include "DialogHelpers.h"
#include "RemoteArgs.h"
#include "TokenPolicyUi.h"
#include "core/DateTime.h"
#include "core/DynBuff.h"
#include "core/Format.h"
#include "core/ListText.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/RovOption.h"
#include "gui/FileHelpers.h"
#include "gui/Icons.h"
#include "gui/ListFillers.h"
#include "options/TagDlg.h"
#include "remote/BrixFunctions.h"
#include "resources/string_ids.h"
#include "session/RovDict.h"
#include "session/RovDoc.h"
#include "session/SessionOptions.h"

#include <QApplication>
#include <QTreeWidget>

namespace policies {

namespace {

// Passed to CTagDlg as its kind: the first for the pattern on the main page, the second for every
// field of the mail page.
constexpr int kTagSetPattern = 15, kTagSetMail = 7;

// Gives the index of the selected row, or -1 when nothing is selected. Looking at the first
// selected item is enough because SetUpList allows only single selection.
int Row(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

// Overwrites an existing row or appends one, so the add and edit handlers share it. With two rows
// in the list, row 1 rewrites the second and row 2 creates a third. The row must not lie beyond
// the current count, since a new item goes to the end whatever number was asked for.
void SetRow(QTreeWidget* list, int row, const QStringList& texts)
{
    QTreeWidgetItem* item = row < list->topLevelItemCount() ? list->topLevelItem(row) : new QTreeWidgetItem(list);
    for (int i = 0; i < texts.size(); ++i)
        item->setText(i, texts[i]);
}

void SetUpList(QTreeWidget* list, const QStringList& titles)
{
    list->setHeaderLabels(titles);
    // Sorting has to stay off: a reordered list would no longer match the vector behind it, and
    // edit or remove would hit the wrong record.
    list->setSortingEnabled(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setSectionsMovable(false);
}

// A negative unit means none was chosen, and then the bare value is shown. Otherwise the unit is
// an index into kPeriodUnitTextIds, so a value of 12 appears as 12, a space and the text of that
// unit.
QString PeriodText(const Period& p)
{
    return p.unit < 0 ? p.value : p.value + u' ' + GetResString(kPeriodUnitTextIds[static_cast<size_t>(p.unit)]);
}

// The check box enables the widgets while it is checked.
void Link(QCheckBox* check, std::initializer_list<QWidget*> widgets)
{
    // The widgets are copied into a vector because the array behind an initializer_list is gone
    // once Link returns, while the lambda lives as long as the connection.
    const auto apply = [check, list = std::vector<QWidget*>(widgets)] {
        for (QWidget* w : list)
            w->setEnabled(check->isChecked());
    };
    QObject::connect(check, &QCheckBox::toggled, check, apply);
    // The signal toggled comes only on a change, so the state the box has now must be applied by
    // hand.
    apply();
}

// Opens the tag dialog on the text of one field and writes the result back. The caller passes
// either edit or text and null for the other; with edit null, text is dereferenced unchecked. The
// dialog starts from the current text and its answer replaces the whole field, while a cancelled
// dialog leaves the field as it was.
void RunTags(QWidget* parent, QLineEdit* edit, QPlainTextEdit* text, uint32_t title, int kind,
             std::vector<options::TagRow> objects = {})
{
    const QString current = edit ? edit->text() : text->toPlainText();
    options::CTagDlg dlg(title, kind, current, -1, parent);
    dlg.SetObjectList(std::move(objects));
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    if (edit)
        edit->setText(dlg.GetText());
    else
        text->setPlainText(dlg.GetText());
}

} // namespace

// ---- editable page ----------------------------------------------------------

CDlgNewTokenPolicyExt::CDlgNewTokenPolicyExt(CRovDoc* doc, CSheetNewTokenPol* sheet)
    : CRovPropertyPage(doc, sheet, QCoreApplication::translate("DlgNewTokenPolicyExt", "Parametry konfiguracji profilu edytowalne po utworzeniu profilu")),
      m_ui(std::make_unique<Ui::DlgNewTokenPolicyExt>()), m_sheet(sheet)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenPolicyExt"));
    connect(m_ui->layoutAddButton, &QPushButton::clicked, this, &CDlgNewTokenPolicyExt::OnAddLayout);
    connect(m_ui->layoutEditButton, &QPushButton::clicked, this, &CDlgNewTokenPolicyExt::OnEditLayout);
    connect(m_ui->layoutRemoveButton, &QPushButton::clicked, this, &CDlgNewTokenPolicyExt::OnRemoveLayout);
    connect(m_ui->layoutList, &QTreeWidget::itemSelectionChanged, this, &CDlgNewTokenPolicyExt::UpdateButtons);
    // A double click bypasses the edit button and its enabled state, so OnEditLayout checks the
    // selection itself.
    connect(m_ui->layoutList, &QTreeWidget::itemDoubleClicked, this, &CDlgNewTokenPolicyExt::OnEditLayout);
}

// Defined here, where the Ui class is complete, as unique_ptr needs the full type to delete it.
CDlgNewTokenPolicyExt::~CDlgNewTokenPolicyExt() = default;

// Copies m_data into the widgets. Ranges and combo entries come first because a spin box clamps a
// value to its range and a combo can only select an entry it already has.
void CDlgNewTokenPolicyExt::FillPage()
{
    GetGuiHelper().AddToolsById();
    SetUpList(m_ui->layoutList, {GetResString(IDS_TP_COL_PRINTER), GetResString(IDS_TP_COL_FRONT),
                                 GetResString(IDS_TP_COL_BACK)});
    // The ranges are the only limit on these numbers, since ValidateForCommit takes them over
    // unchecked. A stored value of 60 would show, and later be saved, as 50.
    m_ui->maxUnblocksEdit->setRange(0, 50);
    m_ui->maxErrorsEdit->setRange(0, 50);
    m_ui->labelCopiesEdit->setRange(1, 10);
    m_ui->docCopiesEdit->setRange(1, 10);
    const CRovOption& options = SessionOptions();
    FillComboFiles(m_ui->labelTemplateCombo, options.GetLabelTemplateDir());
    FillComboFiles(m_ui->docTemplateCombo, options.GetDocTemplateDir());
    FillComboFiles(m_ui->pinTemplateCombo, options.GetTemplatesPin());
    const TokenPolicyExt& d = m_data;
    // Selects the first entry that begins with the stored name, so a name kept without its file
    // extension still matches. If none does, the first entry is taken, and an empty combo gets -1.
    const auto select = [](QComboBox* combo, const QString& name) {
        const int at = combo->findText(name, Qt::MatchStartsWith);
        combo->setCurrentIndex(at >= 0 ? at : (combo->count() ? 0 : -1));
    };
    m_ui->labelCheck->setChecked(d.label);
    select(m_ui->labelTemplateCombo, d.labelTemplate);
    m_ui->labelCopiesEdit->setValue(d.labelCopies);
    m_ui->docCheck->setChecked(d.doc);
    select(m_ui->docTemplateCombo, d.docTemplate);
    m_ui->docCopiesEdit->setValue(d.docCopies);
    m_ui->pinCheck->setChecked(d.pin);
    select(m_ui->pinTemplateCombo, d.pinTemplate);
    m_ui->multiPersCheck->setChecked(d.multiPers);
    m_ui->stockOnlyCheck->setChecked(d.stockOnly);
    m_ui->remoteUnblockCheck->setChecked(d.remoteUnblock);
    m_ui->maxUnblocksEdit->setValue(d.maxUnblocks);
    m_ui->maxErrorsEdit->setValue(d.maxErrors);
    m_ui->remoteBlockCheck->setChecked(d.remoteBlock);
    m_ui->remoteRenewCheck->setChecked(d.remoteRenew);
    m_ui->centralPortalCheck->setChecked(d.centralPortal);
    m_ui->selfPortalCheck->setChecked(d.selfPortal);
    m_ui->centralAcceptCheck->setChecked(d.centralAccept);
    m_ui->selfAcceptCheck->setChecked(d.selfAccept);
    Link(m_ui->pinCheck, {m_ui->pinTemplateCombo, m_ui->pinTemplateLabel});
    Link(m_ui->labelCheck, {m_ui->labelTemplateCombo, m_ui->labelCopiesEdit, m_ui->labelTemplateLabel,
                            m_ui->labelCopiesLabel});
    Link(m_ui->docCheck, {m_ui->docTemplateCombo, m_ui->docCopiesEdit, m_ui->docTemplateLabel, m_ui->docCopiesLabel});
    Link(m_ui->remoteUnblockCheck,
         {m_ui->maxUnblocksLabel, m_ui->maxUnblocksEdit, m_ui->maxErrorsLabel, m_ui->maxErrorsEdit});
    // No layout is selected yet, so this turns the edit and remove buttons off.
    UpdateButtons();
}

// Moves the widgets into m_data when the sheet is applied. Template names and counts are saved
// even when their check box is off, so a reader of the data must look at the flag first.
bool CDlgNewTokenPolicyExt::ValidateForCommit()
{
    // Before FillPage has run the widgets do not show m_data, and reading them would overwrite it
    // with blank values. The page is brought to the front instead and the commit stops, so the
    // user must apply again.
    if (!IsFilled()) {
        m_sheet->ActivatePage(this);
        return false;
    }
    TokenPolicyExt& d = m_data;
    d.label = m_ui->labelCheck->isChecked();
    d.labelTemplate = m_ui->labelTemplateCombo->currentText();
    d.labelCopies = m_ui->labelCopiesEdit->value();
    d.doc = m_ui->docCheck->isChecked();
    d.docTemplate = m_ui->docTemplateCombo->currentText();
    d.docCopies = m_ui->docCopiesEdit->value();
    d.pin = m_ui->pinCheck->isChecked();
    d.pinTemplate = m_ui->pinTemplateCombo->currentText();
    d.multiPers = m_ui->multiPersCheck->isChecked();
    d.stockOnly = m_ui->stockOnlyCheck->isChecked();
    d.remoteUnblock = m_ui->remoteUnblockCheck->isChecked();
    d.maxUnblocks = m_ui->maxUnblocksEdit->value();
    d.maxErrors = m_ui->maxErrorsEdit->value();
    d.remoteBlock = m_ui->remoteBlockCheck->isChecked();
    d.remoteRenew = m_ui->remoteRenewCheck->isChecked();
    d.centralPortal = m_ui->centralPortalCheck->isChecked();
    d.selfPortal = m_ui->selfPortalCheck->isChecked();
    d.centralAccept = m_ui->centralAcceptCheck->isChecked();
    d.selfAccept = m_ui->selfAcceptCheck->isChecked();
    return true;
}

// Redraws one row from m_layouts, which must already hold that index. For the front and back files
// the list shows only whether one is set, not its name.
void CDlgNewTokenPolicyExt::ShowLayout(int row)
{
    const TokenLayoutConf& l = m_layouts[static_cast<size_t>(row)];
    const auto side = [](const QString& file) {
        return GetResString(file.isEmpty() ? IDS_TP_LAYOUT_UNDEFINED : IDS_TP_LAYOUT_DEFINED);
    };
    SetRow(m_ui->layoutList, row, {l.printerName, side(l.front), side(l.back)});
}

void CDlgNewTokenPolicyExt::UpdateButtons()
{
    const bool selected = Row(m_ui->layoutList) >= 0;
    m_ui->layoutRemoveButton->setEnabled(selected);
    m_ui->layoutEditButton->setEnabled(selected);
}

void CDlgNewTokenPolicyExt::OnAddLayout()
{
    CDlgNewTokenPolicyLayout dlg(GetDoc(), this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // The record goes into the vector before the row is drawn, because ShowLayout reads it from
    // there by index.
    m_layouts.push_back(dlg.ToData());
    ShowLayout(static_cast<int>(m_layouts.size()) - 1);
}

void CDlgNewTokenPolicyExt::OnEditLayout()
{
    const int row = Row(m_ui->layoutList);
    if (row < 0)
        return;
    CDlgNewTokenPolicyLayout dlg(GetDoc(), this);
    // The dialog works on its own data, and the vector is written only after it is accepted, so
    // cancelling changes nothing.
    dlg.FromData(m_layouts[static_cast<size_t>(row)]);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_layouts[static_cast<size_t>(row)] = dlg.ToData();
    ShowLayout(row);
}

void CDlgNewTokenPolicyExt::OnRemoveLayout()
{
    const int row = Row(m_ui->layoutList);
    if (row < 0)
        return;
    // The record and its row must go together under the same index. Removing row 1 of A, B, C
    // leaves A, C in both the vector and the list.
    m_layouts.erase(m_layouts.begin() + row);
    // takeTopLevelItem hands ownership of the item to the caller, so it has to be deleted here.
    delete m_ui->layoutList->takeTopLevelItem(row);
    UpdateButtons();
}

// ---- e-mail page ------------------------------------------------------------

CDlgNewTokenPolicyEmail::CDlgNewTokenPolicyEmail(CRovDoc* doc, CSheetNewTokenPol* sheet)
    : CRovPropertyPage(doc, sheet, QCoreApplication::translate("DlgNewTokenPolicyEmail", "Parametry konfiguracji wysyłania kodów pocztą")),
      m_ui(std::make_unique<Ui::DlgNewTokenPolicyEmail>()), m_sheet(sheet)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenPolicyEmail"));
    // Pairs each tag button with the field it serves and the title of its dialog. The body is
    // wired apart from these because it is a QPlainTextEdit.
    const struct {
        QToolButton* button;
        QLineEdit* edit;
        uint32_t title;
    } tags[] = {{m_ui->fromTagButton, m_ui->fromEdit, IDS_TP_MAIL_FROM_TAGS},
                {m_ui->toTagButton, m_ui->toEdit, IDS_TP_MAIL_TO_TAGS},
                {m_ui->ccTagButton, m_ui->ccEdit, IDS_TP_MAIL_CC_TAGS},
                {m_ui->bccTagButton, m_ui->bccEdit, IDS_TP_MAIL_BCC_TAGS},
                {m_ui->subjectTagButton, m_ui->subjectEdit, IDS_TP_MAIL_SUBJECT_TAGS}};
    // The table entry is captured by value since the array ends with the constructor. m_profile is
    // read through this at the time of the click, so the tags loaded belong to the profile chosen
    // by then.
    for (const auto& t : tags)
        connect(t.button, &QToolButton::clicked, this, [this, t] {
            options::LoadClientTags(*GetDoc(), m_profile);
            RunTags(this, t.edit, nullptr, t.title, kTagSetMail);
        });
    connect(m_ui->bodyTagButton, &QToolButton::clicked, this, [this] {
        options::LoadClientTags(*GetDoc(), m_profile);
        RunTags(this, nullptr, m_ui->bodyEdit, IDS_TP_MAIL_BODY_TAGS, kTagSetMail);
    });
}

CDlgNewTokenPolicyEmail::~CDlgNewTokenPolicyEmail() = default;

// The labels of the required fields.
bool CDlgNewTokenPolicyEmail::IsRedLabel(int id)
{
    return id == 29015 || id == 29016 || id == 29017 || id == 29028;
}

// Shows m_data in the widgets. The tag buttons come last because their state depends on m_profile,
// which may have been set before this page was ever filled.
void CDlgNewTokenPolicyEmail::FillPage()
{
    GetGuiHelper().AddToolsById();
    for (QToolButton* b : m_ui->mailGroup->findChildren<QToolButton*>())
        b->setIcon(gui::TarnelIcon(kTagBitmap));
    m_ui->sendCheck->setChecked(m_data.send);
    // Disabling the group disables everything inside it, so one link covers all mail fields and
    // buttons.
    Link(m_ui->sendCheck, {m_ui->mailGroup});
    m_ui->fromEdit->setText(m_data.from);
    m_ui->toEdit->setText(m_data.to);
    m_ui->ccEdit->setText(m_data.cc);
    m_ui->bccEdit->setText(m_data.bcc);
    m_ui->subjectEdit->setText(m_data.subject);
    m_ui->bodyEdit->setPlainText(m_data.body);
    UpdateTagButtons();
}

// Tags are loaded for a profile, so without one (-1) the buttons stay off. A button enabled here
// still cannot be used while the surrounding group is disabled; Qt frees it together with the
// group.
void CDlgNewTokenPolicyEmail::UpdateTagButtons()
{
    for (QToolButton* b : m_ui->mailGroup->findChildren<QToolButton*>())
        b->setEnabled(m_profile != -1);
}

// Called through the sheet when the main page gets another profile. The number is kept even if
// this page is not yet filled, so that FillPage can set the buttons by it later. On a filled page
// the texts are emptied, as they may contain tags of the former profile.
void CDlgNewTokenPolicyEmail::OnProfileChanged(int profile)
{
    m_profile = profile;
    if (!IsFilled())
        return;
    for (QLineEdit* e : {m_ui->fromEdit, m_ui->toEdit, m_ui->ccEdit, m_ui->bccEdit, m_ui->subjectEdit})
        e->clear();
    m_ui->bodyEdit->clear();
    UpdateTagButtons();
}

// Reads the fields into a local record and replaces m_data only when the check has passed, so a
// refused attempt leaves the earlier data whole. As on the other page, an unfilled page is shown
// first and the commit stops.
bool CDlgNewTokenPolicyEmail::ValidateForCommit()
{
    if (!IsFilled()) {
        m_sheet->ActivatePage(this);
        return false;
    }
    TokenPolicyEmail d;
    d.send = m_ui->sendCheck->isChecked();
    d.from = m_ui->fromEdit->text();
    d.to = m_ui->toEdit->text();
    d.cc = m_ui->ccEdit->text();
    d.bcc = m_ui->bccEdit->text();
    d.subject = m_ui->subjectEdit->text();
    d.body = m_ui->bodyEdit->toPlainText();
    // The addresses, subject and body are checked only if mail is to be sent. With the box off,
    // whatever the fields hold is stored as it is.
    if (d.send && !token_ui::CheckCodeMail(m_ui->fromEdit, m_ui->toEdit, m_ui->subjectEdit, m_ui->bodyEdit,
                                           GetShowValidationMessages())) {
        m_sheet->ActivatePage(this);
        return false;
    }
    m_data = d;
    return true;
}

// ---- main page ----------------------------------------------------------------

CDlgNewTokenPolicyMain::CDlgNewTokenPolicyMain(CRovDoc* doc, CDlgNewTokenPolicyExt* ext,
                                               CDlgNewTokenPolicyEmail* email, CSheetNewTokenPol* sheet)
    : CRovPropertyPage(doc, sheet, QCoreApplication::translate("DlgNewTokenPolicyMain", "Parametry profilu nie podlegające modyfikacji po utworzeniu profilu")),
      m_ui(std::make_unique<Ui::DlgNewTokenPolicyMain>()), m_ext(ext),
      m_email(email), m_sheet(sheet)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CDlgNewTokenPolicyMain"));
    // Ties the validity field to its spin box, unit combo and seconds label. Exchange later reads
    // only the field and the combo.
    BindPeriod(m_ui->validityEdit, m_ui->validitySpin, m_ui->validityUnitCombo, m_ui->validitySecondsLabel, this);
    // The signal activated comes only from a choice by the user, so the setCurrentIndex call in
    // FillPage does not set off OnProfileChanged.
    connect(m_ui->profileCombo, &QComboBox::activated, this, &CDlgNewTokenPolicyMain::OnProfileChanged);
    connect(m_ui->nameEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_ui->nameCheckButton->setEnabled(!text.isEmpty());
        SetModified();
    });
    connect(m_ui->nameCheckButton, &QToolButton::clicked, this, &CDlgNewTokenPolicyMain::OnNameCheck);
    connect(m_ui->patternTagButton, &QToolButton::clicked, this, &CDlgNewTokenPolicyMain::OnPatternTags);
    // The three lists behave alike, so their buttons and handlers stand in one table and the loop
    // below connects them all. A further list needs only a new entry here and its own handlers.
    const struct {
        QPushButton *add, *remove, *edit;
        QTreeWidget* list;
        void (CDlgNewTokenPolicyMain::*onAdd)();
        void (CDlgNewTokenPolicyMain::*onRemove)();
        void (CDlgNewTokenPolicyMain::*onEdit)();
    } lists[] = {{m_ui->certAddButton, m_ui->certRemoveButton, m_ui->certEditButton, m_ui->certList,
                  &CDlgNewTokenPolicyMain::OnAddCert, &CDlgNewTokenPolicyMain::OnRemoveCert,
                  &CDlgNewTokenPolicyMain::OnEditCert},
                 {m_ui->objectAddButton, m_ui->objectRemoveButton, m_ui->objectEditButton, m_ui->objectList,
                  &CDlgNewTokenPolicyMain::OnAddObject, &CDlgNewTokenPolicyMain::OnRemoveObject,
                  &CDlgNewTokenPolicyMain::OnEditObject},
                 {m_ui->numberAddButton, m_ui->numberRemoveButton, m_ui->numberEditButton, m_ui->numberList,
                  &CDlgNewTokenPolicyMain::OnAddNumber, &CDlgNewTokenPolicyMain::OnRemoveNumber,
                  &CDlgNewTokenPolicyMain::OnEditNumber}};
    for (const auto& l : lists) {
        connect(l.add, &QPushButton::clicked, this, l.onAdd);
        connect(l.remove, &QPushButton::clicked, this, l.onRemove);
        connect(l.edit, &QPushButton::clicked, this, l.onEdit);
        connect(l.list, &QTreeWidget::itemSelectionChanged, this, &CDlgNewTokenPolicyMain::UpdateButtons);
        connect(l.list, &QTreeWidget::itemDoubleClicked, this, l.onEdit);
    }
}

CDlgNewTokenPolicyMain::~CDlgNewTokenPolicyMain() = default;

bool CDlgNewTokenPolicyMain::IsRedLabel(int id)
{
    return id == 29553;
}

// Prepares the lists, the units and the client profiles. The column titles must keep the order in
// which ShowCert, ShowObject and ShowNumber supply their texts.
void CDlgNewTokenPolicyMain::FillPage()
{
    GetGuiHelper().AddToolsById();
    SetUpList(m_ui->certList, {tr("Uchwyt"), tr("Urząd CA"), tr("Polityka wydawania certyfikatów"),
                               tr("Generacja kluczy"), tr("ProofOfPossesion"), tr("Klucz ważny"),
                               tr("Certyfikat ważny"), tr("Identyfikator PKCS#11"), tr("Etykieta PKCS#11"),
                               tr("Kontener CSP"), tr("Typ CSP")});
    SetUpList(m_ui->objectList, {tr("Uchwyt"), tr("Typ obiektu"), tr("Opis obiektu"), tr("Plik"), tr("Etykieta")});
    SetUpList(m_ui->numberList, {tr("Nazwa"), tr("Tag")});
    m_ui->nameCheckButton->setIcon(gui::TarnelIcon(kCheckNameBitmap));
    m_ui->nameCheckButton->setEnabled(false);
    m_ui->patternTagButton->setIcon(gui::TarnelIcon(kTagBitmap));
    Link(m_ui->defaultCertCheck, {m_ui->defaultCertCombo});
    // The units are added in the order of kPeriodUnitTextIds, so the combo index can serve
    // directly as Period::unit. It starts at -1, which stands for no unit.
    m_ui->validityUnitCombo->clear();
    for (const uint32_t id : kPeriodUnitTextIds)
        m_ui->validityUnitCombo->addItem(GetResString(id));
    m_ui->validityUnitCombo->setCurrentIndex(-1);
    CRovDoc* doc = GetDoc();
    if (!doc)
        ThrowGUIException();
    CDynBuff list;
    int count = 0;
    const BrixHandles h = doc->GetHandles();
    // The profile list is used only when the call returns 0. Otherwise the combo stays empty, and
    // Exchange will then refuse the page for want of a profile.
    if (brix_ActiveClientProfileList(h.connection, h.userContext, h.sessionContext, doc->GetVSpaceID(), Out(list),
                                     &count) == 0)
        FillComboList(m_ui->profileCombo, list.GetString() ? ListTextView(list).toString() : QString(), count,
                      false, -1);
    // No profile is preselected, so the user has to choose one.
    m_ui->profileCombo->setCurrentIndex(-1);
    UpdateButtons();
}

// Lists the token handles of the document that no certificate and no object has taken; both kinds
// draw on the same pool. The record being edited is exempt so that its own handle remains on
// offer. With handles 1, 2, 3, a certificate on 1 and an object on 3, adding offers only 2, while
// editing that certificate offers 1 and 2.
HandleList CDlgNewTokenPolicyMain::FreeHandles(const TokenCertConf* exceptCert,
                                               const TokenObjectConf* exceptObject) const
{
    HandleList free;
    const CRovAHandle& all = GetDoc()->Dictionaries().tokenHandles;
    int position = 0, id = 0;
    QString name;
    all.GetStartPosition(position);
    while (all.GetNext(position, id, name)) {
        // The exempt record is recognised by its address, so callers must pass the element of the
        // vector itself; a copy would match nothing.
        const bool used =
            std::any_of(m_certs.begin(), m_certs.end(),
                        [&](const TokenCertConf& c) { return &c != exceptCert && c.handle == id; }) ||
            std::any_of(m_objects.begin(), m_objects.end(),
                        [&](const TokenObjectConf& o) { return &o != exceptObject && o.handle == id; });
        if (!used)
            free.emplace_back(id, name);
    }
    return free;
}

// Certificates depend on the client profile, so adding and editing them needs one, whereas removal
// needs only a selection. Objects and numbers do not depend on the profile.
void CDlgNewTokenPolicyMain::UpdateButtons()
{
    const bool profile = m_data.profile >= 0;
    m_ui->certAddButton->setEnabled(profile);
    const bool cert = Row(m_ui->certList) >= 0, object = Row(m_ui->objectList) >= 0,
               number = Row(m_ui->numberList) >= 0;
    m_ui->certRemoveButton->setEnabled(cert);
    m_ui->certEditButton->setEnabled(cert && profile);
    m_ui->objectRemoveButton->setEnabled(object);
    m_ui->objectEditButton->setEnabled(object);
    m_ui->numberRemoveButton->setEnabled(number);
    m_ui->numberEditButton->setEnabled(number);
}

// Rebuilds the choice of default certificate from m_certs and must run after every change to that
// vector. The handle goes along as item data for Exchange. The selection is dropped each time, so
// the user has to pick the default again after adding, editing or removing a certificate.
void CDlgNewTokenPolicyMain::FillDefaultCerts()
{
    m_ui->defaultCertCombo->clear();
    for (const TokenCertConf& c : m_certs)
        m_ui->defaultCertCombo->addItem(c.handleName, c.handle);
    m_ui->defaultCertCombo->setCurrentIndex(-1);
}

// The certificate dialog is built for a particular profile, so certificates made under the old one
// are discarded; objects and numbers stay. m_data.profile has to be set before UpdateButtons,
// which reads it.
void CDlgNewTokenPolicyMain::OnProfileChanged()
{
    m_certs.clear();
    m_ui->certList->clear();
    m_data.profile = m_ui->profileCombo->currentIndex() < 0 ? -1 : m_ui->profileCombo->currentData().toInt();
    FillDefaultCerts();
    UpdateButtons();
    m_sheet->OnProfileChanged(m_data.profile);
}

// Asks the server whether the name is taken and only reports the answer; Exchange does not depend
// on it. The wait cursor is restored before a message box opens, and exists is looked at only if
// the call succeeded.
void CDlgNewTokenPolicyMain::OnNameCheck()
{
    const QString name = m_ui->nameEdit->text();
    int exists = 0;
    int result = 0;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const BrixHandles h = GetDoc()->GetHandles();
        result = brix_CheckTokenPolicyName(h.connection, h.userContext, h.sessionContext, GetDoc()->GetVSpaceID(),
                                           W(name), &exists);
        QApplication::restoreOverrideCursor();
    }
    if (result != 0)
        AfxMessageBox(IDS_REMOTE_FUNCTION_FAILED, MB_OK | MB_ICONERROR);
    else if (exists == 0)
        AfxMessageBox(FormatRes(IDS_TP_NAME_FREE, name), MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox(FormatRes(IDS_TP_NAME_TAKEN, name), MB_OK | MB_ICONWARNING);
}

// Offers the numbers entered on this page as additional tags for the pattern, each with its tag
// and name.
void CDlgNewTokenPolicyMain::OnPatternTags()
{
    std::vector<options::TagRow> numbers;
    for (const TokenNumberConf& n : m_numbers)
        numbers.emplace_back(n.tag, n.numberName);
    RunTags(this, m_ui->patternEdit, nullptr, IDS_TP_PATTERN_TAGS, kTagSetPattern, std::move(numbers));
}

// The eleven texts must follow the order of the certList titles set in FillPage.
void CDlgNewTokenPolicyMain::ShowCert(int row)
{
    const TokenCertConf& c = m_certs[static_cast<size_t>(row)];
    SetRow(m_ui->certList, row,
           {c.handleName, c.caName, c.certPolicyName, c.keyGenName,
            GetResString(c.pop ? IDS_TP_WITH_POP : IDS_TP_NO_POP), PeriodText(c.keyValidity),
            PeriodText(c.certValidity), c.pkcs11Id, c.pkcs11Label, c.cspContainer, c.cspTypeName});
}

void CDlgNewTokenPolicyMain::ShowObject(int row)
{
    const TokenObjectConf& o = m_objects[static_cast<size_t>(row)];
    SetRow(m_ui->objectList, row, {o.handleName, o.typeName, o.aclName, o.path, o.label});
}

void CDlgNewTokenPolicyMain::ShowNumber(int row)
{
    const TokenNumberConf& n = m_numbers[static_cast<size_t>(row)];
    SetRow(m_ui->numberList, row, {n.numberName, n.tag});
}

void CDlgNewTokenPolicyMain::OnAddCert()
{
    // The dialog needs a valid profile, so this holds even if the handler is reached other than by
    // the button.
    if (m_data.profile < 0)
        return;
    CDlgNewTokenPolicyConf dlg(m_data.profile, FreeHandles(), GetDoc(), this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_certs.push_back(dlg.ToData());
    ShowCert(static_cast<int>(m_certs.size()) - 1);
    // The new certificate must also appear among the possible defaults.
    FillDefaultCerts();
}

void CDlgNewTokenPolicyMain::OnEditCert()
{
    const int row = Row(m_ui->certList);
    if (row < 0 || m_data.profile < 0)
        return;
    // A reference, not a copy: FreeHandles compares its address to leave this certificate's own
    // handle free, and the accepted data is written back through it.
    TokenCertConf& c = m_certs[static_cast<size_t>(row)];
    CDlgNewTokenPolicyConf dlg(m_data.profile, FreeHandles(&c), GetDoc(), this);
    dlg.FromData(c);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    c = dlg.ToData();
    ShowCert(row);
    FillDefaultCerts();
}

void CDlgNewTokenPolicyMain::OnRemoveCert()
{
    const int row = Row(m_ui->certList);
    if (row < 0)
        return;
    // Erasing the record also frees its handle, since FreeHandles looks only at the records still
    // present.
    m_certs.erase(m_certs.begin() + row);
    delete m_ui->certList->takeTopLevelItem(row);
    FillDefaultCerts();
    UpdateButtons();
}

void CDlgNewTokenPolicyMain::OnAddObject()
{
    CDlgNewTokenPolicyObject dlg(FreeHandles(), GetDoc(), this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    // Nothing else needs refreshing here: the default choice lists certificates only, and
    // FreeHandles finds the object's handle in m_objects at its next call.
    m_objects.push_back(dlg.ToData());
    ShowObject(static_cast<int>(m_objects.size()) - 1);
}

void CDlgNewTokenPolicyMain::OnEditObject()
{
    const int row = Row(m_ui->objectList);
    if (row < 0)
        return;
    // As with certificates, the reference to the stored element lets FreeHandles keep the object's
    // own handle on offer.
    TokenObjectConf& o = m_objects[static_cast<size_t>(row)];
    CDlgNewTokenPolicyObject dlg(FreeHandles(nullptr, &o), GetDoc(), this);
    dlg.FromData(o);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    o = dlg.ToData();
    ShowObject(row);
}

void CDlgNewTokenPolicyMain::OnRemoveObject()
{
    const int row = Row(m_ui->objectList);
    if (row < 0)
        return;
    m_objects.erase(m_objects.begin() + row);
    delete m_ui->objectList->takeTopLevelItem(row);
    UpdateButtons();
}

void CDlgNewTokenPolicyMain::OnAddNumber()
{
    CDlgNewTokenPolicyNumber dlg(GetDoc(), this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_numbers.push_back(dlg.ToData());
    ShowNumber(static_cast<int>(m_numbers.size()) - 1);
}

// Numbers hold no token handle, so the dialog needs no list of free ones.
void CDlgNewTokenPolicyMain::OnEditNumber()
{
    const int row = Row(m_ui->numberList);
    if (row < 0)
        return;
    CDlgNewTokenPolicyNumber dlg(GetDoc(), this);
    dlg.FromData(m_numbers[static_cast<size_t>(row)]);
    if (dlg.DoModal() != QDialog::Accepted)
        return;
    m_numbers[static_cast<size_t>(row)] = dlg.ToData();
    ShowNumber(row);
}

void CDlgNewTokenPolicyMain::OnRemoveNumber()
{
    const int row = Row(m_ui->numberList);
    if (row < 0)
        return;
    m_numbers.erase(m_numbers.begin() + row);
    delete m_ui->numberList->takeTopLevelItem(row);
    UpdateButtons();
}

// Reads the page into a local record, stops at the first field that fails, and replaces m_data
// only at the end. It does not test whether the page is filled, so the caller must see to that.
// Profile, name and pattern are required; the description may be empty.
bool CDlgNewTokenPolicyMain::Exchange()
{
    TokenPolicyMain d;
    d.profile = m_ui->profileCombo->currentIndex() < 0 ? -1 : m_ui->profileCombo->currentData().toInt();
    if (d.profile < 0)
        return Fail(IDS_TP_NO_CLIENT_PROFILE, m_ui->profileCombo, GetShowValidationMessages());
    if ((d.name = m_ui->nameEdit->text()).isEmpty())
        return Fail(IDS_TP_NO_NAME, m_ui->nameEdit);
    if ((d.pattern = m_ui->patternEdit->text()).isEmpty())
        return Fail(IDS_TP_NO_PATTERN, m_ui->patternEdit);
    d.defaultCert = m_ui->defaultCertCheck->isChecked() ? 1 : 0;
    // A default certificate has to be picked only when the box is checked. Otherwise
    // defaultCertHandle keeps its initial value and is meaningful only together with the flag.
    if (d.defaultCert) {
        if (m_ui->defaultCertCombo->currentIndex() < 0)
            return Fail(IDS_TP_NO_DEFAULT_CERT, m_ui->defaultCertCombo, GetShowValidationMessages());
        d.defaultCertHandle = m_ui->defaultCertCombo->currentData().toInt();
    }
    d.description = m_ui->descriptionEdit->text();
    d.validity = Period{m_ui->validityEdit->text(), m_ui->validityUnitCombo->currentIndex()};
    // The length is tested only when both a value and a unit are given. An empty value or a
    // missing unit passes and is stored as it stands.
    if (!d.validity.value.isEmpty() && d.validity.unit >= 0 && !PeriodSeconds(d.validity))
        return Fail(IDS_TP_PERIOD_TOO_LONG, m_ui->validityEdit);
    d.bindToClient = m_ui->bindCheck->isChecked() ? 1 : 0;
    m_data = d;
    return true;
}

// ---- sheet --------------------------------------------------------------------

CSheetNewTokenPol::CSheetNewTokenPol(CRovDoc* doc, const QString& caption, QWidget* parent)
    : CRovPropertySheet(caption, parent),
      m_commit(*doc, {SessionOptions().GetTemplatesPin(), SessionOptions().GetLabelTemplateDir(),
                      SessionOptions().GetDocTemplateDir()})
{
    setObjectName(QStringLiteral("CSheetNewTokenPol"));
    // The main page is created last because it takes pointers to the other two. The order of the
    // tabs comes from the AddPage calls, which put it first.
    m_ext = new CDlgNewTokenPolicyExt(doc, this);
    m_email = new CDlgNewTokenPolicyEmail(doc, this);
    m_main = new CDlgNewTokenPolicyMain(doc, m_ext, m_email, this);
    AddPage(m_main);
    AddPage(m_ext);
    AddPage(m_email);
    ShowApplyButton();
}

CSheetNewTokenPol::~CSheetNewTokenPol() = default;

// Carries the choice made on the main page over to the mail page, the only other one that depends
// on it.
void CSheetNewTokenPol::OnProfileChanged(int profile)
{
    m_email->OnProfileChanged(profile);
}

// Finds the page by its pointer, as the sheet switches by index. A page that was never added
// changes nothing.
void CSheetNewTokenPol::ActivatePage(CRovPropertyPage* page)
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == page)
            SetActivePage(i);
}

// Copies what the pages have stored, not what their widgets show, so it is current only after
// Exchange and both ValidateForCommit calls have succeeded. The lists need no such step, as their
// handlers change the vectors at once.
TokenPolicyDefinition CSheetNewTokenPol::Definition() const
{
    TokenPolicyDefinition p;
    p.main = m_main->Data();
    p.certs = m_main->Certs();
    p.objects = m_main->Objects();
    p.numbers = m_main->Numbers();
    p.ext = m_ext->Data();
    p.layouts = m_ext->Layouts();
    p.email = m_email->Data();
    return p;
}

bool CSheetNewTokenPol::OnApply()
{
    // A policy once stored is not made a second time.
    if (m_commit.CreatedId() != -1)
        return true;
    // Exchange reads the widgets without asking whether they are filled, so a main page not yet
    // filled must be filled first.
    m_main->EnsureFilled();
    if (!m_main->Exchange()) {
        // Exchange does not raise its page on failure, so it is done here; the other two pages do
        // it themselves.
        ActivatePage(m_main);
        return false;
    }
    // The mail page is checked only after the other has passed, so a failed attempt brings up just
    // one page.
    if (!m_ext->ValidateForCommit() || !m_email->ValidateForCommit())
        return false;
    // The result of Run becomes the answer of OnApply, so a failed store counts as a failed apply.
    // As long as CreatedId stays -1, the user can try again.
    return m_commit.Run(Definition());
}

} // namespace policies
