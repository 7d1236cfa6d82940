/*
 * Lays out a row of toggle gradient buttons inside a horizontally scrolling view and marks one of
 * them selected. initialize builds the scroll view and a flipped document view. attach puts them
 * in the view tree only once and is reached through make, awakeFromNib or the move to a superview.
 * addButton styles each button, targets it at the selector and has relayout place it, and relayout
 * also renumbers the tags by position. A click selects the clicked button by tag, then sends the
 * selector's own action.
 */
#include "VURIV/Controls/HorizontalButtonSelector/HorizontalButtonSelector.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Views/MUVScrollView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Key = QRVKUI::ComponentColor::Key;

namespace {

    constexpr double buttonGap = 4;

    const ActionTable<HorizontalButtonSelector>& actions()
    {
        static const ActionTable<HorizontalButtonSelector> table {
            { "handleButton:", &HorizontalButtonSelector::handleButton },
        };
        return table;
    }

} // namespace

std::shared_ptr<HorizontalButtonSelector> HorizontalButtonSelector::make(const Rect& frame)
{
    auto selector = std::make_shared<HorizontalButtonSelector>(frame);
    // The selector must be owned by a shared pointer before any button is added, because addButton
    // passes shared_from_this() as each button's target.
    selector->attach();
    return selector;
}

HorizontalButtonSelector::HorizontalButtonSelector(const Rect& frame)
    : LayerControl(frame)
{
    initialize();
}

HorizontalButtonSelector::HorizontalButtonSelector(const Coder& coder)
    : LayerControl(coder)
{
    initialize();
}

HorizontalButtonSelector::~HorizontalButtonSelector() = default;

void HorizontalButtonSelector::initialize()
{
    m_flippedDocumentView = std::make_shared<QRVKUI::FlippedView>();
    m_scrollView = std::make_shared<MUVScrollView>();
    m_buttonBackgroundColors = { Color::calibratedRGB(0.08627451, 0.08627451, 0.08627451, 1),
        Color::calibratedRGB(0.15466937, 0.14377703, 0.12340868, 1) };
    m_buttonStrokeColor = MUVUtils::MUVColor::buttonColor();
    m_scrollView->setHasHorizontalScroller(true);
    m_scrollView->setHasVerticalScroller(false);
    m_scrollView->setAutohidesScrollers(true);
    m_scrollView->setDrawsBackground(false);
    m_scrollView->setBorderType(BorderType::noBorder);
}

void HorizontalButtonSelector::attach()
{
    // make, awakeFromNib and viewWillMoveToSuperview all call attach; the flag keeps the scroll
    // view from being added twice.
    if (m_attached)
        return;
    m_attached = true;
    addSubview(m_scrollView);
    // Placed at once as well, so the row is right before the first layout pass.
    m_scrollView->setFrame(bounds());
    QRVKUtils::addEqualEdgesConstraintsToSuperview(*m_scrollView, 750, 0);
    m_scrollView->setDocumentView(m_flippedDocumentView);
    relayout();
}

std::optional<int> HorizontalButtonSelector::selectedIndex() const
{
    if (!m_selectedButton)
        return std::nullopt;
    // Tags equal positions after relayout, so the tag is the index.
    return m_selectedButton->tag();
}

std::optional<std::string> HorizontalButtonSelector::selectedTitle() const
{
    if (!m_selectedButton)
        return std::nullopt;
    return m_selectedButton->title();
}

void HorizontalButtonSelector::addButton(const std::string& title, std::optional<MUVUtils::ButtonImageState> imageState)
{
    addButton(std::make_shared<GradientButton>(title, ButtonType::toggle, m_buttonSize, std::move(imageState),
        m_buttonImageSize, GradientButton::InteriorAlignment::center, EdgeInsets { 6, 6, 6, 6 }));
}

