/*
 * Reads, writes and removes whole extended-attribute values with the Linux xattr calls. Each name
 * first goes through systemName, so a name without a namespace lands in "user.". Every failure
 * throws a POSIX-domain Error carrying the path.
 */
#include "Platform/Foundation/ExtendedAttributes.hpp"

#include "Platform/Foundation/Error.hpp"

#include <sys/xattr.h>

#include <cerrno>

namespace platform {

std::string ExtendedAttributes::systemName(const std::string& name)
{
    // rfind with position 0 is a prefix test, so "trusted.x" is kept as written while "a.user.x"
    // becomes "user.a.user.x".
    for (const char* prefix : { "user.", "trusted.", "security.", "system." }) {
        if (name.rfind(prefix, 0) == 0)
            return name;
    }
    return "user." + name;
}

Data ExtendedAttributes::value(const std::string& path, const std::string& name, std::size_t limit)
{
    auto stored = systemName(name);
    // The value may change between asking its size and reading it: retry on ERANGE a few times.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // A null buffer of size 0 asks only for the value's current length.
        auto size = ::getxattr(path.c_str(), stored.c_str(), nullptr, 0);
        if (size < 0)
            throw Error::posix(errno, path);
        if (static_cast<std::size_t>(size) > limit)
            throw Error::posix(E2BIG, path);
        Data data(static_cast<std::size_t>(size));
        // Another writer can grow the value between the two calls, which gives ERANGE and another
        // try. A shrunken value returns fewer bytes, hence the resize.
        auto read = ::getxattr(path.c_str(), stored.c_str(), data.data(), data.size());
        if (read >= 0) {
            data.resize(static_cast<std::size_t>(read));
            return data;
        }
        if (errno != ERANGE)
            throw Error::posix(errno, path);
    }
    // Four ERANGE results in a row end as an ERANGE error.
    throw Error::posix(ERANGE, path);
}

void ExtendedAttributes::setValue(const std::string& path, const std::string& name, const Data& value)
{
    auto stored = systemName(name);
    if (::setxattr(path.c_str(), stored.c_str(), value.data(), value.size(), 0) != 0)
        throw Error::posix(errno, path);
}

void ExtendedAttributes::removeValue(const std::string& path, const std::string& name)
{
    auto stored = systemName(name);
    if (::removexattr(path.c_str(), stored.c_str()) != 0)
        throw Error::posix(errno, path);
}

} // namespace platform
