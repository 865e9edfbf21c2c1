/*
 * Checks the fillers against real widgets and the loaded global tables. Each test refills the same
 * widget, so leftovers from an earlier fill would show up as a wrong count or selection.
 */
#include "vocabulary_ui/Fillers.h"

#include "vocabulary/IsoTables.h"
#include "vocabulary/Tables.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

using namespace vocabulary;
using namespace vocabulary_ui;

namespace {

class Fillers : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, because the tests read global tables that must
    // already be loaded.
    static void SetUpTestSuite() { LoadTypeTables(); }
};

TEST_F(Fillers, ComboInFillOrderWithIdentifiers)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("stale"));
    const Items items = g_RovX509Charset.GetItems();
    ASSERT_FALSE(items.empty());
    // Selecting the last entry tells a real lookup from Qt's default of index 0, provided the
    // table has more than one entry.
    ASSERT_TRUE(FillCombo(combo, g_RovX509Charset, items.back().id));
    QAbstractItemModelTester tester(combo.model());
    ASSERT_EQ(combo.count(), int(items.size()));
    for (int i = 0; i < combo.count(); ++i) {
        EXPECT_EQ(combo.itemText(i), items[size_t(i)].name);
        EXPECT_EQ(combo.itemData(i).toInt(), items[size_t(i)].id);
    }
    EXPECT_EQ(combo.currentIndex(), combo.count() - 1);
    EXPECT_EQ(SelectedId(combo), items.back().id);

    // An identifier the table is expected not to hold: the fill still returns true, but nothing is
    // selected.
    ASSERT_TRUE(FillCombo(combo, g_RovX509Charset, -12345));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(SelectedId(combo), -1);
    ASSERT_TRUE(FillCombo(combo, g_RovX509Charset));
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(Fillers, ListsOfEntriesAndOfTags)
{
    QListWidget list;
    ASSERT_TRUE(FillList(list, g_RovIsoCountry));
    ASSERT_EQ(list.count(), g_RovIsoCountry.GetCount());
    EXPECT_EQ(list.item(0)->data(Qt::UserRole).toInt(), g_RovIsoCountry.GetItems().front().id);
    // The country rows are still in the list here, so a count of 2 also proves that they were
    // cleared.
    ASSERT_TRUE(FillTagList(list, {QStringLiteral("$(subject/commonName)"), QStringLiteral("$(subjectAltName/rfc822Name)")}));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("$(subjectAltName/rfc822Name)"));
}

} // namespace
