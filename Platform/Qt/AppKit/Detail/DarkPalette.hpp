#pragma once

#include <QPalette>

namespace platform::qt {

// The colours of the toolkit's own widgets (menus, file dialogs, tooltips) shown by a program in the dark look.
QPalette darkPalette();

} // namespace platform::qt
