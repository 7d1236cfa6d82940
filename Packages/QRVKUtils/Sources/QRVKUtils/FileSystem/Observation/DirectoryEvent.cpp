/*
 * Formats an event for logs as its kind, the described list of files and the source folder's
 * absolute string.
 */
#include "QRVKUtils/FileSystem/Observation/DirectoryEvent.hpp"

#include "QRVKUtils/Extensions/AppKit/PasteboardExtensions.hpp"

namespace QRVKUtils {

std::string DirectoryEvent::description() const
{
    return std::string(isNew() ? "new" : "removed") + "(files: " + describeURLs(m_files)
        + ", source: " + m_source.absoluteString() + ")";
}

} // namespace QRVKUtils
