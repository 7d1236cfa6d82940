#pragma once

#include "Platform/Qt/AppKit/FocusReason.hpp"
#include "Platform/Qt/Graphics/FontFace.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <memory>
#include <string>

namespace platform::qt {

class WindowSurface;

// What a multi-line editor reports to the text view it belongs to.
class TextEditorClient {
public:
    virtual ~TextEditorClient() = default;
    // The user changed the text (typing, paste, cut, undo); not sent for setText.
    virtual void textEditorTextEdited(const std::string& text) = 0;
    // The editor took or lost the toolkit's keyboard, for the toolkit's reason. Every change is told,
    // the view's own moves (focus, clearFocus) and its window's activation too: the window decides
    // which of them move its first responder.
    virtual void textEditorFocusChanged(bool focused, FocusReason reason) = 0;
    // The user asked for a context menu at a point of the editor (points, from its top-left).
    virtual void textEditorContextMenuRequested(double x, double y) = 0;
};

// A native multi-line editor kept over a rectangle of a window surface for the life of a text
// view: the platform's text entry with selection, clipboard, undo and input methods. Main thread
// only.
class TextEditor {
public:
    static std::unique_ptr<TextEditor> make(WindowSurface& surface, TextEditorClient& client);
    virtual ~TextEditor() = default;

    // The rectangle in the surface's points, from its top-left corner (y down).
    virtual void setGeometry(double x, double y, double width, double height) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
    virtual void setPlaceholder(const std::string& text) = 0;
    virtual void setPlaceholderStyle(const Rgba& color) = 0;
    virtual void setFont(const FontFace& font) = 0;
    virtual void setColors(const Rgba& text, const Rgba& background, bool drawsBackground) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    virtual void setSpellChecking(bool on) = 0;
    virtual void focus() = 0;
    virtual void clearFocus() = 0;
    virtual bool hasKeyboardFocus() const = 0;

    // Selection in UTF-16 code units, as the platform's text ranges count.
    virtual void setSelection(std::size_t location, std::size_t length) = 0;
    virtual std::size_t selectionStart() const = 0;
    virtual std::size_t selectionLength() const = 0;

    // Input as the keyboard and the edit menu deliver it ("\r" Return, "\b" Backspace, "\t" Tab).
    virtual void typeText(const std::string& text) = 0;
    virtual void selectAll() = 0;
    virtual void copy() = 0;
    virtual void cut() = 0;
    virtual void paste() = 0;
    virtual void undo() = 0;
    // Asks for a context menu as a right click would.
    virtual void requestContextMenu(double x, double y) = 0;
    // Opens the editor's own right-click menu (Undo, Redo, Cut, Copy, Paste, Delete, Select All) at a
    // point of the editor (points, from its top-left), dark or in the desktop's look. It does not wait
    // for the choice.
    virtual void showEditingMenu(double x, double y, bool dark) = 0;
};

} // namespace platform::qt
