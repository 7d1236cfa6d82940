#pragma once

#include <memory>

namespace platform {

namespace qt {
    class OverlayWidget;
}
class RunLoopTimer;
class View;

// Shows a view above the native editors of its window (text views, web views), which otherwise
// cover everything drawn in the window: the view's picture is kept in an overlay over its
// rectangle and redrawn whenever the view needs display or moves. The view still gets its mouse
// events as before. Made by the view's owner and kept while the view should stay on top. Main
// thread only.
class NativeOverlay {
public:
    explicit NativeOverlay(const std::shared_ptr<View>& view);
    ~NativeOverlay();
    NativeOverlay(const NativeOverlay&) = delete;
    NativeOverlay& operator=(const NativeOverlay&) = delete;

    // Brings the overlay up to date now (the timer does it too).
    void refresh();
    // Whether the overlay is shown above the natives now.
    bool isShown() const;
    bool isTopmost() const;

private:
    std::weak_ptr<View> m_view;
    std::unique_ptr<qt::OverlayWidget> m_widget;
    const void* m_surface = nullptr;
    std::shared_ptr<RunLoopTimer> m_timer;
    double m_lastGeometry[4] {};
};

} // namespace platform
