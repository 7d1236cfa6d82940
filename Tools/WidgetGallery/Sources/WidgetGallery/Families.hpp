#pragma once

#include "WidgetGallery/Gallery.hpp"

// What fills each family's window; one file per family or group of families.
namespace WidgetGallery {

void buildButtons(Sheet& sheet);
void buildPopUps(Sheet& sheet);
void buildProgress(Sheet& sheet);
void buildSegmented(Sheet& sheet);
void buildSliders(Sheet& sheet);
void buildText(Sheet& sheet);
void buildViews(Sheet& sheet);
void buildTables(Sheet& sheet);
void buildDialogs(Sheet& sheet);
void buildPanels(Sheet& sheet);

} // namespace WidgetGallery
