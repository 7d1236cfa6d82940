#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <cmath>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {
    // The platform's system pink; the view tints its own layer with it so that its area shows.
    Color systemPink()
    {
        return Color::sRGB(1.0, 0.176, 0.333);
    }
} // namespace

TimelineScrubberView::TimelineScrubberView()
    : TimelineScrubberView(Rect())
{
}

TimelineScrubberView::TimelineScrubberView(const Rect& frame)
    : LayerControl(frame)
    , m_scrubberLayer(std::make_shared<TimelineScrubberLayer>())
{
    initialize();
}

TimelineScrubberView::TimelineScrubberView(const Coder& coder)
    : LayerControl(coder)
    , m_scrubberLayer(std::make_shared<TimelineScrubberLayer>())
{
    initialize();
}

void TimelineScrubberView::initialize()
{
    setEnabled(true);
    layer()->setBackgroundColor(systemPink().withAlphaComponent(0.1));
    layer()->addSublayer(m_scrubberLayer);
    QRVKUtils::setFrameOrigin(*m_scrubberLayer, { 0, 0 });
    setFrameSize(frame().size);
    updateLoopPoints();
    updatePlayhead();
    updateEventLayers();
}

void TimelineScrubberView::setEnabled(bool enabled)
{
    LayerControl::setEnabled(enabled);
    // A disabled strip (nothing to follow) shows neither a playhead nor the bar before it: a time it
    // keeps from before would read as the current one.
    if (!m_scrubberLayer)
        return;
    m_scrubberLayer->playheadLayer()->setHidden(!enabled);
    m_scrubberLayer->positionLayer()->setHidden(!enabled);
}

bool TimelineScrubberView::isDragging() const
{
    return m_isDragging;
}

double TimelineScrubberView::time() const
{
    return m_time;
}

void TimelineScrubberView::setDuration(double duration)
{
    if (std::isinf(duration)) {
        Log::error("Refused duration", duration);
        return;
    }
    m_duration = std::isnan(duration) || duration < 0 ? 0 : duration;
    Log::debug("Duration is now", m_duration);
    if (m_duration > 0 && frame().width() > 0)
        m_visualTime.setPixelsPerSecond(frame().width() / m_duration);
    updateLoopPoints();
    updatePlayhead();
    updateEventLayers();
}

void TimelineScrubberView::setLoopStart(std::optional<double> start)
{
    if (start && !std::isfinite(*start)) {
        Log::error("Refused loop start", *start);
        return;
    }
    m_loopStart = start;
    updateLoopPoints();
}

void TimelineScrubberView::setLoopEnd(std::optional<double> end)
{
    if (end && !std::isfinite(*end)) {
        Log::error("Refused loop end", *end);
        return;
    }
    m_loopEnd = end;
    updateLoopPoints();
}

void TimelineScrubberView::clearSelection()
{
    setLoopStart(std::nullopt);
    setLoopEnd(std::nullopt);
    updateLoopPoints();
}

void TimelineScrubberView::clearEvents()
{
    // One assignment: removing markers one by one searches the list each time.
    m_scrubberLayer->eventsLayer()->setSublayers({});
}

void TimelineScrubberView::setEvents(const std::vector<TimelineScrubberEventLayer::Event>& events)
{
    Log::debug("Events", events.size());
    clearEvents();
    auto& eventsLayer = *m_scrubberLayer->eventsLayer();
    const double height = eventsLayer.frame().height() - 8;
    std::vector<std::shared_ptr<Layer>> markers;
    markers.reserve(events.size());
    for (const auto& event : events) {
        auto marker = std::make_shared<TimelineScrubberEventLayer>(event);
        QRVKUtils::setFrameHeight(*marker, height);
        QRVKUtils::setFrameOrigin(*marker, { marker->frame().origin.x, 4 });
        markers.push_back(std::move(marker));
    }
    // One assignment keeps a long list linear.
    eventsLayer.setSublayers(std::move(markers));
    updateEventLayers();
}

void TimelineScrubberView::update(double time)
{
    // A position that is not a finite number is never stored, so the playhead stays where it was.
    if (!std::isfinite(time)) {
        Log::error("invalid width");
        return;
    }
    if (m_isDragging)
        return;
    m_time = time;
    updatePlayhead();
}

void TimelineScrubberView::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    if (!(frame().width() > 0) || !m_scrubberLayer)
        return;
    m_scrubberLayer->setFrameSize(frame().size);
    updateLoopPoints();
    updatePlayhead();
    updateEventLayers();
}

