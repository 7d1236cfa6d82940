/*
 * Lays out a clip view that shows the document view, plus up to two scrollers, inside a border.
 * The clip view is created in the constructor but added to the view tree only by attach(), which
 * runs on first access or on moving to a superview. tile() then places every part, creating
 * scrollers only when they are first needed. Scrolling flows both ways: reflectScrolledClipView
 * pushes the clip view's position into the scrollers, while scrollerDidMove and scrollWheel move
 * the clip view. Each of these movements flashes overlay scrollers through a timer that carries a
 * generation number.
 */
#include "Platform/AppKit/ScrollView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

// Walks up the superview chain and returns the nearest ancestor that is a ScrollView, or nullptr
// when there is none.
std::shared_ptr<ScrollView> View::enclosingScrollView() const
{
    for (auto view = superview(); view; view = view->superview())
        if (auto scrollView = std::dynamic_pointer_cast<ScrollView>(view))
            return scrollView;
    return nullptr;
}

ScrollView::ScrollView()
    : ScrollView(Rect())
{
}

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
{
    initialize(std::make_shared<ClipView>());
}

ScrollView::ScrollView(const Coder& coder)
    : View(coder)
{
    initialize(std::make_shared<ClipView>());
}

// Only the "documentView" outlet is handled here. Its value must hold a Responder that is a View;
// any other value is refused with false.
bool ScrollView::setOutlet(const std::string& name, const OutletValue& value)
{
    if (name != "documentView")
        return View::setOutlet(name, value);
    auto* responder = std::get_if<std::shared_ptr<Responder>>(&value);
    auto view = responder ? std::dynamic_pointer_cast<View>(*responder) : nullptr;
    if (!view)
        return false;
    setDocumentView(view);
    return true;
}

void ScrollView::initialize(std::shared_ptr<ClipView> clipView)
{
    setAutoresizesSubviews(false);
    m_contentView = std::move(clipView);
}

// Declared const so that const accessors such as contentView() can trigger it; m_attached makes it
// run once. The clip view goes in first, so scrollers added later by tile() draw above it.
void ScrollView::attach() const
{
    if (m_attached)
        return;
    m_attached = true;
    auto* self = const_cast<ScrollView*>(this);
    self->addSubview(m_contentView);
    self->tile();
}

// Attaching before the move means the view joins its new superview with its clip view and layout
// already in place.
void ScrollView::viewWillMoveToSuperview(const std::shared_ptr<View>& superview)
{
    attach();
    View::viewWillMoveToSuperview(superview);
}

// A null clip view, or the one already in use, is ignored. Otherwise the document view, background
// colour and background flag move to the new clip view, which takes the old one's place among the
// subviews.
void ScrollView::setContentView(const std::shared_ptr<ClipView>& clipView)
{
    attach();
    if (!clipView || clipView == m_contentView)
        return;
    auto document = m_contentView->documentView();
    const Color background = m_contentView->backgroundColor();
    const bool draws = m_contentView->drawsBackground();
    m_contentView->setDocumentView(nullptr);
    replaceSubview(m_contentView, clipView);
    m_contentView = clipView;
    m_contentView->setBackgroundColor(background);
    m_contentView->setDrawsBackground(draws);
    m_contentView->setDocumentView(document);
    tile();
}

// This setter and the three that follow it re-tile only when the value actually changes.
void ScrollView::setHasVerticalScroller(bool has)
{
    if (m_hasVertical == has)
        return;
    m_hasVertical = has;
    tile();
}

void ScrollView::setHasHorizontalScroller(bool has)
{
    if (m_hasHorizontal == has)
        return;
    m_hasHorizontal = has;
    tile();
}

void ScrollView::setAutohidesScrollers(bool autohides)
{
    if (m_autohides == autohides)
        return;
    m_autohides = autohides;
    tile();
}

