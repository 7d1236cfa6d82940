/*
 * A text view whose editing is done by a native editor laid over it while its window has a
 * surface; without one, the view keeps its text and selection itself and draws them. Client
 * carries the editor's edits, focus changes and menu requests back to the view. attachEditor makes
 * or drops the editor as the window or its surface changes, copying the text back first.
 * styleEditor pushes font, colours and read-only state to the editor, and placeEditor lays it over
 * the view in window coordinates. Selections count UTF-16 units, as the editor does.
 */
#include "Platform/AppKit/TextView.hpp"

#include "Platform/AppKit/Coder.hpp"
#include "Platform/AppKit/Menu.hpp"
#include "Platform/AppKit/MenuItem.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/TextOperations.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/Qt/AppKit/TextEditor.hpp"

#include <algorithm>

namespace platform {

namespace {

    // UTF-16 code units of UTF-8 text: one per character, two for those beyond the basic plane.
    std::size_t utf16Length(const std::string& text)
    {
        // Each byte that is not a continuation byte (10xxxxxx) starts a character and counts one;
        // a four-byte lead (11110xxx) counts one more. "é" (C3 A9) gives 1, and a four-byte emoji
        // starting F0 gives 2.
        std::size_t units = 0;
        for (unsigned char c : text) {
            if ((c & 0xC0) != 0x80)
                ++units;
            if ((c & 0xF8) == 0xF0)
                ++units;
        }
        return units;
    }

} // namespace

// Owned by the view through m_client, so the reference it holds lives as long as the editor that
// calls it.
class TextView::Client final : public qt::TextEditorClient {
public:
    explicit Client(TextView& view)
        : m_view(view)
    {
    }
    void textEditorTextEdited(const std::string& text) override { m_view.userEdited(text); }
    void textEditorFocusChanged(bool focused, qt::FocusReason reason) override
    {
        // Focus changes are passed on only while the view is in a window.
        if (auto window = m_view.window())
            window->nativeFocusChanged(m_view, focused, reason);
    }
    void textEditorContextMenuRequested(double x, double y) override
    {
        // The editor covers the view exactly, so its points are the view's (both y down).
        m_view.requestContextMenu({ x, y });
    }

private:
    TextView& m_view;
};

TextView::TextView()
    : TextView(Rect {})
{
}

TextView::TextView(const Rect& frame)
    : View(frame)
    , m_client(std::make_unique<Client>(*this))
{
    // Every view starts with Cut, Copy and Paste in its menu, whether made from a frame or
    // decoded.
    setMenu(defaultMenu());
}

std::shared_ptr<Menu> TextView::defaultMenu()
{
    auto menu = Menu::make();
    menu->addItem("Cut", "cut:", "");
    menu->addItem("Copy", "copy:", "");
    menu->addItem("Paste", "paste:", "");
    return menu;
}

TextView::TextView(const Coder& coder)
    : View(coder)
    , m_client(std::make_unique<Client>(*this))
{
    setMenu(defaultMenu());
    // Decoded keys override the defaults only when present.
    if (auto text = coder.decodeString("string"))
        m_text = *text;
    if (auto font = coder.decodeFont("font"))
        m_font = font;
    if (auto color = coder.decodeColor("textColor"))
        m_textColor = *color;
    if (auto color = coder.decodeColor("backgroundColor"))
        m_backgroundColor = *color;
    if (auto draws = coder.decodeBool("drawsBackground"))
        m_drawsBackground = *draws;
    if (auto text = coder.decodeString("placeholderString"))
        m_placeholder = *text;
    if (auto editable = coder.decodeBool("editable"))
        m_editable = *editable;
    if (auto spelling = coder.decodeBool("continuousSpellCheckingEnabled"))
        m_spellChecking = *spelling;
}

TextView::~TextView() = default;

std::string TextView::string() const
{
    // While an editor exists its text is current and m_text may be behind it; attachEditor copies
    // it back before dropping the editor.
    return m_native ? m_native->text() : m_text;
}

void TextView::setString(const std::string& text)
{
    m_text = text;
    // The caret goes to the end: "aé" plus one emoji is 1 + 1 + 2 = 4 units, so the selection
    // becomes {4, 0}.
    m_selection = { utf16Length(text), 0 };
    if (m_native)
        m_native->setText(text);
    setNeedsDisplay(true);
}

std::shared_ptr<Font> TextView::font() const
{
    // Size 13 system font when none has been set.
    return m_font ? m_font : Font::systemFontOfSize(13);
}

void TextView::setFont(std::shared_ptr<Font> font)
{
    m_font = std::move(font);
    styleEditor();
}

void TextView::setTextColor(std::optional<Color> color)
{
    m_textColor = color;
    styleEditor();
}

void TextView::setBackgroundColor(std::optional<Color> color)
{
    m_backgroundColor = color;
    styleEditor();
}

void TextView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    styleEditor();
}

