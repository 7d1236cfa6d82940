#pragma once

#include "Platform/Graphics/Geometry.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A display. Frames are in screen coordinates: points, y up from the primary screen's bottom left.
class Screen {
public:
    // Every screen, the primary one first.
    static std::vector<std::shared_ptr<Screen>> screens();
    // The screen of the key window, else the primary one.
    static std::shared_ptr<Screen> main();

    Rect frame() const { return m_frame; }
    // The frame without the desktop's panels and docks.
    Rect visibleFrame() const { return m_visibleFrame; }
    double backingScaleFactor() const { return m_scale; }
    const std::string& localizedName() const { return m_name; }
    // Nominal refreshes per second (60 where the display system reports none).
    double refreshRate() const { return m_refreshRate; }
    // The most frames per second the screen shows, and the time between two of them.
    int maximumFramesPerSecond() const { return static_cast<int>(m_refreshRate + 0.5); }
    double maximumRefreshInterval() const { return m_refreshRate > 0 ? 1 / m_refreshRate : 0; }
    // The same display (screens are made anew on each query).
    bool operator==(const Screen& other) const { return m_name == other.m_name && m_frame == other.m_frame; }

    // Conversion between screen coordinates and the desktop's global coordinates (y down from the
    // primary screen's top left).
    static Rect rectFromGlobalTopLeft(const Rect& rect);
    static Rect rectToGlobalTopLeft(const Rect& rect);

    Screen(std::string name, const Rect& frame, const Rect& visibleFrame, double scale, double refreshRate = 60);

private:
    std::string m_name;
    Rect m_frame;
    Rect m_visibleFrame;
    double m_scale;
    double m_refreshRate;
};

} // namespace platform
