/*
 * Maps text and appearance names to the light or dark scheme and supplies each scheme's fixed grey
 * colours. Every colour accessor goes through current(), so it re-reads the application's
 * appearance on each call and can return a different colour once the appearance changes.
 */
#include "QRVKIcon/ColorScheme.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Graphics/Appearance.hpp"

namespace QRVKIcon {

namespace {

    // Grey levels as single-precision components, the precision the colours were chosen in.
    platform::Color grey(float red, float green, float blue)
    {
        return platform::Color::sRGB(red, green, blue, 1.0f);
    }

} // namespace

std::optional<ColorScheme> ColorScheme::fromRawValue(std::string_view raw)
{
    if (raw == "dark")
        return ColorScheme(dark);
    if (raw == "light")
        return ColorScheme(light);
    return std::nullopt;
}

ColorScheme ColorScheme::withAppearanceNamed(const std::string& name)
{
    // Any name other than aqua's, including an empty one, gives dark.
    return ColorScheme(name == platform::Appearance::aquaName ? light : dark);
}

ColorScheme ColorScheme::current()
{
    // isMade is checked first so that shared() is never reached before the application exists.
    if (!platform::Application::isMade())
        return dark;
    const auto appearance = platform::Application::shared()->effectiveAppearance();
    // An application with no effective appearance also falls back to dark.
    return appearance ? withAppearanceNamed(appearance->name()) : ColorScheme(dark);
}

platform::Color ColorScheme::controlBackgroundColor()
{
    return current() == dark ? grey(0.27284777f, 0.27284777f, 0.27284777f)
                             : grey(0.89744025f, 0.89744025f, 0.89744025f);
}

platform::Color ColorScheme::controlDarkBackgroundColor()
{
    // In the light scheme this colour is the same grey as controlBackgroundColor.
    return current() == dark ? grey(0.16009903f, 0.16009903f, 0.16009903f)
                             : grey(0.89744025f, 0.89744025f, 0.89744025f);
}

platform::Color ColorScheme::gridColor()
{
    // These components differ slightly per channel, so these greys are not exactly neutral.
    return current() == dark ? grey(0.26051742f, 0.26052439f, 0.26052064f)
                             : grey(0.89744025f, 0.89744025f, 0.89744037f);
}

platform::Color ColorScheme::textColor()
{
    // Text uses the grid's values, so changing gridColor changes the text colour too.
    return gridColor();
}

} // namespace QRVKIcon
