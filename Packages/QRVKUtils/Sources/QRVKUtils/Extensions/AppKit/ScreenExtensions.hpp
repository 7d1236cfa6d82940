#pragma once

#include "Platform/AppKit/Screen.hpp"

#include <memory>
#include <string>

namespace QRVKUtils {

// "<name>[ (Main 🖥)], frame: (x, y, w, h), visible: (...), Refresh Rate: <n> hz, Interval: <seconds>".
std::string readableDescription(const platform::Screen& screen);
// The screen with the menu bar: the first screen; none when there are no screens.
std::shared_ptr<platform::Screen> menubarScreen();
// The screen for new windows: the first screen, else the main one.
std::shared_ptr<platform::Screen> bestScreen();
// The window rectangle fitted into the screen's visible frame: no larger than it, moved onto it,
// and placed at its origin along an axis where less than 30 points would remain.
platform::Rect clamp(const platform::Screen& screen, const platform::Rect& windowRect);
// The first screen whose visible frame holds the point (minimum edges in, maximum edges out).
std::shared_ptr<platform::Screen> screenAt(platform::Point point);

} // namespace QRVKUtils
