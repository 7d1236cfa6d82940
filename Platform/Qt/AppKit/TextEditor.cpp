#include "Platform/Qt/AppKit/TextEditor.hpp"

#include "Platform/Qt/AppKit/Detail/DarkPalette.hpp"
#include "Platform/Qt/AppKit/Detail/HostedEditorStyle.hpp"
#include "Platform/Qt/AppKit/KeyInput.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

namespace platform::qt {

namespace {

    // Reports focus changes, with their reason, and hands context-menu requests to the client instead
    // of Qt's menu.
    class ViewTextEdit final : public QPlainTextEdit {
    public:
        ViewTextEdit(QWidget* parent, TextEditorClient& client)
            : QPlainTextEdit(parent)
            , m_client(client)
        {
            setFrameShape(QFrame::NoFrame);
            setContextMenuPolicy(Qt::DefaultContextMenu);
        }

    protected:
        void focusInEvent(QFocusEvent* event) override
        {
            QPlainTextEdit::focusInEvent(event);
            m_client.textEditorFocusChanged(true, focusReason(event->reason()));
        }
        void focusOutEvent(QFocusEvent* event) override
        {
            QPlainTextEdit::focusOutEvent(event);
            m_client.textEditorFocusChanged(false, focusReason(event->reason()));
        }
        void contextMenuEvent(QContextMenuEvent* event) override
        {
            m_client.textEditorContextMenuRequested(event->pos().x(), event->pos().y());
        }
        // A press the editor leaves (the right button's, whose menu comes as a context-menu event)
        // would go on to the surface below, and reach the view as a press of its own: a second menu.
        void mousePressEvent(QMouseEvent* event) override
        {
            QPlainTextEdit::mousePressEvent(event);
            event->accept();
        }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            QPlainTextEdit::mouseReleaseEvent(event);
            event->accept();
        }

    private:
        TextEditorClient& m_client;
    };

    class QtTextEditor final : public TextEditor {
    public:
        QtTextEditor(WindowSurface& surface, TextEditorClient& client)
            : m_surface(static_cast<QWidget*>(surface.nativeWidget()))
            , m_edit(new ViewTextEdit(m_surface, client))
            , m_client(client)
        {
            // Qt reports every change through textChanged; only the user's edits go on.
            QObject::connect(m_edit->document(), &QTextDocument::contentsChanged, [this] {
                if (!m_settingText && m_edit)
                    m_client.textEditorTextEdited(m_edit->toPlainText().toStdString());
            });
            m_edit->show();
        }
        ~QtTextEditor() override { delete m_edit.data(); }

        void setGeometry(double x, double y, double width, double height) override
        {
            if (m_edit)
                m_edit->setGeometry(QRectF(x, y, width, height).toAlignedRect());
        }
        void setVisible(bool visible) override
        {
            if (m_edit)
                m_edit->setVisible(visible);
        }
        void setText(const std::string& text) override
        {
            if (!m_edit)
                return;
            m_settingText = true;
            m_edit->setPlainText(QString::fromStdString(text));
            m_settingText = false;
        }
        std::string text() const override { return m_edit ? m_edit->toPlainText().toStdString() : std::string(); }
        void setPlaceholder(const std::string& text) override
        {
            if (m_edit)
                m_edit->setPlaceholderText(QString::fromStdString(text));
        }
        void setPlaceholderStyle(const Rgba& color) override
        {
            if (!m_edit)
                return;
            QPalette palette = m_edit->palette();
            palette.setColor(QPalette::PlaceholderText, toQColor(color));
            m_edit->setPalette(palette);
        }
        void setFont(const FontFace& font) override
        {
            if (m_edit)
                m_edit->setFont(hostedEditorFont(font, *m_edit));
        }
        void setColors(const Rgba& text, const Rgba& background, bool drawsBackground) override
        {
            if (!m_edit)
                return;
            QPalette palette = m_edit->palette();
            palette.setColor(QPalette::Text, toQColor(text));
            palette.setColor(QPalette::Base, drawsBackground ? toQColor(background) : QColor(Qt::transparent));
            m_edit->setPalette(palette);
            m_edit->viewport()->setAutoFillBackground(drawsBackground);
        }
        void setReadOnly(bool readOnly) override
        {
            if (m_edit)
                m_edit->setReadOnly(readOnly);
        }
        // Qt has no spelling checker of its own; the flag is kept by the view.
        void setSpellChecking(bool) override { }
        // The focus widget of its window holds the keyboard whenever the window has it, so focus
        // follows that rather than hasFocus, which is false while the window is inactive.
        void focus() override
        {
            if (m_edit && m_edit->window()->focusWidget() != m_edit.data())
                m_edit->setFocus(Qt::OtherFocusReason);
        }
        void clearFocus() override
        {
            if (m_edit && m_edit->window()->focusWidget() == m_edit.data()) {
                m_edit->clearFocus();
                if (m_surface)
                    m_surface->setFocus(Qt::OtherFocusReason);
            }
        }
        bool hasKeyboardFocus() const override
        {
            return m_edit && m_edit->isVisible() && m_edit->window()->focusWidget() == m_edit.data();
        }

