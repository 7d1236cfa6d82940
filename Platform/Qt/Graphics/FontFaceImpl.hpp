#pragma once

// Private to Platform/Qt: the Qt font inside a FontFace.
#include "Platform/Qt/Graphics/FontFace.hpp"

#include <QFont>
#include <QFontMetricsF>

namespace platform::qt {

struct FontFace::Impl {
    QFont font;
    QFontMetricsF metrics;
};

} // namespace platform::qt
