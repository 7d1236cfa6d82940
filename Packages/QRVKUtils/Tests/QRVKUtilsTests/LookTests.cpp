/*
 * Tests the colour and font helpers by building inputs from platform types and checking the
 * results with GoogleTest. The colour tests cover blending toward black or white, reading and
 * writing hex and component-list text, lightness and closeness checks, random colours, shadows,
 * the dark appearance and path conversion. The font tests cover the cached system fonts and text
 * measuring. Two values are expected to be made once per process: the cached fonts and the dark
 * appearance. The locale test skips when a decimal-comma locale cannot be activated.
 */
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

#include <gtest/gtest.h>

#include "Platform/Testing/DecimalCommaLocale.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace QRVKUtils;
using platform::Color;

TEST(ColorExtensions, DarkerAndLighterBlendTowardBlackAndWhite)
{
    // An alpha of 0.5 lets the blends be checked for leaving alpha untouched.
    const Color base = Color::sRGB(0.4, 0.6, 0.8, 0.5);
    // Darkening by 0.5 moves each component half-way to 0: red 0.4 becomes 0.2 and blue 0.8
    // becomes 0.4.
    const Color dark = darker(base, 0.5);
    EXPECT_DOUBLE_EQ(dark.redComponent(), 0.2);
    EXPECT_DOUBLE_EQ(dark.blueComponent(), 0.4);
    EXPECT_DOUBLE_EQ(dark.alphaComponent(), 0.5);
    // Lightening by 0.5 moves each component half-way to 1: red 0.4 + 0.5 × 0.6 = 0.7 and blue 0.8
    // + 0.5 × 0.2 = 0.9.
    const Color light = lighter(base, 0.5);
    EXPECT_DOUBLE_EQ(light.redComponent(), 0.7);
    EXPECT_DOUBLE_EQ(light.blueComponent(), 0.9);
    // A fraction of 0 returns the colour unchanged, and a fraction of 1 reaches 1 in every
    // component.
    EXPECT_EQ(darker(base, 0), base);
    EXPECT_EQ(lighter(base, 1).greenComponent(), 1.0);
    EXPECT_EQ(darker(base, std::nan("")), base); // no shade can be made: the colour itself
}

TEST(ColorExtensions, TextForms)
{
    // A leading '#' is optional, and green 0x80 reads as 128/255.
    const auto orange = colorWithHTMLString("#FF8000");
    ASSERT_TRUE(orange);
    EXPECT_EQ(orange, colorWithHTMLString("FF8000"));
    EXPECT_DOUBLE_EQ(orange->greenComponent(), 128 / 255.0);
    // Short text is not expanded CSS-style; "abc" is read as the number 0xABC, which gives green
    // 0x0A = 10 and blue 0xBC = 188.
    const auto abc = colorWithHTMLString("abc");
    EXPECT_DOUBLE_EQ(abc->greenComponent(), 10 / 255.0);
    EXPECT_DOUBLE_EQ(abc->blueComponent(), 188 / 255.0);
    EXPECT_FALSE(colorWithHTMLString("xyz"));
    EXPECT_FALSE(colorWithHTMLString(""));
    // Bits above the low 24 are dropped, so 0x7f123456 gives the same colour as 0x123456.
    EXPECT_EQ(colorWithRGB(0x7f123456), colorWithRGB(0x123456));
    // Components are truncated rather than rounded: green 0.5 × 255 = 127.5 becomes 127, which is
    // 7F.
    EXPECT_EQ(hexString(Color::sRGB(1, 0.5, 0)), "#FF7F00");
    EXPECT_EQ(rgbaString(Color::deviceRGB(1, 0.5, 0, 1)), "1.0,0.5,0.0,1.0");
    // Fields that are not numbers, such as "x", are skipped, and numbers after the fourth are
    // ignored, so this gives 1, 0.5, 0, 1 in the generic RGB space.
    const auto parsed = parseRGBAString("1, 0.5, x, 0, 1, 7");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->colorSpace(), platform::ColorSpace::genericRGB);
    EXPECT_EQ(rgbaString(*parsed), "1.0,0.5,0.0,1.0");
    // Fewer than four numeric fields gives no colour.
    EXPECT_FALSE(parseRGBAString("1,0.5,0"));
}

