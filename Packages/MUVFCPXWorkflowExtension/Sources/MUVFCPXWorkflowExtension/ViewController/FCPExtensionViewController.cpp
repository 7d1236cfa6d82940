#include "MUVFCPXWorkflowExtension/ViewController/FCPExtensionViewController.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "QRVKUtils/Logging/Log.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/Dispatch/RunLoop.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Color.hpp"

#include <cmath>

namespace MUVFCPXWorkflowExtension {

namespace Log = QRVKUtils::Log;
using platform::CMTime;

namespace {

    constexpr std::uint64_t knownBit = std::uint64_t(1) << 63;

} // namespace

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

void FCPExtensionViewController::registerClass()
{
    platform::ClassRegistry::shared().registerClass<FCPExtensionViewController>(
        "MUVFCPXWorkflowExtension.FCPExtensionViewController");
}

std::shared_ptr<VURIV::DragTargetView> FCPExtensionViewController::dragTarget()
{
    return std::dynamic_pointer_cast<VURIV::DragTargetView>(view());
}

std::shared_ptr<platform::FCPXHost> FCPExtensionViewController::fcp() const
{
    return platform::ProExtensionHostSingleton();
}

std::optional<std::int32_t> FCPExtensionViewController::fcpTimescale() const
{
    const auto packed = m_fcpTimescale.load();
    if (!(packed & knownBit))
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(packed));
}

void FCPExtensionViewController::setFcpTimescale(std::optional<std::int32_t> timescale)
{
    m_fcpTimescale = timescale ? (knownBit | static_cast<std::uint32_t>(*timescale)) : 0;
}

std::optional<double> FCPExtensionViewController::fcpRelativeTime() const
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return std::nullopt;
    return (timeline->playheadTime() - timeline->sequenceTimeRange().start).seconds();
}

double FCPExtensionViewController::fcpPlayheadTime() const
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return 0;
    const double seconds = timeline->playheadTime().seconds();
    // An invalid or infinite time must not reach the main application as a position.
    if (!std::isfinite(seconds)) {
        Log::error("Invalid playhead time");
        return 0;
    }
    return seconds;
}

double FCPExtensionViewController::fcpDuration() const
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return 0;
    return timeline->sequenceTimeRange().duration.seconds();
}

bool FCPExtensionViewController::moveFCPPlayhead(double relativeTime)
{
    auto host = fcp();
    auto timeline = host ? host->timeline() : nullptr;
    if (!timeline)
        return false;
    const auto timescale = fcpTimescale();
    if (!timescale)
        return false;
    const double target = timeline->sequenceTimeRange().start.seconds() + relativeTime;
    const CMTime time = CMTime::makeWithSeconds(target, *timescale);
    // The host may have closed the timeline meanwhile.
    host = fcp();
    auto current = host ? host->timeline() : nullptr;
    if (!current)
        return false;
    current->movePlayheadTo(time);
    return true;
}

void FCPExtensionViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    auto target = dragTarget();
    if (!target)
        return;
    target->setAppearance(platform::Appearance::named(platform::Appearance::darkAquaName));
    if (target->layer())
        target->layer()->setBackgroundColor(platform::Color::calibratedRGB(31.0 / 255, 31.0 / 255, 30.0 / 255, 1));
    target->setDragTypes(MUVUtils::PasteboardTypes::finalCutTypes());
}

} // namespace MUVFCPXWorkflowExtension
