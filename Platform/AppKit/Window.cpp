/*
 * Builds windows and panels, and keeps a window's content view, toolbar strip, responder links and
 * native surface in step with its frame and style mask. Changes to layout and drawing only set the
 * flags m_needsLayout and m_viewsNeedDisplay and ask the surface for an update. display() then
 * runs bounded layout passes, places the focus ring and sheet edge, and prepares layers before the
 * surface repaints. renderBitmap() follows the same steps to stack the content and toolbar layers
 * into one picture. The native surface is made lazily through m_bridge in ensureSurface(), which
 * then tells already placed views that it exists. A handler installed once redraws visible windows
 * after layer changes.
 */
#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Detail/WindowSurfaceBridge.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/TimedTransition.hpp"
#include "Platform/AppKit/Toolbar.hpp"
#include "Platform/AppKit/TrackingArea.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/WindowController.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/UndoManager.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Graphics/LayerRenderer.hpp"
#include "Platform/Log/OSLog.hpp"

#include <cmath>
#include <mutex>

namespace platform {

namespace {

    // Marked maybe_unused because its only use is the layout warning compiled without NDEBUG.
    [[maybe_unused]] const OSLog& windowLog()
    {
        static const OSLog log { "com.muvola.platform", "Window" };
        return log;
    }

    // Numbers start at 1 and only grow, so no two windows made in a run share a number.
    int nextWindowNumber()
    {
        static int number = 0;
        return ++number;
    }

} // namespace

// The default content view fills the content size at the origin, and registration puts the window
// into Application::windows(), which the layer redraw handler walks.
std::shared_ptr<Window> Window::make(const Rect& contentRect, StyleMask styleMask)
{
    auto window = std::make_shared<Window>(contentRect, styleMask);
    window->setContentView(std::make_shared<View>(Rect({ 0, 0 }, contentRect.size)));
    Application::shared()->registerWindow(window);
    return window;
}

void Window::redrawWindowsWhenLayersChange()
{
    // Layers change outside any view's notice (a widget swapping its sublayers, a playhead moving):
    // every such change asks the visible windows to redraw what it damaged, once per turn of the main
    // loop.
    static std::once_flag once;
    std::call_once(once, [] {
        // Coalesces bursts of changes: the first change in a turn queues one main-queue block and
        // later ones see pending and return. The block clears pending before redrawing, so changes
        // made during the redraw queue a new block.
        auto schedule = [] {
            static bool pending = false; // layers are main-thread only, and so is this handler
            if (pending)
                return;
            pending = true;
            DispatchQueue::main()->async([] {
                pending = false;
                for (auto& window : Application::shared()->windows())
                    if (window->isVisible())
                        window->m_bridge->layersChanged();
            });
        };
        // The tree-change and damage handlers share this scheduler, so both kinds of change feed
        // one redraw per turn.
        Layer::setTreeChangeHandler(schedule);
        setLayerDamageHandler(schedule);
    });
}

Window::Window(const Rect& contentRect, StyleMask styleMask)
    : m_windowNumber(nextWindowNumber())
    , m_styleMask(styleMask)
    , m_bridge(std::make_unique<WindowSurfaceBridge>(*this))
{
    // The frame is derived from the content rect under the style mask. Each constructor calls the
    // installer, but call_once installs the handlers only on the first.
    m_frame = frameRectForContentRect(contentRect);
    redrawWindowsWhenLayersChange();
}

Window::~Window()
{
    // Clears the window of the views this window still holds, and drops the toolbar's link back to
    // it, so neither keeps pointing at a window being destroyed.
    if (m_contentView)
        m_contentView->setWindowForTree(nullptr);
    if (m_toolbar) {
        if (m_toolbar->m_view)
            m_toolbar->m_view->setWindowForTree(nullptr);
        m_toolbar->m_window.reset();
    }
}

// MARK: Toolbar

void Window::setToolbar(std::shared_ptr<Toolbar> toolbar)
{
    if (toolbar == m_toolbar)
        return;
    // Taken before the toolbar changes so that the content size is kept and the frame grows or
    // shrinks by the strip's height instead.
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
    // A strip of height zero or less stays attached but hidden. It sits just past the content:
    // content 400 high and toolbar 52 gives a strip spanning y 400 to 452.
    view->setHidden(toolbarHeight() <= 0);
    view->setFrame(Rect(0, content.size.height, content.size.width, m_toolbar->height()));
}

// MARK: Content

void Window::setContentView(const std::shared_ptr<View>& view)
{
    if (view == m_contentView)
        return;
    // Unhooks the old view, or the controller between it and the window, from the window so that
    // the old chain ends there.
    auto self = selfWindow();
    if (m_contentView) {
        m_contentView->moveToWindow(nullptr);
        // A view controller between the view and the window stays the view's next responder, so that
        // the view shown again (a popover opened anew) still reaches it.
        auto next = m_contentView->nextResponder();
        if (next == self)
            m_contentView->setNextResponder(nullptr);
        else if (next && next->nextResponder() == self)
            next->setNextResponder(nullptr);
    }
    m_contentView = view;
    if (!view)
        return;
    if (auto parent = view->superview())
        view->removeFromSuperview();
    // The new view fills the content rect and follows the window's size from now on.
    view->setFrame(Rect({ 0, 0 }, contentRectForFrameRect(m_frame).size));
    view->setAutoresizingMask({ AutoresizingMask::width | AutoresizingMask::height });
    auto next = view->nextResponder();
    // When the view's next responder is neither a view nor a window, it is taken to be a
    // controller, and the chain becomes view, controller, window; otherwise the view points at the
    // window directly.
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
    // Order matters: setContentViewController clears the unowned slot, so the strong reference is
    // dropped only afterwards.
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
    // The controller view's size is read before setContentView resizes it to the window. A
    // positive size then sets the window's content size; a zero size keeps the window's.
    auto size = view->frame().size;
    setContentView(view);
    if (size.width > 0 && size.height > 0)
        setContentSize(size);
}

// MARK: Look

void Window::setTitle(std::string title)
{
    m_title = std::move(title);
    // The title is stored either way, so a surface made later by ensureSurface gets it too.
    if (auto* surface = m_bridge->surface())
        surface->setTitle(m_title);
}

void Window::setTitlebarAppearsTransparent(bool transparent)
{
    m_titlebarTransparent = transparent;
    surfaceOptionsChanged();
}

void Window::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    setViewsNeedDisplay(true);
}

