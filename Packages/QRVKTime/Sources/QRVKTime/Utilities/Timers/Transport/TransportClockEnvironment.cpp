/*
 * Supplies the live host clock and main-queue delay used by transport clocks by default, and the
 * tick form of their shared offset.
 */
#include "QRVKTime/Utilities/Timers/Transport/TransportClockEnvironment.hpp"

#include "QRVKUtils/Definitions/HostTime.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Dispatch/HostClock.hpp"

namespace QRVKTime {

TransportClockEnvironment TransportClockEnvironment::system()
{
    return {
        [] { return platform::HostClock::now(); },
        [](double seconds, std::shared_ptr<platform::DispatchWorkItem> item) {
            platform::DispatchQueue::main()->asyncAfter(platform::DispatchTime::now() + seconds, std::move(item));
        },
    };
}

std::uint64_t transportHostTimeOffset()
{
    // A function-local static, so the conversion happens on the first call only and later calls
    // return the same tick count.
    static const std::uint64_t offset = QRVKUtils::convertedToHostTime(transportHostTimeOffsetSeconds);
    return offset;
}

} // namespace QRVKTime
