// The window side of a subscriber's attribute values: the editor grid of a
// subscriber dialog and the two-column value list.
#pragma once

#include "remote/CliAttrValueBase.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class CPropertyGridModel;
class ICustomItem;
class QTreeWidget;

// Adds a section and one item per attribute that has a value, in position
// order, each holding its attribute (the item's value object). Items are
// read-only in a read-only grid and for attributes of the uniqueness
// pattern. The picture and file items, which the grid does not own, go to
// custom. The item ids go to items; returns the number of items added.
int BuildAttrGrid(const CliAttrValueBase& values, CPropertyGridModel& grid, std::vector<int32_t>& items,
                  std::vector<std::unique_ptr<ICustomItem>>& custom, bool readOnly,
                  const QString& section = QStringLiteral("AllItems"));

// Appends one row per value in position order: the label and the value text;
// a picture gives "rozmiar: %d" or "brak", a file no row.
void FillValueList(const CliAttrValueBase& values, QTreeWidget* list);

// The choices of a list attribute: the dictionary's first character
// separates the options after it; empty options are skipped.
QStringList DictionaryChoices(const QString& dictionary);
