/*
 * Hosts a vertical stack of ProgressPanelControl views inside some view of the app and drives them
 * by string identifier. A public call either acts on the view tree at once, or queues work with
 * enqueue. A start adds and shows its panel at once, and a stop of all removes everything at once.
 * Queued work runs later on the main queue, and only while the group still exists. Here m_data is
 * changed only inside queued work, so registrations, updates, removals and queries apply in the
 * order they were asked for. A panel's cancel event also comes back through that queue.
 */
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusGroup.hpp"

#include "VURIV/Controls/Progress/ProgressPanelControl.hpp"

#include "MUVIcon/MacOS.hpp"
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Shadow.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/ViewExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

FloatingStatusGroup::FloatingStatusGroup()
    : FloatingStatusGroup(Rect())
{
}

FloatingStatusGroup::FloatingStatusGroup(const Rect& frame)
    : LayerView(frame)
{
    initialize();
}

FloatingStatusGroup::FloatingStatusGroup(const Coder& coder)
    : LayerView(coder)
{
    initialize();
}

FloatingStatusGroup::~FloatingStatusGroup()
{
    Log::debug("* { FloatingStatusGroup }");
}

void FloatingStatusGroup::initialize()
{
    const auto& icon = MUVIcon::macOS::applicationIcon();
    // Panels created without an image show this icon; it is null when there is no application
    // icon.
    m_defaultIcon = icon ? QRVKUtils::cgImage(*icon) : nullptr;
    if (auto layer = this->layer())
        QRVKUtils::applyShadow(*layer, *QRVKUtils::dropShadow());
}

std::vector<std::shared_ptr<ProgressPanelControl>> FloatingStatusGroup::dialogs() const
{
    std::vector<std::shared_ptr<ProgressPanelControl>> panels;
    // Subviews that are not progress panels are skipped, in subview order.
    for (auto& view : subviews())
        if (auto panel = std::dynamic_pointer_cast<ProgressPanelControl>(view))
            panels.push_back(panel);
    return panels;
}

void FloatingStatusGroup::enqueue(std::function<void(FloatingStatusGroup&)> work)
{
    // The task holds the group only weakly, so a queued task never keeps it alive and is dropped
    // if the group is gone.
    std::weak_ptr<Responder> weak = weak_from_this();
    DispatchQueue::main()->async([weak, work = std::move(work)] {
        // The weak reference is this object's own, so the downcast always names a
        // FloatingStatusGroup.
        if (auto self = std::static_pointer_cast<FloatingStatusGroup>(weak.lock()))
            work(*self);
    });
}

// MARK: Placement

void FloatingStatusGroup::updateFrame()
{
    auto host = superview();
    // A group not yet hosted keeps its frame; the next start or host resize lays it out.
    if (!host)
        return;
    // The height is the dialog height times the panel count: with height 72, three panels give
    // 216.
    const double height = m_dialogSize.height * double(dialogs().size());
    setFrameSize({ m_dialogSize.width, height });
    if (m_orientation == Orientation::top) {
        QRVKUtils::centerHorizontalInSuperview(*this);
        // The group's top is placed 32 below the host's top edge: a host 600 high and a group 216
        // high give y 352.
        setFrameOrigin({ frame().origin.x, host->frame().height() - frame().height() - 32 });
    } else {
        QRVKUtils::centerInSuperview(*this);
    }
}

void FloatingStatusGroup::stackDialogs()
{
    // The first panel takes the topmost slot, and each next one is placed a full dialog height
    // plus 2 lower.
    double y = frame().height() - m_dialogSize.height;
    for (auto& panel : dialogs()) {
        panel->setFrameOrigin({ 0, y });
        y -= m_dialogSize.height + 2;
    }
}

void FloatingStatusGroup::addFrameObserver(const std::shared_ptr<View>& view)
{
    auto center = NotificationCenter::defaultCenter();
    // The previous observer is removed first, so only the current host's frame changes drive
    // updateFrame.
    if (m_notificationObserver)
        center->removeObserver(m_notificationObserver);
    // The host has to post frame-change notifications, or the observer below never fires.
    view->setPostsFrameChangedNotifications(true);
    std::weak_ptr<Responder> weak = weak_from_this();
    m_notificationObserver
        = center->addObserver(View::frameDidChangeNotification, view.get(), DispatchQueue::main(), [weak](auto&) {
              if (auto self = std::static_pointer_cast<FloatingStatusGroup>(weak.lock()))
                  self->updateFrame();
          });
    Log::debug("+ Adding frameDidChangeNotification for", view->className());
}

