#pragma once

#include "Platform/Foundation/Url.hpp"

#include <ostream>
#include <string>
#include <vector>

namespace QRVKUtils {

// Entries that appeared in, or disappeared from, a watched folder.
class DirectoryEvent {
public:
    enum class Kind { new_, removed };

    static DirectoryEvent new_(std::vector<platform::Url> files, platform::Url source)
    {
        return DirectoryEvent(Kind::new_, std::move(files), std::move(source));
    }
    static DirectoryEvent removed(std::vector<platform::Url> files, platform::Url source)
    {
        return DirectoryEvent(Kind::removed, std::move(files), std::move(source));
    }

    Kind kind() const { return m_kind; }
    bool isNew() const { return m_kind == Kind::new_; }
    const std::vector<platform::Url>& files() const { return m_files; }
    // The watched folder that saw the change.
    const platform::Url& source() const { return m_source; }

    // Same case, same files in the same order, same source.
    bool operator==(const DirectoryEvent&) const = default;

    std::string description() const;

private:
    DirectoryEvent(Kind kind, std::vector<platform::Url> files, platform::Url source)
        : m_kind(kind)
        , m_files(std::move(files))
        , m_source(std::move(source))
    {
    }

    Kind m_kind;
    std::vector<platform::Url> m_files;
    platform::Url m_source;
};

inline std::ostream& operator<<(std::ostream& stream, const DirectoryEvent& event)
{
    return stream << event.description();
}

} // namespace QRVKUtils
