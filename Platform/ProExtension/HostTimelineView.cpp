/*
 * Draws the host's timeline strip and turns clicks, drags and the space bar into playhead moves
 * and play or stop on its FCPXTimeline. A nested Observer receives timeline callbacks on the
 * timeline's queue and posts coalesced redraws to the main queue. The Observer holds the view as
 * an atomic raw pointer that the destructor clears, so a late block leaves a destroyed view alone.
 * The geometry comes from stripRect: a label column kLabelWidth wide on the left, and an inset
 * strip that maps the sequence duration onto its width.
 */
#include "Platform/ProExtension/HostTimelineView.hpp"
#include "Platform/AppKit/KeyCode.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

    // The label column on the left holds the playhead's time text; the strip starts after it.
    constexpr double kLabelWidth = 72;
    constexpr double kInset = 8;

} // namespace

// Redraws the strip when the host's timeline changes; callbacks come on the host's queue.
class HostTimelineView::Observer : public FCPXTimelineObserver, public std::enable_shared_from_this<Observer> {
public:
    explicit Observer(HostTimelineView* view)
        : m_view(view)
    {
    }
    // The view's destructor clears this, so pending redraw blocks then find no view.
    void detach() { m_view.store(nullptr); }
    void playheadTimeChanged() override { redraw(); }
    void sequenceTimeRangeChanged() override { redraw(); }

private:
    void redraw()
    {
        // Coalesce: one pending redraw at a time, whatever the callback rate.
        if (m_pending.exchange(true))
            return;
        // Capturing a shared pointer keeps the observer alive until the block has run, even after
        // the view lets go of it. m_pending is reset before the redraw, so a callback arriving
        // meanwhile schedules another.
        DispatchQueue::main()->async([this, self = shared_from_this()] {
            m_pending.store(false);
            if (auto view = m_view.load())
                view->setNeedsDisplay(true);
        });
    }

    std::atomic<HostTimelineView*> m_view;
    std::atomic<bool> m_pending { false };
};

std::shared_ptr<HostTimelineView> HostTimelineView::make(const Rect& frame, std::shared_ptr<FCPXTimeline> timeline)
{
    return std::make_shared<HostTimelineView>(frame, std::move(timeline));
}

HostTimelineView::HostTimelineView(const Rect& frame, std::shared_ptr<FCPXTimeline> timeline)
    : View(frame)
    , m_timeline(std::move(timeline))
    , m_observer(std::make_shared<Observer>(this))
{
    // A null timeline is allowed: the view then draws an empty strip and ignores clicks, drags and
    // the space bar.
    if (m_timeline)
        m_timeline->addTimelineObserver(m_observer);
}

HostTimelineView::~HostTimelineView()
{
    m_observer->detach(); // main thread: no redraw block can be running now
    if (m_timeline)
        m_timeline->removeTimelineObserver(m_observer);
}

Rect HostTimelineView::stripRect() const
{
    auto bounds = this->bounds();
    // The strip runs from the label column to kInset short of the right edge, with kInset above
    // and below. Negative sizes become zero, so a view 60 pixels wide gives a strip of width 0.
    return Rect { Point { bounds.origin.x + kLabelWidth, bounds.origin.y + kInset },
        Size {
            std::max(0.0, bounds.size.width - kLabelWidth - kInset), std::max(0.0, bounds.size.height - 2 * kInset) } };
}

double HostTimelineView::relativeSecondsAt(Point point) const
{
    if (!m_timeline)
        return 0;
    auto strip = stripRect();
    double duration = m_timeline->sequenceTimeRange().duration.seconds();
    // A zero-width strip, or a zero, negative or NaN duration, gives 0 instead of dividing by
    // zero.
    if (strip.size.width <= 0 || !(duration > 0))
        return 0;
    // Points left of the strip give 0 and points right of it give the full duration. With a strip
    // starting at x=72 that is 200 wide and a 60 s sequence, x=172 is halfway, 30 s.
    double fraction = std::clamp((point.x - strip.origin.x) / strip.size.width, 0.0, 1.0);
    return fraction * duration;
}

