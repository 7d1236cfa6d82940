/*
 * Implements a two-ended range slider drawn with layers: a rounded background bar, an active bar
 * inside it spanning the chosen range, and optional value texts to its left and right. m_value
 * holds the range as fractions of the bar. taperedValue and the setters convert to and from the
 * output range through QRVKUtils's normalized and denormalized with the taper exponent. Mouse and
 * keyboard input move whichever end m_adjust names; each move refreshes the shown texts and lays
 * out the layers again. finish closes a near-empty range before sending the action, and the focus
 * ring goes round only the keyed end.
 */
#include "VURIV/Controls/Sliders/RangeSlider.hpp"

#include "VURIV/Appearance/MUVComponentColor.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/KeyCode.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"
#include "QRVKUtils/Extensions/QuartzCore/LayerExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace VURIV {

using namespace platform;
using Key = QRVKUI::ComponentColor::Key;
namespace Log = QRVKUtils::Log;
using MUVUtils::MUVColor;

namespace {

    // One arrow key's move of an end, and one page key's, as fractions of the track.
    constexpr double keyboardStep = 0.05;
    constexpr double keyboardPage = 0.1;

    // Half the width of what the focus ring goes round at the keyed end.
    constexpr double keyedEndHalfWidth = 4;

    // Each text starts empty in the small system font, truncated at its end; setUp then
    // right-aligns the lower one, so both texts hug the bar.
    std::shared_ptr<QRVKUI::ActionCATextLayer> makeTextLayer()
    {
        return QRVKUI::ActionCATextLayer::basicTextLayer("", QRVKUtils::smallSystemFont(),
            Color::sRGB(0.83137256, 0.83137256, 0.85882354, 1), TextLayerAlignmentMode::left,
            ContentsGravity::bottomLeft, TextLayerTruncationMode::end);
    }

    // The shortest text that reads back as the same number, with a fractional part on whole numbers.
    std::string shortestText(double value)
    {
        char buffer[64];
        // to_chars without a precision writes the shortest form that reads back as the same
        // number: 3 becomes "3.0", 0.25 stays "0.25", and 1e+20 keeps its exponent.
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        if (error != std::errc())
            return "–";
        std::string text(buffer, end);
        if (text.find_first_of(".e") == std::string::npos)
            text += ".0";
        return text;
    }

} // namespace

RangeSlider::RangeSlider()
    : RangeSlider(Rect {})
{
}

RangeSlider::RangeSlider(const Rect& frame)
    : LayerControl(frame)
    , m_lowerTextLayer(makeTextLayer())
    , m_upperTextLayer(makeTextLayer())
    , m_colors(std::make_shared<MUVComponentColor>())
{
    // The text layers and the palette are made before setUp, which adds the texts as sublayers and
    // colours them.
    setUp();
}

RangeSlider::RangeSlider(const Coder& coder)
    : LayerControl(coder)
    , m_lowerTextLayer(makeTextLayer())
    , m_upperTextLayer(makeTextLayer())
    , m_colors(std::make_shared<MUVComponentColor>())
{
    setUp();
    // Read after setUp, so the setters that follow can lay the control out again; valueText clamps
    // the places to 0…15 in any case.
    if (auto places = coder.decodeInteger("decimalPlaces")) {
        if (*places < 0 || *places > 15)
            coder.fail("property 'decimalPlaces': out of range " + std::to_string(*places));
        m_decimalPlaces = int(*places);
    }
    if (auto height = coder.decodeDouble("barheight"))
        setBarheight(*height);
    if (auto taper = coder.decodeDouble("taper"))
        setTaper(*taper);
    // Set directly; setShowText, decoded after it, refreshes the texts when it turns them on.
    if (auto label = coder.decodeString("valueLabel"))
        m_valueLabel = *label;
    if (auto show = coder.decodeBool("showText"))
        setShowText(*show);
}

