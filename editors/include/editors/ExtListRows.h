// The rows of a list editor: each row holds one item, which the rows own
// while the dialog is open; Add, Remove, Up and Down act on the first
// selected row and the buttons follow the selection.
#pragma once

#include "gui/SortedListCtrl.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace editors {

template <class Item>
class ExtListRows {
public:
    using TextsOf = std::function<QStringList(const Item&)>;

    // buttons: add, remove, up, down.
    void Attach(QObject* owner, CSortedListCtrl* list, std::array<QPushButton*, 4> buttons, TextsOf texts)
    {
        m_list = list;
        m_buttons = buttons;
        m_texts = std::move(texts);
        QObject::connect(buttons[0], &QPushButton::clicked, owner, [this] {
            if (onAdd)
                onAdd();
        });
        QObject::connect(buttons[1], &QPushButton::clicked, owner, [this] { RemoveSelected(); });
        QObject::connect(buttons[2], &QPushButton::clicked, owner, [this] { Move(-1); });
        QObject::connect(buttons[3], &QPushButton::clicked, owner, [this] { Move(1); });
        QObject::connect(list, &QAbstractItemView::doubleClicked, owner, [this](const QModelIndex& index) {
            if (index.isValid() && onEdit && size_t(index.row()) < m_items.size())
                onEdit(index.row());
        });
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, owner,
                         [this] { UpdateButtons(); });
    }

    // Sorting, column dragging and the column menu off; the saved layout
    // under the key or the columns anew.
    void SetUp(const QString& registryKey, const QStringList& titles)
    {
        m_list->EnableSort(false);
        m_list->EnableColumnDrag(false);
        m_list->EnableContextMenu(false);
        m_list->SetFullRowSelect(true);
        m_list->SetGridLines(true);
        m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        m_list->SetRegistryKey(registryKey);
        if (!m_list->LoadState(titles)) {
            m_list->DeleteAllColumns();
            for (int i = 0; i < titles.size(); ++i)
                m_list->InsertColumn(i, titles[i], Qt::AlignLeft, 160);
        }
    }

    // The working items move into the rows.
    void Fill(std::vector<Item>& working)
    {
        m_items = std::move(working);
        working.clear();
        Show(-1);
    }
    // The rows' items move back, in row order.
    void Gather(std::vector<Item>& working)
    {
        working = std::move(m_items);
        m_items.clear();
        Show(-1);
    }
    void Append(Item item)
    {
        m_items.push_back(std::move(item));
        Show(-1);
    }
    // The row's texts anew after its item changed.
    void Refresh(int row) { Show(row); }

    int FirstSelected() const
    {
        int first = -1;
        for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
            if (first < 0 || index.row() < first)
                first = index.row();
        return first;
    }
    void RemoveSelected()
    {
        const int row = FirstSelected();
        if (row < 0 || size_t(row) >= m_items.size())
            return;
        m_items.erase(m_items.begin() + row);
        Show(-1);
        if (onChanged)
            onChanged();
    }
    void Move(int delta)
    {
        const int row = FirstSelected();
        const int to = row + delta;
        if (row < 0 || to < 0 || size_t(to) >= m_items.size())
            return;
        std::swap(m_items[size_t(row)], m_items[size_t(to)]);
        Show(to);
    }
    void UpdateButtons()
    {
        const int row = FirstSelected();
        m_buttons[1]->setEnabled(row >= 0);
        m_buttons[2]->setEnabled(row > 0);
        m_buttons[3]->setEnabled(row >= 0 && size_t(row) + 1 < m_items.size());
    }

    std::vector<Item>& Items() { return m_items; }
    CSortedListCtrl* List() const { return m_list; }

    std::function<void()> onAdd;
    std::function<void(int row)> onEdit;
    std::function<void()> onChanged;  // after a row went away

private:
    // All rows anew; select is the row to select and focus (-1 none).
    void Show(int select)
    {
        std::vector<QStringList> rows;
        rows.reserve(m_items.size());
        for (const Item& item : m_items)
            rows.push_back(m_texts(item));
        m_list->Model()->SetRows(std::move(rows));
        m_list->selectionModel()->clearSelection();
        if (select >= 0) {
            const QModelIndex index = m_list->Model()->index(select, 0);
            m_list->selectionModel()->setCurrentIndex(index,
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        UpdateButtons();
    }

    CSortedListCtrl* m_list = nullptr;
    std::array<QPushButton*, 4> m_buttons{};
    TextsOf m_texts;
    std::vector<Item> m_items;
};

}  // namespace editors
