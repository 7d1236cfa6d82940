/*
 * Checks the MUVColor palette: colours that follow the current skin, fixed colours with exact
 * components and one stored instance each, colours fixed by their first read, gradients, the
 * random colour set, IndexedColor's back-and-forth order, and MUVFont's current font. The current
 * skin, the random colour list and the current font are process-wide state. Each test that changes
 * one puts it back, through SkinScope, setRandomColors(kept) or setCurrent(kept), so the tests do
 * not depend on their order. Expected colours are built from literal components through s, grey,
 * cal and dev.
 */
#include "MUVUtils/Skin/MUVColor.hpp"
#include "MUVUtils/Skin/MUVFont.hpp"

#include "Platform/Testing/LogCapture.hpp"
#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace MUVUtils;
using platform::Color;
using platform::ColorSpace;

namespace {

// Expected colours are written out here from the palette's own numbers, not through its helpers.
Color s(float r, float g, float b, float a = 1)
{
    // Single-precision sRGB components with alpha defaulting to 1. The float parameters keep the
    // palette's values to the last bit.
    return Color::sRGB(r, g, b, a);
}
Color grey(float g, float a = 1)
{
    // An sRGB grey: all three components equal.
    return Color::sRGB(g, g, g, a);
}
Color cal(double r, double g, double b)
{
    // Calibrated and device RGB colours take doubles and are compared exactly against the palette.
    return Color::calibratedRGB(r, g, b);
}
Color dev(double r, double g, double b)
{
    return Color::deviceRGB(r, g, b);
}

// Puts the skin back for the other tests, whatever happens in this one.
struct SkinScope {
    // Sets the skin for one scope. The destructor always restores muv2, which is the skin the
    // palette shows at start.
    explicit SkinScope(MUVColor::MUVSkin skin) { MUVColor::set(skin); }
    ~SkinScope() { MUVColor::set(MUVColor::MUVSkin::muv2); }
};

const Color darkModeGray = dev(0.134, 0.143, 0.139);

} // namespace

TEST(MUVColor, SkinColoursFollowTheCurrentSkin)
{
    struct Case {
        const char* name;
        std::function<Color()> read;
        Color muv, muv2, muvtags;
    };
    const Color tagsGold = s(0.8584201f, 0.7404071f, 0.18115073f);
    const Color muv2Text = s(0.83137256f, 0.83137256f, 0.85882354f);
    // Each row names an accessor and its expected colour under muv, muv2 and muvtags. Several rows
    // share tagsGold, muv2Text or darkModeGray.
    const std::vector<Case> cases {
        { "primaryColor", MUVColor::primaryColor, s(0.9794534f, 0.68231505f, 0.3647665f),
            s(0.9794534f, 0.68231505f, 0.3647665f), s(0.92440027f, 0.8081235f, 0.28311402f) },
        { "backgroundMediumColor", MUVColor::backgroundMediumColor, darkModeGray, grey(0.12549019f), darkModeGray },
        { "backgroundLightColor", MUVColor::backgroundLightColor, darkModeGray, grey(0.16078432f), darkModeGray },
        { "backgroundDarkColor", MUVColor::backgroundDarkColor, darkModeGray, grey(0.08627451f), grey(0.08627451f) },
        { "buttonColor", MUVColor::buttonColor, cal(0.36, 0.35, 0.35), grey(0.2509804f), cal(0.36, 0.35, 0.35) },
        { "highlightColor", MUVColor::highlightColor, cal(1, 0.566, 0), s(1, 0.8235294f, 0.5058824f), tagsGold },
        { "buttonHighlightColor", MUVColor::buttonHighlightColor, s(0.6117647f, 0.41568628f, 0.15686275f),
            s(0.5916203f, 0.49850833f, 0.34958297f), tagsGold },
        { "buttonDarkHighlightColor", MUVColor::buttonDarkHighlightColor, s(0.6117647f, 0.41568628f, 0.15686275f),
            s(0.33333334f, 0.2901961f, 0.21176471f), QRVKUtils::darker(tagsGold, 0.6) },
        { "magicMarker", MUVColor::magicMarker, s(1, 0.8331327f, 0.53160495f), s(1, 0.8235294f, 0.5058824f), tagsGold },
        { "secondaryColor", MUVColor::secondaryColor, s(1, 0.8331327f, 0.53160495f), s(1, 0.8235294f, 0.5058824f),
            tagsGold },
        { "textHighlightColor", MUVColor::textHighlightColor, s(1, 0.8331327f, 0.53160495f),
            s(1, 0.8235294f, 0.5058824f), tagsGold },
        { "textColor", MUVColor::textColor, cal(1, 1, 1), muv2Text, muv2Text },
        { "gridMarginBackgroundColor", MUVColor::gridMarginBackgroundColor, cal(0.263, 0.242, 0.242), grey(0.12549019f),
            darkModeGray },
        { "gridBackgroundColor", MUVColor::gridBackgroundColor, cal(0.218, 0.178, 0.178), grey(0.16078432f),
            darkModeGray },
    };
    // Without any set(skin:) the palette shows muv2.
    for (const auto& c : cases)
        EXPECT_EQ(c.read(), c.muv2) << c.name << " at start";
    // Each pair couples a skin with a pointer to the matching column of Case, and c.*column picks
    // that skin's expected colour.
    for (auto [skin, column] :
        { std::pair { MUVColor::MUVSkin::muv, &Case::muv }, std::pair { MUVColor::MUVSkin::muv2, &Case::muv2 },
            std::pair { MUVColor::MUVSkin::muvtags, &Case::muvtags } }) {
        // A new scope each pass, so the skin returns to muv2 after every skin, muv2 included.
        SkinScope scope(skin);
        for (const auto& c : cases)
            EXPECT_EQ(c.read(), c.*column) << c.name << " with skin " << static_cast<int>(skin);
    }
}

