/*
 * A multi-column list on top of a tree view, whose header can hide, move and resize columns and
 * whose layout is kept in the registry per interface language. The header holds one record per
 * logical column next to Qt's own section state, and ApplyOrder puts hidden columns behind the
 * visible ones when columns are moved, shown or hidden. Header clicks change the sort column or
 * direction and reach the owner through SortChanged. Cell colours and the choice of the cell to
 * edit come from hooks on an owner object, which are called only while that object is live.
 * LoadState replaces the columns with the stored ones, or leaves none if the stored data fails
 * part way.
 */
#include "gui/SortedListCtrl.h"

#include "core/ListText.h"
#include "core/Registry.h"
#include "core/ResString.h"
#include "core/RovException.h"
#include "core/RovOption.h"
#include "gui/Language.h"
#include "gui/Seams.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstring>

namespace {

// The option ShowListGrid as the lists take it; window thread only.
bool& ShowListGridOption()
{
    // The option is read once, on first use; after that SetShowListGrid changes this copy, and new
    // lists take their start value from it.
    static bool on = CRovOption().GetShowListGrid();
    return on;
}

constexpr uint32_t kLayoutVersion = 0x10001;
constexpr int kDefaultWidth = 50;
constexpr int kMaxTitle = 98;
constexpr int kMaxMenuTitle = 63;
constexpr uint32_t kMaxNamesChars = 4096;

// Builds names such as "Width_" followed by the interface language, so each language keeps its own
// titles, order, widths and visibility.
QString LangName(const char* word)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(word)).arg(gui::UiLanguage());
}

// Returns exactly count values, or an empty vector if the stored size differs. The buffer has one
// spare slot: for 3 columns 12 bytes are expected, and a value of 16 bytes still fits and is then
// refused by its size.
std::vector<int32_t> ReadInts(const CRegistry& reg, const QString& name, int count)
{
    std::vector<int32_t> values(static_cast<size_t>(count) + 1);
    uint32_t size = reg.ReadData(u"", name, values.data(), static_cast<uint32_t>(values.size() * 4));
    if (size != static_cast<uint32_t>(count) * 4)
        return {};
    values.resize(count);
    return values;
}

bool WriteInts(CRegistry& reg, const QString& name, const std::vector<int32_t>& values)
{
    return reg.WriteData(u"", name, values.data(), static_cast<uint32_t>(values.size() * 4));
}

}  // namespace

// Cell colours from the owner's hook, and grid lines.
class CSortedListDelegate : public QStyledItemDelegate {
public:
    explicit CSortedListDelegate(CSortedListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Both colours start out invalid, so the hook needs to set only the one it wants to
        // change.
        ListCellColors cell{index.row(), index.column(), {}, {}};
        if (!m_list->CellColors(cell))
            return;
        if (cell.text.isValid()) {
            option->palette.setColor(QPalette::Text, cell.text);
            // Set as well so that the cell keeps its text colour while its row is selected.
            option->palette.setColor(QPalette::HighlightedText, cell.text);
        }
        if (cell.background.isValid())
            option->backgroundBrush = cell.background;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        // Drawn after the cell so the background does not cover the lines. Only the right and
        // bottom edges are drawn; the left and top ones come from the neighbouring cells.
        if (m_list->HasGridLines()) {
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->restore();
        }
    }

private:
    CSortedListCtrl* m_list;
};

// ---------------------------------------------------------------------------

CSortedHeaderCtrl::CSortedHeaderCtrl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setDefaultSectionSize(kDefaultWidth);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Hiding a section reports size 0, which must not replace the width remembered for the
        // column.
        if (CItemData* record = Record(column); record && record->visible && size > 0)
            record->width = size;
        // Set by any resize, also one made by code; the mouse handlers narrow it down to those
        // between press and release.
        m_resizedWhilePressed = true;
    });
}

