#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <optional>
#include <string>

namespace platform {

// The desktop's list of recently used files (freedesktop "recently-used.xbel" in
// $XDG_DATA_HOME, else ~/.local/share). Access times are not used: most file systems update
// them lazily or not at all.
class RecentlyUsed {
public:
    // Files larger than this are not read.
    static constexpr std::size_t maximumSize = 32 * 1024 * 1024;

    // When the file was last opened through an application that records it (the entry's
    // "visited" time); nothing when the list has no entry for it or cannot be read.
    static std::optional<Date> lastUsedDate(const Url& fileURL);
    static std::string listPath();
    // An ISO 8601 time as the list writes it ("2024-03-01T10:20:30.5Z", or with "+01:00").
    static std::optional<Date> parseTime(const std::string& text);
};

} // namespace platform
