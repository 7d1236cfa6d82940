#include "Platform/AppKit/Popover.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"

namespace platform {

Popover::Popover() = default;

Popover::Popover(const Coder& coder)
{
    if (auto raw = coder.decodeInteger("behavior")) {
        if (*raw < 0 || *raw > 2)
            coder.fail("property 'behavior': no popover behaviour " + std::to_string(*raw));
        m_behavior = PopoverBehavior(*raw);
    }
    if (auto animates = coder.decodeBool("animates"))
        m_animates = *animates;
}

Popover::~Popover()
{
    if (m_monitor)
        Application::shared()->removeMonitor(m_monitor);
    if (m_window)
        m_window->close();
}

void Popover::setContentViewController(std::shared_ptr<ViewController> controller)
{
    m_contentViewController = std::move(controller);
    if (m_shown && m_window && m_contentViewController)
        m_window->setContentView(m_contentViewController->view());
}

Size Popover::contentSize() const
{
    if (m_contentSize)
        return *m_contentSize;
    if (m_contentViewController)
        return m_contentViewController->view()->frame().size;
    return {};
}

void Popover::setContentSize(Size size)
{
    m_contentSize = size;
    if (m_shown)
        place();
}

void Popover::setAppearance(std::shared_ptr<Appearance> appearance)
{
    if (m_appearance == appearance)
        return;
    m_appearance = std::move(appearance);
    applyAppearance();
}

void Popover::applyAppearance()
{
    if (m_window)
        m_window->setAppearance(m_appearance);
}

std::shared_ptr<Window> Popover::window() const
{
    return m_shown ? m_window : nullptr;
}

void Popover::showRelativeToRect(const Rect& rect, const std::shared_ptr<View>& view, RectEdge edge)
{
    if (!view || !view->window() || !m_contentViewController)
        return;
    m_positioningRect = rect == Rect() ? view->bounds() : rect;
    m_positioningView = view;
    m_edge = edge;
    if (m_shown) {
        place();
        return;
    }
    auto self = std::static_pointer_cast<Popover>(shared_from_this());
    auto center = NotificationCenter::defaultCenter();
    if (auto delegate = this->delegate())
        delegate->popoverWillShow(*this);
    center->post(PopoverNotification::willShow, self);
    const Size size = contentSize();
    m_window = Panel::make({ 0, 0, size.width, size.height }, { StyleMask::borderless });
    m_window->setContentView(m_contentViewController->view());
    applyAppearance();
    m_detached = false;
    m_shown = true;
    place();
    view->window()->addChildWindow(m_window);
    m_window->makeKeyAndOrderFront();
    watchMouse();
    if (auto delegate = this->delegate())
        delegate->popoverDidShow(*this);
    center->post(PopoverNotification::didShow, self);
}

void Popover::place()
{
    auto view = m_positioningView.lock();
    auto owner = view ? view->window() : nullptr;
    if (!m_window || !owner || m_detached)
        return;
    const Rect anchor = owner->convertRectToScreen(view->convertRectToView(m_positioningRect, nullptr));
    // The edge is named in the view's coordinates: in a flipped view minY is the visual top.
    RectEdge edge = m_edge;
    if (view->isFlipped() && (edge == RectEdge::minY || edge == RectEdge::maxY))
        edge = edge == RectEdge::minY ? RectEdge::maxY : RectEdge::minY;
    const Size size = contentSize();
    Point origin;
    switch (edge) {
    case RectEdge::maxY:
        origin = { anchor.midX() - size.width / 2, anchor.maxY() + arrowLength };
        break;
    case RectEdge::minY:
        origin = { anchor.midX() - size.width / 2, anchor.minY() - arrowLength - size.height };
        break;
    case RectEdge::maxX:
        origin = { anchor.maxX() + arrowLength, anchor.midY() - size.height / 2 };
        break;
    case RectEdge::minX:
        origin = { anchor.minX() - arrowLength - size.width, anchor.midY() - size.height / 2 };
        break;
    }
    m_window->setFrame(m_window->frameRectForContentRect({ origin, size }), true);
}

void Popover::watchMouse()
{
    if (m_monitor)
        return;
    std::weak_ptr<Popover> weak = std::static_pointer_cast<Popover>(shared_from_this());
    const auto mask = EventMask::of(EventType::leftMouseDown) | EventType::rightMouseDown | EventType::otherMouseDown;
    m_monitor = Application::shared()->addLocalMonitorForEvents(mask, [weak](const std::shared_ptr<Event>& event) {
        if (auto popover = weak.lock())
            popover->mouseDownSeen(Application::shared()->window(event->windowNumber()));
        // The click still goes where it was aimed.
        return event;
    });
}

void Popover::mouseDownSeen(const std::shared_ptr<Window>& window)
{
    if (!m_shown || m_detached || (window && window == m_window))
        return;
    auto view = m_positioningView.lock();
    switch (m_behavior) {
    case PopoverBehavior::applicationDefined:
        return;
    case PopoverBehavior::transient:
        break;
    case PopoverBehavior::semitransient:
        if (!view || window != view->window())
            return;
        break;
    }
    // Closing from inside the monitor would change the monitor list the application is walking.
    std::weak_ptr<Popover> weak = std::static_pointer_cast<Popover>(shared_from_this());
    DispatchQueue::main()->async([weak] {
        if (auto popover = weak.lock())
            popover->close();
    });
}

void Popover::performClose()
{
    if (!m_shown)
        return;
    if (auto delegate = this->delegate(); delegate && !delegate->popoverShouldClose(*this))
        return;
    close();
}

void Popover::close()
{
    if (!m_shown)
        return;
    auto self = std::static_pointer_cast<Popover>(shared_from_this());
    auto center = NotificationCenter::defaultCenter();
    if (auto delegate = this->delegate())
        delegate->popoverWillClose(*this);
    center->post(PopoverNotification::willClose, self);
    m_shown = false;
    if (m_monitor) {
        Application::shared()->removeMonitor(m_monitor);
        m_monitor.reset();
    }
    if (auto window = std::move(m_window)) {
        window->setContentView(std::make_shared<View>());
        window->close();
    }
    m_detached = false;
    if (auto delegate = this->delegate())
        delegate->popoverDidClose(*this);
    center->post(PopoverNotification::didClose, self);
}

bool Popover::detach()
{
    auto delegate = this->delegate();
    if (!m_shown || m_detached || !delegate || !delegate->popoverShouldDetach(*this))
        return false;
    // The content moves into a titled tool window at the same place on screen.
    const Rect contentRect = m_window->contentRectForFrameRect(m_window->frame());
    auto tool = Panel::make(contentRect, { StyleMask::titled | StyleMask::closable | StyleMask::utilityWindow });
    auto content = m_contentViewController->view();
    m_window->setContentView(std::make_shared<View>());
    m_window->close();
    tool->setContentView(content);
    m_window = tool;
    applyAppearance();
    m_detached = true;
    tool->orderFront();
    delegate->popoverDidDetach(*this);
    return true;
}

} // namespace platform
