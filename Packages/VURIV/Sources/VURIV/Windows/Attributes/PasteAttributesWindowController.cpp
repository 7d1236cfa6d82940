/*
 * Builds and runs the paste-attributes dialog. show() sets the title, rebuilds the list from the
 * attributes and opens the window as a sheet or as a free window. buildList() lays out heading
 * buttons and check boxes in the flipped document view, leaving out whatever m_ignoredKeys hides.
 * The headings, select-all and Command-A only change tick states, and the ticks live only in the
 * check boxes. close(), or the end of the sheet, reads the ticked boxes back as the selection
 * handed to the completion. The window must be loaded before show() does anything.
 */
#include "VURIV/Windows/Attributes/PasteAttributesWindowController.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/InterfaceClasses.hpp"
#include "VURIV/WidgetBundle.hpp"
#include "VURIV/Windows/Attributes/AttributeTitles.hpp"
#include "VURIV/Windows/Attributes/KeyValueButton.hpp"

#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ScrollView.hpp"
#include "Platform/AppKit/Scroller.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;

// Built once, on the first call. An element whose list is empty loses its heading and every check
// box, while region and metadata keep their heading and lose only the listed keys. Element names
// match exactly here, but the listed keys match by canonical equivalence in createKeyValueButton.
const PasteAttributesWindowController::IgnoredKeys& PasteAttributesWindowController::defaultIgnoredKeys()
{
    static const IgnoredKeys keys {
        { "region",
            { "baseColor", "editEndTime", "editStartTime", "filename", "instanceId", "marker", "name", "time",
                "trackIndex", "virtualDuration", "groupId", "trackId", "inEditor", "inStacksEditor", "freeze",
                "selected" } },
        { "marker", {} },
        { "metadata",
            { "durationType", "duration", "freezeData", "path", "dirty", "originalFileName", "arranger", "sampleRate",
                "channels" } },
        { "divisions", {} },
        { "chunk", {} },
        { "lock_duration", {} },
        { "rendered", {} },
    };
    return keys;
}

std::shared_ptr<PasteAttributesWindowController> PasteAttributesWindowController::make()
{
    registerClasses(); // the interface file names the kit's classes
    return ModuleWindowController::make<PasteAttributesWindowController>();
}

// The document view is made here rather than in windowDidLoad, so keyValueButtons and
// handleSelectAll can read its subviews even before the window loads. windowDidLoad only installs
// it in the scroll view.
PasteAttributesWindowController::PasteAttributesWindowController()
    : DarkWindowController("PasteAttributesWindowController", widgetBundle(), darkModeGray())
    , m_flippedDocumentView(std::make_shared<QRVKUI::FlippedView>())
    , m_ignoredKeys(defaultIgnoredKeys())
{
}

// The decoder route builds the same document view and ignore table as the default constructor and
// passes the coder only to the base.
PasteAttributesWindowController::PasteAttributesWindowController(const Coder& coder)
    : DarkWindowController(coder)
    , m_flippedDocumentView(std::make_shared<QRVKUI::FlippedView>())
    , m_ignoredKeys(defaultIgnoredKeys())
{
}

// The title is stored even when the info field outlet is not connected; only a connected field
// shows it.
void PasteAttributesWindowController::setTitle(std::string title)
{
    m_title = std::move(title);
    if (m_infoField)
        m_infoField->setStringValue(m_title);
}

void PasteAttributesWindowController::windowDidLoad()
{
    DarkWindowController::windowDidLoad();
    // Floating keeps the dialog above normal windows. Clearing only the full-screen bit leaves the
    // rest of the loaded style mask as it was.
    auto shown = window();
    shown->setLevel(WindowLevel::floating);
    auto mask = shown->styleMask();
    mask.rawValue &= ~StyleMask::fullScreen;
    shown->setStyleMask(mask);
    if (m_scrollView)
        m_scrollView->setDocumentView(m_flippedDocumentView);
    if (m_keyHandlerView) {
        // The controller itself receives the key-downs through processKeyboardKeyDown; the cast
        // succeeds because this class is a KeyHandlerViewDelegate. Focus is taken in show() and
        // given back in close().
        m_keyHandlerView->setKeyHandler(std::dynamic_pointer_cast<KeyHandlerViewDelegate>(shared_from_this()));
        m_keyHandlerView->setShowsFocus(false);
    }
    if (m_okButton)
        m_okButton->setIsEmphasized(true);
}

