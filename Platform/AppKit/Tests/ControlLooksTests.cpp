// How the platform's buttons, pop-up buttons and text fields look in their states, seen in their
// pixels on a dark ground.
#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/PopUpButton.hpp"
#include "Platform/AppKit/SegmentedControl.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/Snapshot.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

constexpr unsigned ground = 0x202020;

// A dark sheet, drawn with the dark look.
std::shared_ptr<View> darkSheet(Size size)
{
    auto sheet = std::make_shared<View>(Rect({ 0, 0 }, size));
    sheet->setWantsLayer(true);
    sheet->layer()->setBackgroundColor(Color::sRGB(0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0));
    sheet->setAppearance(Appearance::named(Appearance::darkAquaName));
    return sheet;
}

// A white square image.
std::shared_ptr<Image> whiteSquare(double side)
{
    return Image::withSize({ side, side }, false, [](const Rect& rect) {
        GraphicsContext::current()->setFillColor(Color::sRGB(1, 1, 1));
        GraphicsContext::current()->fillRect(rect);
        return true;
    });
}

int brightness(unsigned rgb)
{
    return int((rgb >> 16) & 0xff) + int((rgb >> 8) & 0xff) + int(rgb & 0xff);
}

// The brightest pixel of a rectangle of the picture (pixels, from the top left).
int brightest(const qt::Bitmap& picture, int x0, int y0, int width, int height)
{
    int best = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            best = std::max(best, brightness(test::rgbAt(picture, x, y)));
    return best;
}

bool isAccent(unsigned rgb)
{
    return (rgb & 0xff) > 0xc0 && (rgb >> 16) < 0x40;
}

} // namespace

// A disabled button dims its image and its title, as the platform does: a person sees at once that
// it takes no clicks. A disabled field dims its text and its placeholder alike.
TEST(ControlLooks, DisabledButtonsAndFieldsDrawDimmed)
{
    auto sheet = darkSheet({ 400, 120 });
    auto add = [&](auto view) {
        sheet->addSubview(view);
        return view;
    };
    struct Case {
        const char* what;
        std::shared_ptr<Control> enabled, disabled;
    };
    auto imageButton = [&](double x) {
        auto button = add(std::make_shared<Button>(Rect(x, 80, 30, 30)));
        button->setBordered(false);
        button->setTitle("");
        button->setImage(whiteSquare(20));
        button->setImageScaling(ImageScaling::scaleProportionallyUpOrDown);
        return button;
    };
    auto titled = [&](double x) {
        auto button = add(std::make_shared<Button>(Rect(x, 80, 80, 26)));
        button->setTitle("Reload");
        return button;
    };
    auto field = [&](double x, const char* text, const char* placeholder) {
        auto f = add(std::make_shared<TextField>(Rect(x, 10, 90, 22)));
        f->setStringValue(text);
        f->setPlaceholderString(placeholder);
        return f;
    };
    const Case cases[] = {
        { "image button", imageButton(10), imageButton(50) },
        { "titled button", titled(100), titled(190) },
        { "field text", field(10, "Kick drum", ""), field(100, "Kick drum", "") },
        { "field placeholder", field(200, "", "Search"), field(300, "", "Search") },
    };
    for (const auto& c : cases)
        c.disabled->setEnabled(false);

    const auto picture = test::snapshot(*sheet);
    test::keepArtefact(picture, "DisabledControls");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto brightestOf = [&](const Control& control) {
            const Rect f = control.frame();
            // The title, text or image: the middle of the control, clear of bezels and borders.
            return brightest(
                picture, int(f.minX() + 4), int(120 - f.maxY() + 4), int(f.width() - 8), int(f.height() - 8));
        };
        const int lit = brightestOf(*c.enabled), dimmed = brightestOf(*c.disabled);
        EXPECT_GT(lit, brightness(ground) + 120) << lit;
        EXPECT_LT(dimmed - brightness(ground), (lit - brightness(ground)) * 2 / 3) << dimmed << " against " << lit;
    }
}

// A disabled button fades its bezel too, not only its title: the fill stands off the ground less.
TEST(ControlLooks, ADisabledButtonFadesItsBezel)
{
    auto sheet = darkSheet({ 200, 40 });
    auto enabled = std::make_shared<Button>(Rect(10, 7, 80, 26));
    auto disabled = std::make_shared<Button>(Rect(110, 7, 80, 26));
    for (const auto& button : { enabled, disabled }) {
        button->setTitle("");
        sheet->addSubview(button);
    }
    disabled->setEnabled(false);

    const auto picture = test::snapshot(*sheet);
    test::keepArtefact(picture, "DisabledBezel");
    auto standOff = [&](const Button& button) {
        const Rect f = button.frame();
        return std::abs(brightness(test::rgbAt(picture, int(f.midX()), int(40 - f.midY()))) - brightness(ground));
    };
    const int lit = standOff(*enabled), faded = standOff(*disabled);
    EXPECT_GT(lit, 30);
    EXPECT_LT(faded, lit * 2 / 3) << faded << " against " << lit;
}

