#include "Platform/XPC/Detail/XPCChannel.hpp"

#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/XPC/Detail/XPCChannelEvents.hpp"

#include <sys/socket.h>

namespace platform::detail {

using channelEvents::watchedEvents;

std::shared_ptr<XPCChannel> XPCChannel::make(
    UniqueFd fd, std::string label, std::size_t maximumPayloadSize, std::shared_ptr<XPCUnfinishedFrameBudget> budget)
{
    std::shared_ptr<XPCChannel> channel(
        new XPCChannel(std::move(fd), std::move(label), maximumPayloadSize, std::move(budget)));
    // Asking for the end allocates nothing: it is asked where memory may have run out (a failed write,
    // a close from a destructor), and a channel marked as ending that is never served hangs its owner.
    // The loop keeps a channel that is started alive; one not started has nobody to tell.
    channel->m_endRequest = XPCIOLoop::Prepared([weak = std::weak_ptr(channel)] {
        if (auto channel = weak.lock())
            channel->serve(kEndRequested);
    });
    return channel;
}

std::shared_ptr<XPCChannel> XPCChannel::makeForMessages(UniqueFd fd, std::string label)
{
    auto channel = make(std::move(fd), std::move(label));
    channel->m_reader.setEnvelope(XPCFrameReader::Envelope::last);
    return channel;
}

XPCChannel::XPCChannel(
    UniqueFd fd, std::string label, std::size_t maximumPayloadSize, std::shared_ptr<XPCUnfinishedFrameBudget> budget)
    : m_fd(std::move(fd))
    , m_label(std::move(label))
    , m_reader(maximumPayloadSize)
    , m_budget(std::move(budget))
{
    setNonBlocking(m_fd.get());
    // A large frame crosses in fewer turns of writer and reader, each a wake-up on both sides; the
    // kernel caps it at its own maximum, and holds only what the peer has not read yet.
    int sendBuffer = sendBufferSize;
    setsockopt(m_fd.get(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
}

XPCChannel::~XPCChannel()
{
    delete m_framesResume.load(std::memory_order_acquire);
    delete m_answersResume.load(std::memory_order_acquire);
}

void XPCChannel::start(Handlers handlers)
{
    std::lock_guard lock(m_mutex);
    if (m_started || m_ending)
        return;
    m_started = true;
    m_handlers = std::move(handlers);
    auto self = shared_from_this();
    std::uint32_t events = watchedEvents(!m_outgoing.empty(), false);
    m_watchingWrites = !m_outgoing.empty();
    // Without the memory to watch it, the channel ends as for a socket the loop refuses: its owner hears.
    std::uint64_t id = 0;
    ranWithinMemory([&] {
        id = XPCIOLoop::shared().add(m_fd.get(), events, [self](std::uint32_t events) { self->serve(events); });
    });
    m_loopId = id;
    if (id == 0)
        requestEndLocked(EndReason::failed);
}

void XPCChannel::close()
{
    std::lock_guard lock(m_mutex);
    requestEndLocked(EndReason::closed);
}

void XPCChannel::closeHere()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_ending) {
            m_ending = true;
            m_endReason = EndReason::failed;
        }
    }
    // Served here rather than posted, which takes memory: an end already asked for may not have been.
    // Once served, the end lets go of the output before `ended` runs.
    serve(kEndRequested);
}

void XPCChannel::requestEndLocked(EndReason reason)
{
    if (m_ending)
        return;
    m_ending = true;
    m_endReason = reason;
    // Ended by whichever thread serves the channel next, after any read under way.
    XPCIOLoop::shared().post(m_endRequest);
}

void XPCChannel::end(EndReason reason)
{
    if (m_ended)
        return;
    m_ended = true;
    chargeBudget(); // gives this channel's share back
    {
        std::lock_guard lock(m_mutex);
        m_ending = true;
        m_outgoing.clear();
        m_queuedBytes = 0;
        m_answerBytes = 0;
        if (auto id = m_loopId.load(); id != 0)
            XPCIOLoop::shared().remove(id, m_fd.get());
    }
    // Closing here wakes the peer at once; the descriptor number is not reused before removal above.
    ::shutdown(m_fd.get(), SHUT_RDWR);
    m_receivedFds.clear();
    // Given back now: the channel itself may be let go a little later.
    m_readBuffer = {};
    auto handlers = std::move(m_handlers);
    m_handlers = {};
    if (handlers.ended)
        handlers.ended(reason);
}

} // namespace platform::detail
