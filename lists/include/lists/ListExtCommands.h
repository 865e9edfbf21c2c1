// Joins the object commands to the external subscriber list: a selection
// tells whether the row's subscriber has a local copy, the issuance commands
// count every found subscriber as active, and the double click, the Ctrl
// keys and the right-click menu run their commands through the enabling
// rules. The list has no check boxes.
#pragma once

#include "lists/ListCommands.h"

#include "gui/Commands.h"

#include <QObject>

#include <memory>

class CRovDoc;

namespace lists {

class CFormListExt;
class CListContextMenu;

class CListExtCommands : public QObject, public IListCommandView {
public:
    CListExtCommands(CFormListExt& view, CRovDoc& doc);
    ~CListExtCommands() override;

    gui::CCmdTarget& Target() { return m_target; }
    CListCommands& Commands() { return *m_commands; }
    CListContextMenu& ContextMenu() { return *m_menus; }

    ListKind Kind() const override;
    // Read from the view at each call: its selection and local-copy flag.
    const CommandState& State() const override;
    bool ShowCheckBoxes() const override { return false; }
    bool AnyRowChecked() const override { return false; }
    int RowCount() const override;
    bool IsRowChecked(int) const override { return false; }
    void SetRowChecked(int, bool) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CFormListExt& m_view;
    mutable CommandState m_state;
    gui::CCmdTarget m_target;
    std::unique_ptr<CListCommands> m_commands;
    CListContextMenu* m_menus;
};

} // namespace lists
