#include "VURIV/Views/KeyHandlerView.hpp"

#include "QRVKUtils/Logging/Log.hpp"

namespace VURIV {

using namespace platform;
namespace Log = QRVKUtils::Log;

bool KeyHandlerView::performKeyEquivalent(const Event& event)
{
    // Deliberately not the base's: subviews of a dialog's content see the keys through the delegate.
    if (!isFocused())
        return false;
    auto shared = std::const_pointer_cast<Event>(event.shared_from_this());
    return processKeyboardKeyDown(shared) == nullptr;
}

std::shared_ptr<Event> KeyHandlerView::processKeyboardKeyDown(const std::shared_ptr<Event>& event)
{
    auto handler = keyHandler();
    if (handler && isFocused())
        return handler->processKeyboardKeyDown(event);
    if (!handler)
        Log::error("keyHandler is nil, returning event");
    return event;
}

} // namespace VURIV
