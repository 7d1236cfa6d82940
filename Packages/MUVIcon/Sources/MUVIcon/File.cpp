#include "MUVIcon/File.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::File {

// Binds each accessor declared in File.hpp to the catalogue bundle resource named beside it.
MUVICON_BUNDLE_IMAGE(genericDocument, "GenericDocumentIcon")
MUVICON_BUNDLE_IMAGE(text, "GenericApplicationIcon")
MUVICON_BUNDLE_IMAGE(clippingText, "ClippingText_16x16")

} // namespace MUVIcon::File
