/*
 * Lets the user edit two ordered sets of profile rules, one for the subject and one for
 * alternative names, each shown in its own list. The vectors m_rdns and m_names hold the rules,
 * and row n of a list shows element n of its vector, so a change must reach both; WriteRow redraws
 * a row from its element. FillPage has to set up the lists before rules go in. Edits clear
 * m_accepted, CheckPage hands that flag and SaveData to the sheet, and WriteXml turns the vectors
 * into XML. New and edited rules come from two replaceable editor functions.
 */
#include "editors/PageX509Subject.h"

#include "editors/ElementEditors.h"
#include "editors/SheetNewX509.h"

#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/Icons.h"
#include "gui/SortedListCtrl.h"
#include "resources/string_ids.h"
#include "ui_PageX509Subject.h"
#include "vocabulary/ProfileXmlWriter.h"
#include "vocabulary/X509Prof.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>

namespace editors {

using vocabulary::CDlgRDN_DATA;
using vocabulary::CExtDlgGN_DATA;

namespace {

// By default the RDN rule editor of the element editors.
RdnRuleEditor& RdnEditor()
{
    static RdnRuleEditor editor = [](QWidget* parent, const CDlgRDN_DATA* rule) -> std::optional<CDlgRDN_DATA> {
        // The editor works on a copy, so a cancelled dialog leaves the caller's rule as it was. A
        // null rule starts from a default-constructed one.
        CDlgRDN_DATA edited = rule ? *rule : CDlgRDN_DATA();
        if (!EditRdnRule(parent, edited))
            return std::nullopt;
        return edited;
    };
    return editor;
}

// Starts out empty, unlike RdnEditor, so callers test it first; until SetNameRuleEditor installs a
// function, adding a name does nothing.
NameRuleEditor& NameEditor()
{
    static NameRuleEditor editor;
    return editor;
}

QString YesNo(int32_t flag)
{
    return GetResString(flag ? IDS_YES : IDS_NO);
}

// The flags of a rule as the flag columns change them.
struct Flags {
    // References into the rule itself, so what FlipFlag writes is at once in m_rdns or m_names.
    int32_t& required;
    int32_t& editable;
    int32_t& hidden;
};

// A double click on a flag column: 0 required, 1 editable, 2 hidden. The
// message of a refusal, or 0 when the flag changed.
uint32_t FlipFlag(Flags f, int which, bool noDefault)
{
    if (which == 0) {
        // Only switching required on is checked. Without a default value the field has to be
        // filled in by hand, so it must be editable and visible.
        if (!f.required && noDefault) {
            if (!f.editable)
                return IDS_REQUIRED_NOT_EDITABLE;
            if (f.hidden)
                return IDS_REQUIRED_HIDDEN;
        }
        f.required = !f.required;
    } else if (which == 1) {
        // Taking editable away from a required rule without a default would leave a field that
        // nobody can fill in.
        if (f.editable && f.required && noDefault)
            return IDS_REQUIRED_NOT_EDITABLE;
        f.editable = !f.editable;
        // Editable and hidden exclude each other here. Flags 0, 0, 1 (required, editable, hidden)
        // become 0, 1, 0 when editable is switched on.
        if (f.editable && f.hidden)
            f.hidden = 0;
    } else {
        // Hiding needs a default value, and the message depends on whether the rule is also
        // required. Showing a hidden rule again is not refused.
        if (!f.hidden && noDefault)
            return f.required ? IDS_REQUIRED_HIDDEN : IDS_HIDDEN_NO_DEFAULT;
        f.hidden = !f.hidden;
        // Hiding switches editable off, and showing the rule again does not bring it back: with a
        // default value, 0, 1, 0 becomes 0, 0, 1 and then 0, 0, 0.
        if (f.hidden && f.editable)
            f.editable = 0;
    }
    return 0;
}

} // namespace

void SetRdnRuleEditor(RdnRuleEditor editor)
{
    RdnEditor() = std::move(editor);
}

void SetNameRuleEditor(NameRuleEditor editor)
{
    NameEditor() = std::move(editor);
}

CPageX509Subject::CPageX509Subject(int profileId, CRovDoc* doc, CSheetNewX509* sheet)
    : CRovPropertyPage(doc, sheet, QCoreApplication::translate("PageX509Subject", "Pola opisujące tożsamość")),
      m_ui(std::make_unique<Ui::PageX509Subject>()), m_sheet(sheet), m_profileId(profileId)
{
    m_ui->setupUi(this);
    SetPageIcon(gui::TarnelIcon(724));
    connect(m_ui->subjectAddButton, &QPushButton::clicked, this, [this] { OnAddSubject(); });
    connect(m_ui->sanAddButton, &QPushButton::clicked, this, [this] { OnAddName(); });
    connect(m_ui->subjectRemoveButton, &QPushButton::clicked, this, [this] { OnRemove(false); });
    connect(m_ui->sanRemoveButton, &QPushButton::clicked, this, [this] { OnRemove(true); });
    connect(m_ui->subjectUpButton, &QPushButton::clicked, this, [this] { OnMove(false, -1); });
    connect(m_ui->subjectDownButton, &QPushButton::clicked, this, [this] { OnMove(false, 1); });
    connect(m_ui->sanUpButton, &QPushButton::clicked, this, [this] { OnMove(true, -1); });
    connect(m_ui->sanDownButton, &QPushButton::clicked, this, [this] { OnMove(true, 1); });
    // Both lists share the same handlers. The lambdas capture san by value because the loop
    // variable is gone when a signal arrives.
    for (bool san : {false, true}) {
        CSortedListCtrl* list = san ? m_ui->sanList : m_ui->subjectList;
        connect(list, &QAbstractItemView::clicked, this, [this, san](const QModelIndex& at) {
            if (at.isValid())
                UpdateMoveButtons(san, at.row());
        });
        connect(list, &QAbstractItemView::doubleClicked, this,
                [this, san](const QModelIndex& at) { OnDoubleClick(san, at.row(), at.column()); });
    }
}

CPageX509Subject::~CPageX509Subject() = default;

void CPageX509Subject::SetupList(CSortedListCtrl* list, const QString& key, const std::vector<uint32_t>& columns)
{
    list->SetRegistryKey(key);
    // Row numbers index the rule vectors directly, so sorted rows would make edits, moves and
    // removals hit the wrong rule.
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    QStringList titles;
    for (uint32_t id : columns)
        titles << GetResString(id);
    // When no stored layout is loaded, the default columns are built: the first four 150 wide, the
    // others 80.
    if (!list->LoadState(titles)) {
        list->DeleteAllColumns();
        for (int i = 0; i < titles.size(); ++i)
            list->InsertColumn(i, titles[i], Qt::AlignLeft, i < 4 ? 150 : 80);
    }
    // WriteRow and OnDoubleClick address columns by number, so a list with another column count
    // cannot be used.
    if (list->GetColumnCount() != titles.size())
        ThrowGUIException();
    list->SetFullRowSelect(true);
    list->SetGridLines(true);
}

void CPageX509Subject::FillPage()
{
    // The order of the titles must match the cells in WriteRow and the first flag column in
    // OnDoubleClick: 4 here, but 3 for the names, which have no charset column.
    SetupList(m_ui->subjectList, QString::fromUtf16(kSubjectKey),
              {IDS_COL_LABEL, IDS_COL_RDN_TYPE, IDS_COL_CHARSET, IDS_COL_DEFAULT_VALUE, IDS_COL_REQUIRED,
               IDS_COL_EDITABLE, IDS_COL_HIDDEN});
    SetupList(m_ui->sanList, QString::fromUtf16(kSanKey),
              {IDS_COL_LABEL, IDS_COL_GN_TYPE, IDS_COL_DEFAULT_VALUE, IDS_COL_REQUIRED, IDS_COL_EDITABLE,
               IDS_COL_HIDDEN});
    m_ui->subjectUpButton->setEnabled(false);
    m_ui->subjectDownButton->setEnabled(false);
    SetFilled(true);  // the stored rules below go straight into the lists
    // An id of -1 means there is no stored profile. In that case, or when the stored element is
    // stale, the lists start empty.
    const vocabulary::X509Elem* stored =
        m_profileId != -1 ? vocabulary::g_RovX509Prof.Get(m_profileId) : nullptr;
    if (stored && !stored->m_bStale) {
        for (const CDlgRDN_DATA& rule : stored->m_rdnRules)
            AddSubjectRule(rule);
        for (const CExtDlgGN_DATA& rule : stored->m_sanRules)
            AddNameRule(rule);
    }
    OnSetActive();
}

void CPageX509Subject::showEvent(QShowEvent* event)
{
    CRovPropertyPage::showEvent(event);
    OnSetActive();
}

// Runs on each show as well as after filling, because the sheet holds these choices and they may
// have changed while the page was out of view.
void CPageX509Subject::OnSetActive()
{
    m_ui->subjectGroup->setEnabled(!m_sheet->GetSanOnly());
    // Alternative names are an extension, and X.509 version 1 certificates have no extensions.
    m_ui->sanGroup->setEnabled(m_sheet->GetVersion() != 1);
}

// The rule must already be in its vector and the row in the model, since the cells are only
// rewritten from the element.
void CPageX509Subject::WriteRow(bool san, int row)
{
    CSortedListModel* model = (san ? m_ui->sanList : m_ui->subjectList)->Model();
    QStringList cells;
    if (san) {
        const CExtDlgGN_DATA& r = m_names[size_t(row)];
        cells = {r.label, r.GetTypeText(), r.GetValueText(), YesNo(r.required), YesNo(r.editable), YesNo(r.hidden)};
    } else {
        const CDlgRDN_DATA& r = m_rdns[size_t(row)];
        cells = {r.label,          r.attributeName,    r.charset,       r.defaultValue,
                 YesNo(r.required), YesNo(r.editable), YesNo(r.hidden)};
    }
    for (int c = 0; c < cells.size(); ++c)
        model->SetItemText(row, c, cells[c]);
}

void CPageX509Subject::AddSubjectRule(const CDlgRDN_DATA& rule)
{
    EnsureFilled();
    // The vector grows first because WriteRow reads the rule from it; the new row takes the index
    // of the last element.
    m_rdns.push_back(rule);
    const int row = int(m_rdns.size()) - 1;
    m_ui->subjectList->Model()->InsertItem(row, rule.label);
    WriteRow(false, row);
    m_ui->subjectList->scrollTo(m_ui->subjectList->Model()->index(row, 0));
    m_accepted = false;
}

void CPageX509Subject::AddNameRule(const CExtDlgGN_DATA& rule)
{
    EnsureFilled();
    m_names.push_back(rule);
    const int row = int(m_names.size()) - 1;
    m_ui->sanList->Model()->InsertItem(row, rule.label);
    WriteRow(true, row);
    // Runs for each name added, including the stored ones that FillPage loads.
    m_sheet->EnsureSanExtension();
    m_ui->sanList->scrollTo(m_ui->sanList->Model()->index(row, 0));
    m_accepted = false;
}

void CPageX509Subject::OnAddSubject()
{
    if (!RdnEditor())
        return;
    if (auto rule = RdnEditor()(this, nullptr))
        AddSubjectRule(*rule);
}

void CPageX509Subject::OnAddName()
{
    if (!NameEditor())
        return;
    if (auto rule = NameEditor()(this, nullptr))
        AddNameRule(*rule);
}

int CPageX509Subject::SelectedRow(bool san) const
{
    const CSortedListCtrl* list = san ? m_ui->sanList : m_ui->subjectList;
    // The selection model promises no order, so the loop looks for the topmost row; -1 means that
    // nothing is selected.
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& i : rows)
        if (first < 0 || i.row() < first)
            first = i.row();
    return first;
}

