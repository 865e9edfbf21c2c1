// The object commands of the list view: every routed identifier gets a
// handler and an update entry on the view's command target; a handler runs
// only while its rule enables it, and a command whose handler is not built
// tells the operator so. Double clicks and Ctrl keys go through the same
// enabling.
#pragma once

#include "lists/CommandRules.h"

#include <functional>
#include <map>
#include <optional>

namespace gui {
class CCmdTarget;
}

namespace lists {

// What the commands read of the view and do to its rows.
class IListCommandView {
public:
    virtual ~IListCommandView() = default;
    virtual ListKind Kind() const = 0;
    virtual const CommandState& State() const = 0;
    // The option ShowListCheckBox.
    virtual bool ShowCheckBoxes() const = 0;
    virtual bool AnyRowChecked() const = 0;
    virtual int RowCount() const = 0;
    virtual bool IsRowChecked(int row) const = 0;
    virtual void SetRowChecked(int row, bool checked) = 0;
};

// The keys the list answers with Ctrl held, in the order they are tested,
// and keypad * which only works without it.
enum class ListKey { N, M, T, NumPlus, NumMinus, E, S, H, P, K, G, L, W, A, Z, NumStar };

// The command a Ctrl key stands for in a kind; 0 when it has none.
int AcceleratorCommand(ListKey key, ListKind kind);

constexpr int ID_VIEW_SELECT_ALL = 1472;
constexpr int ID_VIEW_SELECT_NONE = 1473;
constexpr int ID_VIEW_SELECT_INVERT = 1474;

class CListCommands {
public:
    using Handler = std::function<void()>;

    // The account type and privileges are the session's; they do not change.
    CListCommands(IListCommandView& view, int accountType, std::set<int> privileges);

    // Puts a handler and an update entry for every routed command on the target.
    void Register(gui::CCmdTarget& target);
    // The handler of a command (a later dialog's); without one the command
    // tells the operator it is not available yet.
    void SetHandler(int id, Handler handler);

    bool IsEnabled(int id) const;
    // Runs the command when it is enabled; false when it did not run.
    bool Run(int id);

    // A double click on a row (with Shift: the kind's alternative): the
    // default command runs only when it is enabled. True when it ran.
    bool OnDoubleClick(bool shift);
    // A key pressed while the list has the focus; true when the key is
    // handled and must not reach the list.
    bool OnAccelerator(ListKey key, bool ctrl);
    // A keypad key pressed without modifiers in the list: + checks every
    // row, - none, * inverts the marks (while the rows have check boxes).
    // True when the key is one of them.
    bool OnKeypadKey(ListKey key);
    // The key of a Qt key code, or nothing (keypad +, - and * are NumPlus,
    // NumMinus and NumStar).
    static std::optional<ListKey> KeyOf(int qtKey, bool keypad);

private:
    EnablingContext Context() const;
    void SelectRows(int id);

    IListCommandView& m_view;
    int m_accountType;
    std::set<int> m_privileges;
    std::map<int, Handler> m_handlers;
};

} // namespace lists