// A disabled check box and radio button fade their marks as well.
TEST(ControlLooks, DisabledCheckBoxesAndRadioButtonsFadeTheirMarks)
{
    auto sheet = darkSheet({ 200, 60 });
    auto mark = [&](ButtonType type, double x, double y, bool enabled) {
        auto button = std::make_shared<Button>(Rect(x, y, 60, 20));
        button->setButtonType(type);
        button->setBordered(false);
        button->setTitle("");
        button->setState(ControlStateValue::on);
        button->setEnabled(enabled);
        sheet->addSubview(button);
        return button;
    };
    struct Case {
        const char* what;
        std::shared_ptr<Button> enabled, disabled;
    };
    const Case cases[] = {
        { "check box", mark(ButtonType::switch_, 10, 30, true), mark(ButtonType::switch_, 110, 30, false) },
        { "radio button", mark(ButtonType::radio, 10, 5, true), mark(ButtonType::radio, 110, 5, false) },
    };

    const auto picture = test::snapshot(*sheet);
    test::keepArtefact(picture, "DisabledMarks");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The middle of the mark, which sits at the leading end.
        auto standOff = [&](const Button& button) {
            const Rect f = button.frame();
            return std::abs(
                brightness(test::rgbAt(picture, int(f.minX() + 7), int(60 - f.midY()))) - brightness(ground));
        };
        const int lit = standOff(*c.enabled), faded = standOff(*c.disabled);
        EXPECT_GT(lit, 100);
        EXPECT_LT(faded, lit * 2 / 3) << faded << " against " << lit;
    }
}

// A check box that is on shows a tick, a radio button a dot and a mixed check box a dash: white
// marks in the filled box, each of its own shape, so that "mixed" never reads as "on".
TEST(ControlLooks, CheckBoxesAndRadioButtonsDrawTheirMarks)
{
    constexpr double scale = 3, height = 30;
    auto sheet = darkSheet({ 240, height });
    auto markButton = [&](ButtonType type, ControlStateValue state, double x) {
        auto button = std::make_shared<Button>(Rect(x, 5, 60, 20));
        button->setButtonType(type);
        button->setBordered(false);
        button->setTitle("");
        button->setAllowsMixedState(true);
        button->setState(state);
        sheet->addSubview(button);
        return button;
    };
    enum class Shape { tick, dot, dash };
    struct Case {
        const char* what;
        std::shared_ptr<Button> button;
        Shape shape;
    };
    const Case cases[] = {
        { "check box on", markButton(ButtonType::switch_, ControlStateValue::on, 10), Shape::tick },
        { "radio button on", markButton(ButtonType::radio, ControlStateValue::on, 90), Shape::dot },
        { "check box mixed", markButton(ButtonType::switch_, ControlStateValue::mixed, 170), Shape::dash },
    };

    const auto picture = test::snapshot(*sheet, scale);
    test::keepArtefact(picture, "CheckBoxAndRadioMarks");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The 14-point box at the button's leading end, in pixels from the picture's top left.
        const Rect f = c.button->frame();
        const int left = int(f.minX() * scale), top = int((height - f.midY() - 7) * scale), side = int(14 * scale);
        // The white pixels of the mark (the box is accent blue, the ground dark grey).
        int minX = side, maxX = -1, minY = side, maxY = -1, count = 0;
        int lowestX = 0, highestX = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const unsigned rgb = test::rgbAt(picture, left + x, top + y);
                if (((rgb >> 16) & 0xff) < 0xd0 || ((rgb >> 8) & 0xff) < 0xd0 || (rgb & 0xff) < 0xd0)
                    continue;
                ++count;
                if (y < minY)
                    minY = y, highestX = x;
                if (y >= maxY)
                    maxY = y, lowestX = x;
                minX = std::min(minX, x), maxX = std::max(maxX, x);
            }
        ASSERT_GT(count, side / 2) << "no mark";
        const int width = maxX - minX + 1, tall = maxY - minY + 1;
        switch (c.shape) {
        case Shape::tick:
            // From its low point left of the middle up to the right.
            EXPECT_GT(tall, side * 2 / 5) << tall;
            EXPECT_LT(lowestX, side / 2) << lowestX;
            EXPECT_GT(highestX, side * 3 / 5) << highestX;
            break;
        case Shape::dot:
            EXPECT_NEAR((minX + maxX) / 2.0, side / 2.0, 2.0);
            EXPECT_NEAR((minY + maxY) / 2.0, side / 2.0, 2.0);
            EXPECT_LE(std::abs(width - tall), 2) << width << "x" << tall;
            EXPECT_LT(width, side * 3 / 5) << width;
            break;
        case Shape::dash:
            EXPECT_LE(tall, side / 4) << tall;
            EXPECT_GT(width, side * 2 / 5) << width;
            EXPECT_NEAR((minY + maxY) / 2.0, side / 2.0, 2.0);
            break;
        }
    }
}