void TextView::setPlaceholderString(std::string text)
{
    m_placeholder = std::move(text);
    styleEditor();
}

void TextView::setPlaceholderColor(std::optional<Color> color)
{
    m_placeholderColor = color;
    styleEditor();
}

void TextView::setPlaceholderFont(std::shared_ptr<Font> font)
{
    m_placeholderFont = std::move(font);
    // The placeholder font is used only in draw, not given to the editor, so a redisplay is
    // enough.
    setNeedsDisplay(true);
}

void TextView::setEditable(bool editable)
{
    m_editable = editable;
    styleEditor();
}

void TextView::setContinuousSpellCheckingEnabled(bool on)
{
    m_spellChecking = on;
    // styleEditor does not carry spell checking; it is pushed here and again when an editor is
    // made.
    if (m_native)
        m_native->setSpellChecking(on);
}

TextRange TextView::selectedRange() const
{
    if (m_native)
        return { m_native->selectionStart(), m_native->selectionLength() };
    return m_selection;
}

void TextView::setSelectedRange(TextRange range)
{
    // Location is clamped first so that length - location cannot underflow: with 4 units, {6, 3}
    // becomes {4, 0} and {2, 5} becomes {2, 2}.
    const std::size_t length = utf16Length(string());
    range.location = std::min(range.location, length);
    range.length = std::min(range.length, length - range.location);
    m_selection = range;
    if (m_native)
        m_native->setSelection(range.location, range.length);
}

void TextView::selectAll()
{
    if (m_native)
        m_native->selectAll();
    else
        m_selection = { 0, utf16Length(m_text) };
}

void TextView::copy()
{
    // Copy, cut and paste do nothing without an editor.
    if (m_native)
        m_native->copy();
}

void TextView::cut()
{
    if (m_native)
        m_native->cut();
}

void TextView::paste()
{
    if (m_native)
        m_native->paste();
}

void TextView::typeText(const std::string& text)
{
    // A read-only view drops typed text on both paths.
    if (!m_editable)
        return;
    if (m_native) {
        m_native->typeText(text);
        return;
    }
    // Without a native editor typing replaces the selection, which is kept in whole characters.
    std::string current = m_text;
    // Only a selection of the whole text is replaced; otherwise typing and backspaces act at the
    // end. With "abc" selected as {0, 3}, typing "x" gives "x".
    if (m_selection.length > 0 && m_selection.location == 0 && m_selection.length == utf16Length(current))
        current.clear();
    for (char c : text) {
        if (c == '\b') {
            // Erases from the start of the character at or before the last byte to the end, so a
            // multi-byte character is removed as a whole.
            if (!current.empty())
                current.erase(characterStartAtOrBefore(current, current.size() - 1));
        } else {
            // A carriage return is stored as a newline.
            current.push_back(c == '\r' ? '\n' : c);
        }
    }
    // The caret moves to the end, then the edit goes through userEdited as the editor's own edits
    // do.
    m_selection = { utf16Length(current), 0 };
    userEdited(current);
}

void TextView::requestContextMenu(Point pointInView)
{
    // As a right click in a field: the keyboard comes here first, and the menu's commands act here.
    if (auto window = this->window())
        window->makeFirstResponder(shared_from_this());
    // A set context-menu handler replaces the default editing menu entirely.
    if (m_contextMenu) {
        m_contextMenu(*this, pointInView);
        return;
    }
    const auto look = effectiveAppearance();
    // The menu is shown dark under a dark effective appearance; without an editor nothing is
    // shown.
    showEditingMenu(pointInView, look && look->isDark());
}

void TextView::showEditingMenu(Point pointInView, bool dark)
{
    if (m_native)
        m_native->showEditingMenu(pointInView.x, pointInView.y, dark);
}

bool TextView::hasKeyboardFocus() const
{
    return m_native && m_native->hasKeyboardFocus();
}

// Shared by the editor's callback and typeText: the text is stored and redisplayed before the
// change callback runs.
void TextView::userEdited(const std::string& text)
{
    m_text = text;
    setNeedsDisplay(true);
    if (m_didChange)
        m_didChange(*this);
}

bool TextView::becomeFirstResponder()
{
    // The view always accepts the keyboard, even when no editor can be made.
    takeKeyboard(true);
    return true;
}

bool TextView::resignFirstResponder()
{
    takeKeyboard(false);
    return true;
}

void TextView::restoreKeyboardFocus()
{
    takeKeyboard(true);
}

void TextView::takeKeyboard(bool take)
{
    // Attaching first lets a view whose window gained a surface since get its editor before focus
    // is given.
    attachEditor();
    if (!m_native)
        return;
    Window::NativeFocusUpdate update(window());
    if (take)
        m_native->focus();
    else
        m_native->clearFocus();
}

