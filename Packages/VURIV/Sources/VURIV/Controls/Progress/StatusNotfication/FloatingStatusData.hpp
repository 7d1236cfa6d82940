#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace VURIV {

class ProgressPanelControl;

// The handle of one update of a floating panel: it can be marked cancelled, which its work does
// not look at (an update once made still applies when it runs).
class FloatingStatusTask {
public:
    bool isCancelled() const { return m_cancelled; }
    void cancel() { m_cancelled = true; }

private:
    bool m_cancelled = false;
};

// What the floating status notifications keep per identifier: the registered panel, the latest
// update and the cancellation block. Its owner runs every operation on one executor, in call order
// (the main queue), so reads and writes never overlap. Main thread only.
class FloatingStatusData {
public:
    using Block = std::function<void()>;

    std::map<std::string, std::shared_ptr<ProgressPanelControl>> children;
    std::map<std::string, std::shared_ptr<FloatingStatusTask>> tasks;
    // An entry without a block still records that the identifier was registered.
    std::map<std::string, Block> cancellationBlocks;

    // Registers the panel and its block. Throws "Already exists " and the identifier when the
    // identifier is registered.
    void append(const std::string& identifier, std::shared_ptr<ProgressPanelControl> child, Block cancellationBlock);
    // Drops the block and the task, then the panel. Throws "FloatingStatusData.invalid identifier "
    // and the identifier when no panel is registered (the first two steps happen all the same).
    void remove(const std::string& identifier);
    // Marks the identifier's previous task cancelled and keeps the new one.
    void replaceTask(const std::string& identifier, std::shared_ptr<FloatingStatusTask> task);

    std::string debugDescription() const;
};

} // namespace VURIV
