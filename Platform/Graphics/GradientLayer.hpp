#pragma once

#include "Platform/Graphics/Layer.hpp"

namespace platform {

// A layer filled with an axial gradient between points given in unit coordinates of its bounds.
class GradientLayer : public Layer {
public:
    static std::shared_ptr<GradientLayer> make() { return std::make_shared<GradientLayer>(); }

    GradientLayer() = default;
    GradientLayer(const GradientLayer& other) = default;
    explicit GradientLayer(const Layer& other)
        : Layer(other)
    {
    }

    const std::vector<Color>& colors() const { return m_colors; }
    void setColors(std::vector<Color> colors);
    // Stop locations 0...1, one per colour; absent: spread evenly.
    const std::optional<std::vector<double>>& locations() const { return m_locations; }
    void setLocations(std::optional<std::vector<double>> locations);
    // (0.5, 0) and (0.5, 1) by default: from the minimum-y edge to the maximum-y edge.
    Point startPoint() const { return m_startPoint; }
    void setStartPoint(Point point);
    Point endPoint() const { return m_endPoint; }
    void setEndPoint(Point point);

    AnimatableValue valueForKey(const std::string& key) const override;
    bool setValueForKey(const std::string& key, const AnimatableValue& value) override;
    void drawInContext(GraphicsContext& context) override;

private:
    std::vector<Color> m_colors;
    std::optional<std::vector<double>> m_locations;
    Point m_startPoint { 0.5, 0 };
    Point m_endPoint { 0.5, 1 };
};

} // namespace platform
