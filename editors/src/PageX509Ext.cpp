/*
 * Runs one page of the X.509 profile sheet that lists the extensions of a certificate, a CRL or a
 * CRL entry, depending on m_kind. Each list row has a partner at the same index in m_rows, and
 * m_counts tallies rows by extension id, so rows must be added, moved and removed in step. Stored
 * extensions enter when the page is filled, and the Add menu and the list handlers change them,
 * clearing m_accepted as they do. Collect turns the rows into XML fragments in m_collected, and
 * WriteSection prints those fragments, so Collect has to run first.
 */
#include "editors/PageX509Ext.h"

#include "editors/SheetNewX509.h"

#include "core/Format.h"
#include "core/MessageBox.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "gui/Icons.h"
#include "gui/SortedListCtrl.h"
#include "resources/string_ids.h"
#include "ui_PageX509Ext.h"
#include "vocabulary/X509Prof.h"

#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

namespace editors {

namespace {

// Menu entries carry this base plus the extension id, and the click handler subtracts it again: on
// the certificate page keyUsage travels as 8101 + 5 = 8106 and comes back as 5.
constexpr int kFirstAddCommand = 8101;
const QString kSan = QStringLiteral("subjectAltName");
const QString kDerExtension = QStringLiteral("DER");

// The values are the id, the name, whether the extension has an editor, and the initial critical
// state, where 0 is no, 1 is yes and -1 is undecided and shown as dashes.
const std::vector<OfferedExtension> kCertOffer = {
    {1, "subjectKeyIdentifier", true, 0},   {2, "basicConstraints", true, 1},
    {3, "privateKeyUsagePeriod", false, 0}, {4, "authorityKeyIdentifier", true, 0},
    {5, "keyUsage", true, 0},               {6, "extKeyUsage", true, 0},
    {7, "cRLDistributionPoints", true, 0},  {8, "certificatePolicies", true, 0},
    {9, "subjectAltName", false, 0},        {10, "qcStatements", true, 0},
    {11, "authorityInfoAccess", true, 0},   {12, "subjectInfoAccess", true, 0},
    {13, "subjectDirectoryAttributes", true, 0}, {14, "DER", true, 0}};
const std::vector<OfferedExtension> kCrlOffer = {{1, "authorityKeyIdentifier", true, 0},
                                                 {2, "cRLNumber", false, 0},
                                                 {3, "deltaCRLIndicator", false, -1},
                                                 {4, "issuingDistributionPoint", true, 0},
                                                 {5, "freshestCRL", true, 0},
                                                 {6, "DER", true, 0}};
// Ids are unique within one table only. Id 4 is authorityKeyIdentifier for certificates,
// issuingDistributionPoint for CRLs and DER here, so an id has to be looked up in the table of its
// own kind.
const std::vector<OfferedExtension> kCrlEntryOffer = {
    {1, "cRLReason", false, 0}, {2, "holdInstructionCode", true, 0}, {3, "invalidityDate", false, 0}, {4, "DER", true, 0}};

struct KindInfo {
    uint32_t title;
    int icon;
    const char16_t* key;
    const char* section;
};

// Kinds count from 1 while the array counts from 0, so kind 2 reads kinds[1] and the array order
// must follow the kind numbers. Other kinds give null, which the callers test for.
const KindInfo* InfoOf(int kind)
{
    static const KindInfo kinds[] = {
        {IDS_TAB_CERT_EXTENSIONS, 725, u"Software\\Halvor\\Tarnel\\List\\CertExt", "certificateExtensions"},
        {IDS_TAB_CRL_EXTENSIONS, 726, u"Software\\Halvor\\Tarnel\\List\\CrlExt", "cRLExtensions"},
        {IDS_TAB_CRL_ENTRY_EXTENSIONS, 727, u"Software\\Halvor\\Tarnel\\List\\CrlRevExt", "cRLEntryExtensions"}};
    return kind >= 1 && kind <= 3 ? &kinds[kind - 1] : nullptr;
}

QString TitleOf(int kind)
{
    const KindInfo* info = InfoOf(kind);
    return info ? GetResString(info->title) : QString();
}

} // namespace

// Returns a reference, so unknown kinds get a static empty vector rather than a temporary.
// Repeated calls with the same kind give the same vector, which lets ShowStored take begin and end
// from two separate calls.
const std::vector<OfferedExtension>& CPageX509Ext::Offered(int kind)
{
    static const std::vector<OfferedExtension> none;
    return kind == kCert ? kCertOffer : kind == kCrl ? kCrlOffer : kind == kCrlEntry ? kCrlEntryOffer : none;
}

CPageX509Ext::CPageX509Ext(int profileId, int kind, CRovDoc* doc, CSheetNewX509* sheet)
    : CRovPropertyPage(doc, sheet, TitleOf(kind)), m_ui(std::make_unique<Ui::PageX509Ext>()), m_sheet(sheet),
      m_profileId(profileId), m_kind(kind), m_accepted(kind == kCrl || kind == kCrlEntry)
{
    m_ui->setupUi(this);
    if (const KindInfo* info = InfoOf(kind))
        SetPageIcon(gui::TarnelIcon(info->icon));
    connect(m_ui->addButton, &QPushButton::clicked, this, [this] {
        std::unique_ptr<QMenu> menu = BuildAddMenu();
        if (!menu)
            return;
        if (QAction* chosen = menu->exec(QCursor::pos()))
            AddById(chosen->data().toInt() - kFirstAddCommand);
    });
    connect(m_ui->removeButton, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_ui->upButton, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_ui->downButton, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(m_ui->extensionList, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& at) { OnListClick(at.isValid() ? at.row() : -1, at.column()); });
    connect(m_ui->extensionList, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& at) { OnListDblClk(at.isValid() ? at.row() : -1, at.column()); });
}

