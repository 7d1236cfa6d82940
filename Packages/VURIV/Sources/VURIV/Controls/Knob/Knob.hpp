#pragma once

#include "Platform/AppKit/Control.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class DispatchQueue;
class Formatter;
class RunLoopTimer;
class TextField;
} // namespace platform

namespace VURIV {

// A rotary value control: a 270° track open at the bottom, a progress arc, an indicator line and
// optional ticks, each a shape layer. Dragging up raises the value; the farther the pointer is from
// the vertical centre line the finer the change. It can keep a text field showing the value while
// it changes and put a name back a moment after release. Actions go out through the serial queue
// "KnobUpdates" onto the main queue, after the current event. Main thread only.
class Knob : public platform::Control {
public:
    enum class ProgressDisplay { normal, pan };
    enum class LayerKind { track, progress, indicator, ticks };

    explicit Knob(const platform::Rect& frame);
    explicit Knob(const platform::Coder& coder);
    ~Knob() override;

    std::string className() const override { return "VURIV.Knob"; }

    // Read at each redraw of the progress arc; a write redraws nothing.
    ProgressDisplay progressDisplay() const { return m_progressDisplay; }
    void setProgressDisplay(ProgressDisplay display) { m_progressDisplay = display; }
    float minimumValue() const { return m_minimumValue; }
    // Keeps the value (clamped); a maximum at or below the new minimum moves to minimum + 1.
    void setMinimumValue(float value);
    float maximumValue() const { return m_maximumValue; }
    // Keeps the value (clamped); a minimum at or above the new maximum moves to maximum − 1.
    void setMaximumValue(float value);
    // The smaller side of the bounds: the vertical travel that sweeps the range at sensitivity 1.
    virtual double travelDistance() const;
    double touchSensitivity() const { return m_touchSensitivity; }
    void setTouchSensitivity(double sensitivity) { m_touchSensitivity = sensitivity; }
    double maxChangeRegionWidthPercentage() const { return m_maxChangeRegionWidthPercentage; }
    void setMaxChangeRegionWidthPercentage(double percentage) { m_maxChangeRegionWidthPercentage = percentage; }

    double trackWidthFactor() const { return m_trackWidthFactor; }
    void setTrackWidthFactor(double factor);
    const platform::Color& trackColor() const { return m_trackColor; }
    void setTrackColor(platform::Color color);
    double progressWidthFactor() const { return m_progressWidthFactor; }
    void setProgressWidthFactor(double factor);
    const platform::Color& progressColor() const { return m_progressColor; }
    void setProgressColor(platform::Color color);
    double indicatorWidthFactor() const { return m_indicatorWidthFactor; }
    void setIndicatorWidthFactor(double factor);
    const platform::Color& indicatorColor() const { return m_indicatorColor; }
    void setIndicatorColor(platform::Color color);
    double indicatorLineLength() const { return m_indicatorLineLength; }
    void setIndicatorLineLength(double length);
    int tickCount() const { return m_tickCount; }
    // A negative count draws no ticks, as 0 does.
    void setTickCount(int count);
    double tickLineOffset() const { return m_tickLineOffset; }
    void setTickLineOffset(double offset);
    double tickLineLength() const { return m_tickLineLength; }
    void setTickLineLength(double length);
    double tickLineWidth() const { return m_tickLineWidth; }
    void setTickLineWidth(double width);
    const platform::Color& tickColor() const { return m_tickColor; }
    void setTickColor(platform::Color color);
    // The backing layer's background; clear when it has none.
    platform::Color backgroundColor() const;
    void setBackgroundColor(platform::Color color);

    const std::shared_ptr<platform::TextField>& valueLabel() const { return m_valueLabel; }
    void setValueLabel(std::shared_ptr<platform::TextField> label) { m_valueLabel = std::move(label); }
    const std::optional<std::string>& valueName() const { return m_valueName; }
    void setValueName(std::optional<std::string> name) { m_valueName = std::move(name); }
    const std::shared_ptr<platform::Formatter>& valueFormatter() const { return m_valueFormatter; }
    void setValueFormatter(std::shared_ptr<platform::Formatter> formatter) { m_valueFormatter = std::move(formatter); }
    double valuePersistence() const { return m_valuePersistence; }
    void setValuePersistence(double seconds) { m_valuePersistence = seconds; }
    double nameTransitionDuration() const { return m_nameTransitionDuration; }
    void setNameTransitionDuration(double seconds) { m_nameTransitionDuration = seconds; }
    // True from an enabled mouse-down to the next enabled mouse-up.
    bool manipulating() const { return m_manipulating; }
    double startAngle() const { return m_startAngle; }
    void setStartAngle(double radians);
    double endAngle() const { return m_endAngle; }
    void setEndAngle(double radians);

