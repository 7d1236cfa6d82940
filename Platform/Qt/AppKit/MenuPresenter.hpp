#pragma once

#include "Platform/Log/InstalledBackend.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::qt {

// One entry of a menu to present: what the native menu shows of an item of ours.
struct MenuEntry {
    std::string title;
    bool separator = false;
    bool enabled = true;
    // -1 mixed, 0 off, 1 on.
    int state = 0;
    // The key equivalent as the native menu writes it ("Ctrl+S"); empty for none.
    std::string shortcut;
    std::string toolTip;
    std::optional<Bitmap> icon;
    // The item's own mark for the on state, drawn in place of the native check mark.
    std::optional<Bitmap> onStateIcon;
    std::vector<MenuEntry> children;
};

struct MenuStyle {
    bool dark = false;
    // 0 keeps the native menu's font.
    double fontPointSize = 0;
    double minimumWidth = 0;
    // The entry that opens highlighted where none is placed under the point; -1 for none.
    int highlighted = -1;
};

// The path of an entry: its index at each level, the top level first.
using MenuPath = std::vector<int>;

// Shows menus and waits for the choice. Main thread only.
class MenuBackend : public InstalledBackend<MenuBackend> {
public:
    virtual ~MenuBackend() = default;
    // Shows the entries at a global point (points, y down) with `initial` under the point, and waits
    // (serving events) until the user chooses or dismisses the menu. Answers the chosen entry's path;
    // nothing when dismissed.
    virtual std::optional<MenuPath> popUp(
        const std::vector<MenuEntry>& entries, const MenuStyle& style, double x, double y, int initial)
        = 0;
    // Closes the menu being shown, if any, without a choice.
    virtual void cancel() = 0;

    // Native Qt menus.
    static std::shared_ptr<MenuBackend> makeDefault();
};

// Pops the entries up through the current back end. Qt's answers nothing when no widget
// application runs.
std::optional<MenuPath> popUpMenu(
    const std::vector<MenuEntry>& entries, const MenuStyle& style, double x, double y, int initial = -1);

// Closes the menu being shown, if any, without a choice.
void cancelMenu();

// The menu that Qt's back end shows for the entries, drawn as it looks open (for pictures of it, and
// for back ends that show nothing); empty when no widget application runs.
Bitmap drawMenu(const std::vector<MenuEntry>& entries, const MenuStyle& style, int initial = -1);

} // namespace platform::qt