// Starts with fresh records for the model's columns, then follows its column changes so that
// m_items stays indexed by logical column. The old connections are cut first, so a former model
// can no longer alter the records.
void CSortedHeaderCtrl::SetModel(QAbstractItemModel* model)
{
    disconnect(m_inserted);
    disconnect(m_removed);
    disconnect(m_reset);
    m_items.assign(model ? model->columnCount() : 0, CItemData{});
    if (!model)
        return;
    m_inserted = connect(model, &QAbstractItemModel::columnsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_items.insert(m_items.begin() + first, static_cast<size_t>(last - first + 1), CItemData{});
    });
    m_removed = connect(model, &QAbstractItemModel::columnsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_items.erase(m_items.begin() + first, m_items.begin() + last + 1);
    });
    m_reset = connect(model, &QAbstractItemModel::modelReset, this, [this, model] {
        m_items.resize(model->columnCount());
    });
}

// Gives nullptr for a column out of range. The pointer goes into m_items, so it must not be kept
// across inserting or removing columns.
CSortedHeaderCtrl::CItemData* CSortedHeaderCtrl::Record(int column)
{
    return column >= 0 && column < static_cast<int>(m_items.size()) ? &m_items[column] : nullptr;
}

const CSortedHeaderCtrl::CItemData* CSortedHeaderCtrl::Record(int column) const
{
    return column >= 0 && column < static_cast<int>(m_items.size()) ? &m_items[column] : nullptr;
}

bool CSortedHeaderCtrl::IsColumnVisible(int column) const
{
    const CItemData* record = Record(column);
    return record && record->visible;
}

bool CSortedHeaderCtrl::IsColumnHideable(int column) const
{
    const CItemData* record = Record(column);
    return record && record->hideable;
}

void CSortedHeaderCtrl::SetColumnHideable(int column, bool hideable)
{
    if (CItemData* record = Record(column))
        record->hideable = hideable;
}

int CSortedHeaderCtrl::GetVisibleCount() const
{
    return static_cast<int>(std::count_if(m_items.begin(), m_items.end(), [](const CItemData& d) { return d.visible; }));
}

// Shows or hides a column and then restores the rule that visible columns come first. Unknown
// columns and calls that change nothing return early.
void CSortedHeaderCtrl::SetColumnVisible(int column, bool visible)
{
    CItemData* record = Record(column);
    if (!record || record->visible == visible)
        return;
    if (!visible) {
        // Read before hiding, because a hidden section has size 0.
        record->width = sectionSize(column);
        record->visible = false;
        setSectionHidden(column, true);
    } else {
        record->visible = true;
        setSectionHidden(column, false);
        resizeSection(column, record->width < 0 ? kDefaultWidth : record->width);
        // The column returns to the place of its own number, or behind the last visible column if
        // there are fewer. GetVisibleCount already includes it: with order 0, 1, 3, 4, 2 and
        // column 2 shown again, target is min(2, 4) = 2 and the order becomes 0, 1, 2, 3, 4.
        int target = std::min(column, GetVisibleCount() - 1);
        std::vector<int> order = GetOrder();
        order.erase(std::find(order.begin(), order.end(), column));
        order.insert(order.begin() + target, column);
        ApplyOrder(order);
        return;
    }
    ApplyOrder(GetOrder());
}

// Lists logical columns by their position on screen, hidden ones included.
std::vector<int> CSortedHeaderCtrl::GetOrder() const
{
    std::vector<int> order(count());
    for (int visual = 0; visual < count(); ++visual)
        order[visual] = logicalIndex(visual);
    return order;
}

// Moves the sections into the given order, visible columns first and the hidden ones after them in
// reverse. With columns 1 and 3 hidden, 0, 1, 2, 3, 4 becomes 0, 2, 4, 3, 1.
void CSortedHeaderCtrl::ApplyOrder(const std::vector<int>& order)
{
    std::vector<int> target;
    std::vector<int> hidden;
    for (int column : order) {
        if (IsColumnVisible(column))
            target.push_back(column);
        else
            hidden.push_back(column);
    }
    target.insert(target.end(), hidden.rbegin(), hidden.rend());
    // moveSection emits sectionMoved, and the list answers that signal by calling ApplyOrder;
    // without the block the two would call each other.
    QSignalBlocker block(this);
    for (int position = 0; position < static_cast<int>(target.size()); ++position) {
        // Positions are filled from the left, and a move shifts only the sections from the target
        // position up to the old one, so those already placed stay put. The current position is
        // looked up anew each time because earlier moves change it.
        int from = visualIndex(target[position]);
        if (from != position && from >= 0)
            moveSection(from, position);
    }
    block.unblock();
    // With signals blocked the view did not hear of the moves, so header and list are repainted
    // explicitly.
    viewport()->update();
    if (parentWidget())
        parentWidget()->update();
}

