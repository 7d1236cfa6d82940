#pragma once

#include "Platform/Foundation/FileDigest.hpp"

#include <future>
#include <string>

// The waiting form of the digest calculator: the same four arguments go in, and the future holds
// the calculator's one outcome, success or failure, unchanged. It never holds an exception: a
// failed digest is the outcome's failure case.
namespace QRVKUtils {

std::future<platform::DigestOutcome> checksum(const platform::Url& file, platform::DigestAlgorithm algorithm,
    platform::DigestChunkSize chunkSize, std::shared_ptr<platform::DispatchQueue> queue,
    platform::FileDigest::ProgressHandler progress = nullptr);
std::future<platform::DigestOutcome> checksum(const platform::Data& data, platform::DigestAlgorithm algorithm,
    platform::DigestChunkSize chunkSize, std::shared_ptr<platform::DispatchQueue> queue,
    platform::FileDigest::ProgressHandler progress = nullptr);
std::future<platform::DigestOutcome> checksum(const std::string& text, platform::DigestAlgorithm algorithm,
    platform::DigestChunkSize chunkSize, std::shared_ptr<platform::DispatchQueue> queue,
    platform::FileDigest::ProgressHandler progress = nullptr);

} // namespace QRVKUtils