void PasteAttributesWindowController::show(const std::string& title, const std::vector<Attribute>& data,
    const std::shared_ptr<Window>& parentWindow, CompletionHandler completionHandler)
{
    // Without a loaded window nothing is built or shown, and the completion is never called.
    if (!isWindowLoaded()) {
        QRVKUtils::Log::debug("No window");
        return;
    }
    if (m_keyHandlerView)
        m_keyHandlerView->setFocused(true);
    setTitle(title);
    buildList(data);
    if (parentWindow) {
        // The sheet's callback holds only a weak pointer, so it does not keep the controller
        // alive. If the controller is gone when the sheet ends, the completion is skipped. The
        // selection is read when the sheet ends, not when it begins.
        std::weak_ptr<PasteAttributesWindowController> weakSelf
            = std::static_pointer_cast<PasteAttributesWindowController>(shared_from_this());
        parentWindow->beginSheet(window(), [weakSelf, completionHandler](ModalResponse response) {
            auto self = weakSelf.lock();
            if (self && completionHandler)
                completionHandler(response, self->selectedData());
        });
        return;
    }
    // A free window has no end callback, so close() calls this wrapper with the code and the ticks
    // each time the dialog closes, for as long as it stays set.
    m_eventHandler = [completionHandler](ModalResponse response, std::optional<std::vector<Attribute>> selection) {
        if (completionHandler)
            completionHandler(response, std::move(selection));
    };
    window()->center();
    window()->makeKeyAndOrderFront();
}

// Headings are GradientButtons but not KeyValueButtons, so they drop out here. The order is the
// subview order, which buildList makes top to bottom.
std::vector<std::shared_ptr<KeyValueButton>> PasteAttributesWindowController::keyValueButtons() const
{
    std::vector<std::shared_ptr<KeyValueButton>> out;
    for (const auto& subview : m_flippedDocumentView->subviews())
        if (auto button = std::dynamic_pointer_cast<KeyValueButton>(subview))
            out.push_back(std::move(button));
    return out;
}

// A box counts only when it is ticked and holds an attribute; mixed and unticked boxes are left
// out.
std::vector<Attribute> PasteAttributesWindowController::selectedData() const
{
    std::vector<Attribute> out;
    for (const auto& button : keyValueButtons())
        if (button->state() == ControlStateValue::on && button->data())
            out.push_back(*button->data());
    return out;
}

