/*
 * Implements the scrubber's layers. A shared base turns on asynchronous drawing, clipping and
 * bottom-left contents and clears the shape fill; each event gets a marker 2 wide. The events
 * layer paints all its markers itself in one drawInContext pass. The composite strip builds its
 * background, bar, loop band, events layer and playhead in initialize and resizes them in
 * setFrameSize. The events layer offers a drawing key hashed from each visible marker's rectangle
 * and colour, cached against the subtree change count; a marker or own content that is more than a
 * plain fill leaves the key absent.
 */
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberLayer.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"

#include "Platform/Graphics/Animation.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/LayerDamage.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"

#include <bit>
#include <sstream>

namespace VURIV {

using namespace platform;

BaseScrubberLayer::BaseScrubberLayer()
{
    // In a constructor this reaches the base's initialize whatever the qualifier, so each derived
    // class calls its own override itself.
    BaseScrubberLayer::initialize();
}

void BaseScrubberLayer::initialize()
{
    setDrawsAsynchronously(true);
    setMasksToBounds(true);
    setContentsGravity(ContentsGravity::bottomLeft);
    setContentsScale(1.0);
    // The layers draw only their background; a shape layer would otherwise fill its (empty) path.
    setFillColor(std::nullopt);
}

// MARK: TimelineScrubberEventLayer

std::string TimelineScrubberEventLayer::Event::description() const
{
    std::ostringstream out;
    // An absent name prints as nil, for example "Event(name: nil, time: 2, duration: 0)".
    out << "Event(name: " << name.value_or("nil") << ", time: " << time << ", duration: " << duration << ")";
    return out.str();
}

TimelineScrubberEventLayer::TimelineScrubberEventLayer() = default;

TimelineScrubberEventLayer::TimelineScrubberEventLayer(Event event)
{
    setBackgroundColor(event.color);
    auto frame = this->frame();
    frame.size.width = 2;
    setFrame(frame);
    // Only the colour is read before the record is moved in; setEvent can replace the record later
    // without touching colour or width.
    m_event = std::move(event);
}

// MARK: TimelineScrubberEventsLayer

namespace {

    // A marker that draws nothing but its opaque-enough background in a plain rectangle.
    bool isPlainMarker(const Layer& marker)
    {
        const auto* shape = dynamic_cast<const ShapeLayer*>(&marker);
        // A border counts only with both a colour and a positive width, and only a ShapeLayer has
        // a path to check.
        return marker.sublayers().empty() && std::holds_alternative<std::monostate>(marker.contents())
            && (!shape || shape->path().isEmpty()) && !marker.delegate().lock()
            && marker.presented("cornerRadius", marker.cornerRadius()) <= 0
            && (!marker.borderColor() || marker.presented("borderWidth", marker.borderWidth()) <= 0)
            && marker.presented("opacity", double(marker.opacity())) >= 1
            && marker.presented("shadowOpacity", double(marker.shadowOpacity())) <= 0;
    }

    // Folds values into one 64-bit key; since each step adds to the running value before mixing,
    // the key depends on the order of additions.
    class KeyHash {
    public:
        void add(std::uint64_t bits)
        {
            // splitmix64's mixing step on each value keeps nearby inputs apart.
            std::uint64_t z = (m_value += bits + 0x9e3779b97f4a7c15ULL);
            z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
            m_value = z ^ (z >> 31);
        }
        // Doubles are hashed by bit pattern, so equal bit patterns always give the same
        // contribution.
        void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
        void add(const Rect& rect)
        {
            add(rect.minX());
            add(rect.minY());
            add(rect.width());
            add(rect.height());
        }
        void add(const qt::Rgba& color)
        {
            add(color.red);
            add(color.green);
            add(color.blue);
            add(color.alpha);
        }
        std::uint64_t value() const { return m_value; }

