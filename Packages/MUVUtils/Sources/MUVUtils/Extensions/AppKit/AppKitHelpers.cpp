#include "MUVUtils/Extensions/AppKit/AppKitHelpers.hpp"

#include "Platform/AppKit/View.hpp"

namespace MUVUtils {

std::shared_ptr<platform::Window> window(platform::ViewController& controller)
{
    auto view = controller.view();
    return view ? view->window() : nullptr;
}

bool isOpenAndSavePanelService(const platform::Responder& responder)
{
    return responder.className().find("com.apple.appkit.xpc.openAndSavePanelService") != std::string::npos;
}

bool responderChainContains(
    const platform::Responder& responder, const std::function<bool(const platform::Responder&)>& matches)
{
    // Every link is tested, not every second one.
    for (auto link = responder.nextResponder(); link; link = link->nextResponder())
        if (matches(*link))
            return true;
    return false;
}

} // namespace MUVUtils
