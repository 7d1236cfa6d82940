#pragma once

namespace QRVKUI {

// Makes the kit's layer-backed bases known to interface files under their "QRVKUI." names, each with
// its decoding constructor. Safe to call more than once. Main thread only.
void registerClasses();

} // namespace QRVKUI
