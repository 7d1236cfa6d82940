#pragma once

namespace QRVKUI {

// Registers the kit's classes that interface files name ("QRVKUI.QVSlider", "QRVKUI.LayerView", ...)
// with the platform's class registry, each with its decoding constructor. Safe to call more than
// once. Main thread only.
void registerClasses();

} // namespace QRVKUI
