#pragma once

namespace platform::XPCTesting {

// The replies this process awaits over the link, and whether one of the link's threads polls for them
// (or is asked to).
int awaitedReplyCount();
bool isPollingForReplies();
// The link polls for replies only from a peer in another process; a test with both ends in one
// process turns polling on for them.
void setPollingForPeersInThisProcess(bool poll);

} // namespace platform::XPCTesting
