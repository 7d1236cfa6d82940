/*
 * Keeps a bitmap copy of a view in a Qt overlay widget placed over the view's rectangle on its
 * window's surface, so the copy sits above native editors. A repeating timer calls refresh twenty
 * times a second. Refresh hides the overlay when the view is gone, out of a window or hidden, and
 * makes a new widget whenever the window's surface changes. It redraws only when the geometry
 * moved, the view needs display, or the widget is hidden. The last drawn geometry is kept so that
 * moves can be detected.
 */
#include "Platform/AppKit/NativeOverlay.hpp"

#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/AppKit/OverlayWidget.hpp"

#include <cmath>

namespace platform {

NativeOverlay::NativeOverlay(const std::shared_ptr<View>& view)
    : m_view(view)
{
    // Polled rather than hooked into the window's drawing: one cheap check per tick, and the
    // picture is redrawn only when the view changed.
    m_timer = RunLoopTimer::scheduledTimer(1.0 / 20, true, [this](RunLoopTimer&) { refresh(); });
    // The first refresh runs now, so the overlay appears without waiting for a tick.
    refresh();
}

NativeOverlay::~NativeOverlay()
{
    // The repeating timer's callback captures this, so it is stopped before the overlay goes away.
    if (m_timer)
        m_timer->invalidate();
}

void NativeOverlay::refresh()
{
    auto view = m_view.lock();
    auto window = view ? view->window() : nullptr;
    auto* surface = window ? window->surface() : nullptr;
    if (!surface) {
        if (m_widget)
            m_widget->setVisible(false);
        return;
    }
    if (!m_widget || m_surface != surface) {
        m_widget = qt::OverlayWidget::make(*surface);
        m_surface = surface;
        // A fresh widget has no picture yet; marking the view forces the redraw below.
        view->setNeedsDisplay(true);
    }
    if (view->isHiddenOrHasHiddenAncestor()) {
        m_widget->setVisible(false);
        return;
    }
    const Rect rect = view->convertRectToView(view->bounds(), nullptr);
    const double height = window->contentRectForFrameRect(window->frame()).size.height;
    // The y is flipped against the content height: with a content height of 600 and a rect from
    // 100 to 150, y is 600 - 150 = 450.
    const double geometry[4] { rect.minX(), height - rect.maxY(), rect.width(), rect.height() };
    const bool moved = !std::equal(std::begin(geometry), std::end(geometry), std::begin(m_lastGeometry));
    if (!moved && !view->needsDisplay() && m_widget->isVisible()) {
        if (!m_widget->isTopmost())
            m_widget->raise();
        return;
    }
    std::copy(std::begin(geometry), std::end(geometry), std::begin(m_lastGeometry));
    const double scale = window->backingScaleFactor();
    const Rect bounds = view->bounds();
    // The size is in pixels: bounds of 101 by 50 at scale 1.5 give ceil(151.5) = 152 by 75.
    auto rep = BitmapImageRep::make(int(std::ceil(bounds.width() * scale)), int(std::ceil(bounds.height() * scale)));
    if (!rep)
        return;
    rep->setSize(bounds.size);
    view->cacheDisplayInRect(bounds, *rep);
    m_widget->setGeometry(geometry[0], geometry[1], geometry[2], geometry[3]);
    m_widget->setPicture(rep->bitmap(), scale);
    m_widget->setVisible(true);
    m_widget->raise();
}

bool NativeOverlay::isShown() const
{
    return m_widget && m_widget->isVisible();
}

bool NativeOverlay::isTopmost() const
{
    return m_widget && m_widget->isTopmost();
}

} // namespace platform