// MARK: Operations

std::shared_ptr<ProgressPanelControl> FloatingStatusGroup::createNewDialog(
    const std::string& identifier, const CGImageRef& image, bool allowCancel)
{
    // make is used instead of a constructor so the bar and the cancel button are already attached.
    auto panel = ProgressPanelControl::make({ { 0, 0 }, m_dialogSize });
    // A null image falls back to the group's default icon.
    panel->setImage(image ? image : m_defaultIcon);
    panel->updateImageLayer();
    panel->setAllowCancel(allowCancel);
    std::weak_ptr<Responder> weak = weak_from_this();
    panel->setEventHandler([weak, identifier](ProgressPanelControl::Event) {
        auto self = std::static_pointer_cast<FloatingStatusGroup>(weak.lock());
        if (!self)
            return;
        // Queuing keeps the group's cancel, which clears this very handler through remove, from
        // running while the handler is still executing.
        self->enqueue([identifier](FloatingStatusGroup& group) { group.cancel(identifier); });
    });
    return panel;
}

void FloatingStatusGroup::startFloatingProgress(const std::shared_ptr<View>& onView,
    std::optional<std::string> identifier, std::optional<std::string> string, CGImageRef image, bool isIndeterminate,
    Block cancellationBlock)
{
    const std::string id = identifier.value_or(m_defaultIdentifier);
    std::shared_ptr<View> host = onView ? onView : defaultView();
    // The host is looked up in turn: the given view, then defaultView, then the main window's
    // content view. When all three are absent, the call does nothing.
    if (!host)
        if (auto window = Application::shared()->mainWindow())
            host = window->contentView();
    if (!host)
        return;
    // On a new host, the group leaves the old one and the frame observer moves to the new host.
    if (superview() != host) {
        removeFromSuperview();
        addFrameObserver(host);
    }
    host->addSubview(std::static_pointer_cast<View>(shared_from_this()));
    // Cancelling is offered only when a non-empty cancellation block is given.
    auto panel = createNewDialog(id, image, bool(cancellationBlock));
    panel->setIndeterminate(isIndeterminate);
    panel->setString(string.value_or("Please wait..."));
    // An indeterminate panel shows a full, pulsing bar; a determinate one starts empty.
    panel->setProgress(isIndeterminate ? 1.0 : 0);
    // The panel is on screen at once, but it is only registered in m_data when the queued task
    // below runs.
    addSubview(panel);
    panel->setStatusIdentifier(id);
    updateFrame();
    stackDialogs();
    enqueue([id, panel, block = std::move(cancellationBlock)](FloatingStatusGroup& group) mutable {
        try {
            // A duplicate identifier throws here, and the earlier panel keeps the registration.
            group.m_data.append(id, panel, std::move(block));
        } catch (const Error& error) {
            Log::error { error };
            // The new panel would stay on screen with nothing to stop it: it goes, the earlier one
            // keeps the identifier.
            if (panel->superview().get() == &group) {
                panel->setIndeterminate(false);
                panel->setEventHandler(nullptr);
                panel->removeFromSuperview();
                group.updateFrame();
                group.stackDialogs();
            }
        }
    });
}

void FloatingStatusGroup::updateFloatingProgress(std::optional<std::string> identifier,
    std::optional<std::string> string, double progress, CGImageRef image, Block completion)
{
    const std::string id = identifier.value_or(m_defaultIdentifier);
    // One task records the update and applies it, so it takes effect in call order: a stop and a
    // restart asked for after it are not overtaken by it.
    enqueue([id, string = std::move(string), progress, image = std::move(image), completion = std::move(completion)](
                FloatingStatusGroup& group) {
        group.m_data.replaceTask(id, std::make_shared<FloatingStatusTask>());
        if (auto found = group.m_data.children.find(id); found != group.m_data.children.end()) {
            auto& panel = found->second;
            // Progress arrives in percent: 50 becomes 0.5 on the bar.
            panel->setProgress(progress / 100);
            // An absent string replaces the old text with "Updating..." rather than keeping it.
            panel->setString(string.value_or("Updating..."));
            if (image) {
                panel->setImage(image);
                panel->updateImageLayer();
            }
        }
        // The completion runs even when no panel has the identifier.
        if (completion)
            completion();
    });
}

