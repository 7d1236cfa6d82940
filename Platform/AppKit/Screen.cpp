/*
 * Builds Screen objects from the display list that the Qt layer reports, and converts rectangles
 * between the desktop's global coordinates (y down) and screen coordinates (y up). Both
 * conversions flip against the bottom edge of the first reported screen, so each one undoes the
 * other.
 */
#include "Platform/AppKit/Screen.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

namespace platform {

namespace {

    // The first reported screen's bottom edge in global coordinates, which is the line that y-up
    // coordinates count from.
    double primaryHeight()
    {
        auto all = qt::screens();
        return all.front().y + all.front().height;
    }

} // namespace

// A refresh rate of zero or less is stored as 60.
Screen::Screen(std::string name, const Rect& frame, const Rect& visibleFrame, double scale, double refreshRate)
    : m_name(std::move(name))
    , m_frame(frame)
    , m_visibleFrame(visibleFrame)
    , m_scale(scale)
    , m_refreshRate(refreshRate > 0 ? refreshRate : 60)
{
}

std::vector<std::shared_ptr<Screen>> Screen::screens()
{
    std::vector<std::shared_ptr<Screen>> result;
    for (auto& info : qt::screens())
        result.push_back(
            std::make_shared<Screen>(info.name, rectFromGlobalTopLeft({ info.x, info.y, info.width, info.height }),
                rectFromGlobalTopLeft({ info.availableX, info.availableY, info.availableWidth, info.availableHeight }),
                info.devicePixelRatio, info.refreshRate));
    return result;
}

std::shared_ptr<Screen> Screen::main()
{
    if (auto key = Application::shared()->keyWindow())
        if (auto screen = key->screen())
            return screen;
    return screens().front();
}

Rect Screen::rectFromGlobalTopLeft(const Rect& rect)
{
    // With a primary height of 1080, a rectangle at y 100 that is 200 high lands at y 780 (1080 -
    // 100 - 200), and the same formula maps 780 back to 100.
    return { rect.origin.x, primaryHeight() - rect.origin.y - rect.size.height, rect.size.width, rect.size.height };
}

Rect Screen::rectToGlobalTopLeft(const Rect& rect)
{
    return { rect.origin.x, primaryHeight() - rect.origin.y - rect.size.height, rect.size.width, rect.size.height };
}

} // namespace platform
