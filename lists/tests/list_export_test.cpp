/*
 * Runs the list export on pages built in memory and compares the text it leaves in a QBuffer. A
 * page is one string of records, given to CListExportWriter directly or handed to ExportAllPages
 * by a fetch callback that PagedServer answers. The output is decoded from UTF-16 before it is
 * compared, so the expected texts can be written as plain literals. PagedServer keeps the page
 * numbers it was asked for, which lets the paging test bound the requests as well as the rows.
 */
#include "lists/ListExport.h"
#include "lists/ListPageModel.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <map>

using namespace lists;

namespace {

// Pairs the bytes low byte first whatever the host's byte order; an odd last byte is dropped.
QString Utf16(const QByteArray& bytes)
{
    QString text;
    // The casts to uint8_t matter where char is signed: "ó" arrives as F3 00, and a sign-extended
    // F3 would give FFF3.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
    return text;
}

// Records id, status, then the cells; column 0 hidden.
QString Records(int first, int count, int cells)
{
    // Records(21, 2, 1) gives 21, 35, r21c0 and 22, 35, r22c0. Nothing follows the last record,
    // and a count of 0 gives an empty string.
    QStringList records;
    for (int id = first; id < first + count; ++id) {
        QStringList fields{QString::number(id), QStringLiteral("35")};
        for (int c = 0; c < cells; ++c)
            fields << QStringLiteral("r%1c%2").arg(id).arg(c);
        records << fields.join(kFieldSeparator);
    }
    return records.join(kRecordSeparator);
}

// A server of `total` objects in pages; past the last page it keeps
// answering success with no rows, as the demo gateway does.
struct PagedServer {
    int total = 45;
    int pageSize = 20;
    int cells = 3;
    bool fullPagesForever = false; // a broken server: every page is full
    std::vector<int> asked;
    bool Fetch(int page, ListPage& out)
    {
        asked.push_back(page);
        // Turns an export that never stops into a failed test rather than a hang; the refused
        // request is counted in asked too.
        if (asked.size() > 1000)
            return false; // the test's own guard
        // With 45 objects in pages of 20, page 3 starts after 40 and holds 5 rows, ids 41 to 45.
        // Page 4 would start after 60, and the clamp turns -15 into 0 rows.
        const int first = (page - 1) * pageSize;
        out.rows = fullPagesForever ? pageSize : std::clamp(total - first, 0, pageSize);
        out.total = total;
        out.text = Records(first + 1, out.rows, cells);
        return true;
    }
};

} // namespace

// Three rows of columns A, B and C with the identifier hidden: the header
// lines, the page line and the rows, the last without a line feed.
TEST(ListExport, OnePageIsWrittenAsTabSeparatedLines)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CListExportWriter writer(buffer, {.paged = true, .pageSize = 20, .visibleColumns = 3, .idShown = false});
    // The cells %s and %d must come out unchanged, which fails if cell text is ever used as a
    // format.
    const QString text = QStringList{u"7\x1F" "35\x1F" "a1\x1F" "b1\x1F" "c1"_qs, u"8\x1F" "35\x1F" "%s\x1F" "%d\x1F" "c2"_qs,
                                     u"9\x1F" "36\x1F" "a3\x1F" "b3\x1F" "c3"_qs}
                             .join(kRecordSeparator);
    EXPECT_TRUE(writer.WriteExportRow(text, 3, 3, -1, true, 1));
    EXPECT_EQ(Utf16(buffer.data()),
              QString::fromUtf8("View\nMaksymalnie stron 1, Wszystkich elementów 3, Bieżących elementów 3\n"
                                "Elementy od 1 do 3 z 3, Bieżąca strona 1\n"
                                "\ta1\tb1\tc1\n\t%s\t%d\tc2\n\ta3\tb3\tc3"));
    EXPECT_EQ(static_cast<uint8_t>(buffer.data()[0]), 'V'); // little-endian, no byte-order mark
}

