#pragma once

#include <sys/types.h>

#include <optional>

namespace platform::XPCTesting {

// Makes every peer credential read in this process report `uid` (nothing: the real one), so tests
// can present a peer of another user without a second account.
void setPeerUserIDOverride(std::optional<uid_t> uid);

// The replies this process awaits over the link, and whether one of the link's threads polls for them
// (or is asked to).
int awaitedReplyCount();
bool isPollingForReplies();
// The link polls for replies only from a peer in another process; a test with both ends in one
// process turns polling on for them.
void setPollingForPeersInThisProcess(bool poll);

} // namespace platform::XPCTesting
