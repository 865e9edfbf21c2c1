// The handlers of the object commands that the feature folders build: each
// folder registers its commands once at start-up, and every list view puts
// them on its commands in place of the "not available" answer.
#pragma once

#include "brixlink/brixapi.h"

#include <cstdint>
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

// A status change of the selected object: the server's change function, the
// new status, and the texts (with the object's identifier) for success and
// failure; success 0: a success says nothing.
struct StatusChange {
    int command;
    int (*call)(brixapi_t*, uint32_t, uint32_t, int, int);
    int status;
    uint32_t success, failure;
};
// Sends the change for the selected row, says how it went, and shows the new
// status in the row; false when nothing is selected or the server refused.
bool RunStatusChange(ListCommandContext& ctx, const StatusChange& change);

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
