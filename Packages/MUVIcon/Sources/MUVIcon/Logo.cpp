#include "MUVIcon/Logo.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Logo {

// Binds the logo accessors to bundle resources; videoWatermark reuses muvAppDisabled's pointer
// rather than loading a resource.
MUVICON_BUNDLE_IMAGE(muvApp, "muv-app")
MUVICON_BUNDLE_IMAGE(muvAppDisabled, "muv-app-disabled")
const ImagePtr& videoWatermark()
{
    return muvAppDisabled();
}

} // namespace MUVIcon::Logo
