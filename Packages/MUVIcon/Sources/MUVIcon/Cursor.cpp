/*
 * Cursor images. The arrow comes from the system arrow cursor, and the tool cursors come from the
 * icon bundle, each made once and kept.
 */
#include "MUVIcon/Cursor.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

#include "Platform/AppKit/Cursor.hpp"

namespace MUVIcon::Cursor {

const ImagePtr& arrow()
{
    // Taken from the platform's arrow cursor on the first call, so it needs no bundle resource.
    static const ImagePtr image = platform::Cursor::arrow()->image();
    return image;
}
MUVICON_BUNDLE_IMAGE(arrowMenu, "tools-cursor-arrow")
MUVICON_BUNDLE_IMAGE(fade, "tools-cursor-fade")
MUVICON_BUNDLE_IMAGE(cut, "tools-cursor-cut")
MUVICON_BUNDLE_IMAGE(timeStretch, "tools-cursor-time-stretch")
MUVICON_BUNDLE_IMAGE(snapCut, "tools-cursor-snapcut")

} // namespace MUVIcon::Cursor
