/*
 * Builds key press and release pairs and delivers them straight to a widget through
 * QApplication::sendEvent, so each key is handled before the call returns. Key sequences are
 * parsed from Qt's portable text. Plain text goes one character at a time, with control characters
 * mapped to their keys.
 */
#include "Platform/Qt/AppKit/KeyInput.hpp"

#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace platform::qt {

bool sendKeySequence(WindowSurface& surface, const std::string& keys)
{
    return sendKeySequenceToWidget(surface.nativeWidget(), keys);
}

bool sendKeySequenceToWidget(void* target, const std::string& keys)
{
    auto sequence = QKeySequence::fromString(QString::fromStdString(keys), QKeySequence::PortableText);
    // An unparseable string gives an empty sequence or Key_unknown in its first combination;
    // either way nothing is sent.
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown)
        return false;
    auto* widget = static_cast<QWidget*>(target);
    for (int i = 0; i < sequence.count(); ++i) {
        auto combination = sequence[i];
        auto key = combination.key();
        auto modifiers = combination.keyboardModifiers();
        // Text as a keyboard types it: none while Ctrl or Meta is held.
        QString text;
        // Only printable ASCII gets text. For example, "Shift+A" sends Key_A with text "A", a
        // plain "A" sends "a", and "Ctrl+A" sends Key_A with no text.
        if (!(modifiers & (Qt::ControlModifier | Qt::MetaModifier)) && key >= 0x20 && key < 0x7f) {
            QChar c(key);
            text = modifiers & Qt::ShiftModifier ? c.toUpper() : c.toLower();
        }
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(widget, &release);
    }
    return true;
}

void sendTextToWidget(void* target, const std::string& text)
{
    auto* widget = static_cast<QWidget*>(target);
    for (QChar c : QString::fromStdString(text)) {
        int key = 0;
        QString chars(c);
        switch (c.unicode()) {
        case '\r':
        case '\n':
            key = Qt::Key_Return;
            chars = QStringLiteral("\r");
            break;
        case '\t':
            key = Qt::Key_Tab;
            break;
        case 0x1b:
            key = Qt::Key_Escape;
            break;
        case '\b':
            key = Qt::Key_Backspace;
            break;
        default:
            // Qt key codes for letters are their uppercase code points, so 'a' goes out as Key_A
            // carrying the text "a".
            key = c.toUpper().unicode();
            break;
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, chars);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, chars);
        QApplication::sendEvent(widget, &release);
    }
}

} // namespace platform::qt