void RangeSlider::setUp()
{
    setWantsLayer(true);
    // The texts reach two points beyond the control's edges.
    layer()->setMasksToBounds(false);
    // This calls the base's setEnabled rather than this class's, so set-up changes no alpha and no
    // text.
    LayerControl::setEnabled(true);
    setContinuous(false);
    // Both bars round their corners and clip, so the active bar nested in the background is cut to
    // the rounded shape.
    for (auto& bar : { m_backgroundLayer, m_activeLayer }) {
        bar->setCornerRadius(3);
        bar->setMasksToBounds(true);
    }
    layer()->addSublayer(m_backgroundLayer);
    // As a sublayer of the background, the active bar's frame is in bar coordinates, starting at
    // 0.
    m_backgroundLayer->addSublayer(m_activeLayer);
    m_lowerTextLayer->setAlignmentMode(TextLayerAlignmentMode::right);
    m_upperTextLayer->setAlignmentMode(TextLayerAlignmentMode::left);
    layer()->addSublayer(m_lowerTextLayer);
    layer()->addSublayer(m_upperTextLayer);
    updateColors();
    layout();
}

void RangeSlider::updateColors()
{
    // The background takes the palette's unselected background colour, and the active bar its
    // selected stroke colour.
    m_backgroundLayer->setBackgroundColor(m_colors->get(Key::background).unselected);
    m_activeLayer->setBackgroundColor(m_colors->get(Key::stroke).selected);
    // The palette's text colour is light, for the dark look: on a light window, where it would
    // vanish, the control text colour (dark there) stands in for it.
    auto text = m_colors->get(Key::text).unselected;
    const auto look = effectiveAppearance();
    // Only the palette's exact text colour is swapped; any other text colour stays, and nothing
    // changes when no appearance is known.
    if (look && !look->isDark() && text == MUVColor::textColor())
        text = Color::controlTextColor();
    m_lowerTextLayer->setForegroundColor(text);
    m_upperTextLayer->setForegroundColor(text);
}

void RangeSlider::viewDidChangeEffectiveAppearance()
{
    updateColors();
}

void RangeSlider::setColors(std::shared_ptr<QRVKUI::ComponentColor> colors)
{
    // A null palette is ignored, and the current one stays.
    if (!colors)
        return;
    m_colors = std::move(colors);
    updateColors();
}

void RangeSlider::setShowText(bool show)
{
    m_showText = show;
    // Layout runs when hiding as well, since it widens the bar and hides the texts.
    layout();
    if (show)
        updateTexts();
}

void RangeSlider::setBarheight(double height)
{
    // The height goes unchecked into both bars' frames at this layout.
    m_barheight = height;
    layout();
}

void RangeSlider::setOutputRange(Range range)
{
    // Only layout runs: the fractions in m_value stay, so they now stand for values in the new
    // range, and the texts show those values at their next refresh.
    m_outputRange = range;
    layout();
}

void RangeSlider::setTaper(double taper)
{
    // The conversions raise to 1 / taper: only a positive exponent gives real fractions.
    if (!(taper > 0) || !std::isfinite(taper))
        return;
    // A new taper leaves the fractions as they are and refreshes nothing; the same fractions read
    // back as different values.
    m_taper = taper;
}

RangeSlider::Range RangeSlider::taperedValue() const
{
    const double lower = QRVKUtils::denormalized(m_value.lowerBound, m_outputRange, m_taper);
    const double upper = QRVKUtils::denormalized(m_value.upperBound, m_outputRange, m_taper);
    // The negated test is also true when either end is NaN; a reversed or NaN pair is logged and
    // read as the lower end twice.
    if (!(lower <= upper)) {
        Log::error(
            "invalid range " + Log::detail::describeDouble(lower) + " ... " + Log::detail::describeDouble(upper));
        return { lower, lower };
    }
    return { lower, upper };
}

void RangeSlider::setTaperedValue(Range range)
{
    // lo and hi also accept an output range given high to low.
    const double lo = std::min(m_outputRange.lowerBound, m_outputRange.upperBound);
    const double hi = std::max(m_outputRange.lowerBound, m_outputRange.upperBound);
    // Outside the output range there is no real fraction; a value that is not a number keeps its end.
    auto fractionOf = [&](double x, double current) {
        if (std::isnan(x))
            return current;
        return QRVKUtils::normalized(std::clamp(x, lo, hi), m_outputRange, m_taper);
    };
    // The ends are converted one at a time and not ordered against each other here; taperedValue
    // reads a reversed pair as its lower end.
    m_value = { fractionOf(range.lowerBound, m_value.lowerBound), fractionOf(range.upperBound, m_value.upperBound) };
    if (m_showText)
        updateTexts();
    layout();
}

