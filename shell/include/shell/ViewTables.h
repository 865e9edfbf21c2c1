// Which right-pane view a session window shows for a list kind, and which
// list kind each role navigation command asks for.
#pragma once

#include "shell/CommandEnabling.h"

#include <optional>

namespace shell {

enum class ViewClass {
    FormList,
    FormListExt,
    FormAdmStat,
    FormAdmStructure,
    FormOperApplication,
    FormRaOperApplication,
    FormOperBatch,
    FormRaOperBatch,
    FormOperReports,
    FormOperInformation,
    FormLogExport,
    EmptyView,
    WizardForward,  // no view change: the kind goes to the session's wizards
    Refused,        // no form for the account type: the user-interface abort
};

struct ViewChoice {
    ViewClass view;
    bool reuse;  // a current view of the class takes the kind itself
};

// role: the switcher's role (administrator, operator, auditor, security officer).
ViewChoice ChooseView(Role role, int kind, int accountType);

// The wizard operations of the operator's task-form kinds.
enum class WizardOp {
    RequestCrl,
    IssueFromPkcs10,
    IssueFromPublicKey,
    PersonalizeToken,
    IssueWithGeneratedKey,
    None,  // accepted, nothing happens
    BatchPersonalizeExternal,
    BatchIssueWithGeneratedKeys,
    BatchIssueFromPublicKeys,
    BatchPersonalizeRequests,
};
std::optional<WizardOp> WizardOfKind(int kind);

struct NavCommand {
    int id;
    Role role;
    int kind;
};
// The navigation command's role and kind; nothing for other commands.
std::optional<NavCommand> FindNavCommand(int id);
// The operator list's navigation command (0 for none).
int NavCommandOfOperKind(int kind);

}  // namespace shell
