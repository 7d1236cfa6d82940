#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/ControlStateValue.hpp"
#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Coder;
class Image;
class View;

// Turns values into text and back, for text fields that show numbers, dates and the like.
class Formatter {
public:
    virtual ~Formatter() = default;
    // The text shown for a value; nothing when the value has the wrong kind.
    virtual std::optional<std::string> stringForObjectValue(const Value& value) const = 0;
    // The value a text stands for; nothing when the text is not acceptable.
    virtual std::optional<Value> objectValueForString(const std::string& text) const = 0;
    // Whether a text being typed may stand in the field; an edit that leaves a refused text is
    // undone at once. Everything is accepted unless a formatter says otherwise.
    virtual bool isPartialStringValid(const std::string& /*partial*/) const { return true; }
};

// What a control shows and keeps: its value, state and look. A control owns one cell and asks it
// to draw; subclasses of cells override the geometry and the interior drawing. Main thread only.
class Cell {
public:
    Cell();
    virtual ~Cell();
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // Reads the cell's properties from an interface file's object.
    virtual void decode(const Coder& coder);

    // The view the cell draws in (its control), held weakly.
    std::shared_ptr<View> controlView() const { return m_controlView.lock(); }
    void setControlView(const std::shared_ptr<View>& view) { m_controlView = view; }

    // Value. The object value is the stored value; the typed getters read it: text gives its leading
    // number, numbers give their text. A formatter, when set, makes the text.
    const Value& objectValue() const { return m_objectValue; }
    virtual void setObjectValue(Value value);
    virtual std::string stringValue() const;
    virtual void setStringValue(const std::string& text);
    double doubleValue() const;
    void setDoubleValue(double value) { setObjectValue(Value(value)); }
    float floatValue() const { return float(doubleValue()); }
    void setFloatValue(float value) { setDoubleValue(value); }
    std::int64_t integerValue() const;
    void setIntegerValue(std::int64_t value) { setObjectValue(Value(static_cast<long long>(value))); }
    int intValue() const { return int(integerValue()); }
    void setIntValue(int value) { setIntegerValue(value); }
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    const std::shared_ptr<Formatter>& formatter() const { return m_formatter; }
    void setFormatter(std::shared_ptr<Formatter> formatter) { m_formatter = std::move(formatter); }

    // State.
    ControlStateValue state() const { return m_state; }
    // Mixed is kept only when the cell allows it (otherwise it becomes on); other numbers are kept.
    virtual void setState(ControlStateValue state);
    bool allowsMixedState() const { return m_allowsMixedState; }
    void setAllowsMixedState(bool allows) { m_allowsMixedState = allows; }
    // The state after a click: off and on alternate; with mixed allowed the order is on, off, mixed.
    ControlStateValue nextState() const;
    void setNextState() { setState(nextState()); }

    // Behaviour.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted) { m_highlighted = highlighted; }
    bool isEditable() const { return m_editable; }
    // An editable cell is selectable too.
    void setEditable(bool editable);
    bool isSelectable() const { return m_selectable || m_editable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

    // Look.
    std::shared_ptr<Font> font() const;
    void setFont(std::shared_ptr<Font> font) { m_font = std::move(font); }
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size) { m_controlSize = size; }
    bool isBordered() const { return m_bordered; }
    void setBordered(bool bordered) { m_bordered = bordered; }
    bool isBezeled() const { return m_bezeled; }
    void setBezeled(bool bezeled) { m_bezeled = bezeled; }
    bool wraps() const
    {
        return m_lineBreakMode == LineBreakMode::byWordWrapping || m_lineBreakMode == LineBreakMode::byCharWrapping;
    }
    // Wrapping breaks at words; not wrapping clips.
    void setWraps(bool wraps) { m_lineBreakMode = wraps ? LineBreakMode::byWordWrapping : LineBreakMode::byClipping; }
    bool truncatesLastVisibleLine() const { return m_truncatesLastVisibleLine; }
    void setTruncatesLastVisibleLine(bool truncates) { m_truncatesLastVisibleLine = truncates; }
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode) { m_lineBreakMode = mode; }
    bool usesSingleLineMode() const { return m_singleLine; }
    void setUsesSingleLineMode(bool singleLine) { m_singleLine = singleLine; }
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }

    // Geometry inside the control's bounds.
    virtual Rect drawingRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForBounds(const Rect& bounds) const;
    // The size that shows the whole content.
    virtual Size cellSize() const;

    // Drawing into the current graphics context: the frame (border, bezel), then the interior.
    virtual void drawWithFrame(const Rect& cellFrame, View& controlView);
    virtual void drawInteriorWithFrame(const Rect& cellFrame, View& controlView);

    // The attributes the title is drawn with.
    TextAttributes titleAttributes() const;
    virtual std::optional<Color> textColor() const { return std::nullopt; }
    // The title's colour while disabled. A control that dims itself as a whole draws its text in the
    // enabled colour instead, so that it is dimmed once.
    virtual std::optional<Color> disabledTextColor() const { return Color::disabledControlTextColor(); }

private:
    std::weak_ptr<View> m_controlView;
    Value m_objectValue;
    double m_minValue = 0;
    double m_maxValue = 0;
    std::shared_ptr<Formatter> m_formatter;
    ControlStateValue m_state = ControlStateValue::off;
    bool m_allowsMixedState = false;
    bool m_enabled = true;
    bool m_highlighted = false;
    bool m_editable = false;
    bool m_selectable = false;
    bool m_continuous = false;
    std::shared_ptr<Font> m_font;
    TextAlignment m_alignment = TextAlignment::natural;
    ControlSize m_controlSize = ControlSize::regular;
    bool m_bordered = false;
    bool m_bezeled = false;
    bool m_truncatesLastVisibleLine = false;
    LineBreakMode m_lineBreakMode = LineBreakMode::byWordWrapping;
    bool m_singleLine = false;
    std::shared_ptr<Image> m_image;
};

} // namespace platform
