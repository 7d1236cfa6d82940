/*
 * Implements the clip view: a masking view that holds one document subview through a weak pointer
 * and scrolls by moving its own bounds origin, clamped by constrainBoundsRect to documentRect.
 * Every change of bounds or size goes through visibleAreaDidChange, so the document prepares what
 * is now shown, and every scroll step goes through moveBoundsOrigin, which makes the enclosing
 * scroll view reflect it. An animated scroll is a TimedTransition held in m_scrollAnimation; an
 * immediate scroll or a new animation resets it first, which ends it. Geometry changes of the
 * document re-clamp the position and retile the scroll view, guarded against re-entry by
 * m_adjusting.
 */
#include "Platform/AppKit/ClipView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/TimedTransition.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>

namespace platform {

ClipView::ClipView()
    : ClipView(Rect())
{
}

ClipView::ClipView(const Rect& frame)
    : View(frame)
{
    initialize();
}

ClipView::ClipView(const Coder& coder)
    : View(coder)
{
    initialize();
}

ClipView::~ClipView()
{
    stopScrollAnimation();
}

void ClipView::initialize()
{
    // The document is drawn only where the clip view shows it.
    layer()->setMasksToBounds(true);
    // The clip view does not resize its subviews on its own size changes, so the document keeps
    // the size it sets itself.
    setAutoresizesSubviews(false);
}

bool ClipView::isFlipped() const
{
    auto document = documentView();
    // With no document the clip view is not flipped.
    return document && document->isFlipped();
}

void ClipView::setDocumentView(const std::shared_ptr<View>& view)
{
    auto old = documentView();
    // Setting the current document again does nothing, so the scroll position is kept.
    if (old == view)
        return;
    if (old)
        old->removeFromSuperview();
    m_documentView = view;
    if (view) {
        addSubview(view);
        // A new document shows its beginning: the top of a flipped one, the bottom of another.
        setBoundsOrigin(constrainBoundsRect(Rect(view->frame().origin, bounds().size)).origin);
    }
    // Retiling lets the scrollers follow the new document size.
    if (auto scrollView = enclosingScrollView())
        scrollView->tile();
    visibleAreaDidChange();
}

void ClipView::visibleAreaDidChange()
{
    if (auto document = documentView())
        document->prepareContentInRect(documentVisibleRect());
}

void ClipView::setBounds(const Rect& bounds)
{
    // An unchanged bounds skips the redundant prepare call.
    if (bounds == this->bounds())
        return;
    View::setBounds(bounds);
    visibleAreaDidChange();
}

void ClipView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    visibleAreaDidChange();
}

Rect ClipView::documentRect() const
{
    auto document = documentView();
    if (!document)
        return Rect(Point(), bounds().size);
    Rect rect = document->frame();
    // Example: a 300×100 document in a 300×200 clip gives a documentRect 200 high, so a short
    // document cannot scroll.
    rect.size.width = std::max(rect.size.width, bounds().size.width);
    rect.size.height = std::max(rect.size.height, bounds().size.height);
    return rect;
}

Rect ClipView::documentVisibleRect() const
{
    auto document = documentView();
    if (!document)
        return {};
    // No overlap gives an empty optional and so a zero rect.
    auto shown = bounds().intersection(document->frame());
    return shown ? document->convertRectFromView(*shown, this) : Rect();
}

Rect ClipView::constrainBoundsRect(const Rect& proposed) const
{
    const Rect area = documentRect();
    Rect result = proposed;
    // Example: area x 0…1000, width 300 gives x in 0…700, so 850 becomes 700; when the bounds are
    // wider than the area the max keeps the upper limit at minX, as std::clamp needs, pinning x to
    // minX.
    result.origin.x = std::clamp(proposed.origin.x, area.minX(), std::max(area.minX(), area.maxX() - proposed.width()));
    result.origin.y
        = std::clamp(proposed.origin.y, area.minY(), std::max(area.minY(), area.maxY() - proposed.height()));
    return result;
}

void ClipView::scrollToPoint(Point point)
{
    // A direct scroll ends any running animation, so the two never fight.
    stopScrollAnimation();
    moveBoundsOrigin(constrainBoundsRect(Rect(point, bounds().size)).origin);
}

