/*
 * Adapts a view's font face to a hosted widget's resolution, and sorts Qt focus reasons into moves
 * within the window and all others.
 */
#include "Platform/Qt/AppKit/HostedEditorStyle.hpp"

#include "Platform/Qt/Graphics/FontFaceImpl.hpp"

namespace platform::qt {

QFont hostedEditorFont(const FontFace& face, const QWidget& widget)
{
    QFont font = face.impl().font;
    const double dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 72;
    // At 96 dpi a 12-point face becomes 9 points (12 × 72 / 96); a widget reporting no positive
    // resolution falls back to 72, which keeps the size unchanged.
    font.setPointSizeF(face.pointSize() * 72.0 / dpi);
    return font;
}

bool isFocusMoveWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::MenuBarFocusReason;
}

} // namespace platform::qt
