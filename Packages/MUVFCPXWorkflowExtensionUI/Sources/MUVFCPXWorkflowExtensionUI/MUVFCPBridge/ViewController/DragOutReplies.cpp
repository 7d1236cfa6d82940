/*
 * Turns the main application's replies into tile payloads without touching any view. fcpxmlText
 * only checks that the reply is UTF-8. decodeBounceReply parses the remote envelope and resolves
 * its base64 bookmark to a URL. It keeps the URL only when it names an existing regular file,
 * given by its canonical path, and reads optional start and end times with parseDecimal, which
 * delegates to TimelineSummary::number. Each failure path logs and returns nullopt.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutReplies.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"

#include "MUVXPC/MUVRemoteResponse.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/XMLDocumentModelExtensions.hpp"
#include "QRVKUtils/Logging/Log.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Foundation/Url.hpp"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace MUVFCPXWorkflowExtensionUI {

namespace Log = QRVKUtils::Log;

namespace {

    std::optional<std::string> utf8Text(const std::optional<platform::Data>& data)
    {
        if (!data)
            return std::nullopt;
        // The bytes are copied as they are, then checked; invalid UTF-8 gives nullopt rather than
        // a repaired string.
        std::string text(data->begin(), data->end());
        if (!platform::isValidUTF8(text))
            return std::nullopt;
        return text;
    }

    // The bounced file as a file URL: only an existing regular file, named by its canonical path.
    std::optional<std::string> offerableFileURL(const platform::Url& url)
    {
        if (!url.isFileURL())
            return std::nullopt;
        std::error_code error;
        // canonical fails for a path that does not exist, and it resolves symbolic links and dot
        // segments, so the offered URL names the real file.
        auto path = std::filesystem::canonical(url.path(), error);
        // Directories and other non-regular files are refused along with any filesystem error.
        if (error || !std::filesystem::is_regular_file(path, error) || error)
            return std::nullopt;
        return platform::Url::fileURLWithPath(path.string()).absoluteString();
    }

    // The outer nullopt means the key is absent; the inner one means it is present but not a
    // number. For example, "12.5" gives {{12.5}} and "abc" gives {nullopt}.
    std::optional<std::optional<double>> timeProperty(
        const MUVXPC::MUVRemoteResponse::Properties& properties, const char* key)
    {
        auto found = properties.find(key);
        if (found == properties.end())
            return std::nullopt;
        return std::optional<std::optional<double>>(parseDecimal(found->second));
    }

} // namespace

std::optional<double> parseDecimal(const std::string& text)
{
    // The same reader as the timeline summary's numbers.
    return TimelineSummary::number(text);
}

std::optional<std::string> fcpxmlText(const std::optional<platform::Data>& reply)
{
    auto text = utf8Text(reply);
    if (!text)
        Log::error("Failed to parse data");
    return text;
}

std::optional<BounceReply> decodeBounceReply(const std::optional<platform::Data>& reply)
{
    std::optional<MUVXPC::MUVRemoteResponse::Properties> properties;
    std::optional<std::string> errorText;
    // parse may throw platform::Error or return nothing with its reason written into refusal; both
    // end up as errorText for the log.
    try {
        std::string refusal;
        if (reply)
            properties = MUVXPC::MUVRemoteResponse::parse(*reply, &refusal);
        // An absent reply leaves errorText empty, so the log then shows neither a reply text nor a
        // reason.
        if (reply && !properties)
            errorText = refusal;
    } catch (const platform::Error& error) {
        errorText = error.localizedDescription();
    }
    if (!properties) {
        Log::error("Failed to parse response:", utf8Text(reply), errorText);
        return std::nullopt;
    }
    // A missing key, an unresolvable bookmark and a file that is not an existing regular file all
    // end in the same log line.
    auto bookmark = properties->find("bookmarkData");
    std::optional<platform::Url> url;
    if (bookmark != properties->end())
        url = QRVKUtils::urlFromBase64EncodedBookmarkString(bookmark->second);
    std::optional<std::string> fileURL = url ? offerableFileURL(*url) : std::nullopt;
    if (!fileURL) {
        Log::error("Failed to create url from bookmark");
        return std::nullopt;
    }
    // A missing or unreadable time does not fail the reply; only the file URL is required.
    return BounceReply { *fileURL, timeProperty(*properties, "startTime"), timeProperty(*properties, "endTime") };
}

} // namespace MUVFCPXWorkflowExtensionUI
