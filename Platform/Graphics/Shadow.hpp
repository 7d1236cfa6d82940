#pragma once

#include "Platform/Graphics/Color.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <memory>

namespace platform {

// A shadow setting (colour, blur radius, offset in y-up points). A reference object: callers that
// share one see each other's changes.
class Shadow {
public:
    static std::shared_ptr<Shadow> make() { return std::make_shared<Shadow>(); }

    const Color& shadowColor() const { return m_color; }
    void setShadowColor(Color color) { m_color = color; }
    double shadowBlurRadius() const { return m_blurRadius; }
    void setShadowBlurRadius(double radius) { m_blurRadius = radius; }
    Size shadowOffset() const { return m_offset; }
    void setShadowOffset(Size offset) { m_offset = offset; }

private:
    Color m_color = Color::blackColor().withAlphaComponent(1.0 / 3.0);
    double m_blurRadius = 0;
    Size m_offset;
};

} // namespace platform
