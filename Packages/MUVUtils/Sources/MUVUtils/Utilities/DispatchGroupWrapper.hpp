#pragma once

#include "QRVKUtils/Definitions/ThreadSafe.hpp"

#include "Platform/Dispatch/DispatchGroup.hpp"
#include "Platform/Dispatch/DispatchQoS.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace MUVUtils {

// Runs blocks on a concurrent queue of its own and counts those entered and not yet left, so a
// caller can be told when all are done, sees unbalanced calls in the log and can abort the rest.
// `enter`, `leave` and `abort` may be called from any thread, blocks on its own queue included.
class DispatchGroupWrapper {
public:
    // Without a label the queue is "com.muvola.MUV.DispatchGroupWrapper." and a random identifier.
    explicit DispatchGroupWrapper(platform::DispatchQoS qos, std::optional<std::string> label = std::nullopt);
    virtual ~DispatchGroupWrapper();
    DispatchGroupWrapper(const DispatchGroupWrapper&) = delete;
    DispatchGroupWrapper& operator=(const DispatchGroupWrapper&) = delete;

    virtual platform::DispatchQoS qos() const { return m_qos; }
    virtual const std::string& label() const { return m_label; }
    // 0 for the first wrapper of the process, then 1, 2, ...
    std::int64_t instanceId() const { return m_instanceId; }
    // Blocks entered and not yet left.
    std::int64_t count() const { return m_counter.wrappedValue(); }

    // Counts one more block and runs `block`, when given, on the wrapper's queue; the block calls
    // `leave()` when its work is over.
    virtual void enter(std::function<void()> block);
    // Counts one block as done; with nothing entered it only logs the unbalanced call.
    virtual void leave();
    // Leaves once for every block still counted.
    virtual void abort();
    // Runs `block` on the wrapper's queue once every entered block has left (at once when none is).
    virtual void notifyWhenDone(std::function<void()> block);

private:
    std::int64_t m_instanceId;
    std::unique_ptr<platform::DispatchGroup> m_group;
    QRVKUtils::ThreadSafe<std::int64_t> m_counter { 0 };
    platform::DispatchQoS m_qos;
    std::string m_label;
    std::shared_ptr<platform::DispatchQueue> m_queue;
};

} // namespace MUVUtils
