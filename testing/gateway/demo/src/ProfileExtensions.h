// The extensions of a certificate or a CRL made under an X.509 profile document.
#pragma once

#include "DemoCa.h"

#include <optional>
#include <string>

namespace gateway_demo {

// The extensions the profile gives a certificate whose request carried
// requested_der (DER Extensions, or empty); nothing when the profile does
// not read or has an extension the demo CA cannot make.
// The named curve of a profile for ECDSA keys; empty for other keys.
std::string ProfileKeyCurve(const std::string& profile_xml);
std::optional<CertExtensions> ProfileCertExtensions(const std::string& profile_xml, const std::string& requested_der);

// The extensions the profile gives a CRL and its entries; nothing when the
// profile does not read or has an extension the demo CA cannot make.
std::optional<CrlExtensions> ProfileCrlExtensions(const std::string& profile_xml);

} // namespace gateway_demo
