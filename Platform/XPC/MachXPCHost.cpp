#include "Platform/XPC/MachXPCHost.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/Detail/XPCIOLoop.hpp"
#include "Platform/XPC/Detail/XPCRegistrationWire.hpp"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <stdexcept>

namespace platform {

using detail::describeVersion;
using detail::kMaximumIdentifierLength;
using detail::kMaximumRegistrationSize;
using detail::makeAddress;
using detail::readRegistrationMessage;
using detail::registrationAnswer;
using detail::XPCChannel;
using detail::xpcLogError;

namespace {

    // The sockets this process publishes, for an end that cannot wait for their hosts. A path is listed
    // only while its host holds the name's lock, so no other host's socket can be there.
    struct PublishedSockets {
        std::mutex mutex;
        std::vector<std::string> paths;
    };

    PublishedSockets& publishedSockets()
    {
        // That end may come while static objects are destroyed.
        static NeverDestroyed<PublishedSockets> sockets;
        return *sockets;
    }

    // Unlisted and removed at once: the end above then either finds it listed and still ours, or not.
    void removePublished(const std::filesystem::path& path)
    {
        auto& published = publishedSockets();
        std::lock_guard lock(published.mutex);
        std::erase(published.paths, path.native());
        unlink(path.c_str());
    }

} // namespace

void MachXPCHost::removePublishedSockets()
{
    auto& published = publishedSockets();
    std::lock_guard lock(published.mutex);
    for (const auto& path : published.paths)
        unlink(path.c_str());
}

bool MachXPCHost::isValidName(const std::string& name)
{
    if (name.empty() || name.size() > 80 || name[0] == '.')
        return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

std::filesystem::path MachXPCHost::socketPath(const std::string& name)
{
    return detail::xpcRuntimeDirectory() / (name + ".sock");
}

MachXPCHost::MachXPCHost(std::string name, ConnectionHandler handler, double registrationTimeout)
    : m_name(std::move(name))
    , m_queue(DispatchQueue::make("com.muvola.xpc.host." + m_name))
    , m_registrationTimeout(registrationTimeout)
    , m_handler(std::move(handler))
    , m_lines(PacedLog::several(static_cast<std::size_t>(Line::count_), xpcLogError))
    , m_unfinishedFrames(std::make_shared<detail::XPCUnfinishedFrameBudget>(unfinishedRegistrationBytes))
{
}

void MachXPCHost::log(Line kind, std::string line)
{
    m_lines[static_cast<std::size_t>(kind)].write(std::move(line));
}

std::shared_ptr<MachXPCHost> MachXPCHost::initWithName(
    const std::string& name, ConnectionHandler handler, double registrationTimeout)
{
    // The caller says it: one that tries again and again says it once per cause.
    auto fail = [](int code, const std::string& why) { return Error::withDescription(NSPOSIXErrorDomain, code, why); };
    if (!isValidName(name))
        throw fail(EINVAL, "not a valid host name");
    std::filesystem::path folder;
    // Its error (of the POSIX domain) goes on whole: the folder's path stays apart from the reason.
    folder = detail::xpcRuntimeDirectory();
    auto host = std::shared_ptr<MachXPCHost>(new MachXPCHost(name, std::move(handler), registrationTimeout));
    host->m_path = folder / (name + ".sock");
    auto lockPath = folder / (name + ".lock");
    // The lock is held for the host's life: a live host keeps it, a dead one's is released by the kernel.
    host->m_lock = UniqueFd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!host->m_lock.isValid())
        throw fail(errno, std::strerror(errno));
    if (flock(host->m_lock.get(), LOCK_EX | LOCK_NB) != 0)
        throw fail(nameHeldCode, "a running host holds the name");
    // The socket is bound and listening under a hidden name, then renamed onto its own: a client that
    // connects as soon as the name appears is never refused. A hidden name is no host's name, and the
    // lock keeps it ours. The rename also replaces a socket left by a host that died.
    const auto unpublished = folder / ("." + name + ".new");
    sockaddr_un address;
    if (!makeAddress(host->m_path, address) || !makeAddress(unpublished, address))
        throw fail(ENAMETOOLONG, "the socket path is too long");
    unlink(unpublished.c_str()); // left by a host that died before renaming it
    host->m_socket = UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!host->m_socket.isValid())
        throw fail(errno, std::strerror(errno));
    if (bind(host->m_socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw fail(errno, std::strerror(errno));
    auto withdraw = [&](int code) {
        unlink(unpublished.c_str());
        return fail(code, std::strerror(code));
    };
    if (listen(host->m_socket.get(), 64) != 0)
        throw withdraw(errno);
    // Watched before it is published: clients would otherwise queue where nobody accepts them.
    std::weak_ptr<MachXPCHost> weakHost = host;
    std::lock_guard lock(host->m_mutex);
    // One-shot: one thread takes a turn of accepts, then arms it again (armListenerLocked).
    host->m_loopId
        = detail::XPCIOLoop::shared().add(host->m_socket.get(), EPOLLIN | EPOLLONESHOT, [weakHost](std::uint32_t) {
              if (auto self = weakHost.lock())
                  self->acceptClients();
          });
    if (host->m_loopId == 0)
        throw withdraw(errno ? errno : EIO); // the loop said why
    {
        // Listed before it is published; a host that fails from here is unlisted by its disposal.
        auto& published = publishedSockets();
        std::lock_guard listed(published.mutex);
        published.paths.push_back(host->m_path.native());
    }
    if (rename(unpublished.c_str(), host->m_path.c_str()) != 0) {
        const int code = errno;
        detail::XPCIOLoop::shared().remove(std::exchange(host->m_loopId, 0), host->m_socket.get());
        throw withdraw(code);
    }
    return host;
}

MachXPCHost::~MachXPCHost()
{
    dispose();
}

void MachXPCHost::armListenerLocked(double delay)
{
    if (m_disposed || m_loopId == 0)
        return;
    if (delay <= 0) {
        detail::XPCIOLoop::shared().modify(m_loopId, m_socket.get(), EPOLLIN | EPOLLONESHOT);
        return;
    }
    m_queue->asyncAfter(DispatchTime::now() + delay, [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) {
            std::lock_guard lock(self->m_mutex);
            self->armListenerLocked();
        }
    });
}

bool MachXPCHost::roomToAcceptLocked()
{
    if (m_closing.size() < maximumClosing)
        return true;
    std::erase_if(m_closing, [](const std::weak_ptr<XPCChannel>& channel) { return channel.expired(); });
    return m_closing.size() < maximumClosing;
}

void MachXPCHost::acceptClients()
{
    try {
        takeAcceptTurn();
    } catch (...) {
        // Short of memory, say: the listener, one-shot, must not be left unarmed.
        std::lock_guard lock(m_mutex);
        armListenerLocked(acceptPause);
        throw;
    }
}

void MachXPCHost::takeAcceptTurn()
{
    std::unique_lock lock(m_mutex);
    for (int turn = 0;; ++turn) {
        if (m_disposed || !m_socket.isValid())
            return;
        // Past its turn the socket waits behind the other ready ones; arming again reports it at once
        // if connections still wait.
        if (turn == acceptsPerTurn)
            return armListenerLocked();
        // Connections closed but not let go yet hold descriptors too: wait for them.
        if (!roomToAcceptLocked())
            return armListenerLocked(acceptPause / 10);
        // Accepted under the lock: dispose() closes the listening socket under it, and its number must
        // not go away meanwhile. The socket never blocks.
        UniqueFd client(accept4(m_socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client.isValid()) {
            const int code = errno;
            if (code == EAGAIN || code == EWOULDBLOCK)
                return armListenerLocked();
            if (code == ECONNABORTED || code == EINTR || code == EPROTO)
                continue;
            // No descriptor (or memory) to spare: the connection stays queued, and the socket, still
            // ready, would be reported again at once; wait for some to be given back.
            log(Line::noDescriptor,
                "XPC: host " + m_name + " cannot accept a connection: " + std::strerror(code) + "; pausing");
            return armListenerLocked(acceptPause);
        }
        lock.unlock();
        const bool sameUser = detail::checkPeerUser(client.get(), "a registration with host " + m_name);
        const pid_t process = sameUser ? detail::peerProcessID(client.get()) : 0;
        // A registration's listener comes as a descriptor, which the system can hand over only while
        // this process can make one (else it drops it unseen), and its handler connects back with a
        // socket pair: with no room for those, the peer is told why, before anything of it is read,
        // and registers again.
        if (sameUser && !canMakeDescriptors(descriptorsForARegistration)) {
            const std::string why
                = std::string("the host has no descriptor to spare to receive the listener: ") + std::strerror(errno);
            log(Line::shortOfDescriptors, "XPC: host " + m_name + " refused a registration: " + why);
            detail::sendAnswerUnread(client.get(), why);
            lock.lock();
            continue;
        }
        lock.lock();
        if (!sameUser || m_disposed)
            continue;
        std::shared_ptr<XPCChannel> evicted;
        // A full host makes room rather than refusing: a peer that keeps re-opening silent
        // connections must not lock the real application out. The eviction falls on the process
        // that holds the most, so a newcomer's connection is the last to go.
        if (m_clients.size() >= maximumConnectionsInProgress && !(evicted = evictSilentClientLocked())) {
            log(Line::full, "XPC: host " + m_name + " has too many registrations in progress; refused one");
            continue;
        }
        auto channel = XPCChannel::make(
            std::move(client), "registration with " + m_name, kMaximumRegistrationSize, m_unfinishedFrames);
        const auto deadline = std::chrono::steady_clock::now()
            + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(m_registrationTimeout));
        m_clients.emplace(channel, Client { process, ++m_acceptedCount, false, deadline });
        // The service waits this long for an answer: a connection still open then is of no use.
        scheduleCloseLateLocked(deadline);
        std::weak_ptr<MachXPCHost> weakSelf = shared_from_this();
        std::weak_ptr<XPCChannel> weakChannel = channel;
        lock.unlock();
        // Closed at once: it gives its descriptor back as soon as the loop lets go of it.
        if (evicted)
            evicted->close();
        channel->start({
            [weakSelf, weakChannel](Data payload, std::vector<UniqueFd> fds) {
                auto self = weakSelf.lock();
                auto channel = weakChannel.lock();
                if (self && channel)
                    self->handleRegistrationFrame(channel, payload, std::move(fds));
            },
            [weakSelf, weakChannel](XPCChannel::EndReason) {
                auto self = weakSelf.lock();
                auto channel = weakChannel.lock();
                if (self && channel)
                    self->forgetChannel(channel);
            },
        });
        lock.lock();
    }
}

std::shared_ptr<XPCChannel> MachXPCHost::evictSilentClientLocked()
{
    std::map<pid_t, std::size_t> held;
    for (auto& [channel, client] : m_clients)
        if (!client.registered)
            ++held[client.process];
    std::shared_ptr<XPCChannel> victim;
    const Client* chosen = nullptr;
    for (auto& [channel, client] : m_clients) {
        if (client.registered)
            continue;
        const bool better = !chosen || held[client.process] > held[chosen->process]
            || (held[client.process] == held[chosen->process] && client.accepted < chosen->accepted);
        if (better) {
            chosen = &client;
            victim = channel;
        }
    }
    if (!victim)
        return nullptr; // every connection is a registration being answered
    log(Line::eviction,
        "XPC: host " + m_name + " is full of silent connections; closed the oldest of process "
            + std::to_string(chosen->process) + ", which held " + std::to_string(held[chosen->process]));
    m_clients.erase(victim);
    m_closing.push_back(victim);
    return victim;
}

void MachXPCHost::scheduleCloseLateLocked(std::chrono::steady_clock::time_point when)
{
    // One wait at a time, for the earliest: connections are closed in the order they came.
    if (m_closeLateScheduled)
        return;
    m_closeLateScheduled = true;
    const double seconds = std::chrono::duration<double>(when - std::chrono::steady_clock::now()).count();
    m_queue->asyncAfter(DispatchTime::now() + std::max(seconds, 0.0), [weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock())
            self->closeLate();
    });
}

