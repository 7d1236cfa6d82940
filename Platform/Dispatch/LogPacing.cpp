#include "Platform/Dispatch/LogPacing.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Log/NeverDestroyed.hpp"

namespace platform {

void LogPacing::after(Duration delay, std::function<void()> block)
{
    // The finish does not wait for a count held back: it writes it (PacedLog).
    static NeverDestroyed<std::shared_ptr<DispatchQueue>> queue(DispatchQueue::make("com.muvola.log.pacing",
        DispatchQoS::utility(), DispatchQueue::Attributes::serial, nullptr, ShutdownBehavior::skipOnShutdown));
    (*queue)->asyncAfter(DispatchTime::now() + delay, std::move(block));
}

std::shared_ptr<LogPacing> LogPacing::makeDefault()
{
    return std::make_shared<LogPacing>();
}

} // namespace platform