// Moving and clicking are switched together, so a header without drag gives no sort clicks either.
void CSortedHeaderCtrl::EnableDrag(bool enable)
{
    setSectionsMovable(enable);
    setSectionsClickable(enable);
}

void CSortedHeaderCtrl::mousePressEvent(QMouseEvent* event)
{
    // Cleared before the base class sees the press, so only resizes from this press on count.
    m_resizedWhilePressed = false;
    QHeaderView::mousePressEvent(event);
}

void CSortedHeaderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    // Tested after the base class has finished the release. One signal is sent per finished drag
    // instead of one for each mouse move.
    if (event->button() == Qt::LeftButton && m_resizedWhilePressed)
        emit ResizeReleased();
    m_resizedWhilePressed = false;
}

// ---------------------------------------------------------------------------

CSortedListCtrl::CSortedListCtrl(QWidget* parent)
    : QTreeView(parent), m_model(new CSortedListModel(this)), m_header(new CSortedHeaderCtrl(this))
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHeader(m_header);
    setModel(m_model);
    // Follows setModel so that the header has its sections as well as its records when columns are
    // added.
    m_header->SetModel(m_model);
    m_header->EnableDrag(true);  // the tree view makes its header unclickable
    setItemDelegate(new CSortedListDelegate(this));
    // The default look: full rows selected, columns dragged, grid lines by option.
    m_gridLines = ShowListGridOption();
    connect(m_header, &QHeaderView::sectionClicked, this, &CSortedListCtrl::OnSectionClicked);
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        // The user may drop a column among the hidden ones at the end; applying the order again
        // moves it back in front of them.
        m_header->ApplyOrder(m_header->GetOrder());
        emit ColumnLayoutChanged();
    });
    connect(m_header, &CSortedHeaderCtrl::ResizeReleased, this, [this] {
        if (m_sortEnabled)
            emit SortChanged();
    });
    connect(m_header, &QWidget::customContextMenuRequested, this, &CSortedListCtrl::OnHeaderMenu);
}

CSortedListCtrl::~CSortedListCtrl() = default;

void CSortedListCtrl::EnableColumnDrag(bool enable)
{
    m_dragEnabled = enable;
    m_header->EnableDrag(enable);
}

// Sets the hook that CellColors asks for each cell. This hook and the edit hook run on one shared
// object, and the first non-null object given is kept.
void CSortedListCtrl::SetCustomDrawCallback(bool (CRovDlgListInterface::*hook)(ListCellColors&),
                                            CRovDlgListInterface* object)
{
    m_drawHook = hook;
    if (!m_hookObject)
        m_hookObject = object;
}

void CSortedListCtrl::SetEditCallback(bool (CRovDlgListInterface::*hook)(int&, int&, int), CRovDlgListInterface* object)
{
    m_editHook = hook;
    if (!m_hookObject)
        m_hookObject = object;
}

void CSortedListCtrl::SetFullRowSelect(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool CSortedListCtrl::IsFullRowSelect() const
{
    return selectionBehavior() == QAbstractItemView::SelectRows;
}

// An explicit choice detaches this list from the option, so SetShowListGrid passes over it from
// then on.
void CSortedListCtrl::SetGridLines(bool on)
{
    m_gridFollowsOption = false;
    m_gridLines = on;
    viewport()->update();
}

void CSortedListCtrl::SetShowListGrid(bool on)
{
    ShowListGridOption() = on;
    // Updates the lists that exist already, except those with a setting of their own.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* list = qobject_cast<CSortedListCtrl*>(w);
        if (list && list->m_gridFollowsOption && list->m_gridLines != on) {
            list->m_gridLines = on;
            list->viewport()->update();
        }
    }
}

