#pragma once

#include "Platform/Graphics/Font.hpp"

#include <cstddef>
#include <functional>
#include <memory>

namespace MUVUtils {

// The product's font sizes, and the font the product currently draws its text in.
class MUVFont {
public:
    enum Value { mini, small, regular, header };
    constexpr MUVFont(Value value)
        : m_value(value)
    {
    }
    constexpr Value value() const { return m_value; }
    constexpr bool operator==(const MUVFont&) const = default;

    // The small system font until replaced; made on first read. Main thread.
    static const std::shared_ptr<platform::Font>& current();
    static void setCurrent(std::shared_ptr<platform::Font> font);

private:
    Value m_value;
};

} // namespace MUVUtils

template <> struct std::hash<MUVUtils::MUVFont> {
    std::size_t operator()(const MUVUtils::MUVFont& font) const noexcept { return std::hash<int>()(font.value()); }
};