// The pop-up button shows that it offers a choice: its indicator at the trailing end, in the accent
// colour, where a push button of the same title has none; the title starts at the leading end.
TEST(ControlLooks, PopUpButtonDrawsItsIndicator)
{
    auto sheet = darkSheet({ 340, 50 });
    auto popUp = std::make_shared<PopUpButton>(Rect(10, 12, 150, 26));
    popUp->addItemsWithTitles({ "Ask", "Always", "Never" });
    popUp->selectItemAtIndex(1);
    sheet->addSubview(popUp);
    auto push = std::make_shared<Button>(Rect(180, 12, 150, 26));
    push->setTitle("Always");
    sheet->addSubview(push);

    const auto picture = test::snapshot(*sheet, 2);
    test::keepArtefact(picture, "PopUpButton");
    auto accentIn = [&](double x0, double x1) {
        int count = 0;
        for (double x = x0; x < x1; x += 0.5)
            count += isAccent(test::rgbAt(picture, int(x * 2), int((50 - 25) * 2)));
        return count;
    };
    const Rect indicator = static_cast<PopUpButtonCell&>(*popUp->cell()).indicatorRectForBounds(popUp->bounds());
    EXPECT_GT(accentIn(10 + indicator.minX() + 1, 10 + indicator.maxX() - 1), 10);
    EXPECT_EQ(accentIn(180, 330), 0);
    EXPECT_EQ(accentIn(10, 10 + indicator.minX() - 2), 0);
    // The title begins near the leading edge, not in the middle.
    EXPECT_GT(brightest(picture, (10 + 6) * 2, 14 * 2, 20 * 2, 20 * 2), brightness(ground) + 200);
}

// The default button (Return clicks it) stands out in the accent colour with a white title; the
// button beside it keeps the plain bezel, and a disabled default button is not emphasized.
TEST(ControlLooks, TheDefaultButtonIsEmphasized)
{
    auto sheet = darkSheet({ 300, 50 });
    auto make = [&](double x, const char* title, const char* key) {
        auto button = std::make_shared<Button>(Rect(x, 12, 90, 26));
        button->setTitle(title);
        button->setKeyEquivalent(key);
        sheet->addSubview(button);
        return button;
    };
    auto ok = make(10, "OK", "\r");
    make(105, "Cancel", "\x1b");
    auto off = make(200, "OK", "\r");
    off->setEnabled(false);

    const auto picture = test::snapshot(*sheet);
    test::keepArtefact(picture, "DefaultButton");
    // Beside the title, inside the bezel.
    EXPECT_TRUE(isAccent(test::rgbAt(picture, 10 + 8, 50 - 25))) << std::hex << test::rgbAt(picture, 18, 25);
    EXPECT_FALSE(isAccent(test::rgbAt(picture, 105 + 8, 50 - 25)));
    EXPECT_FALSE(isAccent(test::rgbAt(picture, 200 + 8, 50 - 25)));
    EXPECT_TRUE(ok->buttonCell().isDefaultButton());
}

// A control drawn in a light window and then placed in a dark one (a panel docked or detached, a
// view handed between windows) draws again in the dark look instead of keeping its light pixels.
TEST(ControlLooks, AControlMovedIntoADarkWindowDrawsInTheDarkLook)
{
    auto windowWith = [](const char* look) {
        auto window = Window::make(Rect(0, 0, 120, 50), { StyleMask::titled });
        window->setContentView(std::make_shared<View>(Rect(0, 0, 120, 50)));
        window->setAppearance(Appearance::named(look));
        window->setBackgroundColor(Color::sRGB(0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0));
        return window;
    };
    auto light = windowWith(Appearance::aquaName);
    auto dark = windowWith(Appearance::darkAquaName);
    auto button = std::make_shared<Button>(Rect(10, 12, 100, 26));
    button->setTitle("");
    light->contentView()->addSubview(button);
    auto bezel = [&](Window& window) {
        auto picture = window.renderContent();
        return picture ? test::rgbAt(picture->bitmap(), 20, 50 - 20) : 0u;
    };
    const unsigned lit = bezel(*light);
    EXPECT_GT(brightness(lit), 0xe0 * 3) << std::hex << lit;

    dark->contentView()->addSubview(button);
    const unsigned shaded = bezel(*dark);
    EXPECT_LT(brightness(shaded), 0x80 * 3) << std::hex << shaded;
    light->close();
    dark->close();
}

