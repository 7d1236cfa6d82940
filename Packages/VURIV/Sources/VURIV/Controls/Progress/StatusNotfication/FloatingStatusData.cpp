/*
 * Keeps three maps keyed by identifier for the floating status group: the panel, the latest update
 * task and the cancellation block. append refuses a second registration. remove tears down all
 * three entries, and it throws for an unknown identifier only after that teardown. replaceTask
 * swaps in a fresh task handle. Each change is logged together with the sizes of the maps.
 */
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusData.hpp"

#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

namespace Log = QRVKUtils::Log;

void FloatingStatusData::append(
    const std::string& identifier, std::shared_ptr<ProgressPanelControl> child, Block cancellationBlock)
{
    // Only the panel map decides whether the identifier is taken.
    if (children.contains(identifier))
        throw QRVKUtils::makeError("Already exists " + identifier);
    children[identifier] = std::move(child);
    // The block is stored even when empty, so the identifier still counts as registered for
    // cancel.
    cancellationBlocks[identifier] = std::move(cancellationBlock);
    Log::debug("+ Added", identifier, debugDescription());
}

void FloatingStatusData::remove(const std::string& identifier)
{
    cancellationBlocks.erase(identifier);
    if (auto task = tasks.find(identifier); task != tasks.end()) {
        // The task is marked cancelled before it is dropped, so any other holder of the same
        // handle sees the flag.
        task->second->cancel();
        tasks.erase(task);
    }
    if (!children.erase(identifier))
        throw QRVKUtils::makeError("FloatingStatusData.invalid identifier " + identifier);
    Log::debug("- Removed", identifier, debugDescription());
}

void FloatingStatusData::replaceTask(const std::string& identifier, std::shared_ptr<FloatingStatusTask> task)
{
    // An old task already marked cancelled is left in place here and simply overwritten by the
    // assignment below.
    if (auto old = tasks.find(identifier); old != tasks.end() && !old->second->isCancelled()) {
        old->second->cancel();
        tasks.erase(old);
    }
    tasks[identifier] = std::move(task);
}

std::string FloatingStatusData::debugDescription() const
{
    return "FloatingStatusData(children: " + std::to_string(children.size()) + " tasks: " + std::to_string(tasks.size())
        + ", cancellationBlocks: " + std::to_string(cancellationBlocks.size()) + ")";
}

} // namespace VURIV
