#pragma once

// One Qt key event as the surface event our windows take.
#include "Platform/Qt/AppKit/WindowSurface.hpp"

class QKeyEvent;

namespace platform::qt {

// A key press or release (a modifier key gives flagsChanged), with the platform's key code,
// modifier bits and characters.
SurfaceEvent surfaceKeyEvent(const QKeyEvent& event, bool down);

} // namespace platform::qt