TEST(ColorExtensions, HexTextIsScannedAsTheScannerReadsIt)
{
    // Each text is paired with the RGB value it should read as, or with nullopt when no colour may
    // result. Together the cases show the accepted forms: leading whitespace, an optional '#'
    // and/or 0x prefix, and trailing junk. They also show that only the low 24 bits of long
    // numbers are kept.
    const struct {
        const char* text;
        std::optional<std::int64_t> rgb;
    } cases[] = {
        { "#FF8000", 0xFF8000 },
        { "FF8000", 0xFF8000 },
        { " FF8000", 0xFF8000 },
        { "\n\t#FF8000", 0xFF8000 },
        { "0xFF8000", 0xFF8000 },
        { "0XFF8000", 0xFF8000 },
        { "#0xff8000", 0xFF8000 },
        { "FF8000zz", 0xFF8000 },
        { "abc", 0xABC },
        { "0x", 0 },
        { "00000000000000000000FF8000", 0xFF8000 },
        { "1FF8000", 0xFF8000 },
        { "FFFFFFFFFFFFFFFFFF", 0xFFFFFF },
        { "xyz", std::nullopt },
        { "  ", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto color = colorWithHTMLString(c.text);
        ASSERT_EQ(color.has_value(), c.rgb.has_value());
        if (c.rgb) {
            // Comparing against colorWithRGB applies the same 24-bit masking to the expected
            // value.
            EXPECT_EQ(*color, colorWithRGB(*c.rgb));
        }
    }
}

TEST(ColorExtensions, ComponentListsIgnoreADecimalCommaLocale)
{
    platform::test::DecimalCommaLocale locale;
    if (!locale.active())
        GTEST_SKIP() << locale.reason();
    // The dot must still be read as the decimal separator, or parsing would stop at "0".
    const auto parsed = parseRGBAString("1, 0.5, 0.25, 1");
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(parsed->greenComponent(), 0.5);
    EXPECT_DOUBLE_EQ(parsed->blueComponent(), 0.25);
    EXPECT_EQ(rgbaString(Color::deviceRGB(1, 0.5, 0, 1)), "1.0,0.5,0.0,1.0");
}

TEST(ColorExtensions, TestsAndRandomColours)
{
    // Mid grey at 0.5 counts as light.
    EXPECT_TRUE(isLight(Color::sRGB(1, 1, 0)));
    EXPECT_FALSE(isLight(Color::sRGB(0, 0, 1)));
    EXPECT_TRUE(isLight(Color::sRGB(0.5, 0.5, 0.5)));
    // A red difference of 0.1 is too far to count as approximately equal, while 0.05 is close
    // enough.
    EXPECT_FALSE(isApproximately(Color::sRGB(0.1, 0, 0), Color::sRGB(0, 0, 0)));
    EXPECT_TRUE(isApproximately(Color::sRGB(0.05, 0, 0), Color::sRGB(0, 0, 0)));
    // The helpers are random, so the loop repeats the checks 20 times.
    for (int i = 0; i < 20; ++i) {
        const Color pastel = randomPastelColor();
        EXPECT_EQ(pastel.greenComponent(), 0.3);
        const Color gray = randomGrayColor();
        EXPECT_EQ(gray.redComponent(), gray.blueComponent());
        const double r = randomColor().redComponent();
        EXPECT_TRUE(r >= 0.05 && r <= 0.95);
    }
    // Each call makes a new shadow object, so the two pointers differ.
    EXPECT_NE(basicShadow(), basicShadow());
    EXPECT_EQ(basicShadow()->shadowBlurRadius(), 5);
    EXPECT_EQ(dropShadow()->shadowOffset(), (platform::Size { 2, -2 }));
}

TEST(ColorExtensions, DarkAppearanceIsMadeOnce)
{
    ASSERT_TRUE(darkAppearance());
    EXPECT_TRUE(darkAppearance()->isDark());
    // The same object is returned on every call.
    EXPECT_EQ(darkAppearance().get(), darkAppearance().get());
}

TEST(ColorExtensions, BezierPathConvertsElementByElement)
{
    // Conversion maps one element to one element in order, so move, line and close give exactly
    // three elements.
    EXPECT_TRUE(toCGPath(platform::BezierPath()).isEmpty());
    platform::BezierPath path;
    path.moveToPoint({ 1, 2 });
    path.lineToPoint({ 3, 4 });
    path.closePath();
    const auto converted = toCGPath(path);
    ASSERT_EQ(converted.elements().size(), 3u);
    EXPECT_EQ(converted.elements()[1].points[0], (platform::Point { 3, 4 }));
    EXPECT_EQ(converted.elements()[2].type, platform::PathElementType::closePath);
}

TEST(FontExtensions, CachedFontsAreMadeOnceWhicheverThreadAsksFirst)
{
    using platform::ControlSize;
    using platform::Font;
    using Getter = const std::shared_ptr<Font>& (*)();
    // As in the program, the application object exists before another thread asks for a font.
    ASSERT_TRUE(Font::systemFontOfSize(12));
    // Each getter is paired with the point size and boldness its font must have. The header font
    // is fixed at 14 points; the others use the system size for their control size.
    const struct {
        const char* name;
        Getter font;
        double size;
        bool bold;
    } cases[] = {
        { "mini", miniSystemFont, Font::systemFontSizeForControlSize(ControlSize::mini), false },
        { "mini bold", miniBoldSystemFont, Font::systemFontSizeForControlSize(ControlSize::mini), true },
        { "small", smallSystemFont, Font::systemFontSizeForControlSize(ControlSize::small), false },
        { "small bold", smallBoldSystemFont, Font::systemFontSizeForControlSize(ControlSize::small), true },
        { "regular", regularSystemFont, Font::systemFontSizeForControlSize(ControlSize::regular), false },
        { "regular bold", regularBoldSystemFont, Font::systemFontSizeForControlSize(ControlSize::regular), true },
        { "large", largeSystemFont, Font::systemFontSizeForControlSize(ControlSize::large), false },
        { "large bold", largeBoldSystemFont, Font::systemFontSizeForControlSize(ControlSize::large), true },
        { "header", headerSystemFont, 14, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first use is on another thread; the main thread must get that same object afterwards.
        std::shared_ptr<Font> fromThread;
        // Joining before reading fromThread makes the write on the other thread visible here.
        std::thread other([&] { fromThread = c.font(); });
        other.join();
        ASSERT_TRUE(fromThread);
        const std::shared_ptr<Font> kept = c.font();
        // Later calls on the main thread must return the object that the other thread created.
        EXPECT_EQ(kept.get(), fromThread.get());
        EXPECT_EQ(c.font().get(), kept.get());
        EXPECT_EQ(kept->pointSize(), c.size);
        EXPECT_EQ(kept->isBold(), c.bold);
    }
}

TEST(FontExtensions, MeasuringTruncatesOnlyTheWidthHelper)
{
    // The width of empty text is 0.
    const auto& font = *regularSystemFont();
    EXPECT_EQ(widthFor(font, ""), 0);
    const auto size = sizeFor(font, "Measure me");
    // widthFor is the truncated width that sizeFor reports.
    EXPECT_EQ(widthFor(font, "Measure me"), std::trunc(size.width));
    // This guards that the sample's width has a fraction, so the truncation above is really
    // exercised.
    EXPECT_NE(size.width, std::trunc(size.width));
    // fontHeight is likewise the truncated height of the font's bounding rectangle.
    EXPECT_EQ(fontHeight(font), std::trunc(font.boundingRectForFont().height()));
}

TEST(FontExtensions, CreateFromAFileThatIsNotAFontLogsOnce)
{
    const platform::test::TestFolder folder; // its own: copies of this binary may run at once
    const auto path = folder.path() / "muv-not-a-font.txt";
    std::ofstream(path) << "plain text";
    platform::test::LogCapture capture;
    // A file that is not a font gives a null font.
    EXPECT_EQ(createFont(path, 12), nullptr);
    int entries = 0;
    // Counts the captured messages that contain the failure text; exactly one is expected.
    for (const auto& message : capture.messages())
        entries += message.find("Couldn't create font") != std::string::npos;
    EXPECT_EQ(entries, 1);
    std::filesystem::remove(path);
    // A real font file on disk loads successfully.
    EXPECT_TRUE(createFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 12));
}
