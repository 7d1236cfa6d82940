#pragma once

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/XPC/Detail/XPCSocket.hpp"
#include "Platform/XPC/XPCCoder.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCInterface.hpp"
#include "Platform/XPC/XPCListener.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestEnvelope.hpp"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Defined only where a sanitizer's allocator replaces the system's.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace xpctest {

using namespace platform;

// Bytes the program's allocator holds now: a sanitizer's where there is one, else the C library's
// (its arenas' blocks in use and the large blocks it maps on their own).
inline std::size_t allocatedBytes()
{
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A private runtime folder per test process, so hosts never meet the user's real ones.
inline void useTemporaryRuntimeFolder()
{
    static bool done = [] {
        char pattern[] = "/tmp/xpc-tests-XXXXXX";
        const char* folder = mkdtemp(pattern);
        setenv("XDG_RUNTIME_DIR", folder, 1);
        return true;
    }();
    (void)done;
}

// A securely coded class of the tests' own.
struct Settings : XPCSecureCoding {
    static inline std::atomic<int> constructed { 0 };
    bool enabled = true;
    std::int64_t count = 7;
    double rate = 1.5;
    std::string className() const override { return "TestSettings"; }
    void encode(XPCKeyedArchiver& coder) const override
    {
        coder.encodeBool(enabled, "enabled");
        coder.encodeInteger(count, "count");
        coder.encodeDouble(rate, "rate");
    }
    static void registerClass()
    {
        XPCClassRegistry::registerClass("TestSettings", [](const XPCKeyedUnarchiver& coder) {
            auto settings = std::make_shared<Settings>();
            ++constructed;
            settings->enabled = coder.decodeBool("enabled");
            settings->count = coder.decodeInteger("count");
            settings->rate = coder.decodeDouble("rate");
            return settings;
        });
    }
};

inline std::shared_ptr<const XPCInterface> testInterface()
{
    using K = XPCArgumentKind;
    static auto interface = std::make_shared<const XPCInterface>("TestProtocol",
        std::vector<XPCMethod> {
            { "ping:", { { K::int64 } }, std::vector<XPCArgument> { { K::int64 } } },
            { "note:", { { K::string } }, std::nullopt },
            { "echo:",
                { { K::double_ }, { K::int64 }, { K::boolean }, { K::optionalData }, { K::string }, { K::mediaTime },
                    { K::object, { "TestSettings" } } },
                std::vector<XPCArgument> { { K::double_ }, { K::int64 }, { K::boolean }, { K::optionalData },
                    { K::string }, { K::mediaTime }, { K::object, { "TestSettings" } } } },
            { "never", {}, std::vector<XPCArgument> {} },
            { "strict:", { { K::object, { "OtherClass" } } }, std::nullopt },
        });
    return interface;
}

// Records calls; answers ping with n + 1 and echo with its arguments; never answers "never". With a
// gate, each "note:" waits for the gate to open before it returns. With an echo answer, echo answers
// with that data in place of the call's: a small call that asks for a large answer.
struct Recorder : XPCExportedObject {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<std::int64_t> numbers;
    std::vector<XPCReply> unanswered;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<bool> offQueue { false };
    std::shared_ptr<DispatchQueue> expectedQueue;
    std::shared_ptr<std::latch> gate;
    std::atomic<bool> holding { false };
    XPCSharedData echoAnswer; // under the mutex

    void handleCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments, XPCReply reply) override
    {
        if (++running > 1)
            overlapped = true;
        if (expectedQueue && !expectedQueue->isCurrent())
            offQueue = true;
        const bool answers = method.selector == "ping:" || method.selector == "echo:";
        {
            // The call and the reply it keeps are recorded together: a test that waits for the count
            // then reads every kept reply.
            std::lock_guard lock(mutex);
            calls.push_back(method.selector);
            if (method.selector == "ping:")
                numbers.push_back(std::get<std::int64_t>(arguments[0]));
            if (reply && !answers)
                unanswered.push_back(std::move(reply));
            if (method.selector == "echo:" && echoAnswer)
                arguments[3] = echoAnswer;
        }
        if (method.selector == "note:" && gate) {
            holding = true;
            gate->wait();
        }
        if (method.selector == "ping:")
            reply({ std::get<std::int64_t>(arguments[0]) + 1 });
        else if (method.selector == "echo:")
            reply(std::move(arguments));
        --running;
    }
    std::size_t callCount()
    {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

using platform::test::lengthPrefixed;
using platform::test::nestedBinaryArrays;
using platform::test::TestEnvelope;

// Accepts every connection, exporting a Recorder.
struct AcceptingDelegate : XPCListenerDelegate {
    std::mutex mutex;
    std::vector<std::shared_ptr<XPCConnection>> connections;
    std::vector<std::shared_ptr<Recorder>> recorders;
    std::shared_ptr<std::atomic<int>> invalidationCount = std::make_shared<std::atomic<int>>(0);
    bool resumeConnections = true;
    std::shared_ptr<std::latch> gate; // handed to each recorder
    int invalidations() const { return invalidationCount->load(); }

    bool shouldAcceptNewConnection(XPCListener&, std::shared_ptr<XPCConnection> connection) override
    {
        auto recorder = std::make_shared<Recorder>();
        recorder->expectedQueue = connection->queue();
        recorder->gate = gate;
        connection->setExportedInterface(testInterface());
        connection->setExportedObject(recorder);
        connection->setInvalidationHandler([count = invalidationCount] { ++*count; });
        {
            // Recorded before it resumes: a test that sees an answer finds the recorder that gave it.
            std::lock_guard lock(mutex);
            connections.push_back(connection);
            recorders.push_back(recorder);
        }
        if (resumeConnections)
            connection->resume();
        return true;
    }
    std::shared_ptr<Recorder> recorder(std::size_t index)
    {
        std::lock_guard lock(mutex);
        return index < recorders.size() ? recorders[index] : nullptr;
    }
    std::shared_ptr<XPCConnection> connection(std::size_t index)
    {
        std::lock_guard lock(mutex);
        return index < connections.size() ? connections[index] : nullptr;
    }
};

// The listener's side of an endpoint, answered by hand: the test takes each connection's socket and
// writes what it likes on it.
struct RawListener {
    int fds[2] = { -1, -1 };
    std::shared_ptr<XPCEndpoint> endpoint;

    RawListener()
    {
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
        endpoint = XPCEndpoint::fromDescriptor(UniqueFd(fds[1]));
    }
    ~RawListener() { close(fds[0]); }
    // The socket of the next connection made to the endpoint.
    UniqueFd accept() const
    {
        char byte;
        std::vector<UniqueFd> received;
        if (detail::receiveWithFds(fds[0], &byte, 1, 0, 1, received) != 1 || received.size() != 1)
            return {};
        return std::move(received[0]);
    }
    // The reply id of the next frame on `fd`, a call.
    static std::uint64_t readCallId(int fd)
    {
        std::array<std::uint8_t, 4> header {};
        if (recv(fd, header.data(), 4, MSG_WAITALL) != 4)
            return 0;
        Data payload(header[0] | header[1] << 8 | header[2] << 16 | std::size_t(header[3]) << 24);
        if (payload.size() < 13
            || recv(fd, payload.data(), payload.size(), MSG_WAITALL) != static_cast<ssize_t>(payload.size())
            || payload[4] != TestEnvelope::call)
            return 0;
        std::uint64_t id = 0;
        for (int i = 0; i < 8; ++i)
            id |= std::uint64_t(payload[5 + i]) << (8 * i);
        return id;
    }
};

// Waits until `progress()` has not moved for a second, or `enough()` holds: a writer then waits on a
// socket the connection no longer reads, however slowly either side went before.
template <class Progress, class Enough> void waitUntilStill(Progress progress, Enough enough)
{
    for (;;) {
        const auto seen = progress();
        test::spinMainLoopUntil([&] { return enough() || progress() != seen; }, 1.0);
        if (enough() || progress() == seen)
            return;
    }
}

} // namespace xpctest
