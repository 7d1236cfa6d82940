#include "QRVKUtils/FileSystem/Observation/DirectoryEvent.hpp"

namespace QRVKUtils {

std::string describeURLs(const std::vector<platform::Url>& urls)
{
    std::string text = "[";
    for (std::size_t i = 0; i < urls.size(); ++i)
        text += (i ? ", " : "") + urls[i].absoluteString();
    return text + "]";
}

std::string DirectoryEvent::description() const
{
    return std::string(isNew() ? "new" : "removed") + "(files: " + describeURLs(m_files)
        + ", source: " + m_source.absoluteString() + ")";
}

} // namespace QRVKUtils
