#include "MUVIcon/Folder.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::Folder {

// Binds the folder accessors to their bundle resources; emptyFolder's resource name lacks the
// MUV2_ prefix the other two share.
MUVICON_BUNDLE_IMAGE(folder, "MUV2_folder")
MUVICON_BUNDLE_IMAGE(emptyFolder, "empty-folder")
MUVICON_BUNDLE_IMAGE(taggedFolder, "MUV2_taggedFolder")

} // namespace MUVIcon::Folder