    float value() const;
    // Clamped to the range (NaN becomes the minimum); refreshes the label, cancels a pending name
    // restore and redraws progress and indicator. No action.
    void setValue(float value);
    // The label text: the formatter's, else the shortest text that reads back as the same number.
    std::string formattedValue() const;
    // Sends the action and, with a label and a name, puts the name back after valuePersistence.
    void restoreLabelWithName();

    const std::shared_ptr<platform::ShapeLayer>& layer(LayerKind kind) const;
    // Recomputes one of the four layers; any other layer is ignored.
    void display(platform::Layer& layer);
    // How many times each layer was recomputed.
    int redrawCount(LayerKind kind) const { return m_redraws[int(kind)]; }

    // The drag step's speed factor at a horizontal distance from the centre line: 1 inside the
    // full-speed band, falling linearly towards 2 / T at the edge.
    static double dragFactor(double travel, double distanceFromCentre, double maxChangeRegionWidthPercentage);

    bool acceptsFirstResponder() const override { return true; }
    // Up and Right turn it a step up, Down and Left down: to the next tick where it has ticks, else a
    // twentieth of its range; Home and End turn it to its ends, Page Up and Page Down a page (a tenth
    // of its range, at least a step). The action goes out when the value changed.
    bool performKeyboardStep(int step, bool vertical) override;
    bool performKeyboardLimit(bool toMaximum) override;
    bool performKeyboardPage(int direction) override;
    bool isFlipped() const override { return true; }
    // Not consulted (see View): the click that activates the window turns the knob anyway.
    bool acceptsFirstMouse(const platform::Event*) const override { return true; }
    // The base's, then alpha 1.0 or 0.5.
    void setEnabled(bool enabled) override;
    void setFrameSize(const platform::Size& size) override;
    void mouseDown(const platform::Event& event) override;
    void mouseDragged(const platform::Event& event) override;
    void mouseUp(const platform::Event& event) override;

private:
    void initialize();
    void setNeedsDisplay(LayerKind kind);
    void setNeedsDisplayAll();
    void dragStep(platform::Point point);
    void sendActionAsync();
    // The turn an arrow key gives.
    float keyboardIncrement() const;
    // Turns to `to` (kept within the range) from the keyboard; the action goes out when it moved.
    void turnByKeyboard(float to);
    platform::Path arcPath(double m) const;

    ProgressDisplay m_progressDisplay = ProgressDisplay::normal;
    float m_minimumValue = 0;
    float m_maximumValue = 1;
    double m_touchSensitivity = 1.0;
    double m_maxChangeRegionWidthPercentage = 0.1;
    double m_trackWidthFactor = 0.08;
    platform::Color m_trackColor;
    double m_progressWidthFactor = 0.055;
    platform::Color m_progressColor;
    double m_indicatorWidthFactor = 0.055;
    platform::Color m_indicatorColor;
    double m_indicatorLineLength = 0.5;
    int m_tickCount = 0;
    double m_tickLineOffset = 0.1;
    double m_tickLineLength = 0.2;
    double m_tickLineWidth = 1.0;
    platform::Color m_tickColor;
    std::shared_ptr<platform::TextField> m_valueLabel;
    std::optional<std::string> m_valueName;
    std::shared_ptr<platform::Formatter> m_valueFormatter;
    double m_valuePersistence = 1.0;
    double m_nameTransitionDuration = 0.5;
    bool m_manipulating = false;
    double m_startAngle;
    double m_endAngle;
    std::shared_ptr<platform::ShapeLayer> m_layers[4];
    std::shared_ptr<platform::DispatchQueue> m_updateQueue;
    float m_normalizedValue = 0;
    platform::Point m_panOrigin;
    std::shared_ptr<platform::RunLoopTimer> m_restorationTimer;
    int m_redraws[4] {};
};

} // namespace VURIV