void RangeSlider::set(Side side, double taperedValue)
{
    // As in `setTaperedValue`: a value that is not a number keeps its end (infinities clamp below).
    if (std::isnan(taperedValue))
        return;
    // Each end is clamped against the other end's current value, so neither passes the other, and
    // the other end is normalized again from its tapered value.
    const Range current = this->taperedValue();
    double clamped = taperedValue;
    if (side == Side::lower) {
        // Example: output range 0…10, current 2…6: set(lower, 8) gives 6, and set(lower, −3) gives
        // 0.
        clamped = std::max(clamped, m_outputRange.lowerBound);
        clamped = std::min(clamped, current.upperBound);
        m_value = { QRVKUtils::normalized(clamped, m_outputRange, m_taper),
            QRVKUtils::normalized(current.upperBound, m_outputRange, m_taper) };
    } else {
        clamped = std::max(clamped, current.lowerBound);
        clamped = std::min(clamped, m_outputRange.upperBound);
        m_value = { QRVKUtils::normalized(current.lowerBound, m_outputRange, m_taper),
            QRVKUtils::normalized(clamped, m_outputRange, m_taper) };
    }
    if (m_showText)
        updateTexts();
    layout();
}

std::string RangeSlider::valueText(double value, int decimalPlaces)
{
    // The value is truncated toward zero, not rounded: 2.789 with 2 places gives 2.78, and −2.789
    // gives −2.78.
    const int places = std::clamp(decimalPlaces, 0, 15);
    const double scale = std::pow(10.0, places);
    const double cut = std::trunc(value * scale) / scale;
    // Infinities, NaN and a scaled value too large to hold all show a dash.
    if (!std::isfinite(cut))
        return "–";
    if (places == 0) {
        // The test is >= at the top because the long long maximum, converted to double, rounds up
        // to 2^63, which does not fit.
        if (cut < double(std::numeric_limits<long long>::min()) || cut >= double(std::numeric_limits<long long>::max()))
            return "–";
        return std::to_string((long long)cut);
    }
    // The truncated value prints in its shortest form, so 2.50 with 2 places shows "2.5", and a
    // whole 3 shows "3.0".
    return shortestText(cut);
}

void RangeSlider::updateTexts()
{
    const Range tapered = taperedValue();
    // The label follows the number with no space.
    m_lowerTextLayer->setString(valueText(tapered.lowerBound, m_decimalPlaces) + m_valueLabel);
    m_upperTextLayer->setString(valueText(tapered.upperBound, m_decimalPlaces) + m_valueLabel);
}

void RangeSlider::layout()
{
    const double W = frame().width();
    if (m_showText) {
        // With text, the bar is 80 points narrower and centred. Example: a 200-point control gives
        // a 120-point bar from x = 40, the lower text at −2…38 and the upper at 162…202.
        QRVKUtils::setFrameSize(*m_backgroundLayer, { W - 80, m_barheight });
        QRVKUtils::centerHorizontalInSuperlayer(*m_backgroundLayer, false);
        const auto& font = m_lowerTextLayer->font();
        // Without a font, the text height is 14.
        const double textHeight = font ? font->boundingRectForFont().height() : 14;
        const Rect bar = m_backgroundLayer->frame();
        QRVKUtils::setFrameSize(*m_lowerTextLayer, { 40, textHeight });
        QRVKUtils::setFrameSize(*m_upperTextLayer, { 40, textHeight });
        // The origins keep their current y, which the vertical centring then replaces.
        QRVKUtils::setFrameOrigin(*m_lowerTextLayer, { bar.minX() - 40 - 2, m_lowerTextLayer->frame().minY() });
        QRVKUtils::setFrameOrigin(*m_upperTextLayer, { bar.maxX() + 2, m_upperTextLayer->frame().minY() });
        QRVKUtils::centerVerticalInSuperlayer(*m_lowerTextLayer);
        QRVKUtils::centerVerticalInSuperlayer(*m_upperTextLayer);
        m_lowerTextLayer->setHidden(false);
        m_upperTextLayer->setHidden(false);
    } else {
        QRVKUtils::setFrameSize(*m_backgroundLayer, { W, m_barheight });
        QRVKUtils::setFrameOrigin(*m_backgroundLayer, { 0, m_backgroundLayer->frame().minY() });
        m_lowerTextLayer->setHidden(true);
        m_upperTextLayer->setHidden(true);
    }
    QRVKUtils::centerVerticalInSuperlayer(*m_backgroundLayer);
    const double barWidth = m_backgroundLayer->frame().width();
    // The active bar is at least 3 points wide, so an empty range still shows a mark. Example:
    // fractions 0.2…0.6 on a 120-point bar give x = 24 and width 48.
    const double width = std::max((m_value.upperBound - m_value.lowerBound) * barWidth, 3.0);
    m_activeLayer->setFrame({ m_value.lowerBound * barWidth, m_activeLayer->frame().minY(), width, m_barheight });
    QRVKUtils::centerVerticalInSuperlayer(*m_activeLayer);
    // The ring round the keyed end follows it.
    noteFocusRingMaskChanged();
}

