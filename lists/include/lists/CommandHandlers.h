// The handlers of the object commands that the feature folders build: each
// folder registers its commands once at start-up, and every list view puts
// them on its commands in place of the "not available" answer.
#pragma once

#include <functional>
#include <map>

class CRovDoc;

namespace lists {

class CFormListBase;
class CFormListExt;
class CListViewCommands;

// What a handler gets: the view that runs the command (the parent of its
// dialogs, the selected row), the session document and the view's commands
// (the command state and the selected identifier).
struct ListCommandContext {
    CFormListBase& view;
    CRovDoc& doc;
    CListViewCommands& commands;
    int command;
};

using ListCommandHandler = std::function<void(ListCommandContext&)>;

// A later registration of the same command replaces the earlier one.
void RegisterListCommandHandler(int command, ListCommandHandler handler);
// Removes every registration of both kinds of list (tests).
void ClearListCommandHandlers();
const std::map<int, ListCommandHandler>& ListCommandHandlers();

// The same for the external subscriber list, whose view holds the rows the
// external system gave.
struct ExtListCommandContext {
    CFormListExt& view;
    CRovDoc& doc;
    int command;
};

using ExtListCommandHandler = std::function<void(ExtListCommandContext&)>;

void RegisterExtListCommandHandler(int command, ExtListCommandHandler handler);
const std::map<int, ExtListCommandHandler>& ExtListCommandHandlers();

} // namespace lists