        void setSelection(std::size_t location, std::size_t length) override
        {
            if (!m_edit)
                return;
            QTextCursor cursor = m_edit->textCursor();
            const int end = m_edit->document()->characterCount() - 1;
            const int start = int(std::min<std::size_t>(location, std::size_t(end)));
            cursor.setPosition(start);
            cursor.setPosition(
                int(std::min<std::size_t>(location + length, std::size_t(end))), QTextCursor::KeepAnchor);
            m_edit->setTextCursor(cursor);
        }
        std::size_t selectionStart() const override
        {
            return m_edit ? std::size_t(m_edit->textCursor().selectionStart()) : 0;
        }
        std::size_t selectionLength() const override
        {
            if (!m_edit)
                return 0;
            const auto cursor = m_edit->textCursor();
            return std::size_t(cursor.selectionEnd() - cursor.selectionStart());
        }

        void typeText(const std::string& text) override
        {
            if (!m_edit)
                return;
            sendTextToWidget(static_cast<QWidget*>(m_edit.data()), text);
        }
        void selectAll() override
        {
            if (m_edit)
                m_edit->selectAll();
        }
        void copy() override
        {
            if (m_edit)
                m_edit->copy();
        }
        void cut() override
        {
            if (m_edit)
                m_edit->cut();
        }
        void paste() override
        {
            if (m_edit)
                m_edit->paste();
        }
        void undo() override
        {
            if (m_edit)
                m_edit->undo();
        }
        void requestContextMenu(double x, double y) override
        {
            if (!m_edit)
                return;
            const QPoint at { int(x), int(y) };
            // Mouse-made requests reach a scroll area through its viewport.
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_edit->mapToGlobal(at));
            QApplication::sendEvent(m_edit->viewport(), &event);
        }
        void showEditingMenu(double x, double y, bool dark) override
        {
            if (!m_edit)
                return;
            const QPoint at { int(x), int(y) };
            // The editor's own menu, its items enabled for the text and selection at the point; it
            // takes the editor's palette otherwise, whose window colour is the view's background.
            QMenu* menu = m_edit->createStandardContextMenu(at);
            if (!menu)
                return;
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->setPalette(dark ? darkPalette() : QApplication::palette(menu));
            menu->popup(m_edit->mapToGlobal(at));
        }

    private:
        // The surface may go first (its window closed); the pointers then read null.
        QPointer<QWidget> m_surface;
        QPointer<ViewTextEdit> m_edit;
        TextEditorClient& m_client;
        bool m_settingText = false;
    };

} // namespace

std::unique_ptr<TextEditor> TextEditor::make(WindowSurface& surface, TextEditorClient& client)
{
    return std::make_unique<QtTextEditor>(surface, client);
}

} // namespace platform::qt
