/*
 * Computes a window's frame geometry, moves it, places it on the screen and saves its frame in the
 * user defaults. Converting between frame and content rectangles subtracts or adds the title bar
 * and toolbar heights. Every frame change ends in the two-argument setFrame, which resizes the
 * content view, places the toolbar, updates the native surface, moves child windows by the same
 * offset, and only then tells the delegate and posts notifications. Animated changes run a
 * TimedTransition whose steps call that same setFrame with m_steppingFrame set, so the steps do
 * not cancel the animation driving them.
 */
#include "Platform/AppKit/Window.hpp"

#include "Platform/AppKit/Screen.hpp"
#include "Platform/AppKit/TimedTransition.hpp"
#include "Platform/AppKit/Toolbar.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Qt/AppKit/ProgramWindows.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform {

namespace {

    // The title bar drawn by the window system, in points.
    constexpr double titlebarThickness = 28;

} // namespace

// MARK: Frame

double Window::titlebarHeight() const
{
    // Sheets, untitled windows and full-size content views have no title bar taking height from
    // the content.
    if (isSheet() || !m_styleMask.contains(StyleMask::titled) || m_styleMask.contains(StyleMask::fullSizeContentView))
        return 0;
    return titlebarThickness;
}

bool Window::windowManagerRuns()
{
    return qt::windowManagerRuns();
}

double Window::toolbarHeight() const
{
    if (!m_toolbar || !m_toolbar->isVisible() || isSheet() || !m_styleMask.contains(StyleMask::titled))
        return 0;
    return m_toolbar->height();
}

Rect Window::contentRectForFrameRect(const Rect& frame) const
{
    // The height is clamped at zero: a 30-point frame with a 28-point title bar and a 10-point
    // toolbar gives 0, not -8, so frameRectForContentRect does not undo this for frames that
    // small.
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
    // The drawn rectangle keeps the toolbar but not the title bar the window system draws: a
    // 400-point frame with a 28-point title bar and a 40-point toolbar draws 372 points.
    auto content = contentRectForFrameRect(frame);
    content.size.height += toolbarHeight();
    return content;
}

void Window::setFrame(const Rect& frame, bool display)
{
    // A direct call cancels any running frame animation, while the animation's own steps set
    // m_steppingFrame to avoid this.
    if (!m_steppingFrame)
        m_frameAnimation.reset();
    auto old = m_frame;
    m_frame = frame;
    if (m_contentView) {
        auto content = contentRectForFrameRect(frame);
        m_contentView->setFrame(Rect({ 0, 0 }, content.size));
    }
    placeToolbarView();
    updateSurfaceGeometry();
    // Child windows have followed before anyone hears of the change (and perhaps moves the window
    // again).
    if (old.origin != frame.origin)
        for (auto& child : std::vector(m_childWindows))
            child->setFrameOrigin(child->frame().origin + (frame.origin - old.origin));
    // Layout is requested before the delegate and observers hear of the new size, and resize is
    // reported before move.
    if (old.size != frame.size) {
        setNeedsLayout();
        if (auto d = delegate())
            d->windowDidResize(*this);
        postNotification(WindowNotification::didResize);
    }
    if (old.origin != frame.origin) {
        if (auto d = delegate())
            d->windowDidMove(*this);
        postNotification(WindowNotification::didMove);
    }
    if (display)
        setViewsNeedDisplay(true);
}

void Window::setFrame(const Rect& frame, bool display, bool animate)
{
    const double duration = animate ? animationResizeTime(frame) : 0;
    // Written as a negated comparison so that a NaN duration also takes the immediate path.
    if (!(duration > 0)) {
        setFrame(frame, display);
        return;
    }
    // The callback holds only a weak reference, so the animation does not keep the window alive
    // and its steps stop once the window is gone.
    std::weak_ptr<Window> weak = selfWindow();
    m_frameAnimation = TimedTransition::start(
        m_frame, frame, duration, TimingFunction::easeInEaseOut,
        [weak, display](const AnimatableValue& value) {
            auto self = weak.lock();
            if (!self)
                return;
            self->m_steppingFrame = true;
            self->setFrame(std::get<Rect>(value), display);
            self->m_steppingFrame = false;
            // The finished transition is dropped so later direct setFrame calls find nothing to
            // cancel.
            if (self->m_frameAnimation && self->m_frameAnimation->isFinished())
                self->m_frameAnimation.reset();
        },
        screen());
}

