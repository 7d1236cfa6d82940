#include "Platform/Graphics/ShapeLayer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform {

void ShapeLayer::setPath(Path path)
{
    if (path == m_path)
        return;
    willChangeValueForKey("path");
    m_path = std::move(path);
}

void ShapeLayer::setFillColor(std::optional<Color> color)
{
    if (color == m_fillColor)
        return;
    willChangeValueForKey("fillColor");
    m_fillColor = color;
}

void ShapeLayer::setStrokeColor(std::optional<Color> color)
{
    if (color == m_strokeColor)
        return;
    willChangeValueForKey("strokeColor");
    m_strokeColor = color;
}

void ShapeLayer::setLineWidth(double width)
{
    if (width == m_lineWidth)
        return;
    willChangeValueForKey("lineWidth");
    m_lineWidth = width;
}

AnimatableValue ShapeLayer::valueForKey(const std::string& key) const
{
    if (key == "fillColor")
        return m_fillColor.value_or(Color::clearColor());
    if (key == "strokeColor")
        return m_strokeColor.value_or(Color::clearColor());
    if (key == "lineWidth")
        return m_lineWidth;
    return Layer::valueForKey(key);
}

bool ShapeLayer::setValueForKey(const std::string& key, const AnimatableValue& value)
{
    if (auto c = std::get_if<Color>(&value); c && (key == "fillColor" || key == "strokeColor")) {
        key == "fillColor" ? setFillColor(*c) : setStrokeColor(*c);
        return true;
    }
    if (auto d = std::get_if<double>(&value); d && key == "lineWidth") {
        setLineWidth(*d);
        return true;
    }
    return Layer::setValueForKey(key, value);
}

void ShapeLayer::drawInContext(GraphicsContext& context)
{
    if (m_path.isEmpty())
        return;
    const std::optional<Color> fill = m_fillColor ? std::optional(presented("fillColor", *m_fillColor)) : std::nullopt;
    if (fill && fill->alphaComponent() > 0) {
        context.setFillColor(*fill);
        context.fillPath(m_path, m_evenOdd);
    }
    const double width = presented("lineWidth", m_lineWidth);
    if (m_strokeColor && width > 0) {
        context.setStrokeColor(presented("strokeColor", *m_strokeColor));
        qt::StrokeStyle style;
        style.width = width;
        style.cap = m_lineCap;
        style.join = m_lineJoin;
        style.dashPattern = m_dashPattern;
        context.strokePath(m_path, style);
    }
    Layer::drawInContext(context);
}

} // namespace platform
