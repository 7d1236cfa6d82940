/*
 * Wraps an inner linear slider in a layer control, with an optional text layer on the right that
 * shows the value. The inner slider sends "handleInternalSlider:" to this control, and
 * performAction routes it to handleChange. handleChange copies the inner value into the control
 * and sends the control's own action. Code-side changes go the other way: setObjectValue and step
 * push the value into the inner slider and refresh the text. The inner slider can only be attached
 * once the control has an owning shared_ptr, so make and the window and superview hooks attach it.
 * The constructors do not.
 */
#include "VURIV/Controls/Sliders/BaseSlider.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {
    constexpr const char* internalSliderAction = "handleInternalSlider:";

    // While the inner slider has the keyboard the window's ring goes round the whole control: round
    // the value beside the slider, where a ring round the slider alone would cross it.
    class InnerSlider final : public MUVSlider {
    public:
        using MUVSlider::MUVSlider;
        std::shared_ptr<View> focusRingTarget() const override
        {
            auto control = superview();
            return control ? control : MUVSlider::focusRingTarget();
        }
    };
} // namespace

// The constructor cannot attach the inner slider, because weak_from_this is still empty there.
std::shared_ptr<BaseSlider> BaseSlider::make(const Rect& frame)
{
    auto slider = std::make_shared<BaseSlider>(frame);
    slider->attachInternalSlider();
    return slider;
}

BaseSlider::BaseSlider()
    : BaseSlider(Rect {})
{
}

BaseSlider::BaseSlider(const Rect& frame)
    : LayerControl(frame)
    , m_internalSlider(std::make_shared<InnerSlider>())
{
    initialize();
}

BaseSlider::BaseSlider(const Coder& coder)
    : LayerControl(coder)
    , m_internalSlider(std::make_shared<InnerSlider>())
{
    initialize();
    if (auto value = coder.decodeDouble("minValue"))
        setMinValue(*value);
    if (auto value = coder.decodeDouble("maxValue"))
        setMaxValue(*value);
    if (auto value = coder.decodeDouble("defaultValue"))
        setDefaultValue(*value);
    // The tick count must be between 0 and 10000, and the decimal places below between 0 and 15.
    if (auto count = coder.decodeInteger("numberOfTickMarks")) {
        if (*count < 0 || *count > 10000)
            coder.fail("property 'numberOfTickMarks': out of range " + std::to_string(*count));
        setNumberOfTickMarks(int(*count));
    }
    if (auto on = coder.decodeBool("continuousEvents"))
        setContinuousEvents(*on);
    if (auto places = coder.decodeInteger("textTruncationDecimalPlaces")) {
        if (*places < 0 || *places > 15)
            coder.fail("property 'textTruncationDecimalPlaces': out of range " + std::to_string(*places));
        setTextTruncationDecimalPlaces(int(*places));
    }
    if (auto on = coder.decodeBool("displayAsPercentage"))
        setDisplayAsPercentage(*on);
    if (auto on = coder.decodeBool("displayText"))
        setDisplayText(*on);
}

BaseSlider::~BaseSlider()
{
    m_doubleClickHandler = nullptr;
}

void BaseSlider::initialize()
{
    setKnobColor(Color::sRGB(0.9750779, 0.9750778, 0.9750779, 1));
    // The inner slider starts at the control's value, and its action names the selector that
    // performAction handles.
    m_internalSlider->setDoubleValue(doubleValue());
    m_internalSlider->setAction(internalSliderAction);
    m_internalSlider->setSliderType(SliderType::linear);
    m_internalSlider->setControlSize(ControlSize::mini);
    m_internalSlider->setEnabled(true);
    m_internalSlider->setContinuous(m_continuousEvents);
    setStringValue("");
    // Nothing is shown unless displayText is on. relayout then gives the inner slider the full
    // width.
    updateTextWithValue();
    relayout();
}

void BaseSlider::attachInternalSlider()
{
    auto self = std::static_pointer_cast<BaseSlider>(weak_from_this().lock());
    // With no owner yet, or when already attached, this returns. The three hooks can therefore
    // call it repeatedly and it attaches only once.
    if (!self || m_internalSlider->superview() == self)
        return;
    addSubview(m_internalSlider);
    m_internalSlider->setTarget(self);
    std::weak_ptr<BaseSlider> weak = self;
    // The closure captures a weak pointer because a strong one would let the inner slider, which
    // the control holds, keep the control alive.
    m_internalSlider->setDoubleClickAction([weak] {
        auto control = weak.lock();
        if (control && control->m_doubleClickHandler)
            control->m_doubleClickHandler();
    });
}

