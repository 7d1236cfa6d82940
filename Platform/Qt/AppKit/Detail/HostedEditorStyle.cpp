/*
 * Adapts a shared font face to the size a hosted editor widget should use, and maps the toolkit's
 * focus reasons onto the editors' own.
 */
#include "Platform/Qt/AppKit/Detail/HostedEditorStyle.hpp"

#include "Platform/Qt/Graphics/Detail/FontFaceImpl.hpp"

namespace platform::qt {

QFont hostedEditorFont(const FontFace& face, const QWidget& widget)
{
    // Scales the size by 72 over the widget's vertical resolution (72 when it reports none): 12
    // points at 96 dpi become 9.
    QFont font = face.impl().font;
    const double dpi = widget.logicalDpiY() > 0 ? widget.logicalDpiY() : 72;
    font.setPointSizeF(face.pointSize() * 72.0 / dpi);
    return font;
}

FocusReason focusReason(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::MouseFocusReason:
        return FocusReason::mouse;
    case Qt::TabFocusReason:
        return FocusReason::tab;
    case Qt::BacktabFocusReason:
        return FocusReason::backtab;
    case Qt::ActiveWindowFocusReason:
        return FocusReason::activation;
    case Qt::PopupFocusReason:
        return FocusReason::popup;
    case Qt::ShortcutFocusReason:
        return FocusReason::shortcut;
    case Qt::MenuBarFocusReason:
        return FocusReason::menuBar;
    // Every other reason, the toolkit's own "other" among them, reports as other.
    default:
        return FocusReason::other;
    }
}

} // namespace platform::qt
