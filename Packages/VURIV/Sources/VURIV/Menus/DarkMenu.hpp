#pragma once

#include "Platform/AppKit/Menu.hpp"

#include <memory>
#include <string>

namespace platform {
class Coder;
}

namespace VURIV {

// A menu that keeps the dark appearance whatever its owner or the system assigns, until it is told
// to allow changes; then it behaves like a plain menu. The rule is decided on every reading, so
// switching the flag takes effect at once. Main thread only.
class DarkMenu : public platform::Menu {
public:
    explicit DarkMenu(std::string title = {});
    // From an interface file: the optional "title".
    explicit DarkMenu(const platform::Coder& coder);
    static std::shared_ptr<DarkMenu> make(std::string title = {});

    std::string className() const override { return "VURIV.DarkMenu"; }

    bool allowAppearanceChanges() const { return m_allowAppearanceChanges; }
    void setAllowAppearanceChanges(bool allow) { m_allowAppearanceChanges = allow; }

    // While changes are not allowed: the shared dark appearance (absent when there is none), and an
    // assigned appearance is dropped, not kept for later.
    std::shared_ptr<platform::Appearance> appearance() const override;
    void setAppearance(std::shared_ptr<platform::Appearance> appearance) override;
    std::shared_ptr<platform::Appearance> effectiveAppearance() const override;

private:
    bool m_allowAppearanceChanges = false;
};

} // namespace VURIV
