#pragma once

#include "Platform/AppKit/View.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Font.hpp"

#include <functional>

namespace platform {

namespace qt {
    class TextEditor;
    class WindowSurface;
}

// A range of text in UTF-16 code units, as the platform's text ranges count.
struct TextRange {
    std::size_t location = 0;
    std::size_t length = 0;
    bool operator==(const TextRange&) const = default;
};

// Editable multi-line text. In a window with a surface the editing is a native editor kept over
// the view for as long as the view is in the window (selection, clipboard, undo, input methods);
// without a surface the view keeps the text itself and takes input through typeText. The editor is
// made when the view moves into a window that has its surface, or when that window makes it (is first
// shown); it takes the view's colours under the view's effective appearance, again whenever that
// changes, and over the editor the view draws no text of its own. The native editor takes the
// keyboard whenever the view becomes first responder; it reports the toolkit's focus changes to the
// window, which decides. Main thread only.
class TextView : public View {
public:
    TextView();
    explicit TextView(const Rect& frame);
    explicit TextView(const Coder& coder);
    ~TextView() override;

    std::string className() const override { return "TextView"; }
    bool isFlipped() const override { return true; }

    std::string string() const;
    // Replaces the text without reporting a change.
    void setString(const std::string& text);
    std::shared_ptr<Font> font() const;
    void setFont(std::shared_ptr<Font> font);
    std::optional<Color> textColor() const { return m_textColor; }
    void setTextColor(std::optional<Color> color);
    std::optional<Color> backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<Color> color);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);

    // Shown while the text is empty, in its own colour and font.
    const std::string& placeholderString() const { return m_placeholder; }
    void setPlaceholderString(std::string text);
    std::optional<Color> placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(std::optional<Color> color);
    std::shared_ptr<Font> placeholderFont() const { return m_placeholderFont; }
    void setPlaceholderFont(std::shared_ptr<Font> font);

    bool isEditable() const { return m_editable; }
    void setEditable(bool editable);
    // Stored for the owner; no spelling checker runs here.
    bool isContinuousSpellCheckingEnabled() const { return m_spellChecking; }
    void setContinuousSpellCheckingEnabled(bool on);

    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);
    void selectAll();
    void copy();
    void cut();
    void paste();
    // Input as the user gives it ("\r" a new line, "\b" Backspace).
    void typeText(const std::string& text);

    // Runs after each change the user makes.
    void setTextDidChangeHandler(std::function<void(TextView&)> handler) { m_didChange = std::move(handler); }
    // Replaces the editing menu of a right click: runs with the point (view coordinates) of the request.
    void setContextMenuHandler(std::function<void(TextView&, Point)> handler) { m_contextMenu = std::move(handler); }
    // Asks for the context menu as a right click at a point of the view would: the view takes the
    // keyboard, then the handler runs, or the editing menu opens in the view's look.
    void requestContextMenu(Point pointInView);
    // Opens the native editor's menu of editing commands (Undo, Redo, Cut, Copy, Paste, Delete, Select
    // All, each enabled as the text allows), the fields' menu, at a point of the view, dark or light;
    // nothing without a native editor. It does not wait for the choice.
    void showEditingMenu(Point pointInView, bool dark);

    // Whether a native editor carries the text, and whether it has the keyboard.
    bool isNative() const { return m_native != nullptr; }
    bool hasKeyboardFocus() const;

    // A new menu with the editing commands (cut, copy, paste): every text view starts with one.
    static std::shared_ptr<Menu> defaultMenu();

    // Selection belongs to the native editor: a click stops here rather than going up the chain.
    void mouseDown(const Event&) override { }
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void restoreKeyboardFocus() override;
    void viewDidMoveToWindow() override;
    void windowSurfaceDidAppear() override;
    void viewDidChangeEffectiveAppearance() override;
    void setFrameSize(const Size& size) override;
    void setFrameOrigin(const Point& origin) override;
    void setHidden(bool hidden) override;
    void layout() override;
    void draw(const Rect& dirtyRect) override;

private:
    class Client;
    void attachEditor();
    void placeEditor();
    void styleEditor();
    void userEdited(const std::string& text);
    // The native editor takes (or gives up) the toolkit's keyboard, made first where the window has
    // a surface now.
    void takeKeyboard(bool take);

    std::string m_text;
    std::shared_ptr<Font> m_font;
    std::optional<Color> m_textColor;
    std::optional<Color> m_backgroundColor;
    bool m_drawsBackground = true;
    std::string m_placeholder;
    std::optional<Color> m_placeholderColor;
    std::shared_ptr<Font> m_placeholderFont;
    bool m_editable = true;
    bool m_spellChecking = false;
    TextRange m_selection;
    std::function<void(TextView&)> m_didChange;
    std::function<void(TextView&, Point)> m_contextMenu;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<qt::TextEditor> m_native;
    // The surface the native editor lies on.
    qt::WindowSurface* m_nativeSurface = nullptr;
};

} // namespace platform