void TextView::viewDidMoveToWindow()
{
    View::viewDidMoveToWindow();
    attachEditor();
}

void TextView::windowSurfaceDidAppear()
{
    attachEditor();
}

void TextView::attachEditor()
{
    auto window = this->window();
    auto* surface = window ? window->surface() : nullptr;
    // Same editor over the same surface: nothing to do, which keeps the repeated calls from moves,
    // surface appearance and focus cheap.
    if (m_native && surface == m_nativeSurface)
        return;
    // Out of a window, or into another one: the text stays with the view until an editor is made
    // over the new window's surface.
    if (m_native) {
        // The editor's text is saved before it is destroyed so that it survives the move.
        m_text = m_native->text();
        Window::NativeFocusUpdate update(window);
        m_native.reset();
    }
    // The surface is recorded even when null, and no editor is made until a window with a surface
    // is reached.
    m_nativeSurface = surface;
    if (!surface)
        return;
    // The new editor is given text, style, spell checking and geometry in that order before it is
    // used.
    m_native = qt::TextEditor::make(*surface, *m_client);
    m_native->setText(m_text);
    styleEditor();
    m_native->setSpellChecking(m_spellChecking);
    placeEditor();
}

void TextView::viewDidChangeEffectiveAppearance()
{
    styleEditor();
}

void TextView::styleEditor()
{
    // Redisplay happens even without an editor, since draw uses the same properties.
    setNeedsDisplay(true);
    if (!m_native)
        return;
    // The editor's colours are fixed values: they are resolved under the view's look, and again
    // whenever that look changes.
    Appearance::Scope appearance(effectiveAppearance());
    m_native->setFont(font()->face());
    m_native->setColors(toRgba(m_textColor.value_or(Color::textColor())),
        toRgba(m_backgroundColor.value_or(Color::controlBackgroundColor())), m_drawsBackground);
    m_native->setPlaceholder(m_placeholder);
    m_native->setPlaceholderStyle(toRgba(m_placeholderColor.value_or(Color::secondaryLabelColor())));
    m_native->setReadOnly(!m_editable);
}

void TextView::placeEditor()
{
    auto window = this->window();
    if (!m_native || !window)
        return;
    // The view's bounds in window coordinates are flipped for the editor, whose y grows down: with
    // a content height of 600 and a rect from y 100 to 130, the editor's top is 600 - 130 = 470.
    const Rect rect = convertRectToView(bounds(), nullptr);
    const double height = window->contentRectForFrameRect(window->frame()).size.height;
    m_native->setGeometry(rect.minX(), height - rect.maxY(), rect.width(), rect.height());
    // The editor is hidden whenever the view or any ancestor is hidden.
    m_native->setVisible(!isHiddenOrHasHiddenAncestor());
}

void TextView::setFrameSize(const Size& size)
{
    View::setFrameSize(size);
    // Each change of frame, visibility or layout places the editor again so it stays over the
    // view.
    placeEditor();
}

void TextView::setFrameOrigin(const Point& origin)
{
    View::setFrameOrigin(origin);
    placeEditor();
}

void TextView::setHidden(bool hidden)
{
    View::setHidden(hidden);
    placeEditor();
}

void TextView::layout()
{
    View::layout();
    placeEditor();
}

// Draws what the native editor shows, for windows without a surface and for pictures of the view.
// On the surface the editor lies over the view and shows the text itself: drawn here too, it would
// show twice, a pixel or two apart.
void TextView::draw(const Rect&)
{
    auto* context = GraphicsContext::current();
    if (!context)
        return;
    const Rect b = bounds();
    // The background is drawn even on a surface; only the text is left to the editor.
    if (m_drawsBackground) {
        context->setFillColor(m_backgroundColor.value_or(Color::controlBackgroundColor()));
        context->fillRect(b);
    }
    if (auto window = this->window(); m_native && window && window->isDrawingSurface())
        return;
    const std::string text = string();
    TextAttributes attributes;
    attributes.lineBreakMode = LineBreakMode::byWordWrapping;
    // Text sits 4 points in from the sides and 2 from top and bottom.
    const Rect inner = b.insetBy(4, 2);
    if (text.empty()) {
        // The placeholder uses its own font when set, else the view's font, and the placeholder
        // colour or secondary label colour.
        attributes.font = m_placeholderFont ? m_placeholderFont : font();
        attributes.foregroundColor = m_placeholderColor.value_or(Color::secondaryLabelColor());
        drawInRect(m_placeholder, inner, attributes);
        return;
    }
    attributes.font = font();
    attributes.foregroundColor = m_textColor.value_or(Color::textColor());
    drawInRect(text, inner, attributes);
}

} // namespace platform
