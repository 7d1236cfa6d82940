/*
 * Registers the rotating splash view with the shared class registry, once per process.
 */
#include "MUVIcon/InterfaceClasses.hpp"

#include "MUVIcon/RotatingSplashImageView.hpp"

#include "Platform/AppKit/ClassRegistry.hpp"
#include "Platform/AppKit/Coder.hpp"

namespace MUVIcon {

void registerClasses()
{
    // A function-local static runs the lambda only once, even when threads call in together; later
    // calls only read the flag.
    static const bool registered = [] {
        // The name matches what RotatingSplashImageView::className returns; keep the two identical
        // when either changes.
        platform::ClassRegistry::shared().registerClass<RotatingSplashImageView>("MUVIcon.RotatingSplashImageView");
        return true;
    }();
    (void)registered;
}

} // namespace MUVIcon