bool CSortedListCtrl::CellColors(ListCellColors& cell) const
{
    // The order of the tests matters: the owner may be destroyed before the list, so the hook is
    // called only once IsLive has confirmed the object.
    return m_drawHook && m_hookObject && CRovDlgListInterface::IsLive(m_hookObject) &&
           (m_hookObject->*m_drawHook)(cell);
}

int CSortedListCtrl::InsertColumn(int index, const QString& title, Qt::Alignment align, int width)
{
    int column = m_model->InsertColumn(index, title, align);
    if (width >= 0) {
        // The record is written after the resize, because the sectionResized handler may store a
        // width itself. Record is used unchecked, so the model must have announced the new column
        // to the header by this point.
        m_header->resizeSection(column, width);
        m_header->Record(column)->width = width;
    } else {
        m_header->resizeSection(column, kDefaultWidth);
        // -1 marks a column that was given no width; SaveState turns a negative width into the
        // default of 50.
        m_header->Record(column)->width = -1;
    }
    return column;
}

void CSortedListCtrl::DeleteAllColumns()
{
    m_model->DeleteAllColumns();
}

void CSortedListCtrl::SetColumnWidth(int column, int width)
{
    CSortedHeaderCtrl::CItemData* record = m_header->Record(column);
    if (!record)
        return;
    if (record->visible)
        m_header->resizeSection(column, width);
    record->width = width;
}

int CSortedListCtrl::GetColumnWidth(int column) const
{
    return m_header->IsColumnVisible(column) ? m_header->sectionSize(column) : 0;
}

// Fills one 0 or 1 per logical column. An array that is too small is refused and left untouched.
bool CSortedListCtrl::GetColumnVisibility(int* visibility, int size) const
{
    if (size < GetColumnCount())
        return false;
    for (int i = 0; i < GetColumnCount(); ++i)
        visibility[i] = m_header->IsColumnVisible(i) ? 1 : 0;
    return true;
}

// Lists the numbers of the visible columns in screen order: with order 2, 0, 1 and column 0
// hidden, the parts are 2 and 1.
QString CSortedListCtrl::GetVisibleColumns() const
{
    QStringList parts;
    for (int column : m_header->GetOrder()) {
        if (m_header->IsColumnVisible(column))
            parts << QString::number(column);
    }
    return parts.join(kFieldSeparator);
}

