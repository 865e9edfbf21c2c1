// The commands that act on a chip's record or codes: the repair of a serial
// number from the chip list, and the PIN unlock of the session window.
#pragma once

namespace personalization {

void RegisterTokenRepairCommands();

} // namespace personalization