CPageX509Ext::~CPageX509Ext() = default;

QString CPageX509Ext::ListKey() const
{
    const KindInfo* info = InfoOf(m_kind);
    return info ? QString::fromUtf16(info->key) : QString();
}

void CPageX509Ext::FillPage()
{
    CSortedListCtrl* list = m_ui->extensionList;
    list->SetRegistryKey(ListKey());
    // Row n of the list stands for m_rows[n], and that order is also the order of the written XML.
    // Sorting the view would upset the pairing.
    list->EnableSort(false);
    list->EnableColumnDrag(false);
    list->EnableContextMenu(false);
    const QStringList titles = {GetResString(IDS_COL_CRITICAL), GetResString(IDS_COLUMN_NAME)};
    if (!list->LoadState(titles)) {
        list->DeleteAllColumns();
        list->InsertColumn(0, titles[0], Qt::AlignLeft, 90);
        list->InsertColumn(1, titles[1], Qt::AlignLeft, 420);
    }
    if (list->GetColumnCount() != 2)
        ThrowGUIException();
    list->SetFullRowSelect(true);
    list->SetGridLines(true);
    // The names take the rest of the list's width (a stretched column keeps
    // the width it had as its least): fixed widths wider than the list let
    // the first column scroll out of view.
    list->header()->resizeSection(1, list->header()->minimumSectionSize());
    list->header()->setStretchLastSection(true);
    m_ui->removeButton->setEnabled(false);
    m_ui->upButton->setEnabled(false);
    m_ui->downButton->setEnabled(false);
    SetFilled(true);  // the rows below go straight into the list
    ShowStored();
    // HasSanRow counts a pending request as a row until the page is filled. SetFilled has already
    // run here, so the test looks at the real rows; with the calls the other way round the pending
    // row would not be added.
    if (m_sanPending && !HasSanRow())
        AddRow(0, kSan, QString(), true, IdOf(kSan), nullptr);
    m_sanPending = false;
    m_accepted = false;
}

void CPageX509Ext::showEvent(QShowEvent* event)
{
    CRovPropertyPage::showEvent(event);
    OnSetActive();
}

void CPageX509Ext::OnSetActive()
{
    if (m_sanPending && IsFilled()) {
        if (!HasSanRow())
            AddRow(0, kSan, QString(), true, IdOf(kSan), nullptr);
        m_sanPending = false;
    }
}

