/*
 * Implements LineEditor as a frameless QLineEdit that is a child of the surface's native widget.
 * The field stays hidden until begin shows, raises and focuses it, and end hides it again.
 * FieldLineEdit intercepts Tab, Return, Escape and some arrow presses, and reports them to the
 * LineEditorClient along with focus changes. QtLineEditor forwards geometry, colours, font and
 * text to the field and relays textEdited to the client. Programmatic cut, paste and undo go
 * through edit, so the client hears about them as edits too. Both widget pointers are QPointers,
 * and each method checks them before use.
 */
#include "Platform/Qt/AppKit/LineEditor.hpp"

#include "Platform/Qt/AppKit/Detail/DarkPalette.hpp"
#include "Platform/Qt/AppKit/Detail/HostedEditorStyle.hpp"
#include "Platform/Qt/AppKit/KeyInput.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPointer>

namespace platform::qt {

namespace {

    // Keeps Return, Tab and Escape for the field: they end or leave the editing rather than going
    // to the widget focus chain. Up and Down go to the field first: a number field steps on them.
    // Its right-click menu is the toolkit's own, in the field's look.
    class FieldLineEdit final : public QLineEdit {
    public:
        // The field is created hidden and with no frame of its own; begin is what shows it.
        FieldLineEdit(QWidget* parent, LineEditorClient& client)
            : QLineEdit(parent)
            , m_client(client)
        {
            setFrame(false);
            hide();
        }

        // This flag is read only when a context menu opens, so a change takes effect from the next
        // menu.
        void setMenusDark(bool dark) { m_menusDark = dark; }

    protected:
        void contextMenuEvent(QContextMenuEvent* event) override
        {
            // The menu takes the field's palette otherwise, whose window colour is the field's
            // background (clear where the field draws none): the desktop's palette or the dark one.
            QMenu* menu = createStandardContextMenu();
            if (!menu)
                return;
            // The menu deletes itself once it closes. popup returns at once instead of running a
            // loop, so this handler does not block.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->setPalette(m_menusDark ? darkPalette() : QApplication::palette(menu));
            menu->popup(event->globalPos());
        }

        // The base handler runs first, so the line edit has updated itself before the client is
        // told of the change.
        void focusInEvent(QFocusEvent* event) override
        {
            QLineEdit::focusInEvent(event);
            m_client.lineEditorFocusChanged(true, focusReason(event->reason()));
        }
        void focusOutEvent(QFocusEvent* event) override
        {
            QLineEdit::focusOutEvent(event);
            m_client.lineEditorFocusChanged(false, focusReason(event->reason()));
        }

        // These keys are caught in event rather than keyPressEvent. That way Tab and Backtab reach
        // the client before the base class can move focus along the widget chain.
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                switch (key->key()) {
                case Qt::Key_Tab:
                    m_client.lineEditorTabPressed(false);
                    return true;
                case Qt::Key_Backtab:
                    m_client.lineEditorTabPressed(true);
                    return true;
                // Returning true marks the key as handled, so the base line edit never sees
                // Return, Enter, Tab or Escape.
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    m_client.lineEditorReturnPressed();
                    return true;
                case Qt::Key_Escape:
                    m_client.lineEditorEscapePressed();
                    return true;
                case Qt::Key_Up:
                case Qt::Key_Down: {
                    // The keypad modifier is dropped, so keypad arrows count as plain ones. Shift
                    // or Ctrl with an arrow, or a client answering false, leaves the key to the
                    // line edit. Alt+Up calls the client with (true, true).
                    const auto held = key->modifiers() & ~Qt::KeypadModifier;
                    if ((held == Qt::NoModifier || held == Qt::AltModifier)
                        && m_client.lineEditorArrowPressed(key->key() == Qt::Key_Up, held == Qt::AltModifier))
                        return true;
                    break;
                }
                default:
                    break;
                }
            }
            return QLineEdit::event(event);
        }

