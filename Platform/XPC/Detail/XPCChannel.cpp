#include "Platform/XPC/Detail/XPCChannel.hpp"

#include "Platform/Foundation/OutOfMemory.hpp"

#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace platform::detail {

namespace {
    // Between frames a channel is watched edge-triggered: a small frame wakes one thread, and arming
    // costs nothing after it. While a large frame comes in or output waits for room, bytes keep
    // arriving as a thread serves the channel, and each arrival would wake another thread only to find
    // it busy: then one event at a time, armed again by the serving thread when it lets go
    // (level-triggered, so anything that came meanwhile reports itself at once on arming).
    constexpr std::uint32_t kIdleEvents = EPOLLIN | EPOLLRDHUP | EPOLLET;
    constexpr std::uint32_t kBusyEvents = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;

    std::uint32_t watchedEvents(bool writes, bool frameUnderWay)
    {
        return writes ? kBusyEvents | EPOLLOUT : frameUnderWay ? kBusyEvents : kIdleEvents;
    }
    // While reading is held: room to write alone, else what waits to be read would report itself
    // again and again to threads that may not read it.
    constexpr std::uint32_t kHeldEvents = EPOLLOUT | EPOLLONESHOT;

    // What the allocator takes for a block of `size` bytes: glibc's header beside it, rounded up to 16
    // bytes, and never less than its smallest block.
    constexpr std::size_t allocated(std::size_t size)
    {
        return size == 0 ? 0 : std::max<std::size_t>(32, (size + 8 + 15) / 16 * 16);
    }
    // A shared piece's buffer, with its count, as std::make_shared allocates it.
    constexpr std::size_t sharedBufferEntry = allocated(sizeof(Data) + 2 * sizeof(long));
} // namespace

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

XPCChannel::HandedOn::HandedOn(std::shared_ptr<XPCChannel> channel)
    : m_channel(std::move(channel))
{
    m_channel->m_framesHandedOn.fetch_add(1, std::memory_order_acq_rel);
}

XPCChannel::HandedOn& XPCChannel::HandedOn::operator=(HandedOn&& other) noexcept
{
    if (this != &other) {
        release();
        m_channel = std::move(other.m_channel);
    }
    return *this;
}

