// A report list of records with its Remove, Up and Down buttons: the list
// owns its records by value (the rows show them), so a record has exactly
// one owner whatever the dialog does before it closes.
#pragma once

#include "gui/SortedListCtrl.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace editors {

// The layout of a dialog's list: no sorting, dragging or header menu; the
// saved layout under key, or the titles afresh.
void SetUpRecordList(CSortedListCtrl& list, const QString& key, const QStringList& titles);

template <class T>
class RecordList {
public:
    using Cells = std::function<QStringList(const T&)>;

    RecordList(CSortedListCtrl* list, QAbstractButton* remove, QAbstractButton* up, QAbstractButton* down, Cells cells)
        : m_list(list), m_remove(remove), m_up(up), m_down(down), m_cells(std::move(cells))
    {
    }

    // Wires the buttons and the row clicks; onOpen gets the row and column
    // of a double click.
    void Connect(QObject* context, std::function<void(int, int)> onOpen = {})
    {
        QObject::connect(m_list, &QAbstractItemView::clicked, context, [this](const QModelIndex& i) { OnClick(i.row()); });
        if (onOpen)
            QObject::connect(m_list, &QAbstractItemView::doubleClicked, context,
                             [onOpen](const QModelIndex& i) { onOpen(i.row(), i.column()); });
        if (m_remove)
            QObject::connect(m_remove, &QAbstractButton::clicked, context, [this] { Remove(); });
        if (m_up)
            QObject::connect(m_up, &QAbstractButton::clicked, context, [this] { Move(-1); });
        if (m_down)
            QObject::connect(m_down, &QAbstractButton::clicked, context, [this] { Move(1); });
    }

    std::vector<T>& Items() { return m_items; }
    const std::vector<T>& Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }

    void SetItems(std::vector<T> items)
    {
        m_items = std::move(items);
        Refill();
    }
    void Refill()
    {
        m_list->Model()->DeleteAllItems();
        for (int row = 0; row < Count(); ++row)
            WriteRow(row, true);
    }
    void Append(T item)
    {
        m_items.push_back(std::move(item));
        WriteRow(Count() - 1, true);
    }
    // Rewrites the cells of the row from its record.
    void Update(int row)
    {
        if (row >= 0 && row < Count())
            WriteRow(row, false);
    }

    // The first selected row, -1 when none.
    int Selected() const
    {
        const auto rows = m_list->selectionModel()->selectedRows();
        int first = -1;
        for (const QModelIndex& i : rows)
            if (first < 0 || i.row() < first)
                first = i.row();
        if (first < 0 && m_list->currentIndex().isValid() && m_list->selectionModel()->isSelected(m_list->currentIndex()))
            first = m_list->currentIndex().row();
        return first;
    }
    void Select(int row)
    {
        const QModelIndex index = m_list->Model()->index(row, 0);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_list->scrollTo(index);
        m_list->setFocus();
    }

    // The button states for a click on row (-1: no row): Remove, Up and Down.
    void OnClick(int row)
    {
        if (row < 0) {
            SetEnabled(m_remove, false);
            SetEnabled(m_up, false);
            SetEnabled(m_down, false);
            return;
        }
        SetEnabled(m_remove, true);
        SetEnabled(m_up, row != 0);
        SetEnabled(m_down, row != Count() - 1);
    }
    void SetMoveButtons(bool enabled)
    {
        SetEnabled(m_up, enabled);
        SetEnabled(m_down, enabled);
    }
    void DisableButtons() { OnClick(-1); }

    void Remove()
    {
        const int row = Selected();
        if (row < 0)
            return;
        m_items.erase(m_items.begin() + row);
        Refill();
    }
    // Moves the selected row by step (-1 up, 1 down) within the list.
    void Move(int step)
    {
        const int row = Selected();
        const int to = row + step;
        if (row < 0 || to < 0 || to >= Count())
            return;
        std::swap(m_items[size_t(row)], m_items[size_t(to)]);
        WriteRow(row, false);
        WriteRow(to, false);
        Select(to);
        OnClick(to);
    }

private:
    static void SetEnabled(QAbstractButton* button, bool on)
    {
        if (button)
            button->setEnabled(on);
    }
    void WriteRow(int row, bool insert)
    {
        const QStringList cells = m_cells(m_items[size_t(row)]);
        CSortedListModel* model = m_list->Model();
        if (insert)
            model->InsertItem(row, cells.value(0));
        for (int c = 0; c < cells.size(); ++c)
            model->SetItemText(row, c, cells[c]);
    }

    CSortedListCtrl* m_list;
    QAbstractButton* m_remove;
    QAbstractButton* m_up;
    QAbstractButton* m_down;
    Cells m_cells;
    std::vector<T> m_items;
};

} // namespace editors
