#pragma once

#include "Platform/Foundation/Url.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Sizes of the file system that holds a path (statvfs): total and available to this user.
struct FileSystemAttributes {
    std::uint64_t size = 0;
    std::uint64_t freeSize = 0;
};

// Nothing when the path cannot be examined.
std::optional<FileSystemAttributes> attributesOfFileSystem(const std::string& path);

// The mount points of this process's mount namespace, in the kernel's order
// (/proc/self/mountinfo), as folder URLs. Empty when the table cannot be read.
std::vector<Url> mountedVolumeURLs();
// Parses the text of a mountinfo table: the mount point of each line, octal escapes ("\040")
// decoded. Malformed lines are skipped.
std::vector<std::string> mountPointsFromMountInfo(const std::string& text);

} // namespace platform