void ScrollView::setScrollerStyle(ScrollerStyle style)
{
    if (m_scrollerStyle == style)
        return;
    m_scrollerStyle = style;
    tile();
}

// Does nothing unless the scrollers overlay the content. Each flash bumps the generation, so only
// the newest timer hides the scrollers. For example, flashes 0.5 s apart get generations 1 and 2;
// the first timer finds 2 and returns, and the second hides the scrollers 1 s after the second
// flash.
void ScrollView::flashScrollers()
{
    if (!overlaysScrollers())
        return;
    m_overlayShown = true;
    tile();
    const unsigned generation = ++m_flashGeneration;
    // A weak reference keeps the timer from holding the view alive; if the view is gone when the
    // timer fires, nothing happens.
    std::weak_ptr<Responder> weak = weak_from_this();
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + scrollerLingerSeconds, [weak, generation] {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self || self->m_flashGeneration != generation)
            return;
        self->m_overlayShown = false;
        self->tile();
    });
}

// Sets the vertical and horizontal steps to the same value.
void ScrollView::setLineScroll(double points)
{
    m_verticalLineScroll = points;
    m_horizontalLineScroll = points;
}

void ScrollView::setBorderType(BorderType type)
{
    if (m_borderType == type)
        return;
    m_borderType = type;
    tile();
    setNeedsDisplay(true);
}

// Line and bezel borders are 1 point wide, a groove border is 2, and no border is 0.
double ScrollView::borderWidth() const
{
    switch (m_borderType) {
    case BorderType::noBorder:
        return 0;
    case BorderType::lineBorder:
    case BorderType::bezelBorder:
        return 1;
    case BorderType::grooveBorder:
        return 2;
    }
    return 0;
}

void ScrollView::tile()
{
    // m_tiling stops nested calls, made while frames change, from tiling again. Nothing is laid
    // out before the clip view is attached.
    if (m_tiling || !m_attached)
        return;
    m_tiling = true;
    const double inset = borderWidth();
    const Rect inner = bounds().insetBy(inset, inset);
    const double breadth = Scroller::scrollerWidth();
    auto document = m_contentView->documentView();
    const Size documentSize = document ? document->frame().size : Size();

    if (overlaysScrollers()) {
        tileOverlay(inner, breadth, documentSize);
        m_tiling = false;
        // The guard is cleared before scrolling, so any tile() reached from this call runs
        // normally.
        m_contentView->scrollToPoint(m_contentView->bounds().origin);
        return;
    }
    // Each scroller's need depends on the room the other one leaves.
    bool showVertical = m_hasVertical && !m_autohides;
    bool showHorizontal = m_hasHorizontal && !m_autohides;
    if (m_autohides) {
        // Two passes settle the interplay between the scrollers. With a 200×200 inner area, a
        // breadth of 15 and a document of 190×300: pass 0 shows only the vertical scroller (300 >
        // 200), and pass 1 leaves a width of 185, so the horizontal scroller shows too (190 >
        // 185). The 1e-9 margin keeps rounding noise from showing a scroller.
        for (int pass = 0; pass < 2; ++pass) {
            const double width = inner.width() - (showVertical ? breadth : 0);
            const double height = inner.height() - (showHorizontal ? breadth : 0);
            showVertical = m_hasVertical && documentSize.height > height + 1e-9;
            showHorizontal = m_hasHorizontal && documentSize.width > width + 1e-9;
        }
    }
    // A scroller is created the first time it is wanted and is only hidden afterwards, never
    // removed.
    auto ensure = [&](std::shared_ptr<Scroller>& scroller, bool wanted) {
        if (wanted && !scroller) {
            scroller = std::make_shared<Scroller>();
            addSubview(scroller);
        }
        if (scroller)
            scroller->setHidden(!wanted);
    };
    ensure(m_vertical, showVertical);
    ensure(m_horizontal, showHorizontal);

    // The max(0, ...) calls keep the clip view's size from going negative when the view is smaller
    // than a scroller.
    Rect clip = inner;
    if (showVertical)
        clip.size.width = std::max(0.0, clip.size.width - breadth);
    if (showHorizontal) {
        clip.size.height = std::max(0.0, clip.size.height - breadth);
        clip.origin.y += breadth; // the horizontal scroller runs along the bottom
    }
    m_contentView->setFrame(clip);
    // The vertical scroller sits right of the clip view at the same height, and the horizontal one
    // spans the clip view's width. This leaves the corner square at the bottom right empty when
    // both show.
    if (showVertical)
        m_vertical->setFrame(Rect(clip.maxX(), clip.minY(), breadth, clip.height()));
    if (showHorizontal)
        m_horizontal->setFrame(Rect(inner.minX(), inner.minY(), clip.width(), breadth));
    // A resized clip view keeps its position inside the document.
    m_tiling = false;
    m_contentView->scrollToPoint(m_contentView->bounds().origin);
}

