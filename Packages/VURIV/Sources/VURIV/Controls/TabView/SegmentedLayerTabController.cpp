/*
 * Pairs a SegmentedLayerControl tab bar with a TabView so that tab i is segment i and view i.
 * Constructors only set the bar's action and lay out. attachHalves adds both halves and makes this
 * view the bar's target once the view is held by a shared pointer. Bar clicks come back through
 * performAction to handleControllerEvent, which selects both halves and then calls the event
 * handler. keyDown steps tabs by that same path, while select, insert and remove change both
 * halves directly without calling the handler.
 */
#include "VURIV/Controls/TabView/SegmentedLayerTabController.hpp"

#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "QRVKKeyboard/Keyboard/Key.hpp"
#include "QRVKKeyboard/Keyboard/KeyModifiers.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <algorithm>

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

namespace {
    // The bar's action name, set in initialize and matched in respondsToAction and performAction;
    // all three must agree for clicks to arrive.
    constexpr const char* controllerAction = "handleControllerEvent:";
} // namespace

std::shared_ptr<SegmentedLayerTabController> SegmentedLayerTabController::make(const Rect& frame)
{
    auto controller = std::make_shared<SegmentedLayerTabController>(frame);
    controller->attachHalves();
    return controller;
}

SegmentedLayerTabController::SegmentedLayerTabController()
    : SegmentedLayerTabController(Rect { 0, 0, 200, 24 })
{
}

SegmentedLayerTabController::SegmentedLayerTabController(const Rect& frame)
    : View(frame)
{
    initialize();
}

SegmentedLayerTabController::SegmentedLayerTabController(const Coder& coder)
    : View(coder)
{
    initialize();
}

void SegmentedLayerTabController::initialize()
{
    setWantsLayer(true);
    // Only the action is set here; the target needs a shared pointer to this view, so attachHalves
    // sets it.
    m_controller->setAction(controllerAction);
    relayout();
}

void SegmentedLayerTabController::attachHalves()
{
    // The lock is empty while a constructor runs, and the superview test turns any later call into
    // a no-op, so the halves are added only once.
    auto self = weak_from_this().lock();
    if (!self || m_tabView->superview() == self)
        return;
    addSubview(m_tabView);
    // The tab bar lies above the tab view.
    addSubview(m_controller);
    m_controller->setTarget(std::static_pointer_cast<Responder>(self));
    relayout();
}

void SegmentedLayerTabController::awakeFromNib()
{
    View::awakeFromNib();
    attachHalves();
}

void SegmentedLayerTabController::viewDidMoveToSuperview()
{
    View::viewDidMoveToSuperview();
    attachHalves();
}

void SegmentedLayerTabController::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    attachHalves();
}

void SegmentedLayerTabController::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    relayout();
}

void SegmentedLayerTabController::relayout()
{
    const Size size = frame().size;
    if (size.width < 4 || size.height < 4)
        return;
    // With the defaults (bar height 24, padding 4 × 4), a 200 × 24 frame gives contentWidth 192
    // but tabHeight 24 − 24 − 8 = −8, so only this origin changes.
    m_tabView->setFrameOrigin({ m_padding.width, 0 });
    const double contentWidth = size.width - 2 * m_padding.width;
    if (!(contentWidth > 0))
        return;
    const double tabHeight = size.height - m_controllerHeight - 2 * m_padding.height;
    if (!(tabHeight > 0))
        return;
    m_controller->setFrameSize({ contentWidth, m_controllerHeight });
    // The bar's origin sits its own height below the frame height and the tab view's sits at 0,
    // which leaves twice the vertical padding between them.
    m_controller->setFrameOrigin({ m_padding.width, size.height - m_controllerHeight });
    m_tabView->setFrameSize({ contentWidth, tabHeight });
}

void SegmentedLayerTabController::handleControllerEvent(const std::shared_ptr<SegmentedLayerControl>& sender)
{
    if (!sender)
        return;
    auto index = sender->selectedIndex();
    // An index the tab view lacks stops here, before either half or the handler sees it.
    if (!index || *index >= int(m_tabView->views().size()))
        return;
    m_controller->selectSegment(*index);
    m_tabView->select(*index);
    if (m_eventHandler)
        m_eventHandler(Event { *index });
}