void MachXPCHost::closeLate()
{
    std::vector<std::shared_ptr<XPCChannel>> late;
    {
        std::lock_guard lock(m_mutex);
        m_closeLateScheduled = false;
        if (m_disposed)
            return;
        const auto now = std::chrono::steady_clock::now();
        std::optional<std::chrono::steady_clock::time_point> next;
        for (auto it = m_clients.begin(); it != m_clients.end();) {
            auto& [channel, client] = *it;
            if (!client.deadline || *client.deadline > now) {
                if (client.deadline && (!next || *client.deadline < *next))
                    next = client.deadline;
                ++it;
                continue;
            }
            // A registration waiting for a suspended host keeps its connection for the answer.
            const bool waiting = std::any_of(m_pending.begin(), m_pending.end(),
                [&](const Registration& registration) { return registration.channel == channel; });
            if (waiting) {
                client.deadline.reset();
                ++it;
                continue;
            }
            if (!client.registered)
                log(Line::late, "XPC: host " + m_name + " closed a connection that sent no registration in time");
            late.push_back(channel);
            m_closing.push_back(channel);
            it = m_clients.erase(it);
        }
        if (next)
            scheduleCloseLateLocked(*next);
    }
    for (auto& channel : late)
        channel->close();
}

void MachXPCHost::forgetChannel(const std::shared_ptr<XPCChannel>& channel)
{
    std::lock_guard lock(m_mutex);
    if (m_clients.erase(channel) != 0 && !m_disposed)
        m_closing.push_back(channel);
}

