/*
 * Sends Qt mouse and key events straight to the widget that shows a web view's page. That widget
 * is found by matching its geometry among the window surface's children, not through a stored
 * handle. Both public calls look up the widget first and give false when none is found. A click is
 * a left press followed by a release at one point; typing gives the widget focus, then hands the
 * key text to the Qt key-input helper.
 */
#include "Platform/Testing/WebPageInput.hpp"

#include "Platform/AppKit/WebView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Qt/AppKit/KeyInput.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QWebEngineView>

namespace platform::test {

namespace {

    // The widget that takes the page's input: the native view over the web view's rectangle of its
    // window, found among the surface's children where the web view placed it.
    QWidget* pageInputWidget(const WebView& view)
    {
        auto window = view.window();
        auto* surface = window ? window->surface() : nullptr;
        auto* parent = surface ? static_cast<QWidget*>(surface->nativeWidget()) : nullptr;
        if (!parent || !view.isNative())
            return nullptr;
        // The view's rectangle is in window coordinates with the origin at the bottom left, while
        // Qt places child widgets from the top, so y is flipped against the content height: a view
        // 20 high at y 10, in content 300 high, lands at Qt y 300 - 30 = 270.
        const Rect rect = view.convertRectToView(view.bounds(), nullptr);
        const double height = window->contentRectForFrameRect(window->frame()).size.height;
        // Aligned to whole pixels so it can be compared with the children's integer geometry.
        const QRect placed = QRectF(rect.minX(), height - rect.maxY(), rect.width(), rect.height()).toAlignedRect();
        for (auto* page : parent->findChildren<QWebEngineView*>())
            if (page->geometry() == placed)
                return page->focusProxy() ? page->focusProxy() : page;
        return nullptr;
    }

} // namespace

bool clickWebPage(const WebView& view, Point pointInView)
{
    auto* target = pageInputWidget(view);
    if (!target)
        return false;
    const QPointF local(pointInView.x, pointInView.y);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The release reports no buttons still held, as a real release does, and it uses the press's
    // point so the page sees a click rather than a drag.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return true;
}

bool typeKeysIntoWebPage(const WebView& view, const std::string& keys)
{
    auto* target = pageInputWidget(view);
    if (!target)
        return false;
    // Focus comes first so that the key events the helper sends land in the page.
    target->setFocus();
    return qt::sendKeySequenceToWidget(target, keys);
}

} // namespace platform::test
