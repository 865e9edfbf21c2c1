/*
 * Loads vocabulary tables and tag lists into Qt combo boxes and list widgets, replacing whatever
 * the widget held. An entry's name becomes the visible text and its identifier travels with the
 * row as Qt::UserRole data, so a choice can be read back without consulting the table. Tags carry
 * no identifier and are added as text alone.
 */
#include "vocabulary_ui/Fillers.h"

#include <QComboBox>
#include <QListWidget>

namespace vocabulary_ui {

namespace {

void AddItems(QComboBox& combo, const vocabulary::Items& items)
{
    combo.clear();
    for (const vocabulary::Item& item : items)
        combo.addItem(item.name, item.id);
}

} // namespace

bool FillCombo(QComboBox& combo, const vocabulary::VocabTable& table, int32_t selectId)
{
    const vocabulary::Selection selection = table.GetSelection(selectId);
    AddItems(combo, selection.items);
    // The index counts positions in selection.items, so it fits only while the combo holds exactly
    // those items in that order.
    combo.setCurrentIndex(selection.selected);
    return true;
}

bool FillCombo(QComboBox& combo, const vocabulary::VocabTable& table)
{
    AddItems(combo, table.GetItems());
    // Qt makes the first item added to an empty combo current, so the selection has to be cleared
    // after filling, not before.
    combo.setCurrentIndex(-1);
    return true;
}

bool FillList(QListWidget& list, const vocabulary::VocabTable& table)
{
    list.clear();
    for (const vocabulary::Item& item : table.GetItems()) {
        // Passing the list as parent both appends the row and hands over its ownership; a further
        // addItem would be redundant.
        auto* row = new QListWidgetItem(item.name, &list);
        row->setData(Qt::UserRole, item.id);
    }
    return true;
}

int32_t SelectedId(const QComboBox& combo)
{
    // Without this test an empty selection would give an invalid QVariant, which toInt turns into
    // 0, a number that could pass for an identifier.
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

bool FillTagList(QListWidget& list, const std::vector<QString>& tags)
{
    list.clear();
    for (const QString& tag : tags)
        list.addItem(tag);
    return true;
}

} // namespace vocabulary_ui
