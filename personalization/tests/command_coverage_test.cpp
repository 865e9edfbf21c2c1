// Every command a list offers has something that runs it: a feature folder's
// handler, or the list view's own (page export, histories, selection).
#include "administration/Commands.h"
#include "editors/Commands.h"
#include "issuance/Commands.h"
#include "lists/CommandHandlers.h"
#include "lists/CommandRules.h"
#include "lists/ContextMenus.h"
#include "lists/ListCommands.h"
#include "lists/ListHistories.h"
#include "lists/ListKinds.h"
#include "personalization/Commands.h"
#include "policies/Commands.h"
#include "requests/Commands.h"
#include "subscribers/Commands.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// What the list view runs itself, and the token models' PKCS#11 and CSP
// variants of "new", which say they are not available: nothing runs them.
bool RunByTheView(int command)
{
    return command == 1231 || command == 1232 || command == 1421 || command == 1422 || command == lists::ID_VIEW_SELECT_ALL ||
           command == lists::ID_VIEW_SELECT_NONE || command == lists::ID_VIEW_SELECT_INVERT ||
           lists::HistoryDialogKind(command) >= 0;
}

// Commands of the menus that still have no handler, by command.
std::set<int> Unhandled()
{
    lists::ClearListCommandHandlers();
    editors::RegisterCommands();
    subscribers::RegisterCommands();
    administration::RegisterCommands();
    policies::RegisterCommands();
    requests::RegisterCommands();
    issuance::RegisterCommands();
    personalization::RegisterCommands();
    std::set<int> missing;
    for (const lists::ListKindInfo& kind : lists::ListKinds()) {
        const lists::ContextMenu* menu = lists::KindContextMenu(kind.kind);
        if (!menu)
            continue;
        const auto& handlers = kind.Has(lists::kExternalView) ? lists::ExtListCommandHandlers() : std::map<int, lists::ExtListCommandHandler>{};
        for (const lists::MenuItem& item : menu->items) {
            const lists::CommandRule* rule = lists::FindCommandRule(item.command);
            if (item.command == 0 || !rule || (rule->conditions & lists::kNever) || RunByTheView(item.command))
                continue;
            const bool handled = kind.Has(lists::kExternalView) ? handlers.count(item.command) > 0
                                                                 : lists::ListCommandHandlers().count(item.command) > 0;
            if (!handled)
                missing.insert(item.command);
        }
    }
    lists::ClearListCommandHandlers();
    return missing;
}

// Commands whose dialogs are still to be built; each leaves this list when
// its handler is registered.
const std::set<int> kStillToBuild = {};

std::string CommandsText(const std::set<int>& commands)
{
    std::string text;
    for (int command : commands)
        text += std::to_string(command) + " ";
    return text;
}

TEST(CommandCoverage, EveryListCommandHasAHandler)
{
    const std::set<int> missing = Unhandled();
    std::set<int> unexpected, built;
    for (int command : missing)
        if (!kStillToBuild.count(command))
            unexpected.insert(command);
    for (int command : kStillToBuild)
        if (!missing.count(command))
            built.insert(command);
    EXPECT_TRUE(unexpected.empty()) << "without a handler: " << CommandsText(unexpected);
    EXPECT_TRUE(built.empty()) << "built, to be taken off the list: " << CommandsText(built);
}

} // namespace
