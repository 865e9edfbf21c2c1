/*
 * Implements the extension dialogs that edit a list of records, together with the nested dialogs
 * for a certificate policy and its qualifiers. A list dialog supplies the column texts, the
 * titles, a layout key and EditItem, while its base class drives the rows. Editing goes down one
 * level at a time: CExtDlgCP opens CExtDlgCPPI for a policy, which opens CExtDlgCPQU for a
 * qualifier, and a result moves back up only when the inner dialog ends with OK and Store
 * succeeds. Other item editors are reached through ItemEditors(), where an empty entry makes the
 * edit fail quietly.
 */
#include "editors/ExtDlgLists.h"

#include "editors/ExtDlgValues.h"
#include "editors/ExtensionXml.h"
#include "editors/ItemEditors.h"

#include "ui_ExtDlgAIA.h"
#include "ui_ExtDlgCDP.h"
#include "ui_ExtDlgCP.h"
#include "ui_ExtDlgCPPI.h"
#include "ui_ExtDlgCPQU.h"
#include "ui_ExtDlgQcStatement.h"
#include "ui_ExtDlgSDA.h"
#include "ui_ExtDlgSIA.h"
#include "ui_ExtDlgfCRL.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/StrLoader.h"
#include "resources/string_ids.h"
#include "vocabulary/Tables.h"
#include "vocabulary_ui/Fillers.h"

