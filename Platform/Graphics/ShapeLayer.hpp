#pragma once

#include "Platform/Graphics/Layer.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

namespace platform {

// A layer that fills and strokes a path given in its bounds space.
class ShapeLayer : public Layer {
public:
    static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }

    ShapeLayer() = default;
    ShapeLayer(const ShapeLayer& other) = default;
    explicit ShapeLayer(const Layer& other)
        : Layer(other)
    {
    }

    const Path& path() const { return m_path; }
    void setPath(Path path);
    // Fill colour (opaque black by default; absent: no fill).
    const std::optional<Color>& fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<Color> color);
    // Stroke colour (absent by default: no stroke).
    const std::optional<Color>& strokeColor() const { return m_strokeColor; }
    void setStrokeColor(std::optional<Color> color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    bool usesEvenOddFillRule() const { return m_evenOdd; }
    void setUsesEvenOddFillRule(bool on) { m_evenOdd = on; }
    qt::LineCap lineCap() const { return m_lineCap; }
    void setLineCap(qt::LineCap cap) { m_lineCap = cap; }
    qt::LineJoin lineJoin() const { return m_lineJoin; }
    void setLineJoin(qt::LineJoin join) { m_lineJoin = join; }
    // The part of the path that is stroked, as fractions of its length from 0 to 1 (the fill is
    // never trimmed). With start at or past end nothing is stroked.
    double strokeStart() const { return m_strokeStart; }
    void setStrokeStart(double fraction);
    double strokeEnd() const { return m_strokeEnd; }
    void setStrokeEnd(double fraction);
    const std::vector<double>& lineDashPattern() const { return m_dashPattern; }
    void setLineDashPattern(std::vector<double> pattern) { m_dashPattern = std::move(pattern); }

    AnimatableValue valueForKey(const std::string& key) const override;
    bool setValueForKey(const std::string& key, const AnimatableValue& value) override;
    void drawInContext(GraphicsContext& context) override;

private:
    Path m_path;
    std::optional<Color> m_fillColor = Color::blackColor();
    std::optional<Color> m_strokeColor;
    double m_lineWidth = 1;
    bool m_evenOdd = false;
    qt::LineCap m_lineCap = qt::LineCap::butt;
    qt::LineJoin m_lineJoin = qt::LineJoin::miter;
    std::vector<double> m_dashPattern;
    double m_strokeStart = 0;
    double m_strokeEnd = 1;
};

// The stretch of `path` from fraction `start` to fraction `end` of its length, curves flattened.
Path trimmedPath(const Path& path, double start, double end);

} // namespace platform
