#pragma once

#include "Platform/Foundation/UndoManager.hpp"

#include <functional>
#include <memory>
#include <string>

namespace QRVKUtils {

// Registers the handler as the undo of a change of `target`, then names the action (the name is
// passed on as given, empty included). Main thread only, like the undo manager.
template <class T>
void registerUndo(platform::UndoManager& manager, const std::string& name, const std::shared_ptr<T>& target,
    std::function<void(T&)> handler)
{
    manager.registerUndo(target, std::move(handler));
    manager.setActionName(name);
}

} // namespace QRVKUtils