void BaseSlider::awakeFromNib()
{
    LayerControl::awakeFromNib();
    attachInternalSlider();
}

void BaseSlider::viewDidMoveToSuperview()
{
    LayerControl::viewDidMoveToSuperview();
    attachInternalSlider();
}

void BaseSlider::viewDidMoveToWindow()
{
    LayerControl::viewDidMoveToWindow();
    attachInternalSlider();
}

void BaseSlider::setContinuousEvents(bool continuous)
{
    m_continuousEvents = continuous;
    m_internalSlider->setContinuous(continuous);
}

void BaseSlider::setDisplayText(bool display)
{
    m_displayText = display;
    updateTextWithValue();
    relayout();
}

void BaseSlider::setDisplayAsPercentage(bool percentage)
{
    m_displayAsPercentage = percentage;
    updateTextWithValue();
    relayout();
}

void BaseSlider::setTextTruncationDecimalPlaces(int places)
{
    m_textTruncationDecimalPlaces = places;
    updateTextWithValue();
}

void BaseSlider::setColor(std::optional<Color> color)
{
    m_color = color;
    // An absent colour is stored, but the cell's bar colours stay as they were.
    if (!color)
        return;
    if (auto* cell = m_internalSlider->muvCell())
        cell->setBarBackgroundColor(color->withAlphaComponent(0.4));
    m_internalSlider->setNeedsDisplay(true);
    if (auto* cell = m_internalSlider->muvCell())
        cell->setBarActiveColor(color->withAlphaComponent(0.75));
    m_internalSlider->setNeedsDisplay(true);
}

BaseSlider::Orientation BaseSlider::orientation() const
{
    const Size size = frame().size;
    // A square frame counts as vertical, the same rule relayout uses for the inner slider.
    return size.height < size.width ? Orientation::horizontal : Orientation::vertical;
}

bool BaseSlider::hideTickMarks() const
{
    auto* cell = m_internalSlider->muvCell();
    return cell ? cell->hideTickMarks() : false;
}

void BaseSlider::setHideTickMarks(bool hide)
{
    if (auto* cell = m_internalSlider->muvCell())
        cell->setHideTickMarks(hide);
    m_internalSlider->setNeedsDisplay(true);
}

Color BaseSlider::knobColor() const
{
    return m_internalSlider->knobColor();
}

void BaseSlider::setKnobColor(Color color)
{
    m_internalSlider->setKnobColor(color);
}

void BaseSlider::setObjectValue(Value value)
{
    const double old = doubleValue();
    LayerControl::setObjectValue(std::move(value));
    const double now = doubleValue();
    // The inner slider and the text are only touched when the numeric value actually changed.
    if (now == old)
        return;
    m_internalSlider->setDoubleValue(now);
    m_internalSlider->setNeedsDisplay(true);
    updateTextWithValue();
}

void BaseSlider::setStringValue(const std::string& text)
{
    m_stringValue = text;
    if (m_textLayer)
        m_textLayer->setString(text);
}

void BaseSlider::setEnabled(bool enabled)
{
    LayerControl::setEnabled(enabled);
    // The control's state is read back after the base call and mirrored in the inner slider and
    // the text opacity.
    m_internalSlider->setEnabled(isEnabled());
    m_internalSlider->setAlphaValue(isEnabled() ? 1.0 : 0.3);
    if (m_textLayer)
        m_textLayer->setOpacity(isEnabled() ? 1.0f : 0.3f);
}

void BaseSlider::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    if (m_internalSlider)
        relayout();
}

void BaseSlider::relayout()
{
    double textWidth = 0;
    double gap = 0;
    if (m_textLayer) {
        textWidth = m_textLayer->frame().width();
        QRVKUtils::centerVerticalInSuperlayer(*m_textLayer);
        // The text is right-aligned against the control's right edge.
        QRVKUtils::setFrameOrigin(*m_textLayer, { frame().width() - textWidth, m_textLayer->frame().minY() });
        gap = 2;
    }
    const Size size = frame().size;
    m_internalSlider->setVertical(size.height >= size.width);
    // The inner slider takes what is left after the text and a 2-point gap. For example, a width
    // of 100 with 25-point text leaves 73.
    m_internalSlider->setFrameSize({ size.width - textWidth - gap, size.height });
}

