/*
 * Lays out its subviews as panes along one axis, separated by dividers, and lets the mouse and
 * keyboard move those dividers. Every subview is a pane, and divider i sits between pane i and
 * pane i + 1. Geometry is read back from the panes' frames, so no divider positions are stored.
 * Drags, keys and program calls all go through setPosition, which clamps against the neighbouring
 * panes and the delegate before resizing the two panes. adjustSubviews re-fits all panes
 * proportionally whenever the orientation, style, pane list or size changes. Both paths end in
 * didResize, which refreshes drawing, focus ring, cursor rects and the delegate.
 */
#include "Platform/AppKit/SplitView.hpp"
#include "Platform/AppKit/KeyCode.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Cursor.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>
#include <cstdint>

namespace platform {

SplitView::SplitView()
    : SplitView(Rect())
{
}

SplitView::SplitView(const Rect& frame)
    : View(frame)
{
}

SplitView::SplitView(const Coder& coder)
    : View(coder)
{
    if (auto vertical = coder.decodeBool("vertical"))
        m_vertical = *vertical;
    // Only the enum's raw values 1 to 3 are taken; any other number leaves the style at thick.
    if (auto style = coder.decodeInteger("dividerStyle"); style && *style >= 1 && *style <= 3)
        m_dividerStyle = static_cast<SplitViewDividerStyle>(*style);
}

void SplitView::setVertical(bool vertical)
{
    if (m_vertical == vertical)
        return;
    m_vertical = vertical;
    adjustSubviews();
}

void SplitView::addArrangedSubview(const std::shared_ptr<View>& view)
{
    addSubview(view);
    adjustSubviews();
}

void SplitView::insertArrangedSubview(const std::shared_ptr<View>& view, int index)
{
    const auto& panes = subviews();
    // An index past the end, or a negative one, appends the pane at the end.
    if (index >= 0 && index < static_cast<int>(panes.size()))
        addSubview(view, WindowOrderingMode::below, panes[static_cast<std::size_t>(index)].get());
    else
        addSubview(view);
    adjustSubviews();
}

void SplitView::removeArrangedSubview(const std::shared_ptr<View>& view)
{
    // A view that belongs to another superview, or a null one, is ignored and triggers no
    // relayout.
    if (view && view->superview().get() == this) {
        view->removeFromSuperview();
        adjustSubviews();
    }
}

void SplitView::setDividerStyle(SplitViewDividerStyle style)
{
    if (m_dividerStyle == style)
        return;
    m_dividerStyle = style;
    adjustSubviews();
}

double SplitView::dividerThickness() const
{
    // Every style other than thin is 9 points thick.
    return dividerStyle() == SplitViewDividerStyle::thin ? 1 : 9;
}

Color SplitView::dividerColor() const
{
    return Color::calibratedWhite(0.5, 0.5);
}

void SplitView::drawDivider(const Rect& rect)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(dividerColor());
    if (dividerStyle() == SplitViewDividerStyle::thin) {
        context->fillRect(rect);
        return;
    }
    // A thick divider shows a dimple in its middle.
    const double size = std::min({ 6.0, rect.width(), rect.height() });
    context->fillRect(Rect(rect.midX() - size / 2, rect.midY() - size / 2, size, size));
}

void SplitView::place(View& view, double start, double length) const
{
    // A negative length, from a pane squeezed past zero, becomes an empty frame.
    length = std::max(0.0, length);
    if (m_vertical)
        view.setFrame(Rect(start, 0, length, bounds().height()));
    else
        view.setFrame(Rect(0, start, bounds().width(), length));
}

double SplitView::minPossiblePositionOfDivider(int index) const
{
    const auto& panes = subviews();
    // An index without a pane after it has no divider, and 0 is returned.
    if (index < 0 || index + 1 >= static_cast<int>(panes.size()))
        return 0;
    return startOf(*panes[static_cast<std::size_t>(index)]);
}

double SplitView::maxPossiblePositionOfDivider(int index) const
{
    const auto& panes = subviews();
    if (index < 0 || index + 1 >= static_cast<int>(panes.size()))
        return 0;
    const View& next = *panes[static_cast<std::size_t>(index) + 1];
    return startOf(next) + lengthOf(next);
}

