/*
 * Adapts the platform scroll view: every constructor runs the same fixed set-up, and wheel events
 * are sorted by their exact modifier set before any scrolling happens. Size changes, mouse-downs
 * and zoom steps go out through the single event handler. Programmatic scrolling either moves the
 * clip view at once or animates it.
 */
#include "VURIV/Views/MUVScrollView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"

namespace VURIV {

using namespace platform;
using QRVKKeyboard::KeyModifier;
using QRVKKeyboard::KeyModifiers;

namespace {

    // Turns wheel deltas into zoom steps: a vertical delta of 12 reports 0.012, and one of -30
    // reports -0.03.
    constexpr double zoomFactor = 0.001;

} // namespace

MUVScrollView::Event MUVScrollView::Event::mouseDown(const platform::Event& event)
{
    // The event is held by shared ownership, so a handler may keep it after the call returns.
    return { Kind::mouseDown, {}, event.shared_from_this(), 0 };
}

MUVScrollView::MUVScrollView()
    : MUVScrollView(Rect())
{
}

MUVScrollView::MUVScrollView(const Rect& frame)
    : ScrollView(frame)
{
    configure();
}

MUVScrollView::MUVScrollView(const Coder& coder)
    : ScrollView(coder)
{
    // The set-up runs before decoding, so a decoded flag wins; without the key, scrolling stays
    // enabled.
    configure();
    if (auto enabled = coder.decodeBool("scrollingEnabled"))
        m_scrollingEnabled = *enabled;
}

void MUVScrollView::configure()
{
    setWantsLayer(true);
    setHorizontalScrollElasticity(ScrollElasticity::none);
    setVerticalScrollElasticity(ScrollElasticity::none);
    setHasHorizontalScroller(true);
    setHasVerticalScroller(true);
    setAutohidesScrollers(true);
    setDrawsBackground(false);
    setBorderType(BorderType::noBorder);
}

void MUVScrollView::scrollWheel(const platform::Event& event)
{
    if (!m_scrollingEnabled)
        return;
    // Only an exact set of modifiers counts: Command-Shift scrolls as plain.
    const auto modifiers = KeyModifiers::fromEvent(event);
    if (modifiers == KeyModifiers { KeyModifier::command }) {
        // The platform's events carry no wheel fields to rewrite, so the deltas trade places in a
        // copy of ours: vertical movement scrolls horizontally and horizontal movement vertically.
        auto swapped = platform::Event::scrollEvent(event.locationInWindow(), event.modifierFlags(), event.timestamp(),
            event.windowNumber(), event.scrollingDeltaY(), event.scrollingDeltaX(), event.hasPreciseScrollingDeltas());
        ScrollView::scrollWheel(*swapped);
        return;
    }
    // Control-Shift is tested before plain Control. Both read only the vertical delta, and with no
    // handler the wheel event is consumed without scrolling.
    if (modifiers == KeyModifiers { KeyModifier::control, KeyModifier::shift }) {
        if (m_eventHandler)
            m_eventHandler(Event::verticalZoom(event.scrollingDeltaY() * zoomFactor));
        return;
    }
    if (modifiers == KeyModifiers { KeyModifier::control }) {
        if (m_eventHandler)
            m_eventHandler(Event::horizontalZoom(event.scrollingDeltaY() * zoomFactor));
        return;
    }
    // Any other modifier set, including none, scrolls as the base does.
    ScrollView::scrollWheel(event);
}

void MUVScrollView::setFrameSize(const Size& size)
{
    ScrollView::setFrameSize(size);
    if (m_eventHandler)
        m_eventHandler(Event::sizeChanged(size));
}

void MUVScrollView::mouseDown(const platform::Event& event)
{
    if (m_eventHandler)
        m_eventHandler(Event::mouseDown(event));
    ScrollView::mouseDown(event);
}

void MUVScrollView::scroll(Point point, double duration)
{
    auto& clip = contentView();
    if (duration > 0) {
        clip->animateScrollToPoint(point, duration);
        // Brings the scrollers in line with the animated clip view.
        reflectScrolledClipView(*clip);
        return;
    }
    clip->scrollToPoint(point);
}

void MUVScrollView::updateScroll(double position, ScrollAlignment alignment, bool onlyIfNeeded)
{
    const Rect visible = documentVisibleRect();
    // Example: a visible span from 100 to 500 leaves position 300 alone, while 100 or 500 still
    // scroll.
    if (onlyIfNeeded && visible.minX() < position && visible.maxX() > position)
        return;
    // Centring subtracts half the visible width: position 600 in a 400-wide span scrolls the
    // clip's x to 400, and left alignment scrolls it to 600.
    const double offset = alignment == ScrollAlignment::center ? visible.width() / 2 : 0;
    auto& clip = contentView();
    clip->scrollToPoint({ position - offset, clip->bounds().origin.y });
}

} // namespace VURIV
