#pragma once

#include "MUVUtils/Skin/IndexedColor.hpp"

#include "Platform/Graphics/Color.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace MUVUtils {

// The product palette. Nothing is instantiated: every member is static.
// - Skin colours are made on every read from the skin current at that read.
// - Constant colours are made once on first read; the same object is returned afterwards.
// - The settable lists are made on first read and may be replaced for every later reader.
class MUVColor {
public:
    MUVColor() = delete;

    // Which variant of the accent and background colours the palette shows.
    class MUVSkin {
    public:
        enum Value { muv, muv2, muvtags };
        constexpr MUVSkin(Value value)
            : m_value(value)
        {
        }
        constexpr Value value() const { return m_value; }
        constexpr bool operator==(const MUVSkin&) const = default;
        // The same colour for every skin: MUVColor::buttonDarkColor().
        platform::Color buttonDarkColor() const;

    private:
        Value m_value;
    };

    struct ClosedRange {
        double lowerBound;
        double upperBound;
    };

    // Stores the skin the skin colours follow from their next read on. The palette starts with muv2.
    static void set(MUVSkin skin);

    // Skin colours.
    static platform::Color primaryColor();
    static platform::Color backgroundMediumColor();
    static platform::Color backgroundLightColor();
    static platform::Color backgroundDarkColor();
    static platform::Color buttonColor();
    static platform::Color highlightColor();
    static platform::Color buttonHighlightColor();
    static platform::Color buttonDarkHighlightColor();
    static platform::Color magicMarker();
    static platform::Color secondaryColor() { return magicMarker(); }
    static platform::Color textHighlightColor() { return magicMarker(); }
    static platform::Color textColor();
    static platform::Color gridMarginBackgroundColor();
    static platform::Color gridBackgroundColor();

    // Colours that do not follow the skin, new on every read.
    static platform::Color buttonDarkColor();
    static platform::Color backgroundGrayPop();
    static platform::Color componentBackgroundColor();
    static platform::Color componentDarkBackgroundColor();
    static platform::Color componentDarkestBackgroundColor();
    static platform::Color buttonAlphaDarkColor();
    static platform::Color buttonAlphaWhiteColor();
    static platform::Color textLightColor();
    static platform::Color textDarkColor();
    static platform::Color sliderKnobColor();
    static platform::Color volumeSliderColor();
    static platform::Color unselectedGridColor();
    // The constant redGray itself.
    static const platform::Color& gridColor();

    // Constant colours, made once.
    static const platform::Color& secondaryLabelColor();
    static const platform::Color& black();
    static const platform::Color& white();
    static const platform::Color& yellow();
    static const platform::Color& lemon();
    static const platform::Color& goldenrod();
    static const platform::Color& orange();
    static const platform::Color& gold();
    static const platform::Color& orangeBrown();
    static const platform::Color& peach();
    static const platform::Color& brown();
    static const platform::Color& brownGray();
    static const platform::Color& fcpYellow();
    static const platform::Color& red();
    static const platform::Color& darkRed();
    static const platform::Color& darkestRed();
    static const platform::Color& bloodRed();
    static const platform::Color& skinRed();
    static const platform::Color& pink();
    static const platform::Color& hotPink();
    static const platform::Color& adobeRed();
    static const platform::Color& green();
    static const platform::Color& darkGreen();
    static const platform::Color& seaGreen();
    static const platform::Color& everGreen();
    static const platform::Color& armyGreen();
    static const platform::Color& vornGreen();
    static const platform::Color& purple();
    static const platform::Color& maroon();
    static const platform::Color& lightMaroon();
    static const platform::Color& lavender();
    static const platform::Color& blue();
    static const platform::Color& lightBlue();
    static const platform::Color& lighterBlue();
    static const platform::Color& blueGray();
    static const platform::Color& bluePurple();
    static const platform::Color& skyBlue();
    static const platform::Color& lightestBlue();
    static const platform::Color& aqua();
    static const platform::Color& steelBlue();
    static const platform::Color& grayBlue();
    static const platform::Color& gray();
    static const platform::Color& darkGray();
    static const platform::Color& darkerGray();
    static const platform::Color& darkModeGray();
    static const platform::Color& darkModeMojaveGray();
    static const platform::Color& darkestGray();
    static const platform::Color& leadGray();
    static const platform::Color& trackButtonGray();
    static const platform::Color& lighterGray();
    static const platform::Color& lightestGray();
    static const platform::Color& redGray();
    static const platform::Color& purpleGray();
    static const platform::Color& lightRedGray();
    static const platform::Color& purpleGray2();
    // The trackButtonGray object itself.
    static const platform::Color& defaultGray();
    static const platform::Color& menuIconGray();
    static const platform::Color& timelineBackground();
    static const platform::Color& mute();
    static const platform::Color& solo();
    // buttonHighlightColor of the skin current at the first read.
    static const platform::Color& soloMute();
    static const platform::Color& locked();
    static const platform::Color& audioTrackBackground();
    // The freeze1 object itself.
    static const platform::Color& stacks();
    static const platform::Color& freeze1();
    static const platform::Color& freeze2();
    static const platform::Color& record();
    static const platform::Color& sync();
    static const platform::Color& video();
    // magicMarker of the skin current at the first read.
    static const platform::Color& autoSyncMarkerColor();
    static const platform::Color& misc();

    // Two-colour gradients of buttons, top first.
    static std::vector<platform::Color> buttonHighlightGradientColors();
    static std::vector<platform::Color> buttonDarkGradientColors();
    static std::vector<platform::Color> buttonDarkestGradientColors();
    static const std::vector<platform::Color>& buttonDarkAlphaGradientColors();
    static void setButtonDarkAlphaGradientColors(std::vector<platform::Color> colors);
    static const std::vector<platform::Color>& buttonDarkHighlightGradientColors();
    static void setButtonDarkHighlightGradientColors(std::vector<platform::Color> colors);

    // Nine saturations of twelve base colours (108 colours).
    static const std::vector<platform::Color>& randomColors();
    static void setRandomColors(std::vector<platform::Color> colors);
    // Hands out the randomColors current at its first read, one after another.
    static const std::shared_ptr<IndexedColor>& dynamicColors();
    static void setDynamicColors(std::shared_ptr<IndexedColor> colors);

    // A random element of randomColors, or a random pastel colour when that is empty.
    static platform::Color random();

    // For each colour, its hue and brightness at saturations from the range's upper bound down
    // by 0.1 while at least the lower bound.
    static std::vector<platform::Color> saturatedSet(const std::vector<platform::Color>& colors, ClosedRange range);
    static std::vector<platform::Color> saturatedSet(const platform::Color& color, ClosedRange range);
};

} // namespace MUVUtils

template <> struct std::hash<MUVUtils::MUVColor::MUVSkin> {
    std::size_t operator()(const MUVUtils::MUVColor::MUVSkin& skin) const noexcept
    {
        return std::hash<int>()(skin.value());
    }
};
