// A channel's input: the socket read in turns, its frames handed to the frame handler.
#include "Platform/XPC/Detail/XPCChannel.hpp"

#include "Platform/Foundation/OutOfMemory.hpp"

#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace platform::detail {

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
    xpcLogPacedIfMemoryAllows(XPCPeerLine::outOfMemory,
        [&] { return "XPC: not enough memory to read a frame on " + m_label + "; closing it"; });
}

} // namespace platform::detail
