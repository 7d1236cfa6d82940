#pragma once

#include "VURIV/Menus/StateMenuItem.hpp"

#include "Platform/Foundation/Url.hpp"

#include <memory>
#include <optional>

namespace VURIV {

// A menu item naming a preset file: its title is the file's name without its last extension
// ("Warm Pad.preset" shows "Warm Pad"). Main thread only.
class PresetMenuItem : public StateMenuItem {
public:
    explicit PresetMenuItem(platform::Url url);
    explicit PresetMenuItem(const platform::Coder& coder);
    static std::shared_ptr<PresetMenuItem> make(platform::Url url);

    std::string className() const override { return "VURIV.PresetMenuItem"; }

    const std::optional<platform::Url>& url() const { return m_url; }
    void setUrl(std::optional<platform::Url> url) { m_url = std::move(url); }

private:
    std::optional<platform::Url> m_url;
};

} // namespace VURIV