void PasteAttributesWindowController::buildList(const std::vector<Attribute>& data)
{
    // Without a loaded window or a scroll view, both the list and m_data stay as they were.
    if (!isWindowLoaded() || !m_scrollView)
        return;

    // Earlier choices carry over by key when the new list has the same keys.
    const auto sortedKeys = [](const std::vector<Attribute>& list) {
        std::vector<std::string> keys;
        for (const auto& attribute : list)
            keys.push_back(canonicallyComposed(attribute.key));
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    std::vector<std::pair<std::string, bool>> previousChoices;
    // The keys are compared as sorted, canonically composed lists, so the same keys in another
    // order count as the same list. For example, old keys name, gain and new keys gain, name both
    // give [gain, name] and keep their ticks. Adding pan gives a different list, and every box
    // starts at its default.
    if (m_data && sortedKeys(*m_data) == sortedKeys(data)) {
        for (const auto& button : keyValueButtons())
            if (button->data())
                previousChoices.emplace_back(button->data()->key, button->state() == ControlStateValue::on);
    }

    // Removing a view changes the subview list, so the loop walks a copy.
    const auto subviews = m_flippedDocumentView->subviews();
    for (const auto& subview : subviews)
        subview->removeFromSuperview();
    // The document view first takes the scroll view's size, so the heading and box widths made
    // from it fit the visible area. Its height is set to the laid-out total afterwards.
    m_flippedDocumentView->setFrameSize(m_scrollView->frame().size);

    // y is the next free top edge in the flipped view, and a heading takes 3 points above and
    // below it. With a 20-point heading, the first heading sits at 3, its first box at 26, and the
    // next row at 45 after a 19-point box.
    double y = 0;
    std::optional<std::string> headingName;
    int headingCount = 0;
    for (const auto& attribute : data) {
        // A new heading starts whenever the element name differs from the last heading's, so the
        // same name after a different one gets a second heading with a new tag. When no heading
        // can be made, the count and name stay put. The following boxes then take the previous
        // heading's tag, or 0 before any heading.
        if (!headingName || !canonicallyEquivalent(*headingName, attribute.name)) {
            if (auto heading = createHeadingButton(attribute.name)) {
                // Tags count from 1, so a positive tag marks a heading for handleSelectAll and
                // handleHeadingButton.
                heading->setTag(++headingCount);
                y += 3;
                heading->setFrameOrigin({ heading->frame().origin.x, y });
                m_flippedDocumentView->addSubview(heading);
                y += heading->frame().size.height + 3;
                headingName = attribute.name;
            }
        }
        if (auto box = createKeyValueButton(attribute, headingCount)) {
            box->setFrameOrigin({ 8, y });
            m_flippedDocumentView->addSubview(box);
            // The first remembered key that is canonically equivalent to this one decides the
            // tick. It overrides the default set in createKeyValueButton, including the unticked
            // Title.
            const auto previous = std::find_if(previousChoices.begin(), previousChoices.end(),
                [&](const auto& choice) { return canonicallyEquivalent(choice.first, attribute.key); });
            if (previous != previousChoices.end())
                box->setState(previous->second ? ControlStateValue::on : ControlStateValue::off);
            y += box->frame().size.height;
        }
    }
    m_flippedDocumentView->setFrameSize({ m_flippedDocumentView->frame().size.width, y });

    // The scroller shows exactly when the list is taller than the visible area.
    if (const auto& scroller = m_scrollView->verticalScroller())
        scroller->setHidden(y <= m_scrollView->contentSize().height);

    // Stored only after a full build, for the next call's key comparison.
    m_data = data;
}

std::shared_ptr<GradientButton> PasteAttributesWindowController::createHeadingButton(const std::string& name)
{
    // An element is skipped here only when its ignore list is empty; a partial list still gets its
    // heading.
    if (auto ignored = m_ignoredKeys.find(name); ignored != m_ignoredKeys.end() && ignored->second.empty())
        return nullptr;
    std::optional<std::string> text;
    // Dashed names always yield a title. Other names yield none when the camel-case rule leaves no
    // text, and then no heading is made.
    if (name.find('-') != std::string::npos)
        text = titleFromDashes(name);
    else
        text = titleFromCamelCase(name);
    if (!text)
        return nullptr;
    // The heading is inset 4 points and is 10 points narrower than the document view; buildList
    // sets its vertical origin.
    auto button = std::make_shared<GradientButton>(Rect { 4, 0, m_flippedDocumentView->frame().size.width - 10, 20 });
    button->setTitle(*text);
    button->setButtonType(ButtonType::toggle);
    button->setState(ControlStateValue::on);
    button->setInteriorAlignment(GradientButton::InteriorAlignment::center);
    // Clicks reach handleHeadingButton through performAction, which matches this selector.
    button->setTarget(std::static_pointer_cast<Responder>(shared_from_this()));
    button->setAction("handleHeadingButton:");
    return button;
}

std::shared_ptr<KeyValueButton> PasteAttributesWindowController::createKeyValueButton(
    const Attribute& attribute, int headingTag)
{
    // The element's ignore entry hides the box when its list is empty or names a key canonically
    // equivalent to this one.
    if (auto ignored = m_ignoredKeys.find(attribute.name); ignored != m_ignoredKeys.end()) {
        const auto& keys = ignored->second;
        if (keys.empty() || std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
                return canonicallyEquivalent(key, attribute.key);
            }))
            return nullptr;
    }
    auto label = titleFromCamelCase(attribute.key);
    if (!label)
        return nullptr;
    if (*label == "Type String")
        label = "Type";
    else if (*label == "External Bpm Override")
        label = "BPM";
    auto button = std::make_shared<KeyValueButton>(Rect { 0, 0, m_flippedDocumentView->frame().size.width, 19 });
    button->setTitle(*label);
    button->setHeadingTag(headingTag);
    // Every box starts ticked through KeyValueButton's setup, except one labelled Title, which
    // starts unticked unless buildList carries an earlier choice over.
    if (*label == "Title")
        button->setState(ControlStateValue::off);
    button->setData(attribute);
    return button;
}

void PasteAttributesWindowController::handleOK(const std::shared_ptr<ActionSender>&)
{
    close(ModalResponse::OK);
}

void PasteAttributesWindowController::handleCancel(const std::shared_ptr<ActionSender>&)
{
    close(ModalResponse::cancel);
}

