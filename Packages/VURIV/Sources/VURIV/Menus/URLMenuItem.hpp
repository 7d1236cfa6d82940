#pragma once

#include "VURIV/Menus/ClosureMenuItem.hpp"

#include "Platform/Foundation/Url.hpp"

#include <memory>
#include <optional>
#include <string>

namespace VURIV {

// A menu item showing a URL: an existing file by its name (or the given title), a missing file by
// its full path with the 16 × 16 error image (whatever title was given), any other address by the
// whole address (or the given title). Title and image are decided once, when the item is made.
// Main thread only.
class URLMenuItem : public ClosureMenuItem {
public:
    // With a callback the item targets itself and runs it when chosen; without one it has no
    // action and no target until its owner sets them.
    static std::shared_ptr<URLMenuItem> make(
        platform::Url url, std::optional<std::string> title = std::nullopt, Closure actionClosure = nullptr);

    URLMenuItem(std::string title, std::string action, std::string keyEquivalent);
    explicit URLMenuItem(const platform::Coder& coder);
    URLMenuItem(Designated, std::string title, std::string action, std::optional<QRVKKeyboard::KeyShortcut> keyShortcut,
        bool preferShiftAlternate);

    std::string className() const override { return "VURIV.URLMenuItem"; }

    const std::optional<platform::Url>& url() const { return m_url; }
    void setUrl(std::optional<platform::Url> url) { m_url = std::move(url); }

private:
    std::optional<platform::Url> m_url;
};

} // namespace VURIV