void XPCChannel::HandedOn::release()
{
    auto channel = std::move(m_channel);
    if (!channel || channel->isEnding())
        return;
    // A channel held for them reads again once half are let go, not at the first: a turn then reads
    // many frames, rather than one for each let go, each a turn of the loop. Nothing here allocates: a
    // frame is let go where memory may have run out, from a destructor, and its resume was made ready
    // when the hold was set.
    if (channel->m_framesHandedOn.fetch_sub(1, std::memory_order_seq_cst) - 1 > framesHandedOnToResume
        || !channel->m_framesResume.load(std::memory_order_seq_cst))
        return;
    if (std::unique_ptr<XPCIOLoop::Prepared> resume {
            channel->m_framesResume.exchange(nullptr, std::memory_order_seq_cst) })
        XPCIOLoop::shared().post(*resume);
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

bool XPCChannel::send(Data payload, UniqueFd passedFd)
{
    auto size = payload.size();
    std::vector<XPCBytes> pieces;
    pieces.emplace_back(std::move(payload));
    return queue(std::move(pieces), size, std::move(passedFd), true);
}

bool XPCChannel::send(std::vector<XPCBytes> pieces)
{
    std::size_t size = 0;
    for (auto& piece : pieces)
        size += piece.size();
    return queue(std::move(pieces), size, {}, true);
}

bool XPCChannel::enqueue(std::vector<XPCBytes> pieces, bool answer)
{
    std::size_t size = 0;
    for (auto& piece : pieces)
        size += piece.size();
    return queue(std::move(pieces), size, {}, false, answer);
}

void XPCChannel::flush()
{
    std::lock_guard lock(m_mutex);
    // While writes are watched the socket is full, and the loop writes when it drains.
    if (m_ending || !m_started || m_outgoing.empty() || m_watchingWrites.load(std::memory_order_relaxed))
        return;
    if (!flushLocked()) {
        requestEndLocked(EndReason::failed);
        return;
    }
    updateInterestLocked();
}

bool XPCChannel::queue(
    std::vector<XPCBytes> pieces, std::size_t payloadSize, UniqueFd passedFd, bool writeNow, bool answer)
{
    std::lock_guard lock(m_mutex);
    if (m_ending)
        return false;
    if (payloadSize > XPCFrame::maximumPayloadSize) {
        xpcLogError("XPC: not sending a frame of " + std::to_string(payloadSize) + " bytes on " + m_label
            + ": over the frame limit");
        return false;
    }
    Outgoing outgoing { XPCFrame::header(payloadSize), std::move(pieces), payloadSize, 0, std::move(passedFd), answer };
    outgoing.held = heldBy(outgoing);
    if (m_queuedBytes + outgoing.held > maximumQueuedBytes) {
        // Paced: a peer that reads nothing meets it as often as it asks.
        xpcLogPaced(
            XPCPeerLine::outputQueueFull, "XPC: output queue of " + m_label + " is full; a message was dropped");
        return false;
    }
    bool wasEmpty = m_outgoing.empty();
    const std::size_t held = outgoing.held;
    // Counted once queued: a frame the queue had no memory for holds nothing, and counted it would
    // hold the channel for answers that no write ever drains.
    m_outgoing.push_back(std::move(outgoing));
    m_queuedBytes += held;
    if (answer)
        m_answerBytes.fetch_add(held, std::memory_order_seq_cst);
    // A frame queued behind others is written by whoever writes those (a flush to come, or the loop).
    if (!m_started || !wasEmpty || !writeNow)
        return true;
    if (!flushLocked()) {
        requestEndLocked(EndReason::failed);
        return true;
    }
    updateInterestLocked();
    return true;
}

std::size_t XPCChannel::heldBy(const Outgoing& outgoing)
{
    // A small frame holds several times its bytes: its entry, its table of pieces and its buffer's
    // spare room. A shared piece is counted whole in each frame that holds it, as the write must still
    // move it.
    std::size_t held = sizeof(Outgoing) + allocated(outgoing.pieces.capacity() * sizeof(XPCBytes));
    for (const auto& piece : outgoing.pieces)
        held += allocated(piece.capacity()) + (piece.isShared() ? sharedBufferEntry : 0);
    return held;
}

bool XPCChannel::flushLocked()
{
    while (!m_outgoing.empty()) {
        iovec vectors[32];
        int count = 0;
        int passFd = -1;
        std::size_t index = 0;
        for (auto& item : m_outgoing) {
            if (count > 0 && count + 1 + static_cast<int>(item.pieces.size()) > 32)
                break;
            if (item.fd.isValid() && item.offset == 0) {
                if (index > 0)
                    break; // a descriptor travels with the first byte of its own frame
                passFd = item.fd.get();
            }
            std::size_t offset = item.offset;
            if (offset < item.header.size()) {
                vectors[count++] = { item.header.data() + offset, item.header.size() - offset };
                offset = 0;
            } else {
                offset -= item.header.size();
            }
            for (auto& piece : item.pieces) {
                if (count == 32)
                    break; // the rest goes with the next write
                if (offset < piece.size()) {
                    vectors[count++] = { const_cast<std::uint8_t*>(piece.data()) + offset, piece.size() - offset };
                    offset = 0;
                } else {
                    offset -= piece.size();
                }
            }
            ++index;
        }
        auto written
            = sendWithFd(m_fd.get(), vectors, static_cast<std::size_t>(count), passFd, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return true;
            return false;
        }
        auto remaining = static_cast<std::size_t>(written);
        while (remaining > 0 && !m_outgoing.empty()) {
            auto& item = m_outgoing.front();
            if (remaining && item.fd.isValid())
                item.fd.reset(); // passed with this write
            auto left = item.size() - item.offset;
            if (remaining >= left) {
                remaining -= left;
                m_queuedBytes -= item.held;
                if (item.answer)
                    m_answerBytes.fetch_sub(item.held, std::memory_order_seq_cst);
                m_outgoing.pop_front();
            } else {
                item.offset += remaining;
                remaining = 0;
            }
        }
        takeAnswersHold();
    }
    return true;
}

void XPCChannel::takeAnswersHold()
{
    if (answersPastBound() || !m_answersResume.load(std::memory_order_seq_cst))
        return;
    if (std::unique_ptr<XPCIOLoop::Prepared> resume { m_answersResume.exchange(nullptr, std::memory_order_seq_cst) })
        XPCIOLoop::shared().post(*resume);
}

std::unique_ptr<XPCIOLoop::Prepared> XPCChannel::makeResume()
{
    // The loop keeps a channel that is not ended alive; one ended needs no resume.
    return std::make_unique<XPCIOLoop::Prepared>([weak = weak_from_this()] {
        if (auto channel = weak.lock())
            channel->serve(kResume | XPCIOLoop::kOneShotDelivery);
    });
}

bool XPCChannel::prepareFramesResume()
{
    if (m_spareFramesResume || m_framesHandedOn.load(std::memory_order_seq_cst) < maximumFramesHandedOn)
        return true;
    return ranWithinMemory([&] { m_spareFramesResume = makeResume(); });
}

bool XPCChannel::tooManyFramesHandedOn()
{
    if (m_framesHandedOn.load(std::memory_order_seq_cst) < maximumFramesHandedOn)
        return false;
    // A hold still set (this turn's, or one a thread that served before left) keeps its resume.
    if (!m_framesResume.load(std::memory_order_seq_cst))
        m_framesResume.store(m_spareFramesResume.release(), std::memory_order_seq_cst);
    // Enough may have been let go meanwhile, before the hold was set: look again.
    if (m_framesHandedOn.load(std::memory_order_seq_cst) > framesHandedOnToResume)
        return true;
    // Taken back: read on. Else a frame let go took it, and its resume brings this channel back.
    std::unique_ptr<XPCIOLoop::Prepared> taken { m_framesResume.exchange(nullptr, std::memory_order_seq_cst) };
    if (!taken)
        return true;
    if (!m_spareFramesResume)
        m_spareFramesResume = std::move(taken);
    return false;
}

bool XPCChannel::answersPastBound() const
{
    const auto bound = m_awaitsReplies.load(std::memory_order_seq_cst) ? maximumUnreadAnswerBytesAwaitingReplies
                                                                      : maximumUnreadAnswerBytes;
    return m_answerBytes.load(std::memory_order_seq_cst) >= bound;
}

bool XPCChannel::answersWaitUnread()
{
    if (!answersPastBound())
        return false;
    // A hold still set (one a thread that served before left) keeps its resume. The one set here is
    // made now, before the hold: the write or call that takes it, on another thread, may not allocate.
    if (!m_answersResume.load(std::memory_order_seq_cst)) {
        if (!m_spareAnswersResume)
            m_spareAnswersResume = makeResume();
        m_answersResume.store(m_spareAnswersResume.release(), std::memory_order_seq_cst);
    }
    // A write that drained them, or a call of this end, may have looked before the hold was set:
    // look again.
    if (answersPastBound())
        return true;
    // Taken back: read on. Else a write or a call took it, and its resume brings this channel back.
    std::unique_ptr<XPCIOLoop::Prepared> taken { m_answersResume.exchange(nullptr, std::memory_order_seq_cst) };
    if (!taken)
        return true;
    m_spareAnswersResume = std::move(taken);
    return false;
}

void XPCChannel::awaitReplies(bool awaits)
{
    if (m_awaitsReplies.exchange(awaits, std::memory_order_seq_cst) == awaits || !awaits)
        return;
    // Held for its answers below the higher bound: reads again, for the replies.
    takeAnswersHold();
}

void XPCChannel::updateInterestLocked()
{
    bool want = !m_outgoing.empty();
    auto id = m_loopId.load(std::memory_order_relaxed);
    if (want == m_watchingWrites.load(std::memory_order_relaxed) || id == 0)
        return;
    m_watchingWrites.store(want, std::memory_order_seq_cst);
    // Held, a channel is armed for writing alone, and left as it is once nothing waits to be written.
    // The serving thread may hold or resume reading meanwhile, arming after its own look at the writes:
    // look again after arming, so that its events are never undone with the old mode's.
    for (;;) {
        const bool held = m_readingHeld.load(std::memory_order_seq_cst);
        if (!held)
            XPCIOLoop::shared().modify(
                id, m_fd.get(), watchedEvents(want, m_frameUnderWay.load(std::memory_order_relaxed)));
        else if (want)
            XPCIOLoop::shared().modify(id, m_fd.get(), kHeldEvents);
        if (m_readingHeld.load(std::memory_order_seq_cst) == held)
            return;
    }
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

void XPCChannel::serve(std::uint32_t events)
{
    if (m_pendingEvents.fetch_or(events | kServing, std::memory_order_seq_cst) & kServing) {
        // The serving thread takes these events before it lets go; one that sleeps on the socket is
        // woken for them, as the socket alone may not wake it (an end requested, room to write).
        wakeWaitingThread();
        return;
    }
    beginTurn();
    // A resumed turn runs on the thread of the posted blocks: no handler runs on it.
    m_mayRunFirstHere = (events & kResume) == 0;
    serveRestOfTurnAndLetGo(false);
}

void XPCChannel::beginTurn()
{
    m_framesLeft = framesATurn;
    m_readsLeft = readsATurn;
    m_bytesLeft = bytesATurn;
    m_turnSpent = false;
}

void XPCChannel::serveRestOfTurnAndLetGo(bool disarmed)
{
    bool underWay = false;
    bool turnSpent = false;
    bool held = false;
    try {
        for (;;) {
            const auto taken = m_pendingEvents.exchange(kServing, std::memory_order_seq_cst) & ~kServing;
            disarmed = disarmed || (taken & XPCIOLoop::kOneShotDelivery) != 0;
            if (!m_ended)
                handleEvents(taken);
            // The reader belongs to the serving thread: look at it before letting go.
            underWay = !m_ended && m_reader.bufferedBytes() > 0;
            // A frame that goes on arriving while this thread serves: one-shot at once, or every arrival
            // wakes another thread, whose events keep this one here until the frame is whole.
            if (underWay && !m_frameUnderWay.exchange(true, std::memory_order_acq_rel))
                arm(true);
            // Read before letting go: the channel's next turn may start on another thread at once.
            turnSpent = m_turnSpent;
            held = m_held;
            if (letGoUnlessEventsWait(turnSpent))
                break;
        }
    } catch (...) {
        // What a handler lets out goes on to the loop, but never leaves the channel marked as served
        // (no thread would serve it again) nor half read: it ends first, still as this thread's.
        letGoAfterThrow();
        throw;
    }
    // Held, the channel is armed for reading again only by the resume: else what waits on the socket
    // would report itself at once, again and again, to threads that may not read it.
    if (!held)
        rearm(disarmed || turnSpent, underWay);
    else
        armHeld();
}

bool XPCChannel::letGoUnlessEventsWait(bool turnSpent)
{
    auto current = m_pendingEvents.load(std::memory_order_acquire);
    for (;;) {
        const auto waiting = current & ~kServing;
        // A requested end and a resume are always taken now. Other events are taken while the turn
        // lasts; past it they are left to arming again, which reports what is still ready behind the
        // other sockets.
        if ((waiting & (kEndRequested | kResume)) || (waiting && !turnSpent && !m_ended))
            return false;
        if (m_pendingEvents.compare_exchange_weak(current, 0, std::memory_order_acq_rel))
            return true;
    }
}

void XPCChannel::letGoAfterThrow()
{
    if (!m_ended) {
        try {
            end(EndReason::failed);
        } catch (...) {
            m_pendingEvents.store(0, std::memory_order_release);
            throw;
        }
    }
    m_pendingEvents.store(0, std::memory_order_release);
}

void XPCChannel::rearm(bool disarmed, bool underWay)
{
    // Senders read whether a frame is under way when they change the events watched. A stale value
    // costs only wake-ups: a one-shot delivery is always armed again.
    bool wasUnderWay = m_frameUnderWay.exchange(underWay, std::memory_order_acq_rel);
    if (!disarmed && !underWay && !wasUnderWay && !m_watchingWrites.load(std::memory_order_acquire))
        return; // still armed, edge-triggered
    arm(underWay);
}

void XPCChannel::armHeld()
{
    auto id = m_loopId.load(std::memory_order_acquire);
    if (id == 0 || m_ending.load(std::memory_order_acquire))
        return;
    // A sender that starts watching writes after this look arms them itself (updateInterestLocked).
    if (m_watchingWrites.load(std::memory_order_seq_cst))
        XPCIOLoop::shared().modify(id, m_fd.get(), kHeldEvents);
}

void XPCChannel::arm(bool underWay)
{
    // Without the lock: a sender that holds it may be writing, and waiting for it here costs a
    // context switch on every call.
    auto id = m_loopId.load(std::memory_order_acquire);
    if (id == 0) {
        std::lock_guard lock(m_mutex); // start may not have stored the id yet
        id = m_loopId.load(std::memory_order_acquire);
    }
    if (id == 0 || m_ending.load(std::memory_order_acquire))
        return; // the end is under way, and removes the registration
    // A sender that changes the events watched arms them itself after storing them; look again after
    // arming, so that a change in between is never undone with the old events.
    for (bool writes = m_watchingWrites.load(std::memory_order_acquire);;) {
        XPCIOLoop::shared().modify(id, m_fd.get(), watchedEvents(writes, underWay));
        bool now = m_watchingWrites.load(std::memory_order_acquire);
        if (now == writes)
            return;
        writes = now;
    }
}

void XPCChannel::handleEvents(std::uint32_t events)
{
    auto endRequested = [this]() -> std::optional<EndReason> {
        if (!m_ending.load(std::memory_order_acquire))
            return std::nullopt;
        std::lock_guard lock(m_mutex);
        return m_endReason;
    };
    if (auto reason = endRequested()) {
        end(*reason);
        return;
    }
    // A peer gone reports no room to write, only its end: the write then fails.
    if (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) {
        std::lock_guard lock(m_mutex);
        if (!flushLocked()) {
            m_ending = true;
            m_endReason = EndReason::failed;
        } else {
            updateInterestLocked();
        }
    }
    if (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR | kResume))
        readAvailable((events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0);
    if (auto reason = endRequested(); reason && !m_ended)
        end(*reason);
}

void XPCChannel::readAvailable(bool toTheEnd)
{
    // A peer's frame may be more than this process can hold, or make its reader want more: the channel
    // ends, the process and its other channels go on. Only the reading is covered: what the frame
    // handler lets out is the handler's own, and leaves through serve.
    if (!ranWithinMemory([&] {
            if (m_readBuffer.empty())
                m_readBuffer.resize(firstReadChunk);
        }))
        return endForWantOfMemory();
    bool drained = false;
    for (;;) {
        // Frames read in an earlier turn go first: the reader holds no more than one read beyond what
        // it has handed out.
        if (!handFrames())
            return;
        // A waiting thread whose wait is over reads no further: what is left reports itself to the loop
        // when the channel is armed again, which it always is after a wait.
        if (m_waiting && !(*m_waiting)())
            return;
        if (m_reader.isBroken()) {
            end(EndReason::brokenStream);
            return;
        }
        if (!chargeBudget()) {
            xpcLogPaced(XPCPeerLine::unfinishedFramesOverBudget,
                "XPC: " + m_label + " holds more bytes of unfinished frames than its budget allows; closing it");
            end(EndReason::brokenStream);
            return;
        }
        // What the last read gave is handed, looked at and charged: the socket had no more. A frame
        // still arriving is read on, as the writer is likely adding to it now: ending the turn would
        // cost its every piece a wake-up.
        if (drained && m_reader.bufferedBytes() == 0)
            return;
        if (m_readsLeft == 0 || m_bytesLeft == 0 || m_framesLeft < 0) {
            m_turnSpent = true;
            return;
        }
        --m_readsLeft;
        // A large frame under way is read straight into its own buffer, not through the chunk.
        const std::size_t missing = m_reader.remainingInFrame();
        const bool direct = missing >= directReadSize;
        // A large frame keeps arriving as it is read: one-shot before its chunks wake other threads.
        if (direct && !m_frameUnderWay.exchange(true, std::memory_order_acq_rel))
            arm(true);
        void* space = m_readBuffer.data();
        std::size_t size = m_readBuffer.size();
        if (direct) {
            size = std::min(missing, readChunk);
            if (!ranWithinMemory([&] { space = m_reader.directSpace(size); }))
                return endForWantOfMemory();
        }
        bool cut = false;
        const std::size_t fdsBefore = m_receivedFds.size();
        auto received = receiveWithFds(m_fd.get(), space, size, MSG_DONTWAIT, mostFdsARead, m_receivedFds, &cut);
        if (direct)
            m_reader.commitDirect(received > 0 ? static_cast<std::size_t>(received) : 0);
        if (received < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            if (errno == ENOMEM)
                return endForWantOfMemory();
            end(errno == ECONNRESET ? EndReason::peerClosed : EndReason::failed);
            return;
        }
        // The system cuts the descriptors of a read short when there are more than it has room for, and
        // also when this process can make no more: fewer came than there was room for.
        if (cut && m_receivedFds.size() - fdsBefore < mostFdsARead) {
            xpcLogPaced(XPCPeerLine::noDescriptorToReceive,
                "XPC: " + m_label + " was passed a descriptor this process has no room to receive; closing it");
            end(EndReason::brokenStream);
            return;
        }
        if (cut || m_receivedFds.size() > maximumPendingFds) {
            xpcLogPaced(
                XPCPeerLine::tooManyDescriptors, "XPC: " + m_label + " passed too many descriptors; closing it");
            end(EndReason::brokenStream);
            return;
        }
        if (received == 0) {
            end(EndReason::peerClosed);
            return;
        }
        m_bytesLeft -= std::min(m_bytesLeft, static_cast<std::size_t>(received));
        bool appended = true;
        if (!direct && !ranWithinMemory([&] {
                appended = m_reader.append(m_readBuffer.data(), static_cast<std::size_t>(received));
                // Filled: more is on its way.
                if (static_cast<std::size_t>(received) == m_readBuffer.size() && m_readBuffer.size() < readChunk)
                    m_readBuffer = std::vector<std::uint8_t>(std::min(m_readBuffer.size() * 2, readChunk));
            }))
            return endForWantOfMemory();
        if (!appended) {
            xpcLogPaced(XPCPeerLine::frameTooLong,
                "XPC: refused a frame of " + std::to_string(m_reader.refusedLength()) + " bytes on " + m_label
                    + " (limit " + std::to_string(m_reader.maximumPayloadSize()) + "); closing it");
        }
        // A read that carried no descriptors and stopped short of its room found the socket drained:
        // a stream socket stops short only there, after bytes that carried descriptors (no new edge
        // comes for what is queued behind them: read on), or at a mark of urgent bytes, which only a
        // peer holding back its own frames sends. What comes after this read is a new edge. Asking the
        // socket again would cost every frame a read that finds nothing. A peer that hung up before
        // this turn sends no further edge: its end is read for.
        drained = !toTheEnd && static_cast<std::size_t>(received) < size && m_receivedFds.size() == fdsBefore;
    }
}

bool XPCChannel::handFrames()
{
    for (;;) {
        // A channel whose end is requested takes no further frame: the end comes next.
        if (m_ended || m_ending.load(std::memory_order_acquire))
            return false;
        // Past the frames handed on that are still held, the channel neither hands nor reads more until
        // they fall below the bound, its socket filling meanwhile; likewise past the answers that wait
        // unwritten, until the peer reads them. A waiting thread too (maximumFramesHandedOn).
        bool held = false;
        if (!prepareFramesResume()
            || !ranWithinMemory([&] { held = tooManyFramesHandedOn() || answersWaitUnread(); })) {
            endForWantOfMemory();
            return false;
        }
        m_held = held;
        if (m_readingHeld.load(std::memory_order_relaxed) != m_held)
            m_readingHeld.store(m_held, std::memory_order_seq_cst);
        if (m_held)
            return false;
        // Past its turn, what is read waits while bytes wait on the socket too: their readiness brings
        // the channel back, behind the other ready sockets. With none, nothing would; the rest is handed
        // in this turn (at most one read's worth), asking the socket no more.
        if (m_framesLeft == 0 && m_reader.bufferedBytes() > 0) {
            if (bytesWaiting()) {
                m_turnSpent = true;
                return false;
            }
            m_framesLeft = -1;
        }
        std::optional<Data> payload;
        if (!ranWithinMemory([&] { payload = m_reader.nextFrame(); })) {
            endForWantOfMemory();
            return false;
        }
        if (!payload)
            return true;
        Serving serving { this, m_wait, false };
        if (m_framesLeft > 0) {
            serving.firstOfTurn = !m_wait && m_mayRunFirstHere && m_framesLeft == framesATurn;
            --m_framesLeft;
        }
        std::vector<UniqueFd> fds;
        fds.swap(m_receivedFds);
        if (m_handlers.frame)
            m_handlers.frame(std::move(*payload), std::move(fds), serving);
    }
}

bool XPCChannel::bytesWaiting() const
{
    int count = 0;
    return ioctl(m_fd.get(), FIONREAD, &count) == 0 && count > 0;
}

bool XPCChannel::chargeBudget()
{
    if (!m_budget)
        return true;
    std::size_t now = m_ended ? 0 : m_reader.bufferedBytes();
    std::size_t used = now >= m_charged ? m_budget->used.fetch_add(now - m_charged) + (now - m_charged)
                                        : m_budget->used.fetch_sub(m_charged - now) - (m_charged - now);
    m_charged = now;
    return now == 0 || used <= m_budget->limit;
}

void XPCChannel::endForWantOfMemory()
{
    // Ended before the line is made: with memory truly short, making it may fail too.
    end(EndReason::brokenStream);
    xpcLogPacedIfMemoryAllows(
        XPCPeerLine::outOfMemory, [&] { return "XPC: not enough memory to read a frame on " + m_label + "; closing it"; });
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
