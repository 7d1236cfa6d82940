#pragma once

// What the native editors hosted over a surface share.
#include "Platform/Qt/AppKit/FocusReason.hpp"
#include "Platform/Qt/Graphics/FontFace.hpp"

#include <QFont>
#include <QWidget>

namespace platform::qt {

// The face at the size the views draw it: views paint a point as one surface unit, while a
// widget's font counts points at the screen's resolution (96 per inch under X), a third larger.
QFont hostedEditorFont(const FontFace& face, const QWidget& widget);

// The toolkit's reason for a focus change, as the editors report it.
FocusReason focusReason(Qt::FocusReason reason);

} // namespace platform::qt
