/*
 * Lists the gallery's families once, in a function-local static built on the first call. Each
 * entry pairs a command-line name, a window title, a starting content size and the function that
 * fills its Sheet. familyNamed searches this list, and the families appear in this order.
 */
#include "WidgetGallery/Families.hpp"

namespace WidgetGallery {

const std::vector<Family>& families()
{
    // The sizes are the content's starting width and height. GalleryWindow::make keeps the width
    // and grows only the height when the rows need more; for example, tables starts at 560 by 340.
    static const std::vector<Family> all = {
        { "buttons", "Buttons", { 900, 560 }, buildButtons },
        { "popups", "Pop-up buttons", { 820, 220 }, buildPopUps },
        { "progress", "Progress", { 960, 300 }, buildProgress },
        { "segmented", "Segmented controls and tabs", { 900, 360 }, buildSegmented },
        { "sliders", "Sliders, knobs and steppers", { 940, 440 }, buildSliders },
        { "text", "Text fields and views", { 980, 440 }, buildText },
        { "views", "Views", { 900, 560 }, buildViews },
        { "tables", "Tables", { 560, 340 }, buildTables },
        { "dialogs", "Dialogs", { 620, 380 }, buildDialogs },
        { "panels", "Portable panels", { 560, 300 }, buildPanels },
    };
    return all;
}

} // namespace WidgetGallery
