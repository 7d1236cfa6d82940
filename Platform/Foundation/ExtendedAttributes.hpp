#pragma once

#include "Platform/Foundation/Value.hpp"

#include <cstddef>
#include <string>

namespace platform {

// Whole values of a file's extended attributes. Linux keeps attributes of ordinary programs in the
// "user." namespace: a name without a namespace of its own ("com.apple.metadata:x") is stored
// as "user.com.apple.metadata:x". Failures throw POSIX-domain errors carrying the system's code
// (ENODATA for a missing attribute, ENOTSUP where the file system keeps no user attributes).
class ExtendedAttributes {
public:
    // Values larger than this are refused on read (E2BIG); the kernel's own limit is 64 KiB.
    static constexpr std::size_t maximumSize = 64 * 1024;

    static Data value(const std::string& path, const std::string& name, std::size_t limit = maximumSize);
    // Creates or replaces the value.
    static void setValue(const std::string& path, const std::string& name, const Data& value);
    static void removeValue(const std::string& path, const std::string& name);

    // The stored name for `name`: "user." added unless it already names a Linux namespace.
    static std::string systemName(const std::string& name);
};

} // namespace platform
