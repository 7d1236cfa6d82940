#pragma once

#include <memory>

namespace platform {
class Bundle;
}

namespace VURIV {

// Makes the library's web classes (web views, the web view controller and the web view dialog)
// known to interface files, after the rest of the library. They live in a target of their own so
// that only what shows web content links the browser engine. Safe to call more than once. Main
// thread only.
void registerWebClasses();

// The widget library's resource bundle, with the web classes registered first so that its web
// interface files can name them.
std::shared_ptr<platform::Bundle> webWidgetBundle();

} // namespace VURIV
