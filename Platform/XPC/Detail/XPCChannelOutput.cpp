// A channel's output: frames queued, counted as they are held, and written as the socket takes them.
#include "Platform/XPC/Detail/XPCChannel.hpp"

#include "Platform/XPC/Detail/XPCChannelEvents.hpp"

#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>

namespace platform::detail {

using channelEvents::kHeldEvents;
using channelEvents::watchedEvents;

namespace {
    // What the allocator takes for a block of `size` bytes: glibc's header beside it, rounded up to 16
    // bytes, and never less than its smallest block.
    constexpr std::size_t allocated(std::size_t size)
    {
        return size == 0 ? 0 : std::max<std::size_t>(32, (size + 8 + 15) / 16 * 16);
    }
    // A shared piece's buffer, with its count, as std::make_shared allocates it.
    constexpr std::size_t sharedBufferEntry = allocated(sizeof(Data) + 2 * sizeof(long));
} // namespace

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
    if (answer) {
        // Stamped before the bytes count, for the both-ways look.
        const auto before = m_answerBytes.load(std::memory_order_seq_cst);
        if (before < maximumUnreadAnswerBytesAwaitingReplies
            && before + held >= maximumUnreadAnswerBytesAwaitingReplies)
            m_answerBytesPastAt.store(pacingNow(), std::memory_order_seq_cst);
        m_answerBytes.fetch_add(held, std::memory_order_seq_cst);
    }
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

} // namespace platform::detail
