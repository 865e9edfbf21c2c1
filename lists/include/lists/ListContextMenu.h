// The context menus of the list view as popups: the right click on the
// list, with Shift the check-box menu, and the submenu the main menu's item
// "Menu kontekstowe prawego widoku" carries. Each item is an action with its
// command identifier; its state comes from the view's update entries and
// choosing it runs the command through the view's command target.
#pragma once

#include "lists/ContextMenus.h"

#include <QMenu>
#include <QObject>
#include <QPointer>

#include <memory>

class QAction;
class QPoint;
class QWidget;

namespace gui {
class CCmdTarget;
}

namespace lists {

class IListCommandView;

// A popup of the menu table, its items updated against the target.
std::unique_ptr<QMenu> BuildContextMenu(const ContextMenu& menu, ListKind kind, int caFormat,
                                        gui::CCmdTarget& target, QWidget* parent = nullptr);

class CListContextMenu : public QObject {
    Q_OBJECT
public:
    // view: the list's window (the popups' parent); commands: its kind, rows
    // and command state; target: where the chosen command goes.
    CListContextMenu(QWidget& view, IListCommandView& commands, gui::CCmdTarget& target);
    ~CListContextMenu() override;

    // The popup of a right click on the row (-1: none); null when the kind,
    // the rows or the place offer nothing.
    std::unique_ptr<QMenu> BuildRightMenu(int row, bool shift);
    // Shows it at the position; the chosen command runs after it closes.
    void ShowRightMenu(int row, const QPoint& globalPos);
    // The main menu's item: gets the kind's menu as its submenu and is
    // enabled, or loses its submenu and is disabled when the kind has none
    // there. True when a submenu was attached.
    bool UpdateRightMenu(QAction* item);

private:
    QWidget& m_view;
    IListCommandView& m_commands;
    gui::CCmdTarget& m_target;
    QPointer<QMenu> m_mainSubmenu;
    int m_mainSubmenuKind = 0;
};

} // namespace lists
