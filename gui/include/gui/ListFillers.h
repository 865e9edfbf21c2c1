// Fillers of combo boxes, list boxes, tab bars, report lists and trees from
// the server's list texts and from string-table numbers. A combo box, list
// box or tab keeps the record's identifier as its item data (Qt::UserRole);
// a report list is a QTreeWidget without root decoration.
#pragma once

#include "core/ListText.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <span>

class QComboBox;
class QListWidget;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

// The role of a report row that holds the object's status value (rows
// filled with the status flag); the identifier is at Qt::UserRole.
inline constexpr int kRowStatusRole = 0x0100 + 1;

// Empties the combo box and adds the name of every record ("(ID:%s) %s" with
// the identifier field as received when showIds is set); selects the last
// item whose identifier is selectId (-1: none). Returns the expected count
// minus the items added; a malformed text never gives 0.
int FillComboList(QComboBox* combo, QStringView text, int expectedCount, bool showIds, int32_t selectId);
// Adds the records whose identifier the map (may be null) does not hold yet
// and stores them in it; empties the list first only with emptyFirst.
int FillListBoxList(QListWidget* list, QStringView text, int expectedCount, IdNameMap* map, bool emptyFirst);
// Replaces the tabs with one tab per record.
int FillTabsFromList(QTabBar* tabs, QStringView text, int expectedCount);
// Empties the combo box and adds every U+001F-separated field of the one
// record, empty fields included; returns the number added.
int FillComboFields(QComboBox* combo, QStringView text);
// Lines "identifier:text" separated by line feeds; a line without a colon
// is skipped. Selects as FillComboList.
int FillComboIdText(QComboBox* combo, QStringView text, int expectedCount, int32_t selectId);

// Replaces the columns with one per title and sizes them to their contents.
bool SetListColumns(const QStringList& titles, QTreeWidget* list);
// The same with the string-table texts of the numbers.
bool SetListColumnsById(std::span<const uint32_t> textIds, QTreeWidget* list);
// Applies the U+001F-separated titles to the columns: changed titles are
// set, further ones appended, surplus columns removed. lastIndex is the
// number of titles minus 1; changed tells whether a column changed.
bool SetListHeader(QStringView header, int& lastIndex, QTreeWidget* list, bool& changed);
// Empties the list and fills one row per record; with the header flag the
// first record holds the titles, with the status flag the first field of a
// row is the object's status (kept at kRowStatusRole, not shown). False for a
// missing header, a row with more fields than columns or too few, and when
// the expected count is not the rows added plus one.
bool FillListFromText(QStringView text, int expectedCount, QTreeWidget* list, bool header, bool status);

// The display text of an enumeration record (value U+001F number) and its number.
QString ParseEnumRecord(QStringView record, int32_t& number);
// Empties the combo box and adds every enumeration record; returns count.
int FillComboFromEnumList(QComboBox* combo, QStringView text, int count);

// Replaces the tree's items with the indented lines of the text: four
// leading blanks per level, colons at either end dropped.
bool FillTreeFromText(QTreeWidget* tree, QStringView text);
// The parent item for an item of the level: the first top-level item, then
// the last child of each level below it; null below level 1.
QTreeWidgetItem* GetTreeItemAtLevel(QTreeWidget* tree, int level);