void TimelineScrubberView::updatePlayhead()
{
    // On whole pixels of the window: a playhead that moves less than one (a playing timeline, its
    // time updated many times a second) changes no layer, so nothing is drawn again.
    const auto shown = window();
    const double scale = shown && shown->backingScaleFactor() > 0 ? shown->backingScaleFactor() : 1.0;
    const double x = std::round(time() * pixelsPerSecond() * scale) / scale;
    if (!std::isfinite(x)) {
        Log::error("invalid width");
        return;
    }
    // The line stands inside the strip at both ends: at the timeline's end, at the full width, it
    // would lie just past the right edge and be clipped away.
    const double width = frame().width();
    auto& playhead = *m_scrubberLayer->playheadLayer();
    const double lineX = std::clamp(x, 0.0, std::max(0.0, width - playhead.frame().width()));
    QRVKUtils::setFrameWidth(*m_scrubberLayer->positionLayer(), std::clamp(x, 0.0, std::max(0.0, width)));
    QRVKUtils::setFrameOrigin(playhead, { lineX, playhead.frame().origin.y });
}

void TimelineScrubberView::updateLoopPoints()
{
    auto& band = *m_scrubberLayer->selectionLayer();
    if (!m_loopStart) {
        band.setHidden(true);
        return;
    }
    const double start = *m_loopStart;
    const double end = m_loopEnd.value_or(start + 0.5);
    const double scale = pixelsPerSecond();
    QRVKUtils::setFrameHeight(band, m_scrubberLayer->frame().height());
    QRVKUtils::setFrameWidth(band, (end - start) * scale);
    QRVKUtils::setFrameOrigin(band, { start * scale, band.frame().origin.y });
    band.setHidden(false);
}

void TimelineScrubberView::updateEventLayers()
{
    const double scale = pixelsPerSecond();
    for (auto& sublayer : m_scrubberLayer->eventsLayer()->sublayers()) {
        auto* marker = dynamic_cast<TimelineScrubberEventLayer*>(sublayer.get());
        if (!marker || !marker->event())
            continue;
        QRVKUtils::setFrameOrigin(*marker, { marker->event()->time * scale, marker->frame().origin.y });
    }
}

double TimelineScrubberView::timeAt(const platform::Event& event) const
{
    const double width = frame().width();
    if (!(width > 0))
        return 0;
    const Point local = convertPointFromView(event.locationInWindow(), nullptr);
    const double t = local.x / width * m_duration;
    // fmin would answer the duration for a time that is not a number.
    if (std::isnan(t) || t < 0)
        return 0;
    return std::fmin(t, m_duration);
}

void TimelineScrubberView::scrub(double time, Event::Kind kind)
{
    if (!isEnabled())
        return;
    m_isDragging = kind != Event::Kind::completed;
    m_time = time;
    updatePlayhead();
    if (m_eventHandler)
        m_eventHandler(Event { kind, time });
}

void TimelineScrubberView::mouseDown(const platform::Event& event)
{
    scrub(timeAt(event), Event::Kind::started);
}

void TimelineScrubberView::mouseDragged(const platform::Event& event)
{
    scrub(timeAt(event), Event::Kind::updated);
}

void TimelineScrubberView::mouseUp(const platform::Event& event)
{
    scrub(timeAt(event), Event::Kind::completed);
}

std::optional<double> TimelineScrubberView::keyboardTarget(const platform::Event& event) const
{
    using QRVKKeyboard::Keyboard::Key;
    const auto key = QRVKKeyboard::Keyboard::keyFromKeyCode(event.keyCode());
    if (!key || event.isShortcutChord())
        return std::nullopt;
    // A tenth of the timeline with Shift: ten presses cross it, whatever its length.
    const double step
        = event.modifierFlags().contains(ModifierFlags::shift) ? std::max(keyboardStep, m_duration / 10) : keyboardStep;
    double target = 0;
    switch (*key) {
    case Key::leftArrow:
        target = time() - step;
        break;
    case Key::rightArrow:
        target = time() + step;
        break;
    case Key::home:
        target = 0;
        break;
    case Key::end:
        target = m_duration;
        break;
    default:
        return std::nullopt;
    }
    // A playhead that a remote reply left past the end comes back inside with the first key.
    return std::clamp(target, 0.0, m_duration);
}

void TimelineScrubberView::keyDown(const platform::Event& event)
{
    const auto target = isEnabled() ? keyboardTarget(event) : std::nullopt;
    if (!target) {
        LayerControl::keyDown(event);
        return;
    }
    // The drag owns the playhead until the button goes up; the key is still the strip's.
    if (isDragging())
        return;
    // A held key at either end would send the same move again at every repeat.
    if (*target == time())
        return;
    for (auto kind : { Event::Kind::started, Event::Kind::updated, Event::Kind::completed })
        scrub(*target, kind);
}

} // namespace VURIV
