/*
 * Times sd-bus method calls to a forked child that serves one method, Ping, which answers a 64-bit
 * value with that value plus one. Both sides build a peer-to-peer bus on their end of the
 * ChildPeer socket pair, with the child as the server. The parent then calls in three ways:
 * blocking, asynchronously in a batch, or once asynchronously while timing up to the reply
 * handler. That handler records its start time in a PendingReply, along with whether the answer
 * matched.
 */
#include "SdBusPeerCall.hpp"
#include "SecondsPer.hpp"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace bench {

namespace {

    constexpr const char* path = "/bench";
    constexpr const char* interfaceName = "org.muvola.Bench";

    int answerPing(sd_bus_message* message, void*, sd_bus_error*)
    {
        std::uint64_t value = 0;
        // A negative result from reading the argument is returned as it is, so sd-bus answers with
        // an error instead of a reply.
        if (int result = sd_bus_message_read(message, "t", &value); result < 0)
            return result;
        return sd_bus_reply_method_return(message, "t", value + 1);
    }

    const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("Ping", "t", "t", answerPing, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };

    // A peer-to-peer bus on `fd`: the answering side is the server of the connection.
    sd_bus* peerBus(int fd, bool server)
    {
        sd_bus* bus = nullptr;
        if (sd_bus_new(&bus) < 0)
            return nullptr;
        sd_id128_t id {};
        // The one descriptor serves for both input and output. Only the server side needs an id,
        // here a random one.
        bool ready = sd_bus_set_fd(bus, fd, fd) >= 0;
        if (server)
            ready = ready && sd_id128_randomize(&id) >= 0 && sd_bus_set_server(bus, 1, id) >= 0;
        if (!ready || sd_bus_start(bus) < 0) {
            sd_bus_unref(bus);
            return nullptr;
        }
        return bus;
    }

    struct PendingReply {
        std::uint64_t expected = 0;
        bool handled = false;
        bool answered = false;
        std::chrono::steady_clock::time_point handledAt;
    };

    int handleReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
    {
        // The time is taken first, before the reply is read, so it marks the start of the handler.
        // handled is set for any reply, error or not, while answered needs the expected value.
        auto& pending = *static_cast<PendingReply*>(userdata);
        pending.handledAt = std::chrono::steady_clock::now();
        pending.handled = true;
        std::uint64_t answer = 0;
        pending.answered = !sd_bus_message_is_method_error(reply, nullptr)
            && sd_bus_message_read(reply, "t", &answer) >= 0 && answer == pending.expected;
        return 0;
    }

} // namespace

SdBusPeerCall::SdBusPeerCall()
    : ChildPeer([](int fd) {
        sd_bus* bus = peerBus(fd, true);
        if (!bus || sd_bus_add_object_vtable(bus, nullptr, path, interfaceName, vtable, nullptr) < 0)
            return;
        // Dispatches until nothing is pending, then waits with no timeout. The loop ends only when
        // processing or waiting fails.
        for (;;) {
            int processed = sd_bus_process(bus, nullptr);
            if (processed < 0)
                break;
            if (processed == 0 && sd_bus_wait(bus, UINT64_MAX) < 0)
                break;
        }
        sd_bus_flush_close_unref(bus);
    })
{
    if (started())
        m_bus = peerBus(dup(fd()), false);
}

SdBusPeerCall::~SdBusPeerCall()
{
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
}

bool SdBusPeerCall::call(std::uint64_t value)
{
    if (!m_bus)
        return false;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    std::uint64_t answer = 0;
    // A call counts only if it returned a reply whose value is the argument plus one. The reply
    // and the error are released either way.
    const bool answered
        = sd_bus_call_method(m_bus, nullptr, path, interfaceName, "Ping", &error, &reply, "t", value) >= 0
        && sd_bus_message_read(reply, "t", &answer) >= 0 && answer == value + 1;
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return answered;
}

double SdBusPeerCall::secondsPerCall(int count)
{
    std::uint64_t value = 0;
    // Values start at 1, so the first call expects 2.
    return secondsPer(count, [&] { return call(++value); });
}

double SdBusPeerCall::secondsPerCallSentBackToBack(int count)
{
    if (!m_bus || count <= 0)
        return 0;
    // Both vectors are sized before sending and never grow, so each &pending[i] handed to sd-bus
    // as userdata stays valid until its reply comes.
    std::vector<PendingReply> pending(static_cast<std::size_t>(count));
    std::vector<sd_bus_slot*> slots(pending.size(), nullptr);
    const auto start = std::chrono::steady_clock::now();
    bool sent = true;
    for (std::size_t i = 0; i < pending.size() && sent; ++i) {
        // Call i sends i + 1 and expects i + 2: the first sends 1 and expects 2.
        pending[i].expected = i + 2;
        sent = sd_bus_call_method_async(
                   m_bus, &slots[i], nullptr, path, interfaceName, "Ping", handleReply, &pending[i], "t", i + 1)
            >= 0;
    }
    std::size_t handled = 0;
    // This loop is skipped when a send failed. The result is then 0, since not every reply was
    // handled.
    while (sent && handled < pending.size()) {
        const int processed = sd_bus_process(m_bus, nullptr);
        if (processed < 0 || (processed == 0 && sd_bus_wait(m_bus, UINT64_MAX) < 0))
            break;
        // Replies come in order: counted from the first not yet handled.
        while (handled < pending.size() && pending[handled].handled)
            ++handled;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool answered = handled == pending.size();
    for (std::size_t i = 0; i < pending.size(); ++i) {
        sd_bus_slot_unref(slots[i]);
        answered = answered && pending[i].answered;
    }
    // The time covers sending and dispatching together, divided by count: 2 milliseconds for 1000
    // calls gives 2 microseconds a call.
    return answered ? seconds / count : 0;
}

double SdBusPeerCall::secondsToReplyHandler(std::uint64_t value)
{
    if (!m_bus)
        return -1;
    // Expects the argument plus one. The method returns -1 if sending fails or the reply is an
    // error or a wrong value.
    PendingReply pending { value + 1 };
    sd_bus_slot* slot = nullptr;
    const auto start = std::chrono::steady_clock::now();
    if (sd_bus_call_method_async(m_bus, &slot, nullptr, path, interfaceName, "Ping", handleReply, &pending, "t", value)
        < 0)
        return -1;
    while (!pending.handled) {
        const int processed = sd_bus_process(m_bus, nullptr);
        if (processed < 0 || (processed == 0 && sd_bus_wait(m_bus, UINT64_MAX) < 0))
            break;
    }
    sd_bus_slot_unref(slot);
    if (!pending.answered)
        return -1;
    return std::chrono::duration<double>(pending.handledAt - start).count();
}

} // namespace bench
