#include "MUVUtils/Utilities/DispatchGroupWrapper.hpp"

#include "QRVKUtils/Definitions/RandomIdentifier.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <atomic>

namespace MUVUtils {

namespace Log = QRVKUtils::Log;

namespace {

    std::int64_t nextInstanceId()
    {
        static std::atomic<std::int64_t> counter { -1 };
        return ++counter;
    }

} // namespace

DispatchGroupWrapper::DispatchGroupWrapper(platform::DispatchQoS qos, std::optional<std::string> label)
    : m_instanceId(nextInstanceId())
    , m_group(std::make_unique<platform::DispatchGroup>())
    , m_qos(qos)
    , m_label(
          label ? std::move(*label) : "com.muvola.MUV.DispatchGroupWrapper." + QRVKUtils::RandomIdentifier::uniqueId())
    , m_queue(platform::DispatchQueue::make(m_label, qos, platform::DispatchQueue::Attributes::concurrent))
{
}

DispatchGroupWrapper::~DispatchGroupWrapper()
{
    Log::debug("* { DispatchGroupWrapper label: " + m_label + " instanceId: " + std::to_string(m_instanceId) + " }");
}

void DispatchGroupWrapper::enter(std::function<void()> block)
{
    auto count = m_counter.modifyWrappedValue([](std::int64_t& value) { return ++value; });
    Log::debug(m_label, count);
    m_group->enter();
    m_queue->async([block = std::move(block)] {
        if (block)
            block();
    });
}

void DispatchGroupWrapper::leave()
{
    // The test and the decrement are one step, so two racing leaves never take the count below 0.
    auto remaining = m_counter.modifyWrappedValue([](std::int64_t& value) -> std::optional<std::int64_t> {
        if (value < 1)
            return std::nullopt;
        return --value;
    });
    if (!remaining) {
        Log::error(m_label, "ERROR: unbalanced call to leave(), count is already zero.");
        return;
    }
    m_group->leave();
    if (*remaining == 0)
        Log::debug("* DispatchGroup " + m_label + " instanceId: " + std::to_string(m_instanceId) + " should be done");
}

void DispatchGroupWrapper::abort()
{
    auto count = m_counter.wrappedValue();
    Log::error(m_label, "Aborting...", count, "blocks left");
    // Each leave lowers the count itself; forcing it to 0 afterwards would undo an enter made
    // meanwhile on another thread and leave the group and the count out of step.
    for (std::int64_t index = 0; index < count; ++index)
        leave();
}

void DispatchGroupWrapper::notifyWhenDone(std::function<void()> block)
{
    m_group->notify(m_queue, std::move(block));
}

} // namespace MUVUtils
