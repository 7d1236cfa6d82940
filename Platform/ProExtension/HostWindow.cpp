#include "Platform/ProExtension/HostWindow.hpp"

#include "Platform/AppKit/Screen.hpp"
#include "Platform/Graphics/Appearance.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<HostWindow> HostWindow::make(
    const std::shared_ptr<View>& panelView, std::shared_ptr<FCPXTimeline> timeline)
{
    auto host = std::make_shared<HostWindow>();
    auto size = panelView ? panelView->frame().size : Size { 400, 300 };
    host->m_panelWindow = Window::make(Rect { Point { 200, 300 }, size },
        StyleMask { StyleMask::titled | StyleMask::closable | StyleMask::miniaturizable });
    host->m_panelWindow->setTitle("Muvola");
    // The editor is dark; its extension panels are too.
    host->m_panelWindow->setAppearance(Appearance::named(Appearance::darkAquaName));
    host->m_panelWindow->setBackgroundColor(panelBackground());
    if (panelView)
        host->m_panelWindow->setContentView(panelView);

    // A panel of the panel's window: a window manager is told that it belongs to it (a transient for
    // it), so that the strip comes up whenever the panel does, whoever raises it.
    host->m_timelineWindow
        = Panel::make(Rect { Point { 200, 300 - timelineHeight }, Size { size.width, timelineHeight } },
            StyleMask { StyleMask::borderless });
    host->m_timelineView
        = HostTimelineView::make(Rect { Point {}, Size { size.width, timelineHeight } }, std::move(timeline));
    host->m_timelineView->setAutoresizingMask(AutoresizingMask { AutoresizingMask::width | AutoresizingMask::height });
    host->m_timelineWindow->setContentView(host->m_timelineView);
    host->m_panelWindow->addChildWindow(host->m_timelineWindow, static_cast<int>(WindowOrderingMode::below));
    // The panel sizes its window once it is in it (growing it downwards): the strip follows, and both
    // stay on the screen.
    std::weak_ptr<HostWindow> weak = host;
    host->m_resizeObserver = NotificationCenter::defaultCenter()->addObserver(
        WindowNotification::didResize, host->m_panelWindow.get(), nullptr, [weak](const Notification&) {
            if (auto self = weak.lock()) {
                self->placeTimeline();
                self->placeOnScreen(false);
            }
        });
    return host;
}

Rect HostWindow::frame() const
{
    auto panel = m_panelWindow->frame();
    auto strip = m_timelineWindow->frame();
    return panel.united(strip);
}

void HostWindow::placeOnScreen(bool centred)
{
    auto screen = m_panelWindow->screen();
    if (!screen)
        return;
    const Rect visible = screen->visibleFrame();
    const Rect both = frame();
    Point origin
        = centred ? Point { visible.midX() - both.width() / 2, visible.midY() - both.height() / 2 } : both.origin;
    // Too large for the screen: the left and top edges stay on it.
    origin.x = both.width() > visible.width() ? visible.minX()
                                              : std::clamp(origin.x, visible.minX(), visible.maxX() - both.width());
    origin.y = both.height() > visible.height() ? visible.maxY() - both.height()
                                                : std::clamp(origin.y, visible.minY(), visible.maxY() - both.height());
    origin = { std::round(origin.x), std::round(origin.y) };
    if (origin == both.origin)
        return;
    // The strip is a child window: it moves with the panel's.
    m_panelWindow->setFrameOrigin(m_panelWindow->frame().origin + (origin - both.origin));
}

void HostWindow::placeTimeline()
{
    auto panel = m_panelWindow->frame();
    m_timelineWindow->setFrame(
        Rect { Point { panel.origin.x, panel.origin.y - timelineHeight }, Size { panel.size.width, timelineHeight } },
        true);
}

void HostWindow::close()
{
    m_resizeObserver.reset();
    m_panelWindow->setContentView(nullptr);
    m_timelineWindow->close();
    m_panelWindow->close();
}

void HostWindow::show()
{
    placeTimeline();
    placeOnScreen(true);
    // A second panel (of this process or another) would open exactly over the first.
    if (auto screen = m_panelWindow->screen(); screen && !m_panelWindow->isVisible()) {
        const Point shift = m_panelWindow->cascadeOffsetFromProgramWindows(frame(), screen->visibleFrame());
        if (shift != Point {})
            m_panelWindow->setFrameOrigin(m_panelWindow->frame().origin + shift);
    }
    m_panelWindow->makeKeyAndOrderFront();
    m_timelineWindow->orderFront();
}

} // namespace platform
