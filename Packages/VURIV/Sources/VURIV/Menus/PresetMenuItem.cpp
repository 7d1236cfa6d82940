/*
 * Builds preset items whose title comes from the URL's last path component without its extension.
 * A decoded item has no URL.
 */
#include "VURIV/Menus/PresetMenuItem.hpp"

namespace VURIV {

using namespace platform;

PresetMenuItem::PresetMenuItem(Url url)
    : StateMenuItem(url.deletingPathExtension().lastPathComponent(), "", "")
    , m_url(std::move(url))
{
}

// m_url stays empty here because the coder's data is not read for it.
PresetMenuItem::PresetMenuItem(const Coder& coder)
    : StateMenuItem(coder)
{
}

std::shared_ptr<PresetMenuItem> PresetMenuItem::make(Url url)
{
    return std::make_shared<PresetMenuItem>(std::move(url));
}

} // namespace VURIV
