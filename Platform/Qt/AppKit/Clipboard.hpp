#pragma once

#include "Platform/Qt/AppKit/MimePayload.hpp"

#include <optional>
#include <vector>

namespace platform::qt {

// The system clipboard, for the general pasteboard. Without a Qt application both do nothing.
// Main thread only.

// Puts the items on the clipboard; each identifier's data is made only when a program pastes it.
void setClipboardItems(std::vector<OutgoingItem> items);
// The clipboard's items when something other than setClipboardItems changed it since the last call;
// nothing when it is unchanged or still ours.
std::optional<std::vector<IncomingItem>> takeForeignClipboardItems();

} // namespace platform::qt
