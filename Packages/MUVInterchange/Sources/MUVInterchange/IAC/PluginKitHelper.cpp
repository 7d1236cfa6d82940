/*
 * Drives the system's extension registration tool as a child process. Each operation that queries
 * or changes registrations builds an argument list and runs the tool through one shared launcher,
 * which turns a failing exit status into an error; paths are then read out of the tool's listing.
 * The tool's location is shared state, guarded by a mutex and replaceable. Replacing an extension
 * lists every registered copy, removes each in turn and then adds the new bundle, in that order.
 */
#include "MUVInterchange/IAC/PluginKitHelper.hpp"

#include "Platform/Foundation/TextOperations.hpp"
#include "QRVKUtils/Definitions/ProcessHandler.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include <mutex>

namespace MUVInterchange {

namespace Log = QRVKUtils::Log;

namespace PluginKitHelper {

    namespace {

        std::mutex toolLock;

        platform::Url& toolStorage()
        {
            // Built on first use; it is read and written only while toolLock is held.
            static platform::Url url = platform::Url::fileURLWithPath("/usr/bin/pluginkit");
            return url;
        }

        std::string joined(const std::vector<std::string>& arguments)
        {
            std::string text;
            for (const auto& argument : arguments)
                text += (text.empty() ? "" : " ") + argument;
            return text;
        }

        // Runs the tool to its end. Launch errors pass through; a failing exit status is an error
        // carrying what the tool said.
        std::string run(std::vector<std::string> arguments)
        {
            // Taken once under the lock, so the whole run uses one path even if setToolURL runs
            // meanwhile.
            const auto tool = toolURL();
            Log::debug(tool.path() + " " + joined(arguments));
            QRVKUtils::ProcessHandler handler(tool, std::move(arguments), platform::QoSClass::default_);
            auto output = handler.run();
            auto status = handler.terminationStatus();
            // With no status reported, the output is returned as it is; only a known non-zero
            // status fails.
            if (status && *status != 0)
                throw QRVKUtils::makeError(tool.lastPathComponent() + " failed with status " + std::to_string(*status)
                    + ": " + platform::trimmingWhitespacesAndNewlines(output));
            return output;
        }

    } // namespace

    platform::Url toolURL()
    {
        std::lock_guard guard(toolLock);
        // Returns a copy, so a later setToolURL cannot change a URL already handed out.
        return toolStorage();
    }

    void setToolURL(platform::Url url)
    {
        std::lock_guard guard(toolLock);
        toolStorage() = std::move(url);
    }

    std::vector<std::string> splitLines(std::string_view text)
    {
        std::vector<std::string> lines;
        std::string current;
        // Every line break ends a line on its own, so "a\r\nb" gives "a", "" and "b". Text that
        // ends with a break, or empty text, leaves a final empty entry, which pathFromListingLine
        // later drops.
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            std::size_t breakLength = 0;
            if (c == '\n' || c == '\r' || c == '\v' || c == '\f')
                breakLength = 1;
            else if (text.substr(i, 2) == "\xC2\x85")
                breakLength = 2;
            else if (text.substr(i, 3) == "\xE2\x80\xA8" || text.substr(i, 3) == "\xE2\x80\xA9")
                breakLength = 3;
            if (breakLength) {
                lines.push_back(std::move(current));
                current.clear();
                i += breakLength;
            } else {
                current += c;
                ++i;
            }
        }
        lines.push_back(std::move(current));
        return lines;
    }

    std::optional<std::string> pathFromListingLine(std::string_view line)
    {
        Log::debug(std::string(line));
        // Only the part after the last tab counts; a line without tabs is taken whole.
        const auto tab = line.rfind('\t');
        const auto field = tab == std::string_view::npos ? line : line.substr(tab + 1);
        if (field.empty())
            return std::nullopt;
        constexpr std::string_view suffix = ".appex";
        const auto found = field.find(suffix);
        if (found == std::string_view::npos)
            return std::nullopt;
        const auto end = found + suffix.size();
        // Example: the field "/X/Y.appex" ends at the suffix and comes back unchanged. In
        // "/X/Y.appex/ " the slash after the suffix is kept and the rest is cut, then the result
        // is trimmed.
        if (end == field.size())
            return std::string(field);
        return platform::trimmingWhitespacesAndNewlines(field.substr(0, platform::characterEndAfter(field, end)));
    }

    std::optional<std::string> installedInstance(const std::string& bundleID)
    {
        // The whole output is one string here, so rfind finds the last tab in all of it.
        return pathFromListingLine(run({ "-v", "-m", "-i", bundleID }));
    }

    std::vector<std::string> allInstances(const std::string& bundleID)
    {
        std::vector<std::string> paths;
        for (const auto& line : splitLines(run({ "-vD", "-m", "-i", bundleID })))
            if (auto path = pathFromListingLine(line))
                paths.push_back(std::move(*path));
        return paths;
    }

    void addInstance(const std::string& path)
    {
        run({ "-a", path });
    }

    std::optional<platform::Error> removeInstance(const std::string& path)
    {
        try {
            // Only platform::Error is caught and returned; other exceptions still propagate.
            auto output = run({ "-r", path });
            Log::debug("result", output);
            return std::nullopt;
        } catch (const platform::Error& error) {
            Log::error(error.description());
            return error;
        }
    }

    namespace {

        void removeEach(const std::vector<std::string>& paths)
        {
            for (const auto& path : paths)
                if (removeInstance(path))
                    throw QRVKUtils::makeError("Failed to remove instance at " + path);
        }

        std::string describe(const std::vector<std::string>& paths)
        {
            std::string text = "[";
            // The first entry is the one added while only "[" is there, so "a" and "b" print as
            // ["a", "b"].
            for (const auto& path : paths)
                text += (text.size() > 1 ? ", \"" : "\"") + path + "\"";
            return text + "]";
        }

    } // namespace

    void removeAllInstances(const std::string& bundleID)
    {
        auto paths = allInstances(bundleID);
        Log::debug(describe(paths));
        // An empty listing is an error here, unlike in APPEXHelper::update.
        if (paths.empty())
            throw QRVKUtils::makeError("Failed to find instances of " + bundleID);
        removeEach(paths);
    }

} // namespace PluginKitHelper

namespace APPEXHelper {

    void update(const platform::Url& url, const std::string& bundleID)
    {
        if (!QRVKUtils::exists(url))
            throw QRVKUtils::makeError("appex bundle is missing");
        Log::debug(url.absoluteString());
        // Nothing registered yet is nothing to remove, not a reason to refuse the first install.
        auto registered = PluginKitHelper::allInstances(bundleID);
        Log::debug(PluginKitHelper::describe(registered));
        PluginKitHelper::removeEach(registered);
        // Listed again only for the log, after removal and before the new bundle is added.
        Log::debug(PluginKitHelper::describe(PluginKitHelper::allInstances(bundleID)));
        PluginKitHelper::addInstance(url.path());
    }

} // namespace APPEXHelper

} // namespace MUVInterchange
