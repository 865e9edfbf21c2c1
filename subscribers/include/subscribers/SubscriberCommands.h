// The commands of the subscriber and subscriber-profile lists.
#pragma once

namespace subscribers {

void RegisterSubscriberCommands();

} // namespace subscribers
