#pragma once

#include "Platform/AppKit/PasteboardItem.hpp"
#include "Platform/Qt/AppKit/Clipboard.hpp"

#include <memory>
#include <vector>

namespace platform::detail {

// Pasteboard items as the Qt side sees them: their identifiers, and data asked for lazily per type.
std::vector<qt::OutgoingItem> outgoingItems(const std::vector<std::shared_ptr<PasteboardItem>>& items);

} // namespace platform::detail