// A disabled segmented control shows its selection faded, as it shows its labels.
TEST(ControlLooks, ADisabledSegmentedControlFadesItsSelection)
{
    auto sheet = darkSheet({ 260, 40 });
    auto make = [&](double x) {
        auto segments = std::make_shared<SegmentedControl>(Rect(x, 8, 120, 24));
        segments->setSegmentCount(2);
        segments->setLabel("On", 0);
        segments->setLabel("Off", 1);
        segments->setSelectedSegment(0);
        sheet->addSubview(segments);
        return segments;
    };
    make(10);
    make(135)->setEnabled(false);
    const auto picture = test::snapshot(*sheet);
    EXPECT_TRUE(isAccent(test::rgbAt(picture, 10 + 6, 40 - 20)));
    EXPECT_FALSE(isAccent(test::rgbAt(picture, 135 + 6, 40 - 20))) << std::hex << test::rgbAt(picture, 141, 20);
}

// A segment's label set against its left side stands clear of the segment's edge, as far as the
// window system's own segments keep it; a centred label keeps equal room on either side.
TEST(ControlLooks, SegmentLabelsKeepClearOfTheSegmentsEdges)
{
    auto sheet = darkSheet({ 380, 70 });
    auto make = [&](double y, TextAlignment alignment) {
        auto segments = std::make_shared<SegmentedControl>(Rect(10, y, 360, 24));
        segments->setSegmentCount(3);
        int index = 0;
        for (const char* label : { "Audio", "Session", "Reconform" }) {
            segments->setLabel(label, index);
            segments->setWidth(120, index);
            segments->setAlignment(alignment, index);
            ++index;
        }
        sheet->addSubview(segments);
        return segments;
    };
    make(40, TextAlignment::left);
    make(8, TextAlignment::center);
    const auto picture = test::snapshot(*sheet);
    // The first and last columns of a segment's label, in pixels from the segment's left edge.
    auto inked = [&](int segmentLeft, int middleY) {
        std::pair<int, int> columns { -1, -1 };
        const int ground = brightness(test::rgbAt(picture, segmentLeft + 2, middleY - 9));
        for (int x = segmentLeft + 2; x < segmentLeft + 118; ++x)
            for (int y = middleY - 6; y <= middleY + 6; ++y)
                if (brightness(test::rgbAt(picture, x, y)) > ground + 200) {
                    if (columns.first < 0)
                        columns.first = x - segmentLeft;
                    columns.second = x - segmentLeft;
                }
        return columns;
    };
    for (int segment = 0; segment < 3; ++segment) {
        SCOPED_TRACE(segment);
        const int left = 10 + 120 * segment;
        const auto leftAligned = inked(left, 70 - 52);
        ASSERT_GE(leftAligned.first, 0) << "no label drawn";
        EXPECT_GE(leftAligned.first, 7) << "the label touches the segment's left edge";
        const auto centred = inked(left, 70 - 20);
        ASSERT_GE(centred.first, 0) << "no label drawn";
        EXPECT_NEAR(centred.first, 119 - centred.second, 2);
    }
}

// A window that takes the dark look after its controls were drawn draws them again in it.
TEST(ControlLooks, AWindowGivenTheDarkLookRedrawsItsControls)
{
    auto window = Window::make(Rect(0, 0, 120, 50), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 120, 50)));
    window->setAppearance(Appearance::named(Appearance::aquaName));
    auto button = std::make_shared<Button>(Rect(10, 12, 100, 26));
    button->setTitle("");
    window->contentView()->addSubview(button);
    auto bezel = [&] {
        auto picture = window->renderContent();
        return picture ? test::rgbAt(picture->bitmap(), 20, 50 - 20) : 0u;
    };
    EXPECT_GT(brightness(bezel()), 0xe0 * 3);
    window->setAppearance(Appearance::named(Appearance::darkAquaName));
    EXPECT_LT(brightness(bezel()), 0x80 * 3) << std::hex << bezel();
    window->close();
}