TEST(MUVColor, ConstantColoursKeepTheirExactComponents)
{
    struct Case {
        const char* name;
        const Color& (*read)();
        Color expected;
    };
    const std::vector<Case> cases {
        { "secondaryLabelColor", MUVColor::secondaryLabelColor, s(0.6666667f, 0.6666667f, 0.69803923f) },
        { "black", MUVColor::black, cal(0, 0, 0) },
        { "white", MUVColor::white, cal(1, 1, 1) },
        { "yellow", MUVColor::yellow, cal(0.877, 0.795, 0.06) },
        { "lemon", MUVColor::lemon, cal(1, 0.947, 0.104) },
        { "goldenrod", MUVColor::goldenrod, cal(1, 0.847, 0) },
        { "orange", MUVColor::orange, cal(1, 0.566, 0) },
        { "gold", MUVColor::gold, cal(0.962, 0.772, 0.277) },
        { "orangeBrown", MUVColor::orangeBrown, cal(0.782, 0.457, 0) },
        { "peach", MUVColor::peach, cal(0.996, 0.791, 0.572) },
        { "brown", MUVColor::brown, cal(0.611, 0.457, 0.223) },
        { "brownGray", MUVColor::brownGray, dev(0.676, 0.664, 0.618) },
        { "fcpYellow", MUVColor::fcpYellow, s(1, 0.8001159f, 0.0063386275f) },
        { "red", MUVColor::red, cal(0.79, 0.128, 0.06) },
        { "darkRed", MUVColor::darkRed, cal(0.79, 0.128, 0.06) },
        { "darkestRed", MUVColor::darkestRed, cal(0.311, 0.083, 0.083) },
        { "bloodRed", MUVColor::bloodRed, cal(0.503, 0.087, 0.087) },
        { "skinRed", MUVColor::skinRed, dev(0.935, 0.614, 0.473) },
        { "pink", MUVColor::pink, cal(0.889, 0.59, 0.722) },
        { "hotPink", MUVColor::hotPink, cal(1, 0.051, 0.611) },
        { "adobeRed", MUVColor::adobeRed, s(0.9230234f, 0.066561185f, 0) },
        { "green", MUVColor::green, cal(0.594, 0.79, 0.06) },
        { "darkGreen", MUVColor::darkGreen, cal(0.381, 0.554, 0.001) },
        { "seaGreen", MUVColor::seaGreen, cal(0.431, 0.701, 0.407) },
        { "everGreen", MUVColor::everGreen, cal(0.352, 0.406, 0.231) },
        { "armyGreen", MUVColor::armyGreen, cal(0.555, 0.582, 0.34) },
        { "vornGreen", MUVColor::vornGreen, cal(0.656, 0.739, 0) },
        { "purple", MUVColor::purple, cal(0.764, 0.774, 1) },
        { "maroon", MUVColor::maroon, cal(0.79, 0.372, 0.191) },
        { "lightMaroon", MUVColor::lightMaroon, dev(0.876, 0.535, 0.388) },
        { "lavender", MUVColor::lavender, cal(0.66, 0.599, 0.67) },
        { "blue", MUVColor::blue, cal(0, 0.663, 1) },
        { "lightBlue", MUVColor::lightBlue, cal(0.696, 0.851, 0.97) },
        { "lighterBlue", MUVColor::lighterBlue, cal(0.872, 0.93, 0.977) },
        { "blueGray", MUVColor::blueGray, cal(0.456, 0.613, 0.691) },
        { "bluePurple", MUVColor::bluePurple, cal(0.32, 0.383, 0.8) },
        { "skyBlue", MUVColor::skyBlue, cal(0.465, 0.762, 0.931) },
        { "lightestBlue", MUVColor::lightestBlue, cal(0.914, 0.946, 0.961) },
        { "aqua", MUVColor::aqua, cal(0.406, 0.759, 0.796) },
        { "steelBlue", MUVColor::steelBlue, cal(0.618, 0.748, 0.762) },
        { "grayBlue", MUVColor::grayBlue, cal(0.678, 0.746, 0.753) },
        { "gray", MUVColor::gray, cal(0.674, 0.659, 0.659) },
        { "darkGray", MUVColor::darkGray, cal(0.36, 0.35, 0.35) },
        { "darkerGray", MUVColor::darkerGray, cal(0.23, 0.22, 0.22) },
        { "darkModeGray", MUVColor::darkModeGray, dev(0.134, 0.143, 0.139) },
        { "darkModeMojaveGray", MUVColor::darkModeMojaveGray, dev(0.153, 0.143, 0.143) },
        { "darkestGray", MUVColor::darkestGray, cal(0.12, 0.1, 0.1) },
        { "leadGray", MUVColor::leadGray, cal(0.13, 0.13, 0.13) },
        { "trackButtonGray", MUVColor::trackButtonGray, s(0.796483f, 0.7717085f, 0.72456735f) },
        { "lighterGray", MUVColor::lighterGray, cal(0.77, 0.77, 0.77) },
        { "lightestGray", MUVColor::lightestGray, cal(0.9, 0.9, 0.9) },
        { "redGray", MUVColor::redGray, cal(0.4, 0.357, 0.357) },
        { "purpleGray", MUVColor::purpleGray, cal(0.658, 0.506, 0.503) },
        { "lightRedGray", MUVColor::lightRedGray, cal(0.7, 0.657, 0.657) },
        { "purpleGray2", MUVColor::purpleGray2, cal(0.583, 0.591, 0.687) },
        { "defaultGray", MUVColor::defaultGray, s(0.796483f, 0.7717085f, 0.72456735f) },
        { "menuIconGray", MUVColor::menuIconGray, grey(0.83137256f) },
        { "timelineBackground", MUVColor::timelineBackground, grey(0.08627451f) },
        { "mute", MUVColor::mute, s(0.2057352f, 0.47667116f, 0.72555417f) },
        { "solo", MUVColor::solo, s(0.77561337f, 0.63383555f, 0.41307688f) },
        { "soloMute", MUVColor::soloMute, s(0.5916203f, 0.49850833f, 0.34958297f) },
        { "locked", MUVColor::locked, grey(0.5019608f) },
        { "audioTrackBackground", MUVColor::audioTrackBackground, grey(0.2901961f) },
        { "stacks", MUVColor::stacks, s(0.618f, 0.748f, 0.762f) },
        { "freeze1", MUVColor::freeze1, s(0.618f, 0.748f, 0.762f) },
        { "freeze2", MUVColor::freeze2, s(0.7550642f, 0.875365f, 0.91328084f) },
        { "record", MUVColor::record, s(0.99607843f, 0.45490196f, 0.19215687f) },
        { "sync", MUVColor::sync, cal(0.302, 0.533, 0.773) },
        { "video", MUVColor::video, s(0.8062096f, 0.44765094f, 0.22339265f) },
        { "autoSyncMarkerColor", MUVColor::autoSyncMarkerColor, s(1, 0.8235294f, 0.5058824f) },
        { "misc", MUVColor::misc, s(0.32f, 0.53f, 0.8f) },
    };
    for (const auto& c : cases) {
        // Kept as a reference so the next check can compare addresses.
        const Color& first = c.read();
        EXPECT_EQ(first, c.expected) << c.name << ": " << first;
        // A second call must return the same object, which shows the colour is stored once and not
        // rebuilt on each call.
        EXPECT_EQ(&c.read(), &first) << c.name << " is made once";
    }
    // These pairs share one stored object: defaultGray and trackButtonGray, stacks and freeze1,
    // gridColor and redGray.
    EXPECT_EQ(&MUVColor::defaultGray(), &MUVColor::trackButtonGray());
    EXPECT_EQ(&MUVColor::stacks(), &MUVColor::freeze1());
    EXPECT_EQ(&MUVColor::gridColor(), &MUVColor::redGray());
    // darkRed and red are compared only by value, not by address.
    EXPECT_EQ(MUVColor::darkRed(), MUVColor::red());
    // The single-precision sRGB values are kept to the last bit, not rounded to the printed digits.
    EXPECT_EQ(MUVColor::fcpYellow().greenComponent(), static_cast<double>(0.8001159f));
    // 0.8001159f widened to double is not the double 0.8001159, so the two checks together show
    // the float value is kept exactly.
    EXPECT_NE(MUVColor::fcpYellow().greenComponent(), 0.8001159);
}

