#pragma once

#include "Platform/AppKit/Control.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class FieldEditor;
class TextField;

// The notifications of an editing session, posted to the delegate and to the default centre with
// the text field as object.
namespace ControlTextNotification {
    inline constexpr const char* didBeginEditing = "NSControlTextDidBeginEditingNotification";
    inline constexpr const char* didChange = "NSControlTextDidChangeNotification";
    inline constexpr const char* didEndEditing = "NSControlTextDidEndEditingNotification";
    // userInfo key of the end notification: how the user left the field (TextMovement).
    inline constexpr const char* textMovementKey = "NSTextMovement";
} // namespace ControlTextNotification

// How an editing session ended, with the platform's values.
enum class TextMovement { other = 0, tab = 0x11, backtab = 0x12, return_ = 0x10, cancel = 0x17 };

// The control a notification of an editing session is about.
std::shared_ptr<Control> notificationControl(const Notification& notification);

// Receives the editing session of a text field. Begin comes with the first change, not when the
// field takes the keyboard; end comes whenever the session ends. Held weakly.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual void controlTextDidBeginEditing(const Notification&) { }
    virtual void controlTextDidChange(const Notification&) { }
    virtual void controlTextDidEndEditing(const Notification&) { }
    // A key of the editing session by its command ("moveUp:", "moveDown:"); answer true when used, and
    // the editor does nothing more with it.
    virtual bool controlDoCommandBySelector(TextField&, const std::string&) { return false; }
};

// The cell of a text field: background, text colour, placeholder; subclasses move the text with
// titleRectForBounds and draw it in drawInteriorWithFrame.
class TextFieldCell : public Cell {
public:
    TextFieldCell();

    void decode(const Coder& coder) override;

    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws) { m_drawsBackground = draws; }
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color) { m_backgroundColor = std::move(color); }
    std::optional<Color> textColor() const override { return m_textColor; }
    // On an emphasized background (a selected row of a table with the keyboard) text in the system's
    // label colours is drawn white, so that it reads on the accent colour; other colours stay.
    bool isOnEmphasizedBackground() const { return m_onEmphasizedBackground; }
    void setOnEmphasizedBackground(bool emphasized) { m_onEmphasizedBackground = emphasized; }
    void setTextColor(std::optional<Color> color) { m_textColor = std::move(color); }
    const std::string& placeholderString() const { return m_placeholder; }
    void setPlaceholderString(std::string text) { m_placeholder = std::move(text); }
    // The placeholder's colour, resolved under the current appearance.
    Color placeholderColor() const;
    // Sends the action when editing ends in any way, not only on Return.
    bool sendsActionOnEndEditing() const { return m_sendsActionOnEndEditing; }
    void setSendsActionOnEndEditing(bool sends) { m_sendsActionOnEndEditing = sends; }

    Rect titleRectForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& cellFrame, View& controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View& controlView) override;

    // Whether the text is hidden because a field editor shows it.
    bool isShownByEditor() const { return m_shownByEditor; }
    void setShownByEditor(bool shown) { m_shownByEditor = shown; }

private:
    bool m_drawsBackground = false;
    std::optional<Color> m_backgroundColor;
    std::optional<Color> m_textColor;
    bool m_onEmphasizedBackground = false;
    std::string m_placeholder;
    bool m_sendsActionOnEndEditing = false;
    bool m_shownByEditor = false;
};

// A field of text the user may select and edit. Editing goes through a field editor: a native line
// editor placed over the field only while it is edited; every change lands in the field's value at
// once, so the model always holds what the user sees. Return sends the action; Tab and Shift-Tab
// move on to the next and previous key view. A field that is not editable is selectable only when set
// so. Main thread only.
class TextField : public Control {
public:
    TextField();
    explicit TextField(const Rect& frame);
    TextField(const Rect& frame, std::shared_ptr<TextFieldCell> cell);
    explicit TextField(const Coder& coder);
    TextField(const Coder& coder, std::shared_ptr<TextFieldCell> cell);
    ~TextField() override;

    // A label: not editable, not selectable, no bezel, no background.
    static std::shared_ptr<TextField> labelWithString(const std::string& text);

    std::string className() const override { return "TextField"; }

    TextFieldCell& textFieldCell() const;

