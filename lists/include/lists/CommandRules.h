// The enabling rule of every object command of the list view, as one table:
// which members of the command state, which privilege and which roles turn
// a command on. Privileges are checked by the shell's account rules and fail
// closed; the read-only roles (auditor, security inspector) get no command
// that changes anything.
#pragma once

#include "lists/CommandState.h"

#include <cstdint>
#include <set>
#include <span>

namespace lists {

// Conditions of a rule; all that a rule names must hold.
enum CommandCondition : uint64_t {
    kSelected = 1ull << 0,
    kCheckedOrSelected = 1ull << 1,
    kCheckedOrCanRevoke = 1ull << 2,
    kCheckedOrCanCancel = 1ull << 3,
    kCanActivate = 1ull << 4,
    kActive = 1ull << 5, // m_bCanDisable
    kCanRetry = 1ull << 6,
    kEditable = 1ull << 7, // m_bEditNew or m_bEditActive
    kModifiable = 1ull << 8,
    kNotApiProfile = 1ull << 9,
    kRootCa = 1ull << 10,
    kSubCa = 1ull << 11,
    kShowable = 1ull << 12,
    kExportable = 1ull << 13,
    kPortalHidden = 1ull << 14,
    kPortalShown = 1ull << 15,
    kToFactoryInit = 1ull << 16,
    kToActive = 1ull << 17,
    kToLocked = 1ull << 18,
    kToReserved = 1ull << 19,
    kToLost = 1ull << 20,
    kToBroken = 1ull << 21,
    kToDestroyed = 1ull << 22,
    kCanRepair = 1ull << 23,
    kAdministratorType = 1ull << 24, // account type 1, 3 or 5
    kDistributable = 1ull << 25,     // the token's distribution step is open to the account type
    kAcceptOpen = 1ull << 26,
    kRejectOpen = 1ull << 27,
    kPauseOpen = 1ull << 28,
    kResumeOpen = 1ull << 29,
    kCancelOpen = 1ull << 30,
    kReceiveOpen = 1ull << 31,
    kReleaseOpen = 1ull << 32,
    kCheckBoxes = 1ull << 33, // the option ShowListCheckBox is 1
    kAllowP10 = 1ull << 34,
    kAllowPubKey = 1ull << 35,
    kAllowKeyCert = 1ull << 36,
    kAllowToken = 1ull << 37,
    kLocalCopy = 1ull << 38,
    kNever = 1ull << 39,
};

struct CommandRule {
    int id;
    const char* symbol;
    uint64_t conditions; // 0: enabled while the list view is active
    int privilege;       // 0: none
    bool readOnly;       // changes nothing: allowed in the read-only roles
};

// What the rules read beside the command state.
struct EnablingContext {
    ListKind kind = 0;
    int accountType = -1;
    std::set<int> privileges; // the server's privilege ids of the operator
    bool showCheckBoxes = false;
    bool anyRowChecked = false;
};

// Every routed object command, in identifier order.
std::span<const CommandRule> CommandRules();
// Null when the view does not route the identifier.
const CommandRule* FindCommandRule(int id);

// The rule's answer; false for an identifier the view does not route.
bool IsListCommandEnabled(int id, const CommandState& state, const EnablingContext& context);

} // namespace lists
