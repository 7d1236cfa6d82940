#include "MUVIcon/IAC.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"
#include "MUVIcon/Folder.hpp"

namespace MUVIcon::IAC {

// Binds the accessors for other applications and services to bundle resources. The 16-point
// variants load resources whose names end in 16x16, and Premiere alone also has an off variant.
MUVICON_BUNDLE_IMAGE(muvSoundsAppIcon, "MUVSoundsAppIcon")
MUVICON_BUNDLE_IMAGE(muvSoundsStockMedia, "muvsounds_bw")
MUVICON_BUNDLE_IMAGE(muvSoundsStockMediaActive, "muvsounds_color")
MUVICON_BUNDLE_IMAGE(frameio_app, "FrameIOApplication")
const ImagePtr& frameioFolder()
{
    // Hands out Folder::folder's own pointer, which is why this file includes Folder.hpp; no
    // bundle resource of its own is read here.
    return Folder::folder();
}
MUVICON_BUNDLE_IMAGE(frameIOVersionStack, "FrameIOVersionStack")
MUVICON_BUNDLE_IMAGE(exportFinalCutPro, "Export_FinalCut")
MUVICON_BUNDLE_IMAGE(exportPremiere, "Export_Premiere")
MUVICON_BUNDLE_IMAGE(exportResolve, "Export_Resolve")
MUVICON_BUNDLE_IMAGE(exportAudition, "Export_Audition")
MUVICON_BUNDLE_IMAGE(exportLogic, "Export_Logic")
MUVICON_BUNDLE_IMAGE(exportMediaComposer, "Export_MediaComposer")
MUVICON_BUNDLE_IMAGE(exportProTools, "Export_ProTools")
MUVICON_BUNDLE_IMAGE(exportStudioOne, "Export_StudioOne")
MUVICON_BUNDLE_IMAGE(exportFinalCutPro_16, "Export_FinalCut_16x16")
MUVICON_BUNDLE_IMAGE(exportPremiere_16, "Export_Premiere_16x16")
MUVICON_BUNDLE_IMAGE(exportPremiere_off_16, "Export_Premiere_Off_16x16")
MUVICON_BUNDLE_IMAGE(exportResolve_16, "Export_Resolve_16x16")
MUVICON_BUNDLE_IMAGE(epidemicSound, "epidemicsound_color")

} // namespace MUVIcon::IAC