    bool isEditable() const { return cell()->isEditable(); }
    void setEditable(bool editable);
    bool isSelectable() const { return cell()->isSelectable(); }
    void setSelectable(bool selectable);
    bool isBordered() const { return cell()->isBordered(); }
    void setBordered(bool bordered);
    bool isBezeled() const { return cell()->isBezeled(); }
    void setBezeled(bool bezeled);
    bool drawsBackground() const { return textFieldCell().drawsBackground(); }
    void setDrawsBackground(bool draws);
    std::optional<Color> backgroundColor() const { return textFieldCell().backgroundColor(); }
    void setBackgroundColor(std::optional<Color> color);
    std::optional<Color> textColor() const { return textFieldCell().textColor(); }
    void setTextColor(std::optional<Color> color);
    const std::string& placeholderString() const { return textFieldCell().placeholderString(); }
    void setPlaceholderString(std::string text);
    void setEnabled(bool enabled) override;
    bool wraps() const { return cell()->wraps(); }
    void setWraps(bool wraps) { cell()->setWraps(wraps); }
    bool truncatesLastVisibleLine() const { return cell()->truncatesLastVisibleLine(); }
    void setTruncatesLastVisibleLine(bool on) { cell()->setTruncatesLastVisibleLine(on); }
    LineBreakMode lineBreakMode() const { return cell()->lineBreakMode(); }
    void setLineBreakMode(LineBreakMode mode) { cell()->setLineBreakMode(mode); }

    std::shared_ptr<TextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { m_delegate = delegate; }

    // Setting the value while editing replaces the editor's text too (without a change notification).
    void setObjectValue(Value value) override;
    void setStringValue(const std::string& text) override;

    // The field editor while the field is edited, else nullptr.
    FieldEditor* currentEditor() const { return m_editor.get(); }
    // Makes the field first responder with its text selected.
    void selectText();
    // Ends the session now, throwing its edit away: the value goes back to what it was when the
    // session began and no action is sent. Answers whether one ran.
    bool abortEditing();
    // The value the field held when the current (or last) editing session began.
    const Value& valueAtBeginEditing() const { return m_valueAtBegin; }

    bool acceptsFirstResponder() const override;
    // An editable field shows its ring however it came to have the keyboard, a click included, as a
    // line edit on this desktop shows its focus.
    bool alwaysShowsFocusRing() const override { return isEditable(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // The editor takes the keyboard of the window again (the field made first responder anew, its
    // window activated again).
    void restoreKeyboardFocus() override;
    // The editor is placed over the field's place now, showing only what of it is in sight.
    void placeHostedEditor() override;
    // Clicks go to the editor; a click on a field not being edited only makes it first responder.
    void mouseDown(const Event& event) override;
    // A right-click on a field not being edited gives it the keyboard and opens its editor's menu
    // there at once; a label lets the click through.
    void rightMouseDown(const Event& event) override;
    void setFrameOrigin(const Point& origin) override;
    void setFrameSize(const Size& size) override;
    void viewWillMoveToWindow(const std::shared_ptr<Window>& window) override;
    // A session begun before the window was shown gets its native editor now.
    void windowSurfaceDidAppear() override;
    // The editor takes the field's colours under its new look.
    void viewDidChangeEffectiveAppearance() override;

    // Called by the field editor.
    void editorTextDidChange(const std::string& text);
    void editorDidEnd(TextMovement movement);
    // Escape in the editor: offered as the command "cancelOperation:" (editorDoCommand), else sent to
    // the field when it handles it.
    void editorCancelOperation();
    // A key the editor offers the field ("moveUp:", "moveDown:", with Alt "moveToBeginningOfParagraph:",
    // "moveToEndOfParagraph:"): the field's own (editorCommand), else the delegate's to use; answers
    // whether one did.
    bool editorDoCommand(const std::string& selector);
    // The field's own use of such a key; the default has none.
    virtual bool editorCommand(const std::string&) { return false; }

private:
    void beginEditing();
    void endEditing(TextMovement movement);
    void notify(const char* name, ValueDictionary userInfo = {});
    void placeEditor();
    void updateEditorLook();
    // The session's editor becomes native where the window has a surface now.
    void attachNativeEditor();

    std::weak_ptr<TextFieldDelegate> m_delegate;
    std::unique_ptr<FieldEditor> m_editor;
    bool m_didBegin = false;
    bool m_ending = false;
    Value m_valueAtBegin;
    // The editor's last text the formatter let through.
    std::string m_acceptedText;
};

} // namespace platform
