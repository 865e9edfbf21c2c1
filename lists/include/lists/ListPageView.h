// Paints the cells of a list page. The text of each cell on screen is laid
// out once, elided to its column, and kept while the page, the column width
// and the row's font stay the same, so a repaint draws glyphs only; colours
// and fonts come from the model's row styles without a lookup per cell.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QStaticText>
#include <QStyledItemDelegate>

class QTreeView;

namespace lists {

class CListPageModel;

class CListPageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CListPageDelegate(const CListPageModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A click on a row's check box or Space on the row turns the box over.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where the check box of a cell is drawn; empty when it has none.
    QRect CheckRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    // Drops every kept layout (the page or the styles changed).
    void Forget();
    // Layouts kept now; they never outgrow a few screens of cells.
    qsizetype KeptCells() const { return m_cells.size(); }

private:
    enum FontKind : uint8_t { kPlain, kBold, kItalic, kBoldItalic };
    struct Cell {
        // Text of the common scripts goes straight to the font's glyphs
        // (run); anything else is laid out by Qt's shaper (text).
        QGlyphRun run;
        QStaticText text;
        bool shaped = false;
        int width = -1; // the width it was elided for
        FontKind font = kPlain;
    };

    const QFont& FontOf(FontKind kind, const QFont& base) const;
    // The glyphs of a text of the common scripts, elided to the width;
    // false when the text needs the shaper or the font lacks a glyph.
    bool MakeRun(QStringView text, FontKind kind, int width, QGlyphRun& run) const;

    const CListPageModel& m_model;
    mutable QHash<quint64, Cell> m_cells;
    mutable QFont m_base;
    mutable QFont m_fonts[4];
    mutable QRawFont m_raw[4];
    mutable bool m_fontsMade = false;
};

// Sets a view up for a page model: the delegate above, rows of one height,
// columns sized by the user only.
CListPageDelegate* SetUpPageView(QTreeView& view, CListPageModel& model);

} // namespace lists
