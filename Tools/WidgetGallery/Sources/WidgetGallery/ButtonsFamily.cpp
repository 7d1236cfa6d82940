// The buttons family: the library's layer-drawn buttons, the kit's state button and the platform's
// own buttons, each enabled, disabled, on and off.
#include "WidgetGallery/Families.hpp"

#include "VURIV/Buttons/GradientButton/Checkbox.hpp"
#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Buttons/GradientButton/GradientButtonGridView.hpp"
#include "VURIV/Buttons/GradientButton/HyperlinkButton.hpp"
#include "VURIV/Buttons/GradientButton/ResettableSelectorButton.hpp"
#include "VURIV/Buttons/HudWindowCloseButton.hpp"
#include "VURIV/Buttons/ImageButton.hpp"
#include "VURIV/Buttons/ImageGradientButton.hpp"
#include "VURIV/Buttons/OptionKeyPassThruButton.hpp"
#include "VURIV/Buttons/PanelButton.hpp"

#include "MUVIcon/Transport.hpp"
#include "MUVIcon/Zuvavu.hpp"
#include "Platform/AppKit/Button.hpp"
#include "QRVKUI/Buttons/LayerStateButton.hpp"

using namespace platform;
using namespace VURIV;

namespace WidgetGallery {

// Fills the buttons window row by row. Each widget that should report is passed to record under
// the same name it was added with, so the test lookup and the log line agree. The single disabled
// widgets (gradientDisabled, checkboxDisabled, imageButtonDisabled, platformDisabled) are only
// added, so the sheet never sets their target. The disabled variants made in the loops further
// down are recorded.
void buildButtons(Sheet& sheet)
{
    sheet.newRow("Gradient buttons");
    auto push = sheet.add("gradient", std::make_shared<GradientButton>("Push"), "push");
    // Sizing after add is fine: layOut reads each frame only when it runs, after this function
    // returns.
    push->setFrameSize({ 90, 26 });
    sheet.record("gradient", push);
    auto toggleOn
        = sheet.add("gradientOn", std::make_shared<GradientButton>("Toggle", ButtonType::toggle), "toggle on");
    toggleOn->setFrameSize({ 90, 26 });
    toggleOn->setState(ControlStateValue::on);
    sheet.record("gradientOn", toggleOn);
    auto toggleOff
        = sheet.add("gradientOff", std::make_shared<GradientButton>("Toggle", ButtonType::toggle), "toggle off");
    toggleOff->setFrameSize({ 90, 26 });
    sheet.record("gradientOff", toggleOff);
    auto pushOff = sheet.add("gradientDisabled", std::make_shared<GradientButton>("Disabled"), "disabled");
    pushOff->setFrameSize({ 90, 26 });
    pushOff->setEnabled(false);
    // The 90 by 26 size goes to the constructor here, so no setFrameSize call follows. The image
    // states are given with a 16 by 16 size.
    auto withImage = sheet.add("gradientImage",
        std::make_shared<GradientButton>("Play", ButtonType::momentaryChange, Size { 90, 26 },
            MUVUtils::ButtonImageState(MUVIcon::Transport::play(), MUVIcon::Transport::playDown()), Size { 16, 16 }),
        "with image");
    sheet.record("gradientImage", withImage);
    // Its frame comes from the rectangle passed to make, not from a later setFrameSize.
    auto resettable = sheet.add("resettable", ResettableSelectorButton::make({ 0, 0, 120, 26 }), "resettable selector");
    resettable->setTitle("All sounds");
    // What a program does with it: a selection in force shows the reset button, which clears it.
    std::weak_ptr<ResettableSelectorButton> weakResettable = resettable;
    // onAction takes the place of record here, so the closure writes the log line itself, as
    // "resettable" followed by the raw state. Calling record as well would replace this target,
    // since both set the control's target and action.
    sheet.onAction(resettable, [weakResettable, &log = sheet.log()] {
        if (auto button = weakResettable.lock()) {
            // The reset button shows exactly while the selector is on, and hides again when it is
            // turned off.
            button->setShowResetButton(button->state() == ControlStateValue::on);
            log.note("resettable " + std::to_string(button->state().rawValue));
        }
    });
    // The inner reset button is registered by name for the tests only; it is not placed and has no
    // caption.
    sheet.name("resettableReset", resettable->resetButton());
    sheet.onAction(resettable->resetButton(), [weakResettable, &log = sheet.log()] {
        if (auto button = weakResettable.lock()) {
            // The reset turns the selector off and hides itself, keeping both in the same state as
            // a click that turns it off.
            button->setState(ControlStateValue::off);
            button->setShowResetButton(false);
            log.note("resettable reset");
        }
    });

    sheet.newRow("Check boxes and links");
    auto checkOn = sheet.add("checkboxOn", std::make_shared<Checkbox>("On"), "on");
    checkOn->setState(ControlStateValue::on);
    sheet.record("checkboxOn", checkOn);
    auto checkOff = sheet.add("checkboxOff", std::make_shared<Checkbox>("Off"), "off");
    sheet.record("checkboxOff", checkOff);
    auto checkDisabled = sheet.add("checkboxDisabled", std::make_shared<Checkbox>("Disabled"), "disabled");
    checkDisabled->setState(ControlStateValue::on);
    checkDisabled->setEnabled(false);
    auto link = std::make_shared<HyperlinkButton>("muvola.com");
    link->setFrameSize({ 110, 20 });
    sheet.add("hyperlink", link, "hyperlink");
    sheet.record("hyperlink", link);

    sheet.newRow("Grid");
    auto grid = sheet.add("grid", std::make_shared<GradientButtonGridView>(Rect(0, 0, 300, 88)), "button grid");
    for (const char* title : { "Bars", "Beats", "Frames", "Seconds" })
        grid->add(grid->createButton(title, std::nullopt, { 0, 0 }, GradientButton::InteriorAlignment::center));
    // relayout is called once, after all four buttons are in.
    grid->relayout();
    // The grid reports through its own handler rather than through record, as "grid <title>", for
    // example "grid Beats". The log reference stays valid because the ActionLog belongs to the
    // GalleryWindow and outlives the sheet.
    grid->setEventHandler([&log = sheet.log()](GradientButton& button) { log.note("grid " + button.title()); });

    sheet.newRow("Image buttons");
    auto imageOff = sheet.add("imageButton", std::make_shared<ImageButton>(Rect(0, 0, 28, 28)), "off");
    imageOff->setImage(MUVIcon::Zuvavu::lock());
    imageOff->setAlternateImage(MUVIcon::Zuvavu::lockActive());
    // As a toggle, the button shows the alternate image while it is on, so the off and on pair
    // differ only in state.
    imageOff->setButtonType(ButtonType::toggle);
    sheet.record("imageButton", imageOff);
    auto imageOn = sheet.add("imageButtonOn", std::make_shared<ImageButton>(Rect(0, 0, 28, 28)), "on");
    imageOn->setImage(MUVIcon::Zuvavu::lock());
    imageOn->setAlternateImage(MUVIcon::Zuvavu::lockActive());
    imageOn->setButtonType(ButtonType::toggle);
    imageOn->setState(ControlStateValue::on);
    sheet.record("imageButtonOn", imageOn);
    auto imageDisabled
        = sheet.add("imageButtonDisabled", std::make_shared<ImageButton>(Rect(0, 0, 28, 28)), "disabled");
    imageDisabled->setImage(MUVIcon::Zuvavu::replace());
    imageDisabled->setEnabled(false);
    auto disclosure
        = sheet.add("imageButtonDisclosure", std::make_shared<ImageButton>(Rect(0, 0, 40, 28)), "disclosure");
    disclosure->setImage(MUVIcon::Zuvavu::reload());
    disclosure->setShowDisclosureIndicator(true);
    sheet.record("imageButtonDisclosure", disclosure);
    auto gradientImage
        = sheet.add("imageGradient", std::make_shared<ImageGradientButton>(Rect(0, 0, 28, 28)), "gradient image");
    gradientImage->setImage(MUVIcon::Transport::record());
    sheet.record("imageGradient", gradientImage);
    auto kitState = sheet.add("layerState",
        std::make_shared<QRVKUI::LayerStateButton>(
            ButtonType::toggle, MUVIcon::Transport::loop(), MUVIcon::Transport::loopDown(), Size { 28, 28 }),
        "kit state button");
    sheet.record("layerState", kitState);
    // Each name serves as widget name, caption and log name at once.
    for (auto [name, kind] :
        { std::pair { "panelClose", PanelButton::Kind::close }, std::pair { "panelReset", PanelButton::Kind::reset },
            std::pair { "panelSwitch", PanelButton::Kind::toggleSwitch },
            std::pair { "panelSearch", PanelButton::Kind::search } }) {
        // Built from the kind alone; the frame the button gets from its constructor is what layOut
        // uses.
        auto button = sheet.add(name, std::make_shared<PanelButton>(kind), name);
        sheet.record(name, button);
    }
    // At its own size, the glyph's: a larger frame would leave the glyph at its bottom.
    auto close = std::make_shared<HudWindowCloseButton>();
    sheet.add("hudClose", close, "HUD close");
    // Logs a fixed line instead of a value, because the action goes to the closure and not to the
    // recorder.
    sheet.onAction(close, [&log = sheet.log()] { log.note("hudClose close"); });
    // The close button inside the widget is named for the tests, next to the outer widget added as
    // "hudClose".
    sheet.name("hudCloseButton", close->button());

    sheet.newRow("Platform buttons");
    auto plain = sheet.add("platformPush", std::make_shared<Button>(Rect(0, 0, 90, 26)), "push");
    plain->setTitle("Push");
    plain->setBezelStyle(BezelStyle::rounded);
    sheet.record("platformPush", plain);
    auto defaultButton = sheet.add("platformDefault", std::make_shared<Button>(Rect(0, 0, 90, 26)), "default (Return)");
    defaultButton->setTitle("OK");
    // A key equivalent of "\r" makes the platform button answer Return, which the caption names.
    defaultButton->setKeyEquivalent("\r");
    sheet.record("platformDefault", defaultButton);
    auto plainOff = sheet.add("platformDisabled", std::make_shared<Button>(Rect(0, 0, 90, 26)), "disabled");
    plainOff->setTitle("Disabled");
    plainOff->setEnabled(false);
    auto option
        = sheet.add("optionKey", std::make_shared<OptionKeyPassThruButton>(Rect(0, 0, 110, 26)), "option-key button");
    option->setTitle("Option passes");
    sheet.record("optionKey", option);
    // Both passes are recorded, so the disabled image button is also routed to the log.
    for (auto [name, enabled] : { std::pair { "transport", true }, std::pair { "transportDisabled", false } }) {
        auto image
            = sheet.add(name, std::make_shared<Button>(Rect(0, 0, 30, 30)), enabled ? "image" : "image disabled");
        // With no border and an empty title, only the play image shows; it is scaled
        // proportionally to fit the 30 by 30 frame.
        image->setBordered(false);
        image->setTitle("");
        image->setImage(MUVIcon::Transport::play());
        image->setAlternateImage(MUVIcon::Transport::playDown());
        image->setImageScaling(ImageScaling::scaleProportionallyUpOrDown);
        image->setEnabled(enabled);
        sheet.record(name, image);
    }
    // Every switch and radio button is set on, the disabled ones too, so the disabled look is
    // shown in its on state. The title tells the enabled and disabled ones apart.
    for (auto [name, type, enabled] : { std::tuple { "switchOn", ButtonType::switch_, true },
             std::tuple { "switchDisabled", ButtonType::switch_, false },
             std::tuple { "radioOn", ButtonType::radio, true },
             std::tuple { "radioDisabled", ButtonType::radio, false } }) {
        auto box = sheet.add(name, std::make_shared<Button>(Rect(0, 0, 100, 18)), name);
        box->setButtonType(type);
        box->setTitle(enabled ? "Enabled" : "Disabled");
        box->setState(ControlStateValue::on);
        box->setEnabled(enabled);
        sheet.record(name, box);
    }
}

} // namespace WidgetGallery
