#pragma once

#include <string>
#include <vector>

namespace platform {
class View;
}

namespace platform::test {

// The labels (text fields that are not edited) in sight under `root` whose text does not fit the
// rectangle their cell draws it in, measured in the fonts the screen draws with: one line each, with
// the text, the size it needs and the size it has. A label that ends a long line with an ellipsis,
// or wraps over several lines, is left out: it shows that text is missing, or shows all of it.
std::vector<std::string> labelsCutShort(const View& root);

} // namespace platform::test
