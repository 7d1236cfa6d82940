#pragma once

#include "Platform/AppKit/ScrollView.hpp"

#include <functional>
#include <memory>

namespace VURIV {

// The library's scroll view, set up for dark layer-drawn content (layer-backed, no elasticity,
// scrollers that hide themselves, no background, no border). Wheel scrolling can be switched off;
// Command with the wheel scrolls along the other axis; Control and Control-Shift with the wheel
// report zoom steps instead of scrolling. The owner hears of size changes and mouse-downs through
// one handler. Main thread only.
class MUVScrollView : public platform::ScrollView {
public:
    struct Event {
        enum class Kind { sizeChanged, mouseDown, horizontalZoom, verticalZoom };

        Kind kind;
        // sizeChanged: the size asked for.
        platform::Size size;
        // mouseDown: the event, before the platform handles it.
        std::shared_ptr<const platform::Event> event;
        // The zooms: the vertical wheel delta × 0.001.
        double value = 0;

        static Event sizeChanged(platform::Size size) { return { Kind::sizeChanged, size, nullptr, 0 }; }
        static Event mouseDown(const platform::Event& event);
        static Event horizontalZoom(double value) { return { Kind::horizontalZoom, {}, nullptr, value }; }
        static Event verticalZoom(double value) { return { Kind::verticalZoom, {}, nullptr, value }; }
    };
    using EventHandler = std::function<void(const Event&)>;

    enum class ScrollAlignment { left, center };

    MUVScrollView();
    explicit MUVScrollView(const platform::Rect& frame);
    // From an interface file: the scroll view's properties, then the set-up above, then the optional
    // "scrollingEnabled".
    explicit MUVScrollView(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MUVScrollView"; }

    // While false, wheel events are dropped: nothing scrolls and no other view gets them.
    bool scrollingEnabled() const { return m_scrollingEnabled; }
    void setScrollingEnabled(bool enabled) { m_scrollingEnabled = enabled; }
    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }

    // Brings `point` (document coordinates) to the visible origin: over `duration` seconds, or at once
    // for a duration of 0 or less.
    virtual void scroll(platform::Point point, double duration);
    // Scrolls horizontally so that `position` (document coordinates) lies at the left edge or the
    // middle of the visible area; with `onlyIfNeeded`, only when it lies outside the visible span
    // (a position on an edge counts as outside). The vertical position is kept.
    virtual void updateScroll(double position, ScrollAlignment alignment, bool onlyIfNeeded);

    void scrollWheel(const platform::Event& event) override;
    // Reports the size asked for on every call, also when it does not change.
    void setFrameSize(const platform::Size& size) override;
    void mouseDown(const platform::Event& event) override;

private:
    void configure();

    bool m_scrollingEnabled = true;
    EventHandler m_eventHandler;
};

} // namespace VURIV
