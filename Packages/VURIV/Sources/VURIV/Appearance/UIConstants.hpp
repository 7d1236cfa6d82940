#pragma once

#include "Platform/Graphics/Geometry.hpp"

// The widget library's settable layout constants. Widgets read them when they are built, so a value
// written later only reaches widgets built afterwards. Main thread only; written, if at all, before
// widgets are built.
namespace VURIV::UIConstants {

inline double componentCornerRadiusMini = 4;
inline double componentCornerRadiusSmall = 6;
inline double componentCornerRadiusRegular = 8;
inline double componentCornerRadiusLarge = 12;
inline platform::Size smallImageSize { 16, 16 };
inline platform::Size mediumImageSize { 24, 24 };
inline double tableRowHeight = 24;
inline platform::Size headerButtonSize { 30, 20 };

} // namespace VURIV::UIConstants
