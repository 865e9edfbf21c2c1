// The certificate-policy list's new, from-template, modify and expiry notice commands.
#pragma once

namespace policies {

inline constexpr int kCertPolicyNew = 1140, kCertPolicyEdit = 1141, kCertPolicyNewTemplate = 1142,
                     kCertPolicyExpiryNotice = 1148;
// The status of an active certificate policy: its issuing rules are fixed.
inline constexpr int kCertPolicyActive = 43;

void RegisterCertPolicyCommands();

} // namespace policies
