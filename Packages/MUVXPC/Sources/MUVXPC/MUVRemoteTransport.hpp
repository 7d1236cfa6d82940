#pragma once

#include "Platform/Media/CMTime.hpp"

#include <cstdint>
#include <functional>

namespace MUVXPC {

// The word a client's connection ends with when a newer registration took the link from it: the link
// did not break, and the client may be given it back. Both ends of the link know it.
inline constexpr const char* replacedEndReason = "replaced";
// The word a replaced client is told with when the host no longer keeps it to give the link back (it
// lost its place to clients that held the link longer, or the host ends): it registers again.
inline constexpr const char* unplacedEndReason = "unplaced";

// The transport and playhead half of the link to the main application. A reply callback is called once
// by the implementer; on the calling side it runs on the connection's queue, never when the connection
// ends first. Frame durations cross the link as media times.
class MUVRemoteTransport {
public:
    virtual ~MUVRemoteTransport() = default;

    virtual void muvRemoteGetPlayStateWithCompletionHandler(std::function<void(std::int64_t state)> reply) = 0;
    virtual void muvRemoteMovePlayheadTo(double seconds) = 0;
    virtual void muvRemotePlayheadTimeWithCompletionHandler(
        std::function<void(double seconds, std::int64_t state)> reply)
        = 0;
    virtual void muvRemoteTimelineDurationWithCompletionHandler(std::function<void(double seconds)> reply) = 0;
    virtual void muvRemoteTimelineFPSWithCompletionHandler(std::function<void(platform::CMTime frameDuration)> reply)
        = 0;
    virtual void muvRemotePlayAt(double seconds) = 0;
    virtual void muvRemoteStop() = 0;
    virtual void muvRemoteSeekToStart() = 0;
    virtual void muvRemoteSeekToEnd() = 0;
    virtual void muvRemoteStepBack() = 0;
    virtual void muvRemoteStepForward() = 0;
    virtual void muvRemoteSeekToPreviousMarker() = 0;
    virtual void muvRemoteSeekToNextMarker() = 0;
};

} // namespace MUVXPC
