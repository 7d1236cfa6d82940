/*
 * Binds the stock media accessors to bundle resources. The filter buttons pair with a _Down
 * resource, while home and manageProviders pair a _bw resource with a _color one for their Down
 * twin; providerTemplate stands alone.
 */
#include "MUVIcon/StockMedia.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"

namespace MUVIcon::StockMedia {

MUVICON_BUNDLE_IMAGE(filterAudio, "Filter_Audio_Button")
MUVICON_BUNDLE_IMAGE(filterAudioDown, "Filter_Audio_Button_Down")
MUVICON_BUNDLE_IMAGE(filterImage, "Filter_Image_Button")
MUVICON_BUNDLE_IMAGE(filterImageDown, "Filter_Image_Button_Down")
MUVICON_BUNDLE_IMAGE(filterVideo, "Filter_Video_Button")
MUVICON_BUNDLE_IMAGE(filterVideoDown, "Filter_Video_Button_Down")
MUVICON_BUNDLE_IMAGE(home, "stockmedia_home_bw")
MUVICON_BUNDLE_IMAGE(homeDown, "stockmedia_home_color")
MUVICON_BUNDLE_IMAGE(manageProviders, "stockmedia_add_bw")
MUVICON_BUNDLE_IMAGE(manageProvidersDown, "stockmedia_add_color")
MUVICON_BUNDLE_IMAGE(providerTemplate, "ProviderButtonTemplate")

} // namespace MUVIcon::StockMedia
