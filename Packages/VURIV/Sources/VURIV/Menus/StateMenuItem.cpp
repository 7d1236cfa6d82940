/*
 * Both constructors end in initialize(), so every StateMenuItem, created directly or decoded, gets
 * the product's check-mark image as its on-state image.
 */
#include "VURIV/Menus/StateMenuItem.hpp"

#include "MUVIcon/Menu.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace VURIV {

using namespace platform;

StateMenuItem::StateMenuItem(std::string title, std::string action, std::string keyEquivalent)
    : MenuItem(std::move(title), std::move(action), std::move(keyEquivalent))
{
    initialize();
}

StateMenuItem::StateMenuItem(const Coder& coder)
    : MenuItem(coder.decodeString("title").value_or(""), coder.decodeString("action").value_or(""),
        coder.decodeString("keyEquivalent").value_or(""))
{
    // The tag is applied only when present and is narrowed to int.
    if (auto tag = coder.decodeInteger("tag"))
        setTag(static_cast<int>(*tag));
    initialize();
}

void StateMenuItem::initialize()
{
    setOnStateImage(MUVIcon::Menu::checkmark());
}

} // namespace VURIV
