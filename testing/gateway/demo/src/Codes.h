// Statuses, reasons and stored names that several handlers use.
#pragma once

#include <cstdint>

namespace gateway_demo {

// A certificate's statuses once it has left the valid one (53).
inline constexpr int32_t kCertSuspended = 56, kCertRevoked = 57;
inline constexpr int32_t kCaCertSuspended = 37, kCaCertRevoked = 38;
inline constexpr int kReasonHold = 6; // certificateHold
inline constexpr int32_t kX509ProfileNew = 21, kProfileActive = 23, kPolicyActive = 43;
inline constexpr int32_t kProfileX509 = 1; // the demo CA's certificates are X.509 ones
inline constexpr int32_t kEmailNew = 191;
inline constexpr const char* kProfileLoad = "GetX509ProfByID"; // an X.509 profile's load

// Where the demo data keeps the links of the token objects (loads under
// names no remote function has, so nothing answers them as they stand).
inline constexpr char kCardLinks[] = "TokenCard";            // unique token: value, client, chip, policy
inline constexpr char kEditionLinks[] = "TokenEdition";      // edition: chip, created, validTo
inline constexpr char kEditionCerts[] = "TokenEditionCert";  // certificate entry: edition, cert
inline constexpr char kSealedCodes[] = "TokenEditionCodes";  // edition: the sealed codes
inline constexpr char kCertOwners[] = "CertOwner";           // certificate: client
inline constexpr int32_t kTokenPrivilege = 58; // the chip token list, whose operators hand out codes

} // namespace gateway_demo
