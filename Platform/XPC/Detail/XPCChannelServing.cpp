// A thread of the loop serving a channel: its turn, the events it takes, and the arming that lets it go.
#include "Platform/XPC/Detail/XPCChannel.hpp"

#include "Platform/XPC/Detail/XPCChannelEvents.hpp"

#include <optional>

namespace platform::detail {

using channelEvents::kHeldEvents;
using channelEvents::watchedEvents;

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

} // namespace platform::detail