void MachXPCHost::handleRegistrationFrame(
    const std::shared_ptr<XPCChannel>& channel, const Data& payload, std::vector<UniqueFd> fds)
{
    auto refuse = [&](Line kind, const std::string& why) {
        log(kind, "XPC: host " + m_name + " dropped a registration: " + why);
        channel->send(registrationAnswer(false, why));
        channel->close();
    };
    Value message;
    try {
        if (!ranWithinMemory([&] { message = readRegistrationMessage(payload); }))
            return refuse(Line::outOfMemory, "there is not enough memory to read it");
    } catch (const Error& error) {
        return refuse(Line::notAList, error.localizedDescription());
    }
    auto* type = message.find("type");
    auto* identifier = message.find("identifier");
    if (!type || !type->stringValue() || *type->stringValue() != "register" || !identifier || !identifier->stringValue()
        || identifier->stringValue()->empty() || identifier->stringValue()->size() > kMaximumIdentifierLength)
        return refuse(Line::notARegistration, "it is not a registration");
    if (fds.size() != 1)
        return refuse(Line::noEndpoint, "it carries no endpoint");
    auto endpoint = XPCEndpoint::fromDescriptor(std::move(fds[0]));
    if (!endpoint)
        return refuse(Line::notAListener, "its endpoint is not a listener's");
    endpoint->shareDropLog(m_connectionDropLog);
    // Checked last: only a registration that is whole otherwise comes from another build, not from
    // a peer writing nonsense, and only that is told to the owner.
    auto* version = message.find("version");
    if (!version || version->integerValue() != linkVersion) {
        refuse(Line::otherVersion,
            "it speaks " + describeVersion(version) + ", this host version " + std::to_string(linkVersion)
                + "; both ends must come from the same build");
        std::lock_guard lock(m_mutex);
        if (m_disposed)
            return;
        m_otherVersionRefused = *identifier->stringValue();
        m_queue->async([self = shared_from_this()] { self->deliverPending(); });
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_disposed)
            return;
        if (auto found = m_clients.find(channel); found != m_clients.end())
            found->second.registered = true;
        m_pending.push_back({ *identifier->stringValue(), std::move(endpoint), channel });
    }
    auto self = shared_from_this();
    m_queue->async([self] { self->deliverPending(); });
}

