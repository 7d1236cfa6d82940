/*
 * Tests for the shared status-message bubble and for text fields that set their tooltip or place
 * their text. StatusDialog has one shared controller that owns one bubble view, with a text field,
 * an image view, a close button and a hide timer. The show calls take the text, a display time,
 * and either a view to centre over or a window whose content view the bubble slides in at. A new
 * message rewrites the bubble in place and restarts the timer. Long text wraps and the bubble
 * narrows to fit what it is shown over. The fixture closes the dialog after each test because the
 * controller and its view stay alive between tests.
 */
#include "VURIV/Controls/TextFields/ToolTipTextField.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "Snapshot.hpp"

#include "MUVIcon/Action.hpp"
#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace VURIV;
using namespace VURIVTests;

namespace {

class StatusMessageTest : public ::testing::Test {
protected:
    // The controller is shared, so a bubble left attached or a timer still running would carry
    // into the next test.
    void TearDown() override { StatusDialog::close(); }
};

TEST_F(StatusMessageTest, ASecondMessageReplacesTheFirstInPlaceAndRestartsItsTimer)
{
    auto first = std::make_shared<View>(Rect(0, 0, 400, 100));
    auto second = std::make_shared<View>(Rect(0, 0, 600, 300));
    auto& controller = StatusDialog::shared();
    ASSERT_TRUE(controller->textField());
    ASSERT_TRUE(controller->imageView());

    // The display time of 60 outlasts the test. With nullptr for the window, the bubble goes over
    // the given view.
    StatusDialog::showQuickInformation("Connect to MUV first", 60, nullptr, first, nullptr);
    auto view = controller->view();
    EXPECT_EQ(view->superview(), first);
    const Size size = view->frame().size;
    // The bubble is centred over the 400 by 100 view. A bubble 320 wide, for example, would sit at
    // x (400 - 320) / 2 = 40.
    EXPECT_EQ(view->frame().origin, Point((400 - size.width) / 2, (100 - size.height) / 2));
    EXPECT_EQ(controller->textField()->stringValue(), "Connect to MUV first");
    EXPECT_EQ(controller->imageView()->image(), QRVKUtils::applicationImage());
    // Held so the test can later check that the second message invalidated it.
    const auto firstTimer = controller->hideTimer();
    ASSERT_TRUE(firstTimer);

    // Shown with a different target view and an error icon. The bubble still stays over the first
    // view.
    StatusDialog::showQuickError("Dropped", 0.05, nullptr, second, nullptr);
    EXPECT_EQ(view->superview(), first); // not moved
    EXPECT_EQ(controller->textField()->stringValue(), "Dropped");
    EXPECT_EQ(controller->imageView()->image(), MUVIcon::Action::errorDown());
    EXPECT_FALSE(firstTimer->isValid());
    ASSERT_TRUE(controller->hideTimer());
    EXPECT_NE(controller->hideTimer(), firstTimer);
    // The second timeout counts from the second call; then the message removes itself.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !view->superview(); }, 20));

    // Shown again over the same view, it is added anew.
    StatusDialog::showQuickInformation("Again", 60, nullptr, first, nullptr);
    EXPECT_EQ(view->superview(), first);
    // Adding the bubble again starts its opacity fade-in again.
    EXPECT_TRUE(view->layer()->animationForKey("opacity"));
}

// A message longer than the bubble's line goes on more lines, broken between words (a word longer than
// a line between characters), and the bubble grows to hold them; one longer than a few lines ends the
// last with an ellipsis. Every line the field shows fits its width and the lines fit its height, the
// field inside the bubble, so no word runs out of it; a message cut short is whole in the tooltip.
TEST_F(StatusMessageTest, ALongMessageTakesMoreLinesAndAnEllipsisRatherThanRunningOut)
{
    auto& controller = StatusDialog::shared();
    auto& field = *controller->textField();
    // Forty repeats of a short phrase give text far past the line limit, so the shown text must
    // end with an ellipsis.
    std::string endless;
    for (int n = 0; n < 40; ++n)
        endless += "Cannot link, and again ";
    struct Case {
        const char* text;
        std::size_t lines;
        bool cut;
    };
    // Each case gives the expected number of lines and whether the text is cut. The underscore
    // case has no spaces, so its three lines can only come from breaks inside the word.
    const Case cases[] = {
        { "Connect to MUV first", 1, false },
        { "Cannot link: the runtime folder is not private to this user", 2, false },
        { "Cannot link: the runtime folder is not private to this user, nor to any other user of this "
          "machine, and nothing can be done about it here",
            4, false },
        { "Cannot_link:_one_long_word_with_no_space_in_it_that_runs_on_and_on_and_on_and_on_and_on", 3, false },
        { endless.c_str(), 8, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        controller->setString(c.text);
        const std::string shown = field.stringValue();
        std::vector<std::string> lines;
        // Splits on each newline and keeps the piece after the last one, so text with no break
        // counts as one line.
        for (std::size_t start = 0;;) {
            const auto end = shown.find('\n', start);
            lines.push_back(shown.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        EXPECT_EQ(lines.size(), c.lines) << shown;
        // The rect the cell actually draws its title in. Each line must fit its width, which is
        // narrower than the field's bounds.
        const Rect drawn = field.cell()->titleRectForBounds(field.bounds());
        EXPECT_TRUE(controller->view()->bounds().contains(field.frame()));
        for (const auto& line : lines)
            EXPECT_LE(sizeWithAttributes(line, field.cell()->titleAttributes()).width, drawn.width()) << line;
        // The height of the whole multi-line string must fit the field, so no line is cut off at
        // the bottom.
        EXPECT_LE(sizeWithAttributes(shown, field.cell()->titleAttributes()).height, field.bounds().height());
        EXPECT_EQ(shown.ends_with("…"), c.cut) << shown;
        if (!c.cut) {
            // Whole, its breaks aside.
            const auto bare = [](std::string text) {
                std::erase(text, '\n');
                std::erase(text, ' ');
                return text;
            };
            EXPECT_EQ(bare(shown), bare(c.text));
        }
        // The full text goes into the tooltip only when the shown text is cut. Otherwise the
        // tooltip is empty.
        EXPECT_EQ(field.toolTip(), c.cut ? c.text : "");
        if (c.lines == 2 && !c.cut)
            keepArtefact(snapshot(*controller->view(), 2), "StatusMessageTwoLines");
        if (c.lines == 4)
            keepArtefact(snapshot(*controller->view(), 2), "StatusMessageFourLines");
    }
}

// Over a view narrower than the bubble, the bubble narrows to it and takes more lines; over a wide one
// it is as wide as ever again.
TEST_F(StatusMessageTest, TheBubbleIsNoWiderThanWhatItIsShownOver)
{
    auto& controller = StatusDialog::shared();
    auto& field = *controller->textField();
    const std::string text = "MUV refused the dropped XML: The shared data is not Final Cut Pro XML";
    auto narrow = std::make_shared<View>(Rect(0, 0, 240, 200));
    StatusDialog::showQuickInformation(text, 60, nullptr, narrow, nullptr);
    const auto& bubble = *controller->view();
    // Over a view 240 wide, the bubble's whole frame must lie inside the view's bounds.
    EXPECT_TRUE(narrow->bounds().contains(bubble.frame())) << bubble.frame().width();
    EXPECT_TRUE(bubble.bounds().contains(field.frame()));
    const Rect drawn = field.cell()->titleRectForBounds(field.bounds());
    std::string shown = field.stringValue();
    EXPECT_FALSE(shown.ends_with("…")) << shown;
    // This split stops once start passes the end, so a trailing newline adds no empty line.
    // std::min turns a missing newline (npos) into the string's end.
    for (std::size_t start = 0; start < shown.size();) {
        auto end = std::min(shown.find('\n', start), shown.size());
        EXPECT_LE(
            sizeWithAttributes(shown.substr(start, end - start), field.cell()->titleAttributes()).width, drawn.width());
        start = end + 1;
    }
    // At least two breaks means at least three lines at this narrower width.
    EXPECT_GE(std::count(shown.begin(), shown.end(), '\n'), 2) << shown;
    // Closing first makes the next show lay the bubble out again for the wide view.
    StatusDialog::close();

    auto wide = std::make_shared<View>(Rect(0, 0, 600, 300));
    StatusDialog::showQuickInformation(text, 60, nullptr, wide, nullptr);
    // Over a 600-wide view the bubble goes back to its usual width of 320, and the same text takes
    // exactly two lines.
    EXPECT_EQ(bubble.frame().width(), 320);
    shown = field.stringValue();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
}

TEST_F(StatusMessageTest, NothingIsShownWithoutAWindowOrContentView)
{
    auto& controller = StatusDialog::shared();
    StatusDialog::close(); // harmless when nothing is shown
    // With neither a view nor a window there is nothing to attach to, so the bubble stays detached
    // and no timer starts.
    StatusDialog::showQuickInformation("Nowhere", 60, nullptr, nullptr, nullptr);
    EXPECT_FALSE(controller->view()->superview());
    EXPECT_FALSE(controller->hideTimer());

    // Not shown: a new time starts no timer.
    controller->setTimeToDisplay(1);
    EXPECT_FALSE(controller->hideTimer());
}

TEST_F(StatusMessageTest, SlidesInAtTheTopOfTheWindowsContentView)
{
    auto window = Window::make(Rect(0, 0, 500, 300), { StyleMask::titled });
    // A content view of known size, 500 by 300, so the expected position can be worked out.
    window->setContentView(std::make_shared<View>(Rect(0, 0, 500, 300)));
    StatusDialog::showQuickInformation("Top", 60, nullptr, nullptr, window);
    auto view = StatusDialog::shared()->view();
    ASSERT_EQ(view->superview(), window->contentView());
    const Size size = view->frame().size;
    // Horizontally centred with its top edge at the content view's top. A bubble 320 wide would
    // sit at x 250 - 160 = 90.
    EXPECT_EQ(view->frame().origin, Point(250 - size.width / 2, 300 - size.height));
    // It arrives by a position animation (sliding in), not the opacity fade used over a view.
    EXPECT_TRUE(view->layer()->animationForKey("position"));

    // The close button at the top left takes it away.
    auto& close = StatusDialog::shared()->closeButton();
    // 16 by 16 and 3 points from the left edge. Its top is at size.height - 19 + 16, which is 3
    // points below the bubble's top.
    EXPECT_EQ(close->frame(), Rect(3, size.height - 19, 16, 16));
    // A mouse-down on the close button is enough. It detaches the bubble and drops the timer.
    close->mouseDown(*platform::Event::mouseEvent(EventType::leftMouseDown, { 0, 0 }, {}, 0, 0));
    EXPECT_FALSE(view->superview());
    EXPECT_FALSE(StatusDialog::shared()->hideTimer());
}

TEST_F(StatusMessageTest, ScreenshotOverAView)
{
    auto background = std::make_shared<QRVKUI::LayerView>(Rect(0, 0, 400, 120));
    background->setBackgroundColor(Color::sRGB(0.4, 0.5, 0.6));
    StatusDialog::showQuickInformation("Connect to MUV first", 60, nullptr, background, nullptr);
    auto view = StatusDialog::shared()->view();
    // Drawn once the fade-in has run its course.
    view->layer()->removeAllAnimations();
    const auto image = snapshot(*background, 2);
    keepArtefact(image, "StatusMessage");
    const Rect frame = view->frame();
    // The snapshot is at scale 2 and its rows run top down, while view y runs bottom up. So a
    // point (x, y) maps to pixel (2x, 2(120 - y)).
    auto at = [&](double x, double y) { return rgbAt(image, int(x * 2), int((120 - y) * 2)); };
    const Color grey = MUVUtils::MUVColor::darkModeGray();
    // Packs the panel grey into 0xRRGGBB, rounding each component times 255, to match what rgbAt
    // returns.
    const unsigned panel = unsigned(std::lround(grey.redComponent() * 255)) << 16
        | unsigned(std::lround(grey.greenComponent() * 255)) << 8 | unsigned(std::lround(grey.blueComponent() * 255));
    EXPECT_TRUE(near(at(frame.minX() + 10, frame.minY() + 4), panel))
        << std::hex << at(frame.minX() + 10, frame.minY() + 4);
    // The background 0.4, 0.5, 0.6 times 255 gives 102, 127.5 and 153, about 0x66, 0x7f and 0x99.
    // near allows for the rounding.
    EXPECT_TRUE(near(at(5, 5), 0x667f99)) << std::hex << at(5, 5);
    // The text field draws no background of its own: its right end shows the panel.
    EXPECT_TRUE(near(at(frame.maxX() - 12, frame.midY()), panel)) << std::hex << at(frame.maxX() - 12, frame.midY());
    // Some text is drawn in the text field's area.
    bool light = false;
    // Scans the bubble's middle row from 62 to 200 points in from its left edge, in half-point
    // steps (one image pixel each). A blue channel above 0x90 marks a light text pixel against the
    // grey.
    for (double x = frame.minX() + 62; x < frame.minX() + 200; x += 0.5)
        light = light || (rgbAt(image, int(x * 2), int((120 - frame.midY()) * 2)) & 0xff) > 0x90;
    EXPECT_TRUE(light);
}

TEST(TextFields, StringValueIsTheTooltipAndAlignedFieldsPlaceTheirText)
{
    auto field = std::make_shared<ToolTipTextField>(Rect(0, 0, 100, 20));
    // The tooltip follows the string value, and an empty string clears it.
    field->setStringValue("A long region name");
    EXPECT_EQ(field->toolTip(), "A long region name");
    field->setStringValue("");
    EXPECT_EQ(field->toolTip(), "");

    auto centred = std::make_shared<VerticallyCenteredTextField>(Rect(0, 0, 100, 40));
    auto bottom = std::make_shared<BottomAlignedTextField>(Rect(0, 0, 100, 40));
    EXPECT_EQ(centred->stringValue(), "");
    EXPECT_EQ(centred->toolTip(), "");
    const Rect bounds(0, 0, 100, 40);
    // Both fields are cast to their TextField base so one initializer list can hold the two types.
    for (auto* f : { static_cast<TextField*>(centred.get()), static_cast<TextField*>(bottom.get()) })
        f->setStringValue("Line");
    // A plain cell with the same text gives the title rect that the aligned cells are measured
    // against.
    TextFieldCell plain;
    plain.setStringValue("Line");
    const Rect r = plain.titleRectForBounds(bounds);
    const double h = centred->cell()->cellSize().height;
    const Rect c = centred->cell()->titleRectForBounds(bounds);
    const Rect b = bottom->cell()->titleRectForBounds(bounds);
    // The centred cell moves its title by half the spare height. For example, a 36-high plain rect
    // holding 16-high text moves by 10. The bottom-aligned cell moves by all of the spare height,
    // 20 in that example.
    EXPECT_DOUBLE_EQ(c.minY() - r.minY(), (r.height() - h) / 2);
    EXPECT_DOUBLE_EQ(c.height(), h);
    EXPECT_DOUBLE_EQ(b.minY() - r.minY(), r.height() - h);
}

} // namespace
