#include "Platform/AppKit/Window.hpp"
#include "Platform/AppKit/Toolbar.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/WindowController.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/UndoManager.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>

namespace platform {

namespace {

    int nextWindowNumber()
    {
        static int number = 0;
        return ++number;
    }

    // The title bar drawn by the window system, in points.
    constexpr double titlebarThickness = 28;

    qt::CursorShape surfaceCursor(Cursor::Shape shape)
    {
        switch (shape) {
        case Cursor::Shape::iBeam:
            return qt::CursorShape::iBeam;
        case Cursor::Shape::pointingHand:
            return qt::CursorShape::pointingHand;
        case Cursor::Shape::closedHand:
            return qt::CursorShape::closedHand;
        case Cursor::Shape::openHand:
            return qt::CursorShape::openHand;
        case Cursor::Shape::resizeLeft:
        case Cursor::Shape::resizeRight:
        case Cursor::Shape::resizeLeftRight:
            return qt::CursorShape::resizeLeftRight;
        case Cursor::Shape::resizeUp:
        case Cursor::Shape::resizeDown:
        case Cursor::Shape::resizeUpDown:
            return qt::CursorShape::resizeUpDown;
        case Cursor::Shape::crosshair:
            return qt::CursorShape::crosshair;
        case Cursor::Shape::operationNotAllowed:
            return qt::CursorShape::forbidden;
        case Cursor::Shape::dragLink:
            return qt::CursorShape::dragLink;
        case Cursor::Shape::dragCopy:
            return qt::CursorShape::dragCopy;
        default:
            return qt::CursorShape::arrow;
        }
    }

    Color defaultBackground(const std::shared_ptr<Appearance>& appearance)
    {
        bool dark = appearance && appearance->isDark();
        return dark ? Color::calibratedWhite(0.196) : Color::calibratedWhite(0.925);
    }

    void collectVisibleViews(View& view, std::vector<std::shared_ptr<View>>& out)
    {
        if (view.isHidden())
            return;
        out.push_back(std::static_pointer_cast<View>(view.shared_from_this()));
        for (auto& subview : view.subviews())
            collectVisibleViews(*subview, out);
    }

} // namespace

// Connects a window to its Qt surface: input becomes our events, paints draw the view tree.
class WindowSurfaceBridge final : public qt::WindowSurfaceClient {
public:
    explicit WindowSurfaceBridge(Window& window)
        : m_window(window)
    {
    }

    qt::WindowSurface* surface() { return m_surface.get(); }

    qt::WindowSurface& ensure()
    {
        if (!m_surface)
            m_surface = qt::WindowSurface::make(*this, options());
        return *m_surface;
    }

    qt::WindowSurface::Options options() const
    {
        qt::WindowSurface::Options options;
        options.frameless = m_window.isSheet() || !m_window.styleMask().contains(StyleMask::titled)
            || m_window.titlebarAppearsTransparent();
        options.tool = dynamic_cast<const Panel*>(&m_window) != nullptr;
        options.transparentBackground = !m_window.isOpaque();
        options.staysOnTop = int(m_window.level()) > int(WindowLevel::normal);
        return options;
    }