int CPageX509Ext::IdOf(const QString& name) const
{
    for (const OfferedExtension& o : Offered(m_kind))
        if (name == QLatin1String(o.name))
            return o.id;
    return -1;
}

QString CPageX509Ext::CellText(int row, int column) const
{
    return m_ui->extensionList->Model()->GetItemText(row, column);
}

void CPageX509Ext::AddRow(int critical, const QString& name, const QString& xml, bool valid, int id,
                          std::unique_ptr<CExtDlgBase_DATA> record)
{
    const int row = RowCount();
    CSortedListModel* model = m_ui->extensionList->Model();
    model->InsertItem(row, critical == 1 ? GetResString(IDS_YES) : critical == 0 ? GetResString(IDS_NO)
                                                                                 : QStringLiteral("---"));
    // The label needs the record, so it is built before the record is moved into the new
    // CExtension below.
    const QString shown = name == kDerExtension && record ? QStringLiteral("%1 (%2)").arg(kDerExtension, GetExtensionName(*record)) : name;
    model->SetItemText(row, 1, shown);
    ListRow r;
    r.critical = critical == 1;
    // A critical value of -1 leaves r.critical false and r.dashed true: the cell shows dashes, and
    // Collect treats the row as not critical until the user clicks the cell.
    r.dashed = critical != 0 && critical != 1;
    r.ext = std::make_unique<CExtension>(name, xml, id, std::move(record), valid);
    m_rows.push_back(std::move(r));
    ++m_counts[id];
    m_ui->removeButton->setEnabled(true);
    m_accepted = false;
}

void CPageX509Ext::ShowStored()
{
    if (m_profileId == -1)
        return;
    const vocabulary::X509Elem* stored = vocabulary::g_RovX509Prof.Get(m_profileId);
    if (!stored || stored->m_bStale)
        return;
    const auto& names = m_kind == kCert  ? stored->m_certExtensionNames
                        : m_kind == kCrl ? stored->m_crlExtensionNames
                                         : stored->m_crlEntryExtensionNames;
    const auto& records = m_kind == kCert  ? stored->m_certExtensions
                          : m_kind == kCrl ? stored->m_crlExtensions
                                           : stored->m_crlEntryExtensions;
    const auto& critical = m_kind == kCert  ? stored->m_certExtensionCritical
                           : m_kind == kCrl ? stored->m_crlExtensionCritical
                                            : stored->m_crlEntryExtensionCritical;
    // Names, records and critical flags are parallel vectors; stopping at the shortest keeps the
    // index valid in each of them.
    for (size_t i = 0; i < names.size() && i < records.size() && i < critical.size(); ++i) {
        const QString& name = names[i];
        const int id = IdOf(name);
        if (id < 0)
            continue;
        const auto offered = std::find_if(Offered(m_kind).begin(), Offered(m_kind).end(),
                                          [id](const OfferedExtension& o) { return o.id == id; });
        if (name == kSan) {
            // This row holds no XML of its own; WriteSection receives that text from its caller
            // and puts it at the row's place.
            AddRow(critical[i], name, QString(), true, id, nullptr);
        } else if (!offered->editor) {
            AddRow(critical[i], name, ExtEmptyElement(name), true, id, nullptr);
        } else if (records[i]) {
            if (auto editor = CreateExtEditor(name, this)) {
                ExtEditResult shown = RunExtShow(*editor, *records[i]);
                AddRow(critical[i], name, shown.xml, shown.valid, id, std::move(shown.record));
            } else {
                // No editor to write it: listed as incomplete rather than dropped.
                AddRow(critical[i], name, QString(), false, id, records[i]->Clone());
            }
        }
    }
}

std::unique_ptr<QMenu> CPageX509Ext::BuildAddMenu()
{
    if (m_kind < kCert || m_kind > kCrlEntry)
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    for (const OfferedExtension& o : Offered(m_kind)) {
        QAction* a = menu->addAction(QString::fromLatin1(o.name));
        a->setData(kFirstAddCommand + o.id);
        const bool listed = m_counts[o.id] > 0;
        a->setCheckable(true);
        a->setChecked(listed);
        // A listed extension is shown ticked and cannot be picked again. DER is the exception and
        // may be added repeatedly.
        a->setEnabled(!listed || QLatin1String(o.name) == kDerExtension);
    }
    return menu;
}

