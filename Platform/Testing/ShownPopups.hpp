#pragma once

// What the toolkit shows above the windows in real-input tests (open menus, tooltips), found the way
// a person sees it rather than reported by the code that shows it. Main thread only.

#include "Platform/Testing/RealInput.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::test::real {

// An item of an open menu and where it lies on the screen.
struct OpenMenuItem {
    std::string title;
    ScreenPoint origin;
    int width = 0;
    int height = 0;
    ScreenPoint centre() const { return { origin.x + width / 2, origin.y + height / 2 }; }
};

// A menu waits for a person's choice inside the click that opens it, so a test acts on it from here:
// while this lives, each menu that opens (not its submenus) runs `act` once it is drawn on the
// screen, inside the menu's own wait, with its items in order. Input that `act` sends reaches the
// open menu.
class WhenAMenuOpens {
public:
    using Action = std::function<void(const std::vector<OpenMenuItem>& items)>;
    explicit WhenAMenuOpens(Action act);
    ~WhenAMenuOpens();
    WhenAMenuOpens(const WhenAMenuOpens&) = delete;
    WhenAMenuOpens& operator=(const WhenAMenuOpens&) = delete;

    // How many menus ran the action.
    int openedCount() const;

private:
    class Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

// The text of the tooltip on the screen now; empty for none.
std::string shownToolTip();
// What the screen shows of that tooltip, 0xRRGGBB row by row (screenPixels); empty for none.
std::vector<unsigned> shownToolTipPixels();

} // namespace platform::test::real
