// The publication-channel list's commands (new channel of each kind,
// modification, activation, blocking, deletion) and the policies' command
// that assigns channels to the selected certificate or CRL policy.
#pragma once

namespace policies {

inline constexpr int kPubNewLocal = 1240, kPubNewApi = 1245, kPubModify = 1246, kPubActivate = 1247,
                     kPubDisable = 1248, kPubDelete = 1249;
inline constexpr int kCrlPolicyPublisher = 1137, kCertPolicyPublisher = 1147;
inline constexpr int kPubActive = 121, kPubBlocked = 122;

void RegisterPublicationCommands();

} // namespace policies
