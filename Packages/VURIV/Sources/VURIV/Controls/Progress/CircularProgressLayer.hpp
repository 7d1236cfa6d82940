#pragma once

#include "Platform/Graphics/BezierPath.hpp"
#include "Platform/Graphics/Color.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"

#include <memory>
#include <optional>

namespace VURIV {

// A ring progress indicator on layers: a full circle in the track colour and, over it, an arc in
// the progress colour that starts at the top and grows clockwise over the progress fraction. The
// layer itself does not animate; the arc is a plain shape layer and animates its changes. Main
// thread only.
class CircularProgressLayer : public QRVKUI::ActionCALayer {
public:
    // Kept for callers; the drawing always runs clockwise.
    enum class Direction { clockwise, counterClockwise };
    static double rawValue(Direction direction);
    static std::optional<Direction> directionFromRawValue(double raw);

    // A 14 × 14 ring.
    CircularProgressLayer();
    explicit CircularProgressLayer(platform::Size size);
    // Copies nothing from the other layer: a fresh ring.
    explicit CircularProgressLayer(const platform::Layer& other);

    virtual double strokeWidth() const { return m_strokeWidth; }
    // The arc's line width; the track keeps the width it was made with.
    virtual void setStrokeWidth(double width);
    virtual double progress() const { return m_progress; }
    // Not clamped: above 0 the arc is laid out again; at 0, below or not a number no arc shows.
    virtual void setProgress(double progress);
    virtual const platform::Color& progressColor() const { return m_progressColor; }
    virtual void setProgressColor(platform::Color color);
    virtual const platform::Color& trackColor() const { return m_trackColor; }
    virtual void setTrackColor(platform::Color color);
    virtual const std::optional<platform::Color>& interiorBackgroundColor() const { return m_interiorBackgroundColor; }
    virtual void setInteriorBackgroundColor(std::optional<platform::Color> color);
    virtual bool drawBackground() const { return m_drawBackground; }
    // Makes or removes the track below the arc.
    virtual void setDrawBackground(bool draw);

    // The base's frame change (only for a new size), then relayout in every case.
    virtual void setFrameSize(platform::Size size);
    virtual void relayout();
    // A 361-point circle of radius min(W, H) / 2 centred in the layer, starting at the top and
    // running counter-clockwise (y up).
    virtual platform::BezierPath circlePath() const;

    const std::shared_ptr<platform::ShapeLayer>& progressLayer() const { return m_progressLayer; }
    const std::shared_ptr<QRVKUI::ActionCAShapeLayer>& trackLayer() const { return m_trackLayer; }

private:
    void initialize();
    void updateTrack();

    std::shared_ptr<platform::ShapeLayer> m_progressLayer;
    std::shared_ptr<QRVKUI::ActionCAShapeLayer> m_trackLayer;
    double m_strokeWidth = 2.0;
    double m_progress = 0;
    platform::Color m_progressColor = platform::Color::whiteColor();
    platform::Color m_trackColor;
    std::optional<platform::Color> m_interiorBackgroundColor;
    bool m_drawBackground = false;
};

} // namespace VURIV
