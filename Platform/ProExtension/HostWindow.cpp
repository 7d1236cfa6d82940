#include "Platform/ProExtension/HostWindow.hpp"

#include "Platform/Graphics/Appearance.hpp"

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

    host->m_timelineWindow
        = Window::make(Rect { Point { 200, 300 - timelineHeight }, Size { size.width, timelineHeight } },
            StyleMask { StyleMask::borderless });
    host->m_timelineView
        = HostTimelineView::make(Rect { Point {}, Size { size.width, timelineHeight } }, std::move(timeline));
    host->m_timelineView->setAutoresizingMask(AutoresizingMask { AutoresizingMask::width | AutoresizingMask::height });
    host->m_timelineWindow->setContentView(host->m_timelineView);
    host->m_panelWindow->addChildWindow(host->m_timelineWindow, static_cast<int>(WindowOrderingMode::below));
    return host;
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
    m_panelWindow->setContentView(nullptr);
    m_timelineWindow->close();
    m_panelWindow->close();
}

void HostWindow::show()
{
    placeTimeline();
    m_panelWindow->makeKeyAndOrderFront();
    m_timelineWindow->orderFront();
}

} // namespace platform