    private:
        // The client is held by reference, so it must outlive the field.
        LineEditorClient& m_client;
        bool m_menusDark = false;
    };

    class QtLineEditor final : public LineEditor {
    public:
        // The field is a child of the surface's widget. It is therefore placed in surface
        // coordinates, and Qt deletes it along with that widget.
        QtLineEditor(WindowSurface& surface, LineEditorClient& client)
            : m_surface(static_cast<QWidget*>(surface.nativeWidget()))
            , m_edit(new FieldLineEdit(m_surface, client))
        {
            // The client is captured by reference with no context object. The connection therefore
            // lives exactly as long as the field does.
            QObject::connect(m_edit, &QLineEdit::textEdited,
                [&client](const QString& text) { client.lineEditorTextEdited(text.toStdString()); });
        }

        // If the surface already deleted the field, the QPointer reads null and deleting null does
        // nothing.
        ~QtLineEditor() override { delete m_edit.data(); }

        void setGeometry(double x, double y, double width, double height) override
        {
            // When no separate visible rectangle is given, the whole field is shown.
            setGeometry(x, y, width, height, x, y, width, height);
        }
        void setGeometry(double x, double y, double width, double height, double visibleX, double visibleY,
            double visibleWidth, double visibleHeight) override
        {
            if (!m_edit)
                return;
            // toAlignedRect rounds outward: x 10.5 with width 20 gives x 10 with width 21.
            const QRect whole = QRectF(x, y, width, height).toAlignedRect();
            // The visible part is clipped to the field, so a clip wider than the field never
            // enlarges it.
            const QRect shown = QRectF(visibleX, visibleY, visibleWidth, visibleHeight).toAlignedRect() & whole;
            if (shown.isEmpty()) {
                // Out of sight but still editing: kept off the surface, keeping the keyboard.
                m_edit->setGeometry(QRect(QPoint(-whole.width() - 1, -whole.height() - 1), whole.size()));
                m_edit->clearMask();
                return;
            }
            m_edit->setGeometry(whole);
            if (shown == whole)
                m_edit->clearMask();
            else
                m_edit->setMask(QRegion(shown.translated(-whole.topLeft())));
        }
        // Reports an empty rectangle when the field is hidden. Otherwise it reports the masked
        // part cut to the parent's rectangle, so a field parked off the surface also reports
        // empty.
        void visibleGeometry(double& x, double& y, double& width, double& height) const override
        {
            QRect shown;
            if (m_edit && m_edit->isVisible()) {
                shown = m_edit->geometry();
                if (!m_edit->mask().isEmpty())
                    shown = m_edit->mask().boundingRect().translated(shown.topLeft());
                shown &= m_edit->parentWidget()->rect();
            }
            x = shown.x();
            y = shown.y();
            width = shown.width();
            height = shown.height();
        }
        void setText(const std::string& text) override
        {
            if (m_edit)
                m_edit->setText(QString::fromStdString(text));
        }
        std::string text() const override { return m_edit ? m_edit->text().toStdString() : std::string(); }
        void setPlaceholder(const std::string& text) override
        {
            if (!m_edit)
                return;
            m_edit->setPlaceholderText(QString::fromStdString(text));
        }
        std::string placeholder() const override
        {
            return m_edit ? m_edit->placeholderText().toStdString() : std::string();
        }
        void setPlaceholderColor(const Rgba& color) override
        {
            if (!m_edit)
                return;
            // The field's current palette is the starting point, so only the placeholder role
            // changes; setColor with no group sets every colour group.
            QPalette palette = m_edit->palette();
            palette.setColor(QPalette::PlaceholderText, toQColor(color));
            m_edit->setPalette(palette);
        }
        void setFont(const FontFace& font) override
        {
            if (m_edit)
                m_edit->setFont(hostedEditorFont(font, *m_edit));
        }
        void setColors(const Rgba& text, const Rgba& background, bool drawsBackground, const Rgba& selection,
            const Rgba& selectedText) override
        {
            if (!m_edit)
                return;
            // Every colour group, so the editor keeps the field's look when its window is inactive.
            QPalette palette = m_edit->palette();
            palette.setColor(QPalette::Text, toQColor(text));
            palette.setColor(QPalette::WindowText, toQColor(text));
            // A field that draws no background gets transparent Base and Window, and autofill is
            // turned off with them, so the surface's drawing shows through.
            palette.setColor(QPalette::Base, drawsBackground ? toQColor(background) : QColor(Qt::transparent));
            palette.setColor(QPalette::Window, drawsBackground ? toQColor(background) : QColor(Qt::transparent));
            palette.setColor(QPalette::Highlight, toQColor(selection));
            palette.setColor(QPalette::HighlightedText, toQColor(selectedText));
            m_edit->setPalette(palette);
            m_edit->setAutoFillBackground(drawsBackground);
        }
        Rgba color(LineEditorColor role) const override
        {
            if (!m_edit)
                return {};
            // The role's numeric value indexes this list, so its order pairs with LineEditorColor:
            // text, background, selection, selected text, placeholder.
            const QPalette::ColorRole roles[] = { QPalette::Text, QPalette::Base, QPalette::Highlight,
                QPalette::HighlightedText, QPalette::PlaceholderText };
            const QColor c = m_edit->palette().color(roles[int(role)]);
            return { c.redF(), c.greenF(), c.blueF(), c.alphaF() };
        }
        void setMenusDark(bool dark) override
        {
            if (m_edit)
                m_edit->setMenusDark(dark);
        }
        void showContextMenu(double x, double y) override
        {
            if (!m_edit || !m_surface || !m_edit->isVisible())
                return;
            // Coordinates are truncated toward zero. The event carries the point in the field's
            // coordinates, and also on screen, which is where the menu opens.
            const QPoint onSurface { int(x), int(y) };
            QContextMenuEvent event(
                QContextMenuEvent::Mouse, m_edit->mapFrom(m_surface, onSurface), m_surface->mapToGlobal(onSurface));
            // The event goes through the field's contextMenuEvent, so it produces the same menu
            // and palette as a right-click.
            QApplication::sendEvent(m_edit, &event);
        }
        // QFontInfo reports the pixel size the font actually resolved to, even for a font set in
        // points.
        double fontPixelSize() const override { return m_edit ? QFontInfo(m_edit->font()).pixelSize() : 0; }
        void setAlignment(int alignment) override
        {
            if (!m_edit)
                return;
            // An alignment of 1 centres and 2 right-aligns; any other value left-aligns. Every
            // case is centred vertically.
            m_edit->setAlignment(alignment == 1 ? Qt::AlignHCenter | Qt::AlignVCenter
                    : alignment == 2            ? Qt::AlignRight | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter);
        }
        void setReadOnly(bool readOnly) override
        {
            if (m_edit)
                m_edit->setReadOnly(readOnly);
        }
        void begin() override
        {
            if (!m_edit)
                return;
            m_edit->show();
            // The field is raised above the surface's other children. selectAll puts the whole
            // text under the first keystroke, so typing replaces it.
            m_edit->raise();
            m_edit->setFocus(Qt::OtherFocusReason);
            m_edit->selectAll();
        }
        // The window's focus widget, not hasFocus: that is false while the window is inactive, and the
        // keyboard must be where it belongs when the window is activated again.
        void focus() override
        {
            if (!m_edit || !m_edit->isVisible() || m_edit->window()->focusWidget() == m_edit.data())
                return;
            m_edit->setFocus(Qt::OtherFocusReason);
        }
        void end() override
        {
            if (!m_edit)
                return;
            // Focus is read before hide, since hiding the focused field lets Qt move focus
            // elsewhere. Focus returns to the surface only if the field had it, so ending an edit
            // never takes the keyboard from another widget.
            const bool hadFocus = m_edit->window()->focusWidget() == m_edit.data();
            m_edit->hide();
            if (hadFocus && m_surface)
                m_surface->setFocus(Qt::OtherFocusReason);
        }
        // Editing means the field is visible. A field parked off the surface still counts as
        // editing.
        bool isEditing() const override { return m_edit ? m_edit->isVisible() : false; }
        // The focus widget of its window: it has the keyboard whenever the window has.
        bool hasKeyboardFocus() const override
        {
            return m_edit && m_edit->isVisible() && m_edit->window()->focusWidget() == m_edit.data();
        }

        void typeText(const std::string& text) override
        {
            if (!m_edit)
                return;
            // Characters travel through the field's event override, so Return, Tab and Escape
            // notify the client exactly like real keys.
            sendTextToWidget(static_cast<QWidget*>(m_edit.data()), text);
        }
        void selectAll() override
        {
            if (m_edit)
                m_edit->selectAll();
        }
        void moveCaret(bool forward, bool extendSelection) override
        {
            if (!m_edit)
                return;
            if (forward)
                m_edit->cursorForward(extendSelection);
            else
                m_edit->cursorBackward(extendSelection);
        }
        std::pair<int, int> selection() const override
        {
            if (!m_edit)
                return { 0, 0 };
            // Answers (start, length); with no selection it answers the caret position and 0.
            if (m_edit->hasSelectedText())
                return { m_edit->selectionStart(), m_edit->selectionLength() };
            return { m_edit->cursorPosition(), 0 };
        }
        // The editing operations as the user runs them: they report an edit like typing does.
        void copy() override
        {
            if (m_edit)
                m_edit->copy();
        }
        void cut() override
        {
            if (m_edit)
                edit([this] { m_edit->cut(); });
        }
        void paste() override
        {
            if (m_edit)
                edit([this] { m_edit->paste(); });
        }
        void undo() override
        {
            if (m_edit)
                edit([this] { m_edit->undo(); });
        }
        void commitInputMethodText(const std::string& text) override
        {
            if (!m_edit)
                return;
            // An input method event carrying only a commit string inserts that text as a finished
            // composition.
            QInputMethodEvent event;
            event.setCommitString(QString::fromStdString(text));
            QApplication::sendEvent(m_edit, &event);
        }

    private:
        // Qt reports programmatic cut, paste and undo through textChanged only; pass the change on
        // as an edit.
        template <class F> void edit(F operation)
        {
            if (!m_edit)
                return;
            // Text is compared before and after, so an operation that changes nothing, such as
            // undo with nothing to undo, reports no edit.
            auto before = m_edit->text();
            operation();
            if (m_edit->text() != before)
                emit m_edit->textEdited(m_edit->text());
        }

        // The surface may go first (its window closed); the pointers then read null.
        QPointer<QWidget> m_surface;
        // Every method tests this pointer first and returns an empty or zero answer when it reads
        // null.
        QPointer<FieldLineEdit> m_edit;
    };

} // namespace

// The field calls back into the client by reference, so the client must outlive the returned
// editor.
std::unique_ptr<LineEditor> LineEditor::make(WindowSurface& surface, LineEditorClient& client)
{
    return std::make_unique<QtLineEditor>(surface, client);
}

} // namespace platform::qt
