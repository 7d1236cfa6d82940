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
    void lineEditorFocusChanged(bool focused) override { log.push_back(focused ? "focus in" : "focus out"); }
};

} // namespace

TEST(LineEditor, ReportsTheKeyboardMovingToAnotherWidgetOfItsWindowOnly)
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

    // Showing, focusing again and hiding are the editor's own moves: nothing to report.
    editor->begin();
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasKeyboardFocus());
    editor->focus();
    EXPECT_TRUE(client.log.empty());

    // The window losing activation or a popup taking the keyboard is no move within the window.
    auto* window = static_cast<QWidget*>(surface->nativeWidget());
    QWidget* edit = window->focusWidget();
    ASSERT_NE(edit, nullptr);
    for (auto reason : { Qt::ActiveWindowFocusReason, Qt::PopupFocusReason }) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(edit, &out);
    }
    EXPECT_TRUE(client.log.empty());

    // Another native widget of the window taking the keyboard (a click on it) is reported, and so
    // is the editor taking it back by a click.
    auto* other = new QLineEdit(window);
    other->setGeometry(170, 10, 100, 24);
    other->show();
    other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(client.log, (std::vector<std::string> { "focus out" }));
    edit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(client.log, (std::vector<std::string> { "focus out", "focus in" }));

    editor->end();
    EXPECT_EQ(client.log.size(), 2u);
    EXPECT_FALSE(editor->hasKeyboardFocus());
    delete other;
}
