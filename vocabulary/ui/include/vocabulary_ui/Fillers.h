// Combo and list boxes filled from the vocabulary tables: one item per entry
// in fill order, the entry's identifier as the item data (Qt::UserRole).
#pragma once

#include "vocabulary/VocabTable.h"

#include <QString>

#include <vector>

class QComboBox;
class QListWidget;

namespace vocabulary_ui {

// Empties the combo and adds the table's entries; the entry of selectId is
// selected (nothing when no entry has it). True.
bool FillCombo(QComboBox& combo, const vocabulary::VocabTable& table, int32_t selectId);
// The same without a selection.
bool FillCombo(QComboBox& combo, const vocabulary::VocabTable& table);
bool FillList(QListWidget& list, const vocabulary::VocabTable& table);
// The identifier of the combo's current item; -1 when none is selected.
int32_t SelectedId(const QComboBox& combo);
// Empties the list and adds the texts in order (the placeholder tags of a profile).
bool FillTagList(QListWidget& list, const std::vector<QString>& tags);

} // namespace vocabulary_ui
