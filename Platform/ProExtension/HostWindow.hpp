#pragma once

#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/ProExtension/HostTimelineView.hpp"

#include <memory>

namespace platform {

// The windows the host shows an extension in: the panel's own window, sized by the panel and not
// resizable by the user, and below it the host's timeline strip as a child window that follows it.
// The two stay together on the screen: centred when shown (cascaded from a shown window of the program,
// such as a second panel's first), moved back onto the screen when the panel's size pushes them off it.
class HostWindow {
public:
    static constexpr double timelineHeight = 48;
    // What the host draws behind the panel in the panel's window: a grey of its own, darker than the
    // window's default (the grey the panel's widgets draw some of their parts in).
    static Color panelBackground() { return Color::sRGB(0.11, 0.11, 0.12, 1); }

    // Makes both windows around `panelView` (not yet shown).
    static std::shared_ptr<HostWindow> make(
        const std::shared_ptr<View>& panelView, std::shared_ptr<FCPXTimeline> timeline);

    const std::shared_ptr<Window>& panelWindow() const { return m_panelWindow; }
    const std::shared_ptr<Window>& timelineWindow() const { return m_timelineWindow; }
    const std::shared_ptr<HostTimelineView>& timelineView() const { return m_timelineView; }

    // Shows both, centred on the screen (cascaded from a shown window of the program that is there),
    // the panel's window key; the strip is placed under the panel and as wide.
    void show();
    // Moves and sizes the strip to sit under the panel window.
    void placeTimeline();
    // The panel window and the strip together.
    Rect frame() const;
    // Ends the host's session with the extension: takes the panel's view out of its window (the
    // extension tears down as its view leaves) and closes both windows. Safe to call again.
    void close();

private:
    // Moves both windows onto the screen's visible frame: centred, or by as little as it takes.
    void placeOnScreen(bool centred);

    std::shared_ptr<Window> m_panelWindow;
    std::shared_ptr<NotificationCenter::Observer> m_resizeObserver;
    std::shared_ptr<Window> m_timelineWindow;
    std::shared_ptr<HostTimelineView> m_timelineView;
};

} // namespace platform
