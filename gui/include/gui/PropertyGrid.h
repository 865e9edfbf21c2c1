// The property grid: named values in two columns (name, value) grouped under
// collapsible section rows, shown over CPropertyGridModel in a tree view.
// Items are added, read and validated through Model(); the grid draws them,
// follows the mouse and the keyboard and opens the editor that fits the item:
// an in-place text editor, a drop-down list, a month calendar, or a dialog
// (multi-line text, date and time, time, colour, font, file, folder).
//
// Signals: ItemChanged when the user changed a value, FocusChanged when the
// focused row changed (the item id, -1 for a section or nothing), and
// InputRefused when typed text did not fit the item (the item is unchanged
// and a hint is shown beside it).
#pragma once

#include "gui/PropertyGridModel.h"

#include <QColor>
#include <QTreeView>

class CPropertyGridDelegate;

class CPropertyGrid : public QTreeView {
    Q_OBJECT
public:
    explicit CPropertyGrid(QWidget* parent = nullptr);
    ~CPropertyGrid() override;

    CPropertyGridModel& Model() { return *m_model; }
    const CPropertyGridModel& Model() const { return *m_model; }

    // Geometry.
    int RowHeight() const { return m_rowHeight; }
    int GetSplitPosition() const { return m_split; }
    void SetSplitPosition(int x);
    QFont GetNormalFont() const { return font(); }
    QFont GetBoldFont() const;

    // Colours (defaults from the palette; the required name is red).
    void SetNameColor(const QColor& c);
    void SetTitleColor(const QColor& c) { SetColour(m_colours.title, c); }
    void SetBackColor(const QColor& c) { SetColour(m_colours.back, c); }
    void SetShadeColor(const QColor& c) { SetColour(m_colours.shade, c); }
    void SetFocusColor(const QColor& c) { SetColour(m_colours.focus, c); }
    void SetFocusTextColor(const QColor& c) { SetColour(m_colours.focusText, c); }
    void SetEditableColor(const QColor& c) { SetColour(m_colours.editable, c); }
    void SetReadOnlyColor(const QColor& c) { SetColour(m_colours.readOnly, c); }
    void SetRequiredColor(const QColor& c) { SetColour(m_colours.required, c); }

    // Focus moves as the arrows move it; the editor of the new row opens.
    void EditNextRow();
    void EditPreviousRow();
    // Opens the editor of the focused item (as a click on its value cell does).
    void OpenFocusedEditor();
    // Closes the open editor, if any; typed text is committed.
    void DestroyEditor();
    bool IsEditorOpen() const;

signals:
    void ItemChanged(int32_t item);
    void FocusChanged(int32_t item);
    void InputRefused(int32_t item, const QString& hint);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class CPropertyGridDelegate;
    struct Colours {
        QColor name, title, back, shade, focus, focusText, editable, readOnly, required;
    };
    void SetColour(QColor& field, const QColor& c);
    void SyncExpanded();
    void OnFocusChanged(int32_t item);
    void Refused(int32_t item);
    void UpdateRowHeight();
    QRect EditArea() const;
    QRect RowRect(const QModelIndex& index) const;
    void FocusAt(const QPoint& pos, bool& openOnRelease);
    void OpenDialog(int32_t item);
    bool RunDateTimeDialog(const CPropertyGridModel::Item& item, QDateTime& out);
    void DrawSection(QPainter& p, const QRect& row, const CPropertyGridModel::Section& s) const;
    void DrawItem(QPainter& p, const QRect& row, const CPropertyGridModel::Item& item) const;
    int DrawingWidth() const;

    CPropertyGridModel* m_model;
    CPropertyGridDelegate* m_delegate;
    Colours m_colours;
    int m_rowHeight = 0;
    int m_split = 50;
    bool m_splitSet = false;
    bool m_initialised = false;
    // Mouse state.
    bool m_buttonHeld = false;
    bool m_buttonPushed = false;
    bool m_openOnRelease = false;
    bool m_customHasMouse = false;
    bool m_splitDragging = false;
    int m_lastX = 0;
    // Set while typed text was refused, so the editor's close moves nowhere.
    bool m_refused = false;
};
