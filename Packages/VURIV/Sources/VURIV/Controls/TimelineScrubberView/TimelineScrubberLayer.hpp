#pragma once

#include "QRVKUI/Layers/ActionLayers.hpp"

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/SublayerBatchDrawing.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

// The layers that draw the timeline scrubber: a rounded dark strip, a bar from the left edge to the
// playhead, a translucent loop band, one thin marker per timeline event and the playhead. They only
// draw; TimelineScrubberView places them by time. Main thread only.
namespace VURIV {

// The scrubber's layers: animation-free, clipped to their bounds, contents at the bottom left.
// Copying one (as a presentation copy) is not supported.
class BaseScrubberLayer : public QRVKUI::ActionCAShapeLayer {
public:
    BaseScrubberLayer();
    BaseScrubberLayer(const BaseScrubberLayer&) = delete;
    explicit BaseScrubberLayer(const platform::Layer&) = delete;

protected:
    virtual void initialize();
};

// A marker of one timeline event.
class TimelineScrubberEventLayer : public BaseScrubberLayer {
public:
    // A region of the timeline as the panel hands it to the scrubber; only `time` is drawn.
    struct Event {
        std::optional<std::string> name;
        double time = 0;
        double duration = 0;
        platform::Color color;

        std::string description() const;
    };

    TimelineScrubberEventLayer();
    // A marker 2 wide in the event's colour (origin and height kept).
    explicit TimelineScrubberEventLayer(Event event);

    const std::optional<Event>& event() const { return m_event; }
    // Only stores the record; the view places the marker.
    void setEvent(std::optional<Event> event) { m_event = std::move(event); }

private:
    std::optional<Event> m_event;
};

// Holds the event markers as sublayers and draws them itself in one pass, the plain ones (a coloured
// rectangle each) as a bare fill: thousands of markers drawn a layer each cost more than a frame.
// Markers with more to draw are drawn as layers, in their place in the list.
class TimelineScrubberEventsLayer : public BaseScrubberLayer, public platform::SublayerBatchDrawing {
public:
    TimelineScrubberEventsLayer() = default;

    void drawInContext(platform::GraphicsContext& context) override;
    // Covers every marker's place and colour while all of them are plain, so that the markers are
    // drawn again only when the region list or the width changes, not on each playhead tick.
    std::optional<std::uint64_t> drawingKey() const override;

private:
    std::optional<std::uint64_t> workOutDrawingKey() const;
    // The key with the count of changes under the layer it was worked out at: a playhead tick
    // changes nothing under it, and 10,000 markers are not walked again.
    mutable std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> m_key;
};

// The strip with its parts. Tree, back to front: backgroundLayer holding positionLayer,
// selectionLayer, eventsLayer (one event layer per event) and playheadLayer.
class TimelineScrubberLayer : public BaseScrubberLayer {
public:
    TimelineScrubberLayer();

    const std::shared_ptr<QRVKUI::ActionCAShapeLayer>& positionLayer() const { return m_positionLayer; }
    const std::shared_ptr<QRVKUI::ActionCAShapeLayer>& backgroundLayer() const { return m_backgroundLayer; }
    const std::shared_ptr<BaseScrubberLayer>& playheadLayer() const { return m_playheadLayer; }
    const std::shared_ptr<BaseScrubberLayer>& selectionLayer() const { return m_selectionLayer; }
    const std::shared_ptr<BaseScrubberLayer>& eventsLayer() const { return m_eventsLayer; }

    // The colours are applied once, when the layer is made; writing them later only stores them.
    const platform::Color& bgColor() const { return m_bgColor; }
    void setBgColor(platform::Color color) { m_bgColor = color; }
    const platform::Color& positionColor() const { return m_positionColor; }
    void setPositionColor(platform::Color color) { m_positionColor = color; }
    const platform::Color& selectionColor() const { return m_selectionColor; }
    void setSelectionColor(platform::Color color) { m_selectionColor = color; }

    // Resizes the strip and its parts; the bar's width and the playhead's x stay with the view.
    void setFrameSize(platform::Size size);

protected:
    void initialize() override;

private:
    std::shared_ptr<QRVKUI::ActionCAShapeLayer> m_positionLayer;
    std::shared_ptr<QRVKUI::ActionCAShapeLayer> m_backgroundLayer;
    std::shared_ptr<BaseScrubberLayer> m_playheadLayer;
    std::shared_ptr<BaseScrubberLayer> m_selectionLayer;
    std::shared_ptr<BaseScrubberLayer> m_eventsLayer;
    platform::Color m_bgColor;
    platform::Color m_positionColor;
    platform::Color m_selectionColor;
};

} // namespace VURIV