void CPageX509Ext::AddById(int id)
{
    const auto& offered = Offered(m_kind);
    const auto o = std::find_if(offered.begin(), offered.end(), [id](const OfferedExtension& e) { return e.id == id; });
    if (o == offered.end())
        return;
    const QString name = QString::fromLatin1(o->name);
    if (m_counts[id] > 0 && name != kDerExtension)
        return;
    // Filling first puts the stored rows ahead of the new one; otherwise a later FillPage would
    // append them behind it.
    EnsureFilled();
    if (name == kSan) {
        AddRow(o->critical, name, QString(), true, id, nullptr);
    } else if (!o->editor) {
        AddRow(o->critical, name, ExtEmptyElement(name), true, id, nullptr);
    } else if (auto editor = CreateExtEditor(name, this)) {
        if (auto added = RunExtAdd(*editor))
            AddRow(o->critical, name, added->xml, added->valid, id, std::move(added->record));
    }
}

int CPageX509Ext::SelectedRow() const
{
    int first = -1;
    for (const QModelIndex& i : m_ui->extensionList->selectionModel()->selectedRows())
        if (first < 0 || i.row() < first)
            first = i.row();
    return first;
}

void CPageX509Ext::Select(int row)
{
    m_ui->extensionList->selectionModel()->setCurrentIndex(
        m_ui->extensionList->Model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CPageX509Ext::OnRemove()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // The id is read before the row is erased, because the count kept under it has to drop for the
    // Add menu to offer the extension again.
    const int id = m_rows[size_t(row)].ext->m_iId;
    m_counts[id] = std::max(0, m_counts[id] - 1);
    m_ui->extensionList->Model()->removeRow(row);
    m_rows.erase(m_rows.begin() + row);
    m_accepted = false;
}

void CPageX509Ext::OnMoveUp()
{
    const int row = SelectedRow();
    if (row <= 0)
        return;
    // Only m_rows is swapped; Refresh then rewrites the list texts from it. The selection follows
    // the moved extension, so repeated clicks keep moving the same one.
    std::swap(m_rows[size_t(row)], m_rows[size_t(row - 1)]);
    Refresh();
    Select(row - 1);
    UpdateButtons(row - 1);
    m_accepted = false;
}

void CPageX509Ext::OnMoveDown()
{
    const int row = SelectedRow();
    if (row < 0 || row + 1 >= RowCount())
        return;
    std::swap(m_rows[size_t(row)], m_rows[size_t(row + 1)]);
    Refresh();
    Select(row + 1);
    UpdateButtons(row + 1);
    m_accepted = false;
}

// Rewrites cell texts in place and neither adds nor removes list rows, so both sides must already
// have the same length. The label rule has to match the one in AddRow.
void CPageX509Ext::Refresh()
{
    CSortedListModel* model = m_ui->extensionList->Model();
    for (int row = 0; row < RowCount(); ++row) {
        const ListRow& r = m_rows[size_t(row)];
        model->SetItemText(row, 0, r.dashed ? QStringLiteral("---") : GetResString(r.critical ? IDS_YES : IDS_NO));
        const QString& name = r.ext->m_strName;
        model->SetItemText(row, 1, name == kDerExtension && r.ext->m_record
                                       ? QStringLiteral("%1 (%2)").arg(kDerExtension, GetExtensionName(*r.ext->m_record))
                                       : name);
    }
}

// Expects a valid row index. While the sheet is in SAN-only mode the Remove button stays off for
// the subjectAltName row; the move buttons depend on position alone.
void CPageX509Ext::UpdateButtons(int row)
{
    const bool sanLocked = m_sheet->GetSanOnly() && m_rows[size_t(row)].ext->m_strName == kSan;
    m_ui->removeButton->setEnabled(!sanLocked);
    m_ui->upButton->setEnabled(row > 0);
    m_ui->downButton->setEnabled(row + 1 < RowCount());
}

void CPageX509Ext::OnListClick(int row, int column)
{
    if (row < 0 || row >= RowCount()) {
        m_ui->removeButton->setEnabled(false);
        m_ui->upButton->setEnabled(false);
        m_ui->downButton->setEnabled(false);
        return;
    }
    if (SelectedRow() != row)
        Select(row);
    if (column == 0) {
        ListRow& r = m_rows[size_t(row)];
        // Dashes become yes on the first click, and later clicks switch between yes and no;
        // clicking never brings the dashes back.
        r.critical = r.dashed ? true : !r.critical;
        r.dashed = false;
        Refresh();
        m_accepted = false;
    }
    UpdateButtons(row);
}

void CPageX509Ext::OnListDblClk(int row, int column)
{
    if (row < 0 || row >= RowCount() || column == 0)
        return;
    CExtension& ext = *m_rows[size_t(row)].ext;
    // Rows without a record, such as subjectAltName, have nothing to edit.
    if (!ext.m_record)
        return;
    auto editor = CreateExtEditor(ext.m_strName, this);
    if (editor && RunExtModify(*editor, ext)) {
        Refresh();
        m_accepted = false;
    }
}

// True means a subjectAltName row exists or has been requested; false means this kind does not
// offer the extension. On an unfilled page the request is just noted, and FillPage adds the row
// later.
bool CPageX509Ext::EnsureSanRow()
{
    if (IdOf(kSan) < 0)
        return false;
    if (HasSanRow())
        return true;
    if (IsFilled())
        AddRow(0, kSan, QString(), true, IdOf(kSan), nullptr);
    else
        m_sanPending = true;
    return true;
}

bool CPageX509Ext::HasSanRow() const
{
    if (IdOf(kSan) < 0)
        return false;
    if (!IsFilled() && m_sanPending)
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [](const ListRow& r) { return r.ext->m_strName == kSan; });
}

