#include "MUVUtils/FileSystem/ZipSession.hpp"

#include "QRVKUtils/Definitions/RandomIdentifier.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLDirectoryExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/FileSystem/FileSystem.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/FileManager.hpp"

#include <filesystem>
#include <memory>

namespace MUVUtils {

namespace Log = QRVKUtils::Log;

namespace {

    // Something at the path, a dangling symbolic link included. A path that cannot be looked up at
    // all (a name too long) counts as free: the move into it then fails with the real reason.
    bool occupied(const platform::Url& url)
    {
        std::error_code error;
        auto type = std::filesystem::symlink_status(url.fileSystemPath(), error).type();
        return !error && type != std::filesystem::file_type::not_found;
    }

    void removeQuietly(const platform::Url& url)
    {
        std::error_code ignored;
        std::filesystem::remove_all(url.fileSystemPath(), ignored);
    }

    // The replaced item goes to the Trash where there is one, so nothing is lost by surprise. It
    // waits in a hidden folder that is removed next, so the Trash records the place it came from:
    // a restore puts it back there.
    void trashOrDelete(const platform::Url& url, const platform::Url& originalPlace)
    {
        try {
            platform::FileManager::defaultManager().trashItem(url, originalPlace);
        } catch (const platform::Error&) {
            platform::FileManager::defaultManager().removeItem(url);
        }
    }

    // Puts `item` in the place of the existing `target` without ever being left with neither:
    // the old item is moved aside (a hidden folder beside it, on the same volume) and goes to the
    // Trash only once the new one is in place. A failed move puts the old item back.
    void replace(const platform::Url& item, const platform::Url& target)
    {
        auto& files = platform::FileManager::defaultManager();
        auto asideFolder = target.deletingLastPathComponent().appendingPathComponent(
            ".Replaced_" + QRVKUtils::RandomIdentifier::uniqueId(), true);
        auto aside = asideFolder.appendingPathComponent(target.lastPathComponent());
        files.createDirectory(asideFolder, false);
        try {
            files.moveItem(target, aside);
        } catch (const platform::Error&) {
            removeQuietly(asideFolder);
            throw;
        }
        try {
            files.moveItem(item, target);
        } catch (const platform::Error&) {
            try {
                files.moveItem(aside, target);
                removeQuietly(asideFolder);
            } catch (const platform::Error& error) {
                Log::error("could not put back", target.path(), "it is kept at", aside.path(), error.description());
            }
            throw;
        }
        trashOrDelete(aside, target);
        removeQuietly(asideFolder);
    }

} // namespace

std::string rawValue(ZipSession::Option option)
{
    switch (option) {
    case ZipSession::Option::overwrite:
        return "overwrite";
    }
    return {};
}

std::optional<ZipSession::Option> zipSessionOptionFromRawValue(const std::string& rawValue)
{
    if (rawValue == "overwrite")
        return ZipSession::Option::overwrite;
    return std::nullopt;
}

ZipSession::ZipSession(std::optional<std::set<Option>> options)
    : options(options ? std::move(*options) : std::set<Option> { Option::overwrite })
{
}

std::future<std::vector<platform::Url>> ZipSession::unzip(const platform::Url& url,
    const std::optional<platform::Url>& destination, std::function<void(const ZipProgress&)> progressHandler) const
{
    auto promise = std::make_shared<std::promise<std::vector<platform::Url>>>();
    auto future = promise->get_future();
    platform::DispatchQueue::global()->async(
        [session = *this, url, destination, progressHandler = std::move(progressHandler), promise] {
            try {
                promise->set_value(session.unzipNow(url, destination, progressHandler));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
    return future;
}

std::vector<platform::Url> ZipSession::unzipNow(const platform::Url& url,
    const std::optional<platform::Url>& destination,
    const std::function<void(const ZipProgress&)>& progressHandler) const
{
    auto destinationFolder = destination ? *destination : url.deletingLastPathComponent();
    if (!QRVKUtils::exists(destinationFolder))
        QRVKUtils::createDirectory(destinationFolder);
    if (!QRVKUtils::exists(destinationFolder) || !QRVKUtils::isDirectoryOrPackage(destinationFolder))
        throw QRVKUtils::makeError(destinationFolder.path() + " isn't the correct format or doesn't exist");

    auto tmpFolder = destinationFolder.appendingPathComponent("Temp_" + QRVKUtils::RandomIdentifier::uniqueId(), true);
    std::optional<platform::Url> latest;
    auto handleProgress = [&](double progress) {
        Log::debug { progress };
        // The final fraction is not passed on: completion follows the unpacker's return.
        if (progress < 1 && progressHandler)
            progressHandler(ZipProgress { progress, latest });
    };
    try {
        platform::ZipArchive::unzipFile(
            url, tmpFolder, true, std::nullopt, handleProgress, [&](const platform::Url& file) { latest = file; },
            limits);
    } catch (...) {
        // The unpacker removes what it wrote; the empty temporary folder goes too.
        removeQuietly(tmpFolder);
        throw;
    }

    // Completing on return rather than on the last progress report lets an empty archive finish.
    try {
        return cleanup(tmpFolder, destinationFolder);
    } catch (const platform::Error& error) {
        Log::error(error.description());
        removeQuietly(tmpFolder);
        throw;
    }
}

std::vector<platform::Url> ZipSession::cleanup(
    const platform::Url& tmpFolder, const platform::Url& destinationFolder) const
{
    // Hidden items are part of what the archive held, so they are moved in like the others; the
    // order is the file browser's.
    auto items
        = QRVKUtils::listDirectory(tmpFolder, platform::DirectoryEnumerationOptions::skipsSubdirectoryDescendants);

    std::vector<platform::Url> result;
    for (const auto& item : items) {
        auto target = destinationFolder.appendingPathComponent(item.lastPathComponent());
        if (occupied(target)) {
            if (options.contains(Option::overwrite)) {
                Log::error("overwrite: Removing existing path at", target.path());
                Log::debug("Moving", item.path(), "to", target.path());
                replace(item, target);
                result.push_back(target);
                continue;
            }
            Log::error("creating nextAvailableURL, existing path at", target.path());
            auto free = QRVKUtils::FileSystem::nextAvailableURL(target, "_", "");
            if (free == target)
                throw QRVKUtils::makeError("No free name for " + target.path());
            target = free;
        }
        Log::debug("Moving", item.path(), "to", target.path());
        platform::FileManager::defaultManager().moveItem(item, target);
        result.push_back(target);
    }
    QRVKUtils::deleteItem(tmpFolder);
    return result;
}

} // namespace MUVUtils
