#pragma once

#include "Platform/Media/CMTime.hpp"

#include <optional>

namespace MUVFCPXWorkflowExtensionUI {

// The sync timer never ticks faster than one frame at 60 frames per second.
inline constexpr double minimumSyncInterval = 100.0 / 6000.0;
// Allowed lateness of a sync tick, in milliseconds, so the system may coalesce ticks.
inline constexpr int syncTimerLeeway = 100;

// The sync timer's interval for one frame of the main application: the frame's seconds, raised to
// the 60 frames-per-second floor; nothing for a time whose timescale is below 1.
std::optional<double> syncTimerInterval(const platform::CMTime& frameDuration);

} // namespace MUVFCPXWorkflowExtensionUI
