#pragma once

#include <sys/epoll.h>

#include <cstdint>

namespace platform::detail::channelEvents {

// Between frames a channel is watched edge-triggered: a small frame wakes one thread, and arming
// costs nothing after it. While a large frame comes in or output waits for room, bytes keep
// arriving as a thread serves the channel, and each arrival would wake another thread only to find
// it busy: then one event at a time, armed again by the serving thread when it lets go
// (level-triggered, so anything that came meanwhile reports itself at once on arming).
inline constexpr std::uint32_t kIdleEvents = EPOLLIN | EPOLLRDHUP | EPOLLET;
inline constexpr std::uint32_t kBusyEvents = EPOLLIN | EPOLLRDHUP | EPOLLONESHOT;

constexpr std::uint32_t watchedEvents(bool writes, bool frameUnderWay)
{
    return writes ? kBusyEvents | EPOLLOUT : frameUnderWay ? kBusyEvents : kIdleEvents;
}
// While reading is held: room to write alone, else what waits to be read would report itself
// again and again to threads that may not read it.
inline constexpr std::uint32_t kHeldEvents = EPOLLOUT | EPOLLONESHOT;

} // namespace platform::detail::channelEvents
