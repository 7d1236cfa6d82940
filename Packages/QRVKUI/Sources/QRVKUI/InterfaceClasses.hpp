#pragma once

namespace QRVKUI {

// Registers the kit's classes that interface files name ("QRVKUI.QVSlider", ...) with the
// platform's class registry. Safe to call more than once.
void registerClasses();

} // namespace QRVKUI
