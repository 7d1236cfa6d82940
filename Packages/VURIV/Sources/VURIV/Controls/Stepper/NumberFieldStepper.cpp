/*
 * A compact numeric entry built from a borderless text field and a Stepper laid side by side over
 * a state-coloured background layer. The stepper holds the value and its range, and the field only
 * displays it. Typing reaches the stepper through formatText (on Return, on Up or Down, or when
 * editing ends), and the stepper's clicks come back through handleStepper; both paths then send
 * the control's action. The subviews are created in initialize but added only in attach, which
 * needs shared ownership and therefore runs after construction: from make, awakeFromNib or
 * viewWillMoveToSuperview. The control is target and delegate of its field, and target of its
 * stepper.
 */
#include "VURIV/Controls/Stepper/NumberFieldStepper.hpp"

#include "VURIV/Appearance/UIConstants.hpp"
#include "VURIV/Controls/Stepper/Stepper.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/NumberValueFormatter.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/DoubleDescription.hpp"
#include "Platform/Graphics/Font.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <cmath>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Key = QRVKUI::ComponentColor::Key;

namespace {

    // The stepper's width inside the control, and the field's height, which relayout uses to
    // centre the field vertically.
    constexpr double stepperWidth = 20;
    constexpr double textHeight = 14;

    // Built once on first use; respondsToAction and performAction look a selector up here before
    // falling back to the base.
    const ActionTable<NumberFieldStepper>& actions()
    {
        static const ActionTable<NumberFieldStepper> table {
            { "handleStepper:", &NumberFieldStepper::handleStepper },
            { "handleTextField:", &NumberFieldStepper::handleTextField },
        };
        return table;
    }

} // namespace

std::shared_ptr<NumberFieldStepper> NumberFieldStepper::make(const Rect& frame)
{
    auto control = std::make_shared<NumberFieldStepper>(frame);
    // attach needs shared_from_this, which cannot be used while the constructor runs, so the
    // subviews are added only after the shared pointer exists.
    control->attach();
    return control;
}

NumberFieldStepper::NumberFieldStepper(const Rect& frame)
    : LayerControl(frame)
{
    initialize();
}

NumberFieldStepper::NumberFieldStepper(const Coder& coder)
    : LayerControl(coder)
{
    initialize();
    // Floats are decoded first so that setDoubleValue below picks the right mode, and the range is
    // decoded before the value so that the value is written against the decoded range.
    if (auto allows = coder.decodeBool("allowsFloats"))
        setAllowsFloats(*allows);
    if (auto value = coder.decodeDouble("minValue"))
        setMinValue(*value);
    if (auto value = coder.decodeDouble("maxValue"))
        setMaxValue(*value);
    if (auto placeholder = coder.decodeString("placeholderString"))
        setPlaceholderString(*placeholder);
    if (auto value = coder.decodeDouble("doubleValue"))
        setDoubleValue(*value);
}

namespace {

    // The control fades as a whole while disabled; its number keeps the field's colour under that
    // fade instead of taking the disabled text colour too, which would leave it unreadable.
    class FadedNumberCell final : public TextFieldCell {
    public:
        // The disabled colour is simply the normal text colour; setEnabled dims the whole control
        // to 0.5 instead.
        std::optional<Color> disabledTextColor() const override { return textColor(); }
    };

    // The control's text draws no ring of its own: while it has the keyboard the window's ring goes
    // round the whole control, however the keyboard came, as it goes round every other stop.
    class NumberTextField final : public TextField {
    public:
        using TextField::TextField;
        std::shared_ptr<View> focusRingTarget() const override
        {
            // When the field is outside any superview, it falls back to its own ring target.
            auto control = superview();
            return control ? control : TextField::focusRingTarget();
        }
        bool alwaysShowsFocusRing() const override { return true; }
    };

} // namespace

