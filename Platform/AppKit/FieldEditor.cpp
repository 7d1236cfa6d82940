/*
 * Runs one text field's editing session, either through a native line editor on the window's
 * surface or, without a surface, by keeping the text in m_text. The private Client takes the line
 * editor's callbacks and forwards edits, Return, Tab, Escape, arrow commands and focus changes to
 * the field and the window. Each public method checks m_native and otherwise falls back to the
 * kept text or does nothing. Native geometry runs top-down from the content's top edge, so each
 * position that crosses between the two systems flips y against the window's content height.
 */
#include "Platform/AppKit/FieldEditor.hpp"

#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Qt/AppKit/LineEditor.hpp"

namespace platform {

class FieldEditor::Client final : public qt::LineEditorClient {
public:
    Client(TextField& field, FieldEditor& editor)
        : m_field(field)
        , m_editor(editor)
    {
    }

    void lineEditorTextEdited(const std::string& text) override { m_field.editorTextDidChange(text); }
    void lineEditorReturnPressed() override { m_field.editorDidEnd(TextMovement::return_); }
    void lineEditorTabPressed(bool backwards) override
    {
        m_field.editorDidEnd(backwards ? TextMovement::backtab : TextMovement::tab);
    }
    // Escape is the cancel operation: a field that handles it decides; otherwise the text stays as
    // it is and editing goes on, as completion is not offered here.
    void lineEditorEscapePressed() override { m_field.editorCancelOperation(); }
    // Answers whether the field handled the command; with Alt, Up and Down map to the paragraph
    // start and end commands instead of moveUp: and moveDown:.
    bool lineEditorArrowPressed(bool up, bool alt) override
    {
        if (alt)
            return m_field.editorDoCommand(up ? "moveToBeginningOfParagraph:" : "moveToEndOfParagraph:");
        return m_field.editorDoCommand(up ? "moveUp:" : "moveDown:");
    }
    void lineEditorFocusChanged(bool focused, qt::FocusReason reason) override
    {
        // Reported only while the window still exists, since the editor holds it weakly.
        if (auto window = m_editor.window())
            window->nativeFocusChanged(m_field, focused, reason);
    }

private:
    TextField& m_field;
    FieldEditor& m_editor;
};

FieldEditor::FieldEditor(TextField& field, const std::shared_ptr<Window>& window)
    : m_field(field)
    , m_window(window)
    , m_client(std::make_unique<Client>(field, *this))
{
    // Goes native at once if the window already has a surface; otherwise attachNative must be
    // called again once it has one.
    attachNative();
}

FieldEditor::~FieldEditor()
{
    // Hides the native editor before it, and the Client it calls back into, are destroyed.
    end();
}

bool FieldEditor::attachNative()
{
    auto window = m_window.lock();
    auto* surface = window ? window->surface() : nullptr;
    // A call when the editor is already native, or before the window has a surface, changes
    // nothing and answers false.
    if (m_native || !surface)
        return false;
    m_native = qt::LineEditor::make(*surface, *m_client);
    // Look first, then text, then begin, so the editor shows up already styled and holding the
    // field's current value.
    updateLook();
    // Every change of the session so far is in the field's value.
    m_native->setText(m_field.stringValue());
    // Held across begin so the keyboard move that begin causes comes through as the window's own
    // move.
    Window::NativeFocusUpdate update(window);
    m_native->begin();
    return true;
}

void FieldEditor::end()
{
    if (!m_native)
        return;
    Window::NativeFocusUpdate update(m_window.lock());
    // m_native stays set after end, so isNative and the native paths keep answering for the hidden
    // editor until the field lets the editor go.
    m_native->end();
}

bool FieldEditor::hasKeyboardFocus() const
{
    return m_native && m_native->hasKeyboardFocus();
}

void FieldEditor::takeKeyboardFocus()
{
    if (!m_native)
        return;
    Window::NativeFocusUpdate update(m_window.lock());
    m_native->focus();
}

void FieldEditor::updateLook()
{
    if (!m_native)
        return;
    auto& cell = m_field.textFieldCell();
    // The editor takes the field's look as the cell draws it: its colours resolved under the field's
    // appearance, so a field in a dark panel gets a dark editor, a disabled one the dimmed text.
    Appearance::Scope appearance(m_field.effectiveAppearance());
    const auto attributes = cell.titleAttributes();
    const auto textColor = attributes.foregroundColor.value_or(Color::controlTextColor());
    const auto background = cell.backgroundColor().value_or(Color::controlBackgroundColor());
    // The font of the title attributes wins over the cell's; with neither, the editor keeps the
    // font it had.
    if (auto font = attributes.font ? attributes.font : cell.font())
        m_native->setFont(font->face());
    m_native->setColors(toRgba(textColor), toRgba(background), cell.drawsBackground(),
        toRgba(Color::selectedControlColor()), toRgba(textColor));
    m_native->setPlaceholderColor(toRgba(cell.placeholderColor()));
    const auto look = m_field.effectiveAppearance();
    m_native->setMenusDark(look && look->isDark());
    const auto alignment = cell.alignment();
    // Maps the alignment to the line editor's codes: 1 centre, 2 right, 0 for every other
    // alignment.
    m_native->setAlignment(alignment == TextAlignment::center ? 1 : alignment == TextAlignment::right ? 2 : 0);
    m_native->setPlaceholder(cell.placeholderString());
    // A disabled field is read-only even when its cell is editable.
    m_native->setReadOnly(!cell.isEditable() || !cell.isEnabled());
}

std::optional<Color> FieldEditor::nativeColor(qt::LineEditorColor role) const
{
    if (!m_native)
        return std::nullopt;
    const auto c = m_native->color(role);
    return Color::sRGB(c.red, c.green, c.blue, c.alpha);
}

std::optional<std::string> FieldEditor::nativePlaceholder() const
{
    if (!m_native)
        return std::nullopt;
    return m_native->placeholder();
}

std::optional<Rect> FieldEditor::nativeVisibleFrameInWindow() const
{
    auto window = m_window.lock();
    if (!m_native || !window)
        return std::nullopt;
    double x = 0, y = 0, width = 0, height = 0;
    m_native->visibleGeometry(x, y, width, height);
    // An editor out of sight answers an empty rectangle rather than nothing, so callers can tell a
    // hidden editor from an absent one.
    if (width <= 0 || height <= 0)
        return Rect();
    const double contentHeight = window->contentRectForFrameRect(window->frame()).size.height;
    // Flips the top-down native y: with a content height of 400, y 10 and height 20, the frame's
    // bottom is 400 - 10 - 20 = 370.
    return Rect(x, contentHeight - y - height, width, height);
}

std::optional<double> FieldEditor::nativeFontPixelSize() const
{
    if (!m_native)
        return std::nullopt;
    return m_native->fontPixelSize();
}

std::string FieldEditor::string() const
{
    return m_native ? m_native->text() : m_text;
}

void FieldEditor::setString(const std::string& text)
{
    if (m_native)
        m_native->setText(text);
    else
        m_text = text;
}

void FieldEditor::setFrameInWindow(const Rect& rect, const Rect& visible)
{
    auto window = m_window.lock();
    if (!m_native || !window)
        return;
    double height = window->contentRectForFrameRect(window->frame()).size.height;
    // Each rectangle's native top is the content height minus its maxY: a rectangle from y 300 to
    // 330 in content 400 high starts 70 below the top.
    m_native->setGeometry(rect.minX(), height - rect.maxY(), rect.size.width, rect.size.height, visible.minX(),
        height - visible.maxY(), visible.size.width, visible.size.height);
}

void FieldEditor::showContextMenu(const Point& pointInWindow)
{
    auto window = m_window.lock();
    if (!m_native || !window)
        return;
    const double height = window->contentRectForFrameRect(window->frame()).size.height;
    // The same flip for a point: y 350 in content 400 high is 50 below the top.
    m_native->showContextMenu(pointInWindow.x, height - pointInWindow.y);
}

void FieldEditor::selectAll()
{
    if (m_native)
        m_native->selectAll();
}

std::pair<int, int> FieldEditor::selectedRange() const
{
    if (m_native)
        return m_native->selection();
    // Without a native editor the caret sits after the last byte of the kept text, with nothing
    // selected.
    return { int(m_text.size()), 0 };
}

void FieldEditor::moveLeft(const ActionSender&)
{
    if (m_native)
        m_native->moveCaret(false, false);
}

void FieldEditor::moveRight(const ActionSender&)
{
    if (m_native)
        m_native->moveCaret(true, false);
}

void FieldEditor::moveLeftAndModifySelection(const ActionSender&)
{
    if (m_native)
        m_native->moveCaret(false, true);
}

void FieldEditor::moveRightAndModifySelection(const ActionSender&)
{
    if (m_native)
        m_native->moveCaret(true, true);
}

void FieldEditor::typeText(const std::string& text)
{
    if (m_native) {
        m_native->typeText(text);
        return;
    }
    // Without a native editor each byte is handled in turn: control characters act by their
    // meaning, any other byte is appended.
    for (char c : text) {
        switch (c) {
        case '\r':
            m_field.editorDidEnd(TextMovement::return_);
            break;
        case '\t':
            m_field.editorDidEnd(TextMovement::tab);
            break;
        case '\x1b':
            m_field.editorCancelOperation();
            break;
        case '\b':
            if (!m_text.empty()) {
                // Remove one whole UTF-8 character.
                m_text.erase(characterStartAtOrBefore(m_text, m_text.size() - 1));
                m_field.editorTextDidChange(m_text);
            }
            break;
        default:
            m_text.push_back(c);
            // Report whole characters only.
            if ((static_cast<unsigned char>(c) & 0xC0) != 0xC0)
                m_field.editorTextDidChange(m_text);
            break;
        }
        // The field may have ended this session (Return, Tab): stop typing into it.
        if (m_field.currentEditor() != this)
            return;
    }
}

void FieldEditor::copy()
{
    if (m_native)
        m_native->copy();
}

void FieldEditor::cut()
{
    if (m_native)
        m_native->cut();
}

void FieldEditor::paste()
{
    if (m_native)
        m_native->paste();
}

void FieldEditor::undo()
{
    if (m_native)
        m_native->undo();
}

void FieldEditor::commitInputMethodText(const std::string& text)
{
    if (m_native)
        m_native->commitInputMethodText(text);
    else
        typeText(text);
}

} // namespace platform