void SegmentedLayerTabController::keyDown(const platform::Event& event)
{
    // Command is the Ctrl key on this desktop.
    using QRVKKeyboard::Keyboard::Key;
    const auto key = QRVKKeyboard::Keyboard::keyFromKeyCode(event.keyCode());
    const int count = std::min(numberOfItems(), int(m_tabView->views().size()));
    if (!(key == Key::pageUp || key == Key::pageDown) || !QRVKKeyboard::KeyModifiers::fromEvent(event).commandOnly()
        || count == 0 || !m_controller->isEnabled()) {
        View::keyDown(event);
        return;
    }
    const int step = key == Key::pageDown ? 1 : -1;
    const int from = selectedIndex().value_or(step > 0 ? -1 : count);
    // Worked example with 3 tabs: with none selected, Page Down gives (−1 + 1) mod 3 = 0 and Page
    // Up starts from 3 and gives 2. From tab 0, Page Up gives (−1 mod 3 + 3) mod 3 = 2. Adding the
    // count keeps C++'s negative remainder in range.
    const int index = ((from + step) % count + count) % count;
    // Holds a strong reference to this view while the selection and the event handler run.
    auto self = shared_from_this();
    m_controller->selectSegment(index);
    handleControllerEvent(m_controller);
}

void SegmentedLayerTabController::insert(const std::shared_ptr<ViewController>& viewController,
    const std::string& title, std::optional<MUVUtils::ButtonImageState> image, int index)
{
    // A null view controller passes a null view on, which the overload below refuses.
    insert(viewController ? viewController->view() : nullptr, title, std::move(image), index);
}

void SegmentedLayerTabController::insert(const std::shared_ptr<View>& view, const std::string& title,
    std::optional<MUVUtils::ButtonImageState> image, int index)
{
    // Tab i is segment i and view i: a segment without a view would unpair every later tab.
    if (!view) {
        Log::error("SegmentedLayerTabController: no view for the tab", title);
        return;
    }
    attachHalves();
    // The index is clamped against the bar's count, and that same position goes to both halves.
    const int at = std::clamp(index, 0, numberOfItems());
    m_tabView->insert(view, at);
    m_controller->insertSegment(title, std::move(image), at);
}

void SegmentedLayerTabController::select(const std::string& title)
{
    for (int i = 0; i < numberOfItems(); ++i)
        if (m_controller->segments()[std::size_t(i)]->title() == title)
            select(i);
}

void SegmentedLayerTabController::select(int index)
{
    // Neither select calls the event handler.
    m_controller->selectSegment(index);
    m_tabView->select(index);
}

void SegmentedLayerTabController::removeAll()
{
    m_controller->removeAll();
    m_tabView->removeAll();
}

void SegmentedLayerTabController::remove(int index)
{
    // Checked against both halves first, so that a failure never leaves them unpaired.
    if (index < 0 || index >= numberOfItems() || !m_tabView->contains(index))
        throw QRVKUtils::makeError("invalid index");
    m_controller->remove(index);
    m_tabView->remove(index);
}

void SegmentedLayerTabController::remove(const std::string& title)
{
    // Runs backwards, so removing tab i leaves the indices still to be visited unchanged.
    for (int i = numberOfItems() - 1; i >= 0; --i)
        if (m_controller->segments()[std::size_t(i)]->title() == title)
            remove(i);
}

void SegmentedLayerTabController::remove(const std::vector<std::string>& titles)
{
    for (const auto& title : titles)
        remove(title);
}

bool SegmentedLayerTabController::respondsToAction(const std::string& selector) const
{
    return selector == controllerAction || View::respondsToAction(selector);
}

bool SegmentedLayerTabController::performAction(
    const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    if (selector == controllerAction) {
        // The sender is handed on as a SegmentedLayerControl; a null one is ignored in
        // handleControllerEvent.
        handleControllerEvent(senderAs<SegmentedLayerControl>(sender));
        return true;
    }
    return View::performAction(selector, sender);
}

} // namespace VURIV
