/*
 * Converts between the host's playhead times and seconds counted from the open sequence's start,
 * and moves that playhead. Every helper asks the host for its timeline at the moment of the call
 * and keeps no state, so the base controller and the panel's sync can share them from any thread.
 */
#include "MUVFCPXWorkflowExtension/ViewController/HostPlayhead.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include <cmath>

namespace MUVFCPXWorkflowExtension {

using platform::CMTime;

std::shared_ptr<platform::FCPXTimeline> openTimeline(const std::shared_ptr<platform::FCPXHost>& host)
{
    return host ? host->timeline() : nullptr;
}

double relativeSeconds(const platform::FCPXTimeline& timeline, const CMTime& time)
{
    return (time - timeline.sequenceTimeRange().start).seconds();
}

CMTime playheadTarget(const platform::FCPXTimeline& timeline, double relativeTime, std::int32_t timescale)
{
    // For example, a sequence starting at 3600 s, a relativeTime of 1.5 and a timescale of 2400
    // give 3601.5 s at timescale 2400.
    return CMTime::makeWithSeconds(timeline.sequenceTimeRange().start.seconds() + relativeTime, timescale);
}

bool movePlayhead(const std::shared_ptr<platform::FCPXHost>& host, const CMTime& target)
{
    // The timeline is fetched again here rather than reused from when the target was worked out.
    auto timeline = openTimeline(host);
    if (!timeline)
        return false;
    timeline->movePlayheadTo(target);
    return true;
}

double sendableSeconds(const CMTime& time)
{
    const double seconds = time.seconds();
    // An invalid or infinite time must not reach the main application as a position.
    if (!std::isfinite(seconds)) {
        QRVKUtils::Log::error("Invalid playhead time");
        return 0;
    }
    return seconds;
}

} // namespace MUVFCPXWorkflowExtension