void FloatingStatusGroup::stopFloatingProgress(std::optional<std::string> identifier, Block completion)
{
    // Without an identifier, every panel is stopped, not only the default identifier's.
    if (!identifier) {
        // The panels on screen go now, as a start shows its panel now: a start made after this
        // call in the same turn keeps its panel. The data is cleared in turn, before the
        // registrations asked for after this call.
        removeAll();
        if (completion)
            enqueue([completion = std::move(completion)](FloatingStatusGroup&) { completion(); });
        return;
    }
    enqueue([identifier = std::move(*identifier), completion = std::move(completion)](FloatingStatusGroup& group) {
        // An unknown identifier is logged by remove, and the completion still runs.
        group.remove(identifier);
        if (completion)
            completion();
    });
}

void FloatingStatusGroup::floatingProgressIsActive(
    std::optional<std::string> identifier, std::function<void(bool)> completion)
{
    const std::string id = identifier.value_or(m_defaultIdentifier);
    enqueue([id, completion = std::move(completion)](FloatingStatusGroup& group) {
        bool active = false;
        if (auto found = group.m_data.children.find(id); found != group.m_data.children.end()) {
            auto& panel = found->second;
            // An indeterminate panel always counts as active. Otherwise progress 0.4 is active,
            // while progress 1 or a cancelled panel is not.
            active = panel->isIndeterminate() || (panel->progress() < 1 && !panel->isCanceled());
        }
        if (completion)
            completion(active);
    });
}

void FloatingStatusGroup::remove(const std::string& identifier)
{
    // The panel is looked up before m_data drops it, because the panel is still needed for the
    // teardown below.
    auto found = m_data.children.find(identifier);
    if (found == m_data.children.end()) {
        Log::error(QRVKUtils::makeError("invalid identifier " + identifier));
        return;
    }
    // Copying the pointer keeps the panel alive after m_data.remove releases the map's reference.
    auto panel = found->second;
    try {
        m_data.remove(identifier);
    } catch (const Error& error) {
        Log::error { error };
        return;
    }
    // The pulse is stopped and the handler cleared before the panel leaves the view tree, so no
    // stale cancel can reach the group.
    panel->setIndeterminate(false);
    panel->setEventHandler(nullptr);
    panel->removeFromSuperview();
    updateFrame();
    stackDialogs();
}

void FloatingStatusGroup::cancel(const std::string& identifier)
{
    // The block is taken out on the first request, so a second request made before the removal
    // neither runs it again nor removes anything.
    auto entry = m_data.cancellationBlocks.find(identifier);
    if (entry == m_data.cancellationBlocks.end())
        return;
    // Taking the block out on the first request means a repeated request finds no entry and
    // returns above.
    Block block = std::move(entry->second);
    m_data.cancellationBlocks.erase(entry);
    Log::error("⚠️ cancel", identifier);
    if (block)
        block();
    // The panel is removed even when the block was empty.
    remove(identifier);
}

void FloatingStatusGroup::removeAll()
{
    // The view tree is cleared now; m_data is cleared in queue order, after work asked for
    // earlier.
    takeAllAway();
    enqueue([](FloatingStatusGroup& group) { group.clearData(); });
}

void FloatingStatusGroup::takeAllAway()
{
    // The local reference keeps the group alive while it removes itself from its host, which may
    // hold the last reference.
    auto keep = shared_from_this();
    for (auto& panel : dialogs()) {
        panel->setIndeterminate(false);
        panel->removeFromSuperview();
        panel->setEventHandler(nullptr);
    }
    // The group leaves its host too. The next start adds it again and, finding a different
    // superview, registers a new frame observer.
    removeFromSuperview();
}

void FloatingStatusGroup::clearData()
{
    // Stored tasks are forgotten, not cancelled, and no block runs.
    m_data.children.clear();
    m_data.cancellationBlocks.clear();
    m_data.tasks.clear();
}

} // namespace VURIV
