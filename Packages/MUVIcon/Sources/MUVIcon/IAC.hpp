#pragma once

#include "MUVIcon/MUVIcon.hpp"

// Other applications and services the product works with: application icons (icon size), service marks (large) and
// "_16" variants (small).
namespace MUVIcon::IAC {

const ImagePtr& muvSoundsAppIcon();
const ImagePtr& muvSoundsStockMedia();
const ImagePtr& muvSoundsStockMediaActive();
const ImagePtr& frameio_app();
// The same image as Folder::folder.
const ImagePtr& frameioFolder();
const ImagePtr& frameIOVersionStack();
const ImagePtr& exportFinalCutPro();
const ImagePtr& exportPremiere();
const ImagePtr& exportResolve();
const ImagePtr& exportAudition();
const ImagePtr& exportLogic();
const ImagePtr& exportMediaComposer();
const ImagePtr& exportProTools();
const ImagePtr& exportStudioOne();
const ImagePtr& exportFinalCutPro_16();
const ImagePtr& exportPremiere_16();
const ImagePtr& exportPremiere_off_16();
const ImagePtr& exportResolve_16();
const ImagePtr& epidemicSound();

} // namespace MUVIcon::IAC