void CSortedListCtrl::ShowSortArrow()
{
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(m_sortColumn, m_ascending == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// A negative column keeps the current one and only refreshes the arrow. The column is stored
// before the range test, so one that does not exist yet is remembered although the result is
// false.
bool CSortedListCtrl::SetSortColumn(int column)
{
    if (!m_sortEnabled)
        return false;
    if (column >= 0)
        m_sortColumn = column;
    if (m_sortColumn >= GetColumnCount())
        return false;
    ShowSortArrow();
    return true;
}

void CSortedListCtrl::OnSectionClicked(int column)
{
    if (!m_dragEnabled)
        return;
    // A second click on the sort column turns the direction round; a click on another column takes
    // over the current direction.
    if (column == m_sortColumn) {
        m_ascending = m_ascending == 0 ? 1 : 0;
    } else if (m_sortEnabled) {
        m_sortColumn = column;
    }
    if (!m_sortEnabled)
        return;
    ShowSortArrow();
    emit SortChanged();
}

// ---------------------------------------------------------------------------
// Layout in the registry.

bool CSortedListCtrl::SaveState()
{
    if (m_registryKey.isEmpty())
        return false;
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(m_registryKey);
    const int count = GetColumnCount();
    QStringList titles;
    std::vector<int32_t> widths, visibility;
    for (int column = 0; column < count; ++column) {
        titles << m_model->GetColumnTitle(column).left(kMaxTitle);
        const CSortedHeaderCtrl::CItemData* record = m_header->Record(column);
        int width = record->visible ? m_header->sectionSize(column) : 0;
        // Hidden columns have no size on screen, so their remembered width is saved.
        if (width == 0)
            width = record->width < 0 ? kDefaultWidth : record->width;
        widths.push_back(width);
        visibility.push_back(record->visible ? 1 : 0);
    }
    std::vector<int> order = m_header->GetOrder();
    std::vector<int32_t> order32(order.begin(), order.end());
    bool ok = reg.WriteDword(u"", u"ver", kLayoutVersion);
    // The write stands before "&& ok" so that it is still made after an earlier one has failed;
    // the result tells whether all succeeded.
    ok = reg.WriteString(u"", LangName("Names"), titles.join(QChar('\t'))) && ok;
    ok = reg.WriteDword(u"", u"Counts", static_cast<uint32_t>(count)) && ok;
    ok = reg.WriteDword(u"", u"Sorting", static_cast<uint32_t>(m_sortColumn)) && ok;
    ok = reg.WriteDword(u"", u"SortOrder", static_cast<uint32_t>(m_ascending)) && ok;
    ok = WriteInts(reg, LangName("Order"), order32) && ok;
    ok = WriteInts(reg, LangName("Width"), widths) && ok;
    ok = WriteInts(reg, LangName("Visibility"), visibility) && ok;
    return ok;
}

bool CSortedListCtrl::LoadState(const QString& headerText)
{
    return LoadState(headerText.split(kFieldSeparator));
}

// Restores a layout only if its titles match the required ones. False before the columns are
// deleted leaves them as they are, while a later failure leaves none. Holding Shift skips the
// stored layout.
bool CSortedListCtrl::LoadState(const QStringList& required)
{
    if (m_registryKey.isEmpty() || gui::IsShiftDown())
        return false;
    CRegistry reg;
    reg.SetRoot(win::HKEY_CURRENT_USER);
    reg.SetBasePath(m_registryKey);
    if (reg.ReadDword(u"", u"ver", 0) != kLayoutVersion)
        return false;
    const uint32_t counts = reg.ReadDword(u"", u"Counts", 0);
    const uint32_t sorting = reg.ReadDword(u"", u"Sorting", 0);
    const uint32_t sortOrder = reg.ReadDword(u"", u"SortOrder", 0);
    if (counts == 0 || counts > kMaxNamesChars)
        return false;
    // A sort column outside the stored columns is not taken.
    if (sorting < counts) {
        m_sortColumn = static_cast<int>(sorting);
        m_ascending = static_cast<int>(sortOrder);
    }
    const int count = static_cast<int>(counts);

    DeleteAllColumns();
    // Whatever fails from here leaves no columns, so the owner's defaults
    // are never mixed with part of a stored layout.
    auto fail = [this] {
        DeleteAllColumns();
        return false;
    };
    const QString names = reg.ReadString(u"", LangName("Names"), std::nullopt, kMaxNamesChars * 2);
    QStringList wanted;
    for (const QString& title : required)
        wanted << title.left(kMaxTitle);  // as they were saved
    // The stored titles must be the required ones in the same sequence, apart from upper and lower
    // case; a changed column set therefore falls back to the owner's defaults.
    if (names.compare(wanted.join(QChar('\t')), Qt::CaseInsensitive) != 0)
        return fail();
    const QStringList titles = names.split(QChar('\t'));
    for (const QString& title : titles)
        InsertColumn(GetColumnCount(), title, Qt::AlignLeft, kDefaultWidth);
    // Titles are separated by tabs, so a title that itself holds a tab would split into too many
    // columns and is caught here.
    if (GetColumnCount() != count || sorting >= counts)
        return fail();

    std::vector<int32_t> order = ReadInts(reg, LangName("Order"), count);
    std::vector<bool> seen(count, false);
    // Together with the exact count from ReadInts, this accepts only a permutation: for 3 columns
    // 2, 0, 1 passes, while 0, 0, 2 or 0, 1, 3 fails.
    for (int32_t column : order) {
        if (column < 0 || column >= count || seen[column])
            return fail();
        seen[column] = true;
    }
    if (order.empty())
        return fail();
    std::vector<int32_t> widths = ReadInts(reg, LangName("Width"), count);
    if (widths.empty() || std::any_of(widths.begin(), widths.end(), [](int32_t w) { return w < 0; }))
        return fail();

    // Order and widths are applied while all columns are still visible, since ApplyOrder would
    // push hidden ones to the end and hiding stores the current width.
    m_header->ApplyOrder(std::vector<int>(order.begin(), order.end()));
    for (int column = 0; column < count; ++column)
        SetColumnWidth(column, widths[column]);
    std::vector<int32_t> visibility = ReadInts(reg, LangName("Visibility"), count);
    // Missing or wrongly sized visibility data gives an empty vector, which leaves every column
    // visible and is not a failure.
    for (int column = 0; column < static_cast<int>(visibility.size()); ++column)
        m_header->SetColumnVisible(column, visibility[column] != 0);
    if (m_sortEnabled)
        ShowSortArrow();
    return true;
}

// ---------------------------------------------------------------------------
// Header menu.

QMenu* CSortedListCtrl::BuildHeaderMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    auto add = [&](const QString& text, int command) {
        QAction* action = menu->addAction(text);
        action->setData(command);
        return action;
    };
    add(GetResString(IDS_LIST_SHOW_ALL_COLUMNS), kCmdShowAll);
    add(GetResString(IDS_LIST_INVERT_COLUMNS), kCmdInvert);
    add(GetResString(IDS_LIST_RESET_COLUMNS), kCmdReset);
    menu->addSeparator();
    for (int column = 0; column < GetColumnCount(); ++column) {
        QAction* action = add(m_model->GetColumnTitle(column).left(kMaxMenuTitle), kCmdColumn + column);
        action->setCheckable(true);
        action->setChecked(m_header->IsColumnVisible(column));
        // A fixed column and the sort column are listed for completeness but cannot be switched
        // off; OnHeaderCommand applies the same rule.
        if (!m_header->IsColumnHideable(column) || column == m_sortColumn) {
            action->setChecked(true);
            action->setEnabled(false);
        }
    }
    return menu;
}

void CSortedListCtrl::OnHeaderMenu(const QPoint& pos)
{
    if (!m_menuEnabled)
        return;
    std::unique_ptr<QMenu> menu(BuildHeaderMenu(this));
    // exec waits for the choice. The action belongs to the menu, so its number is read before the
    // menu is destroyed on return.
    QAction* chosen = menu->exec(m_header->mapToGlobal(pos));
    if (chosen)
        OnHeaderCommand(chosen->data().toInt());
}

// Carries out a menu choice. A reset is only announced, leaving the work to the owner; the
// commands that change columns end with ColumnLayoutChanged.
void CSortedListCtrl::OnHeaderCommand(int command)
{
    const int count = GetColumnCount();
    if (command == kCmdReset) {
        emit ResetLayout();
        return;
    }
    auto changeable = [&](int column) { return m_header->IsColumnHideable(column) && column != m_sortColumn; };
    // Holds back repainting while several columns change. Every way out from here must switch
    // updates on again, or the list would stop drawing.
    setUpdatesEnabled(false);
    if (command == kCmdShowAll) {
        for (int column = 0; column < count; ++column)
            m_header->SetColumnVisible(column, true);
    } else if (command == kCmdInvert) {
        // Noted before the loop. If everything was visible, inverting hides every changeable
        // column, so column 0 is shown again: with 4 hideable columns sorted by column 2, columns
        // 0 and 2 remain.
        const bool allVisible = m_header->GetVisibleCount() == count;
        for (int column = 0; column < count; ++column) {
            if (changeable(column))
                m_header->SetColumnVisible(column, !m_header->IsColumnVisible(column));
        }
        if (allVisible)
            m_header->SetColumnVisible(0, true);
    } else if (command >= kCmdColumn && command < kCmdColumn + count) {
        const int column = command - kCmdColumn;
        if (changeable(column))
            m_header->SetColumnVisible(column, !m_header->IsColumnVisible(column));
    } else {
        setUpdatesEnabled(true);
        return;
    }
    setUpdatesEnabled(true);
    emit ColumnLayoutChanged();
}

// ---------------------------------------------------------------------------
// Rows, cells and editing.

void CSortedListCtrl::DeselectAll()
{
    selectionModel()->clearSelection();
}

// Returns the row at a viewport position, or -1 for both row and column when no cell is there. The
// column pointer may be null.
int CSortedListCtrl::SubItemHitTest(const QPoint& point, int* column) const
{
    QModelIndex index = indexAt(point);
    if (column)
        *column = index.isValid() ? index.column() : -1;
    return index.isValid() ? index.row() : -1;
}

int CSortedListCtrl::GetCountPerPage() const
{
    // Rows are uniform in height, so the first one stands for all; an empty list uses the font
    // height. A viewport of 205 pixels with rows of 20 gives 10 whole rows, and the result is at
    // least 1.
    int height = m_model->rowCount() > 0 ? rowHeight(m_model->index(0, 0)) : fontMetrics().height();
    return std::max(1, viewport()->height() / std::max(1, height));
}

void CSortedListCtrl::SetRowImage(int row, int image)
{
    m_model->SetRowImage(row, image);
}

void CSortedListCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::RightButton && index.isValid()) {
        // The base class goes first, so the selection already reflects the click when the owner
        // receives the signal. The position is in viewport coordinates.
        QTreeView::mousePressEvent(event);
        emit RowRightClicked(index.row(), index.column(), event->position().toPoint());
        return;
    }
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid())
        emit BeginLabelEdit(index.row(), index.column());
}