TEST(MUVColor, ConstantsMadeFromTheSkinKeepTheSkinOfTheirFirstRead)
{
    // Read under muv2, before the skin changes, to fix these colours on their first read.
    const Color soloMute = MUVColor::soloMute();
    const Color marker = MUVColor::autoSyncMarkerColor();
    const auto gradient = MUVColor::buttonDarkHighlightGradientColors();
    SkinScope scope(MUVColor::MUVSkin::muvtags);
    EXPECT_EQ(MUVColor::backgroundDarkColor(), grey(0.08627451f));
    EXPECT_EQ(MUVColor::soloMute(), soloMute);
    EXPECT_EQ(MUVColor::autoSyncMarkerColor(), marker);
    EXPECT_EQ(MUVColor::buttonDarkHighlightGradientColors(), gradient);
    // Under muvtags, buttonHighlightColor is tagsGold, while soloMute still holds muv2's
    // buttonHighlightColor value. This shows the skin did change and the cached constant did not
    // follow it.
    EXPECT_NE(MUVColor::buttonHighlightColor(), soloMute);
}

TEST(MUVColor, SkinAndComputedColoursThatIgnoreIt)
{
    // buttonDarkColor is read from a skin value directly, so it does not depend on the current
    // skin.
    EXPECT_EQ(MUVColor::MUVSkin(MUVColor::MUVSkin::muvtags).buttonDarkColor(), grey(0.1254902f));
    // White at alpha 0.06.
    EXPECT_EQ(MUVColor::componentBackgroundColor(), cal(1, 1, 1).withAlphaComponent(0.06));
    EXPECT_EQ(MUVColor::backgroundGrayPop(), grey(0.2901961f, 0.64f));
    EXPECT_EQ(MUVColor::buttonAlphaWhiteColor(), s(0.83137256f, 0.83137256f, 0.85490197f, 0.16f));
    EXPECT_EQ(MUVColor::buttonHighlightGradientColors(),
        (std::vector { s(0.97716826f, 0.80116504f, 0.49906278f), s(0.5916203f, 0.49850833f, 0.3495829f) }));
    EXPECT_EQ(MUVColor::buttonDarkestGradientColors(), (std::vector { grey(0.12549019f), grey(0.0980392f) }));
    EXPECT_EQ(MUVColor::buttonDarkAlphaGradientColors(), (std::vector { grey(0.08627451f), grey(0.08627451f, 0.5f) }));
    const Color dark = s(0.33333334f, 0.2901961f, 0.21176471f);
    // The pair is muv2's buttonDarkHighlightColor lightened by 0.1, followed by that colour
    // itself.
    EXPECT_EQ(MUVColor::buttonDarkHighlightGradientColors(), (std::vector { QRVKUtils::lighter(dark, 0.1), dark }));
}