double SplitView::positionOfDivider(int index) const
{
    const auto& panes = subviews();
    // -1 marks a missing divider; rectOfDivider tests for it and returns an empty rect.
    if (index < 0 || index + 1 >= static_cast<int>(panes.size()))
        return -1;
    const View& pane = *panes[static_cast<std::size_t>(index)];
    return startOf(pane) + lengthOf(pane);
}

Rect SplitView::rectOfDivider(int index) const
{
    const double position = positionOfDivider(index);
    if (position < 0)
        return {};
    return m_vertical ? Rect(position, 0, dividerThickness(), bounds().height())
                      : Rect(0, position, bounds().width(), dividerThickness());
}

void SplitView::setPosition(double position, int index)
{
    const auto& panes = subviews();
    if (index < 0 || index + 1 >= static_cast<int>(panes.size()))
        return;
    const double thickness = dividerThickness();
    double low = minPossiblePositionOfDivider(index);
    // With the pane before at 0, length 100, and the pane after ending at 200 with thickness 9,
    // the divider may move from 0 to 191. The max is kept at least as large as low so that clamp
    // gets a valid range.
    double high = std::max(low, maxPossiblePositionOfDivider(index) - thickness);
    auto delegate = this->delegate();
    if (delegate) {
        low = std::max(low, delegate->constrainMinCoordinate(*this, low, index));
        high = std::min(high, delegate->constrainMaxCoordinate(*this, high, index));
        // The delegate may pull the limits only inward, never widening the split view's own range.
        high = std::max(low, high);
    }
    position = std::clamp(position, low, high);
    if (delegate)
        position = std::clamp(delegate->constrainSplitPosition(*this, position, index), low, high);
    View& before = *panes[static_cast<std::size_t>(index)];
    View& after = *panes[static_cast<std::size_t>(index) + 1];
    // The far edge of the pane after is fixed. Continuing the example, position 150 gives the
    // first pane length 150 and the second start 159 and length 41.
    const double end = startOf(after) + lengthOf(after);
    place(before, startOf(before), position - startOf(before));
    place(after, position + thickness, end - position - thickness);
    didResize();
}

void SplitView::adjustSubviews()
{
    const auto& panes = subviews();
    if (panes.empty())
        return;
    const double thickness = dividerThickness();
    // Room is the axis length less one thickness per divider, floored at zero.
    const double room = std::max(0.0, axisLength() - thickness * static_cast<double>(panes.size() - 1));
    double total = 0;
    for (auto& pane : panes)
        total += lengthOf(*pane);
    double start = 0;
    for (std::size_t i = 0; i < panes.size(); ++i) {
        // Panes keep their shares; panes without size share the room equally.
        double length = total > 0 ? lengthOf(*panes[i]) / total * room : room / static_cast<double>(panes.size());
        if (i + 1 == panes.size())
            length = std::max(0.0, axisLength() - start);
        place(*panes[i], start, length);
        start += length + thickness;
    }
    didResize();
}

void SplitView::resizeSubviewsWithOldSize(Size)
{
    adjustSubviews();
}

void SplitView::didResize()
{
    setNeedsDisplay(true);
    // The focus ring, cursor rects and delegate all depend on divider rects, which have just
    // moved.
    noteFocusRingMaskChanged();
    if (auto window = this->window())
        window->invalidateCursorRectsForView(*this);
    if (auto delegate = this->delegate())
        delegate->splitViewDidResizeSubviews(*this);
}

void SplitView::draw(const Rect&)
{
    for (int i = 0; i + 1 < static_cast<int>(subviews().size()); ++i)
        drawDivider(rectOfDivider(i));
}

int SplitView::dividerAtPoint(Point point) const
{
    for (int i = 0; i + 1 < static_cast<int>(subviews().size()); ++i) {
        const Rect rect = rectOfDivider(i);
        // Thin dividers are easier to catch with a few points of slack on each side.
        const double slack = dividerThickness() < 5 ? 2 : 0;
        const Rect grab = m_vertical ? rect.insetBy(-slack, 0) : rect.insetBy(0, -slack);
        // The test is half-open, so a point on the shared edge of two areas hits only one of them.
        if (point.x >= grab.minX() && point.x < grab.maxX() && point.y >= grab.minY() && point.y < grab.maxY())
            return i;
    }
    return -1;
}

