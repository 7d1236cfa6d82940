// Menus opened by real clicks on a real X server, seen in the screen's own pixels.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/ComboBox.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/ShownPopups.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;
namespace real = platform::test::real;

namespace {

// What a test saw of the menu while it was open.
struct SeenMenu {
    int width = 0;
    // The mean of the three channels over the menu's items, 0 to 255.
    double meanLevel = 0;
};

class MenuRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
    }
    void TearDown() override
    {
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // A dark window (or a light one) with the control in it, shown and given the keyboard.
    void showDark(const std::shared_ptr<View>& control, bool dark = true)
    {
        window = Window::make(Rect(400, 300, 360, 140), { StyleMask::titled });
        window->setAppearance(Appearance::named(dark ? Appearance::darkAquaName : Appearance::aquaName));
        window->contentView()->addSubview(control);
        ASSERT_TRUE(real::showAndFocus(*window));
    }

    // Clicks at the point, reads the menu that opens from the screen, and closes it with Escape.
    std::optional<SeenMenu> openAndLook(real::ScreenPoint point, int button = 1)
    {
        std::optional<SeenMenu> seen;
        bool closed = false;
        real::WhenAMenuOpens look([&](const std::vector<real::OpenMenuItem>& entries) {
            if (!entries.empty()) {
                const auto& first = entries.front();
                const auto& last = entries.back();
                const int height = last.origin.y + last.height - first.origin.y;
                auto pixels = real::screenPixels(first.origin.x, first.origin.y, first.width, height);
                if (!pixels.empty()) {
                    double sum = 0;
                    for (unsigned rgb : pixels)
                        sum += ((rgb >> 16) & 0xff) + ((rgb >> 8) & 0xff) + (rgb & 0xff);
                    seen = SeenMenu { first.width, sum / (3.0 * double(pixels.size())) };
                }
            }
            real::key("Escape");
            closed = true;
        });
        real::click(point, button);
        EXPECT_TRUE(test::spinMainLoopUntil([&] { return closed; }));
        EXPECT_TRUE(real::settle());
        return seen;
    }

    std::shared_ptr<Window> window;
};

} // namespace

// The menu of a pop-up button in a dark window is dark too, and at least as wide as the button.
TEST_F(MenuRealInputTest, APopUpButtonsMenuInADarkWindowIsDarkAndAsWideAsTheButton)
{
    auto popUp = std::make_shared<PopUpButton>(Rect(20, 60, 200, 26));
    popUp->addItemsWithTitles({ "Ask", "Always", "Never" });
    popUp->selectItemAtIndex(1);
    showDark(popUp);
    auto seen = openAndLook(real::screenPoint(*popUp));
    ASSERT_TRUE(seen) << "the menu was not seen";
    EXPECT_LT(seen->meanLevel, 100) << "a light menu in a dark window";
    EXPECT_GE(seen->width, 200 - 8) << "narrower than its button"; // an item stops short of the frame
}

// A combo box's list in a dark window is dark.
TEST_F(MenuRealInputTest, AComboBoxsListInADarkWindowIsDark)
{
    auto combo = std::make_shared<ComboBox>(Rect(20, 60, 200, 24));
    combo->addItemsWithObjectValues({ "Kick", "Snare", "Hi-hat" });
    showDark(combo);
    // The button at its trailing end opens the list.
    const Rect bounds = combo->bounds();
    auto seen = openAndLook(real::screenPoint(*combo, { bounds.maxX() - 8, bounds.midY() }));
    ASSERT_TRUE(seen) << "the list was not seen";
    EXPECT_LT(seen->meanLevel, 100) << "a light list in a dark window";
}

// A text field's right-click menu (its editor's Undo, Cut, Copy, Paste and the rest) opens at once,
// whether the field was being edited or the keyboard was in another field, and takes its window's
// look: dark in a dark window, light in a light one. The field then has the keyboard: what is typed
// replaces its text.
TEST_F(MenuRealInputTest, AFieldsRightClickMenuOpensAtOnceInItsWindowsLook)
{
    for (const bool dark : { true, false })
        for (const bool edited : { true, false }) {
            SCOPED_TRACE(std::string(dark ? "dark" : "light") + (edited ? ", being edited" : ", not being edited"));
            auto field = std::make_shared<TextField>(Rect(20, 60, 200, 24));
            field->setStringValue("Kick");
            auto other = std::make_shared<TextField>(Rect(20, 100, 200, 24));
            showDark(field, dark);
            window->contentView()->addSubview(other);
            ASSERT_TRUE(real::clickAndSettle(edited ? *field : *other));
            ASSERT_EQ(field->currentEditor() != nullptr, edited);
            auto seen = openAndLook(real::screenPoint(*field), 3);
            ASSERT_TRUE(seen) << "the menu was not seen";
            if (dark)
                EXPECT_LT(seen->meanLevel, 100) << "a light menu in a dark window";
            else
                EXPECT_GT(seen->meanLevel, 150) << "a dark menu in a light window";
            EXPECT_EQ(window->firstResponder(), field);
            ASSERT_TRUE(field->currentEditor());
            EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus());
            real::type("x");
            ASSERT_TRUE(real::settle());
            EXPECT_EQ(field->stringValue(), "x");
            EXPECT_EQ(other->stringValue(), "");
            window->close();
            window.reset();
            test::spinMainLoopUntilQueuedWorkRan();
        }
}
