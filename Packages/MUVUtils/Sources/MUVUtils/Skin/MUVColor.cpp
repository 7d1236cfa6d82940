/*
 * Supplies the app's palette. Colours that depend on the skin are computed on each call from an
 * atomic skin value. Fixed colours are built once on first use and returned by reference. A few
 * lists can be replaced at run time. The random list spreads base hues over a range of saturations
 * and also seeds the shared IndexedColor behind dynamicColors(). set() changes only the skin
 * value, so values cached in statics (soloMute, autoSyncMarkerColor, the dark highlight gradient)
 * keep the skin they were first built under.
 */
#include "MUVUtils/Skin/MUVColor.hpp"

#include "QRVKUtils/Extensions/AppKit/ColorExtensions.hpp"

#include <atomic>
#include <mutex>
#include <random>

namespace MUVUtils {

using platform::Color;

namespace {

    // The palette's values were picked as single-precision numbers; keeping that precision keeps
    // every component exactly as picked.
    Color srgb(float red, float green, float blue, float alpha = 1)
    {
        return Color::sRGB(red, green, blue, alpha);
    }

    Color srgbGrey(float grey, float alpha = 1)
    {
        // Equal components give a neutral grey; for example, srgbGrey(0.5f, 0.64f) is half-bright
        // grey at 64% opacity.
        return srgb(grey, grey, grey, alpha);
    }

    Color calibrated(double red, double green, double blue)
    {
        // This uses the calibrated RGB space rather than sRGB, so the same numbers here and in
        // srgb() need not show the same colour.
        return Color::calibratedRGB(red, green, blue);
    }

    // Colours made with the space-less constructor, which gives a device colour.
    Color plain(double red, double green, double blue)
    {
        return Color::deviceRGB(red, green, blue);
    }

    // The skin is read far more often than written; an atomic keeps a change from another thread
    // from being a data race without a lock.
    std::atomic<MUVColor::MUVSkin::Value> s_skin { MUVColor::MUVSkin::muv2 };

    MUVColor::MUVSkin::Value skin()
    {
        // Relaxed ordering is enough because only this one value is read, and no other memory is
        // published with it.
        return s_skin.load(std::memory_order_relaxed);
    }

    std::vector<Color>& darkAlphaGradient()
    {
        // This is a function-local static built on first call, and it is returned by reference so
        // the setter replaces the very list that later reads see.
        static std::vector<Color> colors { srgbGrey(0.08627451f), srgbGrey(0.08627451f, 0.5f) };
        return colors;
    }

    std::vector<Color>& darkHighlightGradient()
    {
        // Computed once from buttonDarkHighlightColor() under the skin active at the first call.
        // Under muv2, for example, it holds that colour lightened by 0.1 and then the colour
        // itself, and a later set() leaves it unchanged.
        static std::vector<Color> colors = [] {
            const Color base = MUVColor::buttonDarkHighlightColor();
            return std::vector<Color> { QRVKUtils::lighter(base, 0.1), base };
        }();
        return colors;
    }

    std::vector<Color>& randomColorList()
    {
        static std::vector<Color> colors = [] {
            // Twelve base colours; saturatedSet keeps only their hue and brightness.
            const std::vector<Color> bases {
                Color::sRGB(0.242, 0.605, 0.812),
                Color::sRGB(0.32, 0.53, 0.8),
                Color::sRGB(0.32, 0.557, 0.8),
                Color::sRGB(0.32, 0.679, 0.8),
                Color::sRGB(0.32, 0.725, 0.8),
                Color::sRGB(0.32, 0.8, 0.777),
                Color::sRGB(0.709, 0.391, 0.444),
                Color::sRGB(0.8, 0.579, 0.32),
                Color::sRGB(0.961, 0.565, 0.565),
                Color::sRGB(0.762, 0.8, 0.32),
                Color::sRGB(0.8, 0.701, 0.32),
                Color::sRGB(0.8, 0.754, 0.32),
            };
            // Each base expands to saturations 1.0 down to 0.2 in steps of 0.1, which is nine
            // colours, so the list holds 108.
            return MUVColor::saturatedSet(bases, { 0.2, 1.0 });
        }();
        return colors;
    }