void CPageX509Subject::OnRemove(bool san)
{
    const int row = SelectedRow(san);
    if (row < 0)
        return;
    (san ? m_ui->sanList : m_ui->subjectList)->Model()->removeRow(row);
    // The vector must lose the same element as the model, or the rows after it would show one rule
    // and edit another.
    if (san)
        m_names.erase(m_names.begin() + row);
    else
        m_rdns.erase(m_rdns.begin() + row);
    m_accepted = false;
    if (san && m_names.empty())
        m_sheet->EnableCertExtCheck();
}

void CPageX509Subject::OnMove(bool san, int step)
{
    const int row = SelectedRow(san);
    const int count = san ? int(m_names.size()) : int(m_rdns.size());
    // With three rules, row 0 and step -1 give -1, while row 2 and step 1 give 3; both lie outside
    // the list and end the move.
    const int to = row + step;
    if (row < 0 || to < 0 || to >= count)
        return;
    if (san)
        std::swap(m_names[size_t(row)], m_names[size_t(to)]);
    else
        std::swap(m_rdns[size_t(row)], m_rdns[size_t(to)]);
    WriteRow(san, row);
    WriteRow(san, to);
    CSortedListCtrl* list = san ? m_ui->sanList : m_ui->subjectList;
    // The selection follows the rule, so repeated clicks carry it further. Selecting in code sends
    // no clicked signal, hence the explicit call of UpdateMoveButtons.
    list->selectionModel()->setCurrentIndex(list->Model()->index(to, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    UpdateMoveButtons(san, to);
    m_accepted = false;
}

// With three rules, row 0 allows only down, row 1 both directions and row 2 only up.
void CPageX509Subject::UpdateMoveButtons(bool san, int row)
{
    const int count = san ? int(m_names.size()) : int(m_rdns.size());
    (san ? m_ui->sanUpButton : m_ui->subjectUpButton)->setEnabled(row > 0);
    (san ? m_ui->sanDownButton : m_ui->subjectDownButton)->setEnabled(row + 1 < count);
}

void CPageX509Subject::OnDoubleClick(bool san, int row, int column)
{
    const int count = san ? int(m_names.size()) : int(m_rdns.size());
    if (row < 0 || row >= count)
        return;
    // The three flag columns follow the text columns, so subtracting firstFlag gives the 0 to 2
    // that FlipFlag expects: subject column 5 is 5 - 4 = 1, editable.
    const int firstFlag = san ? 3 : 4;
    if (column >= firstFlag && column <= firstFlag + 2) {
        uint32_t refused = 0;
        if (san) {
            CExtDlgGN_DATA& r = m_names[size_t(row)];
            refused = FlipFlag({r.required, r.editable, r.hidden}, column - firstFlag, r.IsEmpty());
        } else {
            CDlgRDN_DATA& r = m_rdns[size_t(row)];
            refused = FlipFlag({r.required, r.editable, r.hidden}, column - firstFlag, r.defaultValue.isEmpty());
        }
        // A refusal changes no flag, so the row needs no redraw and m_accepted can stay.
        if (refused) {
            AfxMessageBox(refused, MB_OK | MB_ICONERROR);
            return;
        }
    } else if (san) {
        if (!NameEditor())
            return;
        auto edited = NameEditor()(this, &m_names[size_t(row)]);
        if (!edited)
            return;
        m_names[size_t(row)] = *edited;
    } else {
        if (!RdnEditor())
            return;
        auto edited = RdnEditor()(this, &m_rdns[size_t(row)]);
        if (!edited)
            return;
        m_rdns[size_t(row)] = *edited;
    }
    WriteRow(san, row);
    m_accepted = false;
}

void CPageX509Subject::SaveLayouts()
{
    // Before FillPage the lists have not been through SetupList, which gives them their registry
    // key and columns.
    if (!IsFilled())
        return;
    m_ui->subjectList->SaveState();
    m_ui->sanList->SaveState();
}

bool CPageX509Subject::OnKillActive()
{
    SaveLayouts();
    return true;
}

bool CPageX509Subject::SaveData()
{
    // Tested first because subject rules do not help here: WriteXml leaves them out in SAN-only
    // mode, so without a name it would write nothing.
    if (m_sheet->GetSanOnly() && m_names.empty()) {
        m_sheet->ActivatePage(this);
        AfxMessageBox(IDS_SAN_ONLY_NEEDS_NAME, MB_OK | MB_ICONERROR);
        m_ui->sanList->setFocus();
        return false;
    }
    if (m_rdns.empty() && m_names.empty()) {
        m_sheet->ActivatePage(this);
        AfxMessageBox(IDS_SUBJECT_NEEDS_ELEMENT, MB_OK | MB_ICONERROR);
        m_ui->subjectList->setFocus();
        return false;
    }
    return true;
}

bool CPageX509Subject::CheckPage()
{
    // Adding, removing, moving or editing a rule clears m_accepted, so an earlier acceptance does
    // not stand for the changed rules.
    return m_sheet->CheckOnce(this, m_accepted, [this] { return SaveData(); });
}

// Appends the subject to out but overwrites san. Without names san is left as it was, so a caller
// that tests it should pass in an empty string.
void CPageX509Subject::WriteXml(QString& out, QString& san) const
{
    // In SAN-only mode subject rules may still be in the list; they are kept there and just not
    // written.
    if (!m_rdns.empty() && !m_sheet->GetSanOnly()) {
        out += QStringLiteral("\t<subject>\n");
        for (const CDlgRDN_DATA& rule : m_rdns)
            out += vocabulary::RdnRuleXml(rule, 2);
        out += QStringLiteral("\t</subject>\n");
    }
    if (!m_names.empty()) {
        san = QStringLiteral("\t\t<subjectAltName critical=\"0\">\n");
        for (const CExtDlgGN_DATA& rule : m_names)
            san += vocabulary::GeneralNameRuleXml(rule, 3);
        san += QStringLiteral("\t\t</subjectAltName>\n");
    }
}

} // namespace editors
