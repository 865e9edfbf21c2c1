/*
 * Holds a flat table of text rows for Qt item views, with optional check boxes in the first column
 * and a sort that physically reorders the rows. Views read through data and headerData, while
 * calling code uses the methods that take plain row and column numbers. A row's cell list may be
 * shorter than the column list, and a cell that is not there reads as empty text. Changes to the
 * table's shape sit between Qt's matching begin and end calls, because views and persistent
 * indexes rely on those notifications.
 */
#include "gui/SortedListCtrl.h"

#include <algorithm>
#include <numeric>

int CSortedListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CSortedListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CSortedListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return index.column() < row.cells.size() ? row.cells[index.column()] : QString();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].align | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (m_checkBoxes && index.column() == 0)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool CSortedListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (role == Qt::CheckStateRole && m_checkBoxes && index.column() == 0) {
        // Only Qt::Checked (2) counts as checked, so a partially checked value (1) is stored as
        // unchecked.
        m_rows[index.row()].checked = value.toInt() == Qt::Checked;
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role == Qt::EditRole)
        return SetItemText(index.row(), index.column(), value.toString());
    return false;
}

Qt::ItemFlags CSortedListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Qt::ItemIsEditable is not set, so views open no editor on a cell, although setData still
    // accepts Qt::EditRole from code.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (m_checkBoxes && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant CSortedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns[section].title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns[section].align | Qt::AlignVCenter);
    return {};
}

int CSortedListModel::InsertColumn(int index, const QString& title, Qt::Alignment align)
{
    index = std::clamp(index, 0, columnCount());
    beginInsertColumns({}, index, index);
    // Only the horizontal part of the alignment is kept, because data and headerData add
    // Qt::AlignVCenter themselves and a second vertical flag would conflict with it.
    m_columns.insert(m_columns.begin() + index, Column{title, align & Qt::AlignHorizontal_Mask});
    for (Row& row : m_rows) {
        // Cells at and after the new column must shift to stay under their titles: {a, b} with an
        // insert at 1 becomes {a, "", b}. An insert at 2 leaves the list alone, since the absent
        // cell already reads as empty.
        if (index < row.cells.size())
            row.cells.insert(index, QString());
    }
    endInsertColumns();
    return index;
}

void CSortedListModel::DeleteAllColumns()
{
    // With no columns the range passed below would be 0 to -1, which Qt does not accept. Rows
    // survive this call with their check state and image, but lose their texts.
    if (m_columns.empty())
        return;
    beginRemoveColumns({}, 0, columnCount() - 1);
    m_columns.clear();
    for (Row& row : m_rows)
        row.cells.clear();
    endRemoveColumns();
}

QString CSortedListModel::GetColumnTitle(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[column].title : QString();
}

Qt::Alignment CSortedListModel::GetColumnAlignment(int column) const
{
    return column >= 0 && column < columnCount() ? m_columns[column].align : Qt::AlignLeft;
}

int CSortedListModel::InsertItem(int row, const QString& text)
{
    // Out-of-range positions are clamped: with 3 rows, -1 inserts at 0 and 9 appends at 3. Callers
    // should use the returned row, not the one they asked for.
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    m_rows.insert(m_rows.begin() + row, Row{QStringList{text}});
    endInsertRows();
    return row;
}

void CSortedListModel::SetRows(std::vector<QStringList> rows)
{
    // A reset makes views drop their selection and persistent indexes. Check states and images of
    // the old rows are not carried over.
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (QStringList& cells : rows)
        m_rows.push_back(Row{std::move(cells)});
    endResetModel();
}

void CSortedListModel::DeleteAllItems()
{
    if (m_rows.empty())
        return;
    beginRemoveRows({}, 0, rowCount() - 1);
    m_rows.clear();
    endRemoveRows();
}

QString CSortedListModel::GetItemText(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const QStringList& cells = m_rows[row].cells;
    return column < cells.size() ? cells[column] : QString();
}

bool CSortedListModel::SetItemText(int row, int column, const QString& text)
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    QStringList& cells = m_rows[row].cells;
    // Pads a short row up to the requested column: writing column 3 of a row with one cell appends
    // three empty cells first.
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
    emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole, Qt::EditRole});
    return true;
}

int CSortedListModel::GetRowImage(int row) const
{
    return row >= 0 && row < rowCount() ? m_rows[row].image : -1;
}

void CSortedListModel::SetRowImage(int row, int image)
{
    // An image of -1 means no change here, whereas GetRowImage returns -1 for a row that is out of
    // range.
    if (row < 0 || row >= rowCount() || image == -1)
        return;
    m_rows[row].image = image;
    emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

void CSortedListModel::SetCheckBoxes(bool on)
{
    if (on == m_checkBoxes)
        return;
    // The stored check states are left alone, so they reappear when the boxes are switched on
    // again.
    m_checkBoxes = on;
    if (!m_rows.empty() && !m_columns.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

bool CSortedListModel::GetCheck(int row) const
{
    return row >= 0 && row < rowCount() && m_rows[row].checked;
}

void CSortedListModel::SetCheck(int row, bool checked)
{
    // Going through setData means nothing is stored while check boxes are off, or when the row is
    // out of range and index() yields an invalid index.
    setData(index(row, 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void CSortedListModel::SortByColumn(int column, bool ascending)
{
    if (column < 0 || column >= columnCount() || m_rows.size() < 2)
        return;
    // This must come before any row moves, because views may save their state as persistent
    // indexes in response. That is also why the persistent list is fetched later.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Case-folded keys once, so each comparison is a plain one.
    std::vector<QString> keys(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const QStringList& cells = m_rows[r].cells;
        if (column < cells.size())
            keys[r] = cells[column].toCaseFolded();
    }
    // Descending order swaps the operands instead of reversing the result, so rows with equal keys
    // keep their relative order in both directions. Keys compare as text, so "10" sorts before
    // "2", and rows lacking the cell have an empty key that comes first when ascending.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRow(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(m_rows[order[i]]));
        // order maps new position to old row, and newRow is its inverse. Cells c, a, b sorted
        // ascending give order {1, 2, 0} and newRow {2, 0, 1}.
        newRow[order[i]] = static_cast<int>(i);
    }
    m_rows = std::move(sorted);
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent)
        moved.append(index(newRow[old.row()], old.column()));
    // Repoints selections and other persistent indexes at the same row contents in their new
    // places; without it they would stay on the old row numbers.
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
