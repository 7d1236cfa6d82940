#pragma once

#include "Platform/AppKit/Text.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace platform {

namespace qt {
    class LineEditor;
    enum class LineEditorColor;
}
class TextField;
class Window;

// The editor of one editing session of a text field. In a window that is on screen it is a native
// line editor over the field (selection, clipboard, undo, input methods); in a window without a
// surface it keeps the text itself and takes input only through typeText, until the window makes its
// surface. The native editor reports the toolkit's focus changes to the window, and moves the
// toolkit's keyboard only as the window's own move (Window::NativeFocusUpdate). Made and owned by
// the field. Main thread only.
class FieldEditor final : public Text {
public:
    FieldEditor(TextField& field, const std::shared_ptr<Window>& window);
    ~FieldEditor() override;
    FieldEditor(const FieldEditor&) = delete;
    FieldEditor& operator=(const FieldEditor&) = delete;

    // Whether a native editor shows the text.
    bool isNative() const { return m_native != nullptr; }
    // Whether the native editor has the keyboard.
    bool hasKeyboardFocus() const;
    // Makes the native editor, shown with the keyboard and the text selected, where the window has
    // a surface now and the editor has none yet; answers whether it did.
    bool attachNative();
    // The native editor takes the keyboard of its window again, where something else took it.
    void takeKeyboardFocus();
    // Takes the field's look again: font, colours (the disabled text colour too), placeholder,
    // alignment, and whether the text can be changed.
    void updateLook();
    // Hides the native editor now; the session's owner lets the editor go later.
    void end();

    // A colour of the native editor's look; nothing without a native editor.
    std::optional<Color> nativeColor(qt::LineEditorColor role) const;
    // The placeholder the native editor shows while empty; nothing without a native editor.
    std::optional<std::string> nativePlaceholder() const;
    // Where the native editor shows in its window (base coordinates, y up); nothing without a native
    // editor, an empty rectangle while out of sight.
    std::optional<Rect> nativeVisibleFrameInWindow() const;
    // The native editor's font height in window points; nothing without a native editor.
    std::optional<double> nativeFontPixelSize() const;

    std::string string() const;
    // Replaces the text without reporting a change.
    void setString(const std::string& text);
    // Places the editor over `rect`, showing only its part within `visible` (window base
    // coordinates, y up).
    void setFrameInWindow(const Rect& rect, const Rect& visible);
    void selectAll();
    // Opens the native editor's right-click menu at a point of the window (base coordinates, y up),
    // as a right-click there opens it; nothing without a native editor.
    void showContextMenu(const Point& pointInWindow);
    // The selection as a character start and length; without a native editor the caret is at the end.
    std::pair<int, int> selectedRange() const;

    // Editing messages from key handlers. The caret moves only in a native editor.
    std::shared_ptr<Window> window() const override { return m_window.lock(); }
    void moveLeft(const ActionSender&) override;
    void moveRight(const ActionSender&) override;
    void moveLeftAndModifySelection(const ActionSender&) override;
    void moveRightAndModifySelection(const ActionSender&) override;
    void selectAll(const ActionSender&) override { selectAll(); }
    void copy(const ActionSender&) override { copy(); }
    void paste(const ActionSender&) override { paste(); }
    void cut(const ActionSender&) override { cut(); }

    // Input as the user gives it; each change reaches the field. "\r" is Return, "\t" Tab, "\x1b"
    // Escape, "\b" Backspace.
    void typeText(const std::string& text);
    void copy();
    void cut();
    void paste();
    void undo();
    void commitInputMethodText(const std::string& text);

private:
    class Client;

    TextField& m_field;
    std::weak_ptr<Window> m_window;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<qt::LineEditor> m_native;
    std::string m_text;
};

} // namespace platform
