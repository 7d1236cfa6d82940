#pragma once

#include "Platform/Graphics/Color.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace QRVKIcon {

// The light or dark look of the transport icons and their colours. Main thread (it reads the
// application's appearance).
class ColorScheme {
public:
    enum Case { dark, light };

    constexpr ColorScheme(Case value)
        : m_case(value)
    {
    }

    // "dark" or "light", matched exactly; nothing for any other text.
    static std::optional<ColorScheme> fromRawValue(std::string_view raw);
    std::string rawValue() const { return m_case == dark ? "dark" : "light"; }

    // Light for the aqua appearance's name, dark for every other name.
    static ColorScheme withAppearanceNamed(const std::string& name);
    // The scheme of the application's effective appearance; dark while there is no application.
    static ColorScheme current();

    // The scheme colours of `current`, made anew on every call.
    static platform::Color controlBackgroundColor();
    static platform::Color controlDarkBackgroundColor();
    static platform::Color gridColor();
    static platform::Color textColor();

    constexpr operator Case() const { return m_case; }

private:
    Case m_case;
};

} // namespace QRVKIcon

template <> struct std::hash<QRVKIcon::ColorScheme> {
    std::size_t operator()(const QRVKIcon::ColorScheme& scheme) const
    {
        return std::hash<std::string>()(scheme.rawValue());
    }
};