bool CPageX509Ext::HasBasicConstraints() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const ListRow& r) { return r.ext->m_strName == QLatin1String("basicConstraints"); });
}

// False on an unfilled page, because its stored extensions have not been loaded and emptiness
// cannot be judged.
bool CPageX509Ext::HasNoRows() const
{
    return IsFilled() && m_rows.empty();
}

// Goes on after an invalid row, so each bad extension gets its own message in one pass. An
// unfilled page fails without a message.
bool CPageX509Ext::Collect()
{
    if (!IsFilled())
        return false;
    m_collected.clear();
    bool result = true;
    for (const ListRow& r : m_rows) {
        if (!r.ext->m_bValid) {
            AfxMessageBox(FormatRes(IDS_EXTENSION_XML_INVALID, r.ext->m_strName, r.ext->m_strXml),
                          MB_OK | MB_ICONERROR);
            result = false;
        }
        // The bare name serves as a marker for the subjectAltName row; WriteSection compares
        // fragments with it to find the place.
        m_collected.push_back(r.ext->m_strName == kSan ? kSan : ApplyCritical(r.ext->m_strXml, r.critical));
    }
    return result;
}

bool CPageX509Ext::CheckPage()
{
    return m_sheet->CheckOnce(this, m_accepted, [this] {
        // The column layout is saved whether or not Collect succeeds, so its result is kept aside
        // first.
        const bool collected = Collect();
        m_ui->extensionList->SaveState();
        return collected;
    });
}

// With fragments A, marker, B the output is A, sanXml, B. If no marker was collected, a non-empty
// sanXml goes after the last fragment: A, B, sanXml. An unknown kind writes nothing and still
// succeeds.
bool CPageX509Ext::WriteSection(QString& out, const QString& sanXml) const
{
    const KindInfo* info = InfoOf(m_kind);
    if (!info)
        return true;
    const QString section = QString::fromLatin1(info->section);
    out += QStringLiteral("\t<%1>\n").arg(section);
    bool sanPlaced = false;
    for (const QString& fragment : m_collected) {
        if (fragment == kSan) {
            out += sanXml;
            sanPlaced = true;
        } else {
            out += fragment;
        }
    }
    if (!sanPlaced && !sanXml.isEmpty())
        out += sanXml;
    out += QStringLiteral("\t</%1>\n").arg(section);
    return true;
}

} // namespace editors
