/*
 * Defines the video-editor panel accessors, mostly with MUVICON_BUNDLE_IMAGE lines.
 * importProjectDrag is written by hand and forwards to Logo::muvApp, so it shares that accessor's
 * stored ImagePtr instead of loading a resource of its own.
 */
#include "MUVIcon/Zuvavu.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"
#include "MUVIcon/Logo.hpp"

namespace MUVIcon::Zuvavu {

MUVICON_BUNDLE_IMAGE(background, "FCPCorvelBackground2-cropped")
MUVICON_BUNDLE_IMAGE(bounce, "BounceIcon_Off")
MUVICON_BUNDLE_IMAGE(bounceActive, "BounceIcon_Drag")
MUVICON_BUNDLE_IMAGE(clear, "FCP_Button_Clear")
MUVICON_BUNDLE_IMAGE(importProject, "ImportProjectIcon_Off")
MUVICON_BUNDLE_IMAGE(importProjectActive, "ImportProjectIcon_On")
const ImagePtr& importProjectDrag()
{
    // Returning the logo's reference rather than a copy keeps both addresses equal. The alias test
    // checks this with the alias read first.
    return Logo::muvApp();
}
MUVICON_BUNDLE_IMAGE(lock, "FCP_Button_Lock")
MUVICON_BUNDLE_IMAGE(lockActive, "FCP_Button_Lock_Down")
MUVICON_BUNDLE_IMAGE(reconform, "reconform")
MUVICON_BUNDLE_IMAGE(reconformActive, "reconform-active")
MUVICON_BUNDLE_IMAGE(reload, "FCP_Button_Reload")
MUVICON_BUNDLE_IMAGE(replace, "FCP_Button_Replace")
MUVICON_BUNDLE_IMAGE(search, "FCP_Button_Search")
MUVICON_BUNDLE_IMAGE(searchActive, "FCP_Button_Search_Down")
MUVICON_BUNDLE_IMAGE(setInPoint, "FCP_Button_SetInPoint")
MUVICON_BUNDLE_IMAGE(setOutPoint, "FCP_Button_SetOutPoint")
MUVICON_BUNDLE_IMAGE(triggers, "FCP_Button_Triggers")
MUVICON_BUNDLE_IMAGE(triggersActive, "FCP_Button_Triggers_Down")

} // namespace MUVIcon::Zuvavu
