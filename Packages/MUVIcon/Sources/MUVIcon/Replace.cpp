#include "MUVIcon/Replace.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Replace {

// Binds each replace-panel button and its Down twin to bundle resources; every resource begins
// Button_Replace_ and the pressed one appends _Down, as lock loads Button_Replace_Lock and
// lockDown loads Button_Replace_Lock_Down.
MUVICON_BUNDLE_IMAGE(autotranspose, "Button_Replace_Auto_Transpose")
MUVICON_BUNDLE_IMAGE(autotransposeDown, "Button_Replace_Auto_Transpose_Down")
MUVICON_BUNDLE_IMAGE(editEnd, "Button_Replace_Edit_End")
MUVICON_BUNDLE_IMAGE(editEndDown, "Button_Replace_Edit_End_Down")
MUVICON_BUNDLE_IMAGE(editStart, "Button_Replace_Edit_Start")
MUVICON_BUNDLE_IMAGE(editStartDown, "Button_Replace_Edit_Start_Down")
MUVICON_BUNDLE_IMAGE(lock, "Button_Replace_Lock")
MUVICON_BUNDLE_IMAGE(lockDown, "Button_Replace_Lock_Down")
MUVICON_BUNDLE_IMAGE(render, "Button_Replace_Render")
MUVICON_BUNDLE_IMAGE(renderDown, "Button_Replace_Render_Down")
MUVICON_BUNDLE_IMAGE(timestretch, "Button_Replace_TimeStretch")
MUVICON_BUNDLE_IMAGE(timestretchDown, "Button_Replace_TimeStretch_Down")

} // namespace MUVIcon::Replace
