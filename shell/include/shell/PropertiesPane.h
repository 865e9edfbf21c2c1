// The dockable properties pane: the selected object's attributes as a
// two-column tree, either one group "All" or the five groups of an object,
// and the command that copies every row as text.
#pragma once

#include <QDockWidget>

#include <array>

class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

namespace shell {

inline constexpr int ID_PROPERTIES_PANE = 1516;
inline constexpr int ID_COPY_ALL = 1517;

class CDialogPaneProp : public QDockWidget {
    Q_OBJECT
public:
    explicit CDialogPaneProp(QWidget* parent = nullptr);

    void ClearProperties();
    // One group "All" from a server info text (records by U+001E, name and
    // value by U+001F); a record without a name ends the filling.
    int AddProperty(const QString& text);
    // The five groups; each keeps its expanded state when the pane held the
    // five groups already, otherwise takes it from states.
    int AddPropertyEx(const QString& text, const std::array<bool, 5>& states);
    // The expanded states of the five groups; false when the pane does not hold them.
    bool GetGroupStates(std::array<bool, 5>& states) const;
    // Every row as "name: value\r\n", groups without lines of their own.
    QString FormatPropertyText() const;
    void OnCopyAll();
    bool HasItems() const;
    QTreeWidget* Grid() const { return m_grid; }

private:
    QTreeWidget* m_grid;
    QToolButton* m_copy;
};

}  // namespace shell
