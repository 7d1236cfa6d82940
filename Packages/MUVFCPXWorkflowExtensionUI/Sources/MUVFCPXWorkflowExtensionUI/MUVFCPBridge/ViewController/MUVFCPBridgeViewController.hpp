#pragma once

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DropZones.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/InterfaceClasses.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSyncController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/SearchActionViewController.hpp"

#include "MUVFCPXWorkflowExtension/ViewController/FCPExtensionViewController.hpp"
#include "QRVKUtils/Definitions/BundleProperties.hpp"
#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberView.hpp"
#include "VURIV/Views/DragTarget/DragEvents.hpp"

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/PasteboardItem.hpp"
#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Media/CMTime.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class DirectoryWatchSource;
class Error;
class ImageView;
class StackView;
class TextField;
class View;
} // namespace platform

namespace QRVKTime {
class TimerModel;
}

namespace MUVXPC {
class MUVRemoteExportSettings;
class ServiceHost;
} // namespace MUVXPC

namespace MUVFCPXWorkflowExtensionUI {

class DragInView;

// The panel: transport, selection, search and drag-out tiles that remote-control the main application
// from inside the video editor, and the drop zones that send it the editor's material. Its view and
// outlets come from the interface file "MUVFCPBridgeViewController"; the root view is a drop target.
//
// Its behaviour is split by concern over several source files: set-up, state and teardown here; the
// link to the main application in +Connection; playhead sync, the transport controls, drag-out
// requests and drop zones in their own files. Main thread only. The playhead sync is an object of its
// own bound to its serial queue (PlayheadSyncController): the editor's reports, the ticks and the main
// application's replies reach it, never the panel; the panel posts to it and never waits for it. Every
// message to the main application leaves from that queue, in the order the panel gave it.
class MUVFCPBridgeViewController : public MUVFCPXWorkflowExtension::FCPExtensionViewController,
                                   public SearchActionViewControllerDelegate {
public:
    static constexpr const char* nibName = "MUVFCPBridgeViewController";

    MUVFCPBridgeViewController();
    // The platform's constructor: the arguments are ignored, the panel always loads its own file.
    MUVFCPBridgeViewController(std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    // From an interface file: the same start, its own interface file unless the file names another.
    explicit MUVFCPBridgeViewController(const platform::Coder& coder);
    ~MUVFCPBridgeViewController() override;

    std::string className() const override { return "MUVFCPXWorkflowExtensionUI.MUVFCPBridgeViewController"; }

    // The main bundle's identifier, else the panel's own; names the link's host. Worked out once.
    static const std::string& bundleID();

    // Outlets, each may be absent.
    std::shared_ptr<DragOutActionView> bounceProjectView;
    std::shared_ptr<DragOutActionView> importProjectView;
    std::shared_ptr<DragOutActionView> reconformProjectView;
    std::shared_ptr<SearchActionView> searchActionView;
    std::shared_ptr<platform::TextField> statusField;
    std::shared_ptr<VURIV::TimelineScrubberView> timelineScrubberView;
    std::shared_ptr<platform::StackView> transportView;
    std::shared_ptr<platform::View> uiView;
    std::shared_ptr<platform::TextField> versionField;
    std::shared_ptr<platform::Button> muvRemoteStatusButton;
    std::shared_ptr<ImageButton> clearSelectionButton;
    std::shared_ptr<platform::ImageView> connectionStatusImageView;
    std::shared_ptr<DragInView> dragInSendAllView;
    std::shared_ptr<DragInView> dragInSendOnlySettingsView;
    std::shared_ptr<DragInView> dragInSendReconformView;
    std::shared_ptr<platform::View> dragInView;
    std::shared_ptr<platform::View> dragOutView;
    std::shared_ptr<ImageButton> inPointButton;
    std::shared_ptr<platform::Button> nextMarkerButton;
    std::shared_ptr<ImageButton> outPointButton;
    std::shared_ptr<platform::Button> playButton;
    std::shared_ptr<platform::Button> previousMarkerButton;
    std::shared_ptr<platform::Button> reloadTimelineButton;
    std::shared_ptr<ImageButton> replaceButton;
    std::shared_ptr<platform::Button> seekToEndButton;
    std::shared_ptr<platform::Button> seekToStartButton;
    std::shared_ptr<platform::Button> stepBackButton;
    std::shared_ptr<platform::Button> stepForwardButton;
    std::shared_ptr<ImageButton> timelineSyncButton;
    // Shown while a dropped document is read; its click cancels the read.
    std::shared_ptr<platform::Button> cancelDropReadButton;

    // clearSelectionButton, inPointButton, outPointButton, replaceButton, those present; worked out once.
    const std::vector<std::shared_ptr<ImageButton>>& controlButtons();

    // Actions (transport, selection and sync controls).
    void handleMUVRemoteStatusButton(const std::shared_ptr<platform::ActionSender>& sender);
    void handlePlayButton(const std::shared_ptr<platform::ActionSender>& sender);
    void seekToStart(const std::shared_ptr<platform::ActionSender>& sender);
    void seekToEnd(const std::shared_ptr<platform::ActionSender>& sender);
    void seekToPreviousMarker(const std::shared_ptr<platform::ActionSender>& sender);
    void seekToNextMarker(const std::shared_ptr<platform::ActionSender>& sender);
    void stepBack(const std::shared_ptr<platform::ActionSender>& sender);
    void stepForward(const std::shared_ptr<platform::ActionSender>& sender);
    void handleTimelineSync(const std::shared_ptr<platform::ActionSender>& sender);
    void handleReplaceButton(const std::shared_ptr<platform::ActionSender>& sender);
    void handleSelectionButton(const std::shared_ptr<platform::ActionSender>& sender);
    void handleTimelineReloadButton(const std::shared_ptr<platform::ActionSender>& sender);
    // Cancels the read of a dropped document, where one is going on.
    void handleCancelDropReadButton(const std::shared_ptr<platform::ActionSender>& sender);

    // State. Each setter runs its whole effect on every assignment (isVisible only on a change).
    // For tests and the panel harness only: the sync timer, to see its pace and state.
    const std::shared_ptr<QRVKTime::TimerModel>& syncTimer() const { return m_playheadSync->timer(); }
    // The link's host, made with the panel and never replaced; the sync holds it and sends through it.
    const std::shared_ptr<MUVXPC::ServiceHost>& xpcHost() const { return m_playheadSync->serviceHost(); }
    // Any thread may read it.
    bool timelineSync() const { return m_playheadSync->isSyncing(); }
    virtual void setTimelineSync(bool sync);
    bool isEnabled() const { return m_isEnabled; }
    virtual void setEnabled(bool enabled);
    bool clientConnected() const { return m_clientConnected; }
    virtual void setClientConnected(bool connected);
    const std::shared_ptr<MUVXPC::MUVRemoteExportSettings>& audioSettings() const { return m_audioSettings; }
    bool isVisible() const { return m_isVisible; }
    virtual void setIsVisible(bool visible);
    bool dragInState() const { return m_dragInState; }
    virtual void setDragInState(bool state);
    const QRVKUtils::BundleProperties& buildProperties() const { return m_buildProperties; }

    void viewDidLoad() override;
    void viewDidAppear() override;
    virtual void setupUI();
    virtual void setupControls();
    // Tears the panel down once its view leaves the window: saves the preferences, stops observing
    // the timeline, disposes the link, releases the sync timer, lets go of every callback handed out
    // and takes the root view out of the tree.
    virtual void dispose();
    virtual void loadPreferences();
    virtual void savePreferences();

    // The link to the main application.
    // Makes the link's host once, with its handlers, and starts it. When it cannot be published
    // (another panel holds its name, the runtime folder is read-only or full, no descriptor to spare),
    // the status line says why, the log says it once for each cause, and the panel tries again every hostRetryInterval
    // seconds and as soon as an entry of the runtime folder goes away (the other panel withdrawing the name), until it
    // is published or torn down.
    virtual void startXPCHost();
    static constexpr double hostRetryInterval = 3.0;
    // What the status line shows while the host cannot be published; nothing once it is.
    const std::optional<std::string>& hostUnavailableReason() const { return m_hostUnavailableReason; }
    // What it shows, until a main application connects, once one of another version was refused.
    static constexpr const char* otherVersionStatus = "MUV is a different version";
    // What it shows for a while when the MUV button could not open MUV.
    static constexpr const char* cannotOpenMUVStatus = "Could not open MUV: no program here opens it";
    static constexpr double statusMessageSeconds = 6.0;
    // Asks the main application for its timeline duration, region summary and frame rate. A duration
    // or frame rate the link gives up leaves the scrubber's and the sync timer's as they were.
    virtual void requestRemoteTimelineUpdates();
    // A reply of the main application that its reader refused, said with the reader's reason, paced
    // (each kind on its own): a main application may answer so every time. Any thread.
    enum class RefusedReply { timelineSummary, share };
    static void logRefusedReply(RefusedReply reply, const std::string& why);

    // Playhead sync, with the sender of the panel's messages: the timer, the editor's reports, the
    // replies, the scrubber's events and the play button run there (PlayheadSyncController, whose
    // methods carry the names of the sync's operations). For tests only, to reach its queue and state:
    // the panel itself uses its member.
    const std::shared_ptr<PlayheadSyncController>& playheadSync() const { return m_playheadSync; }

    // Transport and selection commands.
    // Sends a seek or step command, marks the main application stopped and, with sync on, fetches its
    // new playhead at once.
    void sendTransportCommand(const PlayheadSyncController::Message& command);
    // The play button's click, less its taking the keyboard: the button shows the new state, and
    // the main application plays (with sync on, from the host's playhead) or stops.
    void playOrStop(bool playing);
    void setInPoint();
    void setOutPoint();
    void clearSelection();
    void replaceSelectedRegions();

    // Drag-out requests, the tiles' action handlers.
    virtual void importProject();
    virtual void importReconform();
    virtual void bounce();
    // Their replies, on the link's reply queue.
    void importAudioFromContainer(const std::optional<platform::Data>& data);
    void importReconformAudioFromContainer(const std::optional<platform::Data>& data);
    void bounceAudioFromContainer(const std::optional<platform::Data>& data);

    // Drop zones.
    virtual void setupDragTarget();
    bool handleDragTargetEvent(const VURIV::DragTargetEvent& event);
    virtual void updateDragInZones(platform::Point location);
    virtual bool handleDrop(const platform::DraggingInfo& info);
    // Sends dropped Final Cut Pro XML with the index of the zone it went to; answers whether it went.
    // The bytes are shared with their source (a drop's pasteboard): the link sends them uncopied.
    virtual bool handleDragEvent(std::shared_ptr<const platform::Data> data, int options);

    // Keys no control of the panel used (the play button, the scrubber but for its own keys): Space
    // plays or stops, and in trigger mode the keys that stand for a transport or selection action act
    // as typed in the trigger field. Other text makes no trigger here: that is the field's, typed
    // where it shows.
    void keyDown(const platform::Event& event) override;

    // The search panel's reports.
    void sendRemoteSearch(const std::string& string) override;
    void actionTrigger(SearchActionViewController& controller, const std::string& string) override;
    void triggerModeChanged(SearchActionViewController& controller) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;
    bool setOutlet(const std::string& name, const OutletValue& value) override;

protected:
    std::shared_ptr<MUVFCPBridgeViewController> self()
    {
        return std::static_pointer_cast<MUVFCPBridgeViewController>(shared_from_this());
    }
    std::weak_ptr<MUVFCPBridgeViewController> weakSelf() { return self(); }
    // Makes the play button the first responder of the view's window, when both exist. `ifFree`: only
    // where nothing in the window holds the keyboard, so that a text field being typed in, or a control
    // the person gave it to, keeps it (start-up and MUV connecting take nothing from them); a click on
    // the panel's background is the person's own way out of the field, and gives it to the button with
    // its ring.
    enum class KeyboardTaking { ifFree, always };
    void makePlayButtonFirstResponder(KeyboardTaking taking = KeyboardTaking::ifFree);
    // A left press in the panel's window, seen before the view under it has it: a click on a button or
    // a tile brings the keyboard home to the play button, as a click on the background does, so that
    // Space plays or stops whatever the person clicked since Tab put the ring elsewhere. The search row
    // keeps its own rule (its field takes the keyboard), and so does a view that takes the keyboard on a
    // click (the scrubber).
    void leftPressSeen(const platform::Event& event);
    // Sends the frame-rate request whose reply updates the sync timer.
    void requestRemoteFrameRate();
    // The status line: connected, disconnected, why the host cannot be published, or that a main
    // application of another version was refused.
    void showConnectionStatus();
    // Says `message` on the status line for statusMessageSeconds, then the connection's state again,
    // unless the line has said something else meanwhile.
    void showStatusMessage(const std::string& message, const std::string& toolTip);
    // Says why the host could not be published and arranges the next tries.
    void hostCouldNotStart(const platform::Error& error);
    void stopHostRetries();

private:
    // Reads the dropped document from the drag (which may take a while) while the panel goes on, with
    // the status line saying so meanwhile, then sends it to `zone`. Answers whether the drop is taken:
    // false where it offers no document, or where the bytes were at hand and could not be sent.
    bool readDroppedXML(const platform::Pasteboard& pasteboard, DropZone zone);
    // Sends the document read to `zone`, or says why it could not be read or sent; answers whether it went.
    bool sendDroppedXML(std::shared_ptr<const platform::Data> data,
        std::optional<platform::PasteboardReadFailure> failure, DropZone zone);
    // The read in progress ends: cancelled, or (endDropRead) done; the status line as before.
    void cancelDropRead();
    void endDropRead();

    // Made with the panel, with the link's host, and never replaced.
    const std::shared_ptr<PlayheadSyncController> m_playheadSync;
    bool m_isEnabled = false;
    bool m_clientConnected = false;
    std::optional<std::string> m_hostUnavailableReason;
    // The reason in full, with the file it is about where there is one: the status line's tooltip.
    std::string m_hostUnavailableToolTip;
    // A main application of another version was refused since the last connection.
    bool m_otherVersionRefused = false;
    // Lines that any process of the user can cause at will, by registering and going away: paced.
    // A peer that ends is news, not a failure; one of another version is an error.
    static void logLinkEnd(const std::string& line);
    static void logOtherVersion(const std::string& line);
    platform::PacedLog m_linkEndLog { logLinkEnd };
    platform::PacedLog m_otherVersionLog { logOtherVersion };
    // Tries of an earlier failure find a newer round and do nothing.
    std::uint64_t m_hostRetryRound = 0;
    std::shared_ptr<platform::DirectoryWatchSource> m_hostFolderWatch;
    std::shared_ptr<MUVXPC::MUVRemoteExportSettings> m_audioSettings;
    bool m_isVisible = false;
    bool m_dragInState = false;
    // The number of the drop whose document is being read (0: none) and what cancels its read: a
    // later drop or a cancel makes an earlier read's end do nothing.
    std::uint64_t m_dropRead = 0;
    std::uint64_t m_dropReads = 0;
    std::function<void()> m_cancelDropRead;
    QRVKUtils::BundleProperties m_buildProperties;
    std::optional<std::vector<std::shared_ptr<ImageButton>>> m_controlButtons;
    // Shows leftPressSeen the panel's presses while the panel is visible.
    std::shared_ptr<void> m_pressMonitor;
    // Counts what the status line was told: a timed message gives way only to the connection's state.
    std::uint64_t m_statusMessages = 0;
};

} // namespace MUVFCPXWorkflowExtensionUI
