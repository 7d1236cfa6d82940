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

} // namespace platform::test
