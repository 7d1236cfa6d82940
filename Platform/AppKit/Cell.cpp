/*
 * Implements the base cell. A stored Value is converted by the typed getters and setters to and
 * from text and numbers. The cell also keeps an on, off or mixed state with its click order, plus
 * look flags, default geometry and drawing. decode reads keys in a fixed order, and later keys
 * overwrite what earlier ones set. Drawing runs drawWithFrame and then drawInteriorWithFrame,
 * which lay out through the overridable titleRectForBounds and draw text with titleAttributes.
 */
#include "Platform/AppKit/Cell.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Path.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace platform {

namespace {

    // The leading number of a text, as the platform reads a string value as a number: blanks,
    // then a number; 0 when there is none.
    double leadingNumber(const std::string& text)
    {
        // Blanks are skipped by hand because from_chars accepts none, and a leading "+" because
        // from_chars rejects it. Parsing stops at the first character that cannot continue the
        // number: "  +12.5kg" gives 12.5 and "abc" gives 0.
        auto begin = text.find_first_not_of(" \t\r\n");
        if (begin == std::string::npos)
            return 0;
        const char* first = text.data() + begin;
        if (*first == '+')
            ++first;
        double value = 0;
        auto [next, error] = std::from_chars(first, text.data() + text.size(), value);
        // Unparsable or out-of-range text, and parsed infinities or NaN, all read as 0.
        if (error != std::errc() || !std::isfinite(value))
            return 0;
        return value;
    }

    std::string numberText(double value)
    {
        char buffer[64];
        // Without a format, to_chars writes the shortest text that reads back as the same double,
        // so 0.1 becomes "0.1".
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return error == std::errc() ? std::string(buffer, end) : std::string();
    }

} // namespace

Cell::Cell() = default;
Cell::~Cell() = default;

void Cell::decode(const Coder& coder)
{
    // Each key present replaces the object value, so when several value keys are stored the last
    // one read, integerValue, wins.
    if (auto value = coder.decodeString("stringValue"))
        setStringValue(*value);
    if (auto value = coder.decodeDouble("doubleValue"))
        setDoubleValue(*value);
    if (auto value = coder.decodeInteger("integerValue"))
        setIntegerValue(*value);
    if (auto value = coder.decodeDouble("minValue"))
        setMinValue(*value);
    if (auto value = coder.decodeDouble("maxValue"))
        setMaxValue(*value);
    // allowsMixedState is read before state, so that setState keeps a stored mixed state instead
    // of turning it into on.
    if (auto value = coder.decodeBool("allowsMixedState"))
        setAllowsMixedState(*value);
    if (auto value = coder.decodeInteger("state"))
        setState({ long(*value) });
    if (auto value = coder.decodeBool("enabled"))
        setEnabled(*value);
    if (auto value = coder.decodeBool("editable"))
        setEditable(*value);
    if (auto value = coder.decodeBool("selectable"))
        setSelectable(*value);
    if (auto value = coder.decodeBool("continuous"))
        setContinuous(*value);
    if (auto font = coder.decodeFont("font"))
        setFont(font);
    if (auto value = coder.decodeInteger("alignment")) {
        if (*value < 0 || *value > 4)
            coder.fail("property 'alignment': no alignment " + std::to_string(*value));
        setAlignment(TextAlignment(*value));
    }
    if (auto value = coder.decodeInteger("controlSize")) {
        if (*value < 0 || *value > 3)
            coder.fail("property 'controlSize': no control size " + std::to_string(*value));
        setControlSize(ControlSize(*value));
    }
    if (auto value = coder.decodeBool("bordered"))
        setBordered(*value);
    if (auto value = coder.decodeBool("bezeled"))
        setBezeled(*value);
    if (auto value = coder.decodeBool("wraps"))
        setWraps(*value);
    if (auto value = coder.decodeBool("truncatesLastVisibleLine"))
        setTruncatesLastVisibleLine(*value);
    if (auto value = coder.decodeInteger("lineBreakMode")) {
        if (*value < 0 || *value > 5)
            coder.fail("property 'lineBreakMode': no line-break mode " + std::to_string(*value));
        setLineBreakMode(LineBreakMode(*value));
    }
    if (auto value = coder.decodeBool("usesSingleLineMode"))
        setUsesSingleLineMode(*value);
    if (auto image = coder.decodeImage("image"))
        setImage(image);
}

void Cell::setObjectValue(Value value)
{
    m_objectValue = std::move(value);
}

