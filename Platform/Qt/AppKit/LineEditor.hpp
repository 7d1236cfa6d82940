#pragma once

#include "Platform/Qt/AppKit/FocusReason.hpp"
#include "Platform/Qt/Graphics/FontFace.hpp"
#include "Platform/Qt/Graphics/PaintTypes.hpp"

#include <memory>
#include <string>
#include <utility>

namespace platform::qt {

class WindowSurface;

// What a line editor reports to the field it edits.
class LineEditorClient {
public:
    virtual ~LineEditorClient() = default;
    // The user changed the text (typing, paste, cut, undo, input methods); not sent for setText.
    virtual void lineEditorTextEdited(const std::string& text) = 0;
    virtual void lineEditorReturnPressed() = 0;
    // Tab or Shift-Tab: the user leaves the field for the next or previous one.
    virtual void lineEditorTabPressed(bool backwards) = 0;
    virtual void lineEditorEscapePressed() = 0;
    // Up or Down with no modifier key, or with Alt alone (`alt`): answers whether the field used it;
    // if not, the editor does.
    virtual bool lineEditorArrowPressed(bool up, bool alt) = 0;
    // The editor took or lost the toolkit's keyboard, for the toolkit's reason. Every change is told,
    // the editor's own moves (begin, focus, end) and its window's activation too: the window decides
    // which of them move its first responder.
    virtual void lineEditorFocusChanged(bool focused, FocusReason reason) = 0;
};

// A native single-line editor placed over a rectangle of a window surface while a field is edited:
// the platform's text entry with its selection, clipboard, undo and input methods. Main thread only.
enum class LineEditorColor { text, background, selection, selectedText, placeholder };

class LineEditor {
public:
    // An editor over `surface`, hidden until shown.
    static std::unique_ptr<LineEditor> make(WindowSurface& surface, LineEditorClient& client);
    virtual ~LineEditor() = default;

    // The rectangle in the surface's points, from its top-left corner (y down), and the part of it
    // that shows (the field's place may be partly or wholly scrolled out of sight).
    virtual void setGeometry(double x, double y, double width, double height) = 0;
    virtual void setGeometry(double x, double y, double width, double height, double visibleX, double visibleY,
        double visibleWidth, double visibleHeight)
        = 0;
    // The part of the surface where the editor shows now (surface points, y down); empty when none.
    virtual void visibleGeometry(double& x, double& y, double& width, double& height) const = 0;
    // Replaces the text without reporting an edit; the undo history starts again.
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
    virtual void setPlaceholder(const std::string& text) = 0;
    virtual std::string placeholder() const = 0;
    virtual void setPlaceholderColor(const Rgba& color) = 0;
    // The font at its size in points, a point being one unit of the surface as the field draws it.
    virtual void setFont(const FontFace& font) = 0;
    // The editor's look: text, background (transparent unless drawn) and the selected text's colours.
    virtual void setColors(
        const Rgba& text, const Rgba& background, bool drawsBackground, const Rgba& selection, const Rgba& selectedText)
        = 0;
    // A colour of the editor's look as set (the background is transparent when not drawn).
    virtual Rgba color(LineEditorColor role) const = 0;
    // Whether the editor's own menus (its right-click menu) take the dark look, as the field's
    // window does; light by default.
    virtual void setMenusDark(bool dark) = 0;
    // Opens the editor's right-click menu as a right-click at the point (the surface's points, from
    // its top-left corner) opens it: for a press the surface had, before the editor was shown.
    virtual void showContextMenu(double x, double y) = 0;
    // The height of the editor's font in surface units, as the screen renders it.
    virtual double fontPixelSize() const = 0;
    // 0 left, 1 centre, 2 right.
    virtual void setAlignment(int alignment) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    // Shows the editor with keyboard focus and the whole text selected.
    virtual void begin() = 0;
    // Takes the keyboard again while editing, when something else of the window holds it.
    virtual void focus() = 0;
    // Hides the editor and gives the keyboard back to the surface.
    virtual void end() = 0;
    virtual bool isEditing() const = 0;
    // Whether the editor takes the keyboard whenever its window has it.
    virtual bool hasKeyboardFocus() const = 0;

    // Input as the keyboard and the edit menu deliver it: each character is a key press to the
    // native editor ("\r" Return, "\t" Tab, "\x1b" Escape, "\b" Backspace).
    virtual void typeText(const std::string& text) = 0;
    virtual void selectAll() = 0;
    // Moves the caret one character; with `extendSelection` the selection grows or shrinks with it.
    virtual void moveCaret(bool forward, bool extendSelection) = 0;
    // The selection as a character start and length (the caret alone when the length is 0).
    virtual std::pair<int, int> selection() const = 0;
    virtual void copy() = 0;
    virtual void cut() = 0;
    virtual void paste() = 0;
    virtual void undo() = 0;
    // Text committed by an input method (a composed character).
    virtual void commitInputMethodText(const std::string& text) = 0;
};

} // namespace platform::qt