void HorizontalButtonSelector::addButton(const std::shared_ptr<GradientButton>& button)
{
    if (!button)
        return;
    // The radius is applied only if it fits the button: a 40-wide button takes radii up to 20;
    // otherwise the button keeps its own radius.
    if (m_buttonCornerRadius <= button->frame().width() / 2) {
        button->setCornerRadius(m_buttonCornerRadius);
        button->updateLayer();
    }
    button->setGradientColors(m_buttonBackgroundColors);
    // The stroke colour becomes the background entry's unselected colour, and set writes the
    // edited copy back.
    auto background = button->colors()->get(Key::background);
    background.unselected = m_buttonStrokeColor;
    button->colors()->set(Key::background, background);
    button->updateFromStateChange();
    button->setFrameSize(m_buttonSize);
    button->setImageSize(m_buttonImageSize);
    button->updateLayer();
    // The button picks the title's alignment itself: left beside a visible image, centred otherwise.
    button->setInteriorAlignment(GradientButton::InteriorAlignment::center);
    button->setTarget(shared_from_this());
    button->setAction("handleButton:");
    m_buttons.push_back(button);
    m_flippedDocumentView->addSubview(button);
    relayout();
}

void HorizontalButtonSelector::removeAll()
{
    // Target and action are cleared so detached buttons stop calling back. relayout is not run, so
    // the document view keeps its width until the next relayout.
    m_selectedButton = nullptr;
    for (auto& button : m_buttons) {
        button->setTarget(nullptr);
        button->setAction("");
        button->removeFromSuperview();
    }
    m_buttons.clear();
}

void HorizontalButtonSelector::select(int index)
{
    // Buttons are found by tag, and relayout sets tags to positions, so index 2 means the third
    // button in the row.
    auto found = std::find_if(m_buttons.begin(), m_buttons.end(), [&](auto& b) { return b->tag() == index; });
    if (found == m_buttons.end()) {
        // An unknown index leaves every state and the current selection as they were.
        Log::error("No button with tag", index);
        return;
    }
    // Every button is set, the found one on and the rest off, and no action is sent.
    for (auto& button : m_buttons)
        button->setState(button == *found ? ControlStateValue::on : ControlStateValue::off);
    Log::debug("selected", (*found)->title(), (*found)->state() == ControlStateValue::on);
    m_selectedButton = *found;
}

void HorizontalButtonSelector::relayout()
{
    const double height = frame().height();
    double width = 0;
    // Each button adds its width plus the gap, trailing gap included: three 30-wide buttons give 3
    // × 34 = 102.
    for (auto& button : m_buttons)
        width += button->frame().width() + buttonGap;
    m_flippedDocumentView->setFrameSize({ width, height });
    double x = 0;
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        auto& button = *m_buttons[i];
        button.setTag(int(i));
        const Size size = button.frame().size;
        // Centred vertically: a 22-tall button in a 30-tall selector sits at y = 4.
        button.setFrameOrigin({ x, (height - size.height) / 2 });
        x += size.width + buttonGap;
    }
}

void HorizontalButtonSelector::handleButton(const std::shared_ptr<ActionSender>& sender)
{
    auto button = senderAs<GradientButton>(sender);
    if (!button)
        return;
    // Selecting by tag also turns off the button that was on before.
    select(button->tag());
    // Sent even without a target, so the responder chain may take it.
    sendAction(action(), target());
}

bool HorizontalButtonSelector::respondsToAction(const std::string& selector) const
{
    return actions().contains(selector) || LayerControl::respondsToAction(selector);
}

bool HorizontalButtonSelector::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    return actions().perform(*this, selector, sender) || LayerControl::performAction(selector, sender);
}

void HorizontalButtonSelector::awakeFromNib()
{
    LayerControl::awakeFromNib();
    attach();
}

void HorizontalButtonSelector::setFrameSize(const Size& size)
{
    LayerControl::setFrameSize(size);
    // relayout needs the document view, which exists only after initialize has run.
    if (m_flippedDocumentView)
        relayout();
}

void HorizontalButtonSelector::viewWillMoveToSuperview(const std::shared_ptr<View>& superview)
{
    // Attaches before the base hears of the move, so the scroll view is already in place when the
    // view joins a hierarchy.
    attach();
    LayerControl::viewWillMoveToSuperview(superview);
}

} // namespace VURIV