void MachXPCHost::deliverPending()
{
    for (;;) {
        std::lock_guard running(m_handlerMutex);
        Registration registration;
        ConnectionHandler handler;
        {
            std::unique_lock lock(m_mutex);
            if (m_disposed || !m_resumed)
                return;
            if (m_pending.empty()) {
                // Refusals are told after the registrations that came before them.
                auto refused = std::exchange(m_otherVersionRefused, std::nullopt);
                auto tell = m_otherVersionHandler;
                lock.unlock();
                if (refused && tell)
                    tell(*refused);
                return;
            }
            registration = std::move(m_pending.front());
            m_pending.pop_front();
            handler = m_handler;
        }
        // A registration the handler did not take (its host is going away, or it could not connect
        // back) is refused with the reason: answered as taken, the client would believe itself linked
        // to a host that never connects to it.
        const Answer answer = handler ? handler(registration.identifier, registration.endpoint)
                                      : Answer::refused("the host is going away");
        registration.channel->send(registrationAnswer(answer.isTaken(), answer.reason()));
        if (!answer.isTaken())
            registration.channel->close();
    }
}

void MachXPCHost::setOtherVersionHandler(OtherVersionHandler handler)
{
    std::lock_guard lock(m_mutex);
    if (!m_disposed)
        m_otherVersionHandler = std::move(handler);
}