void NumberFieldStepper::initialize()
{
    m_stepper = std::make_shared<Stepper>();
    // The field is only created here; attach adds it as a subview and gives it its target and
    // delegate.
    m_textField = std::make_shared<NumberTextField>(Rect(), std::make_shared<FadedNumberCell>());
    m_numberFormatter = std::make_shared<NumberValueFormatter>();

    setWantsLayer(true);
    layer()->addSublayer(m_backgroundLayer);
    m_backgroundLayer->setState(ControlStateValue::off);
    // The border uses the text colour at 30% alpha, so it follows the palette of the background
    // layer.
    m_backgroundLayer->setBorderColor(m_backgroundLayer->colors()->get(Key::text).unselected.withAlphaComponent(0.3));
    // The border shows only while the field is edited.
    m_backgroundLayer->setBorderWidth(0);

    m_imageLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
    layer()->addSublayer(m_imageLayer);

    m_numberFormatter->setAllowsFloats(true);
    // Float mode displays at most one decimal place.
    m_numberFormatter->setMaximumFractionDigits(1);

    auto& field = *m_textField;
    field.setFocusRingType(FocusRingType::none);
    field.setControlSize(ControlSize::small);
    field.setBezeled(false);
    field.setBordered(false);
    field.setDrawsBackground(false);
    field.setBackgroundColor(Color::clearColor());
    field.setTextColor(MUVUtils::MUVColor::textColor());
    field.setFont(Font::boldSystemFontOfSize(12));
    field.setUsesSingleLineMode(true);
    // The selector goes to the target set in attach and is dispatched through the actions table.
    field.setAction("handleTextField:");
    field.setPlaceholderString("#");
    field.setFormatter(m_numberFormatter);
    field.setAlignment(TextAlignment::left);
    // Only the height matters here: relayout keeps it and recomputes the width and position.
    field.setFrameSize({ 40, textHeight });

    m_stepper->setControlSize(ControlSize::mini);
    m_stepper->setAction("handleStepper:");
    m_stepper->setFrameSize({ 16, 20 });
    m_stepper->setValueWraps(false);
    m_stepper->setAutorepeat(true);
    // The field takes the arrow keys: the whole control is one Tab stop.
    m_stepper->setRefusesFirstResponder(true);
    // The stepper starts at its own value (0 after its initialize), and the field is made to show
    // that value.
    showStepperValue();

    // Colours the text for the off state before the first layout.
    setState(ControlStateValue::off);
    relayout();
}

void NumberFieldStepper::attach()
{
    // make, awakeFromNib and viewWillMoveToSuperview can all call this; the flag keeps the
    // subviews from being added twice.
    if (m_attached)
        return;
    m_attached = true;
    auto self = std::static_pointer_cast<NumberFieldStepper>(shared_from_this());
    m_textField->setTarget(self);
    m_textField->setDelegate(self);
    addSubview(m_textField);
    m_stepper->setTarget(self);
    addSubview(m_stepper);
    relayout();
}

// MARK: Look

void NumberFieldStepper::setState(ControlStateValue state)
{
    LayerControl::setState(state);
    m_backgroundLayer->setState(state);
    // The selected text colour is used only for the on state; every other state takes the
    // unselected one.
    m_textField->setTextColor(m_backgroundLayer->colors()->get(Key::text).forState(state == ControlStateValue::on));
}

void NumberFieldStepper::setImage(std::shared_ptr<Image> image)
{
    m_image = std::move(image);
    m_imageLayer->setContents(m_image);
    relayout();
}

void NumberFieldStepper::setPlaceholderString(std::string placeholder)
{
    m_placeholderString = std::move(placeholder);
    m_textField->setPlaceholderString(m_placeholderString);
}

void NumberFieldStepper::relayout()
{
    // Example: a 100×24 frame without an image puts the stepper at x 79 (100 − 20 − 1) with height
    // 20 at y 2. The field then starts at x 4, is 74 wide (79 − 4 − 1) and sits at y 5 ((24 − 14)
    // / 2).
    const Size size = frame().size;
    QRVKUtils::setFrameSize(*layer(), size);
    m_backgroundLayer->setFrame({ 0, 0, size.width, size.height });
    const double stepperX = size.width - stepperWidth - 1;
    const double stepperHeight = std::max(0.0, size.height - 4);
    m_stepper->setFrame({ stepperX, (size.height - stepperHeight) / 2, stepperWidth, stepperHeight });
    double textX = 4;
    m_imageLayer->setHidden(!m_image);
    // With an image, the text starts 2 points past the image's right edge instead of at 4.
    if (m_image) {
        m_imageLayer->setFrame({ { 4, 0 }, UIConstants::smallImageSize });
        QRVKUtils::centerVerticalInSuperlayer(*m_imageLayer);
        textX = m_imageLayer->frame().maxX() + 2;
    }
    const double height = m_textField->frame().height();
    // The max with zero keeps the field's width from going negative in a frame too narrow for the
    // stepper and the image.
    m_textField->setFrame({ textX, (size.height - height) / 2, std::max(0.0, stepperX - textX - 1), height });
}

