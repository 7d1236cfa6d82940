/*
 * Maps each panel button kind to one row of a static table holding its name, size class, images
 * and button type, and applies a row to an ImageButton. The rows follow Kind's order, because info
 * indexes the table by the enum's value and allKinds, rawValue and fromRawValue all read it.
 * applyKind first strips the background, then assigns images and type if a kind is set, and it
 * does not resize. SidebarButtonView wraps one such button, routes its action to itself by
 * selector name and forwards the on/off state to an event handler.
 */
#include "VURIV/Buttons/PanelButton.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVIcon/LibraryNavigation.hpp"
#include "MUVIcon/MacOS.hpp"
#include "MUVIcon/WindowToolbar.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"

#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;
using Kind = PanelButton::Kind;

namespace {
    using ImageGetter = MUVIcon::ImagePtr (*)();

    // Turns a catalogue accessor that returns a const reference into a plain function matching
    // ImageGetter, returning its own copy of the pointer, so it can sit in the table as a function
    // pointer.
    template <const MUVIcon::ImagePtr& (*Member)()> MUVIcon::ImagePtr member()
    {
        return Member();
    }

    enum class SizeClass { small, toggleSwitch, stepper };

    struct KindInfo {
        Kind kind;
        std::string_view name;
        SizeClass size;
        ImageGetter image;
        ImageGetter alternateImage; // nullptr: left as it is
        ButtonType type;
    };

    constexpr auto toggle = ButtonType::toggle;
    constexpr auto momentary = ButtonType::momentaryChange;

    // Row i must describe Kind value i. Adding a kind means inserting its row at the matching
    // position and raising the array size of 22 here, in allKinds and in the header.
    const std::array<KindInfo, 22>& table()
    {
        using namespace MUVIcon;
        static const std::array<KindInfo, 22> rows { {
            { Kind::close, "close", SizeClass::small, member<Action::closeButton>, member<Action::closeButtonDown>,
                momentary },
            { Kind::closeActive, "closeActive", SizeClass::small, member<Action::closeButtonDown>,
                member<Action::closeButton>, momentary },
            { Kind::stopProgress, "stopProgress", SizeClass::small, member<macOS::stopProgressFreestandingTemplate>,
                nullptr, momentary },
            { Kind::reset, "reset", SizeClass::small, member<Action::resetActive>, member<Action::reset>, momentary },
            { Kind::expandOut, "expandOut", SizeClass::small, member<Action::expandPanel>,
                member<Action::expandPanelDown>, momentary },
            { Kind::leftSidebar, "leftSidebar", SizeClass::small, member<WindowToolbar::leftPanel>,
                member<WindowToolbar::leftPanelDown>, toggle },
            { Kind::rightSidebar, "rightSidebar", SizeClass::small, member<WindowToolbar::rightPanel>,
                member<WindowToolbar::rightPanelDown>, toggle },
            { Kind::toggleSwitch, "toggleSwitch", SizeClass::toggleSwitch, member<switchEnableOff>,
                member<switchEnableOn>, toggle },
            { Kind::toggleSwitchGreen, "toggleSwitchGreen", SizeClass::toggleSwitch, member<switchEnableOff>,
                member<switchEnableOnGreen>, toggle },
            { Kind::revealRight, "revealRight", SizeClass::small, member<WindowToolbar::revealPanel>,
                member<WindowToolbar::revealPanelDown>, toggle },
            { Kind::revealLeft, "revealLeft", SizeClass::small, member<WindowToolbar::revealPanelDown>,
                member<WindowToolbar::revealPanel>, toggle },
            { Kind::search, "search", SizeClass::small, member<LibraryNavigation::search>,
                member<LibraryNavigation::searchDown>, toggle },
            { Kind::replace, "replace", SizeClass::small, member<LibraryNavigation::replace>,
                member<LibraryNavigation::replaceDown>, toggle },
            { Kind::refresh, "refresh", SizeClass::small, member<Action::refresh>, member<Action::refreshActive>,
                momentary },
            { Kind::refreshActive, "refreshActive", SizeClass::small, member<Action::refreshActive>,
                member<Action::refresh>, momentary },
            { Kind::audio, "audio", SizeClass::small, member<Action::audio>, member<Action::audioActive>, toggle },
            { Kind::stepperUp, "stepperUp", SizeClass::stepper, member<Action::stepperUp>,
                member<Action::stepperUpActive>, momentary },
            { Kind::stepperDown, "stepperDown", SizeClass::stepper, member<Action::stepperDown>,
                member<Action::stepperDownActive>, momentary },
            { Kind::contextualAction, "contextualAction", SizeClass::small, member<Action::contextualActions>,
                member<Action::contextualActionsDown>, toggle },
            { Kind::export_, "export", SizeClass::small, member<Action::export_>, member<Action::exportDown>,
                momentary },
            { Kind::import, "import", SizeClass::small, member<Action::importPanel>, member<Action::importPanelDown>,
                momentary },
            { Kind::reveal, "reveal", SizeClass::small, member<Action::showInFinder>,
                member<Action::showInFinderActive>, momentary },
        } };
        return rows;
    }

