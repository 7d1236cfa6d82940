#pragma once

#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/Log/OSLog.hpp"
#include "Platform/XPC/UniqueFd.hpp"

#include <sys/socket.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::detail {

// The link's log handle.
const OSLog& xpcLog();
void xpcLogError(const std::string& message);

// Lines of the link that a peer can cause at will, one for each connection it opens or message it
// sends, whoever owns the connection: each kind is paced for the whole process (PacedLog).
enum class XPCPeerLine {
    peerOfAnotherUser,
    tooManyDescriptors,
    noDescriptorToReceive,
    frameTooLong,
    unfinishedFramesOverBudget,
    outOfMemory,
    malformedConnectionRequest,
    cannotMakeSocket,
    couldNotTellPeer,
    outputQueueFull,
    heldBothWays,
    count_
};
void xpcLogPaced(XPCPeerLine kind, std::string line);
// As xpcLogPaced, for a path that handles running out of memory: the line is made by `makeLine` and
// written only as memory allows, else dropped. Throws nothing for want of memory.
template <class MakeLine> void xpcLogPacedIfMemoryAllows(XPCPeerLine kind, MakeLine&& makeLine)
{
    ranWithinMemory([&] { xpcLogPaced(kind, std::forward<MakeLine>(makeLine)()); });
}

// The per-user folder of the link's sockets: "muvola-xpc" under $XDG_RUNTIME_DIR, else a private
// "/tmp/muvola-xpc-<uid>". Created with mode 0700; refused (platform::Error) when it is not a
// directory of ours that only we can enter.
std::filesystem::path xpcRuntimeDirectory();

// The process at the other end of a connected socket, as the installed credentials reader says; 0
// where it does not say.
pid_t peerProcessID(int fd);
// Whether the peer runs as this process's user, as the installed credentials reader says; logs a
// refusal naming `what` otherwise.
bool checkPeerUser(int fd, const std::string& what);

void setNonBlocking(int fd);

// Sends `count` pieces on a connected socket in one sendmsg, with `fd` passed beside them (SCM_RIGHTS)
// unless it is -1; sent again when a signal interrupts it. Answers what sendmsg answers: the bytes
// sent, or -1 with errno. The one sender of descriptors; receiveWithFds is the one receiver.
ssize_t sendWithFd(int socket, const struct iovec* pieces, std::size_t count, int fd, int flags);

// The most descriptors receiveWithFds takes from one message.
inline constexpr std::size_t kMostFdsReceivedAtOnce = 8;

// Receives up to `size` bytes into `buffer` on a connected socket in one recvmsg, with `flags`, and
// adds the descriptors that came beside them (SCM_RIGHTS, close-on-exec), in order, to `into`: at most
// `maximumFds` (no more than kMostFdsReceivedAtOnce); the system closes those beyond, and `cut`, where
// given, says whether there were any. Received again when a signal interrupts it. Answers what recvmsg
// answers: the bytes received, or -1 with errno; -1 with ENOMEM too where `into` cannot grow, the
// message's descriptors then closed.
ssize_t receiveWithFds(int socket, void* buffer, std::size_t size, int flags, std::size_t maximumFds,
    std::vector<UniqueFd>& into, bool* cut = nullptr);

} // namespace platform::detail
