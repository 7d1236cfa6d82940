#pragma once

#include "Platform/AppKit/Control.hpp"

#include <optional>

namespace platform {

class GraphicsContext;

// How a button behaves on a click, with the platform's raw values. The kinds that keep a state
// (push on push off, toggle, switch, radio, on-off) change it on every click; the others are
// momentary.
enum class ButtonType {
    momentaryPushIn = 0,
    pushOnPushOff = 1,
    toggle = 2,
    switch_ = 3,
    radio = 4,
    momentaryChange = 5,
    onOff = 6,
    momentaryLight = 7,
    accelerator = 8,
    multiLevelAccelerator = 9,
};
constexpr int rawValue(ButtonType type)
{
    return int(type);
}
std::optional<ButtonType> buttonTypeFromRawValue(long raw);
// Whether a click changes the state of a button of this type.
bool keepsState(ButtonType type);

// The bezel a bordered button draws, with the platform's raw values.
enum class BezelStyle {
    rounded = 1,
    regularSquare = 2,
    disclosure = 5,
    shadowlessSquare = 6,
    circular = 7,
    texturedSquare = 8,
    helpButton = 9,
    smallSquare = 10,
    texturedRounded = 11,
    roundRect = 12,
    recessed = 13,
    roundedDisclosure = 14,
    inline_ = 15,
};
std::optional<BezelStyle> bezelStyleFromRawValue(long raw);

// Where a button's image goes relative to its title.
enum class ImagePosition {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8,
};

// How an image fits its rectangle.
enum class ImageScaling {
    scaleProportionallyDown = 0,
    scaleAxesIndependently = 1,
    scaleNone = 2,
    scaleProportionallyUpOrDown = 3,
};

// A rectangle of `imageSize` placed in `rect` by scaling, centred.
Rect scaledImageRect(Size imageSize, const Rect& rect, ImageScaling scaling);

// The cell of a button: its kind, title, images and key equivalent.
class ButtonCell : public Cell {
public:
    ButtonCell();

    void decode(const Coder& coder) override;

    ButtonType buttonType() const { return m_buttonType; }
    void setButtonType(ButtonType type);
    BezelStyle bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(BezelStyle style) { m_bezelStyle = style; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& alternateTitle() const { return m_alternateTitle; }
    void setAlternateTitle(std::string title) { m_alternateTitle = std::move(title); }
    const std::shared_ptr<Image>& alternateImage() const { return m_alternateImage; }
    void setAlternateImage(std::shared_ptr<Image> image) { m_alternateImage = std::move(image); }
    ImagePosition imagePosition() const { return m_imagePosition; }
    void setImagePosition(ImagePosition position) { m_imagePosition = position; }
    ImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(ImageScaling scaling) { m_imageScaling = scaling; }
    // Key equivalent: the character (lower case, or "\r" for Return); empty for none.
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    ModifierFlags keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { m_keyEquivalentModifierMask = mask; }
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }

    // A button's text is its title, not its value.
    std::string stringValue() const override { return m_title; }
    void setStringValue(const std::string& text) override { m_title = text; }

    // The window's default button (Return clicks it): an enabled push button, drawn in the accent
    // colour with a white title.
    bool isDefaultButton() const;

    // The image and title shown now: the alternate ones while on (kinds that keep a state) or
    // pressed (momentary change).
    std::shared_ptr<Image> shownImage() const;
    std::string shownTitle() const;

    Size cellSize() const override;
    void drawWithFrame(const Rect& cellFrame, View& controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View& controlView) override;

private:
    bool showsAlternate() const;
    // The white mark inside a check box's or radio button's filled box: a tick when on, a dot for a
    // radio button, a dash when mixed.
    void drawMark(GraphicsContext& context, const Rect& box, bool flipped) const;

    ButtonType m_buttonType = ButtonType::momentaryPushIn;
    BezelStyle m_bezelStyle = BezelStyle::rounded;
    std::string m_title = "Button";
    std::string m_alternateTitle;
    std::shared_ptr<Image> m_alternateImage;
    ImagePosition m_imagePosition = ImagePosition::noImage;
    ImageScaling m_imageScaling = ImageScaling::scaleProportionallyDown;
    std::string m_keyEquivalent;
    ModifierFlags m_keyEquivalentModifierMask;
    bool m_transparent = false;
};

// A push button, check box, radio button or image button. Its mouse-down tracks until mouse-up; a
// click inside changes the state by type and sends the action.
class Button : public Control {
public:
    Button();
    explicit Button(const Rect& frame);
    explicit Button(const Coder& coder);

    std::string className() const override { return "Button"; }

    ButtonCell& buttonCell() const;

    ButtonType buttonType() const { return buttonCell().buttonType(); }
    void setButtonType(ButtonType type);
    BezelStyle bezelStyle() const { return buttonCell().bezelStyle(); }
    void setBezelStyle(BezelStyle style);
    bool isBordered() const { return buttonCell().isBordered(); }
    void setBordered(bool bordered);
    const std::string& title() const { return buttonCell().title(); }
    void setTitle(std::string title);
    const std::string& alternateTitle() const { return buttonCell().alternateTitle(); }
    void setAlternateTitle(std::string title);
    const std::shared_ptr<Image>& image() const { return buttonCell().image(); }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& alternateImage() const { return buttonCell().alternateImage(); }
    void setAlternateImage(std::shared_ptr<Image> image);
    ImagePosition imagePosition() const { return buttonCell().imagePosition(); }
    void setImagePosition(ImagePosition position);
    ImageScaling imageScaling() const { return buttonCell().imageScaling(); }
    void setImageScaling(ImageScaling scaling);
    const std::string& keyEquivalent() const { return buttonCell().keyEquivalent(); }
    void setKeyEquivalent(std::string key) { buttonCell().setKeyEquivalent(std::move(key)); }
    ModifierFlags keyEquivalentModifierMask() const { return buttonCell().keyEquivalentModifierMask(); }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { buttonCell().setKeyEquivalentModifierMask(mask); }
    bool allowsMixedState() const { return buttonCell().allowsMixedState(); }
    void setAllowsMixedState(bool allows) { buttonCell().setAllowsMixedState(allows); }

    // The state change of a click: the next state for the kinds that keep one, on for radio buttons.
    void clickDidFinish() override;
    // A key-down whose characters and modifier keys match the key equivalent clicks the button. A
    // button without a key equivalent matches nothing.
    bool performKeyEquivalent(const Event& event) override;
    bool acceptsFirstResponder() const override { return false; }
    // Tab reaches an enabled button and Space clicks it; a click leaves the keyboard where it was.
    bool acceptsKeyboardFocus() const override { return isEnabled() || acceptsFirstResponder(); }
    bool performKeyboardClick() override;
    bool tracksMouse() const override { return true; }

protected:
    // For subclasses that draw with a cell of their own.
    Button(const Rect& frame, std::shared_ptr<ButtonCell> cell);
    Button(const Coder& coder, std::shared_ptr<ButtonCell> cell);
};

} // namespace platform
