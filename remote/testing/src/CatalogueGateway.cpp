/*
 * Turns catalogue entries into gateway signatures, registered under the remote name and not the
 * local one.
 */
#include "remote_gateway/CatalogueGateway.h"

namespace remote_gateway {

namespace {

std::vector<gateway::Type> Types(std::span<const remote::BrixParam> params)
{
    std::vector<gateway::Type> types;
    // The cast keeps the number, so both type enums must give a wire kind the same number.
    for (const auto& p : params)
        types.push_back(static_cast<gateway::Type>(p.type));
    return types;
}

} // namespace

gateway::Signature SignatureOf(const remote::BrixFunction& function)
{
    return {function.remoteName, Types(function.inputs), Types(function.outputs)};
}

void ExpectCatalogue(gateway::Gateway& gw)
{
    for (const auto& function : remote::BrixCatalogue())
        gw.Expect(SignatureOf(function));
}

} // namespace remote_gateway
