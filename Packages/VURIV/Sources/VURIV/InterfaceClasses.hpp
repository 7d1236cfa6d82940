#pragma once

namespace VURIV {

// Makes the library's classes known to interface files under their "VURIV." names, each with its
// decoding constructor. Every module whose files place the library's views calls this before
// loading them. Safe to call more than once. Main thread only.
void registerClasses();

} // namespace VURIV
