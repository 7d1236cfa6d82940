/*
 * Passes a URL fetch to the Qt network layer and hands the body, or nothing, to the caller's
 * completion, logging the error text when no body came back.
 */
#include "Platform/AppKit/NetworkData.hpp"

#include "Platform/Log/OSLog.hpp"
#include "Platform/Qt/AppKit/NetworkFetch.hpp"

namespace platform {

void loadNetworkData(
    const Url& url, std::function<void(std::optional<Data>)> completion, std::size_t maximumBytes, int timeoutSeconds)
{
    qt::fetchURL(url.absoluteString(), maximumBytes, timeoutSeconds,
        [completion = std::move(completion)](qt::NetworkFetchResult result) {
            if (!result.body) {
                // Made on the first failure and reused for every later one.
                static const OSLog log { "com.muvola.platform", "Network" };
                osLog(log, LogType::error, result.error);
            }
            completion(std::move(result.body));
        });
}

} // namespace platform
