// Where a channel stops reading its peer, and what lets it read again: the frames it handed on, and the
// answers that wait unwritten.
#include "Platform/XPC/Detail/XPCChannel.hpp"

#include "Platform/Dispatch/LogPacing.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"

#include <unistd.h>

#include <algorithm>

namespace platform::detail {

XPCChannel::HandedOn::HandedOn(std::shared_ptr<XPCChannel> channel, bool answers)
    : m_channel(std::move(channel))
    , m_answers(answers)
{
    m_channel->m_framesHandedOn.fetch_add(1, std::memory_order_acq_rel);
    if (m_answers)
        m_channel->m_answersHandedOn.fetch_add(1, std::memory_order_seq_cst);
}

XPCChannel::HandedOn& XPCChannel::HandedOn::operator=(HandedOn&& other) noexcept
{
    if (this != &other) {
        release();
        m_channel = std::move(other.m_channel);
        m_answers = other.m_answers;
    }
    return *this;
}

void XPCChannel::HandedOn::release()
{
    auto channel = std::move(m_channel);
    if (!channel || channel->isEnding())
        return;
    // Its answer, if any, is queued now: once every answer handed on is, the channel held for them
    // reads on if the answers unwritten allow (then reading the next calls together).
    if (m_answers && channel->m_answersHandedOn.fetch_sub(1, std::memory_order_seq_cst) == 1)
        channel->takeAnswersHold();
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

bool XPCChannel::answerBytesPastBound() const
{
    const auto bound = m_awaitsReplies.load(std::memory_order_seq_cst) ? maximumUnreadAnswerBytesAwaitingReplies
                                                                       : maximumUnreadAnswerBytes;
    return m_answerBytes.load(std::memory_order_seq_cst) >= bound;
}

bool XPCChannel::answersPastBound() const
{
    return m_answersHandedOn.load(std::memory_order_seq_cst) >= maximumAnswersHandedOn || answerBytesPastBound();
}

bool XPCChannel::heldBothWays() const
{
    return m_awaitsReplies.load(std::memory_order_seq_cst)
        && m_answerBytes.load(std::memory_order_seq_cst) >= maximumUnreadAnswerBytesAwaitingReplies;
}

std::int64_t XPCChannel::pacingNow() noexcept
{
    try {
        return LogPacing::current()->now().time_since_epoch().count();
    } catch (...) {
        return unknownTime;
    }
}

void XPCChannel::watchAnswersHold(LogPacing::Duration after)
{
    if (m_answersHoldWatched.exchange(true, std::memory_order_seq_cst))
        return;
    try {
        LogPacing::current()->after(after, [weak = weak_from_this()] {
            if (auto channel = weak.lock())
                channel->lookAtAnswersHold();
        });
    } catch (...) {
        m_answersHoldWatched.store(false, std::memory_order_seq_cst);
        throw;
    }
}

void XPCChannel::lookAtAnswersHold()
{
    // One look is due at a time, and only while holds come: a hold set after this, that finds none
    // due, asks for its own.
    m_answersHoldWatched.store(false, std::memory_order_seq_cst);
    if (isEnding() || !m_answersResume.load(std::memory_order_seq_cst))
        return;
    if (!heldBothWays()) {
        // Held one way only: both ways, it is looked at again by then, however it gets there.
        ranWithinMemory([&] { watchAnswersHold(heldBothWaysTellAfter); });
        return;
    }
    // Held both ways since the latest of: the hold, the answers at the higher bound, replies awaited. A
    // time the clock could not give counts from now.
    const auto now = pacingNow();
    auto since = std::int64_t { 0 };
    for (auto* at : { &m_answersHeldAt, &m_answerBytesPastAt, &m_awaitsRepliesAt }) {
        auto time = at->load(std::memory_order_seq_cst);
        if (time == unknownTime && now != unknownTime && at->compare_exchange_strong(time, now))
            time = now;
        since = std::max(since, time);
    }
    // Never less than nothing: a clock installed meanwhile may run from another start.
    const auto held = std::max(LogPacing::Duration(now - since), LogPacing::Duration::zero());
    if (now == unknownTime || since == unknownTime || held < heldBothWaysTellAfter) {
        ranWithinMemory([&] {
            watchAnswersHold(now == unknownTime || since == unknownTime ? heldBothWaysTellAfter
                                                                        : heldBothWaysTellAfter - held);
        });
        return;
    }
    // Told once: a look comes again only with another hold. The end that connected made the socket
    // pair itself, and the system names that maker at both ends: a process of our own is no peer.
    ranWithinMemory([&] {
        const pid_t peer = peerProcessID(m_fd.get());
        const std::string process = peer > 0 && peer != getpid() ? " (process " + std::to_string(peer) + ")" : "";
        xpcLogPaced(XPCPeerLine::heldBothWays,
            "XPC: " + m_label + " and its peer" + process + " have read none of each other's answers for "
                + std::to_string(heldBothWaysTellAfter.count())
                + " s: each waits for the other, and calls awaiting replies on it wait until it ends");
    });
}

bool XPCChannel::answersWaitUnread()
{
    // Answers still to be made hold back only the next frame to hand on: without one, the channel
    // reads on (at most a read beyond the frame), and a call answered at once costs no hold.
    if (!answersPastBound() || (!answerBytesPastBound() && !m_reader.hasFrame()))
        return false;
    // A hold still set (one a thread that served before left) keeps its resume. The one set here is
    // made now, before the hold: the write or call that takes it, on another thread, may not allocate.
    if (!m_answersResume.load(std::memory_order_seq_cst)) {
        if (!m_spareAnswersResume)
            m_spareAnswersResume = makeResume();
        m_answersHeldAt.store(pacingNow(), std::memory_order_seq_cst);
        m_answersResume.store(m_spareAnswersResume.release(), std::memory_order_seq_cst);
        watchAnswersHold(heldBothWaysTellAfter);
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
    // Stamped before it holds, for the both-ways look: a stamp of an earlier wait would tell too soon.
    if (awaits && !m_awaitsReplies.load(std::memory_order_seq_cst))
        m_awaitsRepliesAt.store(pacingNow(), std::memory_order_seq_cst);
    if (m_awaitsReplies.exchange(awaits, std::memory_order_seq_cst) == awaits || !awaits)
        return;
    // Held for its answers below the higher bound: reads again, for the replies.
    takeAnswersHold();
}

} // namespace platform::detail
