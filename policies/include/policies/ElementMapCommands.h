// The certificate-policy list's element-map command and the number list's
// new-generator command.
#pragma once

namespace policies {

inline constexpr int kCertPolicyMapXml = 1149, kNumberNew = 1384;

void RegisterElementMapCommands();

}  // namespace policies