// The content always gets the whole inner area. A scroller is created as soon as it is wanted,
// even while hidden. The vertical scroller hangs from the top and shrinks by a breadth when the
// horizontal one shows, so the two never overlap in the corner.
void ScrollView::tileOverlay(const Rect& inner, double breadth, Size documentSize)
{
    // The content keeps the whole area; a scroller shows over its edge only while the content
    // scrolls and only along an axis where the document does not fit.
    const bool showVertical = m_overlayShown && m_hasVertical && documentSize.height > inner.height() + 1e-9;
    const bool showHorizontal = m_overlayShown && m_hasHorizontal && documentSize.width > inner.width() + 1e-9;
    m_contentView->setFrame(inner);
    auto place = [&](std::shared_ptr<Scroller>& scroller, bool has, bool shown, const Rect& frame) {
        if (has && !scroller) {
            scroller = std::make_shared<Scroller>();
            addSubview(scroller); // after the clip view: drawn over it
        }
        if (!scroller)
            return;
        scroller->setHidden(!shown);
        scroller->setFrame(frame);
    };
    const double verticalLength = inner.height() - (showHorizontal ? breadth : 0);
    const double horizontalLength = inner.width() - (showVertical ? breadth : 0);
    // The horizontal scroller runs along the bottom (the minimum y of this unflipped view).
    place(m_vertical, m_hasVertical, showVertical,
        Rect(inner.maxX() - breadth, inner.maxY() - verticalLength, breadth, std::max(0.0, verticalLength)));
    place(m_horizontal, m_hasHorizontal, showHorizontal,
        Rect(inner.minX(), inner.minY(), std::max(0.0, horizontalLength), breadth));
}

// Updates are taken only from this view's own clip view.
void ScrollView::reflectScrolledClipView(ClipView& clipView)
{
    if (&clipView != m_contentView.get())
        return;
    const Rect area = clipView.documentRect();
    const Rect shown = clipView.bounds();
    // The knob proportion is shown / area, and the value is offset / (area - shown). For an area
    // 1000 high, 250 shown and 375 from the top, this gives a proportion of 0.25 and a value of
    // 375 / 750 = 0.5. A document that fits disables the scroller, and an empty one gets a full
    // knob.
    auto reflect = [](Scroller* scroller, double areaLength, double shownLength, double offset) {
        if (!scroller)
            return;
        const double range = areaLength - shownLength;
        scroller->setKnobProportion(areaLength > 0 ? shownLength / areaLength : 1);
        scroller->setDoubleValue(range > 0 ? offset / range : 0);
        scroller->setEnabled(range > 0);
    };
    reflect(m_horizontal.get(), area.width(), shown.width(), shown.minX() - area.minX());
    // The vertical value counts from the top: the minimum y of a flipped document, the maximum of another.
    const double fromTop = clipView.isFlipped() ? shown.minY() - area.minY() : area.maxY() - shown.maxY();
    reflect(m_vertical.get(), area.height(), shown.height(), fromTop);
}

