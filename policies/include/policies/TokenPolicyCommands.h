// The token-policy list's commands: a new policy, the card graphics of one
// printer type and their view, the options, the printouts, the description,
// the export of the document templates and the status changes.
#pragma once

namespace policies {

inline constexpr int kTokenPolicyShow = 1160, kTokenPolicyActivate = 1164, kTokenPolicyDisable = 1165,
                     kTokenPolicyNew = 1166, kTokenPolicyModForms = 1167, kTokenPolicyLayouts = 1168,
                     kTokenPolicyShowLayouts = 1169, kTokenPolicyExportForms = 1170,
                     kTokenPolicyModOptions = 1471;
inline constexpr int kTokenPolicyActive = 43, kTokenPolicyBlocked = 44;

void RegisterTokenPolicyCommands();

} // namespace policies
