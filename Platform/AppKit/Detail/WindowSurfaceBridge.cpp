#include "Platform/AppKit/Detail/WindowSurfaceBridge.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

WindowSurfaceBridge::WindowSurfaceBridge(Window& window)
    : m_window(window)
{
}

WindowSurfaceBridge::~WindowSurfaceBridge() = default;

qt::WindowSurface& WindowSurfaceBridge::ensure()
{
    if (!m_surface)
        m_surface = qt::WindowSurface::make(*this, options());
    return *m_surface;
}

void WindowSurfaceBridge::optionsChanged()
{
    if (m_surface)
        m_surface->setOptions(options());
}

qt::WindowSurface::Options WindowSurfaceBridge::options() const
{
    qt::WindowSurface::Options options;
    options.frameless = !m_window.hasSystemFrame();
    options.dialog = m_window.isTypedAsDialog();
    options.tool = !options.dialog && dynamic_cast<const Panel*>(&m_window) != nullptr;
    options.transparentBackground = !m_window.isOpaque();
    options.staysOnTop = int(m_window.level()) > int(WindowLevel::normal);
    options.resizable = m_window.isResizable();
    return options;
}

// MARK: Input

void WindowSurfaceBridge::surfaceEvent(const qt::SurfaceEvent& in)
{
    auto drawn = m_window.drawnRectForFrameRect(m_window.frame());
    Point location { in.x, drawn.size.height - in.y };
    ModifierFlags flags { in.modifierFlags };
    int number = m_window.windowNumber();
    std::shared_ptr<Event> event;
    auto mouseType = [&](EventType left, EventType right, EventType other) {
        return in.button == 0 ? left : in.button == 1 ? right : other;
    };
    switch (in.kind) {
    case qt::SurfaceEvent::Kind::mouseDown:
        event = Event::mouseEvent(
            mouseType(EventType::leftMouseDown, EventType::rightMouseDown, EventType::otherMouseDown), location, flags,
            in.timestamp, number, 0, in.clickCount);
        break;
    case qt::SurfaceEvent::Kind::mouseUp:
        event = Event::mouseEvent(mouseType(EventType::leftMouseUp, EventType::rightMouseUp, EventType::otherMouseUp),
            location, flags, in.timestamp, number, 0, in.clickCount);
        break;
    case qt::SurfaceEvent::Kind::mouseMoved: {
        EventType type = (in.buttons & 1) ? EventType::leftMouseDragged
            : (in.buttons & 2)            ? EventType::rightMouseDragged
            : (in.buttons & 4)            ? EventType::otherMouseDragged
                                          : EventType::mouseMoved;
        event = Event::mouseEvent(type, location, flags, in.timestamp, number, 0, 0);
        break;
    }
    case qt::SurfaceEvent::Kind::mouseExited:
        m_window.exitAllTrackingAreas(nullptr);
        m_window.forgetToolTipView();
        return;
    case qt::SurfaceEvent::Kind::scrollWheel:
        event = Event::scrollEvent(
            location, flags, in.timestamp, number, in.scrollDeltaX, in.scrollDeltaY, in.hasPreciseScrollingDeltas);
        break;
    case qt::SurfaceEvent::Kind::keyDown:
    case qt::SurfaceEvent::Kind::keyUp:
    case qt::SurfaceEvent::Kind::flagsChanged:
        event = Event::keyEvent(in.kind == qt::SurfaceEvent::Kind::keyDown ? EventType::keyDown
                : in.kind == qt::SurfaceEvent::Kind::keyUp                 ? EventType::keyUp
                                                                           : EventType::flagsChanged,
            m_window.mouseLocationOutsideOfEventStream(), flags, in.timestamp, number, in.characters,
            in.charactersIgnoringModifiers, in.isARepeat, in.keyCode);
        break;
    }
    if (event)
        Application::shared()->postEvent(event, false);
}

void WindowSurfaceBridge::surfaceHostedInput(bool pressed, double x, double y)
{
    // Queued behind the pointer's moves that came before it, as the surface's own input is.
    auto drawn = m_window.drawnRectForFrameRect(m_window.frame());
    const Point location { x, drawn.size.height - y };
    auto event = Event::otherEvent(EventType::appKitDefined, location, {}, Event::uptime(), m_window.windowNumber(),
        Window::hostedInputSubtype, pressed ? 1 : 0, 0);
    Application::shared()->postEvent(event, false);
}

void WindowSurfaceBridge::surfaceGeometryChanged(double x, double y, double width, double height)
{
    // An animated frame change owns the frame until it ends: the system's reports of the steps
    // it already passed would end it early.
    if (m_window.isAnimatingFrame())
        return;
    auto content = Screen::rectFromGlobalTopLeft({ x, y, width, height });
    content.size.height = std::max(0.0, content.size.height - m_window.toolbarHeight());
    m_window.setFrame(m_window.frameRectForContentRect(content), true);
}

void WindowSurfaceBridge::surfaceCloseRequested()
{
    m_window.performClose();
}