void MachXPCHost::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_disposed || m_resumed)
            return;
        m_resumed = true;
    }
    auto self = shared_from_this();
    m_queue->async([self] { self->deliverPending(); });
}

void MachXPCHost::suspend()
{
    std::lock_guard lock(m_mutex);
    m_resumed = false;
}

void MachXPCHost::dispose()
{
    ConnectionHandler released;
    OtherVersionHandler releasedOtherVersion;
    std::map<std::shared_ptr<XPCChannel>, Client> clients;
    {
        std::lock_guard lock(m_mutex);
        if (m_disposed)
            return;
        m_disposed = true;
        m_resumed = false;
        released = std::move(m_handler);
        m_handler = nullptr;
        releasedOtherVersion = std::move(m_otherVersionHandler);
        m_otherVersionHandler = nullptr;
        m_otherVersionRefused.reset();
        if (m_loopId != 0)
            detail::XPCIOLoop::shared().remove(m_loopId, m_socket.get());
        m_loopId = 0;
        if (m_socket.isValid())
            removePublished(m_path);
        m_socket.reset();
        m_lock.reset();
        m_pending.clear();
        m_closing.clear();
        clients.swap(m_clients);
    }
    for (auto& [client, registered] : clients)
        client->close();
    // What peers caused and is still held back is told now, the host's connections being gone.
    for (auto& line : m_lines)
        line.flush();
    // Wait for a handler that is running now, unless it is the caller.
    if (!m_queue->isCurrent())
        std::lock_guard running(m_handlerMutex);
}

std::string MachXPCHost::debugDescription() const
{
    std::lock_guard lock(m_mutex);
    std::ostringstream text;
    text << "<MachXPCHost: " << static_cast<const void*>(this) << "; name = " << m_name
         << "; socket = " << m_path.string() << "; "
         << (m_disposed ? "disposed" : (m_resumed ? "resumed" : "suspended")) << ">";
    return text.str();
}

} // namespace platform
