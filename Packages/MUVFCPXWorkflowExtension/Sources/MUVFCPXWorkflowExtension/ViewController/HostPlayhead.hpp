#pragma once

#include "Platform/Dispatch/Guarded.hpp"
#include "Platform/Media/CMTime.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace MUVFCPXWorkflowExtension {

// The one way the editor's playhead is placed and read in seconds, for the base controller
// (moveFCPPlayhead, fcpRelativeTime) and the panel's playhead sync alike; both find the host through
// the controller's fcp(). Any thread: each asks the host afresh.

// The timescale of the editor's playhead, once known: kept by the base controller (fcpTimescaleStore),
// written by the panel's sync as the playhead moves, read wherever a move is worked out. Any thread.
using TimescaleStore = platform::Guarded<std::optional<std::int32_t>>;

// The open timeline of `host`; nothing without a host or a timeline.
std::shared_ptr<platform::FCPXTimeline> openTimeline(const std::shared_ptr<platform::FCPXHost>& host);

// `time` in seconds from the start of the timeline's sequence, as it stands now; not finite when
// `time` is not a valid time.
double relativeSeconds(const platform::FCPXTimeline& timeline, const platform::CMTime& time);

// Where `relativeTime` seconds from the start of the timeline's sequence lies, at `timescale`.
platform::CMTime playheadTarget(const platform::FCPXTimeline& timeline, double relativeTime, std::int32_t timescale);

// Moves the playhead of the timeline the host has open now (it may have closed the one a target was
// worked out on) to `target`; false when it has none.
bool movePlayhead(const std::shared_ptr<platform::FCPXHost>& host, const platform::CMTime& target);

// A playhead time in absolute seconds as it may be sent on: 0 (logged) when not a finite number.
double sendableSeconds(const platform::CMTime& time);

} // namespace MUVFCPXWorkflowExtension