void SplitView::mouseDown(const Event& event)
{
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // A click off every divider goes on to View's handling and starts no drag.
    m_draggedDivider = dividerAtPoint(point);
    if (m_draggedDivider < 0) {
        View::mouseDown(event);
        return;
    }
    // The offset between the pointer and the divider's leading edge is kept, so the divider does
    // not jump to the pointer during the drag.
    m_grabOffset = along(point) - positionOfDivider(m_draggedDivider);
}

void SplitView::mouseDragged(const Event& event)
{
    if (m_draggedDivider < 0) {
        View::mouseDragged(event);
        return;
    }
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    setPosition(along(point) - m_grabOffset, m_draggedDivider);
}

void SplitView::mouseUp(const Event& event)
{
    if (m_draggedDivider < 0) {
        View::mouseUp(event);
        return;
    }
    // Only the drag state is cleared; the final position was already set by the last drag event.
    m_draggedDivider = -1;
}

int SplitView::keyedDivider() const
{
    const int count = dividerCount();
    // The stored index is clamped because panes may have been removed since the divider was keyed.
    return count == 0 ? -1 : std::min(m_keyedDivider, count - 1);
}

Rect SplitView::focusRingMaskBounds() const
{
    const int divider = keyedDivider();
    return divider < 0 ? bounds() : rectOfDivider(divider);
}

bool SplitView::becomeFirstResponder()
{
    // Coming back by Shift-Tab, the keyboard starts where going on by Tab would have left it.
    auto event = Application::shared()->currentEvent();
    const bool shiftTab = event && event->type() == EventType::keyDown && event->keyCode() == keyCode::tab
        && event->modifierFlags().contains(ModifierFlags::shift);
    // With no dividers this still yields 0; keyedDivider turns that into -1.
    m_keyedDivider = shiftTab ? std::max(0, dividerCount() - 1) : 0;
    return true;
}

bool SplitView::keyAnotherDivider(int step)
{
    const int next = keyedDivider() + step;
    if (next < 0 || next >= dividerCount())
        return false;
    m_keyedDivider = next;
    noteFocusRingMaskChanged();
    return true;
}

void SplitView::keyDown(const Event& event)
{
    const int divider = keyedDivider();
    // A key a pane left on the chain is not the divider's: the keys move it while the split view
    // itself has the keyboard.
    auto window = this->window();
    const bool keyed = window && window->firstResponder().get() == this;
    // Chords with shortcut modifiers, and keys arriving while a pane has the keyboard, are passed
    // on unchanged.
    if (!keyed || divider < 0 || event.isShortcutChord()) {
        View::keyDown(event);
        return;
    }
    const double position = positionOfDivider(divider);
    // The keys across the split axis are not the divider's.
    const std::uint16_t back = m_vertical ? keyCode::leftArrow : keyCode::upArrow;
    const std::uint16_t forth = m_vertical ? keyCode::rightArrow : keyCode::downArrow;
    const std::uint16_t key = event.keyCode();
    if (key == back)
        setPosition(position - keyboardStep, divider);
    else if (key == forth)
        setPosition(position + keyboardStep, divider);
    else if (key == keyCode::home)
        setPosition(minPossiblePositionOfDivider(divider), divider);
    else if (key == keyCode::end)
        setPosition(maxPossiblePositionOfDivider(divider), divider);
    else if (key != keyCode::tab || !keyAnotherDivider(event.modifierFlags().contains(ModifierFlags::shift) ? -1 : 1))
        View::keyDown(event);
}

void SplitView::resetCursorRects()
{
    // Each divider gets a resize cursor matching the axis along which it moves.
    for (int i = 0; i + 1 < static_cast<int>(subviews().size()); ++i)
        addCursorRect(rectOfDivider(i), m_vertical ? Cursor::resizeLeftRight() : Cursor::resizeUpDown());
}

} // namespace platform
