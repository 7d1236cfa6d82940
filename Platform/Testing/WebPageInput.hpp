#pragma once

// Input to the page a web view shows, for tests that run without a real display: Qt's own mouse and
// key events sent to the page's native view, as a person's would reach it.

#include "Platform/Graphics/Geometry.hpp"

#include <string>

namespace platform {
class WebView;
}

namespace platform::test {

// A left click at a point of the view. False when the view shows no native page.
bool clickWebPage(const WebView& view, Point pointInView);
// Keys typed into the page as the keyboard gives them ("Ctrl+A", "Esc", "Return"), the page's view
// taking the keyboard first; each is first offered to the window as a key equivalent. False when the
// view shows no native page or the text names no key.
bool typeKeysIntoWebPage(const WebView& view, const std::string& keys);

} // namespace platform::test
