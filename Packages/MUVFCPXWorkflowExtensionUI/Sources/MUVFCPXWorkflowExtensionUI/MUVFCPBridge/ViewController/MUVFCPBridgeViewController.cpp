/*
 * Builds, links and tears down the extension's panel, which drives the main application through a
 * service host and shows its playhead. The constructors create the playhead sync and the export
 * settings before any view exists. viewDidLoad wires the scrubber and play button into the sync,
 * marks the panel unlinked and turns the lock on, while setupUI and setupControls give the tiles
 * and transport their titles, images and handlers. setClientConnected decides what is enabled and
 * starts each new link. setIsVisible attaches the sync to the host's timeline when shown and calls
 * dispose when hidden; the action and outlet tables map interface-file names onto members.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/MUVFCPBridgeViewController.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"

#include "MUVBase/Definitions/InternalApplication.hpp"
#include "MUVIcon/Action.hpp"
#include "MUVIcon/Logo.hpp"
#include "MUVIcon/Transport.hpp"
#include "MUVIcon/Zuvavu.hpp"
#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "MUVXPC/MUVRemoteExportSettings.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/StackView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Bundle.hpp"
#include "Platform/Foundation/UserDefaults.hpp"
#include "Platform/Graphics/Color.hpp"

#include <algorithm>
#include <sstream>
#include <utility>

namespace MUVFCPXWorkflowExtensionUI {

using namespace platform;
namespace Log = QRVKUtils::Log;
using Mode = DragOutActionViewController::Mode;

namespace {

    // Keys in the standard user defaults, read through preference, where a missing key counts as
    // true, and written by savePreferences.
    constexpr const char* triggerModeKey = "triggerMode";
    constexpr const char* timelineSyncKey = "timelineSync";

    // Yields text such as "<ClassName: 0x…>", so log lines from two panels differ by the
    // controller's address.
    std::string describe(const MUVFCPBridgeViewController& controller)
    {
        std::ostringstream text;
        text << "<" << controller.className() << ": " << &controller << ">";
        return text.str();
    }

    // A null control is skipped, so setEnabled can name every outlet even when the interface file
    // left some unconnected.
    template <class T> void setEnabledIfPresent(const std::shared_ptr<T>& control, bool enabled)
    {
        if (control)
            control->setEnabled(enabled);
    }

    // Sets the normal image and the pressed (alternate) image together; a missing button gets
    // neither.
    template <class B>
    void setImages(
        const std::shared_ptr<B>& button, const std::shared_ptr<Image>& image, const std::shared_ptr<Image>& alternate)
    {
        if (!button)
            return;
        button->setImage(image);
        button->setAlternateImage(alternate);
    }

    // The image fills the button but for a 2-point margin on every side.
    Size insetImageSize(const ImageButton& button)
    {
        // A 24 by 20 frame gives a 20 by 16 image; a frame under 4 points on a side gives 0 there
        // rather than a negative size.
        const Size size = button.frame().size;
        return { std::max(0.0, size.width - 4), std::max(0.0, size.height - 4) };
    }

    // A missing key reads as true; otherwise the stored Boolean.
    bool preference(const UserDefaults& defaults, const std::string& key)
    {
        // Because a missing key reads as true, the trigger mode and the timeline lock both start
        // on until the panel saves them.
        return defaults.object(key) ? defaults.boolean(key) : true;
    }

} // namespace

// The sync is made here, before any outlet is set, with a service host for this process's bundle
// identifier and the timescale store; it lives as long as the controller.
MUVFCPBridgeViewController::MUVFCPBridgeViewController()
    : FCPExtensionViewController(nibName, moduleBundle())
    , m_playheadSync(PlayheadSyncController::make(MUVXPC::ServiceHost::make(bundleID()), fcpTimescaleStore()))
    , m_audioSettings(std::make_shared<MUVXPC::MUVRemoteExportSettings>())
{
}

// The name and bundle passed in are dropped: the panel still loads nibName from moduleBundle
// through the default constructor.
MUVFCPBridgeViewController::MUVFCPBridgeViewController(std::string, std::shared_ptr<Bundle>)
    : MUVFCPBridgeViewController()
{
}

// Made from an archive, but with the same sync and export settings as the default constructor.
MUVFCPBridgeViewController::MUVFCPBridgeViewController(const Coder& coder)
    : FCPExtensionViewController(coder, nibName, moduleBundle())
    , m_playheadSync(PlayheadSyncController::make(MUVXPC::ServiceHost::make(bundleID()), fcpTimescaleStore()))
    , m_audioSettings(std::make_shared<MUVXPC::MUVRemoteExportSettings>())
{
}

MUVFCPBridgeViewController::~MUVFCPBridgeViewController()
{
    // dispose normally removes the monitor and clears the member; this covers a panel destroyed
    // while still shown.
    if (m_pressMonitor)
        Application::shared()->removeMonitor(m_pressMonitor);
    Log::debug("* { 🗑 MUVFCPBridgeViewController }");
}

const std::string& MUVFCPBridgeViewController::bundleID()
{
    // Worked out once per process and shared by every instance: the main bundle's identifier, or
    // the one MUVBase::bundleID gives for the bridge when the bundle has none.
    static const std::string identifier
        = Bundle::main()->bundleIdentifier().value_or(MUVBase::bundleID(MUVBase::InternalApplication::muvfcpBridge));
    return identifier;
}

const std::vector<std::shared_ptr<ImageButton>>& MUVFCPBridgeViewController::controlButtons()
{
    // Built on the first call and then kept: absent outlets are left out, so callers never meet a
    // null button, but an outlet set after that call never joins the list.
    if (!m_controlButtons) {
        m_controlButtons.emplace();
        for (const auto& button : { clearSelectionButton, inPointButton, outPointButton, replaceButton })
            if (button)
                m_controlButtons->push_back(button);
    }
    return *m_controlButtons;
}

// MARK: - Loading and set-up

void MUVFCPBridgeViewController::viewDidLoad()
{
    // The base loads first, so the view and outlets exist before anything below touches them.
    FCPExtensionViewController::viewDidLoad();
    auto root = view();
    // The view gets a layer whose background is clear, so nothing is painted behind the panel's
    // own controls.
    root->setWantsLayer(true);
    root->layer()->setBackgroundColor(Color::clearColor());
    const auto version = m_buildProperties.fullApplicationVersion();
    Log::debug("☎️", describe(*this), version);
    // A build with no version shows an empty field.
    if (versionField)
        versionField->setStringValue(version.value_or(""));
    setupDragTarget();
    setupUI();
    // The sync shows the main application's playhead on the scrubber, reached through the panel on
    // the main thread; without a scrubber it sends none of the editor's reports.
    if (timelineScrubberView) {
        // The callback holds the panel weakly: the sync stores it, and a strong capture would keep
        // the panel alive as long as the sync.
        m_playheadSync->attachScrubber([weak = weakSelf()](double time) {
            auto self = weak.lock();
            if (self && self->timelineScrubberView)
                self->timelineScrubberView->update(time);
        });
    }
    // The play button shows whether the main application plays, as its replies say, so that a click
    // on it does what it shows: stop while the main application plays, whoever started it.
    m_playheadSync->attachPlayButton([weak = weakSelf()](bool playing) {
        // A reply that arrives after the panel is gone is dropped here.
        auto self = weak.lock();
        if (!self)
            return;
        // A reply of a link that has ended since does not light the button of a panel MUV left.
        if (self->playButton)
            self->playButton->setState(
                playing && self->m_clientConnected ? ControlStateValue::on : ControlStateValue::off);
    });
    // Starts unlinked: every control is greyed, the scrubber's events are cleared and the play
    // button is off. The lock turned on next asks nothing of the main application, since there is
    // no link yet; loadPreferences replaces it with the stored value once the panel is shown.
    setClientConnected(false);
    setTimelineSync(true);
    std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();
    // Deferred by 0.3 seconds, by which time the view may sit in a window; if it does not,
    // makePlayButtonFirstResponder returns without doing anything.
    DispatchQueue::main()->asyncAfter(DispatchTime::now() + 0.3, [weak] {
        if (auto self = weak.lock())
            self->makePlayButtonFirstResponder();
    });
}

void MUVFCPBridgeViewController::viewDidAppear()
{
    FCPExtensionViewController::viewDidAppear();
    Log::debug("☎️", describe(*this), m_buildProperties.fullApplicationVersion());
}

void MUVFCPBridgeViewController::makePlayButtonFirstResponder(KeyboardTaking taking)
{
    // A view not yet loaded, or loaded but in no window, leaves the keyboard where it is.
    auto window = isViewLoaded() ? view()->window() : nullptr;
    if (!playButton || !window)
        return;
    // The keyboard stays where the person put it, as on this desktop: what is typed next goes there.
    auto holder = std::dynamic_pointer_cast<View>(window->firstResponder());
    // With ifFree, a visible view of this window that accepts keys keeps them; for example, with
    // the cursor in a text field the button does not take the keyboard.
    if (taking == KeyboardTaking::ifFree && holder && holder != playButton && holder->window() == window
        && !holder->isHiddenOrHasHiddenAncestor() && holder->acceptsKeyboardFocus())
        return;
    if (taking == KeyboardTaking::always) {
        // The click was not on the button: it takes the keyboard as Tab gives it, with its ring, so
        // that the person sees where the keys they type next go.
        auto before = playButton->previousValidKeyView();
        // Moving on from the key view before the button lands on it when the button is next in the
        // key loop; otherwise the direct call below gives it the keyboard.
        if (before && window->selectKeyViewFollowingView(*before) && window->firstResponder() == playButton)
            return;
    }
    window->makeFirstResponder(playButton);
}

void MUVFCPBridgeViewController::setupUI()
{
    // All three tiles, the search view and the scrubber must be present; if any is missing,
    // nothing is set up, not even the transport's images.
    if (!importProjectView || !reconformProjectView || !bounceProjectView || !searchActionView || !timelineScrubberView)
        return;
    setupControls();

    using PasteboardTypes = std::vector<PasteboardType>;
    // The project tiles offer the host's own pasteboard types plus a string; the bounce tile
    // offers a file URL and a string.
    PasteboardTypes fcpTypes = MUVUtils::PasteboardTypes::finalCutTypes();
    fcpTypes.push_back(PasteboardType::string);
    const PasteboardTypes fileTypes { PasteboardType::fileURL, PasteboardType::string };
    std::weak_ptr<MUVFCPBridgeViewController> weak = weakSelf();

    // Tile::types refers to the locals above, so a Tile is valid only within this function;
    // request is the member function a click on that tile runs.
    struct Tile {
        std::shared_ptr<DragOutActionView> view;
        const PasteboardTypes& types;
        void (MUVFCPBridgeViewController::*request)();
        std::map<Mode, std::string> titles;
        std::map<Mode, std::shared_ptr<Image>> icons;
    };
    using namespace MUVIcon;
    // Each tile has a title and an icon for every drag mode, idle, loading, draggable and
    // dragging.
    const Tile tiles[] = {
        { importProjectView, fcpTypes, &MUVFCPBridgeViewController::importProject,
            { { Mode::idle, "Import Project" }, { Mode::loading, "Loading..." }, { Mode::draggable, "Ready" },
                { Mode::dragging, "Drag to an event..." } },
            { { Mode::idle, Zuvavu::importProject() }, { Mode::loading, Zuvavu::importProject() },
                { Mode::draggable, Zuvavu::importProjectActive() }, { Mode::dragging, Zuvavu::importProjectDrag() } } },
        { reconformProjectView, fcpTypes, &MUVFCPBridgeViewController::importReconform,
            { { Mode::idle, "Import Reconform" }, { Mode::loading, "Loading..." }, { Mode::draggable, "Ready" },
                { Mode::dragging, "Drag to the timeline..." } },
            { { Mode::idle, Zuvavu::reconform() }, { Mode::loading, Zuvavu::reconform() },
                { Mode::draggable, Zuvavu::reconformActive() }, { Mode::dragging, Zuvavu::reconformActive() } } },
        { bounceProjectView, fileTypes, &MUVFCPBridgeViewController::bounce,
            { { Mode::idle, "Bounce" }, { Mode::loading, "Loading..." }, { Mode::draggable, "Ready" },
                { Mode::dragging, "Drag to the timeline" } },
            { { Mode::idle, Zuvavu::bounce() }, { Mode::loading, Zuvavu::bounce() },
                { Mode::draggable, Zuvavu::bounceActive() }, { Mode::dragging, Zuvavu::bounceActive() } } },
    };
    for (const auto& tile : tiles) {
        // The drag types are set only when the tile's controller has a drag view.
        auto& controller = *tile.view->controller();
        if (controller.dragOutView)
            controller.dragOutView->setDragTypes(tile.types);
        // Holds the panel weakly and the member pointer, so a click runs importProject,
        // importReconform or bounce on the live panel, and does nothing once it is gone.
        controller.setActionHandler([weak, request = tile.request] {
            if (auto self = weak.lock())
                ((*self).*request)();
        });
        controller.setTitles(tile.titles);
        // The tile starts with its idle title; at would throw without one, and every tile above
        // has it.
        controller.setTitle(tile.titles.at(Mode::idle));
        controller.setIcons(tile.icons);
    }
    // When the bounce tile returns to idle, the range picked on the scrubber is cleared.
    bounceProjectView->controller()->setModeChangedHandler([weak](Mode mode) {
        auto self = weak.lock();
        if (self && mode == Mode::idle && self->timelineScrubberView)
            self->timelineScrubberView->clearSelection();
    });

    // The search tile reports to this panel, triggerModeChanged among its calls; dispose sets it
    // back to null.
    searchActionView->controller()->setDelegate(self());
    // The scrubber's events go to the sync (its handleScrubberEvent), which the handler holds weakly.
    timelineScrubberView->setEventHandler(
        [sync = std::weak_ptr(m_playheadSync)](const VURIV::TimelineScrubberView::Event& event) {
            // Events that come after the sync is gone are dropped.
            if (auto owner = sync.lock())
                owner->handleScrubberEvent(event);
        });
}

void MUVFCPBridgeViewController::setupControls()
{
    using namespace MUVIcon;
    // Each transport button gets its image and its pressed image; a missing button is skipped.
    setImages(playButton, Transport::play(), Transport::playDown());
    setImages(seekToStartButton, Transport::toBeginning(), Transport::toBeginningDown());
    setImages(seekToEndButton, Transport::toEnd(), Transport::toEndDown());
    setImages(previousMarkerButton, Transport::previousMarker(), Transport::previousMarkerDown());
    setImages(nextMarkerButton, Transport::nextMarker(), Transport::nextMarkerDown());
    setImages(stepBackButton, Transport::stepBack(), Transport::stepBackDown());
    setImages(stepForwardButton, Transport::stepForward(), Transport::stepForwardDown());
    // The transport says what each button does, as the panel's other buttons do.
    for (const auto& [button, toolTip] :
        { std::pair { playButton, "Play or stop MUV" }, std::pair { seekToStartButton, "Go to the start in MUV" },
            std::pair { seekToEndButton, "Go to the end in MUV" },
            std::pair { previousMarkerButton, "Go to the previous marker in MUV" },
            std::pair { nextMarkerButton, "Go to the next marker in MUV" },
            std::pair { stepBackButton, "Step back in MUV" }, std::pair { stepForwardButton, "Step forward in MUV" } })
        if (button)
            button->setToolTip(toolTip);
    // The status button opens the main application, as its tooltip says.
    if (muvRemoteStatusButton)
        muvRemoteStatusButton->setToolTip("Open MUV");
    // A toggle keeps its state between clicks, so the lock image shows off and the active image
    // shows on; the image is sized after the frame, inset by 2 points a side.
    if (timelineSyncButton) {
        timelineSyncButton->setButtonType(ButtonType::toggle);
        setImages(timelineSyncButton, Zuvavu::lock(), Zuvavu::lockActive());
        timelineSyncButton->setToolTip("Lock timeline to MUV");
        timelineSyncButton->setImageSize(insetImageSize(*timelineSyncButton));
    }
    struct Tool {
        const std::shared_ptr<ImageButton>& button;
        const std::shared_ptr<Image>& image;
        const char* toolTip;
    };
    for (const auto& tool : { Tool { replaceButton, Zuvavu::replace(), "Replace selection in MUV" },
             Tool { inPointButton, Zuvavu::setInPoint(), "Set in point in MUV" },
             Tool { outPointButton, Zuvavu::setOutPoint(), "Set out point in MUV" },
             Tool { clearSelectionButton, Zuvavu::clear(), "Clear selection in MUV" } }) {
        // A tool whose outlet was never connected is skipped.
        if (!tool.button)
            continue;
        tool.button->setImage(tool.image);
        tool.button->setToolTip(tool.toolTip);
    }
    if (reloadTimelineButton) {
        reloadTimelineButton->setImage(Zuvavu::reload());
        reloadTimelineButton->setToolTip("Refresh markers from MUV");
    }
    // The first call to controlButtons builds its cache here; each of those buttons is inset like
    // the lock and becomes momentary change.
    for (const auto& button : controlButtons()) {
        button->setImageSize(insetImageSize(*button));
        button->setButtonType(ButtonType::momentaryChange);
    }
}

// MARK: - State

void MUVFCPBridgeViewController::setTimelineSync(bool sync)
{
    // The sync holds the switch and its timer.
    m_playheadSync->setSyncing(sync);
    // The button follows the value even when it comes from the saved preferences rather than a
    // click.
    if (timelineSyncButton)
        timelineSyncButton->setState(sync ? ControlStateValue::on : ControlStateValue::off);
    // Unlinked, nothing is asked for now; setClientConnected asks for the timeline updates when
    // the link is made.
    if (sync && m_clientConnected)
        requestRemoteTimelineUpdates();
    Log::debug("timelineSync:", sync);
}

void MUVFCPBridgeViewController::setEnabled(bool enabled)
{
    // The flag is kept, then every control is set, whether or not its outlet is present.
    m_isEnabled = enabled;
    setEnabledIfPresent(timelineSyncButton, enabled);
    setEnabledIfPresent(seekToStartButton, enabled);
    setEnabledIfPresent(seekToEndButton, enabled);
    setEnabledIfPresent(previousMarkerButton, enabled);
    setEnabledIfPresent(nextMarkerButton, enabled);
    setEnabledIfPresent(stepBackButton, enabled);
    setEnabledIfPresent(stepForwardButton, enabled);
    setEnabledIfPresent(playButton, enabled);
    setEnabledIfPresent(timelineScrubberView, enabled);
    setEnabledIfPresent(importProjectView, enabled);
    setEnabledIfPresent(bounceProjectView, enabled);
    setEnabledIfPresent(reconformProjectView, enabled);
    setEnabledIfPresent(searchActionView, enabled);
    setEnabledIfPresent(replaceButton, enabled);
    setEnabledIfPresent(inPointButton, enabled);
    setEnabledIfPresent(outPointButton, enabled);
    setEnabledIfPresent(clearSelectionButton, enabled);
    setEnabledIfPresent(reloadTimelineButton, enabled);
    // Disabling also clears the scrubber's selection; enabling leaves it as it is.
    if (!enabled && timelineScrubberView)
        timelineScrubberView->clearSelection();
    Log::debug("isEnabled:", enabled);
}

void MUVFCPBridgeViewController::setClientConnected(bool connected)
{
    // Set before anything else, because the play button's callback reads it and the controls below
    // are enabled from it.
    m_clientConnected = connected;
    // A refusal by a panel of another version is forgotten once a link is made.
    if (connected)
        m_otherVersionRefused = false;
    setEnabled(connected);
    if (muvRemoteStatusButton)
        muvRemoteStatusButton->setImage(connected ? MUVIcon::Logo::muvApp() : MUVIcon::Logo::muvAppDisabled());
    if (connectionStatusImageView)
        connectionStatusImageView->setImage(connected ? MUVIcon::statusAvailable() : MUVIcon::statusNone());
    if (connected) {
        // A new link starts from where the main application stands now: the time last applied belongs
        // to an earlier link, and the host's playhead may have moved since. The host's timescale and
        // playhead are read now too (on the sync queue), so the first tick moves a host playhead that
        // stands still.
        m_playheadSync->linkStarted();
        // The sync resets first, so the timeline updates and frame rate asked for next meet a
        // fresh link.
        requestRemoteTimelineUpdates();
        requestRemoteFrameRate();
        makePlayButtonFirstResponder();
    } else {
        // A document being read could no longer be sent: its read ends with the link.
        cancelDropRead();
        if (timelineScrubberView)
            timelineScrubberView->clearEvents();
        // Whatever MUV did last, it plays nothing while it is away: the button, lit, would say it
        // does. MUV's replies light it again once it is back and playing.
        if (playButton)
            playButton->setState(ControlStateValue::off);
    }
    // Shown after the icons are set, so the status line matches the new state.
    showConnectionStatus();
    Log::debug(describe(*this), connected, statusField ? statusField->stringValue() : std::string());
}

void MUVFCPBridgeViewController::setIsVisible(bool visible)
{
    // A repeated value does nothing, so the observer is added once per showing and dispose runs
    // once per hiding.
    if (visible == m_isVisible)
        return;
    m_isVisible = visible;
    Log::debug("☎️ MUVFCPBridgeViewController isVisible", visible);
    if (!visible) {
        dispose();
        return;
    }
    // With no host, the sync gets a null editor and no timeline is observed.
    auto host = fcp();
    // The sync talks to the editor it observes, the one this panel's fcp() gives.
    m_playheadSync->setEditor(host);
    if (auto timeline = host ? host->timeline() : nullptr)
        timeline->addTimelineObserver(m_playheadSync);
    // The service host starts before the preferences load, so the restored lock can ask for
    // timeline updates if a link already exists.
    startXPCHost();
    loadPreferences();
    // Watches this application's left mouse presses: each one goes to leftPressSeen and is
    // returned unchanged. The monitor is kept so dispose and the destructor can remove it.
    m_pressMonitor = Application::shared()->addLocalMonitorForEvents(
        EventMask::of(EventType::leftMouseDown), [weak = weakSelf()](const std::shared_ptr<Event>& event) {
            if (auto self = weak.lock())
                self->leftPressSeen(*event);
            // The click still goes where it was aimed.
            return event;
        });
}

void MUVFCPBridgeViewController::setDragInState(bool state)
{
    // Unlinked, the reason, or a default text, is shown for 3 seconds and the state is forced off,
    // so the drop view never shows without a link.
    if (!m_clientConnected) {
        // A panel that cannot take the link says why, as its status line does: MUV may well be running,
        // linked to another panel, and cannot connect to this one.
        VURIV::StatusDialog::showQuickInformation(m_hostUnavailableReason.value_or("Connect to MUV first"), 3.0,
            MUVIcon::Action::errorDown(), view(), nullptr);
        state = false;
    }
    // uiView and dragInView trade places: one is hidden while the other is shown.
    m_dragInState = state;
    if (uiView)
        uiView->setHidden(state);
    if (dragInView)
        dragInView->setHidden(!state);
}

// MARK: - Preferences

void MUVFCPBridgeViewController::loadPreferences()
{
    // The trigger mode is restored only when the search tile exists; the lock is restored always.
    auto defaults = UserDefaults::standard();
    if (searchActionView)
        searchActionView->controller()->setTriggerMode(preference(*defaults, triggerModeKey));
    setTimelineSync(preference(*defaults, timelineSyncKey));
}

void MUVFCPBridgeViewController::savePreferences()
{
    auto defaults = UserDefaults::standard();
    // The trigger mode is saved only when the search tile exists, so a missing tile leaves its
    // stored value alone.
    if (searchActionView)
        defaults->set(triggerModeKey, Value(searchActionView->controller()->triggerMode()));
    defaults->set(timelineSyncKey, Value(timelineSync()));
    Log::debug(defaults->debugDescription() + " setting timelineSync to " + (timelineSync() ? "true" : "false"));
}

void MUVFCPBridgeViewController::triggerModeChanged(SearchActionViewController&)
{
    // Kept at once, as the lock is.
    savePreferences();
}

// MARK: - Teardown

void MUVFCPBridgeViewController::dispose()
{
    // The order matters: input and reads stop, preferences are written, the sync leaves the
    // timeline and editor, then the service host and timer go, and last the handlers that could
    // call back into the panel.
    Log::debug("☎️🗑 disposing", describe(*this));
    if (m_pressMonitor)
        Application::shared()->removeMonitor(std::exchange(m_pressMonitor, nullptr));
    cancelDropRead();
    savePreferences();
    // On the disk before the panel goes: the process may end right after.
    UserDefaults::standard()->synchronize();
    auto host = fcp();
    // The host is read again here; when there is none, no observer is removed.
    if (auto timeline = host ? host->timeline() : nullptr)
        timeline->removeTimelineObserver(m_playheadSync);
    // A null editor stops the sync from talking to the host before the service host is disposed.
    m_playheadSync->setEditor(nullptr);
    stopHostRetries();
    xpcHost()->dispose();
    // The sync's timer is released after the service host is disposed, so no tick is left running
    // against it.
    m_playheadSync->releaseTimer();
    if (searchActionView)
        searchActionView->controller()->setDelegate(nullptr);
    // The tiles' handlers are cleared, so no click or mode change reaches a panel that is going
    // away.
    for (const auto& tile : { importProjectView, reconformProjectView, bounceProjectView }) {
        if (!tile)
            continue;
        tile->controller()->setActionHandler(nullptr);
        tile->controller()->setModeChangedHandler(nullptr);
    }
    // A drag target that was never made is skipped.
    auto target = dragTarget();
    if (target)
        target->dispose();
    // The view leaves its superview only when it was loaded; asking for an unloaded view would
    // load it.
    if (isViewLoaded())
        view()->removeFromSuperview();
}

// MARK: - Names for interface files

namespace {

    // Maps the selectors named in interface files to member functions; the table is built once, on
    // the first call.
    const ActionTable<MUVFCPBridgeViewController>& bridgeActions()
    {
        using C = MUVFCPBridgeViewController;
        static const ActionTable<C> table {
            { "handleMUVRemoteStatusButton:", &C::handleMUVRemoteStatusButton },
            { "handlePlayButton:", &C::handlePlayButton },
            { "seekToStart:", &C::seekToStart },
            { "seekToEnd:", &C::seekToEnd },
            { "seekToPreviousMarker:", &C::seekToPreviousMarker },
            { "seekToNextMarker:", &C::seekToNextMarker },
            { "stepBack:", &C::stepBack },
            { "stepForward:", &C::stepForward },
            { "handleTimelineSync:", &C::handleTimelineSync },
            { "handleReplaceButton:", &C::handleReplaceButton },
            { "handleSelectionButton:", &C::handleSelectionButton },
            { "handleTimelineReloadButton:", &C::handleTimelineReloadButton },
            { "handleCancelDropReadButton:", &C::handleCancelDropReadButton },
        };
        return table;
    }

    // Maps outlet names from interface files to the member each one fills; it is built once, like
    // the action table.
    const OutletTable<MUVFCPBridgeViewController>& bridgeOutlets()
    {
        using C = MUVFCPBridgeViewController;
        static const OutletTable<C> table {
            { "bounceProjectView", &C::bounceProjectView },
            { "importProjectView", &C::importProjectView },
            { "reconformProjectView", &C::reconformProjectView },
            { "searchActionView", &C::searchActionView },
            { "statusField", &C::statusField },
            { "timelineScrubberView", &C::timelineScrubberView },
            { "transportView", &C::transportView },
            { "uiView", &C::uiView },
            { "versionField", &C::versionField },
            { "muvRemoteStatusButton", &C::muvRemoteStatusButton },
            { "clearSelectionButton", &C::clearSelectionButton },
            { "connectionStatusImageView", &C::connectionStatusImageView },
            { "dragInSendAllView", &C::dragInSendAllView },
            { "dragInSendOnlySettingsView", &C::dragInSendOnlySettingsView },
            { "dragInSendReconformView", &C::dragInSendReconformView },
            { "dragInView", &C::dragInView },
            { "dragOutView", &C::dragOutView },
            { "inPointButton", &C::inPointButton },
            { "nextMarkerButton", &C::nextMarkerButton },
            { "outPointButton", &C::outPointButton },
            { "playButton", &C::playButton },
            { "previousMarkerButton", &C::previousMarkerButton },
            { "reloadTimelineButton", &C::reloadTimelineButton },
            { "replaceButton", &C::replaceButton },
            { "seekToEndButton", &C::seekToEndButton },
            { "seekToStartButton", &C::seekToStartButton },
            { "stepBackButton", &C::stepBackButton },
            { "stepForwardButton", &C::stepForwardButton },
            { "timelineSyncButton", &C::timelineSyncButton },
            { "cancelDropReadButton", &C::cancelDropReadButton },
        };
        return table;
    }

} // namespace

// cancelOperation: is claimed only while a drop read is running; otherwise the table and then the
// base decide.
bool MUVFCPBridgeViewController::respondsToAction(const std::string& selector) const
{
    // Escape while a drop is being read cancels the read.
    if (selector == "cancelOperation:" && m_dropRead)
        return true;
    return bridgeActions().contains(selector) || FCPExtensionViewController::respondsToAction(selector);
}

bool MUVFCPBridgeViewController::performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // The same test as respondsToAction, so the two always answer alike for cancelOperation:.
    if (selector == "cancelOperation:" && m_dropRead) {
        cancelDropRead();
        return true;
    }
    // The base class sees the selector only when this table does not know it.
    return bridgeActions().perform(*this, selector, sender)
        || FCPExtensionViewController::performAction(selector, sender);
}

bool MUVFCPBridgeViewController::setOutlet(const std::string& name, const OutletValue& value)
{
    // This class's outlet names come first; any name it does not know goes to the base class.
    return bridgeOutlets().set(*this, name, value) || FCPExtensionViewController::setOutlet(name, value);
}

} // namespace MUVFCPXWorkflowExtensionUI
