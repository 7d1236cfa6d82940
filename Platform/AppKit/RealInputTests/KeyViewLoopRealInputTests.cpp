// Tab and Shift-Tab under real keys: the keyboard moves along the key-view loop, and what is typed
// next reaches the field it moved to.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/FieldEditor.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;
namespace real = platform::test::real;

namespace {

// Three fields, one under the other, with a label beside each.
class KeyViewLoopRealInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        Application::shared();
        window = Window::make(Rect(160, 260, 360, 150), { StyleMask::titled });
        for (int row = 0; row < 3; ++row) {
            const double y = 110 - 45 * row;
            auto label = TextField::labelWithString("Field " + std::to_string(row + 1));
            label->setFrameOrigin({ 10, y + 4 });
            window->contentView()->addSubview(label);
            auto field = std::make_shared<TextField>(Rect(100, y, 240, 24));
            window->contentView()->addSubview(field);
            fields.push_back(field);
        }
        ASSERT_TRUE(real::showAndFocus(*window));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        test::spinMainLoopUntilQueuedWorkRan();
    }

    // The field is first responder and its editor has the keyboard.
    void expectEditing(const std::shared_ptr<TextField>& field, const std::string& when)
    {
        EXPECT_EQ(window->firstResponder(), field) << when;
        ASSERT_NE(field->currentEditor(), nullptr) << when;
        EXPECT_TRUE(field->currentEditor()->hasKeyboardFocus()) << when;
    }

    std::shared_ptr<Window> window;
    std::vector<std::shared_ptr<TextField>> fields;
};

} // namespace

TEST_F(KeyViewLoopRealInputTest, TabAndShiftTabMoveTheKeyboardAndTypingReachesTheFieldTheyMovedTo)
{
    // By the fields' places, and along links the program set (first, third, second).
    for (bool linked : { false, true }) {
        SCOPED_TRACE(linked ? "links set by the program" : "by place");
        std::vector<std::shared_ptr<TextField>> order = fields;
        if (linked) {
            order = { fields[0], fields[2], fields[1] };
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i]->setNextKeyView(order[(i + 1) % order.size()]);
        }
        for (auto& field : fields)
            field->setStringValue({});
        ASSERT_TRUE(real::clickAndSettle(*order[0]));
        const std::vector<std::string> words { "one", "two", "three" };
        for (std::size_t i = 0; i < order.size(); ++i) {
            expectEditing(order[i], "after Tab " + std::to_string(i));
            real::type(words[i]);
            real::key("Tab");
            ASSERT_TRUE(real::settle());
        }
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i]->stringValue(), words[i]);

        // Round the loop to the first field again, its text selected: typing replaces it.
        expectEditing(order[0], "after Tab from the last field");
        real::type("uno");
        // Shift-Tab goes back round to the last field.
        real::key("Tab", real::shift);
        ASSERT_TRUE(real::settle());
        expectEditing(order[2], "after Shift-Tab");
        real::type("tres");
        real::key("Tab", real::shift);
        ASSERT_TRUE(real::settle());
        expectEditing(order[1], "after a second Shift-Tab");
        real::key("End");
        real::type("s");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(order[0]->stringValue(), "uno");
        EXPECT_EQ(order[2]->stringValue(), "tres");
        EXPECT_EQ(order[1]->stringValue(), "twos");
    }
}

// Controls of one line whose tops differ by a pixel are one row: Tab goes along it left to right,
// then to the row below.
TEST(KeyViewLoopRealInput, TabGoesAlongARowWhoseTopsDifferByAPixel)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(160, 260, 420, 110), { StyleMask::titled });
    // Left, middle and right, the middle a pixel higher and the right a pixel lower; one field below.
    // Added right to left, so that the tree's order cannot pass for the place's.
    const double tops[] = { 70, 71, 69 };
    std::vector<std::shared_ptr<TextField>> fields;
    for (int i = 0; i < 3; ++i)
        fields.push_back(std::make_shared<TextField>(Rect(10 + 135.0 * i, tops[i], 120, 24)));
    fields.push_back(std::make_shared<TextField>(Rect(10, 20, 120, 24)));
    for (auto it = fields.rbegin(); it != fields.rend(); ++it)
        window->contentView()->addSubview(*it);
    ASSERT_TRUE(real::showAndFocus(*window));

    ASSERT_TRUE(real::clickAndSettle(*fields[0]));
    for (std::size_t i = 1; i <= fields.size(); ++i) {
        real::key("Tab");
        ASSERT_TRUE(real::settle());
        EXPECT_EQ(window->firstResponder(), fields[i % fields.size()]) << "after Tab " << i;
    }
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
