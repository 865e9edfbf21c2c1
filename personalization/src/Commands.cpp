/*
 * Registers the token commands, the repair commands, the wizard and the task drivers in one call,
 * and sets PrintEnvelopeCodes as the printer of PIN envelopes.
 */
#include "personalization/Commands.h"

#include "personalization/EnvelopeReprint.h"
#include "personalization/RunDocuments.h"

#include "personalization/TokenCommands.h"
#include "personalization/TokenRepairCommands.h"
#include "personalization/TokenWizard.h"

#include "lists/CommandHandlers.h"

namespace personalization {

void RegisterCommands()
{
    RegisterTokenCommands();
    RegisterTokenRepairCommands();
    SetPinEnvelopePrinter(PrintEnvelopeCodes);
    RegisterTokenWizard();
    RegisterTaskDrivers();
}

} // namespace personalization
