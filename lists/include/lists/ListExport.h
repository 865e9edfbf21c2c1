// The export of what a search found: a page, or every page, written as
// tab-separated lines under a short header, in UTF-16 little-endian with LF
// line ends.
#pragma once

#include "lists/ListSource.h"

#include <QIODevice>
#include <QString>

#include <functional>

namespace lists {

struct ExportLayout {
    bool paged = true;
    int pageSize = 20;      // rows per page
    int visibleColumns = 0; // columns shown in the list
    bool idShown = false;   // column 0 was shown (and sent first) when the page was asked for
};

// The number of pages of a total: total / size rounded up (unsigned, as the
// header counts it).
uint32_t ExportPageCount(int total, int pageSize);

class CListExportWriter {
public:
    CListExportWriter(QIODevice& out, const ExportLayout& layout) : m_out(out), m_layout(layout) {}

    // Writes the header when asked, the page line on a paged list and the
    // rows of the page; false when it stopped at a malformed or missing
    // record (an error line is written then).
    bool WriteExportRow(QStringView text, int rows, int total, int viewTotal, bool header, int page);

private:
    void Write(QStringView text);

    QIODevice& m_out;
    ExportLayout m_layout;
};

// Fetches one page: false when the server gave none.
using PageFetch = std::function<bool(int page, ListPage& out)>;
// Told after each page: the next page and the number of pages.
using ExportProgress = std::function<void(int next, int pages)>;

// Every page from 1 on, each written once. Stops at the first fetch that
// fails, at a page without rows and after the last page of the total, so a
// server that keeps answering past the end cannot make it loop. The number
// of pages written.
int ExportAllPages(QIODevice& out, const ExportLayout& layout, int viewTotal, const PageFetch& fetch,
                   const ExportProgress& progress = {});

// Page 0 of an unpaged list, once.
bool ExportUnpaged(QIODevice& out, const ExportLayout& layout, int viewTotal, const PageFetch& fetch);

} // namespace lists
