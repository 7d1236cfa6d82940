#pragma once

#include "Platform/AppKit/Menu.hpp"
#include "QRVKUtils/Definitions/ThreadSafe.hpp"

#include <memory>

namespace MUVUtils {

// Holders that let a menu or a menu item be handed between threads: each read or replacement of
// the value holds the box's lock only for that access. The menu itself stays a main-thread object.
struct SendableMenu {
    explicit SendableMenu(std::shared_ptr<platform::Menu> menu)
        : m_value(std::move(menu))
    {
    }
    std::shared_ptr<platform::Menu> value() const { return m_value.wrappedValue(); }
    // Replacing the menu is kept for this module.
    void setValue(std::shared_ptr<platform::Menu> menu) const { m_value.setWrappedValue(std::move(menu)); }

private:
    QRVKUtils::ThreadSafe<std::shared_ptr<platform::Menu>> m_value;
};

struct SendableMenuItem {
    explicit SendableMenuItem(std::shared_ptr<platform::MenuItem> menuItem)
        : m_value(std::move(menuItem))
    {
    }
    std::shared_ptr<platform::MenuItem> value() const { return m_value.wrappedValue(); }
    void setValue(std::shared_ptr<platform::MenuItem> menuItem) const { m_value.setWrappedValue(std::move(menuItem)); }

private:
    QRVKUtils::ThreadSafe<std::shared_ptr<platform::MenuItem>> m_value;
};

} // namespace MUVUtils
