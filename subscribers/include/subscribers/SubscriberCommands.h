// The commands of the subscriber and subscriber-profile lists.
#pragma once

#include <memory>

class CUlvClient;
namespace lists {
struct ExtListCommandContext;
}

namespace subscribers {

void RegisterSubscriberCommands();

// The external list's selected row merged into the local subscriber
// database, the row then counting as a local copy; null (after message
// 31395, or 31396 for a failed attribute check when centralIssue is set)
// when it could not be merged or nothing is selected.
std::unique_ptr<CUlvClient> MergeSelectedExternal(lists::ExtListCommandContext& c, bool centralIssue);

} // namespace subscribers
