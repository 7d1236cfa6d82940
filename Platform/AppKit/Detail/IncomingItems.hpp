#pragma once

#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/Qt/AppKit/MimePayload.hpp"

#include <memory>

namespace platform::detail {

// At a drop from another program, the drag's pasteboard takes items that read from the drag what the
// destination asks for, and only while `reading` points at it: the drag's data is gone once the drop
// has returned, but a load begun during the drop goes on to its end.
void offerDroppedData(Pasteboard& pasteboard, const qt::IncomingSource& source,
    const std::shared_ptr<const qt::IncomingSource*>& reading);

} // namespace platform::detail
