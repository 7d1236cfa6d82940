/*
 * Walks a folder tree with a stack of frames, each holding one folder's path, its names in sorted
 * order and the index of the next name to report. nextObject does not enter a folder when it
 * returns it; it enters it at the start of the next call, so skipDescendants called in between can
 * cancel that. push reads a folder's names and hands any failure to the error handler, whose false
 * answer stops the walk. make reads the starting folder at once and gives nothing if that fails.
 */
#include "Platform/Foundation/DirectoryEnumerator.hpp"

#include "Platform/Foundation/FileManager.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

    // The text after the last dot, e.g. "App.app" gives "app"; a name with no dot, only a leading
    // dot (".hidden") or a trailing dot ("a.") gives nothing.
    std::string extensionOf(const std::string& name)
    {
        auto dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
            return {};
        return name.substr(dot + 1);
    }

} // namespace

std::vector<std::string> DirectoryEnumerator::sortedNames(const std::string& path)
{
    auto names = FileManager::defaultManager().contentsOfDirectory(path);
    // Sorted so that siblings come in the same order on every walk, whatever order the file system
    // lists them in.
    std::sort(names.begin(), names.end());
    return names;
}

std::unique_ptr<DirectoryEnumerator> DirectoryEnumerator::make(
    const Url& folder, unsigned options, ErrorHandler errorHandler)
{
    std::unique_ptr<DirectoryEnumerator> enumerator(new DirectoryEnumerator(options, std::move(errorHandler)));
    try {
        auto path = folder.path();
        // A failure here returns nothing and never reaches the error handler.
        enumerator->m_stack.push_back({ path, sortedNames(path), 0 });
    } catch (const Error&) {
        return nullptr;
    }
    return enumerator;
}

bool DirectoryEnumerator::push(const std::string& path)
{
    try {
        m_stack.push_back({ path, sortedNames(path), 0 });
        return true;
    } catch (const Error& error) {
        // With no handler, or one that answers true, the folder is skipped and the walk goes on.
        if (m_errorHandler && !m_errorHandler(Url::fileURLWithPath(path, true), error))
            m_stopped = true;
        return false;
    }
}

std::optional<Url> DirectoryEnumerator::nextObject()
{
    // Enter the folder returned last, unless told not to.
    if (m_lastFolder && !m_skipPending && !m_stopped)
        push(*m_lastFolder);
    // Cleared on every call, so skipDescendants only affects the entry returned just before it.
    m_lastFolder.reset();
    m_skipPending = false;
    while (!m_stopped && !m_stack.empty()) {
        auto& frame = m_stack.back();
        // An exhausted frame is popped, and the walk resumes in its parent, whose index already
        // points past this folder.
        if (frame.next >= frame.names.size()) {
            m_stack.pop_back();
            continue;
        }
        const auto& name = frame.names[frame.next++];
        // Hidden entries are skipped without being examined, so hidden folders are never entered.
        if ((m_options & DirectoryEnumerationOptions::skipsHiddenFiles) && name.front() == '.')
            continue;
        // At the root the separator is not doubled: "/" and "etc" give "/etc".
        auto path = frame.path == "/" ? "/" + name : frame.path + "/" + name;
        struct stat info { };
        // lstat rather than stat: a symbolic link to a folder is not S_ISDIR here, so it is
        // reported as a plain entry and never entered.
        if (::lstat(path.c_str(), &info) != 0) {
            // An entry that cannot be examined is reported like a folder that cannot be opened.
            if (m_errorHandler && !m_errorHandler(Url::fileURLWithPath(path, false), Error::posix(errno, path))) {
                m_stopped = true;
                return std::nullopt;
            }
            continue;
        }
        bool isFolder = S_ISDIR(info.st_mode);
        bool enter = isFolder && !(m_options & DirectoryEnumerationOptions::skipsSubdirectoryDescendants);
        if (enter && (m_options & DirectoryEnumerationOptions::skipsPackageDescendants)
            && FileManager::isPackageExtension(extensionOf(name)))
            enter = false;
        // Pushed only on the next call, so level() for this entry is still its parent's depth plus
        // nothing: 1 for the starting folder's entries.
        if (enter)
            m_lastFolder = path;
        return Url::fileURLWithPath(path, isFolder);
    }
    return std::nullopt;
}

} // namespace platform
