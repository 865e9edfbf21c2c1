// Paging of a server list: which rows a fetch asks for, how many pages the
// total makes and the label under the list. The server slices the pages.
#pragma once

#include <QString>

namespace lists {

class ListPaging {
public:
    static constexpr int kUnknownTotal = -1;
    static constexpr int kUnpagedCount = 100;

    explicit ListPaging(bool paged = true) : m_bPaged(paged) {}

    // Rows per page for a list that can show visibleRows rows.
    static int PageSizeFor(int visibleRows);

    bool IsPaged() const { return m_bPaged; }
    int PageSize() const { return m_nPageSize; }
    void SetVisibleRows(int visibleRows) { m_nPageSize = PageSizeFor(visibleRows); }

    // The inputs of a fetch: objects before the page and rows asked for.
    int FirstRow(int page) const { return m_bPaged ? (page - 1) * m_nPageSize : 0; }
    int RowCount() const { return m_bPaged ? m_nPageSize : kUnpagedCount; }

    // A new search: the total is unknown until the next page arrives.
    void NewSearch() { m_nTotal = kUnknownTotal; }
    // A page arrived: the first answer after a new search sets the total.
    void PageArrived(int page, int rows, int total);
    // A fetch failed.
    void PageFailed();
    // The server refused the page: the label tells why, not that nothing matched.
    void PageRefused(const QString& why);

    int Total() const { return m_nTotal; }
    // Pages the total makes, at least 1.
    int PageCount() const;
    // The label under a paged list after the last fetch.
    const QString& PageLabel() const { return m_label; }

private:
    bool m_bPaged;
    int m_nPageSize = 5;
    int m_nTotal = kUnknownTotal;
    QString m_label;
};

} // namespace lists