// The point is converted from document coordinates into the clip view's coordinates; without a
// document view nothing happens.
void ScrollView::scrollToPoint(Point point)
{
    auto document = documentView();
    if (!document)
        return;
    m_contentView->scrollToPoint(document->convertPointToView(point, m_contentView.get()));
}

// The inverse of reflectScrolledClipView. For an unflipped area with minY 0, 1000 high and 250
// shown, a value of 0.2 gives 150 from the top, so origin.y = 1000 - 250 - 150 = 600.
void ScrollView::scrollerDidMove(Scroller& scroller)
{
    const Rect area = m_contentView->documentRect();
    Point origin = m_contentView->bounds().origin;
    const Size shown = m_contentView->bounds().size;
    if (&scroller == m_horizontal.get()) {
        origin.x = area.minX() + scroller.doubleValue() * std::max(0.0, area.width() - shown.width);
    } else if (&scroller == m_vertical.get()) {
        const double fromTop = scroller.doubleValue() * std::max(0.0, area.height() - shown.height);
        origin.y = m_contentView->isFlipped() ? area.minY() + fromTop : area.maxY() - shown.height - fromTop;
    }
    m_contentView->scrollToPoint(origin);
    // Flashing on every move keeps overlay scrollers visible while one is dragged.
    flashScrollers();
}

// A size change moves the scrollers and resizes the clip view, so the view must re-tile.
void ScrollView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    tile();
}

void ScrollView::layout()
{
    View::layout();
    tile();
}

// Imprecise deltas count wheel lines and are scaled by the line step, so 3 lines at 10 points
// scroll 30 points. Predominant-axis mode zeroes the smaller component, and dx on a tie. Any axis
// without a scroller is dropped.
void ScrollView::scrollWheel(const Event& event)
{
    double dx = event.scrollingDeltaX();
    double dy = event.scrollingDeltaY();
    // A mouse wheel turned over a view that scrolls only sideways (a strip of thumbnails) moves it
    // sideways, as toolkits do for wheel mice, which have no sideways wheel.
    if (!event.hasPreciseScrollingDeltas() && m_hasHorizontal && !m_hasVertical && dx == 0)
        std::swap(dx, dy);
    if (!event.hasPreciseScrollingDeltas()) {
        dx *= m_horizontalLineScroll;
        dy *= m_verticalLineScroll;
    }
    if (m_predominantAxis) {
        if (std::abs(dx) > std::abs(dy))
            dy = 0;
        else
            dx = 0;
    }
    if (!m_hasHorizontal)
        dx = 0;
    if (!m_hasVertical)
        dy = 0;
    if (dx == 0 && dy == 0) {
        View::scrollWheel(event); // nothing to do here: an enclosing scroller may take it
        return;
    }
    // A positive delta moves the content down (right), showing what lies above (left).
    Point origin = m_contentView->bounds().origin;
    origin.x -= dx;
    // In a flipped clip view y grows downward, so the vertical delta is subtracted instead of
    // added.
    origin.y += m_contentView->isFlipped() ? -dy : dy;
    m_contentView->scrollToPoint(origin);
    flashScrollers();
}

// Fills four grey strips of the border width along the view's edges. Nothing is drawn without a
// border or without a current context.
void ScrollView::draw(const Rect&)
{
    const double width = borderWidth();
    auto* context = GraphicsContext::current();
    if (width <= 0 || !context)
        return;
    context->setFillColor(Color::grayColor());
    const Rect b = bounds();
    context->fillRect(Rect(b.minX(), b.minY(), b.width(), width));
    context->fillRect(Rect(b.minX(), b.maxY() - width, b.width(), width));
    context->fillRect(Rect(b.minX(), b.minY(), width, b.height()));
    context->fillRect(Rect(b.maxX() - width, b.minY(), width, b.height()));
}

} // namespace platform
