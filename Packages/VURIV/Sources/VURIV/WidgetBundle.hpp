#pragma once

#include <memory>

namespace platform {
class Bundle;
}

namespace VURIV {

// The widget library's resource bundle "VURIV_VURIV.bundle": its interface files and images.
std::shared_ptr<platform::Bundle> widgetBundle();

} // namespace VURIV
