#pragma once

#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <functional>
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
};

// The path of an entry: its index at each level, the top level first.
using MenuPath = std::vector<int>;

// Shows the entries as a native menu at a global point (points, y down) with `initial` under the
// point, and waits (serving events) until the user chooses or dismisses it. Answers the chosen
// entry's path; nothing when dismissed or when no widget application runs.
std::optional<MenuPath> popUpMenu(
    const std::vector<MenuEntry>& entries, const MenuStyle& style, double x, double y, int initial = -1);

// Closes the menu being shown, if any, without a choice.
void cancelMenu();

// Tests choose instead of a person: while set, each menu calls the hook once it is shown, with its
// entries and its picture as drawn on the screen, and closes choosing the path the hook answers
// (nothing: dismissed). The hook runs inside the menu's wait.
using MenuChoiceHook
    = std::function<std::optional<MenuPath>(const std::vector<MenuEntry>& entries, const Bitmap& picture)>;
void setMenuChoiceHookForTesting(MenuChoiceHook hook);

// Where a shown menu's top-level entry lies on the screen (global pixels, y down).
struct ShownMenuEntry {
    std::string title;
    int x = 0, y = 0, width = 0, height = 0;
};
// Real-input tests act on the menu as a person would: while set, each menu calls the hook once it
// is drawn on the screen, inside its wait, so that input the hook sends reaches the open menu.
using MenuShownHook = std::function<void(const std::vector<ShownMenuEntry>& entries)>;
void setMenuShownHookForTesting(MenuShownHook hook);

} // namespace platform::qt