// MARK: Values

std::shared_ptr<Formatter> NumberFieldStepper::formatter() const
{
    // This is always the control's own number formatter; setFormatter ignores its argument.
    return m_numberFormatter;
}

bool NumberFieldStepper::allowsFloats() const
{
    return m_numberFormatter->allowsFloats();
}

void NumberFieldStepper::setAllowsFloats(bool allows)
{
    m_numberFormatter->setAllowsFloats(allows);
}

double NumberFieldStepper::minValue() const
{
    // The range and the value are read from and written to the stepper, so the control and the
    // stepper cannot disagree.
    return m_stepper->minValue();
}

void NumberFieldStepper::setMinValue(double value)
{
    m_stepper->setMinValue(value);
}

double NumberFieldStepper::maxValue() const
{
    return m_stepper->maxValue();
}

void NumberFieldStepper::setMaxValue(double value)
{
    m_stepper->setMaxValue(value);
}

double NumberFieldStepper::doubleValue() const
{
    return m_stepper->doubleValue();
}

std::int64_t NumberFieldStepper::integerValue() const
{
    return m_stepper->integerValue();
}

void NumberFieldStepper::showStepperValue()
{
    // The field shows what the stepper kept, so the two never disagree about a clamped value.
    if (allowsFloats())
        m_textField->setDoubleValue(m_stepper->doubleValue());
    else
        m_textField->setIntegerValue(m_stepper->integerValue());
    // The control's own object value mirrors the stepper's. It is written through the base class
    // so that this class's setters do not run again.
    LayerControl::setObjectValue(m_stepper->objectValue());
}

void NumberFieldStepper::setDoubleValue(double value)
{
    if (allowsFloats()) {
        // Float mode hands the value to the stepper unchanged, and the field then shows whatever
        // the stepper kept.
        m_stepper->setDoubleValue(value);
        showStepperValue();
        return;
    }
    // Saturated before any conversion: a huge or infinite value has no whole number of its own.
    auto whole = NumberValueFormatter::wholeNumber(value);
    // When no whole number can be made, the value is logged and dropped, and the stepper keeps its
    // previous value.
    if (!whole) {
        Log::error("NumberFieldStepper: a value that is not a number is refused");
        return;
    }
    setIntegerValue(*whole);
}

void NumberFieldStepper::setIntegerValue(std::int64_t value)
{
    if (allowsFloats()) {
        // Float mode sends every whole number through the double path, so both setters end in one
        // place.
        setDoubleValue(double(value));
        return;
    }
    m_stepper->setIntegerValue(value);
    showStepperValue();
}

bool NumberFieldStepper::isEnabled() const
{
    // The stepper's enabled flag is the one read back, and setEnabled keeps it equal to the
    // field's and the control's.
    return m_stepper->isEnabled();
}

void NumberFieldStepper::setEnabled(bool enabled)
{
    Control::setEnabled(enabled);
    m_textField->setEnabled(enabled);
    m_stepper->setEnabled(enabled);
    setAlphaValue(enabled ? 1.0 : 0.5);
}

// MARK: Actions

void NumberFieldStepper::sendActionToTarget()
{
    auto target = this->target();
    // Without both an action and a target, nothing is sent.
    if (action().empty() || !target)
        return;
    sendAction(action(), target);
}

void NumberFieldStepper::handleStepper(const std::shared_ptr<ActionSender>&)
{
    // Ending the editing hands the typed value to the stepper; the step just made wins over it.
    const double stepped = m_stepper->doubleValue();
    // Ending the editing fires controlTextDidEndEditing, which writes the field's typed number
    // into the stepper. The stepped value saved above is written afterwards, so a step from 3 wins
    // over a typed 7.
    clearFocus();
    setDoubleValue(stepped);
    sendActionToTarget();
}

void NumberFieldStepper::handleTextField(const std::shared_ptr<ActionSender>&)
{
    // Return in the field reads the typed text and sends the action once.
    updateValues();
}

void NumberFieldStepper::updateValues()
{
    formatText();
    sendActionToTarget();
}