void Window::setAppearance(std::shared_ptr<Appearance> appearance)
{
    m_appearance = std::move(appearance);
    effectiveAppearanceMayHaveChanged();
}

void Window::effectiveAppearanceMayHaveChanged()
{
    setViewsNeedDisplay(true);
    if (m_contentView)
        m_contentView->effectiveAppearanceMayHaveChanged();
    if (auto sheet = attachedSheet())
        sheet->effectiveAppearanceMayHaveChanged();
}

std::shared_ptr<Appearance> Window::effectiveAppearance() const
{
    // An explicit appearance wins; otherwise a sheet takes its parent's, and anything else takes
    // the application's.
    if (m_appearance)
        return m_appearance;
    // A sheet is part of its parent: an alert begun on a dark window is dark.
    if (auto parent = m_sheetParent.lock())
        return parent->effectiveAppearance();
    return Application::shared()->effectiveAppearance();
}

void Window::setLevel(WindowLevel level)
{
    m_level = level;
    surfaceOptionsChanged();
}

void Window::setStyleMask(StyleMask mask)
{
    // The content rect is kept across the style change, so only the frame around it moves.
    auto content = contentRectForFrameRect(m_frame);
    m_styleMask = mask;
    m_frame = frameRectForContentRect(content);
    surfaceOptionsChanged();
}

double Window::backingScaleFactor() const
{
    // Tried in order: an explicit override, the surface's device pixel ratio, the screen under the
    // window, then 1.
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
    // Zero or a negative scale removes the override and goes back to the derived factor.
    m_backingScaleFactor = scale > 0 ? std::optional<double>(scale) : std::nullopt;
    setViewsNeedDisplay(true);
}

