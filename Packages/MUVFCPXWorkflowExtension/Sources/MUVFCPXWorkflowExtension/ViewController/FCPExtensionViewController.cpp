/*
 * A view controller whose view, when it is a drag target, accepts Final Cut pasteboard types and
 * is styled dark when it loads. Timeline queries get the host singleton, look up its open timeline
 * through the HostPlayhead helpers and convert the playhead and duration to seconds. Each query
 * looks up the host and timeline again, so no timeline state is kept between calls.
 */
#include "MUVFCPXWorkflowExtension/ViewController/FCPExtensionViewController.hpp"
#include "MUVFCPXWorkflowExtension/ViewController/HostPlayhead.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Color.hpp"

namespace MUVFCPXWorkflowExtension {

FCPExtensionViewController::FCPExtensionViewController(std::string nibName, std::shared_ptr<platform::Bundle> bundle)
    : platform::ViewController(std::move(nibName), std::move(bundle))
{
}

FCPExtensionViewController::FCPExtensionViewController(const platform::Coder& coder)
    : platform::ViewController(coder)
{
}

FCPExtensionViewController::FCPExtensionViewController(
    const platform::Coder& coder, std::string nibName, std::shared_ptr<platform::Bundle> bundle)
    : platform::ViewController(coder, std::move(nibName), std::move(bundle))
{
}

FCPExtensionViewController::~FCPExtensionViewController() = default;

// Registers the class under its qualified name, so the registry can create this controller from
// that name.
void FCPExtensionViewController::registerClass()
{
    platform::ClassRegistry::shared().registerClass<FCPExtensionViewController>(
        "MUVFCPXWorkflowExtension.FCPExtensionViewController");
}

std::shared_ptr<VURIV::DragTargetView> FCPExtensionViewController::dragTarget()
{
    // Null when the loaded view is not a DragTargetView.
    return std::dynamic_pointer_cast<VURIV::DragTargetView>(view());
}

std::shared_ptr<platform::FCPXHost> FCPExtensionViewController::fcp() const
{
    return platform::ProExtensionHostSingleton();
}

// Absent when the host has no open timeline.
std::optional<double> FCPExtensionViewController::fcpRelativeTime() const
{
    auto timeline = openTimeline(fcp());
    if (!timeline)
        return std::nullopt;
    return relativeSeconds(*timeline, timeline->playheadTime());
}

double FCPExtensionViewController::fcpPlayheadTime() const
{
    auto timeline = openTimeline(fcp());
    // Returns 0 without a timeline, which is the same as a playhead at zero seconds.
    return timeline ? sendableSeconds(timeline->playheadTime()) : 0;
}

double FCPExtensionViewController::fcpDuration() const
{
    auto timeline = openTimeline(fcp());
    // The length of the sequence's time range, or 0 without a timeline.
    return timeline ? timeline->sequenceTimeRange().duration.seconds() : 0;
}

bool FCPExtensionViewController::moveFCPPlayhead(double relativeTime)
{
    auto timeline = openTimeline(fcp());
    const auto timescale = fcpTimescale();
    // Both an open timeline and a timescale are needed to build the target time; without either,
    // nothing moves and false is returned.
    if (!timeline || !timescale)
        return false;
    return movePlayhead(fcp(), playheadTarget(*timeline, relativeTime, *timescale));
}

void FCPExtensionViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    auto target = dragTarget();
    // A view of any other type is left unstyled and accepts no drags.
    if (!target)
        return;
    target->setAppearance(platform::Appearance::named(platform::Appearance::darkAquaName));
    if (target->layer())
        target->layer()->setBackgroundColor(platform::Color::calibratedRGB(31.0 / 255, 31.0 / 255, 30.0 / 255, 1));
    // Registers the Final Cut pasteboard types, so only those drags are accepted.
    target->setDragTypes(MUVUtils::PasteboardTypes::finalCutTypes());
}

} // namespace MUVFCPXWorkflowExtension