void NumberFieldStepper::formatText()
{
    // Text that is not a number reads as 0 and is then clamped, so "abc" in a 5…10 range becomes
    // 5.
    const auto typed = NumberValueFormatter::numberFromString(m_textField->stringValue());
    // The bounds are ordered first, so a minimum set above the maximum still gives a valid clamp.
    const double low = std::min(minValue(), maxValue());
    const double high = std::max(minValue(), maxValue());
    if (allowsFloats()) {
        const double number = std::clamp(typed.value_or(0), low, high);
        m_textField->setStringValue(doubleDescription(number));
        setDoubleValue(number);
        return;
    }
    // Read as a number first, then truncated: "-1.5" is -1, never 15.
    const long long number = std::clamp(NumberValueFormatter::wholeNumber(typed.value_or(0)).value_or(0),
        *NumberValueFormatter::wholeNumber(low), *NumberValueFormatter::wholeNumber(high));
    m_textField->setStringValue(std::to_string(number));
    setIntegerValue(number);
}

void NumberFieldStepper::clearFocus()
{
    auto window = this->window();
    // Only the field's own keyboard focus is given up; another first responder in the window keeps
    // it.
    if (window && window->firstResponder() == m_textField)
        window->makeFirstResponder(nullptr);
}

void NumberFieldStepper::requestFocus()
{
    if (auto window = this->window())
        window->makeFirstResponder(m_textField);
}

bool NumberFieldStepper::controlDoCommandBySelector(TextField& field, const std::string& selector)
{
    // Only Up and Down are taken here; every other command goes back to the field with false.
    const int direction = selector == "moveUp:" ? 1 : selector == "moveDown:" ? -1 : 0;
    if (&field != m_textField.get() || direction == 0 || !isEnabled())
        return false;
    // The action sent below may release the control's last owner, so this reference keeps it alive
    // until the method returns.
    auto self = shared_from_this();
    // What is typed is clamped and stored first, so the step starts from it. Example: typing 5 and
    // pressing Up steps from 5, not from the older value.
    formatText();
    setDoubleValue(m_stepper->steppedValue(direction));
    sendActionToTarget();
    // True tells the field the command is handled, so it does not move its insertion point.
    return true;
}

void NumberFieldStepper::controlTextDidBeginEditing(const Notification&)
{
    // The border width is the only thing that marks editing, and the end of editing sets it back
    // to 0.
    m_backgroundLayer->setBorderWidth(1);
}

void NumberFieldStepper::controlTextDidEndEditing(const Notification&)
{
    m_backgroundLayer->setBorderWidth(0);
    // The field's value goes to the stepper, which keeps it within its range.
    m_stepper->setDoubleValue(m_textField->doubleValue());
    // The keyboard goes on to the stepper only where the stepper takes it. Here it refuses it (the
    // field takes the arrows): handed to it, the keyboard would be with nothing, the next keys lost and
    // Tab begun again at the window's first stop. The field keeps it for them.
    if (auto window = this->window();
        window && !m_stepper->refusesFirstResponder() && m_stepper->acceptsKeyboardFocus())
        window->makeFirstResponder(m_stepper);
}

bool NumberFieldStepper::respondsToAction(const std::string& selector) const
{
    // Table selectors come first; anything else is left to the base.
    return actions().contains(selector) || LayerControl::respondsToAction(selector);
}

bool NumberFieldStepper::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    return actions().perform(*this, selector, sender) || LayerControl::performAction(selector, sender);
}

// MARK: Life cycle

void NumberFieldStepper::awakeFromNib()
{
    LayerControl::awakeFromNib();
    // A control loaded from an interface file is attached here, once it is shared.
    attach();
    relayout();
}

void NumberFieldStepper::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // relayout needs the stepper, which exists only once initialize has run.
    if (m_stepper)
        relayout();
}

void NumberFieldStepper::viewWillMoveToSuperview(const std::shared_ptr<View>& superview)
{
    // Attaching before the base moves the view means the field and stepper are already in place
    // when the control arrives.
    attach();
    LayerControl::viewWillMoveToSuperview(superview);
}

void NumberFieldStepper::viewDidMoveToWindow()
{
    LayerControl::viewDidMoveToWindow();
    // Writing the stepper's value back to itself sends it through the stepper's setter again,
    // against whatever range is in force now.
    m_stepper->setDoubleValue(m_stepper->doubleValue());
}

} // namespace VURIV
