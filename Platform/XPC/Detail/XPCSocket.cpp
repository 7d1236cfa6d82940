/*
 * Holds the link's low-level socket helpers: its log and its lines paced by kind, the private
 * folder its sockets live in, checks of a peer through the installed credentials reader, and the
 * one sender and the one receiver of descriptors over a Unix socket. receiveWithFds owns every
 * descriptor that arrives before anything can fail, so that a failure to grow the caller's vector
 * closes them instead of leaving them open.
 */
#include "Platform/XPC/Detail/XPCSocket.hpp"

#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/XPC/XPCPeerCredentials.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::detail {

namespace {

    void ensurePrivateDirectory(const std::filesystem::path& path)
    {
        // mkdir fails where the folder is already there; lstat then checks whatever is there,
        // whoever made it.
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            throw Error::posix(errno, path.string());
        struct stat info { };
        // lstat does not follow a symbolic link, so a link put in the folder's place is seen as
        // something other than a directory and refused.
        if (lstat(path.c_str(), &info) != 0)
            throw Error::posix(errno, path.string());
        // The reason short enough for a status line; the path goes with it, for a tooltip or a log.
        if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0)
            throw Error(NSPOSIXErrorDomain, EACCES,
                { { NSLocalizedDescriptionKey, Value(std::string("the runtime folder is not private to this user")) },
                    { NSFilePathErrorKey, Value(path.string()) } });
    }

} // namespace

const OSLog& xpcLog()
{
    static const OSLog log { "com.muvola.xpc", "link" };
    return log;
}

void xpcLogError(const std::string& message)
{
    osLog(xpcLog(), LogType::error, message);
}

void xpcLogPaced(XPCPeerLine kind, std::string line)
{
    // Made on first use, with one pacer for each kind before count_, indexed by the kind's value.
    static NeverDestroyed<std::vector<PacedLog>> logs(
        PacedLog::several(static_cast<std::size_t>(XPCPeerLine::count_), xpcLogError));
    (*logs)[static_cast<std::size_t>(kind)].write(std::move(line));
}

std::filesystem::path xpcRuntimeDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::filesystem::path folder;
    // Only an absolute XDG_RUNTIME_DIR is taken; an unset, empty or relative one falls back to the
    // folder under /tmp named for the user id.
    if (runtime && *runtime == '/') {
        folder = std::filesystem::path(runtime) / "muvola-xpc";
    } else {
        folder = "/tmp/muvola-xpc-" + std::to_string(geteuid());
    }
    // Checked on every call, not only when the folder is created.
    ensurePrivateDirectory(folder);
    return folder;
}

pid_t peerProcessID(int fd)
{
    auto credentials = XPCPeerCredentialsReader::current()->read(fd);
    // 0 stands for a peer whose credentials could not be read.
    return credentials ? credentials->processID : 0;
}

bool checkPeerUser(int fd, const std::string& what)
{
    auto credentials = XPCPeerCredentialsReader::current()->read(fd);
    auto uid = credentials ? std::optional<uid_t>(credentials->userID) : std::nullopt;
    // Credentials that could not be read count as another user's, and the peer is refused.
    if (uid && *uid == geteuid())
        return true;
    xpcLogPaced(XPCPeerLine::peerOfAnotherUser,
        "XPC: refused " + what + ": peer user id " + (uid ? std::to_string(*uid) : std::string("unknown")) + " is not "
            + std::to_string(geteuid()));
    return false;
}

void setNonBlocking(int fd)
{
    int flags = fcntl(fd, F_GETFL, 0);
    // Where F_GETFL fails, the descriptor is left as it is.
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

ssize_t sendWithFd(int socket, const iovec* pieces, std::size_t count, int fd, int flags)
{
    msghdr message {};
    message.msg_iov = const_cast<iovec*>(pieces); // sendmsg does not write them
    message.msg_iovlen = count;
    // The control buffer holds exactly one descriptor and is attached only when `fd` is given, so
    // a message without one carries no control data.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] {};
    if (fd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        auto* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(header), &fd, sizeof(int));
    }
    for (;;) {
        auto sent = sendmsg(socket, &message, flags);
        // Only EINTR sends again; EAGAIN on a socket that does not block comes back to the caller
        // as -1.
        if (sent >= 0 || errno != EINTR)
            return sent;
    }
}

ssize_t receiveWithFds(int socket, void* buffer, std::size_t size, int flags, std::size_t maximumFds,
    std::vector<UniqueFd>& into, bool* cut)
{
    // Clamped so that the control room set below never exceeds `control`, which is sized for
    // kMostFdsReceivedAtOnce.
    maximumFds = std::min(maximumFds, kMostFdsReceivedAtOnce);
    iovec vector { buffer, size };
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMostFdsReceivedAtOnce)];
    msghdr message {};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    // Room for `maximumFds` only: the system closes the rest and says so (MSG_CTRUNC).
    message.msg_control = control;
    // With maximumFds 2, say, there is room for two descriptors; a third is closed by the kernel
    // and MSG_CTRUNC is set.
    message.msg_controllen = CMSG_SPACE(sizeof(int) * maximumFds);
    ssize_t received;
    do
        received = recvmsg(socket, &message, flags | MSG_CMSG_CLOEXEC);
    while (received < 0 && errno == EINTR);
    if (cut)
        *cut = received >= 0 && (message.msg_flags & MSG_CTRUNC);
    if (received < 0)
        return received;
    // Owned before anything that may fail, so that none is left open.
    std::array<UniqueFd, kMostFdsReceivedAtOnce> taken;
    std::size_t count = 0;
    for (auto* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        // The number of descriptors in this header: its length past an empty header's, counted in
        // ints.
        const auto inHeader = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        // `count` runs across every header, so the descriptors taken in all stop at taken's size.
        for (std::size_t i = 0; i < inHeader && count < taken.size(); ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
            taken[count++] = UniqueFd(fd);
        }
    }
    // Reserving first means the push_backs below cannot fail; where it cannot grow, `taken` closes
    // every received descriptor as it goes out of scope.
    if (!ranWithinMemory([&] { into.reserve(into.size() + count); })) {
        errno = ENOMEM;
        return -1;
    }
    for (std::size_t i = 0; i < count; ++i)
        into.push_back(std::move(taken[i]));
    return received;
}

} // namespace platform::detail
