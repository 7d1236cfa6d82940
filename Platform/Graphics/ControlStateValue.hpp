#pragma once

namespace platform {

// The state a control shows: off, on, or mixed (some of both). The raw values are the ones
// interface files and archives store.
enum class ControlStateValue : int { mixed = -1, off = 0, on = 1 };

} // namespace platform