void PasteAttributesWindowController::handleSelectAll(const std::shared_ptr<ActionSender>&)
{
    // Headings join only if every positively tagged subview is a GradientButton; otherwise only
    // the check boxes are counted and changed.
    std::vector<std::shared_ptr<GradientButton>> buttons;
    bool headingsAreButtons = true;
    for (const auto& subview : m_flippedDocumentView->subviews()) {
        if (subview->tag() <= 0)
            continue;
        if (auto heading = std::dynamic_pointer_cast<GradientButton>(subview))
            buttons.push_back(std::move(heading));
        else
            headingsAreButtons = false;
    }
    if (!headingsAreButtons)
        buttons.clear();
    for (auto& box : keyValueButtons())
        buttons.push_back(std::move(box));

    // States that are neither on nor off count for neither side. For example, 3 ticked and 5
    // unticked give all ticked, while 4 and 4 give all unticked.
    const auto on = std::count_if(
        buttons.begin(), buttons.end(), [](const auto& button) { return button->state() == ControlStateValue::on; });
    const auto off = std::count_if(
        buttons.begin(), buttons.end(), [](const auto& button) { return button->state() == ControlStateValue::off; });
    const auto state = on < off ? ControlStateValue::on : ControlStateValue::off;
    for (const auto& button : buttons)
        button->setState(state);
}

void PasteAttributesWindowController::handleHeadingButton(const std::shared_ptr<ActionSender>& sender)
{
    // The heading has already toggled when this runs, so its state is the new one.
    auto heading = senderAs<GradientButton>(sender);
    if (!heading)
        return;
    const auto state = heading->state();
    const auto boxes = keyValueButtons();
    QRVKUtils::Log::debug("headingTag", heading->tag());
    // Boxes without a heading tag never match, and a heading in a mixed state unticks its boxes.
    for (const auto& box : boxes)
        if (box->headingTag() == heading->tag())
            box->setState(state == ControlStateValue::on ? ControlStateValue::on : ControlStateValue::off);
}

void PasteAttributesWindowController::close(ModalResponse returnCode)
{
    // The base close runs first and answers any handler armed through DarkWindowController::show.
    // The selection is read afterwards from the boxes, which are still in the document view.
    DarkWindowController::close(returnCode);
    if (m_eventHandler)
        m_eventHandler(returnCode, selectedData());
    if (m_keyHandlerView)
        m_keyHandlerView->setFocused(false);
}

std::shared_ptr<platform::Event> PasteAttributesWindowController::processKeyboardKeyDown(
    const std::shared_ptr<platform::Event>& event)
{
    // A null event passes through untouched.
    if (!event)
        return event;
    // Return, Enter, Escape and the close shortcuts can close the dialog here through close(). The
    // answer itself is not used, and the event is still returned unless it was Command-A.
    processModalKeyDown(*event, true);
    const auto key = QRVKKeyboard::Keyboard::keyFromKeyCode(event->keyCode());
    const auto modifiers = QRVKKeyboard::KeyModifiers::fromEvent(*event);
    // Only Command alone counts, so Command-Shift-A is passed on. The sender is null because no
    // control sent the action.
    if (key == QRVKKeyboard::Keyboard::Key::a
        && modifiers == QRVKKeyboard::KeyModifiers { QRVKKeyboard::KeyModifier::command }) {
        handleSelectAll(nullptr);
        return nullptr;
    }
    return event;
}

bool PasteAttributesWindowController::setOutlet(const std::string& name, const OutletValue& value)
{
    // Built once. A name that is not in this table goes on to the base.
    static const OutletTable<PasteAttributesWindowController> outlets {
        { "keyHandlerView", &PasteAttributesWindowController::m_keyHandlerView },
        { "infoField", &PasteAttributesWindowController::m_infoField },
        { "okButton", &PasteAttributesWindowController::m_okButton },
        { "cancelButton", &PasteAttributesWindowController::m_cancelButton },
        { "scrollView", &PasteAttributesWindowController::m_scrollView },
    };
    return outlets.set(*this, name, value) || DarkWindowController::setOutlet(name, value);
}

bool PasteAttributesWindowController::respondsToAction(const std::string& selector) const
{
    // These four selectors must match the ones performAction handles; anything else goes to the
    // base.
    return selector == "handleOK:" || selector == "handleCancel:" || selector == "handleSelectAll:"
        || selector == "handleHeadingButton:" || DarkWindowController::respondsToAction(selector);
}

bool PasteAttributesWindowController::performAction(
    const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // Returns true for the four handled selectors and lets the base decide the rest.
    if (selector == "handleOK:")
        handleOK(sender);
    else if (selector == "handleCancel:")
        handleCancel(sender);
    else if (selector == "handleSelectAll:")
        handleSelectAll(sender);
    else if (selector == "handleHeadingButton:")
        handleHeadingButton(sender);
    else
        return DarkWindowController::performAction(selector, sender);
    return true;
}

} // namespace VURIV