void ClipView::moveBoundsOrigin(Point origin)
{
    // Redraws only on a real move, but the scroll view is told either way.
    if (origin != bounds().origin) {
        setBoundsOrigin(origin);
        setNeedsDisplay(true);
    }
    if (auto scrollView = enclosingScrollView())
        scrollView->reflectScrolledClipView(*this);
}

void ClipView::animateScrollToPoint(Point point, double duration)
{
    animateBoundsOrigin(constrainBoundsRect(Rect(point, bounds().size)).origin, duration);
}

void ClipView::animateBoundsOrigin(Point origin, double duration)
{
    stopScrollAnimation();
    // Written as !(duration > 0) so that NaN also moves at once.
    if (!(duration > 0)) {
        moveBoundsOrigin(origin);
        return;
    }
    // The step callback holds only a weak pointer, so a running animation does not keep the view
    // alive; shared_from_this needs the view to be owned by a shared_ptr.
    std::weak_ptr<ClipView> weak = std::static_pointer_cast<ClipView>(shared_from_this());
    m_scrollAnimation = TimedTransition::start(
        bounds().origin, origin, duration, TimingFunction::default_,
        [weak](const AnimatableValue& value) {
            auto self = weak.lock();
            if (!self)
                return;
            self->moveBoundsOrigin(std::get<Point>(value));
            // Clearing the finished transition makes isAnimatingScroll answer false once the last
            // step is applied.
            if (self->m_scrollAnimation && self->m_scrollAnimation->isFinished())
                self->m_scrollAnimation.reset();
        },
        window() ? window()->screen() : nullptr);
}

void ClipView::stopScrollAnimation()
{
    m_scrollAnimation.reset();
}

bool ClipView::scrollRectToVisible(const Rect& rect)
{
    auto document = documentView();
    if (!document)
        return false;
    const Rect target = document->convertRectToView(rect, this);
    const Rect shown = bounds();
    Point origin = shown.origin;
    // Example: shown (0,0,300,200) and target y 150…260 give origin.y 60 from the max check; the
    // min check then leaves it, and for a target taller than the view the min check wins, so its
    // low edge shows.
    if (target.maxX() > shown.maxX())
        origin.x = target.maxX() - shown.width();
    if (target.minX() < origin.x)
        origin.x = target.minX();
    if (target.maxY() > shown.maxY())
        origin.y = target.maxY() - shown.height();
    if (target.minY() < origin.y)
        origin.y = target.minY();
    const Point before = bounds().origin;
    scrollToPoint(origin);
    // Compared after clamping, so a target already in view, or one at the document's edge, answers
    // false.
    return bounds().origin != before;
}

void ClipView::setDrawsBackground(bool draws)
{
    if (m_drawsBackground == draws)
        return;
    m_drawsBackground = draws;
    setNeedsDisplay(true);
}

void ClipView::setBackgroundColor(Color color)
{
    if (m_backgroundColor == color)
        return;
    m_backgroundColor = color;
    setNeedsDisplay(true);
}

void ClipView::draw(const Rect&)
{
    if (!m_drawsBackground)
        return;
    // Without a current graphics context nothing is drawn.
    if (auto* context = GraphicsContext::current()) {
        context->setFillColor(m_backgroundColor);
        context->fillRect(bounds());
    }
}

void ClipView::didChangeSubviewGeometry(View& subview)
{
    // A document that grows or shrinks keeps the scroll position inside it, and the scrollers follow.
    if (m_adjusting || &subview != documentView().get())
        return;
    m_adjusting = true;
    Point origin = constrainBoundsRect(bounds()).origin;
    if (origin != bounds().origin)
        setBoundsOrigin(origin);
    if (auto scrollView = enclosingScrollView())
        scrollView->tile();
    visibleAreaDidChange();
    m_adjusting = false;
}

void ClipView::willRemoveSubview(const std::shared_ptr<View>& subview)
{
    // Clears the weak pointer however the document leaves, including the removeFromSuperview in
    // setDocumentView, so documentView() stops returning it.
    if (subview == documentView())
        m_documentView.reset();
    View::willRemoveSubview(subview);
}

} // namespace platform