std::string BaseSlider::valueText(double value, bool asPercentage, int decimalPlaces)
{
    if (asPercentage) {
        // The value is truncated towards zero. For example, 0.257 gives "25%" and −0.257 gives
        // "-25%".
        const double hundredfold = std::trunc(value * 100);
        // Only a whole number the text can hold is shown; NaN, infinities and huge values are not.
        if (!std::isfinite(hundredfold) || hundredfold < double(std::numeric_limits<long long>::min())
            || hundredfold >= double(std::numeric_limits<long long>::max()))
            return "–";
        return std::to_string((long long)hundredfold) + "%";
    }
    // The result is rounded half away from zero. For example, 2.5 with 0 places gives "3".
    const int places = std::clamp(decimalPlaces, 0, 17);
    const double scale = std::pow(10.0, places);
    // Halves away from zero first, as the fixed-point form alone would round halves to even.
    double rounded = std::round(value * scale) / scale;
    // When value × scale overflows, such as 1e300 at 17 places, the unrounded value is printed
    // instead.
    if (!std::isfinite(rounded))
        rounded = value;
    // 400 bytes holds the widest double, about 309 integer digits, plus a sign, a point and 17
    // places.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, rounded);
    return buffer;
}

void BaseSlider::updateTextWithValue()
{
    if (!m_displayText)
        return;
    if (!m_textLayer) {
        // The layer is made on first use at 25 by 10 points with a 7-point system font, then added
        // and laid out so the slider makes room for it.
        m_textLayer = std::make_shared<QRVKUI::ActionCATextLayer>();
        m_textLayer->setFrame({ 0, 0, 25, 10 });
        m_textLayer->setWrapped(false);
        m_textLayer->setAlignmentMode(TextLayerAlignmentMode::left);
        m_textLayer->setFont(Font::systemFontOfSize(7));
        m_textLayer->setFontSize(7);
        // A layer's own white would vanish on a light window; the text colour follows the look.
        m_textLayer->setForegroundColor(Color::textColor());
        m_textLayer->setString(m_stringValue);
        m_textLayer->setOpacity(isEnabled() ? 1.0f : 0.3f);
        layer()->addSublayer(m_textLayer);
        LayerControl::viewDidMoveToWindow();
        relayout();
    }
    setStringValue(valueText(doubleValue(), m_displayAsPercentage, m_textTruncationDecimalPlaces));
}

void BaseSlider::sendOwnActionToTarget()
{
    sendAction(action(), target());
}

void BaseSlider::handleInternalSlider()
{
    handleChange(true);
}

void BaseSlider::handleChange(bool sendEvent)
{
    // The control takes the inner slider's value before the text is refreshed, so the action's
    // target reads the new value.
    setDoubleValue(m_internalSlider->doubleValue());
    updateTextWithValue();
    if (sendEvent)
        sendOwnActionToTarget();
}

void BaseSlider::handleDoubleClick()
{
    Log::debug("double click - show db edit field");
    if (m_doubleClickHandler)
        m_doubleClickHandler();
}

void BaseSlider::handleEditField(const std::shared_ptr<TextField>& field)
{
    if (!field)
        return;
    Log::debug(field->stringValue());
    field->removeFromSuperview();
}

void BaseSlider::step(double increment, bool sendEvent)
{
    const double current = m_internalSlider->doubleValue();
    // A step that is not a number does nothing, as a zero step does (infinities clamp below).
    if (std::isnan(increment) || current + increment == current)
        return;
    // The inner slider keeps its value within its range.
    const double low = std::min(minValue(), maxValue());
    const double high = std::max(minValue(), maxValue());
    // low and high allow minValue above maxValue. For example, 0.9 + 0.5 in 0 to 1 gives 1.
    m_internalSlider->setDoubleValue(std::clamp(current + increment, low, high));
    m_internalSlider->setNeedsDisplay(true);
    setDoubleValue(m_internalSlider->doubleValue());
    updateTextWithValue();
    if (sendEvent)
        sendOwnActionToTarget();
}

void BaseSlider::up(double increment, bool sendEvent)
{
    step(increment, sendEvent);
}

void BaseSlider::down(double increment, bool sendEvent)
{
    // This is the same step, negated.
    step(-increment, sendEvent);
}

bool BaseSlider::respondsToAction(const std::string& selector) const
{
    // These three selectors are answered here. Any other is asked of the base.
    return selector == internalSliderAction || selector == "handleDoubleClick:" || selector == "handleEditField:"
        || LayerControl::respondsToAction(selector);
}

bool BaseSlider::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == internalSliderAction) {
        handleInternalSlider();
        return true;
    }
    if (selector == "handleDoubleClick:") {
        handleDoubleClick();
        return true;
    }
    if (selector == "handleEditField:") {
        // A sender that is not a TextField arrives as null, which handleEditField ignores.
        handleEditField(senderAs<TextField>(sender));
        return true;
    }
    return LayerControl::performAction(selector, sender);
}

} // namespace VURIV
