// Joins the object commands to a list view: each selection records the
// command state and gives the properties pane its content, a double click
// runs the kind's default command and the Ctrl keys typed into the list run
// theirs, all through the enabling rules. The view's command target goes
// into the router's chain while the view is active.
#pragma once

#include "lists/ListCommands.h"
#include "lists/SelectionProperties.h"

#include "gui/Commands.h"

#include <QObject>

#include <memory>

class CRovDoc;

namespace lists {

class CFormListBase;
class CListContextMenu;

// The commands of a list view for the session's operator (account type and
// privileges); the state takes the operator's issuance permissions.
std::unique_ptr<CListCommands> SessionListCommands(IListCommandView& view, CommandState& state, CRovDoc& doc);

// The list's focus and keys: the state's focus flag follows the list and a
// Ctrl key runs its command. True when the key must not reach the list.
bool FilterListEvent(const QEvent* event, CommandState& state, CListCommands& commands);

class CListViewCommands : public QObject, public IListCommandView {
    Q_OBJECT
public:
    // source: the information calls (null: the document's session).
    CListViewCommands(CFormListBase& view, CRovDoc& doc, IObjectInfoSource* source = nullptr);
    ~CListViewCommands() override;

    gui::CCmdTarget& Target() { return m_target; }
    CListCommands& Commands() { return *m_commands; }
    // The right-click menus and the main menu's submenu of the view.
    CListContextMenu& ContextMenu() { return *m_menus; }

    ListKind Kind() const override;
    const CommandState& State() const override { return m_state; }
    bool ShowCheckBoxes() const override;
    bool AnyRowChecked() const override;
    int RowCount() const override;
    bool IsRowChecked(int row) const override;
    void SetRowChecked(int row, bool checked) override;
    // The selected row's object identifier goes into the state; false (and
    // nothing changes) without a selected row.
    bool GetSelectedId();
    // The selected row's object took the status: the row shows it and the
    // selection's state and properties are read again, without a new search.
    void ShowNewStatus(int status);

signals:
    void PropertiesChanged(const lists::PaneContent& content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSelectionChanged(int row);
    void OpenHistory(int dialogKind);

    CFormListBase& m_view;
    CRovDoc& m_doc;
    std::unique_ptr<IObjectInfoSource> m_ownSource;
    IObjectInfoSource* m_source;
    CommandState m_state;
    gui::CCmdTarget m_target;
    std::unique_ptr<CListCommands> m_commands;
    CListContextMenu* m_menus;
};

} // namespace lists