std::string Cell::stringValue() const
{
    // Formatter text comes first. When the formatter declines, the stored kind decides: strings as
    // they are, integers in decimal, reals in shortest form, booleans as 1 or 0, and anything else
    // as empty text.
    if (m_formatter)
        if (auto text = m_formatter->stringForObjectValue(m_objectValue))
            return *text;
    if (auto* text = m_objectValue.stringValue())
        return *text;
    if (auto integer = m_objectValue.integerValue(); integer && m_objectValue.isInteger())
        return std::to_string(*integer);
    if (auto real = m_objectValue.realValue(); real && m_objectValue.isReal())
        return numberText(*real);
    if (auto flag = m_objectValue.boolValue(); flag && m_objectValue.isBool())
        return *flag ? "1" : "0";
    return {};
}

void Cell::setStringValue(const std::string& text)
{
    if (m_formatter) {
        // A formatter that rejects the text leaves it stored as a plain string.
        if (auto value = m_formatter->objectValueForString(text)) {
            setObjectValue(*value);
            return;
        }
    }
    setObjectValue(Value(text));
}

double Cell::doubleValue() const
{
    if (m_objectValue.isInteger())
        return double(*m_objectValue.integerValue());
    if (m_objectValue.isReal())
        return *m_objectValue.realValue();
    if (m_objectValue.isBool())
        return *m_objectValue.boolValue() ? 1 : 0;
    // Anything not numeric is parsed from stringValue, so a formatter's text is read for its
    // leading number.
    return leadingNumber(stringValue());
}

std::int64_t Cell::integerValue() const
{
    if (m_objectValue.isInteger())
        return *m_objectValue.integerValue();
    // Non-integers are truncated toward zero: 3.9 gives 3, and -3.9 gives -3.
    double value = doubleValue();
    // Out-of-range values clamp instead of overflowing.
    if (value >= double(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (value <= double(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

void Cell::setState(ControlStateValue state)
{
    if (state == ControlStateValue::mixed && !m_allowsMixedState)
        state = ControlStateValue::on;
    m_state = state;
}

ControlStateValue Cell::nextState() const
{
    // With mixed allowed: on goes to off, off to mixed, and mixed or any other value to on.
    // Without it: off goes to on and everything else to off.
    if (m_allowsMixedState) {
        if (m_state == ControlStateValue::on)
            return ControlStateValue::off;
        if (m_state == ControlStateValue::off)
            return ControlStateValue::mixed;
        return ControlStateValue::on;
    }
    return m_state == ControlStateValue::off ? ControlStateValue::on : ControlStateValue::off;
}

void Cell::setEditable(bool editable)
{
    m_editable = editable;
}

std::shared_ptr<Font> Cell::font() const
{
    return m_font ? m_font : Font::systemFontOfSize(Font::systemFontSizeForControlSize(m_controlSize));
}

Rect Cell::drawingRectForBounds(const Rect& bounds) const
{
    // Bezel or border takes 2 points per side; cellSize adds 4 in total for the same reason.
    double inset = (m_bezeled || m_bordered) ? 2 : 0;
    return bounds.insetBy(inset, inset);
}

Rect Cell::titleRectForBounds(const Rect& bounds) const
{
    return drawingRectForBounds(bounds);
}

Size Cell::cellSize() const
{
    auto size = sizeWithAttributes(stringValue(), titleAttributes());
    double inset = (m_bezeled || m_bordered) ? 4 : 0;
    // Text measuring 50.3x14.2 gives 55x19 in a bordered cell.
    return { std::ceil(size.width) + inset, std::ceil(size.height) + inset };
}

TextAttributes Cell::titleAttributes() const
{
    TextAttributes attributes;
    attributes.font = font();
    // A nullopt colour from either hook falls back to the control text colour.
    attributes.foregroundColor = m_enabled ? textColor() : disabledTextColor();
    if (!attributes.foregroundColor)
        attributes.foregroundColor = Color::controlTextColor();
    attributes.alignment = m_alignment;
    // Single-line mode draws a wrapping mode as clipping without changing the stored mode.
    attributes.lineBreakMode = m_singleLine && wraps() ? LineBreakMode::byClipping : m_lineBreakMode;
    return attributes;
}

void Cell::drawWithFrame(const Rect& cellFrame, View& controlView)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    if (m_bezeled || m_bordered) {
        // Bezeled takes precedence over bordered for the colour. The half-point inset puts a
        // one-point stroke, centred on the path, inside the frame.
        context->setStrokeColor(m_bezeled ? Color::grayColor() : Color::controlTextColor());
        qt::StrokeStyle style;
        context->strokePath(Path::rect(cellFrame.insetBy(0.5, 0.5)), style);
    }
    drawInteriorWithFrame(cellFrame, controlView);
}

void Cell::drawInteriorWithFrame(const Rect& cellFrame, View&)
{
    auto rect = titleRectForBounds(cellFrame);
    // Image and text share one rectangle; the image is drawn first, so the text lies over it.
    if (m_image)
        m_image->drawInRect(rect);
    auto text = stringValue();
    if (!text.empty())
        drawInRect(text, rect, titleAttributes());
}

} // namespace platform
