#pragma once

#include "Platform/AppKit/WebView.hpp"

#include <string>

namespace platform::test {

// The scheme the fixture pages are served under ("muvtest://fixtures/<name>"); registered before
// the application object exists by every test executable that links this file.
inline constexpr const char* fixtureScheme = "muvtest";
Url fixtureURL(const std::string& name);
// Serves the fixture pages: a page whose name is known answers with its MIME type, "hold" never
// answers, anything else fails. Safe to call more than once.
void serveFixtures();
// How long a test waits on the engine: on a loaded machine it has taken up to half a minute to start
// a page's renderer process, and a wait that succeeds returns at once.
inline constexpr double webPatience = 60;

} // namespace platform::test