// Asks the edit hook which cell to edit next and opens an editor there. The hook gets row and
// column by reference and may change them; false ends editing and returns the focus to the list.
// Returns nullptr whenever no editor is opened.
NewGui_ListEdit* CSortedListCtrl::OnEditKey(int row, int column, int direction)
{
    bool go = false;
    if (m_editHook && m_hookObject && CRovDlgListInterface::IsLive(m_hookObject)) {
        try {
            go = (m_hookObject->*m_editHook)(row, column, direction);
        } catch (const RovGUIException&) {
            return nullptr;
        }
    }
    if (!go) {
        setFocus();
        return nullptr;
    }
    // Checked after the hook, as it may have moved the cell out of range.
    if (row < 0 || row >= m_model->rowCount() || column < 0 || column >= GetColumnCount())
        return nullptr;
    const QModelIndex index = m_model->index(row, column);
    scrollTo(index);
    // Hidden columns report 0, so this also keeps an editor from opening in them.
    if (GetColumnWidth(column) < 5)
        return nullptr;
    // Bring the cell's left edge into view when it lies outside.
    QRect cell = visualRect(index);
    if (cell.left() < 0 || cell.left() >= viewport()->width()) {
        // Adding the cell's offset works because horizontal scrolling is per pixel: a left edge at
        // -30 scrolls back by 30. The rectangle has to be read again afterwards.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left());
        cell = visualRect(index);
    }
    const int left = cell.left() + 4;
    // Clipped to the visible area: a cell at 100 in a column 80 wide and a viewport of 150 gives
    // left 104 and right min(181, 150) = 150, so the editor is 46 wide.
    const int right = std::min(left + m_header->sectionSize(column) - 3, viewport()->width());
    m_editText = m_model->GetItemText(row, column);
    auto* editor = new NewGui_ListEdit(this, row, column, m_editText);
    editor->setAlignment(m_model->GetColumnAlignment(column) | Qt::AlignVCenter);
    editor->setGeometry(left, cell.top(), std::max(0, right - left), cell.height());
    editor->show();
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    return editor;
}

// Reports the finished edit; the text is empty when cancelled and is not written to the model
// here.
void CSortedListCtrl::EndEdit(NewGui_ListEdit* editor, bool cancelled)
{
    ListEditResult result{editor->Row(), editor->Column(), cancelled, cancelled ? QString() : editor->text(), -1};
    // The receiver gets a pointer to a local, so it must be connected directly and not keep it. It
    // may fill in image, where -1 means the row's image stays.
    emit EndLabelEdit(&result);
    if (result.image != -1)
        SetRowImage(result.row, result.image);
}
