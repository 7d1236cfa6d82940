#pragma once

namespace MUVIcon {

// Makes the module's classes known to interface files under their "MUVIcon." names, each with its
// decoding constructor. Safe to call more than once. Main thread only.
void registerClasses();

} // namespace MUVIcon
