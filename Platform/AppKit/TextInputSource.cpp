/*
 * Answers a source's properties from its map, keeps the one back end the process shares, and posts
 * the keyboard-selection notification. The slot is filled with the session back end on the first
 * request unless setBackend has put one there, and both calls take the same mutex around the slot.
 */
#include "Platform/AppKit/TextInputSource.hpp"

#include "Platform/AppKit/SessionTextInputSourceBackend.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Foundation/Thread.hpp"

#include <mutex>

namespace platform {

std::optional<std::string> TextInputSource::property(const std::string& name) const
{
    auto found = m_properties.find(name);
    if (found == m_properties.end())
        return std::nullopt;
    return found->second;
}

namespace {

    std::mutex backendMutex;

    std::shared_ptr<TextInputSourceBackend>& backendSlot()
    {
        static std::shared_ptr<TextInputSourceBackend> slot;
        return slot;
    }

} // namespace

std::shared_ptr<TextInputSourceBackend> TextInputSources::backend()
{
    std::lock_guard lock(backendMutex);
    auto& slot = backendSlot();
    // After setBackend(nullptr) the next call makes a session back end again.
    if (!slot)
        slot = SessionTextInputSourceBackend::fromSession();
    return slot;
}

void TextInputSources::setBackend(std::shared_ptr<TextInputSourceBackend> backend)
{
    std::lock_guard lock(backendMutex);
    backendSlot() = std::move(backend);
}

void TextInputSources::postKeyboardSelectionDidChange()
{
    auto post = [] { NotificationCenter::defaultCenter()->post(keyboardSelectionDidChangeNotification); };
    if (Thread::isMainThread())
        post();
    else
        DispatchQueue::main()->async(post);
}

} // namespace platform
