#pragma once

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/Progress.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace platform {

enum class DigestAlgorithm { md5, sha1, sha224, sha256, sha384, sha512 };

// The size of the pieces a source is read and digested in.
enum class DigestChunkSize : std::size_t {
    small = 4 * 1024,
    normal = 64 * 1024,
    large = 1024 * 1024,
};

// Why a digest could not be made.
struct DigestFailure {
    enum class Kind { cannotOpen, readFailed, digestFailed, cancelled };
    Kind kind;
    // The system's error code where one applies, else 0.
    int code = 0;
    std::string message;
    bool operator==(const DigestFailure&) const = default;
};

// A digest as lower-case hexadecimal text, or the failure.
class DigestOutcome {
public:
    static DigestOutcome success(std::string digest) { return DigestOutcome(std::move(digest)); }
    static DigestOutcome failure(DigestFailure failure) { return DigestOutcome(std::move(failure)); }

    bool isSuccess() const { return std::holds_alternative<std::string>(m_value); }
    const std::string& digest() const { return std::get<std::string>(m_value); }
    const DigestFailure& failure() const { return std::get<DigestFailure>(m_value); }

private:
    explicit DigestOutcome(std::variant<std::string, DigestFailure> value)
        : m_value(std::move(value))
    {
    }
    std::variant<std::string, DigestFailure> m_value;
};

// Digests of texts, bytes and files on OpenSSL's EVP interface. The reading and digesting run on
// a background queue of their own, never the caller's thread, in chunks; `progress` (when given)
// is called on `queue` after each chunk with a progress object whose `cancel()` stops the work,
// and `completion` runs on `queue` exactly once: with the digest, a failure, or the cancelled
// failure.
class FileDigest {
public:
    using ProgressHandler = std::function<void(const std::shared_ptr<Progress>&)>;
    using Completion = std::function<void(const DigestOutcome&)>;

    static void checksum(const Url& file, DigestAlgorithm algorithm, DigestChunkSize chunkSize,
        std::shared_ptr<DispatchQueue> queue, ProgressHandler progress, Completion completion);
    static void checksum(const Data& data, DigestAlgorithm algorithm, DigestChunkSize chunkSize,
        std::shared_ptr<DispatchQueue> queue, ProgressHandler progress, Completion completion);
    static void checksum(const std::string& text, DigestAlgorithm algorithm, DigestChunkSize chunkSize,
        std::shared_ptr<DispatchQueue> queue, ProgressHandler progress, Completion completion);

    // The digest of bytes at once, on the calling thread.
    static std::string digest(const Data& data, DigestAlgorithm algorithm);
};

} // namespace platform
