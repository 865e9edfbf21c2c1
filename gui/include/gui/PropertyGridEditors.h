// The property grid's in-place editors: a one-line text editor, a drop-down
// list, a month calendar, and the folder picker routine. The grid's delegate
// creates them over the row being edited; each reports its result to the
// delegate, which hands it to the model.
#pragma once

#include <QCalendarWidget>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

class QWidget;

// One-line text editor for string, integer and real items and for custom
// items edited in place. Its keys are handled by the grid's delegate.
class CPropertyGridInPlaceEdit : public QLineEdit {
    Q_OBJECT
public:
    CPropertyGridInPlaceEdit(QWidget* parent, const QString& text);
    void SetColors(const QColor& back, const QColor& text);
    const QString& InitialText() const { return m_initialText; }

private:
    QString m_initialText;
};

// The drop-down list of list and bool items: a plain window that draws its
// rows, moves the selection with the arrows and the mouse, and chooses with
// Enter or the button's release.
class CPropertyGridCombo : public QWidget {
    Q_OBJECT
public:
    explicit CPropertyGridCombo(QWidget* parent);
    void SetListFont(const QFont& font);
    void SetColors(const QColor& back, const QColor& text, const QColor& focusBack, const QColor& focusText);
    void AddString(const QString& text);
    void SetCurSel(int index) { m_selected = index; }
    int GetCurSel() const { return m_selected; }
    int RowHeight() const;
    int RowCount() const { return static_cast<int>(m_strings.size()); }
    // Height of all rows and the frame.
    int ListHeight() const { return RowCount() * RowHeight() + 2; }

signals:
    void Selected(int index);
    void Cancelled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SelectAt(int y);
    void ClampSelection();

    QStringList m_strings;
    int m_selected = -1;
    bool m_tracking = false;
    QColor m_back, m_text, m_focusBack, m_focusText;
};

// The month calendar of date items: Enter or a click on a day chooses,
// Escape cancels; the arrows only move.
class CPropertyGridMonthCalCtrl : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CPropertyGridMonthCalCtrl(QWidget* parent);

signals:
    void Chosen();
    void Cancelled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The folder picker of folder items, through the window seams.
class CPropertyGridDirectoryPicker {
public:
    virtual ~CPropertyGridDirectoryPicker() = default;
    // The instruction text shown by the next pick.
    static QString PickerTitle;
    // Opens at the path's folder; true and the new path when one was chosen.
    static bool PickFolder(QString& path, QWidget* owner);
};

// A file-type filter of descriptions and patterns separated by bars
// ("BIN (*.bin)|*.bin|...") as the file dialogs take it.
QString GridFileFilter(const QString& barFilter);
