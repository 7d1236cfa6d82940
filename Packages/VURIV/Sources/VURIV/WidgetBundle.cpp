/*
 * Finds the VURIV module bundle once, on first call, under the build's resource root, and returns
 * that same bundle afterwards.
 */
#include "VURIV/WidgetBundle.hpp"

#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/Foundation/Bundle.hpp"

#ifndef MUV_RESOURCE_ROOT
#define MUV_RESOURCE_ROOT ""
#endif

namespace VURIV {

std::shared_ptr<platform::Bundle> widgetBundle()
{
    static const auto bundle = platform::InterfaceFile::moduleBundle("VURIV", MUV_RESOURCE_ROOT);
    return bundle;
}

} // namespace VURIV
