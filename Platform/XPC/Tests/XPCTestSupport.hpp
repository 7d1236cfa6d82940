#pragma once

#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/XPC/XPCCoder.hpp"
#include "Platform/XPC/XPCConnection.hpp"
#include "Platform/XPC/XPCInterface.hpp"
#include "Platform/XPC/XPCMessage.hpp"

#include "Platform/Testing/BinaryPropertyLists.hpp"
#include "Platform/Testing/TestEnvelope.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace xpctest {

using namespace platform;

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
// gate, each "note:" waits for the gate to open before it returns.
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

    void handleCall(const XPCMethod& method, std::vector<XPCArgumentValue> arguments, XPCReply reply) override
    {
        if (++running > 1)
            overlapped = true;
        if (expectedQueue && !expectedQueue->isCurrent())
            offQueue = true;
        {
            std::lock_guard lock(mutex);
            calls.push_back(method.selector);
            if (method.selector == "ping:")
                numbers.push_back(std::get<std::int64_t>(arguments[0]));
        }
        if (method.selector == "note:" && gate) {
            holding = true;
            gate->wait();
        }
        if (method.selector == "ping:")
            reply({ std::get<std::int64_t>(arguments[0]) + 1 });
        else if (method.selector == "echo:")
            reply(std::move(arguments));
        else if (reply) {
            std::lock_guard lock(mutex);
            unanswered.push_back(std::move(reply));
        }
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

} // namespace xpctest
