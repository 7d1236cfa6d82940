#pragma once

#include "MUVFCPXWorkflowExtension/ViewController/HostPlayhead.hpp"

#include "Platform/AppKit/ViewController.hpp"
#include "Platform/ProExtension/FCPXHost.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class RunLoopTimer;
}

namespace VURIV {
class DragTargetView;
}

namespace MUVFCPXWorkflowExtension {

// The base of the panel's controllers. It finds the video editor's host (fcp()), reads the open
// timeline's playhead, sequence range and duration in seconds, moves the host's playhead to a time
// relative to the sequence start, and gives a drop-target root view its dark look and the editor's
// pasteboard types.
//
// The getters and moveFCPPlayhead may be called from any thread; they ask the host afresh each time
// (HostPlayhead.hpp). The rest is main thread only.
//
// The panel's playhead sync (MUVFCPXWorkflowExtensionUI::PlayheadSyncController) also talks to the
// editor, on its own queue: to the host the panel's fcp() gives, through the same helpers. It keeps the
// editor's timescale here, in the store the panel hands it (fcpTimescaleStore).
class FCPExtensionViewController : public platform::ViewController {
public:
    FCPExtensionViewController(std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    // From an interface file.
    explicit FCPExtensionViewController(const platform::Coder& coder);
    // From an interface file, for a subclass with an interface file of its own: that one unless the
    // file names another.
    FCPExtensionViewController(
        const platform::Coder& coder, std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    ~FCPExtensionViewController() override;

    std::string className() const override { return "MUVFCPXWorkflowExtension.FCPExtensionViewController"; }
    // Registers the class under its name for interface files. Safe to call more than once.
    static void registerClass();

    // The root view as a drop target, or nothing when it is of another class.
    virtual std::shared_ptr<VURIV::DragTargetView> dragTarget();

    // A timer slot for subclasses.
    virtual const std::shared_ptr<platform::RunLoopTimer>& dragStateTimer() const { return m_dragStateTimer; }
    virtual void setDragStateTimer(std::shared_ptr<platform::RunLoopTimer> timer)
    {
        m_dragStateTimer = std::move(timer);
    }

    // The host, when the extension has one.
    virtual std::shared_ptr<platform::FCPXHost> fcp() const;

    // The timescale of the host's playhead; moveFCPPlayhead never moves it before it is known. Any
    // thread.
    std::optional<std::int32_t> fcpTimescale() const { return m_fcpTimescale->get(); }
    // Where it is kept and written, as the playhead moves, by the part of a subclass that keeps it on a
    // thread of its own (the panel's sync): shared, so that part never holds the controller.
    const std::shared_ptr<TimescaleStore>& fcpTimescaleStore() const { return m_fcpTimescale; }

    // Playhead seconds from the sequence start; nothing without a host or timeline.
    virtual std::optional<double> fcpRelativeTime() const;
    // The playhead's absolute seconds; 0 without a host or timeline, and 0 (logged) when the time is
    // not a finite number, so it is never sent on.
    virtual double fcpPlayheadTime() const;
    // The sequence's duration in seconds; 0 without a host or timeline.
    virtual double fcpDuration() const;
    // Moves the host's playhead to the sequence start plus `relativeTime` seconds at the kept
    // timescale; nothing without host, timeline or timescale. Answers whether the host was asked to
    // move it.
    virtual bool moveFCPPlayhead(double relativeTime);

    // Gives a drop-target root view the dark look, the background colour and the editor's pasteboard
    // types.
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::RunLoopTimer> m_dragStateTimer;
    const std::shared_ptr<TimescaleStore> m_fcpTimescale = std::make_shared<TimescaleStore>();
};

} // namespace MUVFCPXWorkflowExtension