void RangeSlider::setEnabled(bool enabled)
{
    LayerControl::setEnabled(enabled);
    // Disabled dims the whole control to half alpha and hides the active bar; shown texts become
    // dashes, and enabling refreshes them from the value.
    setAlphaValue(enabled ? 1.0 : 0.5);
    m_activeLayer->setHidden(!enabled);
    if (!m_showText)
        return;
    if (enabled) {
        updateTexts();
    } else {
        m_lowerTextLayer->setString(std::string("-"));
        m_upperTextLayer->setString(std::string("-"));
    }
}

void RangeSlider::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // layout dereferences the text layers, so it is skipped while the lower one is absent.
    if (m_lowerTextLayer)
        layout();
}

double RangeSlider::fraction(const platform::Event& event) const
{
    const Point point = convertPointFromView(event.locationInWindow(), nullptr);
    // Measured from the bar's left edge; a point outside the bar gives a fraction below 0 or above
    // 1, and a bar with no positive width gives 0.
    const double x = point.x - m_backgroundLayer->frame().minX();
    const double width = m_backgroundLayer->frame().width();
    return width > 0 ? x / width : 0;
}

void RangeSlider::place(Side side, double f)
{
    if (side == Side::lower) {
        // Only the outer limit is clamped; a lower end that would meet or pass the upper one is
        // refused, leaving the value as it was. Example: with upper 0.5, f = 0.5 does nothing, and
        // f = −0.2 places 0.
        const double placed = f >= 0 ? f : 0;
        if (!(placed < m_value.upperBound))
            return;
        m_value.lowerBound = placed;
    } else {
        // The upper end is clamped to 1 and is refused at or below the lower end.
        const double placed = std::min(f, 1.0);
        if (!(m_value.lowerBound < placed))
            return;
        m_value.upperBound = placed;
    }
    if (m_showText)
        updateTexts();
    layout();
}

void RangeSlider::finish()
{
    // A range narrower than 1% of the bar closes on the end not being moved: dragging the upper
    // end to within 0.01 of the lower pulls it onto the lower.
    if (m_value.upperBound - m_value.lowerBound < 0.01) {
        const double joined = m_adjust == Side::upper ? m_value.lowerBound : m_value.upperBound;
        m_value = { joined, joined };
        if (m_showText)
            updateTexts();
        layout();
    }
    // The action is sent whether or not the range was closed.
    sendAction(action(), target());
}

void RangeSlider::mouseDown(const platform::Event& event)
{
    if (!isEnabled())
        return;
    // Taking focus here lets the keyboard then work on the end this click picks.
    if (auto window = this->window())
        window->makeFirstResponder(shared_from_this());
    const double f = fraction(event);
    const double toLower = std::abs(f - m_value.lowerBound);
    const double toUpper = std::abs(f - m_value.upperBound);
    // The nearer end wins. A tie goes to the upper end when the click is at or right of the lower
    // end. Example: both ends at 0.3 and a click at 0.2 picks the lower end, so the range opens to
    // the left.
    if (toUpper < toLower)
        m_adjust = Side::upper;
    else if (toLower < toUpper)
        m_adjust = Side::lower;
    else
        m_adjust = f >= m_value.lowerBound ? Side::upper : Side::lower;
    noteFocusRingMaskChanged();
    // The press moves the chosen end at once without sending; finish, on mouse-up or during a
    // continuous drag, sends the action.
    place(m_adjust, f);
    if (m_showText)
        updateTexts();
}