    const KindInfo& info(Kind kind)
    {
        // Precondition: kind is one of the declared enumerators, because its value is used
        // directly as the index.
        return table()[std::size_t(kind)];
    }
} // namespace

const std::array<Kind, 22>& PanelButton::allKinds()
{
    // Built once on the first call by copying each row's kind, so the order matches both the table
    // and the enum.
    static const std::array<Kind, 22> kinds = [] {
        std::array<Kind, 22> result {};
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] = table()[i].kind;
        return result;
    }();
    return kinds;
}

std::string_view PanelButton::rawValue(Kind kind)
{
    return info(kind).name;
}

std::optional<Kind> PanelButton::fromRawValue(std::string_view text)
{
    // Linear scan over the 22 names with exact, case-sensitive comparison. The row for export_ is
    // named "export", so "export_" gives nullopt.
    for (const auto& row : table())
        if (row.name == text)
            return row.kind;
    return std::nullopt;
}

Size PanelButton::size(Kind kind)
{
    switch (info(kind).size) {
    case SizeClass::toggleSwitch:
        return { 28, 16 };
    case SizeClass::stepper:
        return { 20, 12 };
    case SizeClass::small:
        break;
    }
    return UIConstants::smallImageSize;
}

// Without a kind, the frame is zero-sized and applyKind only removes the background.
PanelButton::PanelButton(std::optional<Kind> kind)
    : ImageButton(Rect({ 0, 0 }, kind ? size(*kind) : Size()))
    , m_kind(kind)
{
    applyKind();
}

PanelButton::PanelButton(const Coder& coder)
    : ImageButton(coder)
{
    // A decoded button never has a kind, so this only clears the background look; setKind is
    // needed to load a kind's images.
    applyKind();
}

void PanelButton::setKind(std::optional<Kind> kind)
{
    m_kind = kind;
    applyKind();
}

void PanelButton::applyKind()
{
    // The background is switched off three ways (no corners, drawsBackground off, layer hidden),
    // and this happens even when the kind is empty.
    backgroundLayer()->setCornerRadius(0);
    setDrawsBackground(false);
    backgroundLayer()->setHidden(true);
    if (!m_kind)
        return;
    const auto& row = info(*m_kind);
    setImage(row.image());
    // Only stopProgress has no alternate image, so switching to it keeps whatever alternate image
    // the previous kind set.
    if (row.alternateImage)
        setAlternateImage(row.alternateImage());
    setButtonType(row.type);
}

// MARK: SidebarButtonView

SidebarButtonView::SidebarButtonView(const Rect& frame)
    : View(frame)
    , m_button(std::make_shared<PanelButton>(Kind::leftSidebar))
{
}

SidebarButtonView::SidebarButtonView(const Coder& coder)
    : View(coder)
    , m_button(std::make_shared<PanelButton>(Kind::leftSidebar))
{
}

std::shared_ptr<SidebarButtonView> SidebarButtonView::decode(const Coder& coder)
{
    // setup calls shared_from_this, which needs the view to be owned by a shared pointer already,
    // so it cannot run in the constructor.
    auto view = std::make_shared<SidebarButtonView>(coder);
    view->setup();
    return view;
}

std::shared_ptr<SidebarButtonView> SidebarButtonView::make(const Rect& frame)
{
    auto view = std::make_shared<SidebarButtonView>(frame);
    view->setup();
    return view;
}

void SidebarButtonView::setup()
{
    setWantsLayer(true);
    addSubview(m_button);
    // A 20 × 20 image inside a 22 × 22 frame; the frame size and the centring constraints at
    // priority 750 place the button in the middle of the view.
    m_button->setImageSize(Size { 20, 20 });
    m_button->setFrameSize({ 22, 22 });
    QRVKUtils::addCenteredConstraintsToSuperview(*m_button, 750, std::nullopt, std::nullopt);
    // The target is the view itself, and the selector string is resolved by respondsToAction and
    // performAction below.
    m_button->setTarget(shared_from_this());
    m_button->setAction("handleAction:");
}

void SidebarButtonView::handleAction(const std::shared_ptr<ActionSender>& sender)
{
    // Nothing is reported unless a handler is set and the sender is a Control. The state read is
    // the one after the click, so a toggle going from off to on reports isOn true.
    auto button = senderAs<Control>(sender);
    if (m_eventHandler && button)
        m_eventHandler(Event { button->state() == ControlStateValue::on });
}

bool SidebarButtonView::respondsToAction(const std::string& selector) const
{
    // Only handleAction: is added here; every other selector goes to View.
    return selector == "handleAction:" || View::respondsToAction(selector);
}

bool SidebarButtonView::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == "handleAction:") {
        handleAction(sender);
        return true;
    }
    return View::performAction(selector, sender);
}

} // namespace VURIV