namespace editors {

using namespace vocabulary;

QStringList AccessTexts(const CDlgAD_DATA& ad)
{
    return {ad.accessMethod, ad.kindName};
}

// Returns false both when no editor is installed and when the editor itself returns false, so a
// caller cannot tell the two apart.
bool EditAccess(QWidget* parent, CDlgAD_DATA& item, int mode)
{
    const auto& edit = ItemEditors().accessDescription;
    return edit && edit(parent, item, mode);
}

// Gives the three cells in the order of PointTitles. The kind is looked at only when a name is
// present: hasName 1 with nameKind 1 shows nameRelativeToCRLIssuer, hasName 1 with another kind
// shows generalName, and hasName 0 shows the word for no whatever nameKind holds.
QStringList PointTexts(const CDlgDP_DATA& dp)
{
    QString name = CStrLoader::Instance().GetNo();
    if (dp.hasName == 1)
        name = dp.nameKind == 1 ? QStringLiteral("nameRelativeToCRLIssuer") : QStringLiteral("generalName");
    const QString issuer = dp.hasCrlIssuer == 1 ? CStrLoader::Instance().GetYes() : CStrLoader::Instance().GetNo();
    return {name, ReasonsText(dp), issuer};
}

bool EditPoint(QWidget* parent, CDlgDP_DATA& item)
{
    const auto& edit = ItemEditors().distributionPoint;
    return edit && edit(parent, item);
}

QStringList AccessTitles()
{
    return Titles({IDS_COL_ACCESS_METHOD, IDS_COL_ACCESS_LOCATION});
}

QStringList PointTitles()
{
    return Titles({IDS_COL_DISTRIBUTION_POINT, IDS_COL_REASONS, IDS_COL_CRL_ISSUER});
}

namespace {

// The kinds of the rows other than skip, for the item dialogs that offer a kind once.
template <class Item, class KindOf>
PresentKinds UsedKinds(const std::vector<Item>& items, int skip, KindOf kindOf)
{
    // The skipped row is the one being edited, so its own kind stays on offer unless another row
    // has it too. With kinds 2, 5 and 7 and skip 1, only 2 and 7 are marked. A skip that matches
    // no index, such as -1, marks the kinds of all rows.
    PresentKinds used;
    for (size_t i = 0; i < items.size(); ++i)
        if (int(i) != skip)
            used[kindOf(items[i])] = true;
    return used;
}

// The entry of the charset combo that begins with the text, ignoring case; the first for an empty text.
int CharsetIndex(const QComboBox& combo, const QString& text)
{
    // The first match wins, so the order of the combo entries matters when one text begins several
    // of them. The result -1 leaves the combo without a selection when passed to setCurrentIndex.
    for (int i = 0; i < combo.count(); ++i)
        if (combo.itemText(i).startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

}  // namespace

// Access descriptions and distribution points.

CExtDlgAIA::CExtDlgAIA(QWidget* parent)
    : CExtDlgAccessList(parent, "CExtDlgAIA", 0, "authorityInfoAccess", "AuthorityInformationAccess", IDS_LIST_EMPTY)
{
}

CExtDlgAIA::~CExtDlgAIA() = default;

// Differs from CExtDlgAIA only in what it passes to the shared base: the number 1 instead of 0,
// its own names, and 0 in place of a message id.
CExtDlgSIA::CExtDlgSIA(QWidget* parent)
    : CExtDlgAccessList(parent, "CExtDlgSIA", 1, "subjectInfoAccess", "SubjectInformationAccess", 0)
{
}

CExtDlgSIA::~CExtDlgSIA() = default;

CExtDlgCDP::CExtDlgCDP(QWidget* parent) : CExtDlgPointList(parent, "CExtDlgCDP", "cRLDistributionPoints", 0)
{
}

CExtDlgCDP::~CExtDlgCDP() = default;

// Shares its behaviour with CExtDlgCDP through the base, but passes a message id where that one
// passes 0.
CExtDlgfCRL::CExtDlgfCRL(QWidget* parent) : CExtDlgPointList(parent, "CExtDlgfCRL", "freshestCRL", IDS_FCRL_NO_POINT)
{
}

CExtDlgfCRL::~CExtDlgfCRL() = default;

// Certificate policies.

CExtDlgCP::CExtDlgCP(QWidget* parent) : CExtDlgList(parent, "CExtDlgCP", &CExtDlgCP_DATA::policies)
{
}

CExtDlgCP::~CExtDlgCP() = default;

QStringList CExtDlgCP::Texts(const CExtDlgCPPI_DATA& item) const
{
    return {item.policyIdentifier, PolicyDescription(item)};
}

// The row number is not needed, since policies are not checked against each other here. The item
// is written only by Store, after the nested dialog has ended with OK.
bool CExtDlgCP::EditItem(CExtDlgCPPI_DATA& item, int)
{
    CExtDlgCPPI dialog(this);
    dialog.Load(&item);
    if (dialog.DoModal() != IDOK)
        return false;
    return dialog.Store(&item);
}

QString CExtDlgCP::LayoutKey() const
{
    return ListKey("PolicyInformation");
}

QStringList CExtDlgCP::ColumnTitles() const
{
    return Titles({IDS_COL_POLICY_ID, IDS_COL_DESCRIPTION});
}

bool CExtDlgCP::GetXml(QString& xml)
{
    xml = CertificatePoliciesXml(m_data.policies);
    return true;
}

CExtDlgCPPI::CExtDlgCPPI(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CExtDlgCPPI")), m_ui(std::make_unique<Ui::ExtDlgCPPI>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CExtDlgCPPI"));
    SetIconId(730);
    setSizeGripEnabled(true);
    m_rows.Attach(this, m_ui->itemList, {m_ui->addButton, m_ui->removeButton, m_ui->upButton, m_ui->downButton},
                  [](const CExtDlgCPQU_DATA& q) {
                      return QStringList{QualifierKindText(q), QualifierDescription(q)};
                  });
    // Both callbacks below copy this lambda, because the local variable is gone once the
    // constructor returns. It reports success only if the dialog ended with OK and Store took the
    // record.
    auto edit = [this](CExtDlgCPQU_DATA& q) {
        CExtDlgCPQU dialog(this);
        dialog.Load(&q);
        return dialog.DoModal() == IDOK && dialog.Store(&q);
    };
    m_rows.onAdd = [this, edit] {
        CExtDlgCPQU_DATA q;
        if (edit(q))
            m_rows.Append(std::move(q));
    };
    m_rows.onEdit = [this, edit](int row) {
        // Editing a copy keeps the row unchanged if the qualifier dialog is cancelled or its data
        // cannot be stored.
        CExtDlgCPQU_DATA copy = m_rows.Items()[size_t(row)];
        if (edit(copy)) {
            m_rows.Items()[size_t(row)] = std::move(copy);
            m_rows.Refresh(row);
        }
    };
    connect(m_ui->okButton, &QPushButton::clicked, this, &CExtDlgCPPI::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &CExtDlgCPPI::reject);
}

CExtDlgCPPI::~CExtDlgCPPI() = default;

void CExtDlgCPPI::FillDialog()
{
    m_rows.SetUp(ListKey("PolicyInformation"), Titles({IDS_COL_QUALIFIER, IDS_COL_DESCRIPTION}));
    m_rows.Fill(m_data.qualifiers);
    m_ui->policyIdEdit->setText(m_data.policyIdentifier);
}

void CExtDlgCPPI::AfterFill()
{
    GetToolTip().AddToolsById();
}

void CExtDlgCPPI::OnOK()
{
    // The column layout is saved before the check, so it is kept even when the input is refused.
    m_rows.List()->SaveState();
    m_data.policyIdentifier = m_ui->policyIdEdit->text();
    // Refused is asked only for an empty identifier. If it returns true the dialog stays open, and
    // the qualifiers are not gathered until a later OK succeeds.
    if (m_data.policyIdentifier.isEmpty() && Refused(*this, RefusalOf(IDS_CP_NO_POLICY_ID, 3301)))
        return;
    m_rows.Gather(m_data.qualifiers);
    accept();
}

// Cancelling still saves the column widths and order of the list, as OnOK does; the record is left
// alone.
void CExtDlgCPPI::reject()
{
    m_rows.List()->SaveState();
    CRovDialog::reject();
}

// The constructor connects the signals but leaves the enabled states to FillDialog, which knows
// the record. The radios and check boxes share ApplyKind, because the state of a field depends on
// more than one of them.
CExtDlgCPQU::CExtDlgCPQU(QWidget* parent)
    : CRovDialog(nullptr, parent, QStringLiteral("CExtDlgCPQU")), m_ui(std::make_unique<Ui::ExtDlgCPQU>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("CExtDlgCPQU"));
    SetIconId(730);
    setSizeGripEnabled(true);
    m_ui->organizationEdit->setMaxLength(200);
    connect(m_ui->cpsRadio, &QRadioButton::clicked, this, &CExtDlgCPQU::ApplyKind);
    connect(m_ui->noticeRadio, &QRadioButton::clicked, this, &CExtDlgCPQU::ApplyKind);
    connect(m_ui->noticeRefCheck, &QCheckBox::clicked, this, &CExtDlgCPQU::ApplyKind);
    connect(m_ui->explicitTextCheck, &QCheckBox::clicked, this, &CExtDlgCPQU::ApplyKind);
    // The explicit text takes no more than 200 characters.
    connect(m_ui->explicitTextEdit, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_ui->explicitTextEdit->toPlainText();
        // Setting the text emits textChanged again, and the nested call stops here because the
        // text is then exactly 200 long. Pasting 250 characters keeps the first 200. The cursor is
        // moved to the end because setPlainText puts it back at the start.
        if (text.size() > 200) {
            m_ui->explicitTextEdit->setPlainText(text.left(200));
            m_ui->explicitTextEdit->moveCursor(QTextCursor::End);
        }
    });
    connect(m_ui->noticeNumberList, &QListWidget::itemSelectionChanged, this, &CExtDlgCPQU::UpdateNumberButtons);
    connect(m_ui->numberAddButton, &QPushButton::clicked, this, [this] { EditNumber(-1); });
    connect(m_ui->noticeNumberList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditNumber(m_ui->noticeNumberList->row(item)); });
    connect(m_ui->numberRemoveButton, &QPushButton::clicked, this, [this] {
        // Deleting the item also takes it out of the list, and deleting null does nothing. Qt may
        // then make a neighbour current, so the selection is cleared to keep a second click from
        // removing an entry the user did not pick.
        delete m_ui->noticeNumberList->currentItem();
        m_ui->noticeNumberList->clearSelection();
        UpdateNumberButtons();
    });
    connect(m_ui->numberUpButton, &QPushButton::clicked, this, [this] { MoveNumber(-1); });
    connect(m_ui->numberDownButton, &QPushButton::clicked, this, [this] { MoveNumber(1); });
    connect(m_ui->okButton, &QPushButton::clicked, this, &CExtDlgCPQU::OnOK);
    connect(m_ui->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CExtDlgCPQU::~CExtDlgCPQU() = default;

// The charset combos must be filled before their entries can be looked up; a failed fill ends in
// an exception. The fields of both kinds are filled, whichever kind the record has, so switching
// the radio brings up what it holds for the other.
void CExtDlgCPQU::FillDialog()
{
    for (QComboBox* combo : {m_ui->organizationCharsetCombo, m_ui->explicitTextCharsetCombo})
        if (!vocabulary_ui::FillCombo(*combo, g_RovDisplayCharset))
            ThrowGUIException();
    m_ui->cpsRadio->setChecked(m_data.kind == 0);
    m_ui->noticeRadio->setChecked(m_data.kind == 1);
    m_ui->cpsEdit->setText(m_data.cpsUri);
    m_ui->noticeRefCheck->setChecked(m_data.hasNoticeRef == 1);
    m_ui->organizationEdit->setText(m_data.organization);
    m_ui->organizationCharsetCombo->setCurrentIndex(
        CharsetIndex(*m_ui->organizationCharsetCombo, m_data.organizationCharset));
    m_ui->explicitTextCheck->setChecked(m_data.hasExplicitText == 1);
    m_ui->explicitTextEdit->setPlainText(m_data.explicitText);
    m_ui->explicitTextCharsetCombo->setCurrentIndex(
        CharsetIndex(*m_ui->explicitTextCharsetCombo, m_data.explicitTextCharset));
    m_ui->noticeNumberList->clear();
    for (const QString& n : m_data.noticeNumbers)
        m_ui->noticeNumberList->addItem(n);
    // Only user actions emit clicked, so the states are set here once the boxes and radios have
    // their values.
    ApplyKind();
    UpdateNumberButtons();
}

void CExtDlgCPQU::AfterFill()
{
    GetToolTip().AddToolsById();
}

// A field is usable only when everything above it is switched on: the organization group needs the
// notice radio and its check box, and the explicit text needs the notice radio and its own.
// Disabling does not clear anything, and OnOK reads the disabled fields as well.
void CExtDlgCPQU::ApplyKind()
{
    const bool cps = m_ui->cpsRadio->isChecked();
    const bool notice = m_ui->noticeRadio->isChecked();
    m_ui->cpsEdit->setEnabled(cps);
    m_ui->noticeRefCheck->setEnabled(notice);
    m_ui->explicitTextCheck->setEnabled(notice);
    m_ui->noticeRefGroup->setEnabled(notice && m_ui->noticeRefCheck->isChecked());
    const bool text = notice && m_ui->explicitTextCheck->isChecked();
    m_ui->explicitTextEdit->setEnabled(text);
    m_ui->explicitTextCharsetCombo->setEnabled(text);
}

void CExtDlgCPQU::UpdateNumberButtons()
{
    QListWidget* list = m_ui->noticeNumberList;
    // clearSelection leaves the current row in place, so the current row counts only while
    // something is selected. With three entries and row 0 selected, remove and down are enabled
    // and up is not.
    const int row = list->selectedItems().isEmpty() ? -1 : list->currentRow();
    m_ui->numberRemoveButton->setEnabled(row >= 0);
    m_ui->numberUpButton->setEnabled(row > 0);
    m_ui->numberDownButton->setEnabled(row >= 0 && row < list->count() - 1);
}

// A row of -1 adds a number, and a row from 0 on replaces the text of that entry. The box takes
// the old text in m_strText and hands the new one back the same way; after a cancel it is ignored
// and the selection stays.
void CExtDlgCPQU::EditNumber(int row)
{
    QListWidget* list = m_ui->noticeNumberList;
    CExtDlgInputInt box(this);
    if (row >= 0)
        box.m_strText = list->item(row)->text();
    if (box.DoModal() != IDOK)
        return;
    if (row >= 0)
        list->item(row)->setText(box.m_strText);
    else
        list->addItem(box.m_strText);
    list->clearSelection();
    UpdateNumberButtons();
}

void CExtDlgCPQU::MoveNumber(int delta)
{
    QListWidget* list = m_ui->noticeNumberList;
    const int row = list->selectedItems().isEmpty() ? -1 : list->currentRow();
    const int to = row + delta;
    // Row is tested on its own because without a selection a delta of 1 gives target 0, which
    // would pass the range test.
    if (row < 0 || to < 0 || to >= list->count())
        return;
    // takeItem removes the entry without deleting it, and this happens before the insertion, so
    // the target is the final position. Moving row 0 of A, B, C down takes A out, leaving B, C,
    // and puts it in at 1, giving B, A, C.
    list->insertItem(to, list->takeItem(row));
    list->setCurrentRow(to);
    UpdateNumberButtons();
}

// The input is collected in a copy and checked there, so m_data keeps its earlier state when the
// qualifier is refused. With neither radio chosen the kind becomes -1, which is left to
// CheckPolicyQualifier to judge.
void CExtDlgCPQU::OnOK()
{
    CExtDlgCPQU_DATA q = m_data;
    q.kind = m_ui->cpsRadio->isChecked() ? 0 : m_ui->noticeRadio->isChecked() ? 1 : -1;
    q.cpsUri = m_ui->cpsEdit->text();
    q.hasNoticeRef = m_ui->noticeRefCheck->isChecked() ? 1 : 0;
    q.organization = m_ui->organizationEdit->text();
    q.organizationCharset = m_ui->organizationCharsetCombo->currentText();
    q.hasExplicitText = m_ui->explicitTextCheck->isChecked() ? 1 : 0;
    q.explicitText = m_ui->explicitTextEdit->toPlainText();
    q.explicitTextCharset = m_ui->explicitTextCharsetCombo->currentText();
    q.noticeNumbers.clear();
    // Empty entries are dropped, so the stored numbers can be fewer than the rows shown.
    for (int i = 0; i < m_ui->noticeNumberList->count(); ++i)
        if (const QString n = m_ui->noticeNumberList->item(i)->text(); !n.isEmpty())
            q.noticeNumbers.push_back(n);
    if (Refused(*this, CheckPolicyQualifier(q)))
        return;
    m_data = q;
    accept();
}

// QC statements and subject directory attributes.

CExtDlgQcStatement::CExtDlgQcStatement(QWidget* parent)
    : CExtDlgList(parent, "CExtDlgQcStatement", &CExtDlgQcStatement_DATA::statements)
{
}

CExtDlgQcStatement::~CExtDlgQcStatement() = default;

QStringList CExtDlgQcStatement::Texts(const CDlgQcS_DATA& item) const
{
    return {item.kindName};
}

// Passes on which kinds the other statements already have, so that the item editor can offer a
// kind once. The row being edited is left out of that count.
bool CExtDlgQcStatement::EditItem(CDlgQcS_DATA& item, int row)
{
    const auto& edit = ItemEditors().qcStatement;
    return edit && edit(this, item, UsedKinds(m_rows.Items(), row, [](const CDlgQcS_DATA& s) { return s.kind; }));
}

QString CExtDlgQcStatement::LayoutKey() const
{
    return ListKey("QCStstement");
}

QStringList CExtDlgQcStatement::ColumnTitles() const
{
    return Titles({IDS_COL_TYPE});
}

bool CExtDlgQcStatement::GetXml(QString& xml)
{
    xml = QcStatementsXml(m_data.statements);
    return true;
}

CExtDlgSDA::CExtDlgSDA(QWidget* parent) : CExtDlgList(parent, "CExtDlgSDA", &CExtDlgSDA_DATA::attributes)
{
}

CExtDlgSDA::~CExtDlgSDA() = default;

QStringList CExtDlgSDA::Texts(const CDlgSdA_DATA& item) const
{
    return {item.attributeName, item.GetValueText()};
}

bool CExtDlgSDA::EditItem(CDlgSdA_DATA& item, int row)
{
    const auto& edit = ItemEditors().directoryAttribute;
    // An attribute record is identified by its name, so the kind is looked up in the table,
    // whereas a QC statement carries its kind directly. Names that map to the same id count as the
    // same kind.
    return edit && edit(this, item, UsedKinds(m_rows.Items(), row, [](const CDlgSdA_DATA& a) {
                            return g_RovSubjectDirAttr.GetIdByName(a.attributeName);
                        }));
}

QString CExtDlgSDA::LayoutKey() const
{
    // Its own key: the QC statement list keeps a layout of other columns.
    return ListKey("SubjectDirectoryAttributes");
}

QStringList CExtDlgSDA::ColumnTitles() const
{
    return Titles({IDS_COL_TYPE, IDS_INFO_COLUMN});
}

bool CExtDlgSDA::GetXml(QString& xml)
{
    xml = SubjectDirectoryAttributesXml(m_data.attributes);
    return true;
}

}  // namespace editors
