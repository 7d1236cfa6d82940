#pragma once

#include "Platform/AppKit/ComboBox.hpp"

#include <string>
#include <vector>

namespace VURIV {

// A combo box that can select an item by its title. Main thread only.
class MUVComboBox : public platform::ComboBox {
public:
    explicit MUVComboBox(const platform::Rect& frame = {});
    explicit MUVComboBox(const platform::Coder& coder);

    std::string className() const override { return "VURIV.MUVComboBox"; }

    // Selects the first item whose title equals `title` (both lower-cased with `ignoreCase`); no
    // match leaves the selection as it is.
    virtual void selectItem(const std::string& title, bool ignoreCase);
};

} // namespace VURIV
