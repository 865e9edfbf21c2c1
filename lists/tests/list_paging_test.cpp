/*
 * Checks the paging arithmetic without a server or a window: page size from the visible rows,
 * first row, page count and the label. The tests play the caller's part, setting the visible rows,
 * starting a search and then reporting pages as arrived or failed.
 */
#include "lists/ListPaging.h"

#include <gtest/gtest.h>

using lists::ListPaging;

TEST(ListPaging, PageSizeFollowsTheVisibleRows)
{
    // The size is one less than the visible rows and at least 5. A result of 2000 still passes,
    // but anything above it drops to 1999, so 2001 rows give 2000 and 2002 give 1999.
    const std::pair<int, int> cases[] = {{0, 5}, {3, 5}, {6, 5}, {7, 6}, {21, 20},
                                         {2000, 1999}, {2001, 2000}, {2002, 1999}, {2500, 1999}};
    for (auto [rows, size] : cases)
        EXPECT_EQ(ListPaging::PageSizeFor(rows), size) << rows;
}

TEST(ListPaging, PagesOfATotal)
{
    struct Case {
        int total;
        int page;
        int rows;
        int pages;
        const char* label;
    };
    // With 20 rows a page, page 3 starts at row 40, labelled 41. A total of 40 fills exactly 2
    // pages, and a total of 0 still counts as one.
    const Case cases[] = {
        {45, 3, 5, 3, "Elementy od 41 do 45 z 45"},
        {45, 1, 20, 3, "Elementy od 1 do 20 z 45"},
        {40, 2, 20, 2, "Elementy od 21 do 40 z 40"},
        {1, 1, 1, 1, "Elementy od 1 do 1 z 1"},
        {0, 1, 0, 1, "Brak elementów spełniających kryterium wyboru dla danego zakresu"},
    };
    for (const Case& c : cases) {
        ListPaging paging;
        paging.SetVisibleRows(21);
        paging.NewSearch();
        EXPECT_EQ(paging.FirstRow(c.page), (c.page - 1) * 20);
        EXPECT_EQ(paging.RowCount(), 20);
        paging.PageArrived(c.page, c.rows, c.total);
        EXPECT_EQ(paging.Total(), c.total);
        EXPECT_EQ(paging.PageCount(), c.pages) << c.total;
        EXPECT_EQ(paging.PageLabel(), QString::fromUtf8(c.label));
    }
}

TEST(ListPaging, TotalIsKeptUntilTheNextSearch)
{
    ListPaging paging;
    paging.SetVisibleRows(21);
    paging.NewSearch();
    paging.PageArrived(1, 20, 45);
    paging.PageArrived(3, 5, 47); // the server's count moved; the view keeps its own
    EXPECT_EQ(paging.PageLabel(), QStringLiteral("Elementy od 41 do 45 z 45"));
    paging.PageFailed();
    EXPECT_EQ(paging.PageLabel(), QString::fromUtf8("Brak elementów spełniających kryterium wyboru dla danego zakresu"));
    paging.NewSearch();
    paging.PageArrived(1, 20, 47);
    EXPECT_EQ(paging.Total(), 47);
}

TEST(ListPaging, UnpagedViewAsksForTheFirstHundred)
{
    // Without paging, the page number and the visible rows do not matter, and the label stays
    // empty even with a total of 300.
    ListPaging paging(false);
    paging.SetVisibleRows(50);
    EXPECT_EQ(paging.FirstRow(4), 0);
    EXPECT_EQ(paging.RowCount(), 100);
    paging.PageArrived(-1, 100, 300);
    EXPECT_TRUE(paging.PageLabel().isEmpty());
}
