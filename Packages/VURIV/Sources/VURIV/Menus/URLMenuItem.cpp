#include "VURIV/Menus/URLMenuItem.hpp"

#include "VURIV/Appearance/UIConstants.hpp"

#include "MUVIcon/Action.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/URLExtensions.hpp"

namespace VURIV {

using namespace platform;

// Builds a URL item in three cases. A callback selects the designated closure path; otherwise the
// item has no action. The title is then fixed from the file's existence, checked once here.
std::shared_ptr<URLMenuItem> URLMenuItem::make(Url url, std::optional<std::string> title, Closure actionClosure)
{
    const bool titled = title.has_value();
    // Without a given title the full address is the starting title. It is replaced below for file
    // URLs.
    std::string workingTitle = titled ? *title : url.absoluteString();
    std::shared_ptr<URLMenuItem> item;
    if (actionClosure) {
        item = makeDesignated<URLMenuItem>(workingTitle, closureAction, std::nullopt, false);
        item->setActionClosure(std::move(actionClosure));
    } else {
        item = std::make_shared<URLMenuItem>(workingTitle, "", "");
    }
    item->m_url = url;
    if (url.isFileURL()) {
        if (QRVKUtils::exists(url)) {
            if (!titled)
                item->setTitle(url.lastPathComponent());
        } else {
            // A missing file always shows its full path, overriding a given title.
            item->setTitle(url.path());
            auto& error = MUVIcon::Action::error();
            // With no error image available, the item gets no image.
            item->setImage(error ? QRVKUtils::copy(*error, UIConstants::smallImageSize) : nullptr);
        }
    }
    return item;
}

URLMenuItem::URLMenuItem(std::string title, std::string action, std::string keyEquivalent)
    : ClosureMenuItem(std::move(title), std::move(action), std::move(keyEquivalent))
{
}

URLMenuItem::URLMenuItem(const Coder& coder)
    : ClosureMenuItem(coder)
{
}

URLMenuItem::URLMenuItem(Designated designated, std::string title, std::string action,
    std::optional<QRVKKeyboard::KeyShortcut> keyShortcut, bool preferShiftAlternate)
    : ClosureMenuItem(designated, std::move(title), std::move(action), std::move(keyShortcut), preferShiftAlternate)
{
}

} // namespace VURIV
