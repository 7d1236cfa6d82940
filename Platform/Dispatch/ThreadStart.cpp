/*
 * Writes the paced line that startThread gives when a thread cannot start, or drops it when memory
 * runs out.
 */
#include "Platform/Dispatch/ThreadStart.hpp"

#include "Platform/Dispatch/PacedLog.hpp"
#include "Platform/Log/NeverDestroyed.hpp"
#include "Platform/Log/OSLog.hpp"

#include <string>

namespace platform {

void logThreadNotStarted(std::string_view what, std::error_code why) noexcept
{
    // Building the text or the log may itself throw bad_alloc; catching it keeps this noexcept.
    try {
        // Built once, at the first failure, so all callers share one pacing.
        static NeverDestroyed<PacedLog> log([](const std::string& line) {
            osLog({ "com.muvola.platform", "Dispatch" }, LogType::error, line);
        });
        log->write(
            "Could not start a thread for " + std::string(what) + " (" + why.message() + "); going on without it");
    } catch (const std::bad_alloc&) {
    }
}

} // namespace platform