std::shared_ptr<Screen> Window::screen() const
{
    auto all = Screen::screens();
    std::shared_ptr<Screen> best;
    // Starting at -1 means that with no overlap the first screen still wins at area 0. Ties keep
    // the earlier screen, and an empty screen list returns null.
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

// MARK: Coordinates

Point Window::convertPointToScreen(Point point) const
{
    // Conversion is a plain shift by the frame origin, with no axis flip.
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

void Window::viewNeedsLayout(View& view)
{
    // The asker is remembered only so the debug warning below can name it.
    m_layoutAsker = std::static_pointer_cast<View>(view.shared_from_this());
    setNeedsLayout();
}

void Window::layoutIfNeeded()
{
    if (!m_contentView || !m_needsLayout)
        return;
    // A pass may ask for another: its hooks add views with constraints (a table making the rows a
    // resized scroll view now shows) or change frames. Passes run until none is asked for, a few at
    // most, so that every view's constraints are applied before drawing.
    constexpr int maximumPasses = 3;
    // Each pass clears the flag first, so a hook that asks again sets it for the next pass. After
    // three passes the flag can stay set and waits for the next display.
    for (int pass = 0; pass < maximumPasses && m_needsLayout; ++pass) {
        m_needsLayout = false;
        m_layoutAsker.reset();
        layoutTree(*m_contentView);
        if (m_toolbar && m_toolbar->m_view && toolbarHeight() > 0)
            layoutTree(*m_toolbar->m_view);
    }
    // A view that asks again in every pass would hold the main thread here: what it still asks for
    // waits for the next cycle, which its request has already scheduled for a shown window.
#ifndef NDEBUG
    if (m_needsLayout) {
        auto asker = m_layoutAsker.lock();
        std::string name = asker ? asker->className() : "The window";
        if (asker && !asker->identifier().empty())
            name += " \"" + asker->identifier() + "\"";
        osLog(windowLog(), LogType::error,
            name + " still asks for layout after " + std::to_string(maximumPasses)
                + " passes; the rest waits for the next cycle");
    }
#endif
}

void Window::setViewsNeedDisplay(bool needs)
{
    // The bridge is invalidated even for hidden windows, while an update is asked of the surface
    // only for a visible window that has one.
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
    // Layout runs before the focus ring, sheet edge and layer preparation, since these read the
    // frames that layout sets.
    m_bridge->wholeUpdateRequested();
    layoutIfNeeded();
    placeFocusRing();
    placeSheetEdge();
    if (m_contentView)
        m_contentView->prepareLayersForDisplay();
    m_viewsNeedDisplay = false;
    if (auto* surface = m_bridge->surface())
        surface->update();
}

void Window::displayNow()
{
    display();
    if (auto* surface = m_bridge->surface())
        surface->repaintNow();
}

Window::DrawnRoots Window::drawnRoots()
{
    // Without a content view the picture is empty but keeps the content size.
    if (!m_contentView)
        return { {}, contentRectForFrameRect(m_frame).size };
    m_contentView->prepareLayersForDisplay();
    auto* content = m_contentView->layer().get();
    // Without a shown strip, the size is the content layer's presented bounds, so a bounds
    // animation in flight is drawn at its current size.
    if (toolbarHeight() <= 0 || !m_toolbar->m_view)
        return { { { content, { 0, 0 } } }, content->presented("bounds", content->bounds()).standardized().size };
    // The toolbar's strip sits above the content, both drawn into one picture.
    auto& strip = m_toolbar->m_view;
    strip->prepareLayersForDisplay();
    return { { { content, m_contentView->frame().origin }, { strip->layer().get(), strip->frame().origin } },
        drawnRectForFrameRect(m_frame).size };
}

Color Window::drawnBackground() const
{
    if (m_backgroundColor)
        return *m_backgroundColor;
    auto appearance = effectiveAppearance();
    // With no background colour set, one of two fixed greys is chosen by whether the effective
    // appearance is dark.
    return appearance && appearance->isDark() ? Color::calibratedWhite(0.196) : Color::calibratedWhite(0.925);
}

qt::Bitmap Window::renderBitmap(double scale)
{
    layoutIfNeeded();
    placeFocusRing();
    placeSheetEdge();
    // The display flag is cleared here although no surface update is requested.
    m_viewsNeedDisplay = false;
    const auto [roots, size] = drawnRoots();
    Appearance::Scope appearance(effectiveAppearance());
    return LayerRenderer::renderStacked(roots, size, scale, drawnBackground());
}

std::shared_ptr<BitmapImageRep> Window::renderContent()
{
    double scale = backingScaleFactor();
    auto bitmap = renderBitmap(scale);
    // A null bitmap, for instance from an empty size, gives no image rep.
    if (bitmap.isNull())
        return nullptr;
    return BitmapImageRep::fromBitmap(std::move(bitmap), drawnRectForFrameRect(m_frame).size);
}

std::shared_ptr<BitmapImageRep> Window::grabContentFromScreen()
{
    auto* shown = surface();
    // No surface or a failed grab gives null rather than an empty image.
    auto bitmap = shown ? shown->grabFromScreen() : std::nullopt;
    if (!bitmap || bitmap->isNull())
        return nullptr;
    return BitmapImageRep::fromBitmap(std::move(*bitmap), drawnRectForFrameRect(m_frame).size);
}

void Window::viewGeometryDidChange(View&)
{
    // Moved or resized views can change which cursor rect lies under the mouse, so the rects are
    // rebuilt.
    m_cursorRectsValid = false;
    setViewsNeedDisplay(true);
}

void Window::viewWillLeaveWindow(View& view)
{
    // Focus and a pending mouse-down inside the leaving subtree are dropped first, so neither
    // points at a view without a window.
    if (auto responder = std::dynamic_pointer_cast<View>(firstResponder());
        responder && responder->isDescendantOf(&view))
        makeFirstResponder(nullptr);
    if (auto down = m_mouseDownView.lock(); down && down->isDescendantOf(&view))
        m_mouseDownView.reset();
    std::vector<std::shared_ptr<View>> views;
    views.push_back(std::static_pointer_cast<View>(view.shared_from_this()));
    // Walks the subtree breadth-first by growing the vector while indexing it, so every
    // descendant's tracking areas are visited.
    for (std::size_t i = 0; i < views.size(); ++i)
        for (auto& subview : views[i]->subviews())
            views.push_back(subview);
    for (auto& v : views)
        for (auto& area : v->trackingAreas()) {
            if (!area->m_inside)
                continue;
            // Inside state is reset for every area, but an exit event goes only to an owner that
            // asked for enter and exit events.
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

// MARK: Surface

namespace {

    void tellSurfaceAppeared(View& view)
    {
        view.windowSurfaceDidAppear();
        // Iterates over a copy so that a callback changing the subviews does not disturb the walk.
        for (auto& subview : std::vector(view.subviews()))
            tellSurfaceAppeared(*subview);
    }

} // namespace

void Window::ensureSurface()
{
    // Recorded before ensure() so that views are told of the surface only when this call created
    // it.
    const bool made = m_bridge->surface() == nullptr;
    auto& surface = m_bridge->ensure();
    installDraggingDestination(*this);
    surface.setTitle(m_title);
    // Transient parent priority: a sheet's parent, then a parent window, then a modal owner.
    if (auto parent = sheetParent())
        surface.setTransientParent(parent->surface());
    else if (auto parent = parentWindow())
        surface.setTransientParent(parent->surface());
    else if (auto owner = m_modalOwner.lock())
        surface.setTransientParent(owner->surface());
    updateSurfaceGeometry();
    // Views placed before the window was first shown host their native editors from now on.
    if (made) {
        if (m_toolbar && m_toolbar->view())
            tellSurfaceAppeared(*m_toolbar->view());
        if (m_contentView)
            tellSurfaceAppeared(*m_contentView);
    }
}

qt::WindowSurface* Window::surface() const
{
    return m_bridge->surface();
}

void Window::surfaceOptionsChanged()
{
    m_bridge->optionsChanged();
}

void Window::setModalPanel(bool modal, const std::shared_ptr<Window>& owner)
{
    m_modalPanel = modal;
    if (!modal)
        return;
    // Typed once, before it shows: a window system reads the type only as a window is mapped, and a
    // change of type while shown would hide and show it again.
    if (!m_typedAsDialog) {
        m_typedAsDialog = true;
        surfaceOptionsChanged();
    }
    // The window itself, sheets and child windows take no modal owner, since they already have a
    // parent.
    if (owner.get() == this || sheetParent() || parentWindow())
        return;
    m_modalOwner = owner;
    if (auto* surface = this->surface())
        surface->setTransientParent(owner ? owner->surface() : nullptr);
}

// MARK: Delegate, controller and undo

std::shared_ptr<UndoManager> Window::undoManager()
{
    // The delegate's manager wins; otherwise the window makes its own once and keeps it.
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
    // The controller becomes the window's next responder, so responder searches reach it.
    setNextResponder(controller);
}

// MARK: Panel

std::shared_ptr<Panel> Panel::make(const Rect& contentRect, StyleMask styleMask)
{
    // Mirrors Window::make so that panels also get a content view and registration.
    auto panel = std::make_shared<Panel>(contentRect, styleMask);
    panel->setContentView(std::make_shared<View>(Rect({ 0, 0 }, contentRect.size)));
    Application::shared()->registerWindow(panel);
    return panel;
}

void Panel::setFloatingPanel(bool floating)
{
    m_floating = floating;
    // Floating is expressed through the window level, so the level alone decides stacking.
    setLevel(floating ? WindowLevel::floating : WindowLevel::normal);
}

} // namespace platform
