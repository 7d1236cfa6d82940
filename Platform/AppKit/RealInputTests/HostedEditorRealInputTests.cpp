// The native editors of text views and fields on a real display, read back from the screen: they take
// the look of the place they are in, follow each later change of it (a parent view's, the window's,
// the application's, the system's), and their text shows once, not once from the view and again from
// its editor a pixel or two apart.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/TextView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;
namespace real = platform::test::real;

namespace {

std::shared_ptr<Appearance> dark()
{
    return Appearance::named(Appearance::darkAquaName);
}

std::shared_ptr<Appearance> light()
{
    return Appearance::named(Appearance::aquaName);
}

class HostedEditorRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
    }
    void TearDown() override
    {
        Appearance::setSystemAppearance(nullptr);
        Application::shared()->setAppearance(nullptr);
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // A window with a group view holding the views, shown and given the keyboard.
    void show(std::shared_ptr<Appearance> look, const std::vector<std::shared_ptr<View>>& views)
    {
        window = Window::make(Rect(200, 240, 420, 260), { StyleMask::titled });
        window->setAppearance(std::move(look));
        group = std::make_shared<View>(Rect(0, 0, 420, 260));
        window->contentView()->addSubview(group);
        for (auto& view : views)
            group->addSubview(view);
        ASSERT_TRUE(real::showAndFocus(*window));
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<View> group;
};

// A dark ground with light text, or a light ground with dark text: readable either way.
bool readableIn(const real::InkReading& reading, bool darkLook)
{
    return (darkLook ? reading.ground < 0.3 : reading.ground > 0.7) && reading.ink >= 30;
}

} // namespace

// The editors are made when the dark window is first shown and take its look, then follow every change
// of the look they inherit. The text view's text is typed with real keys; the field is being edited.
TEST_F(HostedEditorRealInputTest, EditorsTakeTheirViewsLookAndFollowEachChange)
{
    auto textView = std::make_shared<TextView>(Rect(20, 130, 260, 90));
    textView->setString("drums, kick, 808");
    auto field = std::make_shared<TextField>(Rect(20, 60, 260, 26));
    field->setStringValue("Rename me");
    field->setDrawsBackground(true);
    ASSERT_NO_FATAL_FAILURE(show(dark(), { textView, field }));

    ASSERT_TRUE(real::clickAndSettle(*textView));
    real::key("End", real::control);
    real::type(" snare");
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(textView->string(), "drums, kick, 808 snare");
    ASSERT_TRUE(real::clickAndSettle(*field));
    ASSERT_NE(field->currentEditor(), nullptr);
    ASSERT_TRUE(field->currentEditor()->isNative());

    struct Step {
        const char* what;
        std::function<void()> change;
        bool dark;
    };
    const Step steps[] = {
        { "made in a dark window", [] {}, true },
        { "the window made light", [&] { window->setAppearance(light()); }, false },
        { "the window made dark again", [&] { window->setAppearance(dark()); }, true },
        { "the window following the application (light)", [&] { window->setAppearance(nullptr); }, false },
        { "the system made dark", [] { Appearance::setSystemAppearance(dark()); }, true },
        { "the system light again", [] { Appearance::setSystemAppearance(nullptr); }, false },
        { "the application made dark", [] { Application::shared()->setAppearance(dark()); }, true },
        { "the application following the system", [] { Application::shared()->setAppearance(nullptr); }, false },
        { "the views' group made dark", [&] { group->setAppearance(dark()); }, true },
        { "the group following the window", [&] { group->setAppearance(nullptr); }, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_TRUE(test::spinMainLoopUntil(
            [&] {
                return readableIn(real::inkInside(*textView), step.dark)
                    && readableIn(real::inkInside(*field), step.dark);
            },
            10))
            << "text view: " << real::inkInside(*textView) << "; field: " << real::inkInside(*field);
    }
    // The field kept the keyboard through the changes.
    EXPECT_TRUE(field->currentEditor() && field->currentEditor()->hasKeyboardFocus());
}

// On the screen a text view's text is drawn once, by its editor: it has as many text pixels as the
// window's picture, where the view draws it alone, and not the half again that a second copy a pixel
// or two off adds where the editor lets the view show through (it draws no background, as a
// dialog's message does). Both looks, and with the editor holding the keyboard (caret) or not.
TEST_F(HostedEditorRealInputTest, ATextViewsTextIsDrawnOnceOnTheScreenAndInPictures)
{
    struct Case {
        bool darkLook;
        bool drawsBackground;
    };
    for (const auto& c : { Case { true, false }, Case { false, false }, Case { true, true } }) {
        SCOPED_TRACE(
            std::string(c.darkLook ? "dark" : "light") + (c.drawsBackground ? ", background" : ", no background"));
        auto textView = std::make_shared<TextView>(Rect(20, 100, 380, 60));
        textView->setString("The disk is full: 0 bytes left on the volume.");
        textView->setDrawsBackground(c.drawsBackground);
        auto other = std::make_shared<TextView>(Rect(20, 20, 380, 60));
        ASSERT_NO_FATAL_FAILURE(show(c.darkLook ? dark() : light(), { textView, other }));
        ASSERT_TRUE(textView->isNative());
        // The text's line, clear of the caret's place at its end.
        const Rect line(4, 2, 300, 20);
        for (bool typing : { false, true }) {
            SCOPED_TRACE(typing ? "the editor holds the keyboard" : "another view holds the keyboard");
            ASSERT_TRUE(real::clickAndSettle(typing ? *textView : *other));
            EXPECT_TRUE(real::textDrawnOnce(*textView, line));
        }
        window->close();
        window.reset();
    }
}
