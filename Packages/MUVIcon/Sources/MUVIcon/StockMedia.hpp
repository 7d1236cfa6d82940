#pragma once

#include "MUVIcon/MUVIcon.hpp"

// The stock-media browser (regular): filters, and black-and-white home and provider buttons with a
// colour twin; the provider button template is 96 × 24.
namespace MUVIcon::StockMedia {

const ImagePtr& filterAudio();
const ImagePtr& filterAudioDown();
const ImagePtr& filterImage();
const ImagePtr& filterImageDown();
const ImagePtr& filterVideo();
const ImagePtr& filterVideoDown();
const ImagePtr& home();
const ImagePtr& homeDown();
const ImagePtr& manageProviders();
const ImagePtr& manageProvidersDown();
const ImagePtr& providerTemplate();

} // namespace MUVIcon::StockMedia
