#include "Platform/Qt/AppKit/Detail/DarkPalette.hpp"

namespace platform::qt {

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2d), text(0xe8, 0xe8, 0xe8), disabled(0x80, 0x80, 0x84);
    for (auto group : { QPalette::Active, QPalette::Inactive }) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, window);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, QColor(0x1f, 0x5f, 0xc8));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, window);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    for (auto role : { QPalette::Window, QPalette::Base, QPalette::Button })
        palette.setColor(QPalette::Disabled, role, window);
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabled);
    // A style that etches disabled text draws it once more, a pixel down and right, in the light
    // colour: white, the default, made a dimmed item look nearly as bright as the others.
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Light, window.lighter(130));
    return palette;
}

} // namespace platform::qt
