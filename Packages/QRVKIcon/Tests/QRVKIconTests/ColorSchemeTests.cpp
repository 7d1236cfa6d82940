/*
 * Tests ColorScheme. Its two raw values match only exactly and hash as distinct values. Only the
 * aqua appearance name maps to light. A process with no application object reports dark. The
 * current scheme and its colours follow the application's appearance as it is switched.
 */
#include "QRVKIcon/ColorScheme.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Graphics/Appearance.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unordered_set>

using namespace QRVKIcon;
using platform::Appearance;

namespace {

// Each expected float is widened to double and compared exactly, with no tolerance, so the
// component must equal that float's value; alpha must be exactly 1.
void expectGrey(const platform::Color& colour, float red, float green, float blue)
{
    EXPECT_EQ(colour.colorSpace(), platform::ColorSpace::sRGB);
    EXPECT_EQ(colour.redComponent(), static_cast<double>(red));
    EXPECT_EQ(colour.greenComponent(), static_cast<double>(green));
    EXPECT_EQ(colour.blueComponent(), static_cast<double>(blue));
    EXPECT_EQ(colour.alphaComponent(), 1.0);
}

} // namespace

TEST(ColorScheme, RawValuesMatchExactly)
{
    EXPECT_EQ(ColorScheme::fromRawValue("dark"), ColorScheme(ColorScheme::dark));
    EXPECT_EQ(ColorScheme::fromRawValue("light"), ColorScheme(ColorScheme::light));
    // Matching is exact: a different case, a trailing space, the empty string or an appearance
    // name each give no scheme.
    for (const char* other : { "Dark", "LIGHT", "", "dark ", "aqua" })
        EXPECT_FALSE(ColorScheme::fromRawValue(other)) << other;
    EXPECT_EQ(ColorScheme(ColorScheme::dark).rawValue(), "dark");
    EXPECT_EQ(ColorScheme(ColorScheme::light).rawValue(), "light");
    // The duplicate dark collapses, so the set holds two: equal schemes hash alike and the two
    // schemes are told apart.
    const std::unordered_set<ColorScheme> schemes { ColorScheme::dark, ColorScheme::light, ColorScheme::dark };
    EXPECT_EQ(schemes.size(), 2u);
}

TEST(ColorScheme, OnlyTheAquaAppearanceIsLight)
{
    EXPECT_EQ(ColorScheme::withAppearanceNamed(Appearance::aquaName), ColorScheme::light);
    // Every other name, including the vibrant-light and high-contrast aqua names and the empty
    // string, gives dark.
    for (const char* name : { Appearance::darkAquaName, "NSAppearanceNameVibrantDark", "NSAppearanceNameVibrantLight",
             "NSAppearanceNameAccessibilityHighContrastAqua", "" })
        EXPECT_EQ(ColorScheme::withAppearanceNamed(name), ColorScheme::dark) << name;
}

TEST(ColorSchemeDeathTest, WithoutAnApplicationTheSchemeIsDark)
{
    // The threadsafe style re-executes the test binary for the child, so the child starts without
    // the application object earlier tests made. It exits 2 if one exists anyway. Checking isMade
    // again after the queries shows that asking for the scheme and a colour does not make one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, in which nothing has made the application object.
    EXPECT_EXIT(
        {
            if (platform::Application::isMade())
                std::exit(2);
            const auto background = ColorScheme::controlBackgroundColor();
            const bool dark = ColorScheme::current() == ColorScheme::dark
                && background.redComponent() == static_cast<double>(0.27284777f);
            std::exit(dark && !platform::Application::isMade() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ColorScheme, FollowsTheApplicationsAppearanceWithItsColours)
{
    auto application = platform::Application::shared();
    // Restored at the end; EXPECT failures do not return early, so the restore is reached and
    // later tests see the original appearance.
    const auto saved = application->appearance();

    application->setAppearance(Appearance::named(Appearance::darkAquaName));
    EXPECT_EQ(ColorScheme::current(), ColorScheme::dark);
    expectGrey(ColorScheme::controlBackgroundColor(), 0.27284777f, 0.27284777f, 0.27284777f);
    expectGrey(ColorScheme::controlDarkBackgroundColor(), 0.16009903f, 0.16009903f, 0.16009903f);
    expectGrey(ColorScheme::gridColor(), 0.26051742f, 0.26052439f, 0.26052064f);
    EXPECT_EQ(ColorScheme::textColor(), ColorScheme::gridColor());

    application->setAppearance(Appearance::named(Appearance::aquaName));
    EXPECT_EQ(ColorScheme::current(), ColorScheme::light);
    expectGrey(ColorScheme::controlBackgroundColor(), 0.89744025f, 0.89744025f, 0.89744025f);
    expectGrey(ColorScheme::controlDarkBackgroundColor(), 0.89744025f, 0.89744025f, 0.89744025f);
    expectGrey(ColorScheme::gridColor(), 0.89744025f, 0.89744025f, 0.89744037f);
    EXPECT_EQ(ColorScheme::textColor(), ColorScheme::gridColor());

    application->setAppearance(saved);
}
