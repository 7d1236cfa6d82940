/*
 * Checks that a text editor hosted over a window surface reports to its client when it takes or
 * loses the keyboard, each edit and each context-menu request. It also checks that an overlay made
 * after the editor lies above it until the overlay is hidden. The surface's own client ignores
 * everything, so only the editor client's log is examined.
 */
#include "Platform/Qt/AppKit/OverlayWidget.hpp"
#include "Platform/Qt/AppKit/TextEditor.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include "QuietSurfaceClient.hpp"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::qt;

namespace {

using platform::qt::test::QuietSurfaceClient;

// Logs each report as one string. A focus change reads "by a click" for the mouse reason, nothing
// more for "other", and "otherwise" for any other reason.
class RecordingEditorClient : public TextEditorClient {
public:
    std::vector<std::string> log;
    void textEditorTextEdited(const std::string& text) override { log.push_back("edit " + text); }
    void textEditorFocusChanged(bool focused, FocusReason reason) override
    {
        log.push_back(std::string(focused ? "focus in" : "focus out")
            + (reason == FocusReason::mouse        ? " by a click"
                    : reason == FocusReason::other ? ""
                                                   : " otherwise"));
    }
    void textEditorContextMenuRequested(double x, double y) override
    {
        log.push_back("menu " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
};

} // namespace

TEST(TextEditor, ReportsFocusEditsAndContextMenuRequestsToItsView)
{
    QuietSurfaceClient surfaceClient;
    auto surface = WindowSurface::make(surfaceClient, {});
    surface->setGeometry(0, 0, 200, 100);
    surface->show();
    surface->activate();
    RecordingEditorClient client;
    auto editor = TextEditor::make(*surface, client);
    editor->setGeometry(10, 10, 150, 60);
    editor->setText("set");
    // Text set by code is not reported as an edit.
    EXPECT_TRUE(client.log.empty());

    // The native editor taking the keyboard by itself (a click on it): the view hears of it.
    auto* window = static_cast<QWidget*>(surface->nativeWidget());
    // The widget at a point inside the editor is its viewport, and the native editor is the
    // viewport's parent.
    QWidget* viewport = window->childAt(50, 30);
    ASSERT_NE(viewport, nullptr);
    QWidget* edit = viewport->parentWidget();
    ASSERT_NE(edit, nullptr);
    // Events are processed before and after the focus change, so that the pending showing and
    // activation are handled and the focus move is delivered.
    QApplication::processEvents();
    edit->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(editor->hasKeyboardFocus());
    ASSERT_FALSE(client.log.empty());
    EXPECT_EQ(client.log.front(), "focus in by a click");

    editor->selectAll();
    // Everything was selected, so typing replaces the whole text and the edit reports "x" alone.
    editor->typeText("x");
    EXPECT_EQ(client.log.back(), "edit x");
    editor->requestContextMenu(12, 20);
    EXPECT_EQ(client.log.back(), "menu 12,20");
    editor->clearFocus();
    EXPECT_FALSE(editor->hasKeyboardFocus());
    // Clearing focus reports the reason "other", hence no suffix.
    EXPECT_EQ(client.log.back(), "focus out");

    // An overlay made afterwards covers the editor.
    auto overlay = OverlayWidget::make(*surface);
    Bitmap picture(20, 10);
    picture.fill({ 1, 0, 0, 1 });
    overlay->setGeometry(10, 10, 20, 10);
    overlay->setPicture(picture, 1);
    overlay->setVisible(true);
    overlay->raise();
    EXPECT_TRUE(overlay->isTopmost());
    editor->setVisible(true);
    overlay->setVisible(false);
    // Once hidden, the overlay is no longer topmost.
    EXPECT_FALSE(overlay->isTopmost());
}