std::string HostTimelineView::timeText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Rounding to centiseconds before splitting makes 59.996 s show as 1:00.00.
    auto centiseconds = static_cast<long long>(std::llround(seconds * 100));
    char text[32];
    // Minutes are not capped: 3725.5 s gives 62:05.50.
    std::snprintf(
        text, sizeof text, "%lld:%02lld.%02lld", centiseconds / 6000, centiseconds / 100 % 60, centiseconds % 100);
    return text;
}

void HostTimelineView::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    auto bounds = this->bounds();
    context->setFillColor(Color::sRGB(0.09, 0.09, 0.09, 1));
    context->fillRect(bounds);
    auto strip = stripRect();
    context->setFillColor(Color::sRGB(0.22, 0.24, 0.3, 1));
    context->fillRect(strip);
    // Without a timeline only the background and the empty strip are drawn.
    if (!m_timeline)
        return;
    auto range = m_timeline->sequenceTimeRange();
    // The marker and the label use seconds from the sequence start, not absolute time.
    double relative = (m_timeline->playheadTime() - range.start).seconds();
    double duration = range.duration.seconds();
    if (duration > 0 && std::isfinite(relative)) {
        // The playhead marker is a 2-pixel bar centred on x that spans nearly the whole view
        // height, not just the strip.
        double x = strip.origin.x + std::clamp(relative / duration, 0.0, 1.0) * strip.size.width;
        context->setFillColor(Color::sRGB(0.95, 0.75, 0.2, 1));
        context->fillRect(Rect { Point { x - 1, bounds.origin.y + 2 }, Size { 2, bounds.size.height - 4 } });
    }
    TextAttributes attributes;
    attributes.foregroundColor = Color::sRGB(0.85, 0.85, 0.85, 1);
    attributes.alignment = TextAlignment::center;
    // If relative is not finite here, timeText shows it as zero.
    auto label = (m_timeline->isPlaying() ? "▶ " : "") + timeText(relative);
    drawInRect(label,
        Rect { Point { bounds.origin.x, bounds.origin.y + bounds.size.height / 2 - 8 }, Size { kLabelWidth, 18 } },
        attributes);
}

void HostTimelineView::moveTo(const Event& event)
{
    if (!m_timeline)
        return;
    // The click is converted from window coordinates; only its x is used.
    auto point = convertPointFromView(event.locationInWindow(), nullptr);
    auto range = m_timeline->sequenceTimeRange();
    // The click's seconds become a CMTime at the timeline's timescale; movePlayheadTo clamps it
    // and ignores an unchanged position.
    auto target = range.start + CMTime::makeWithSeconds(relativeSecondsAt(point), m_timeline->timescale());
    m_timeline->movePlayheadTo(target);
    // This redraws at once instead of waiting for the observer's queued redraw.
    setNeedsDisplay(true);
}

void HostTimelineView::mouseDown(const Event& event)
{
    if (auto window = this->window()) {
        // Becoming first responder lets the space bar reach keyDown after a click.
        window->makeFirstResponder(shared_from_this());
        // A window manager raises the strip alone, though it is a transient of the panel's window:
        // the panel comes up with it, as the strip comes up with the panel.
        if (auto panel = window->parentWindow(); panel && panel->isVisible())
            panel->orderFront();
    }
    moveTo(event);
}

void HostTimelineView::mouseDragged(const Event& event)
{
    moveTo(event);
}

void HostTimelineView::keyDown(const Event& event)
{
    // Other keys, and any key when there is no timeline, go on to View::keyDown.
    if (event.keyCode() != keyCode::space || !m_timeline) {
        View::keyDown(event);
        return;
    }
    if (m_timeline->isPlaying())
        m_timeline->stop();
    else
        m_timeline->play();
    setNeedsDisplay(true);
}

} // namespace platform
