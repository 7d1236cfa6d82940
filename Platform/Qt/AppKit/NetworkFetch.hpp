#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// What a fetch gives: the body, or the reason there is none.
struct NetworkFetchResult {
    std::optional<std::vector<std::uint8_t>> body;
    std::string error;
};

// Fetches an http or https URL through Qt's network access, following redirects that do not lower
// the security. A reply that is not a success, takes longer than `timeoutSeconds` or grows past
// `maximumBytes` fails. The completion runs once, on the main thread. Main thread only.
void fetchURL(const std::string& url, std::size_t maximumBytes, int timeoutSeconds,
    std::function<void(NetworkFetchResult)> completion);

} // namespace platform::qt