    private:
        std::uint64_t m_value = 0;
    };

} // namespace

std::optional<std::uint64_t> TimelineScrubberEventsLayer::drawingKey() const
{
    // Presented values move without notice while anything animates.
    const std::uint64_t changes = layerSubtreeChanges(*this);
    // A cache hit needs the same subtree change count and no running animation; otherwise the key
    // is worked out again and stored with the current count.
    if (m_key && m_key->first == changes && !AnimationEngine::shared().hasRunningAnimations())
        return m_key->second;
    const auto key = workOutDrawingKey();
    m_key = { changes, key };
    return key;
}

std::optional<std::uint64_t> TimelineScrubberEventsLayer::workOutDrawingKey() const
{
    // The layer's own drawing (none in the scrubber) is not covered: a layer that paints is drawn anew.
    if (backgroundColor() || (borderColor() && borderWidth() > 0) || !std::holds_alternative<std::monostate>(contents())
        || !path().isEmpty() || delegate().lock())
        return std::nullopt;
    KeyHash hash;
    hash.add(presented("bounds", bounds()));
    // Flipping moves every marker's drawn place, so it is part of the key.
    hash.add(std::uint64_t(isGeometryFlipped()));
    for (const auto& marker : sublayers()) {
        if (marker->isHidden() || marker->presented("opacity", double(marker->opacity())) <= 0) {
            // A hidden or transparent marker adds a 0 tag and no geometry, so showing or hiding
            // one changes the key.
            hash.add(std::uint64_t(0));
            continue;
        }
        if (!isPlainMarker(*marker))
            return std::nullopt;
        const Rect markerBounds = marker->presented("bounds", marker->bounds());
        const Point position = marker->presented("position", marker->position());
        const Point anchor = marker->presented("anchorPoint", marker->anchorPoint());
        hash.add(std::uint64_t(1));
        // The rectangle comes from position and anchor, as in drawInContext: position x 100,
        // anchor 0.5 and width 2 give x 99.
        hash.add(Rect { position.x - anchor.x * markerBounds.width(), position.y - anchor.y * markerBounds.height(),
            markerBounds.width(), markerBounds.height() });
        // A marker without a background colour adds only its tag and rectangle.
        if (auto color = marker->backgroundColor())
            hash.add(toRgba(marker->presented("backgroundColor", *color)));
    }
    return hash.value();
}

void TimelineScrubberEventsLayer::drawInContext(GraphicsContext& context)
{
    BaseScrubberLayer::drawInContext(context);
    const Rect bounds = presented("bounds", this->bounds());
    // Copies keep the walk safe from drawing code that edits the tree.
    const auto markers = sublayers();
    for (const auto& marker : markers) {
        if (marker->isHidden() || marker->presented("opacity", double(marker->opacity())) <= 0)
            continue;
        const Rect markerBounds = marker->presented("bounds", marker->bounds());
        const Point position = marker->presented("position", marker->position());
        const Point anchor = marker->presented("anchorPoint", marker->anchorPoint());
        const Point origin { position.x - anchor.x * markerBounds.width(),
            position.y - anchor.y * markerBounds.height() };
        // Markers that are more than a fill are rendered whole at their place, with the same flip,
        // inside a saved state so the transform does not carry over to the next marker.
        if (!isPlainMarker(*marker)) {
            context.saveGraphicsState();
            // Mirrors y about the middle of the bounds: with bounds from y 0 to 40, y becomes 40 −
            // y.
            if (isGeometryFlipped())
                context.concat({ 1, 0, 0, -1, 0, bounds.minY() + bounds.maxY() });
            // Moves the marker's own bounds origin onto its place in this layer.
            context.translate(origin.x - markerBounds.minX(), origin.y - markerBounds.minY());
            marker->renderInContext(context);
            context.restoreGraphicsState();
            continue;
        }
        if (!marker->backgroundColor())
            continue;
        const Color color = marker->presented("backgroundColor", *marker->backgroundColor());
        // A fully transparent fill would paint nothing, so it is skipped.
        if (color.alphaComponent() <= 0)
            continue;
        Rect rect { origin.x, origin.y, markerBounds.width(), markerBounds.height() };
        if (isGeometryFlipped())
            rect = { rect.minX(), bounds.minY() + bounds.maxY() - rect.maxY(), rect.width(), rect.height() };
        // A fill each, in list order, blends exactly as a layer each would; a path per colour would
        // reorder overlapping markers and costs more to rasterise when thousands overlap.
        context.painter().fillRect({ rect.minX(), rect.minY(), rect.width(), rect.height() }, toRgba(color));
    }
}

// MARK: TimelineScrubberLayer

TimelineScrubberLayer::TimelineScrubberLayer()
    : m_positionLayer(std::make_shared<QRVKUI::ActionCAShapeLayer>())
    , m_backgroundLayer(std::make_shared<QRVKUI::ActionCAShapeLayer>())
    , m_playheadLayer(std::make_shared<BaseScrubberLayer>())
    , m_selectionLayer(std::make_shared<BaseScrubberLayer>())
    , m_eventsLayer(std::make_shared<TimelineScrubberEventsLayer>())
    , m_bgColor(Color::sRGB(0, 0, 0, 1))
    , m_positionColor(Color::sRGB(0.19607843, 0.19607843, 0.19607843, 1))
    , m_selectionColor(Color::sRGB(1.0, 0.800116, 0.0063385311, 0.5))
{
    // The base constructor ran its own step before the parts existed; this one builds them.
    TimelineScrubberLayer::initialize();
}

void TimelineScrubberLayer::initialize()
{
    // The base setup runs first, then the parts get their fills cleared like the base's own.
    BaseScrubberLayer::initialize();
    for (auto* part : { m_positionLayer.get(), m_backgroundLayer.get() })
        part->setFillColor(std::nullopt);

    m_backgroundLayer->setCornerRadius(UIConstants::componentCornerRadiusMini);
    m_backgroundLayer->setBackgroundColor(m_bgColor);
    m_backgroundLayer->setMasksToBounds(true);

    // The colours come from the stored members, read only here.
    m_positionLayer->setBackgroundColor(m_positionColor);
    m_selectionLayer->setBackgroundColor(m_selectionColor);
    m_playheadLayer->setBackgroundColor(Color::whiteColor());
    QRVKUtils::setFrameSize(*m_playheadLayer, { 4, 16 });

    addSublayer(m_backgroundLayer);
    m_backgroundLayer->addSublayer(m_positionLayer);
    m_backgroundLayer->addSublayer(m_selectionLayer);
    // All parts are added to the background, so its masksToBounds clips them to its rounded
    // corners.
    m_backgroundLayer->addSublayer(m_eventsLayer);
    m_backgroundLayer->addSublayer(m_playheadLayer);

    // The opacity sits on the events layer as a whole, so each marker keeps opacity 1 and still
    // counts as plain for batch drawing and the key.
    m_eventsLayer->setOpacity(0.6f);
}

void TimelineScrubberLayer::setFrameSize(Size size)
{
    QRVKUtils::setFrameSize(*this, size);

    // The background takes the frame size as read back after the resize, with y reset to 0 and x
    // kept.
    QRVKUtils::setFrameSize(*m_backgroundLayer, frame().size);
    QRVKUtils::setFrameOrigin(*m_backgroundLayer, { m_backgroundLayer->frame().origin.x, 0 });

    // Only the bar's height and y are set here; its width follows the playhead time.
    QRVKUtils::setFrameHeight(*m_positionLayer, size.height);
    QRVKUtils::setFrameOrigin(*m_positionLayer, { m_positionLayer->frame().origin.x, 0 });

    // Markers keep their own height and y, set when they are made.
    QRVKUtils::setFrameSize(*m_eventsLayer, size);

    // The playhead keeps its width of 4 and its x; only its height and y follow the strip.
    QRVKUtils::setFrameHeight(*m_playheadLayer, frame().size.height);
    QRVKUtils::setFrameOrigin(*m_playheadLayer, { m_playheadLayer->frame().origin.x, 0 });
}

} // namespace VURIV