TEST(MUVColor, RandomColoursAreNineSaturationsOfTwelveBases)
{
    const auto& colors = MUVColor::randomColors();
    // 108 colours: twelve bases times nine saturations each.
    ASSERT_EQ(colors.size(), 108u);
    const Color base = Color::calibratedRGB(0.242, 0.605, 0.812);
    for (int i = 0; i < 9; ++i) {
        // Saturation falls from 1.0 to 0.2 in steps of 0.1 (i = 8 gives 0.2), while hue and
        // brightness stay those of the first base.
        EXPECT_NEAR(colors[i].saturationComponent(), 1.0 - 0.1 * i, 1e-9) << i;
        EXPECT_NEAR(colors[i].hueComponent(), base.hueComponent(), 1e-9) << i;
        EXPECT_NEAR(colors[i].brightnessComponent(), base.brightnessComponent(), 1e-9) << i;
    }
    // Index 9 starts the second base, so the first nine colours all come from one base.
    EXPECT_NEAR(colors[9].hueComponent(), Color::calibratedRGB(0.32, 0.53, 0.8).hueComponent(), 1e-9);

    // No bases gives nothing, and a range whose minimum exceeds its maximum gives nothing. Equal
    // bounds give exactly one colour.
    EXPECT_TRUE(MUVColor::saturatedSet(std::vector<Color> {}, { 0.2, 1.0 }).empty());
    EXPECT_TRUE(MUVColor::saturatedSet(base, { 0.8, 0.2 }).empty());
    EXPECT_EQ(MUVColor::saturatedSet(base, { 0.5, 0.5 }).size(), 1u);

    const Color picked = MUVColor::random();
    // random picks from the current list.
    EXPECT_NE(std::find(colors.begin(), colors.end(), picked), colors.end());
    const auto kept = colors;
    // With an empty list, random still returns a colour, and that colour is not one of the kept
    // list's.
    MUVColor::setRandomColors({});
    const Color pastel = MUVColor::random();
    EXPECT_EQ(std::find(kept.begin(), kept.end(), pastel), kept.end());
    // Restores the list for the other tests.
    MUVColor::setRandomColors(kept);
}

