#pragma once

#include <memory>

namespace platform {
class Bundle;
}

namespace VURIV {

// The widget library's resource bundle "VURIV_VURIV.bundle": its interface files and images. The
// library's classes are registered first, so its interface files can name them.
std::shared_ptr<platform::Bundle> widgetBundle();

} // namespace VURIV