    std::shared_ptr<IndexedColor>& dynamicColorSource()
    {
        // Built from the random list as it stands at the first call. Mirrored by IndexedColor, it
        // cycles over 215 entries (108 plus 107), and a later setRandomColors() does not rebuild
        // it.
        static std::shared_ptr<IndexedColor> colors = std::make_shared<IndexedColor>(randomColorList());
        return colors;
    }

} // namespace

// Each use defines a MUVColor accessor that builds its colour on the first call and then returns a
// reference to that one object.
#define MUV_CONSTANT_COLOR(name, make)                                                                                 \
    const Color& MUVColor::name()                                                                                      \
    {                                                                                                                  \
        static const Color color = make;                                                                               \
        return color;                                                                                                  \
    }

Color MUVColor::MUVSkin::buttonDarkColor() const
{
    // Forwards to the fixed colour, so the skin value this is called on makes no difference.
    return MUVColor::buttonDarkColor();
}

void MUVColor::set(MUVSkin newSkin)
{
    // Only the stored value changes. Nothing is redrawn, and colours already handed out or cached
    // keep their old values.
    s_skin.store(newSkin.value(), std::memory_order_relaxed);
}

Color MUVColor::primaryColor()
{
    // muvtags has its own yellow, while muv and muv2 share the orange below.
    if (skin() == MUVSkin::muvtags)
        return srgb(0.92440027f, 0.8081235f, 0.28311402f);
    return srgb(0.9794534f, 0.68231505f, 0.3647665f);
}

Color MUVColor::backgroundMediumColor()
{
    // Only muv2 has its own grey; muv and muvtags both fall back to darkModeGray().
    return skin() == MUVSkin::muv2 ? srgbGrey(0.12549019f) : darkModeGray();
}

Color MUVColor::backgroundLightColor()
{
    // This follows the same split as backgroundMediumColor, with a lighter muv2 grey.
    return skin() == MUVSkin::muv2 ? srgbGrey(0.16078432f) : darkModeGray();
}

Color MUVColor::backgroundDarkColor()
{
    // Here muv is the odd one out, and muv2 and muvtags share the near-black grey.
    return skin() == MUVSkin::muv ? darkModeGray() : srgbGrey(0.08627451f);
}

Color MUVColor::buttonColor()
{
    // muv2 gets its own grey; the other skins use the cached darkGray().
    return skin() == MUVSkin::muv2 ? srgbGrey(0.2509804f) : darkGray();
}

Color MUVColor::highlightColor()
{
    // In each switch like this, muvtags breaks out to the return after it. Any skin value without
    // a case also reaches that return and gets the muvtags colour.
    switch (skin()) {
    case MUVSkin::muv:
        return orange();
    case MUVSkin::muv2:
        return srgb(1, 0.8235294f, 0.5058824f);
    case MUVSkin::muvtags:
        break;
    }
    // This is the muvtags yellow, also used by buttonHighlightColor and magicMarker.
    return srgb(0.8584201f, 0.7404071f, 0.18115073f);
}

Color MUVColor::buttonHighlightColor()
{
    switch (skin()) {
    case MUVSkin::muv:
        // muv uses this same brown for both the normal and the dark button highlight.
        return srgb(0.6117647f, 0.41568628f, 0.15686275f);
    case MUVSkin::muv2:
        return srgb(0.5916203f, 0.49850833f, 0.34958297f);
    case MUVSkin::muvtags:
        break;
    }
    return srgb(0.8584201f, 0.7404071f, 0.18115073f);
}

Color MUVColor::buttonDarkHighlightColor()
{
    switch (skin()) {
    case MUVSkin::muv:
        return srgb(0.6117647f, 0.41568628f, 0.15686275f);
    case MUVSkin::muv2:
        return srgb(0.33333334f, 0.2901961f, 0.21176471f);
    case MUVSkin::muvtags:
        break;
    }
    // muvtags derives its dark highlight from the shared yellow, darkened by 0.6, instead of from
    // a stored value.
    return QRVKUtils::darker(srgb(0.8584201f, 0.7404071f, 0.18115073f), 0.6);
}

Color MUVColor::magicMarker()
{
    switch (skin()) {
    case MUVSkin::muv:
        return srgb(1, 0.8331327f, 0.53160495f);
    case MUVSkin::muv2:
        // This is the same colour as muv2's highlightColor, whereas muv's marker differs slightly
        // from its own highlight.
        return srgb(1, 0.8235294f, 0.5058824f);
    case MUVSkin::muvtags:
        break;
    }
    return srgb(0.8584201f, 0.7404071f, 0.18115073f);
}

Color MUVColor::textColor()
{
    // muv uses the cached calibrated white; the other two skins use a light blue-grey.
    return skin() == MUVSkin::muv ? white() : srgb(0.83137256f, 0.83137256f, 0.85882354f);
}

Color MUVColor::gridMarginBackgroundColor()
{
    switch (skin()) {
    case MUVSkin::muv:
        // Only muv uses calibrated reddish greys for the grid. muv2 reuses its
        // backgroundMediumColor grey, and muvtags uses darkModeGray().
        return calibrated(0.263, 0.242, 0.242);
    case MUVSkin::muv2:
        return srgbGrey(0.12549019f);
    case MUVSkin::muvtags:
        break;
    }
    return darkModeGray();
}

Color MUVColor::gridBackgroundColor()
{
    switch (skin()) {
    case MUVSkin::muv:
        // This follows the same split, with muv2 matching its backgroundLightColor grey.
        return calibrated(0.218, 0.178, 0.178);
    case MUVSkin::muv2:
        return srgbGrey(0.16078432f);
    case MUVSkin::muvtags:
        break;
    }
    return darkModeGray();
}

Color MUVColor::buttonDarkColor()
{
    // From here to unselectedGridColor, the colours ignore the skin and are rebuilt by value on
    // each call.
    return srgbGrey(0.1254902f);
}
Color MUVColor::backgroundGrayPop()
{
    return srgbGrey(0.2901961f, 0.64f);
}
Color MUVColor::componentBackgroundColor()
{
    // This is the cached calibrated white at 6% opacity.
    return white().withAlphaComponent(0.06);
}
Color MUVColor::componentDarkBackgroundColor()
{
    return srgbGrey(0.18431374f);
}
Color MUVColor::componentDarkestBackgroundColor()
{
    return srgbGrey(0.08627451f);
}
Color MUVColor::buttonAlphaDarkColor()
{
    // It holds the same value as the second default entry of the dark alpha gradient, but it stays
    // fixed when that gradient is replaced.
    return srgbGrey(0.08627451f, 0.5f);
}
Color MUVColor::buttonAlphaWhiteColor()
{
    return srgb(0.83137256f, 0.83137256f, 0.85490197f, 0.16f);
}
Color MUVColor::textLightColor()
{
    return srgb(0.96862745f, 0.96862745f, 0.98039216f);
}
Color MUVColor::textDarkColor()
{
    return srgbGrey(0.11294397f);
}
Color MUVColor::sliderKnobColor()
{
    return srgb(0.9750779f, 0.9750778f, 0.9750779f);
}
Color MUVColor::volumeSliderColor()
{
    return srgb(0.6170553f, 0.95784706f, 0.17647406f);
}
Color MUVColor::unselectedGridColor()
{
    return srgb(0.37055522f, 0.3705647f, 0.37055957f);
}
const Color& MUVColor::gridColor()
{
    // Returns the cached redGray object itself, not a copy.
    return redGray();
}

MUV_CONSTANT_COLOR(secondaryLabelColor, srgb(0.6666667f, 0.6666667f, 0.69803923f))
MUV_CONSTANT_COLOR(black, calibrated(0, 0, 0))
MUV_CONSTANT_COLOR(white, calibrated(1, 1, 1))
MUV_CONSTANT_COLOR(yellow, calibrated(0.877, 0.795, 0.06))
MUV_CONSTANT_COLOR(lemon, calibrated(1, 0.947, 0.104))
MUV_CONSTANT_COLOR(goldenrod, calibrated(1, 0.847, 0))
MUV_CONSTANT_COLOR(orange, calibrated(1, 0.566, 0))
MUV_CONSTANT_COLOR(gold, calibrated(0.962, 0.772, 0.277))
MUV_CONSTANT_COLOR(orangeBrown, calibrated(0.782, 0.457, 0))
MUV_CONSTANT_COLOR(peach, calibrated(0.996, 0.791, 0.572))
MUV_CONSTANT_COLOR(brown, calibrated(0.611, 0.457, 0.223))
MUV_CONSTANT_COLOR(brownGray, plain(0.676, 0.664, 0.618))
MUV_CONSTANT_COLOR(fcpYellow, srgb(1, 0.8001159f, 0.0063386275f))
MUV_CONSTANT_COLOR(red, calibrated(0.79, 0.128, 0.06))
MUV_CONSTANT_COLOR(darkRed, calibrated(0.79, 0.128, 0.06))
MUV_CONSTANT_COLOR(darkestRed, calibrated(0.311, 0.083, 0.083))
MUV_CONSTANT_COLOR(bloodRed, calibrated(0.503, 0.087, 0.087))
MUV_CONSTANT_COLOR(skinRed, plain(0.935, 0.614, 0.473))
MUV_CONSTANT_COLOR(pink, calibrated(0.889, 0.59, 0.722))
MUV_CONSTANT_COLOR(hotPink, calibrated(1, 0.051, 0.611))
MUV_CONSTANT_COLOR(adobeRed, srgb(0.9230234f, 0.066561185f, 0))
MUV_CONSTANT_COLOR(green, calibrated(0.594, 0.79, 0.06))
MUV_CONSTANT_COLOR(darkGreen, calibrated(0.381, 0.554, 0.001))
MUV_CONSTANT_COLOR(seaGreen, calibrated(0.431, 0.701, 0.407))
MUV_CONSTANT_COLOR(everGreen, calibrated(0.352, 0.406, 0.231))
MUV_CONSTANT_COLOR(armyGreen, calibrated(0.555, 0.582, 0.34))
MUV_CONSTANT_COLOR(vornGreen, calibrated(0.656, 0.739, 0))
MUV_CONSTANT_COLOR(purple, calibrated(0.764, 0.774, 1))
MUV_CONSTANT_COLOR(maroon, calibrated(0.79, 0.372, 0.191))
MUV_CONSTANT_COLOR(lightMaroon, plain(0.876, 0.535, 0.388))
MUV_CONSTANT_COLOR(lavender, calibrated(0.66, 0.599, 0.67))
MUV_CONSTANT_COLOR(blue, calibrated(0, 0.663, 1))
MUV_CONSTANT_COLOR(lightBlue, calibrated(0.696, 0.851, 0.97))
MUV_CONSTANT_COLOR(lighterBlue, calibrated(0.872, 0.93, 0.977))
MUV_CONSTANT_COLOR(blueGray, calibrated(0.456, 0.613, 0.691))
MUV_CONSTANT_COLOR(bluePurple, calibrated(0.32, 0.383, 0.8))
MUV_CONSTANT_COLOR(skyBlue, calibrated(0.465, 0.762, 0.931))
MUV_CONSTANT_COLOR(lightestBlue, calibrated(0.914, 0.946, 0.961))
MUV_CONSTANT_COLOR(aqua, calibrated(0.406, 0.759, 0.796))
MUV_CONSTANT_COLOR(steelBlue, calibrated(0.618, 0.748, 0.762))
MUV_CONSTANT_COLOR(grayBlue, calibrated(0.678, 0.746, 0.753))
MUV_CONSTANT_COLOR(gray, calibrated(0.674, 0.659, 0.659))
MUV_CONSTANT_COLOR(darkGray, calibrated(0.36, 0.35, 0.35))
MUV_CONSTANT_COLOR(darkerGray, calibrated(0.23, 0.22, 0.22))
MUV_CONSTANT_COLOR(darkModeGray, plain(0.134, 0.143, 0.139))
MUV_CONSTANT_COLOR(darkModeMojaveGray, plain(0.153, 0.143, 0.143))
MUV_CONSTANT_COLOR(darkestGray, calibrated(0.12, 0.1, 0.1))
MUV_CONSTANT_COLOR(leadGray, calibrated(0.13, 0.13, 0.13))
MUV_CONSTANT_COLOR(trackButtonGray, srgb(0.796483f, 0.7717085f, 0.72456735f))
MUV_CONSTANT_COLOR(lighterGray, calibrated(0.77, 0.77, 0.77))
MUV_CONSTANT_COLOR(lightestGray, calibrated(0.9, 0.9, 0.9))
MUV_CONSTANT_COLOR(redGray, calibrated(0.4, 0.357, 0.357))
MUV_CONSTANT_COLOR(purpleGray, calibrated(0.658, 0.506, 0.503))
MUV_CONSTANT_COLOR(lightRedGray, calibrated(0.7, 0.657, 0.657))
MUV_CONSTANT_COLOR(purpleGray2, calibrated(0.583, 0.591, 0.687))
const Color& MUVColor::defaultGray()
{
    // Returns the cached trackButtonGray object itself.
    return trackButtonGray();
}
MUV_CONSTANT_COLOR(menuIconGray, srgbGrey(0.83137256f))
MUV_CONSTANT_COLOR(timelineBackground, srgbGrey(0.08627451f))
MUV_CONSTANT_COLOR(mute, srgb(0.2057352f, 0.47667116f, 0.72555417f))
MUV_CONSTANT_COLOR(solo, srgb(0.77561337f, 0.63383555f, 0.41307688f))
MUV_CONSTANT_COLOR(soloMute, [] {
    // Copies the components of buttonHighlightColor(), as read at the first call, into a new sRGB
    // colour that then stays fixed across skin changes.
    const Color c = buttonHighlightColor();
    return Color::sRGB(c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent());
}())
MUV_CONSTANT_COLOR(locked, srgbGrey(0.5019608f))
MUV_CONSTANT_COLOR(audioTrackBackground, srgbGrey(0.2901961f))
const Color& MUVColor::stacks()
{
    // Returns the cached freeze1 object itself.
    return freeze1();
}
// These are steelBlue's numbers, but read as sRGB rather than calibrated.
MUV_CONSTANT_COLOR(freeze1, srgb(0.618f, 0.748f, 0.762f))
MUV_CONSTANT_COLOR(freeze2, srgb(0.7550642f, 0.875365f, 0.91328084f))
MUV_CONSTANT_COLOR(record, srgb(0.99607843f, 0.45490196f, 0.19215687f))
MUV_CONSTANT_COLOR(sync, calibrated(0.302, 0.533, 0.773))
MUV_CONSTANT_COLOR(video, srgb(0.8062096f, 0.44765094f, 0.22339265f))
MUV_CONSTANT_COLOR(autoSyncMarkerColor, [] {
    // Like soloMute, this captures magicMarker() under the skin active at the first call.
    const Color c = magicMarker();
    return Color::sRGB(c.redComponent(), c.greenComponent(), c.blueComponent(), c.alphaComponent());
}())
MUV_CONSTANT_COLOR(misc, srgb(0.32f, 0.53f, 0.8f))

#undef MUV_CONSTANT_COLOR

std::vector<Color> MUVColor::buttonHighlightGradientColors()
{
    // Two stops, light then dark, built in a fresh vector on each call, so callers may change it
    // freely.
    return { srgb(0.97716826f, 0.80116504f, 0.49906278f), srgb(0.5916203f, 0.49850833f, 0.3495829f) };
}

std::vector<Color> MUVColor::buttonDarkGradientColors()
{
    return { srgb(0.19469857f, 0.1798783f, 0.1540662f), srgb(0.15466937f, 0.14377703f, 0.12340868f) };
}

std::vector<Color> MUVColor::buttonDarkestGradientColors()
{
    return { srgbGrey(0.12549019f), srgbGrey(0.0980392f) };
}

// The settable values are plain globals, written and read on the main thread.
const std::vector<Color>& MUVColor::buttonDarkAlphaGradientColors()
{
    // The returned reference points into the static list, so a later setter call changes what a
    // held reference sees.
    return darkAlphaGradient();
}
void MUVColor::setButtonDarkAlphaGradientColors(std::vector<Color> colors)
{
    // Replaces the whole list in place, so the next read returns the new colours.
    darkAlphaGradient() = std::move(colors);
}
const std::vector<Color>& MUVColor::buttonDarkHighlightGradientColors()
{
    return darkHighlightGradient();
}
void MUVColor::setButtonDarkHighlightGradientColors(std::vector<Color> colors)
{
    // Replaces the list computed from the first-call skin; after this, it no longer comes from
    // buttonDarkHighlightColor().
    darkHighlightGradient() = std::move(colors);
}
const std::vector<Color>& MUVColor::randomColors()
{
    return randomColorList();
}
void MUVColor::setRandomColors(std::vector<Color> colors)
{
    // This does not rebuild dynamicColors(), which keeps the IndexedColor made from the earlier
    // list once that source exists.
    randomColorList() = std::move(colors);
}
const std::shared_ptr<IndexedColor>& MUVColor::dynamicColors()
{
    return dynamicColorSource();
}
void MUVColor::setDynamicColors(std::shared_ptr<IndexedColor> colors)
{
    // Holders of the old shared_ptr keep stepping through the old cycle.
    dynamicColorSource() = std::move(colors);
}

Color MUVColor::random()
{
    const auto& colors = randomColors();
    // With no colours a pastel is generated instead, so each call still returns a colour.
    if (colors.empty())
        return QRVKUtils::randomPastelColor();
    // One generator serves all callers and is seeded once from random_device; the mutex serialises
    // its use because the engine keeps internal state.
    static std::mutex mutex;
    static std::mt19937_64 generator { std::random_device {}() };
    // The bounds are inclusive, so with the default 108 colours an index runs from 0 to 107. The
    // empty case has already returned, so size() - 1 cannot wrap.
    std::uniform_int_distribution<std::size_t> index(0, colors.size() - 1);
    std::lock_guard lock(mutex);
    return colors[index(generator)];
}

std::vector<Color> MUVColor::saturatedSet(const std::vector<Color>& colors, ClosedRange range)
{
    std::vector<Color> result;
    // A reversed range gives an empty list; without this check, the do-while would still add one
    // colour per input.
    if (range.lowerBound > range.upperBound)
        return result;
    for (const Color& color : colors) {
        // The colour is rebuilt opaque in calibrated RGB so hue and brightness are read in that
        // space; the input alpha is dropped.
        const Color base = Color::calibratedRGB(color.redComponent(), color.greenComponent(), color.blueComponent(), 1);
        // Stepping by repeated addition, as the list was always made, keeps the last saturation
        // just above the lower bound (0.20000000000000015 for 1.0 down to 0.2) and so included.
        double saturation = range.upperBound;
        // The loop runs at least once, so a single-point range such as {0.5, 0.5} yields one
        // colour per input.
        do {
            // Only the saturation varies here; hue and brightness come from the base, and alpha is
            // set to 1.
            result.push_back(Color::calibratedHSB(base.hueComponent(), saturation, base.brightnessComponent(), 1));
            saturation += -0.1;
        } while (saturation >= range.lowerBound);
    }
    // The result is grouped by input colour in input order, and each group runs from most to least
    // saturated.
    return result;
}

std::vector<Color> MUVColor::saturatedSet(const Color& color, ClosedRange range)
{
    // The single colour is wrapped in a one-element list, so the range {0.2, 1.0} yields nine
    // colours.
    return saturatedSet(std::vector<Color> { color }, range);
}

} // namespace MUVUtils
