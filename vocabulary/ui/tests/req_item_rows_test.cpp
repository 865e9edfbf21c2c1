// A request dialog's item list filled from the element-map templates.
#include "vocabulary_ui/ReqItemRows.h"

#include "vocabulary/Tables.h"

#include "core/StrReplacer.h"
#include "gui/SortedListCtrl.h"

#include <gtest/gtest.h>

using namespace vocabulary;
using namespace vocabulary_ui;
using namespace Qt::Literals::StringLiterals;

namespace {

CDlgRDN_DATA Rdn(const QString& name, const QString& charset)
{
    CDlgRDN_DATA r;
    r.label = name;
    r.attributeName = name;
    r.charset = charset;
    r.editable = 1;
    return r;
}

// Three rows get the same template but differ in charset and activity. Rows 0 and 1 are active, so
// both receive the name and the counter ends at 2; row 2 is inactive and keeps its old text.
TEST(ReqItemRows, TheListShowsTheFilledValuesAndTheirChecks)
{
    LoadTypeTables();
    CSortedListCtrl list;
    // Four columns are needed because kValueColumn is the zero-based index 3.
    for (const QString& title : {u"Element"_s, u"Typ"_s, u"Wymagany"_s, u"Wartość"_s})
        list.InsertColumn(list.GetColumnCount(), title);
    IdReqInterface req;
    for (int row = 0; row < 3; ++row) {
        list.Model()->InsertItem(row, u"element %1"_s.arg(row));
        // Seeds the value column so that an overwritten row can be told from an untouched one.
        list.Model()->SetItemText(row, CReqItemListRows::kValueColumn, u"stare"_s);
    }
    req.m_items.push_back({0, Rdn(u"commonName"_s, u"utf8"_s)});
    // The only active row with the printable charset: the name is still written, but its image
    // becomes 1 where the utf8 row gets 0.
    req.m_items.push_back({1, Rdn(u"serialNumber"_s, u"printable"_s)});
    req.m_items.push_back({2, Rdn(u"title"_s, u"utf8"_s)});
    req.m_activity = {1, 1, 0};
    req.m_templates = {u"$(ClientDisplayName)"_s, u"$(ClientDisplayName)"_s, u"$(ClientDisplayName)"_s};
    CStrReplacer subscriber;
    subscriber.Add(u"$(ClientDisplayName)"_s, u"Łucja Kowalczyk"_s);

    CReqItemListRows rows(list);
    int counter = 0;
    req.AddSubjectAltNames(subscriber, rows, counter);
    EXPECT_EQ(counter, 2);
    const CSortedListModel& model = *list.Model();
    EXPECT_EQ(model.GetItemText(0, 3), u"Łucja Kowalczyk"_s);
    EXPECT_EQ(model.GetItemText(1, 3), u"Łucja Kowalczyk"_s);
    EXPECT_EQ(model.GetItemText(2, 3), u"stare"_s);  // not filled from its template
    EXPECT_EQ(model.GetRowImage(0), 0);
    EXPECT_EQ(model.GetRowImage(1), 1);  // "Ł" is not printable
    // The inactive row reports -1, distinct from both check results.
    EXPECT_EQ(model.GetRowImage(2), -1);
}

} // namespace