double Window::animationResizeTime(const Rect& newFrame) const
{
    const double travel
        = std::max({ std::abs(newFrame.minX() - m_frame.minX()), std::abs(newFrame.maxX() - m_frame.maxX()),
            std::abs(newFrame.minY() - m_frame.minY()), std::abs(newFrame.maxY() - m_frame.maxY()) });
    // 0.2 seconds per 150 points of the longest edge travel: moving one edge by 300 points takes
    // 0.4 seconds.
    return 0.2 * travel / 150;
}

void Window::setFrameOrigin(Point origin)
{
    setFrame(Rect(origin, m_frame.size), true);
}

void Window::setFrameTopLeftPoint(Point point)
{
    // Base coordinates grow upwards, so the origin sits a height below the top: top 800 with
    // height 300 gives origin y 500.
    setFrame(Rect(point.x, point.y - m_frame.size.height, m_frame.size.width, m_frame.size.height), true);
}

void Window::setContentSize(Size size)
{
    // The origin rises by the lost height: shrinking content from 300 to 200 points raises origin
    // y by 100, keeping the top edge still.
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
    // The origin sits two thirds of the spare height above the bottom: in a 900-point visible
    // frame a 300-point window starts 400 points up, above the middle.
    setFrameOrigin(
        { visible.midX() - m_frame.size.width / 2, visible.minY() + (visible.height() - m_frame.size.height) * 2 / 3 });
}

void Window::centerOver(const Window& other)
{
    const Rect over = other.frame();
    Point origin { over.midX() - m_frame.size.width / 2, over.midY() - m_frame.size.height / 2 };
    if (auto screen = other.screen()) {
        const Rect visible = screen->visibleFrame();
        // The upper bound never falls below the lower, so a window wider or taller than the
        // visible frame is pinned to its left or bottom edge.
        origin.x = std::clamp(origin.x, visible.minX(), std::max(visible.minX(), visible.maxX() - m_frame.size.width));
        origin.y = std::clamp(origin.y, visible.minY(), std::max(visible.minY(), visible.maxY() - m_frame.size.height));
    }
    setFrameOrigin(origin);
}

Point Window::cascadeOffsetFromProgramWindows(const Rect& extent, const Rect& area) const
{
    // In the desktop's coordinates (y down), where the windows' top left corners are their origins.
    const auto shown = qt::shownProgramWindows();
    const Point topLeft = Screen::rectToGlobalTopLeft(drawnRectForFrameRect(m_frame)).origin;
    const Rect group = Screen::rectToGlobalTopLeft(extent);
    const Rect within = Screen::rectToGlobalTopLeft(area);
    auto meetsOne = [&](Point shift) {
        return std::any_of(shown.begin(), shown.end(), [&](const qt::GlobalRect& other) {
            return std::abs(other.x - (topLeft.x + shift.x)) < cascadeOffset
                && std::abs(other.y - (topLeft.y + shift.y)) < cascadeOffset;
        });
    };
    // The shift grows by cascadeOffset on both axes while any shown window's top-left corner lies
    // within cascadeOffset of ours; if the group would cross the area's right or bottom edge, the
    // shift jumps back to the area's top-left corner.
    Point shift;
    // A screen full of them has a place taken at every step: the last one tried then.
    for (int step = 0; step < 64 && meetsOne(shift); ++step) {
        shift = { shift.x + cascadeOffset, shift.y + cascadeOffset };
        if (group.maxX() + shift.x > within.maxX() || group.maxY() + shift.y > within.maxY())
            shift = { within.minX() - group.minX(), within.minY() - group.minY() };
    }
    // The search ran with y growing downwards, so its vertical shift is negated for base
    // coordinates.
    return { shift.x, -shift.y };
}

void Window::updateSurfaceGeometry()
{
    if (auto* shown = surface()) {
        auto global = Screen::rectToGlobalTopLeft(drawnRectForFrameRect(m_frame));
        shown->setGeometry(global.origin.x, global.origin.y, global.size.width, global.size.height);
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
    // When no usable frame is stored under the name, the current frame is stored instead.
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
    // Eight space-separated numbers: the frame, then the screen's visible frame, or an empty
    // rectangle without a screen; setFrameUsingName reads only the first four.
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
    // Rejects unparsable text, a non-finite origin, and widths or heights that are not positive
    // (NaN included) or exceed 1e5.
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

} // namespace platform
