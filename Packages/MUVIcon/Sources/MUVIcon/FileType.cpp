#include "MUVIcon/FileType.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::FileType {

// Binds the accessors for the product's own document types to bundle resources prefixed MUV2_.
// muvProj has no resource of its own and borrows muvStack's image.
MUVICON_BUNDLE_IMAGE(muvLibrary, "MUV2_muvLibrary")
MUVICON_BUNDLE_IMAGE(muvAudio, "MUV2_muvAudio")
MUVICON_BUNDLE_IMAGE(muvClip, "MUV2_muvClip")
MUVICON_BUNDLE_IMAGE(muvIndex, "MUV2_muvIndex")
MUVICON_BUNDLE_IMAGE(muvPlaylist, "MUV2_muvPlaylist")
MUVICON_BUNDLE_IMAGE(muvStack, "MUV2_muvStack")
const ImagePtr& muvProj()
{
    // Returns muvStack's own reference, so both accessors hand out the very pointer muvStack
    // holds.
    return muvStack();
}
MUVICON_BUNDLE_IMAGE(muvTags, "MUV2_muvTags")
MUVICON_BUNDLE_IMAGE(muvTriggers, "MUV2_muvTriggers")

} // namespace MUVIcon::FileType
