/*
 * Turns the digest calculator's completion callback into a std::future for files, data blocks and
 * strings. Each public overload forwards to one template, which makes a shared promise, hands the
 * calculator a completion that wraps it, and returns the future at once. The outcome arrives
 * whenever the calculator calls back on its queue. The completion's own copy of the shared promise
 * keeps the promise alive after start returns.
 */
#include "QRVKUtils/Extensions/Foundation/Checksum.hpp"

#include "QRVKUtils/Logging/Log.hpp"

#include <atomic>
#include <memory>

namespace QRVKUtils {

namespace {

    // Used only to label the log entry for a repeated completion.
    constexpr const char* operationName = "checksum(algorithm:chunkSize:queue:progress:)";

    // A completion that fulfils the promise once; a second call is a misuse by the calculator
    // and is logged, not allowed to throw on its queue.
    platform::FileDigest::Completion resumeOnce(std::shared_ptr<std::promise<platform::DigestOutcome>> promise)
    {
        // Every copy of the completion shares this flag, so copies made by the calculator still
        // see one flag.
        auto resumed = std::make_shared<std::atomic<bool>>(false);
        return [promise, resumed](const platform::DigestOutcome& outcome) {
            // exchange lets only the first call through, even across threads, because a second
            // set_value would throw std::future_error on the calculator's queue.
            if (resumed->exchange(true)) {
                Log::error(operationName, "resumed more than once");
                return;
            }
            promise->set_value(outcome);
        };
    }

    template <class Source>
    std::future<platform::DigestOutcome> start(const Source& source, platform::DigestAlgorithm algorithm,
        platform::DigestChunkSize chunkSize, std::shared_ptr<platform::DispatchQueue> queue,
        platform::FileDigest::ProgressHandler progress)
    {
        auto promise = std::make_shared<std::promise<platform::DigestOutcome>>();
        auto future = promise->get_future();
        platform::FileDigest::checksum(
            source, algorithm, chunkSize, std::move(queue), std::move(progress), resumeOnce(promise));
        return future;
    }

} // namespace

std::future<platform::DigestOutcome> checksum(const platform::Url& file, platform::DigestAlgorithm algorithm,
    platform::DigestChunkSize chunkSize, std::shared_ptr<platform::DispatchQueue> queue,
    platform::FileDigest::ProgressHandler progress)
{
    return start(file, algorithm, chunkSize, std::move(queue), std::move(progress));
}

std::future<platform::DigestOutcome> checksum(const platform::Data& data, platform::DigestAlgorithm algorithm,
    platform::DigestChunkSize chunkSize, std::shared_ptr<platform::DispatchQueue> queue,
    platform::FileDigest::ProgressHandler progress)
{
    return start(data, algorithm, chunkSize, std::move(queue), std::move(progress));
}

std::future<platform::DigestOutcome> checksum(const std::string& text, platform::DigestAlgorithm algorithm,
    platform::DigestChunkSize chunkSize, std::shared_ptr<platform::DispatchQueue> queue,
    platform::FileDigest::ProgressHandler progress)
{
    return start(text, algorithm, chunkSize, std::move(queue), std::move(progress));
}

} // namespace QRVKUtils
