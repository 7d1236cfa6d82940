#pragma once

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace MUVInterchange {

// Lists, registers and unregisters instances of an application extension with the system's
// registration tool. Every operation runs the tool once and blocks until it has exited, so call
// them off the main thread. A tool that cannot be started fails with the launch error; one that
// exits with a failing status fails too (its output in the message), so a refused registration
// never reads as done.
namespace PluginKitHelper {

    // "/usr/bin/pluginkit" unless replaced; made on first use.
    platform::Url toolURL();
    void setToolURL(platform::Url url);

    // The registered instance, read from the whole output as one listing line: with several
    // listed, the last line's path decides.
    std::optional<std::string> installedInstance(const std::string& bundleID);
    // Every registered instance's path, in output order (empty when none).
    std::vector<std::string> allInstances(const std::string& bundleID);
    void addInstance(const std::string& path);
    // Gives the error instead of throwing it, after logging it.
    std::optional<platform::Error> removeInstance(const std::string& path);
    // Fails with "Failed to find instances of <id>" when none is registered, and with "Failed to
    // remove instance at <path>" at the first path that is not removed (the rest stay).
    void removeAllInstances(const std::string& bundleID);

    // The extension bundle's path in one line of the tool's listing: the last tab-separated field
    // up to ".appex" and the one character after it, trimmed; the field unchanged when ".appex"
    // ends it; nothing when the field is empty or lacks ".appex".
    std::optional<std::string> pathFromListingLine(std::string_view line);
    // The output split at every line end (LF, CR, VT, FF, NEL, LS, PS).
    std::vector<std::string> splitLines(std::string_view text);

} // namespace PluginKitHelper

namespace APPEXHelper {

    // Replaces every registered copy of the extension with the bundle at `url`. Fails with "appex
    // bundle is missing" before running the tool when nothing is at the URL. With no copy
    // registered yet there is nothing to remove and the bundle is simply added.
    void update(const platform::Url& url, const std::string& bundleID);

} // namespace APPEXHelper

} // namespace MUVInterchange