TEST(IndexedColor, HandsOutColoursBackAndForthStartingAtTheSecond)
{
    const Color a = grey(0.1f), b = grey(0.2f), c = grey(0.3f);
    IndexedColor three({ a, b, c });
    // colors() runs forward and then back without repeating the ends: three colours give a, b, c,
    // b, a, which is 2 × 3 − 1 = 5 entries.
    EXPECT_EQ(three.colors(), (std::vector { a, b, c, b, a }));
    std::vector<Color> handed;
    for (int i = 0; i < 7; ++i)
        handed.push_back(three.next());
    // Steps go to indices 1, 2, 3, 4, then wrap to 0, 1, 2, giving b, c, b, a, a, b, c. The first
    // colour handed out is the second entry.
    EXPECT_EQ(handed, (std::vector { b, c, b, a, a, b, c }));
    // After seven steps from index 0, the index wraps to 7 mod 5 = 2, the position of the last
    // colour handed out.
    EXPECT_EQ(three.index(), 2);

    IndexedColor one({ a });
    // One colour gives a one-entry list, so every call returns it.
    EXPECT_EQ(one.next(), a);
    EXPECT_EQ(one.next(), a);

    platform::test::LogCapture capture;
    IndexedColor none({});
    // With no colours, next falls back to misc and logs that the colours were not set.
    EXPECT_EQ(none.next(), MUVColor::misc());
    EXPECT_TRUE(capture.contains("colors haven't been set"));
}

TEST(IndexedColor, DynamicColorsComeFromTheRandomColours)
{
    const auto& dynamic = MUVColor::dynamicColors();
    ASSERT_TRUE(dynamic);
    // Built from the random colours with the same back-and-forth order, so 108 colours give 2 ×
    // 108 − 1 = 215 entries.
    EXPECT_EQ(dynamic->colors().size(), 2 * MUVColor::randomColors().size() - 1);
    EXPECT_EQ(dynamic->colors().front(), MUVColor::randomColors().front());
}

TEST(MUVFont, CurrentStartsAsTheSmallSystemFontAndCanBeReplaced)
{
    // The current font starts as the small system font.
    EXPECT_EQ(MUVFont::current(), QRVKUtils::smallSystemFont());
    const auto kept = MUVFont::current();
    MUVFont::setCurrent(QRVKUtils::headerSystemFont());
    EXPECT_EQ(MUVFont::current(), QRVKUtils::headerSystemFont());
    // Restores the font for the other tests.
    MUVFont::setCurrent(kept);
    // The mini and header sizes give different fonts.
    EXPECT_NE(MUVFont(MUVFont::mini), MUVFont(MUVFont::header));
}
