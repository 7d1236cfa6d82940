#pragma once

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Options of folder listings, numbered as the platform numbers them.
struct DirectoryEnumerationOptions {
    static constexpr unsigned skipsSubdirectoryDescendants = 1;
    static constexpr unsigned skipsPackageDescendants = 2;
    static constexpr unsigned skipsHiddenFiles = 4;
};

// A deep walk of a folder in pre-order: each entry, then (for a folder) everything below it, then
// its next sibling. Siblings come in byte order of their names, so walks are repeatable. Symbolic
// links are reported and never entered. A folder that cannot be opened is passed to the error
// handler; when it answers false the walk ends.
class DirectoryEnumerator {
public:
    using ErrorHandler = std::function<bool(const Url&, const Error&)>;

    // Nothing when the starting folder cannot be opened.
    static std::unique_ptr<DirectoryEnumerator> make(
        const Url& folder, unsigned options = 0, ErrorHandler errorHandler = nullptr);

    // The next entry, or nothing at the end.
    std::optional<Url> nextObject();
    // Do not enter the folder just returned.
    void skipDescendants() { m_skipPending = true; }
    // Depth of the entry just returned: 1 for an entry of the starting folder.
    std::size_t level() const { return m_stack.size(); }

    // The entries of one folder in the order the walk gives them; throws POSIX-domain errors.
    static std::vector<std::string> sortedNames(const std::string& path);

private:
    struct Frame {
        std::string path;
        std::vector<std::string> names;
        std::size_t next = 0;
    };

    DirectoryEnumerator(unsigned options, ErrorHandler errorHandler)
        : m_options(options)
        , m_errorHandler(std::move(errorHandler))
    {
    }
    bool push(const std::string& path);

    unsigned m_options;
    ErrorHandler m_errorHandler;
    std::vector<Frame> m_stack;
    std::optional<std::string> m_lastFolder;
    bool m_skipPending = false;
    bool m_stopped = false;
};

} // namespace platform
