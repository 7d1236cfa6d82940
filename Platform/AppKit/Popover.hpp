#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <memory>

namespace platform {

class Appearance;
class Coder;
class Event;
class Panel;
class Popover;
class View;
class ViewController;
class Window;

// When a shown popover closes by itself, with the platform's raw values.
enum class PopoverBehavior {
    // Only when its owner closes it, and on Escape (which asks its delegate).
    applicationDefined = 0,
    // On Escape, on any mouse-down outside it, in any window, when the user turns to another program,
    // and when another popover opens.
    transient = 1,
    // On Escape and on a mouse-down in the window of the view it points at, outside the popover.
    semitransient = 2,
};

// A side of a rectangle, with the platform's raw values (in the view's own coordinates).
enum class RectEdge { minX = 0, minY = 1, maxX = 2, maxY = 3 };

// The names a popover posts to NotificationCenter::defaultCenter() (object: the popover).
namespace PopoverNotification {
    inline constexpr const char* willShow = "NSPopoverWillShowNotification";
    inline constexpr const char* didShow = "NSPopoverDidShowNotification";
    inline constexpr const char* willClose = "NSPopoverWillCloseNotification";
    inline constexpr const char* didClose = "NSPopoverDidCloseNotification";
}

// Told about a popover's life; may refuse a close asked by performClose and allow detaching.
class PopoverDelegate {
public:
    virtual ~PopoverDelegate() = default;
    virtual bool popoverShouldClose(Popover&) { return true; }
    virtual void popoverWillShow(Popover&) { }
    virtual void popoverDidShow(Popover&) { }
    virtual void popoverWillClose(Popover&) { }
    virtual void popoverDidClose(Popover&) { }
    // Whether the popover may become a window of its own; no by default.
    virtual bool popoverShouldDetach(Popover&) { return false; }
    virtual void popoverDidDetach(Popover&) { }
};

// Content shown in a small window of its own next to a rectangle of a view, on a preferred side;
// it closes by itself according to its behaviour and can be detached into a tool window when its
// delegate allows. Escape, in the popover or in the window it points into, closes the latest one
// shown there, whatever its behaviour, when its delegate agrees: a person closes any popover so. When it closes while
// that window is key, the keyboard goes back to that window. Main thread only.
class Popover : public Responder {
public:
    // The gap between the popover and the rectangle it points at (where the arrow goes).
    static constexpr double arrowLength = 8;

    static std::shared_ptr<Popover> make() { return std::make_shared<Popover>(); }
    Popover();
    // From an interface file: the optional "behavior" (raw value) and "animates".
    explicit Popover(const Coder& coder);
    ~Popover() override;

    std::string className() const override { return "Popover"; }

    const std::shared_ptr<ViewController>& contentViewController() const { return m_contentViewController; }
    void setContentViewController(std::shared_ptr<ViewController> controller);
    // The content's size; the content view's size when never set.
    Size contentSize() const;
    void setContentSize(Size size);
    PopoverBehavior behavior() const { return m_behavior; }
    void setBehavior(PopoverBehavior behavior) { m_behavior = behavior; }
    // The look of the popover's window; none follows the positioning view's window.
    const std::shared_ptr<Appearance>& appearance() const { return m_appearance; }
    void setAppearance(std::shared_ptr<Appearance> appearance);
    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }
    std::shared_ptr<PopoverDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<PopoverDelegate>& delegate) { m_delegate = delegate; }

    bool isShown() const { return m_shown; }
    bool isDetached() const { return m_detached; }
    // The rectangle pointed at (view coordinates) and the side chosen.
    const Rect& positioningRect() const { return m_positioningRect; }
    RectEdge preferredEdge() const { return m_edge; }
    // The window showing the content while shown.
    std::shared_ptr<Window> window() const;

    // Shows the content next to `rect` of `view` on `edge`; a shown popover moves there. An all-zero
    // rectangle stands for the view's bounds.
    void showRelativeToRect(const Rect& rect, const std::shared_ptr<View>& view, RectEdge edge);
    // Closes when the delegate agrees.
    void performClose();
    // Closes without asking.
    void close();
    // Moves the content into a tool window of its own, when the delegate allows; answers whether
    // it did. A detached popover no longer closes by itself.
    bool detach();

private:
    void place();
    void applyAppearance();
    void watchInput();
    void stopWatchingInput();
    void mouseDownSeen(const std::shared_ptr<Window>& window);
    bool escapeSeen(const Event& event);
    // Whether Escape in `window` (the popover's or the one it points into) closes it: any attached one.
    bool takesEscapeIn(const Window& window) const;
    bool closesByItself() const;
    void closeOtherTransientPopovers(const View& positioningView);
    void closeSoon(bool asking);

    std::shared_ptr<ViewController> m_contentViewController;
    std::optional<Size> m_contentSize;
    PopoverBehavior m_behavior = PopoverBehavior::applicationDefined;
    bool m_animates = true;
    std::shared_ptr<Appearance> m_appearance;
    std::weak_ptr<PopoverDelegate> m_delegate;
    bool m_shown = false;
    bool m_detached = false;
    Rect m_positioningRect;
    RectEdge m_edge = RectEdge::maxY;
    std::weak_ptr<View> m_positioningView;
    std::shared_ptr<Window> m_window;
    std::shared_ptr<void> m_monitor;
    std::shared_ptr<void> m_keyMonitor;
    std::shared_ptr<void> m_resignKeyObserver;
};

} // namespace platform
