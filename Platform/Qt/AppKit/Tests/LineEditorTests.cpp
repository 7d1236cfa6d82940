#include "Platform/Qt/AppKit/LineEditor.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include "QuietSurfaceClient.hpp"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::qt;

namespace {

using platform::qt::test::QuietSurfaceClient;

class RecordingLineClient : public LineEditorClient {
public:
    std::vector<std::string> log;
    void lineEditorTextEdited(const std::string& text) override { log.push_back("edit " + text); }
    void lineEditorReturnPressed() override { log.push_back("return"); }
    void lineEditorTabPressed(bool) override { log.push_back("tab"); }
    void lineEditorEscapePressed() override { log.push_back("escape"); }
    bool lineEditorArrowPressed(bool up, bool alt) override
    {
        log.push_back(std::string(alt ? "alt " : "") + (up ? "up" : "down"));
        return false;
    }
    void lineEditorFocusChanged(bool focused, FocusReason reason) override
    {
        static const char* const names[]
            = { "mouse", "tab", "backtab", "activation", "popup", "shortcut", "menu bar", "other" };
        log.push_back(std::string(focused ? "in " : "out ") + names[int(reason)]);
    }
};

} // namespace

// The editor tells every move of the toolkit's keyboard with the toolkit's reason; which of them
// move a first responder is its window's decision.
TEST(LineEditor, ReportsEveryKeyboardMoveWithTheToolkitsReason)
{
    QuietSurfaceClient surfaceClient;
    auto surface = WindowSurface::make(surfaceClient, {});
    surface->setGeometry(0, 0, 300, 100);
    surface->show();
    surface->activate();
    QApplication::processEvents();
    RecordingLineClient client;
    auto editor = LineEditor::make(*surface, client);
    editor->setGeometry(10, 10, 150, 24);

    // The editor's own moves.
    editor->begin();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasKeyboardFocus());
    editor->focus();
    EXPECT_EQ(client.log, (std::vector<std::string> { "in other" }));

    // The window losing activation, a popup taking the keyboard.
    auto* window = static_cast<QWidget*>(surface->nativeWidget());
    QWidget* edit = window->focusWidget();
    ASSERT_NE(edit, nullptr);
    for (auto reason : { Qt::ActiveWindowFocusReason, Qt::PopupFocusReason }) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &out);
    }
    EXPECT_EQ(client.log, (std::vector<std::string> { "in other", "out activation", "out popup" }));
    client.log.clear();

    // Another native widget of the window taking the keyboard by a click, and the editor taking it
    // back by a click.
    auto* other = new QLineEdit(window);
    other->setGeometry(170, 10, 100, 24);
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    edit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(client.log, (std::vector<std::string> { "out mouse", "in mouse" }));

    editor->end();
    EXPECT_EQ(client.log.back(), "out other");
    EXPECT_FALSE(editor->hasKeyboardFocus());
    delete other;
}
