#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <cstddef>
#include <functional>
#include <optional>

namespace platform {

// Reads the bytes of an http or https URL through the platform's network access. The completion
// runs once, on the main thread, with the bytes, or with nothing when the URL has another scheme,
// the server does not answer with success within the time-out, or the body is larger than the
// limit; the reason is logged. Main thread only.
void loadNetworkData(const Url& url, std::function<void(std::optional<Data>)> completion,
    std::size_t maximumBytes = 64 * 1024 * 1024, int timeoutSeconds = 60);

} // namespace platform
