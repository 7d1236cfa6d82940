#pragma once

#include "Platform/AppKit/FrameClock.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace platform {

class Window;

// Connects a window to its Qt surface: the surface's input becomes the window's events, and its
// paints show the window's view tree, drawn again only where it changed. It sees the window through
// its public members and the few private ones that describe what the window draws. Main thread only.
class WindowSurfaceBridge final : public qt::WindowSurfaceClient {
public:
    explicit WindowSurfaceBridge(Window& window);
    ~WindowSurfaceBridge() override;
    WindowSurfaceBridge(const WindowSurfaceBridge&) = delete;
    WindowSurfaceBridge& operator=(const WindowSurfaceBridge&) = delete;

    // The surface: nothing until ensure() first makes it.
    qt::WindowSurface* surface() const { return m_surface.get(); }
    qt::WindowSurface& ensure();
    // The window's decorations, level or kind changed: the surface takes the options that follow.
    void optionsChanged();

    // The whole picture is to be drawn again (the window changed, not one layer or view).
    void invalidate();
    // The surface is asked to show all of the kept picture again (it need not be drawn again).
    void wholeUpdateRequested() { m_wholeRequested = true; }
    // Layers or views changed: their damage is drawn into the kept picture now, and only those
    // pixels are shown again.
    void layersChanged();

    void surfaceEvent(const qt::SurfaceEvent& event) override;
    qt::Bitmap surfaceRender(double scale) override;
    void surfaceGeometryChanged(double x, double y, double width, double height) override;
    void surfaceCloseRequested() override;
    void surfaceActivationChanged(bool active) override;
    void surfaceHostedInput(bool pressed, double x, double y) override;

private:
    qt::WindowSurface::Options options() const;
    // Brings the kept picture up to date: the pixels redrawn, or nothing when all were.
    std::optional<std::vector<Rect>> refresh(double scale);
    void showRedrawn(const std::optional<std::vector<Rect>>& redrawn, double scale);

    Window& m_window;
    std::unique_ptr<qt::WindowSurface> m_surface;
    FrameRequest m_nextFrame;
    // The last picture shown and what changed in it since.
    LayerDamage m_damage;
    qt::Bitmap m_kept;
    double m_keptScale = 0;
    Color m_keptBackground;
    bool m_animated = false;
    bool m_wholeRequested = true;
};

} // namespace platform