TEST(ListExport, ABadRecordEndsThePageWithAnErrorLine)
{
    // The text holds the records and rows is how many the writer is told to expect. A shown
    // identifier counts among the visible columns but is not written: with 2 visible, the record
    // 1, 35, b gives one cell. With it hidden, 3 visible columns need three cells, so a and b
    // alone are an error. Rows written before the error stay.
    struct Case {
        QString text;
        int rows;
        bool idShown;
        const char* written;
    };
    const Case cases[] = {
        {u"1\x1F" "35\x1F" "a\x1F" "b"_qs, 1, false, "\ta\tb\nBłąd parsowania kolumn\n"},
        {u"1\x1F" "35\x1F" "b"_qs, 1, true, "\tb"},
        {u"1\x1F" "35\x1F" "a\x1F" "b\x1F" "c"_qs, 2, false, "\ta\tb\tc\nBłąd odczytu\n"},
    };
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CListExportWriter writer(buffer, {.paged = false, .pageSize = 20, .visibleColumns = c.idShown ? 2 : 3,
                                          .idShown = c.idShown});
        // Success is read off the expected text: the one case ending in a cell must return true,
        // the two ending in an error line false.
        EXPECT_EQ(writer.WriteExportRow(c.text, c.rows, 1, 1, false, 0), QString::fromUtf8(c.written).endsWith(u"\tb"));
        EXPECT_EQ(Utf16(buffer.data()), QString::fromUtf8(c.written));
    }
}

// Every page once, and the export stops: at the first page without rows,
// and after the last page of the total even when the server keeps giving
// full pages.
TEST(ListExport, AllPagesWritesEveryRowOnceAndStops)
{
    // An empty list still counts as one page written, because its header lines are.
    struct Case {
        int total;
        bool fullPagesForever;
        int pages;
    };
    for (const Case& c : {Case{45, false, 3}, Case{45, true, 3}, Case{40, false, 2}, Case{0, false, 1}}) {
        PagedServer server;
        server.total = c.total;
        server.fullPagesForever = c.fullPagesForever;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        std::vector<std::pair<int, int>> progress;
        const int written = ExportAllPages(
            buffer, {.paged = true, .pageSize = 20, .visibleColumns = 3, .idShown = false}, -1,
            [&](int page, ListPage& out) { return server.Fetch(page, out); },
            [&](int next, int pages) { progress.emplace_back(next, pages); });
        EXPECT_EQ(written, c.pages) << c.total;
        // One request beyond the last page is allowed, since a page without rows may be what ends
        // the export.
        EXPECT_LE(server.asked.size(), static_cast<size_t>(c.pages + 1)) << c.total;
        const QString out = Utf16(buffer.data());
        std::map<QString, int> seen;
        // A page's last row has no line feed, so the next page's line is joined to its last cell.
        // Counting by the first cell keeps that from mattering.
        for (QStringView line : QStringView(out).split(u'\n'))
            if (line.startsWith(u'\t'))
                ++seen[line.split(u'\t')[1].toString()];
        // With full pages forever the third page also has 20 rows, so 60 are expected though the
        // total says 45.
        EXPECT_EQ(static_cast<int>(seen.size()), c.fullPagesForever ? c.pages * 20 : c.total);
        for (const auto& [cell, count] : seen)
            EXPECT_EQ(count, 1) << cell.toStdString();
        EXPECT_EQ(out.count(QStringLiteral("View\n")), 1);
    }
    PagedServer server;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    std::vector<std::pair<int, int>> progress;
    ExportAllPages(buffer, {.paged = true, .pageSize = 20, .visibleColumns = 3}, 45,
                   [&](int page, ListPage& out) { return server.Fetch(page, out); },
                   [&](int next, int pages) { progress.emplace_back(next, pages); });
    // Progress comes after each page with the number of the next, so the last call names page 4 of
    // 3.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 3}, {3, 3}, {4, 3}}));
    EXPECT_TRUE(Utf16(buffer.data()).contains(QString::fromUtf8("\tr40c2Elementy od 41 do 45 z 45, Bieżąca strona 3\n")));
}

TEST(ListExport, AFailedFirstFetchWritesNothing)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // No header either: the first page has to be fetched before anything is written.
    EXPECT_EQ(ExportAllPages(buffer, {}, -1, [](int, ListPage&) { return false; }), 0);
    EXPECT_TRUE(buffer.data().isEmpty());
    // The count rounds up, and is 0 for an empty list although ExportAllPages reports one page
    // there.
    EXPECT_EQ(ExportPageCount(45, 20), 3u);
    EXPECT_EQ(ExportPageCount(40, 20), 2u);
    EXPECT_EQ(ExportPageCount(0, 20), 0u);
}
