// The thread that waits for its call's reply (XPCProxy::sendAndWait), serving the connection's channel
// itself meanwhile.
#include "Platform/XPC/XPCConnection.hpp"

#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/Detail/XPCReplyWait.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <utility>

namespace platform {

using detail::XPCChannel;
using detail::xpcLogError;

struct XPCConnection::ReplyWaiter {
    std::mutex mutex;
    std::condition_variable settled;
    std::atomic<bool> done { false };
    // The channel the waiting thread serves and may sleep on, woken when the call is settled elsewhere
    // (given up, forgotten, dropped): the socket alone would not wake it before its deadline.
    std::shared_ptr<XPCChannel> channel;

    void finish()
    {
        {
            std::lock_guard lock(mutex);
            // Before the channel's look at whether the thread sleeps, which looks at this after saying so.
            done.store(true, std::memory_order_seq_cst);
        }
        settled.notify_all();
        if (channel)
            channel->wakeWaitingThread();
    }
    bool isDone() const { return done.load(std::memory_order_seq_cst); }
    void waitUntil(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock lock(mutex);
        settled.wait_until(lock, deadline, [&] { return isDone(); });
    }
};

XPCConnection::ReplyWaiterRelease::ReplyWaiterRelease(ReplyWaiterRelease&& other) noexcept
    : waiter(std::move(other.waiter))
{
}

XPCConnection::ReplyWaiterRelease& XPCConnection::ReplyWaiterRelease::operator=(ReplyWaiterRelease&& other) noexcept
{
    if (this != &other) {
        if (waiter)
            waiter->finish();
        waiter = std::move(other.waiter);
    }
    return *this;
}

XPCConnection::ReplyWaiterRelease::~ReplyWaiterRelease()
{
    if (waiter)
        waiter->finish();
}

XPCPendingCall XPCProxy::sendAndWait(const std::string& selector, std::vector<XPCArgumentValue> arguments,
    std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp, double seconds) const
{
    auto* method = m_interface->method(selector);
    if (!method) {
        xpcLogError("XPC: not sending " + selector + ": not in " + m_interface->protocolName());
        XPCPendingCall none;
        none.m_settled = true;
        return none;
    }
    return m_connection->sendCallAndWait(*method, std::move(arguments), std::move(reply), std::move(givenUp), seconds);
}

XPCPendingCall XPCConnection::sendCallAndWait(const XPCMethod& method, std::vector<XPCArgumentValue> arguments,
    std::function<void(std::vector<XPCArgumentValue>)> reply, std::function<void()> givenUp, double seconds)
{
    using Clock = std::chrono::steady_clock;
    // A wait that is not a number waits not at all, as one of no time.
    const double waited = seconds > 0 ? std::min(seconds, longestWait) : 0.0;
    const auto deadline
        = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(waited));
    // A block of this queue would wait for itself, as the reply runs on this queue.
    if (!method.reply || m_queue->isCurrent()) {
        auto call = sendCall(method, std::move(arguments), std::move(reply), std::move(givenUp));
        call.m_settled = !method.reply;
        return call;
    }
    std::shared_ptr<XPCChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        channel = m_channel;
    }
    // Claimed before the call leaves, so that no thread of the loop is woken for the reply.
    const bool claimed = channel && channel->claimForWaiting();
    auto waiter = std::make_shared<ReplyWaiter>();
    if (claimed)
        waiter->channel = channel;
    ReplyWait wait;
    // A claim is let go of by serving: once, with nothing to wait for, when the call did not leave.
    auto letGo = [&] {
        if (claimed)
            channel->serveClaimedWhile([] { return false; }, Clock::now(), wait);
    };
    XPCPendingCall call;
    try {
        call = sendCall(method, std::move(arguments), std::move(reply), std::move(givenUp), waiter);
    } catch (...) {
        letGo();
        throw;
    }
    wait.replyId = call.m_replyId;
    if (wait.replyId == 0) {
        letGo();
        call.m_settled = true;
        return call;
    }
    // Served here until the reply ran or went to the queue, whose thread then tells. What the reply's
    // handler throws ends the channel, as on the loop's threads, and goes on to the caller.
    if (claimed && !ranWithinMemory([&] {
            channel->serveClaimedWhile([&] { return !waiter->isDone() && !wait.handedOn; }, deadline, wait);
        }))
        detail::xpcLogPacedIfMemoryAllows(detail::XPCPeerLine::outOfMemory,
            [&] { return "XPC: not enough memory to read a reply on " + m_label + "; closed the connection"; });
    waiter->waitUntil(deadline);
    call.m_settled = waiter->isDone();
    return call;
}

} // namespace platform