    void surfaceEvent(const qt::SurfaceEvent& in) override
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
                mouseType(EventType::leftMouseDown, EventType::rightMouseDown, EventType::otherMouseDown), location,
                flags, in.timestamp, number, 0, in.clickCount);
            break;
        case qt::SurfaceEvent::Kind::mouseUp:
            event
                = Event::mouseEvent(mouseType(EventType::leftMouseUp, EventType::rightMouseUp, EventType::otherMouseUp),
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

    // The whole picture is to be drawn again (the window changed, not one layer or view).
    void invalidate()
    {
        m_damage.invalidate();
        m_wholeRequested = true;
    }

    // The surface is asked to show all of the kept picture again (it need not be drawn again).
    void wholeUpdateRequested() { m_wholeRequested = true; }

    // Layers or views changed: their damage is drawn into the kept picture now, and only those
    // pixels are shown again.
    void layersChanged()
    {
        if (!m_surface || !m_window.isVisible())
            return;
        const double scale = m_surface->devicePixelRatio();
        showRedrawn(refresh(scale), scale);
        // Drawn, not yet shown: the surface's paint clears it.
        m_window.m_viewsNeedDisplay = true;
    }

    static void redrawDamagedWindows()
    {
        for (auto& window : Application::shared()->windows())
            if (window->isVisible())
                window->m_bridge->layersChanged();
    }

    qt::Bitmap surfaceRender(double scale) override
    {
        const bool whole = m_wholeRequested;
        m_wholeRequested = false;
        auto redrawn = refresh(scale);
        // Pixels redrawn here that the surface may not be showing now are shown next.
        if ((!redrawn && !whole) || (redrawn && !redrawn->empty()))
            showRedrawn(redrawn, scale);
        qt::Bitmap image = m_kept;
        // Keep frames coming while layers animate.
        if (AnimationEngine::shared().hasRunningAnimations() && !m_frameScheduled) {
            m_frameScheduled = true;
            std::weak_ptr<Window> weak = std::static_pointer_cast<Window>(m_window.shared_from_this());
            DispatchQueue::main()->asyncAfter(DispatchTime::now() + 1.0 / 60, [this, weak] {
                if (auto window = weak.lock()) {
                    m_frameScheduled = false;
                    AnimationEngine::shared().tick();
                    m_wholeRequested = true;
                    if (m_surface)
                        m_surface->update();
                }
            });
        }
        return image;
    }

    void surfaceGeometryChanged(double x, double y, double width, double height) override
    {
        auto content = Screen::rectFromGlobalTopLeft({ x, y, width, height });
        content.size.height = std::max(0.0, content.size.height - m_window.toolbarHeight());
        m_window.setFrame(m_window.frameRectForContentRect(content), true);
    }

    void surfaceCloseRequested() override { m_window.performClose(); }

    void surfaceActivationChanged(bool active) override
    {
        // The surface is already active: asking it to activate again would bounce activation
        // with a popup (a menu) that the toolkit activates meanwhile.
        if (active && !m_window.isKeyWindow() && m_window.canBecomeKeyWindow())
            Application::shared()->setKeyWindow(m_window.selfWindow());
    }

private:
    // Brings the kept picture up to date: the pixels redrawn, or nothing when all were.
    std::optional<std::vector<Rect>> refresh(double scale)
    {
        m_window.layoutIfNeeded();
        m_window.m_viewsNeedDisplay = false;
        auto& content = m_window.m_contentView;
        if (!content) {
            m_kept = m_window.renderBitmap(scale);
            m_damage.invalidate();
            return std::nullopt;
        }
        content->prepareLayersForDisplay();
        std::vector<std::pair<Layer*, Point>> roots { { content->layer().get(), { 0, 0 } } };
        Size size = content->layer()->presented("bounds", content->layer()->bounds()).standardized().size;
        if (m_window.toolbarHeight() > 0 && m_window.m_toolbar->view()) {
            auto& strip = m_window.m_toolbar->view();
            strip->prepareLayersForDisplay();
            roots = { { content->layer().get(), content->frame().origin },
                { strip->layer().get(), strip->frame().origin } };
            size = m_window.drawnRectForFrameRect(m_window.m_frame).size;
        }
        Appearance::Scope appearance(m_window.effectiveAppearance());
        const Color background = m_window.m_backgroundColor.value_or(defaultBackground(m_window.effectiveAppearance()));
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

    void showRedrawn(const std::optional<std::vector<Rect>>& redrawn, double scale)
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

    Window& m_window;
    std::unique_ptr<qt::WindowSurface> m_surface;
    bool m_frameScheduled = false;
    // The last picture shown and what changed in it since.
    LayerDamage m_damage;
    qt::Bitmap m_kept;
    double m_keptScale = 0;
    Color m_keptBackground;
    bool m_animated = false;
    bool m_wholeRequested = true;
};

std::shared_ptr<Window> Window::make(const Rect& contentRect, StyleMask styleMask)
{
    auto window = std::make_shared<Window>(contentRect, styleMask);
    window->setContentView(std::make_shared<View>(Rect({ 0, 0 }, contentRect.size)));
    Application::shared()->registerWindow(window);
    return window;
}

namespace {

    // Layers change outside any view's notice (a widget swapping its sublayers, a playhead moving):
    // every such change asks the visible windows to redraw what it damaged, once per turn of the
    // main loop.
    void redrawWindowsWhenLayersChange()
    {
        static std::once_flag once;
        std::call_once(once, [] {
            auto schedule = [] {
                static bool pending = false; // layers are main-thread only, and so is this handler
                if (pending)
                    return;
                pending = true;
                DispatchQueue::main()->async([] {
                    pending = false;
                    WindowSurfaceBridge::redrawDamagedWindows();
                });
            };
            Layer::setTreeChangeHandler(schedule);
            setLayerDamageHandler(schedule);
        });
    }

} // namespace

Window::Window(const Rect& contentRect, StyleMask styleMask)
    : m_windowNumber(nextWindowNumber())
    , m_styleMask(styleMask)
    , m_bridge(std::make_unique<WindowSurfaceBridge>(*this))
{
    m_frame = frameRectForContentRect(contentRect);
    redrawWindowsWhenLayersChange();
}

Window::~Window()
{
    if (m_contentView)
        m_contentView->setWindowForTree(nullptr);
    if (m_toolbar) {
        if (m_toolbar->m_view)
            m_toolbar->m_view->setWindowForTree(nullptr);
        m_toolbar->m_window.reset();
    }
}

// MARK: Frame

double Window::titlebarHeight() const
{
    if (isSheet() || !m_styleMask.contains(StyleMask::titled) || m_styleMask.contains(StyleMask::fullSizeContentView))
        return 0;
    return titlebarThickness;
}

double Window::toolbarHeight() const
{
    if (!m_toolbar || !m_toolbar->isVisible() || isSheet() || !m_styleMask.contains(StyleMask::titled))
        return 0;
    return m_toolbar->height();
}

Rect Window::contentRectForFrameRect(const Rect& frame) const
{
    return { frame.origin.x, frame.origin.y, frame.size.width,
        std::max(0.0, frame.size.height - titlebarHeight() - toolbarHeight()) };
}

Rect Window::frameRectForContentRect(const Rect& content) const
{
    return { content.origin.x, content.origin.y, content.size.width,
        content.size.height + titlebarHeight() + toolbarHeight() };
}

Rect Window::drawnRectForFrameRect(const Rect& frame) const
{
    auto content = contentRectForFrameRect(frame);
    content.size.height += toolbarHeight();
    return content;
}

// MARK: Toolbar

void Window::setToolbar(std::shared_ptr<Toolbar> toolbar)
{
    if (toolbar == m_toolbar)
        return;
    auto content = contentRectForFrameRect(m_frame);
    if (m_toolbar) {
        if (m_toolbar->m_view)
            m_toolbar->m_view->moveToWindow(nullptr);
        m_toolbar->m_window.reset();
    }
    if (toolbar) {
        // A toolbar shows in one window only.
        if (auto other = toolbar->window(); other && other.get() != this)
            other->setToolbar(nullptr);
        toolbar->m_window = selfWindow();
        toolbar->view()->moveToWindow(selfWindow());
    }
    m_toolbar = std::move(toolbar);
    toolbarGeometryChanged(content);
}

void Window::toolbarGeometryChanged(const Rect& content)
{
    setFrame(frameRectForContentRect(content), true);
    placeToolbarView();
}

void Window::placeToolbarView()
{
    if (!m_toolbar || !m_toolbar->m_view)
        return;
    auto& view = m_toolbar->m_view;
    auto content = contentRectForFrameRect(m_frame);
    view->setHidden(toolbarHeight() <= 0);
    view->setFrame(Rect(0, content.size.height, content.size.width, m_toolbar->height()));
}

std::shared_ptr<View> Window::hitTestViews(Point location) const
{
    if (m_toolbar && m_toolbar->m_view && toolbarHeight() > 0) {
        if (auto hit = m_toolbar->m_view->hitTest(location))
            return hit;
        if (location.y >= contentRectForFrameRect(m_frame).size.height)
            return nullptr;
    }
    return m_contentView ? m_contentView->hitTest(location) : nullptr;
}

void Window::setFrame(const Rect& frame, bool display)
{
    auto old = m_frame;
    m_frame = frame;
    if (m_contentView) {
        auto content = contentRectForFrameRect(frame);
        m_contentView->setFrame(Rect({ 0, 0 }, content.size));
    }
    placeToolbarView();
    updateSurfaceGeometry();
    if (old.size != frame.size) {
        setNeedsLayout();
        if (auto d = delegate())
            d->windowDidResize(*this);
        postNotification(WindowNotification::didResize);
    }
    if (old.origin != frame.origin) {
        for (auto& child : m_childWindows)
            child->setFrameOrigin(child->frame().origin + (frame.origin - old.origin));
        if (auto d = delegate())
            d->windowDidMove(*this);
        postNotification(WindowNotification::didMove);
    }
    if (display)
        setViewsNeedDisplay(true);
}

void Window::setFrameOrigin(Point origin)
{
    setFrame(Rect(origin, m_frame.size), true);
}

void Window::setFrameTopLeftPoint(Point point)
{
    setFrame(Rect(point.x, point.y - m_frame.size.height, m_frame.size.width, m_frame.size.height), true);
}

void Window::setContentSize(Size size)
{
    auto content = contentRectForFrameRect(m_frame);
    // The top edge stays where it is.
    content.origin.y += content.size.height - size.height;
    content.size = size;
    setFrame(frameRectForContentRect(content), true);
}

void Window::center()
{
    auto screen = this->screen();
    if (!screen)
        return;
    auto visible = screen->visibleFrame();
    setFrameOrigin(
        { visible.midX() - m_frame.size.width / 2, visible.minY() + (visible.height() - m_frame.size.height) * 2 / 3 });
}

void Window::updateSurfaceGeometry()
{
    if (auto* surface = m_bridge->surface()) {
        auto global = Screen::rectToGlobalTopLeft(drawnRectForFrameRect(m_frame));
        surface->setGeometry(global.origin.x, global.origin.y, global.size.width, global.size.height);
    }
}

// MARK: Content

void Window::setContentView(const std::shared_ptr<View>& view)
{
    if (view == m_contentView)
        return;
    auto self = selfWindow();
    if (m_contentView) {
        m_contentView->moveToWindow(nullptr);
        m_contentView->setNextResponder(nullptr);
    }
    m_contentView = view;
    if (!view)
        return;
    if (auto parent = view->superview())
        view->removeFromSuperview();
    view->setFrame(Rect({ 0, 0 }, contentRectForFrameRect(m_frame).size));
    view->setAutoresizingMask({ AutoresizingMask::width | AutoresizingMask::height });
    auto next = view->nextResponder();
    if (next && !std::dynamic_pointer_cast<View>(next) && !std::dynamic_pointer_cast<Window>(next))
        next->setNextResponder(self);
    else
        view->setNextResponder(self);
    view->moveToWindow(self);
    setNeedsLayout();
    setViewsNeedDisplay(true);
}

void Window::setUnownedContentViewController(const std::shared_ptr<ViewController>& controller)
{
    setContentViewController(controller);
    m_contentViewController = nullptr;
    m_unownedContentViewController = controller;
}

void Window::setContentViewController(const std::shared_ptr<ViewController>& controller)
{
    m_contentViewController = controller;
    m_unownedContentViewController.reset();
    if (!controller)
        return;
    auto view = controller->view();
    auto size = view->frame().size;
    setContentView(view);
    if (size.width > 0 && size.height > 0)
        setContentSize(size);
}

// MARK: Look

void Window::setTitle(std::string title)
{
    m_title = std::move(title);
    if (auto* surface = m_bridge->surface())
        surface->setTitle(m_title);
}

void Window::setTitlebarAppearsTransparent(bool transparent)
{
    m_titlebarTransparent = transparent;
    if (auto* surface = m_bridge->surface())
        surface->setOptions(m_bridge->options());
}

void Window::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    setViewsNeedDisplay(true);
}

void Window::setAppearance(std::shared_ptr<Appearance> appearance)
{
    m_appearance = std::move(appearance);
    setViewsNeedDisplay(true);
}

std::shared_ptr<Appearance> Window::effectiveAppearance() const
{
    if (m_appearance)
        return m_appearance;
    return Application::shared()->effectiveAppearance();
}

void Window::setLevel(WindowLevel level)
{
    m_level = level;
    if (auto* surface = m_bridge->surface())
        surface->setOptions(m_bridge->options());
}

void Window::setStyleMask(StyleMask mask)
{
    auto content = contentRectForFrameRect(m_frame);
    m_styleMask = mask;
    m_frame = frameRectForContentRect(content);
    if (auto* surface = m_bridge->surface())
        surface->setOptions(m_bridge->options());
}

double Window::backingScaleFactor() const
{
    if (m_backingScaleFactor)
        return *m_backingScaleFactor;
    if (auto* surface = m_bridge->surface())
        return surface->devicePixelRatio();
    if (auto screen = this->screen())
        return screen->backingScaleFactor();
    return 1;
}

void Window::setBackingScaleFactor(double scale)
{
    m_backingScaleFactor = scale > 0 ? std::optional<double>(scale) : std::nullopt;
    setViewsNeedDisplay(true);
}

std::shared_ptr<Screen> Window::screen() const
{
    auto all = Screen::screens();
    std::shared_ptr<Screen> best;
    double bestArea = -1;
    for (auto& screen : all) {
        auto common = screen->frame().intersection(m_frame);
        double area = common ? common->width() * common->height() : 0;
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

// MARK: Ordering

void Window::ensureSurface()
{
    auto& surface = m_bridge->ensure();
    installDraggingDestination(*this);
    surface.setTitle(m_title);
    if (auto parent = sheetParent())
        surface.setTransientParent(parent->surface());
    else if (auto parent = parentWindow())
        surface.setTransientParent(parent->surface());
    updateSurfaceGeometry();
}

void Window::orderFront()
{
    ensureSurface();
    layoutIfNeeded();
    bool appearing = !m_visible;
    if (appearing) {
        m_visible = true;
        Application::shared()->windowDidOrderFront(selfWindow());
        if (auto controller = contentViewController())
            controller->notifyAppearance(true);
    }
    if (auto* surface = m_bridge->surface()) {
        surface->show();
        surface->raise();
    }
    for (auto& child : m_childWindows)
        if (child->isVisible())
            child->orderFront();
    setViewsNeedDisplay(true);
}

void Window::orderOut()
{
    if (auto* surface = m_bridge->surface())
        surface->hide();
    if (!m_visible)
        return;
    m_visible = false;
    exitAllTrackingAreas(nullptr);
    if (auto controller = contentViewController())
        controller->notifyAppearance(false);
    Application::shared()->windowDidOrderOut(selfWindow());
}

void Window::makeKeyAndOrderFront()
{
    orderFront();
    makeKeyWindow();
}

void Window::makeKeyWindow()
{
    if (!canBecomeKeyWindow())
        return;
    Application::shared()->setKeyWindow(selfWindow());
    if (auto* surface = m_bridge->surface())
        surface->activate();
}

void Window::makeMainWindow()
{
    if (!canBecomeMainWindow())
        return;
    Application::shared()->setMainWindow(selfWindow());
}

bool Window::isKeyWindow() const
{
    return Application::shared()->keyWindow().get() == this;
}

bool Window::isMainWindow() const
{
    return Application::shared()->mainWindow().get() == this;
}

bool Window::canBecomeKeyWindow() const
{
    return isSheet() || m_styleMask.contains(StyleMask::titled) || m_styleMask.contains(StyleMask::resizable);
}

bool Window::canBecomeMainWindow() const
{
    return !isSheet() && m_visible && canBecomeKeyWindow();
}

void Window::becomeKeyWindow()
{
    if (!firstResponder() || firstResponder().get() == this)
        if (auto initial = initialFirstResponder())
            makeFirstResponder(initial);
}

void Window::resignKeyWindow() { }
void Window::becomeMainWindow() { }
void Window::resignMainWindow() { }

void Window::setKeyStatus(bool key)
{
    if (key) {
        becomeKeyWindow();
        if (auto d = delegate())
            d->windowDidBecomeKey(*this);
        postNotification(WindowNotification::didBecomeKey);
    } else {
        resignKeyWindow();
        if (auto d = delegate())
            d->windowDidResignKey(*this);
        postNotification(WindowNotification::didResignKey);
    }
    setViewsNeedDisplay(true);
}

void Window::setMainStatus(bool main)
{
    if (main) {
        becomeMainWindow();
        if (auto d = delegate())
            d->windowDidBecomeMain(*this);
        postNotification(WindowNotification::didBecomeMain);
    } else {
        resignMainWindow();
        if (auto d = delegate())
            d->windowDidResignMain(*this);
        postNotification(WindowNotification::didResignMain);
    }
}

void Window::close()
{
    auto self = selfWindow();
    if (auto d = delegate())
        d->windowWillClose(*this);
    postNotification(WindowNotification::willClose);
    // A sheet closed without endSheet ends as aborted, so its parent is not left blocked.
    if (auto parent = sheetParent())
        parent->endSheet(self, ModalResponse::abort);
    if (auto parent = parentWindow())
        parent->removeChildWindow(self);
    orderOut();
}

void Window::performClose()
{
    if (auto d = delegate(); d && !d->windowShouldClose(*this))
        return;
    close();
}

void Window::postNotification(const char* name)
{
    NotificationCenter::defaultCenter()->post(name, shared_from_this());
}

// MARK: First responder

bool Window::makeFirstResponder(const std::shared_ptr<Responder>& responder)
{
    auto self = selfWindow();
    auto current = firstResponder();
    std::shared_ptr<Responder> target = responder ? responder : std::static_pointer_cast<Responder>(self);
    if (current == target)
        return true;
    if (current && current != self && !current->resignFirstResponder())
        return false;
    if (target != self && (!target->acceptsFirstResponder() || !target->becomeFirstResponder())) {
        m_firstResponder = self;
        return false;
    }
    m_firstResponder = target;
    setViewsNeedDisplay(true);
    return true;
}

// MARK: Events

void Window::sendEvent(const std::shared_ptr<Event>& eventPointer)
{
    auto self = selfWindow();
    const Event& event = *eventPointer;
    switch (event.type()) {
    case EventType::leftMouseDown:
    case EventType::rightMouseDown:
    case EventType::otherMouseDown:
    case EventType::leftMouseDragged:
    case EventType::rightMouseDragged:
    case EventType::otherMouseDragged:
    case EventType::leftMouseUp:
    case EventType::rightMouseUp:
    case EventType::otherMouseUp:
    case EventType::mouseMoved:
    case EventType::scrollWheel:
        dispatchMouse(eventPointer);
        return;
    case EventType::mouseEntered:
    case EventType::mouseExited:
        if (auto area = event.trackingArea())
            if (auto owner = area->owner())
                event.type() == EventType::mouseEntered ? owner->mouseEntered(event) : owner->mouseExited(event);
        return;
    case EventType::keyDown: {
        if (attachedSheet())
            return;
        if (performKeyEquivalent(event))
            return;
        if (auto menu = Application::shared()->mainMenu(); menu && menu->performKeyEquivalent(event))
            return;
        auto responder = firstResponder();
        (responder ? *responder : static_cast<Responder&>(*this)).keyDown(event);
        return;
    }
    case EventType::keyUp: {
        auto responder = firstResponder();
        (responder ? *responder : static_cast<Responder&>(*this)).keyUp(event);
        return;
    }
    case EventType::flagsChanged: {
        auto responder = firstResponder();
        (responder ? *responder : static_cast<Responder&>(*this)).flagsChanged(event);
        return;
    }
    default:
        return;
    }
}

void Window::dispatchMouse(const std::shared_ptr<Event>& eventPointer)
{
    const Event& event = *eventPointer;
    auto location = event.locationInWindow();
    m_lastMouseLocation = location;
    if (m_ignoresMouseEvents)
        return;
    auto type = event.type();
    bool isDown
        = type == EventType::leftMouseDown || type == EventType::rightMouseDown || type == EventType::otherMouseDown;
    bool isDrag = type == EventType::leftMouseDragged || type == EventType::rightMouseDragged
        || type == EventType::otherMouseDragged;
    bool isUp = type == EventType::leftMouseUp || type == EventType::rightMouseUp || type == EventType::otherMouseUp;

    if (type == EventType::mouseMoved || isDrag) {
        updateTracking(event, isDrag);
        if (type == EventType::mouseMoved) {
            updateCursor(location);
            updateToolTip(location);
        }
    }
    // A window with a sheet takes no clicks: the sheet is window-modal.
    if (attachedSheet() && (isDown || isUp || isDrag || type == EventType::scrollWheel))
        return;

    std::shared_ptr<View> hit = hitTestViews(location);
    if (isDown) {
        if (auto* surface = m_bridge->surface())
            surface->showToolTip({}, 0, 0);
        m_toolTipView.reset();
        if (type == EventType::leftMouseDown && !isKeyWindow() && canBecomeKeyWindow()) {
            makeKeyAndOrderFront();
            // The first click only activates the window unless the view wants it.
            if (hit && !hit->acceptsFirstMouse(&event))
                return;
        }
        // A window movable by its background is dragged from any view that lets it; the view
        // sees nothing of that click.
        if (type == EventType::leftMouseDown && m_movableByBackground && hit && hit->mouseDownCanMoveWindow()) {
            performWindowDrag(event);
            return;
        }
        if (hit && type == EventType::leftMouseDown && hit->acceptsFirstResponder())
            makeFirstResponder(hit);
        m_mouseDownView = hit;
        Responder& target = hit ? static_cast<Responder&>(*hit) : static_cast<Responder&>(*this);
        if (type == EventType::leftMouseDown)
            target.mouseDown(event);
        else if (type == EventType::rightMouseDown)
            target.rightMouseDown(event);
        else
            target.otherMouseDown(event);
        return;
    }
    if (isDrag || isUp) {
        auto down = m_mouseDownView.lock();
        if (isUp)
            m_mouseDownView.reset();
        if (!down)
            return;
        switch (type) {
        case EventType::leftMouseDragged:
            down->mouseDragged(event);
            break;
        case EventType::rightMouseDragged:
            down->rightMouseDragged(event);
            break;
        case EventType::otherMouseDragged:
            down->otherMouseDragged(event);
            break;
        case EventType::leftMouseUp:
            down->mouseUp(event);
            break;
        case EventType::rightMouseUp:
            down->rightMouseUp(event);
            break;
        default:
            down->otherMouseUp(event);
            break;
        }
        if (isUp)
            updateTracking(event, false);
        return;
    }
    if (type == EventType::scrollWheel) {
        if (hit)
            hit->scrollWheel(event);
        return;
    }
    if (type == EventType::mouseMoved && m_acceptsMouseMoved)
        if (auto responder = firstResponder(); responder && responder.get() != this)
            responder->mouseMoved(event);
}

void Window::updateTracking(const Event& event, bool dragging)
{
    if (!m_contentView)
        return;
    auto location = event.locationInWindow();
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    std::vector<std::shared_ptr<TrackingArea>> entered;
    std::vector<std::shared_ptr<TrackingArea>> exited;
    std::vector<std::shared_ptr<TrackingArea>> moved;
    bool key = isKeyWindow();
    auto responder = firstResponder();
    for (auto& view : views) {
        for (auto& area : std::vector(view->trackingAreas())) {
            auto options = area->options();
            if (dragging && !options.contains(TrackingAreaOptions::enabledDuringMouseDrag))
                continue;
            bool active = options.contains(TrackingAreaOptions::activeAlways)
                || options.contains(TrackingAreaOptions::activeInActiveApp)
                || (options.contains(TrackingAreaOptions::activeInKeyWindow) && key)
                || (options.contains(TrackingAreaOptions::activeWhenFirstResponder) && responder == view);
            auto rect = options.contains(TrackingAreaOptions::inVisibleRect) ? view->visibleRect() : area->rect();
            auto local = view->convertPointFromView(location, nullptr);
            bool inside = active && view->mouseInRect(local, rect);
            if (inside && !area->m_inside)
                entered.push_back(area);
            else if (!inside && area->m_inside)
                exited.push_back(area);
            else if (inside && options.contains(TrackingAreaOptions::mouseMoved))
                moved.push_back(area);
            area->m_inside = inside;
        }
    }
    auto send = [&](const std::shared_ptr<TrackingArea>& area, EventType type) {
        auto owner = area->owner();
        if (!owner)
            return;
        auto options = area->options();
        auto out
            = Event::enterExitEvent(type, location, event.modifierFlags(), event.timestamp(), m_windowNumber, 0, area);
        if (type == EventType::mouseEntered) {
            if (options.contains(TrackingAreaOptions::mouseEnteredAndExited))
                owner->mouseEntered(*out);
            if (options.contains(TrackingAreaOptions::cursorUpdate))
                owner->cursorUpdate(*out);
        } else if (options.contains(TrackingAreaOptions::mouseEnteredAndExited)) {
            owner->mouseExited(*out);
        }
    };
    for (auto& area : exited)
        send(area, EventType::mouseExited);
    for (auto& area : entered)
        send(area, EventType::mouseEntered);
    for (auto& area : moved)
        if (auto owner = area->owner())
            owner->mouseMoved(event);
}

void Window::exitAllTrackingAreas(const Event* event)
{
    if (!m_contentView)
        return;
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    for (auto& view : views)
        for (auto& area : std::vector(view->trackingAreas())) {
            if (!area->m_inside)
                continue;
            area->m_inside = false;
            if (auto owner = area->owner();
                owner && area->options().contains(TrackingAreaOptions::mouseEnteredAndExited)) {
                auto out = Event::enterExitEvent(EventType::mouseExited, m_lastMouseLocation,
                    event ? event->modifierFlags() : ModifierFlags {}, event ? event->timestamp() : Event::uptime(),
                    m_windowNumber, 0, area);
                owner->mouseExited(*out);
            }
        }
}

void Window::updateCursor(Point location)
{
    if (!m_cursorRectsEnabled || !m_contentView)
        return;
    if (!m_cursorRectsValid)
        resetCursorRects();
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    std::shared_ptr<Cursor> cursor;
    // Later views lie above earlier ones; the topmost rectangle wins.
    for (auto it = views.rbegin(); it != views.rend() && !cursor; ++it) {
        auto local = (*it)->convertPointFromView(location, nullptr);
        auto& rects = (*it)->cursorRects();
        for (auto rect = rects.rbegin(); rect != rects.rend(); ++rect)
            if ((*it)->mouseInRect(local, rect->rect)) {
                cursor = rect->cursor;
                break;
            }
    }
    if (!cursor)
        cursor = Cursor::arrow();
    if (auto* surface = m_bridge->surface())
        surface->setCursor(surfaceCursor(cursor->shape()));
}

void Window::updateToolTip(Point location)
{
    if (!m_contentView)
        return;
    std::shared_ptr<View> holder;
    for (auto view = hitTestViews(location); view; view = view->superview())
        if (!view->toolTip().empty()) {
            holder = view;
            break;
        }
    if (holder == m_toolTipView.lock())
        return;
    m_toolTipView = holder;
    auto* surface = m_bridge->surface();
    if (!surface)
        return;
    surface->showToolTip({}, 0, 0);
    if (!holder)
        return;
    // Shown once the mouse has rested on the view for a moment.
    std::weak_ptr<Window> weakSelf = selfWindow();
    std::weak_ptr<View> weakView = holder;
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 0.6, [weakSelf, weakView, location] {
        auto self = weakSelf.lock();
        auto view = weakView.lock();
        if (!self || !view || self->m_toolTipView.lock() != view)
            return;
        auto content = self->drawnRectForFrameRect(self->m_frame);
        if (auto* surface = self->m_bridge->surface())
            surface->showToolTip(view->toolTip(), location.x, content.size.height - location.y);
    });
}

bool Window::performKeyEquivalent(const Event& event)
{
    return m_contentView && m_contentView->performKeyEquivalent(event);
}

void Window::keyDown(const Event& event)
{
    if (performKeyEquivalent(event))
        return;
    constexpr std::uint16_t escapeKeyCode = 0x35;
    const auto chordFlags
        = ModifierFlags::shift | ModifierFlags::control | ModifierFlags::option | ModifierFlags::command;
    if (event.keyCode() == escapeKeyCode && (event.modifierFlags() & chordFlags).isEmpty() && sendCancelOperation())
        return;
    forward(event, &Responder::keyDown, "keyDown:");
}

bool Window::sendCancelOperation()
{
    static const std::string selector = "cancelOperation:";
    auto responder = firstResponder();
    if (!responder)
        responder = shared_from_this();
    for (; responder; responder = responder->nextResponder())
        if (responder->respondsToAction(selector))
            return responder->performAction(selector, nullptr);
    return false;
}

void Window::performWindowDrag(const Event&)
{
    if (!m_movable)
        return;
    if (auto* surface = m_bridge->surface())
        surface->startSystemMove();
}

// MARK: Coordinates

Point Window::convertPointToScreen(Point point) const
{
    return { m_frame.origin.x + point.x, m_frame.origin.y + point.y };
}

Point Window::convertPointFromScreen(Point point) const
{
    return { point.x - m_frame.origin.x, point.y - m_frame.origin.y };
}

Rect Window::convertRectToScreen(const Rect& rect) const
{
    return rect.offsetBy(m_frame.origin.x, m_frame.origin.y);
}

Rect Window::convertRectFromScreen(const Rect& rect) const
{
    return rect.offsetBy(-m_frame.origin.x, -m_frame.origin.y);
}

// MARK: Layout and display

void Window::setNeedsLayout()
{
    m_needsLayout = true;
    setViewsNeedDisplay(true);
}

void Window::layoutIfNeeded()
{
    if (!m_contentView || !m_needsLayout)
        return;
    m_needsLayout = false;
    layoutTree(*m_contentView);
    if (m_toolbar && m_toolbar->m_view && toolbarHeight() > 0)
        layoutTree(*m_toolbar->m_view);
    // Layout may have changed frames again; one more pass settles them.
    m_needsLayout = false;
}

void Window::setViewsNeedDisplay(bool needs)
{
    if (needs)
        m_bridge->invalidate();
    m_viewsNeedDisplay = needs;
    if (needs && m_visible)
        if (auto* surface = m_bridge->surface())
            surface->update();
}

void Window::displayIfNeeded()
{
    if (!m_viewsNeedDisplay)
        return;
    display();
}

void Window::display()
{
    m_bridge->wholeUpdateRequested();
    layoutIfNeeded();
    if (m_contentView)
        m_contentView->prepareLayersForDisplay();
    m_viewsNeedDisplay = false;
    if (auto* surface = m_bridge->surface())
        surface->update();
}

qt::Bitmap Window::renderBitmap(double scale)
{
    layoutIfNeeded();
    m_viewsNeedDisplay = false;
    auto content = contentRectForFrameRect(m_frame);
    auto background = m_backgroundColor.value_or(defaultBackground(effectiveAppearance()));
    if (!m_contentView) {
        qt::Bitmap bitmap(int(std::ceil(content.width() * scale)), int(std::ceil(content.height() * scale)));
        bitmap.fill({ background.redComponent(), background.greenComponent(), background.blueComponent(),
            background.alphaComponent() });
        return bitmap;
    }
    m_contentView->prepareLayersForDisplay();
    Appearance::Scope appearance(effectiveAppearance());
    if (toolbarHeight() <= 0 || !m_toolbar->m_view)
        return LayerRenderer::render(*m_contentView->layer(), scale, background);
    // The toolbar's strip sits above the content, both drawn into one picture.
    auto& strip = m_toolbar->m_view;
    strip->prepareLayersForDisplay();
    return LayerRenderer::renderStacked({ { m_contentView->layer().get(), m_contentView->frame().origin },
                                            { strip->layer().get(), strip->frame().origin } },
        drawnRectForFrameRect(m_frame).size, scale, background);
}

std::shared_ptr<BitmapImageRep> Window::renderContent()
{
    double scale = backingScaleFactor();
    auto bitmap = renderBitmap(scale);
    if (bitmap.isNull())
        return nullptr;
    return BitmapImageRep::fromBitmap(std::move(bitmap), drawnRectForFrameRect(m_frame).size);
}

std::shared_ptr<BitmapImageRep> Window::grabContentFromScreen()
{
    auto* shown = surface();
    auto bitmap = shown ? shown->grabFromScreen() : std::nullopt;
    if (!bitmap || bitmap->isNull())
        return nullptr;
    return BitmapImageRep::fromBitmap(std::move(*bitmap), drawnRectForFrameRect(m_frame).size);
}

void Window::viewGeometryDidChange(View&)
{
    m_cursorRectsValid = false;
    setViewsNeedDisplay(true);
}

void Window::viewWillLeaveWindow(View& view)
{
    if (auto responder = std::dynamic_pointer_cast<View>(firstResponder());
        responder && responder->isDescendantOf(&view))
        makeFirstResponder(nullptr);
    if (auto down = m_mouseDownView.lock(); down && down->isDescendantOf(&view))
        m_mouseDownView.reset();
    std::vector<std::shared_ptr<View>> views;
    views.push_back(std::static_pointer_cast<View>(view.shared_from_this()));
    for (std::size_t i = 0; i < views.size(); ++i)
        for (auto& subview : views[i]->subviews())
            views.push_back(subview);
    for (auto& v : views)
        for (auto& area : v->trackingAreas()) {
            if (!area->m_inside)
                continue;
            area->m_inside = false;
            if (auto owner = area->owner();
                owner && area->options().contains(TrackingAreaOptions::mouseEnteredAndExited)) {
                auto out = Event::enterExitEvent(
                    EventType::mouseExited, m_lastMouseLocation, {}, Event::uptime(), m_windowNumber, 0, area);
                owner->mouseExited(*out);
            }
        }
    m_cursorRectsValid = false;
}

// MARK: Cursor rectangles

void Window::invalidateCursorRectsForView(View&)
{
    m_cursorRectsValid = false;
}

void Window::resetCursorRects()
{
    m_cursorRectsValid = true;
    if (!m_contentView)
        return;
    std::vector<std::shared_ptr<View>> views;
    collectVisibleViews(*m_contentView, views);
    for (auto& view : views) {
        view->discardCursorRects();
        view->resetCursorRects();
    }
}

// MARK: Frame autosave

namespace {

    std::string frameKey(const std::string& name)
    {
        return "NSWindow Frame " + name;
    }

} // namespace

bool Window::setFrameAutosaveName(const std::string& name)
{
    m_frameAutosaveName = name;
    if (name.empty())
        return false;
    if (!setFrameUsingName(name))
        saveFrameUsingName(name);
    return true;
}

void Window::saveFrameUsingName(const std::string& name) const
{
    if (name.empty())
        return;
    auto screen = this->screen();
    auto visible = screen ? screen->visibleFrame() : Rect();
    std::ostringstream out;
    out << m_frame.origin.x << ' ' << m_frame.origin.y << ' ' << m_frame.size.width << ' ' << m_frame.size.height << ' '
        << visible.origin.x << ' ' << visible.origin.y << ' ' << visible.size.width << ' ' << visible.size.height
        << ' ';
    UserDefaults::standard()->set(frameKey(name), Value(out.str()));
}

bool Window::setFrameUsingName(const std::string& name)
{
    if (name.empty())
        return false;
    auto text = UserDefaults::standard()->string(frameKey(name));
    if (!text)
        return false;
    std::istringstream in(*text);
    double x, y, width, height;
    if (!(in >> x >> y >> width >> height) || !std::isfinite(x) || !std::isfinite(y) || !(width > 0) || !(height > 0)
        || width > 1e5 || height > 1e5)
        return false;
    if (!m_styleMask.contains(StyleMask::resizable)) {
        // A window of fixed size keeps its size; only its top-left corner comes back.
        setFrameTopLeftPoint({ x, y + height });
        return true;
    }
    setFrame(Rect(x, y, width, height), true);
    return true;
}

void Window::removeFrameUsingName(const std::string& name)
{
    UserDefaults::standard()->removeObject(frameKey(name));
}

// MARK: Controller, children and sheets

std::shared_ptr<UndoManager> Window::undoManager()
{
    if (auto delegate = m_delegate.lock())
        if (auto manager = delegate->windowWillReturnUndoManager(*this))
            return manager;
    if (!m_undoManager)
        m_undoManager = std::make_shared<UndoManager>();
    return m_undoManager;
}

void Window::setWindowController(const std::shared_ptr<WindowController>& controller)
{
    m_windowController = controller;
    setNextResponder(controller);
}

void Window::addChildWindow(const std::shared_ptr<Window>& child, int)
{
    if (!child || child.get() == this)
        return;
    if (auto old = child->parentWindow())
        old->removeChildWindow(child);
    m_childWindows.push_back(child);
    child->m_parentWindow = selfWindow();
    if (m_visible)
        child->orderFront();
}

void Window::removeChildWindow(const std::shared_ptr<Window>& child)
{
    if (std::erase(m_childWindows, child))
        child->m_parentWindow.reset();
}

std::shared_ptr<Window> Window::attachedSheet() const
{
    return m_sheets.empty() ? nullptr : m_sheets.front();
}

void Window::beginSheet(const std::shared_ptr<Window>& sheet, std::function<void(ModalResponse)> completion)
{
    if (!sheet || sheet.get() == this || std::find(m_sheets.begin(), m_sheets.end(), sheet) != m_sheets.end())
        return;
    m_sheets.push_back(sheet);
    m_sheetCompletions.push_back(std::move(completion));
    if (m_sheets.size() > 1)
        return; // waits for the sheet before it
    auto content = sheet->contentRectForFrameRect(sheet->frame());
    sheet->m_sheetParent = selfWindow();
    // Without a title bar of its own, hanging from the top of the parent's content, centred.
    auto parentContent = contentRectForFrameRect(m_frame);
    sheet->setFrame(Rect(m_frame.midX() - content.width() / 2, parentContent.maxY() - content.height(), content.width(),
                        content.height()),
        true);
    if (auto d = delegate())
        d->windowWillBeginSheet(*this);
    if (auto* surface = sheet->surface())
        surface->setOptions(sheet->m_bridge->options());
    sheet->makeKeyAndOrderFront();
}

void Window::endSheet(const std::shared_ptr<Window>& sheet, ModalResponse returnCode)
{
    auto found = std::find(m_sheets.begin(), m_sheets.end(), sheet);
    if (found == m_sheets.end())
        return;
    auto index = std::size_t(found - m_sheets.begin());
    auto completion = std::move(m_sheetCompletions[index]);
    m_sheets.erase(found);
    m_sheetCompletions.erase(m_sheetCompletions.begin() + std::ptrdiff_t(index));
    bool wasAttached = index == 0;
    if (wasAttached) {
        sheet->m_sheetParent.reset();
        sheet->orderOut();
    }
    if (completion)
        completion(returnCode);
    if (wasAttached)
        if (auto d = sheet->delegate())
            d->windowDidEndAsSheet(*sheet, returnCode);
    if (!wasAttached)
        return;
    if (auto d = delegate())
        d->windowDidEndSheet(*this);
    if (m_visible && canBecomeKeyWindow())
        makeKeyWindow();
    if (!m_sheets.empty()) {
        auto next = m_sheets.front();
        auto nextCompletion = std::move(m_sheetCompletions.front());
        m_sheets.erase(m_sheets.begin());
        m_sheetCompletions.erase(m_sheetCompletions.begin());
        beginSheet(next, std::move(nextCompletion));
    }
}

qt::WindowSurface* Window::surface() const
{
    return m_bridge->surface();
}

// MARK: Panel

std::shared_ptr<Panel> Panel::make(const Rect& contentRect, StyleMask styleMask)
{
    auto panel = std::make_shared<Panel>(contentRect, styleMask);
    panel->setContentView(std::make_shared<View>(Rect({ 0, 0 }, contentRect.size)));
    Application::shared()->registerWindow(panel);
    return panel;
}

void Panel::setFloatingPanel(bool floating)
{
    m_floating = floating;
    setLevel(floating ? WindowLevel::floating : WindowLevel::normal);
}

} // namespace platform