void WindowSurfaceBridge::surfaceActivationChanged(bool active)
{
    m_window.m_surfaceActive = active;
    m_window.keyboardPlaceChanged();
    // The surface is already active: asking it to activate again would bounce activation
    // with a popup (a menu) that the toolkit activates meanwhile.
    if (active && !m_window.isKeyWindow() && m_window.canBecomeKeyWindow()) {
        Application::shared()->setKeyWindow(m_window.selfWindow());
        // A click on a covered window gives it the keyboard; where no window manager raises it in
        // turn, it would take keys behind the windows over it.
        if (m_window.isVisible() && !Window::windowManagerRuns())
            m_window.orderFront();
    }
    if (active)
        return;
    // The user switched to another program: the key window resigns, as it becomes key again when
    // the user comes back (by the window system or a click). The window that had the keyboard may
    // be one that never becomes key (a popover), so the key window is asked for, whichever it is.
    // Checked once the toolkit has settled, so that a window being hidden, or activation moving to
    // another window of ours, changes nothing here.
    std::weak_ptr<Window> weak = m_window.selfWindow();
    DispatchQueue::main()->async([weak] {
        auto window = weak.lock();
        if (!window || !window->isVisible() || qt::applicationIsActive())
            return;
        auto application = Application::shared();
        if (auto key = application->keyWindow(); key && key->isVisible())
            application->setKeyWindow(nullptr);
    });
}

// MARK: Drawing

void WindowSurfaceBridge::invalidate()
{
    m_damage.invalidate();
    m_wholeRequested = true;
}

void WindowSurfaceBridge::layersChanged()
{
    if (!m_surface || !m_window.isVisible())
        return;
    const double scale = m_surface->devicePixelRatio();
    showRedrawn(refresh(scale), scale);
    // Drawn, not yet shown: the surface's paint clears it.
    m_window.setDrawnNotShown();
}

qt::Bitmap WindowSurfaceBridge::surfaceRender(double scale)
{
    const bool whole = m_wholeRequested;
    m_wholeRequested = false;
    auto redrawn = refresh(scale);
    // Pixels redrawn here that the surface may not be showing now are shown next.
    if ((!redrawn && !whole) || (redrawn && !redrawn->empty()))
        showRedrawn(redrawn, scale);
    qt::Bitmap image = m_kept;
    // Keep frames coming while layers animate, and one more after a frame drawn mid-animation: an
    // animation that ends between this frame's drawing and this check would otherwise leave its last
    // in-between picture on the screen.
    // The request goes with the bridge, so the frame never outlives it.
    if ((m_animated || AnimationEngine::shared().hasRunningAnimations()) && !m_nextFrame.isPending())
        m_nextFrame = FrameClock::forScreen(m_window.screen()).requestFrame([this] {
            AnimationEngine::shared().tick();
            m_wholeRequested = true;
            if (m_surface)
                m_surface->update();
        });
    return image;
}

std::optional<std::vector<Rect>> WindowSurfaceBridge::refresh(double scale)
{
    m_window.layoutIfNeeded();
    // The ring follows its view wherever a layout or a move took it since the last picture.
    m_window.placeFocusRing();
    // A native editor over a view follows the view's place as drawn now (an ancestor scrolled).
    if (auto view = std::dynamic_pointer_cast<View>(m_window.firstResponder()))
        view->placeHostedEditor();
    m_window.setViewsNeedDisplay(false);
    const auto [roots, size] = m_window.drawnRoots();
    Appearance::Scope appearance(m_window.effectiveAppearance());
    struct DrawingSurface {
        explicit DrawingSurface(Window& window)
            : window(window)
        {
            window.m_drawingSurface = true;
        }
        ~DrawingSurface() { window.m_drawingSurface = false; }
        Window& window;
    } drawing(m_window);
    const Color background = m_window.drawnBackground();
    if (roots.empty()) {
        m_kept = LayerRenderer::renderStacked(roots, size, scale, background);
        m_damage.invalidate();
        return std::nullopt;
    }
    std::vector<LayerDamage::Root> drawn;
    for (auto& [root, origin] : roots)
        drawn.push_back({ root, LayerRenderer::stackedTransform(*root, origin, size, scale) });
    // Running animations change what they show without notice.
    const bool animating = AnimationEngine::shared().hasRunningAnimations();
    if (animating || m_animated || scale != m_keptScale || !(background == m_keptBackground))
        m_damage.invalidate();
    m_animated = animating;
    const int width = int(std::ceil(size.width * scale - 1e-9));
    const int height = int(std::ceil(size.height * scale - 1e-9));
    auto damage = m_damage.takeDamage(drawn, { double(width), double(height) });
    if (!damage || m_kept.isNull() || m_kept.width() != width || m_kept.height() != height) {
        m_kept = LayerRenderer::renderStacked(roots, size, scale, background);
        m_keptScale = scale;
        m_keptBackground = background;
        return std::nullopt;
    }
    LayerRenderer::redrawStacked(m_kept, roots, size, scale, background, *damage);
    return damage;
}

void WindowSurfaceBridge::showRedrawn(const std::optional<std::vector<Rect>>& redrawn, double scale)
{
    if (!m_surface)
        return;
    if (!redrawn) {
        m_surface->update();
        return;
    }
    for (const Rect& r : *redrawn)
        m_surface->update(r.minX() / scale, r.minY() / scale, r.width() / scale, r.height() / scale);
}

} // namespace platform