bool RangeSlider::becomeFirstResponder()
{
    // Coming back by Shift-Tab, the keyboard starts where going on by Tab would have left it.
    auto event = Application::shared()->currentEvent();
    // Tab forward starts on the lower end and Shift-Tab back on the upper end; other ways of
    // gaining focus keep the end that was keyed before.
    if (event && event->type() == EventType::keyDown && event->keyCode() == keyCode::tab)
        m_adjust = event->modifierFlags().contains(ModifierFlags::shift) ? Side::upper : Side::lower;
    noteFocusRingMaskChanged();
    return true;
}

Rect RangeSlider::focusRingMaskBounds() const
{
    const Rect bar = m_backgroundLayer->frame();
    // x is the keyed end's position in view coordinates.
    const double x = bar.minX() + (m_adjust == Side::upper ? m_value.upperBound : m_value.lowerBound) * bar.width();
    // The ring, reaching its outset past what it goes round, stays over the bar's span: at either end
    // of the bar it goes round the last few points of the bar and keeps off the text beside it.
    const double from = bar.minX() + focusRingOutset;
    const double to = std::max(from, bar.maxX() - focusRingOutset);
    const double width = std::min(2 * keyedEndHalfWidth, to - from);
    // The box is at most 8 points wide; near either end of the bar the clamp slides it inward
    // rather than centring it on x.
    return { std::clamp(x - width / 2, from, to - width), bounds().minY(), width, bounds().height() };
}

void RangeSlider::keyDown(const platform::Event& event)
{
    auto window = this->window();
    const bool keyed = window && window->firstResponder().get() == this;
    // Tab switches ends only while this control is first responder and the key leads to the other
    // end; any other key, or a Tab that leads to the end already keyed, goes to the base's
    // handling.
    if (keyed && event.keyCode() == keyCode::tab && !event.isShortcutChord()) {
        const Side to = event.modifierFlags().contains(ModifierFlags::shift) ? Side::lower : Side::upper;
        if (to != m_adjust) {
            m_adjust = to;
            noteFocusRingMaskChanged();
            return;
        }
    }
    LayerControl::keyDown(event);
}

bool RangeSlider::performKeyboardStep(int step, bool)
{
    const double now = m_adjust == Side::upper ? m_value.upperBound : m_value.lowerBound;
    // One step is 5% of the track. place refuses a target that meets or crosses the other end:
    // with lower 0.3 and upper 0.32, a step up aims at 0.35 and is refused, yet finish still sends
    // the action.
    place(m_adjust, std::clamp(now + step * keyboardStep, 0.0, 1.0));
    if (m_showText)
        updateTexts();
    finish();
    return true;
}

bool RangeSlider::performKeyboardLimit(bool toMaximum)
{
    // The keyed end goes as far as the track or the other end allows.
    moveKeyedEnd(toMaximum ? 1.0 : 0.0);
    return true;
}

bool RangeSlider::performKeyboardPage(int direction)
{
    // A page is 10% of the track; moveKeyedEnd does the clamping.
    moveKeyedEnd((m_adjust == Side::upper ? m_value.upperBound : m_value.lowerBound) + direction * keyboardPage);
    return true;
}

void RangeSlider::moveKeyedEnd(double fraction)
{
    // Unlike place, this clamps to the other end, so the ends can meet; finish then closes the
    // range on the end not being moved.
    if (m_adjust == Side::lower)
        m_value.lowerBound = std::clamp(fraction, 0.0, m_value.upperBound);
    else
        m_value.upperBound = std::clamp(fraction, m_value.lowerBound, 1.0);
    if (m_showText)
        updateTexts();
    layout();
    finish();
}

void RangeSlider::mouseDragged(const platform::Event& event)
{
    if (!isEnabled())
        return;
    // A drag keeps moving the end chosen on mouse-down.
    place(m_adjust, fraction(event));
    if (m_showText)
        updateTexts();
    // A continuous control sends on every drag step, after the near-empty check; setUp makes the
    // control non-continuous, so by default only mouse-up sends.
    if (isContinuous())
        finish();
}

void RangeSlider::mouseUp(const platform::Event&)
{
    if (!isEnabled())
        return;
    // A disabled control sends nothing on release.
    finish();
}

} // namespace VURIV
