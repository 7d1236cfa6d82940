#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/ZipArchive.hpp"

#include <functional>
#include <future>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace MUVUtils {

// What the unpacker last reported: the fraction done and the file it wrote last.
struct ZipProgress {
    double progress = 0;
    std::optional<platform::Url> url;
};

// Unpacks a zip archive into a folder: first into a fresh "Temp_<id>" folder inside it, then each
// unpacked top-level item is moved in (in file-browser order), a clash resolved by replacing the
// existing item (which goes to the Trash once the new one is in place, and stays when the move
// fails) or by the next free name. Entries that would land outside the destination, symbolic
// links and archives that unpack beyond `limits` are refused before anything is written.
struct ZipSession {
    enum class Option { overwrite };

    // Nothing means the default set, which holds `overwrite`; an empty set means no options.
    explicit ZipSession(std::optional<std::set<Option>> options = std::nullopt);

    std::set<Option> options;
    platform::ZipArchive::Limits limits;

    // Unpacks on a global queue, never the caller's thread, into `destination` or, without one, the
    // archive's own folder. The future gives the final URLs of the moved top-level items in the
    // order they were moved, or throws. `progressHandler` is called on that queue with fractions
    // below 1 only.
    std::future<std::vector<platform::Url>> unzip(const platform::Url& url,
        const std::optional<platform::Url>& destination = std::nullopt,
        std::function<void(const ZipProgress&)> progressHandler = {}) const;

    // The same work on the calling thread.
    std::vector<platform::Url> unzipNow(const platform::Url& url, const std::optional<platform::Url>& destination,
        const std::function<void(const ZipProgress&)>& progressHandler) const;

private:
    std::vector<platform::Url> cleanup(const platform::Url& tmpFolder, const platform::Url& destinationFolder) const;
};

std::string rawValue(ZipSession::Option option);
std::optional<ZipSession::Option> zipSessionOptionFromRawValue(const std::string& rawValue);

} // namespace MUVUtils
