#pragma once

#include "VURIV/Controls/Sliders/MUVSlider.hpp"

#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class TextField;
}

namespace VURIV {

// The library's general slider: a layer control holding one MUVSlider, which tracks and draws,
// and optionally a small value text at its right end (a whole percentage or a fixed number of
// decimals). It mirrors the inner slider's value, forwards its range and marks, and sends its own
// action to its own target. The inner slider lies vertically when the frame is at least as tall as
// wide. Main thread only.
class BaseSlider : public QRVKUI::LayerControl {
public:
    enum class Orientation { vertical, horizontal };

    // A slider with its inner slider in place. The constructors leave adding the inner slider and
    // connecting it to make(), to awakeFromNib, or to the first move into a superview, as a view can
    // take subviews only once it is shared.
    static std::shared_ptr<BaseSlider> make(const platform::Rect& frame);
    BaseSlider();
    explicit BaseSlider(const platform::Rect& frame);
    // From an interface file: the control's properties, then the optional "continuousEvents",
    // "displayText", "displayAsPercentage", "textTruncationDecimalPlaces", "minValue", "maxValue",
    // "defaultValue" and "numberOfTickMarks".
    explicit BaseSlider(const platform::Coder& coder);
    ~BaseSlider() override;

    std::string className() const override { return "VURIV.BaseSlider"; }

    const std::shared_ptr<MUVSlider>& internalSlider() const { return m_internalSlider; }
    // Absent until the text is first shown; it stays afterwards.
    const std::shared_ptr<QRVKUI::ActionCATextLayer>& textLayer() const { return m_textLayer; }

    bool continuousEvents() const { return m_continuousEvents; }
    virtual void setContinuousEvents(bool continuous);
    bool displayText() const { return m_displayText; }
    virtual void setDisplayText(bool display);
    bool displayAsPercentage() const { return m_displayAsPercentage; }
    virtual void setDisplayAsPercentage(bool percentage);
    int textTruncationDecimalPlaces() const { return m_textTruncationDecimalPlaces; }
    virtual void setTextTruncationDecimalPlaces(int places);
    const std::function<void()>& doubleClickHandler() const { return m_doubleClickHandler; }
    void setDoubleClickHandler(std::function<void()> handler) { m_doubleClickHandler = std::move(handler); }
    const std::optional<platform::Color>& color() const { return m_color; }
    // A colour tints the inner bar: background at alpha 0.4, active part at 0.75. None changes nothing.
    virtual void setColor(std::optional<platform::Color> color);

    // Horizontal when the frame is less tall than wide; a square frame is vertical.
    Orientation orientation() const;
    bool hideTickMarks() const;
    void setHideTickMarks(bool hide);
    int numberOfTickMarks() const { return m_internalSlider->numberOfTickMarks(); }
    void setNumberOfTickMarks(int count) { m_internalSlider->setNumberOfTickMarks(count); }
    bool allowsTickMarkValuesOnly() const { return m_internalSlider->allowsTickMarkValuesOnly(); }
    void setAllowsTickMarkValuesOnly(bool only) { m_internalSlider->setAllowsTickMarkValuesOnly(only); }
    double defaultValue() const { return m_internalSlider->defaultValue(); }
    void setDefaultValue(double value) { m_internalSlider->setDefaultValue(value); }
    double minValue() const { return m_internalSlider->minValue(); }
    void setMinValue(double value) { m_internalSlider->setMinValue(value); }
    double maxValue() const { return m_internalSlider->maxValue(); }
    void setMaxValue(double value) { m_internalSlider->setMaxValue(value); }
    double value() const { return doubleValue(); }
    void setValue(double value) { setDoubleValue(value); }
    platform::Color knobColor() const;
    void setKnobColor(platform::Color color);

    // A new value (not the current one) goes to the control, the inner slider and the text.
    void setObjectValue(platform::Value value) override;
    std::string stringValue() const override { return m_stringValue; }
    // Stored, and shown by the text layer when there is one.
    void setStringValue(const std::string& text) override;
    // The base's, then the inner slider (alpha 1.0 or 0.3) and the text (opacity 1.0 or 0.3).
    void setEnabled(bool enabled) override;
    void setFrameSize(const platform::Size& size) override;
    // Nothing of its own: the inner slider and the text layer show the value.
    void draw(const platform::Rect&) override { }
    void awakeFromNib() override;
    void viewDidMoveToSuperview() override;
    void viewDidMoveToWindow() override;

    // The inner slider's action: take its value, refresh the text, send the action.
    virtual void handleInternalSlider();
    virtual void handleDoubleClick();
    virtual void handleEditField(const std::shared_ptr<platform::TextField>& field);
    // Takes the inner slider's value and refreshes the text; sends the action when asked.
    virtual void handleChange(bool sendEvent);
    // Steps the value by the increment (kept in range by the inner slider); 0 does nothing.
    virtual void up(double increment, bool sendEvent);
    virtual void down(double increment, bool sendEvent);
    virtual void updateTextWithValue();
    virtual void relayout();

    // The text shown for a value: "50%" (truncated hundredfold) or fixed-point with the places
    // given; a percentage that is not a representable whole number shows "–".
    static std::string valueText(double value, bool asPercentage, int decimalPlaces);

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

protected:
    virtual void initialize();

private:
    // Adds the inner slider and makes this control its target; once shared, once only.
    void attachInternalSlider();
    void step(double increment, bool sendEvent);
    void sendOwnActionToTarget();

    std::shared_ptr<MUVSlider> m_internalSlider;
    std::shared_ptr<QRVKUI::ActionCATextLayer> m_textLayer;
    bool m_continuousEvents = true;
    bool m_displayText = false;
    bool m_displayAsPercentage = true;
    int m_textTruncationDecimalPlaces = 3;
    std::function<void()> m_doubleClickHandler;
    std::string m_stringValue;
    std::optional<platform::Color> m_color;
};

} // namespace VURIV
