/*
 * Writes and reads bookmark data, a binary property-list dictionary recording a file's path,
 * device and inode. Creating it stats the item and records what stat finds. Resolving checks the
 * data's size, format, version and fields, then stats the path again and compares the item's
 * identity with the recorded one.
 */
#include "Platform/Foundation/Bookmark.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/PropertyList.hpp"
#include "Platform/Foundation/TextOperations.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace platform {

namespace {

    constexpr std::int64_t fileReadCorruptFileError = 259;
    constexpr std::int64_t fileReadUnsupportedSchemeError = 262;

    Error corrupt(const std::string& why)
    {
        return Error::withDescription(NSCocoaErrorDomain, fileReadCorruptFileError,
            "The bookmark data isn’t in the correct format: " + why + ".");
    }

} // namespace

Data Bookmark::create(const Url& url)
{
    if (!url.isFileURL()) {
        throw Error::withDescription(
            NSCocoaErrorDomain, fileReadUnsupportedSchemeError, "A bookmark can only be made for a file URL.");
    }
    auto path = url.path();
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        throw Error::posix(errno, path);
    // A Linux file name is bytes: one that is not UTF-8 is kept as data, in version 2, so that a
    // reader of version 1 refuses it by its version instead of misreading it.
    const bool text = isValidUTF8(path);
    ValueDictionary dictionary {
        { "version", Value(static_cast<long long>(text ? 1 : currentVersion)) },
        { "path", text ? Value(path) : Value(Data(path.begin(), path.end())) },
        { "device", Value(static_cast<long long>(info.st_dev)) },
        { "inode", Value(static_cast<long long>(info.st_ino)) },
    };
    return PropertyList::write(Value(std::move(dictionary)), PropertyList::Format::binary);
}

Bookmark::Resolved Bookmark::resolve(const Data& data)
{
    // This check comes before parsing, so oversized input never reaches the property-list reader.
    if (data.empty() || data.size() > maximumSize)
        throw corrupt("empty or too large");
    PropertyList::Format format;
    Value root;
    try {
        root = PropertyList::read(data, &format);
    } catch (const Error&) {
        // Any parse failure is reported with the corrupt-data code instead of the reader's own
        // error.
        throw corrupt("not a property list");
    }
    if (format != PropertyList::Format::binary || !root.isDictionary())
        throw corrupt("not a binary property-list dictionary");
    auto integer = [&](const char* key) -> std::optional<std::int64_t> {
        auto value = root.find(key);
        return value ? value->integerValue() : std::nullopt;
    };
    auto version = integer("version");
    // Versions run from 1 to currentVersion; data from a newer writer is refused rather than
    // half-read.
    if (!version || *version < 1 || *version > currentVersion)
        throw corrupt("unknown version");
    std::optional<std::string> path;
    // A text path is accepted in any version, but a data path only from version 2 on, so version 1
    // data holding bytes is refused below.
    if (auto value = root.find("path"); value && value->stringValue())
        path = *value->stringValue();
    else if (value && value->dataValue() && *version >= 2)
        path = std::string(value->dataValue()->begin(), value->dataValue()->end());
    auto device = integer("device");
    auto inode = integer("inode");
    // A NUL inside the path would cut it short at c_str, so such a path is refused along with
    // empty and relative ones.
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)
        throw corrupt("no absolute path");
    if (!device || !inode)
        throw corrupt("no file identity");

    struct stat info { };
    if (::stat(path->c_str(), &info) != 0)
        throw Error::posix(errno, *path);
    // A different device or inode means another item now sits at the path; it still resolves, but
    // is flagged stale.
    bool stale = static_cast<long long>(info.st_dev) != *device || static_cast<long long>(info.st_ino) != *inode;
    return { Url::fileURLWithPath(*path), stale };
}

} // namespace platform
