#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <memory>

namespace platform {

class Responder;
class View;

// What a tracking area reports and when it is active, with the platform's bit values.
struct TrackingAreaOptions {
    unsigned rawValue = 0;

    static constexpr unsigned mouseEnteredAndExited = 0x01;
    static constexpr unsigned mouseMoved = 0x02;
    static constexpr unsigned cursorUpdate = 0x04;
    static constexpr unsigned activeWhenFirstResponder = 0x10;
    static constexpr unsigned activeInKeyWindow = 0x20;
    static constexpr unsigned activeInActiveApp = 0x40;
    static constexpr unsigned activeAlways = 0x80;
    static constexpr unsigned assumeInside = 0x100;
    static constexpr unsigned inVisibleRect = 0x200;
    static constexpr unsigned enabledDuringMouseDrag = 0x400;

    bool contains(unsigned bits) const { return (rawValue & bits) == bits; }
};

// A rectangle of a view (in its coordinates) whose owner hears the mouse enter, leave and move in
// it. The owner is held weakly. With `inVisibleRect` the area follows the view's visible rectangle.
class TrackingArea {
public:
    static std::shared_ptr<TrackingArea> make(const Rect& rect, TrackingAreaOptions options,
        const std::shared_ptr<Responder>& owner, ValueDictionary userInfo = {});

    TrackingArea(
        const Rect& rect, TrackingAreaOptions options, std::weak_ptr<Responder> owner, ValueDictionary userInfo);

    const Rect& rect() const { return m_rect; }
    TrackingAreaOptions options() const { return m_options; }
    std::shared_ptr<Responder> owner() const { return m_owner.lock(); }
    const ValueDictionary& userInfo() const { return m_userInfo; }

    // The view the area was added to.
    std::shared_ptr<View> view() const { return m_view.lock(); }
    // Whether the window counts the mouse inside the area now.
    bool isInside() const { return m_inside; }

private:
    friend class View;
    friend class Window;

    Rect m_rect;
    TrackingAreaOptions m_options;
    std::weak_ptr<Responder> m_owner;
    ValueDictionary m_userInfo;
    std::weak_ptr<View> m_view;
    bool m_inside = false;
};

} // namespace platform
