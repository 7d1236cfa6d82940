/*
 * Holds a gradient layer's colours, stop locations and end points, exposes them through the
 * layer's key-value interface and draws them as a linear gradient over the bounds. Each setter
 * returns early on an equal value and otherwise calls willChangeValueForKey with its key while the
 * old value is still stored, then assigns. Drawing fills the gradient first and then hands over to
 * the base layer's drawing.
 */
#include "Platform/Graphics/GradientLayer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform {

void GradientLayer::setColors(std::vector<Color> colors)
{
    if (colors == m_colors)
        return;
    willChangeValueForKey("colors");
    m_colors = std::move(colors);
}

void GradientLayer::setLocations(std::optional<std::vector<double>> locations)
{
    if (locations == m_locations)
        return;
    willChangeValueForKey("locations");
    m_locations = std::move(locations);
}

void GradientLayer::setStartPoint(Point point)
{
    if (point == m_startPoint)
        return;
    willChangeValueForKey("startPoint");
    m_startPoint = point;
}

void GradientLayer::setEndPoint(Point point)
{
    if (point == m_endPoint)
        return;
    willChangeValueForKey("endPoint");
    m_endPoint = point;
}

AnimatableValue GradientLayer::valueForKey(const std::string& key) const
{
    if (key == "colors")
        return m_colors;
    // Absent locations read back as an empty vector, so through this key absence and an explicitly
    // empty list look the same.
    if (key == "locations")
        return m_locations.value_or(std::vector<double> {});
    if (key == "startPoint")
        return m_startPoint;
    if (key == "endPoint")
        return m_endPoint;
    return Layer::valueForKey(key);
}

bool GradientLayer::setValueForKey(const std::string& key, const AnimatableValue& value)
{
    // A key is handled here only when the value holds the matching type; a mismatched type falls
    // through to the base layer.
    if (auto colors = std::get_if<std::vector<Color>>(&value); colors && key == "colors") {
        setColors(*colors);
        return true;
    }
    if (auto locations = std::get_if<std::vector<double>>(&value); locations && key == "locations") {
        // Setting through the key always stores a present list, even when that list is empty.
        setLocations(*locations);
        return true;
    }
    if (auto p = std::get_if<Point>(&value); p && (key == "startPoint" || key == "endPoint")) {
        key == "startPoint" ? setStartPoint(*p) : setEndPoint(*p);
        return true;
    }
    return Layer::setValueForKey(key, value);
}

void GradientLayer::drawInContext(GraphicsContext& context)
{
    // Colours and bounds are read through presented with the stored value as the fallback, while
    // locations and end points come straight from the fields.
    const auto colors = presented("colors", m_colors);
    if (!colors.empty()) {
        const Rect b = presented("bounds", bounds());
        std::vector<qt::GradientStop> stops;
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // Without locations the stops are spread evenly, so three colours get 0, 0.5 and 1; a
            // single colour starts at 0.
            double location = colors.size() == 1 ? 0 : double(i) / double(colors.size() - 1);
            // A location list shorter than the colours covers only the first colours, and the rest
            // keep their even spacing.
            if (m_locations && i < m_locations->size())
                location = (*m_locations)[i];
            stops.push_back({ location, toRgba(colors[i]) });
        }
        // A single colour gets a second stop at 1 with the same colour, giving a solid fill across
        // the span.
        if (colors.size() == 1)
            stops.push_back({ 1, toRgba(colors[0]) });
        auto at = [&](Point unit) {
            // Maps unit coordinates onto the bounds: (0.5, 1) on bounds (0, 0, 100, 40) gives (50,
            // 40).
            return qt::PointF { b.origin.x + unit.x * b.size.width, b.origin.y + unit.y * b.size.height };
        };
        context.painter().fillLinearGradient(Path::rect(b).toPathData(), stops, at(m_startPoint), at(m_endPoint));
    }
    Layer::drawInContext(context);
}

} // namespace platform
