// The rows of one page of a server list as a table model over the page text
// itself: the text is kept whole and the cells are views into it, made into
// strings only when a view asks. Each model keeps the status styles of its
// own rows.
#pragma once

#include "core/ListText.h"
#include "core/StatusLineParam.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <span>
#include <vector>

namespace lists {

// The list text's separators, as the list text reader has them.
using ::kFieldSeparator;
using ::kRecordSeparator;

// Rows beyond this index of a page get no status code and no style.
inline constexpr int kStatusRows = 2000;

// The column names of a header text; an empty name is skipped.
QStringList SplitHeader(QStringView header);

// The columns input of a list query: the indexes joined by U+001F.
QString JoinColumns(std::span<const int> columns);

// How rows are painted: the options' row colours and status styles.
struct RowPaintOptions {
    bool rowColor = false;        // alternate the background
    uint32_t rowColorEven = 0xFFFFFF; // 0x00BBGGRR
    uint32_t rowColorOdd = 0xFFFFFF;
    bool enableStatuses = false;  // style rows by status
};

// A COLORREF (0x00BBGGRR) as a colour.
QColor ColorFromRef(uint32_t bgr);

class CListPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class FillResult {
        Filled,
        ParseError, // a record whose fields do not match the columns (31333)
        ReadError,  // fewer records than the reply said (32069)
    };

    using QAbstractTableModel::QAbstractTableModel;

    // The list columns, in header order (column 0 is the identifier).
    void SetColumns(QStringList titles);
    const QStringList& Columns() const { return m_columns; }

    // Takes the page text of a reply asked for with the given visible
    // columns (in the order sent; column 0, when shown, is sent first) and
    // makes its first rows records into rows. On an error the rows before
    // the bad record stay.
    FillResult FillRows(QString text, int rows, std::span<const int> shownColumns);
    void ClearRows();

    // The object identifier of a row (0 when field 0 holds no number).
    int32_t RowId(int row) const;
    // A command changed the object of a row: the text of one shown column,
    // or the whole row gone; false for a row or column not there.
    bool SetCellText(int row, int column, const QString& text);
    bool RemoveRow(int row);
    // The status code of a row; -1 for none.
    int StatusOf(int row) const;
    // Field i of a row's record (empty beyond the record).
    QStringView Field(int row, int field) const;
    int FieldCount(int row) const;
    // The text a cell shows, without a copy (empty for a hidden column).
    QStringView CellText(int row, int column) const;

    // Row styles: the styled statuses of the list kind, resolved once per
    // page from the options' status attributes.
    void SetPaintOptions(const RowPaintOptions& options);
    const RowPaintOptions& PaintOptions() const { return m_paint; }
    void RebuildRowStyles(const CStatusLineList& lines, std::span<const int> styledStatuses);
    // A row's object took a new status: its status field and the status
    // column's cell (column; -1 none) take it and its text, and its style follows.
    void SetRowStatus(int row, int column, int status, const QString& text);
    // The style of a row, or null.
    const CStatusLineParam* RowStyle(int row) const;
    void SetBaseFont(const QFont& font) { m_font = font; }

    // Check boxes in column 0 (the option ShowListCheckBox); every new page
    // starts with none set.
    void SetCheckBoxes(bool on);
    bool HasCheckBoxes() const { return m_checkBoxes; }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    bool AnyChecked() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct Span {
        uint32_t start;
        uint32_t length;
    };

    QStringList m_columns;
    QString m_text;
    std::vector<Span> m_fields;         // every field of every row
    std::vector<uint32_t> m_rowBegin;   // first field of each row, and the end
    std::vector<int> m_status;          // per row, up to kStatusRows
    std::vector<int> m_fieldOfColumn;   // per column: its field, -1 not shown
    std::vector<int16_t> m_rowStyle;    // per row: index into m_styles, -1 none
    std::vector<CStatusLineParam> m_styles;
    std::vector<int> m_styledStatuses;  // the status of each style
    std::vector<bool> m_checked;        // per row
    RowPaintOptions m_paint;
    QFont m_font;
    bool m_checkBoxes = false;
};

} // namespace lists
