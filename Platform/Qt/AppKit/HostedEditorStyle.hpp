#pragma once

// Private to Platform/Qt: what the native editors hosted over a surface share.
#include "Platform/Qt/Graphics/FontFace.hpp"

#include <QFont>
#include <QWidget>

namespace platform::qt {

// The face at the size the views draw it: views paint a point as one surface unit, while a
// widget's font counts points at the screen's resolution (96 per inch under X), a third larger.
QFont hostedEditorFont(const FontFace& face, const QWidget& widget);

// Whether a focus change is the user's move within the window; the window losing activation or a
// popup (a context menu) taking the keyboard for a moment is not.
bool isFocusMoveWithinWindow(Qt::FocusReason reason);

} // namespace platform::qt
