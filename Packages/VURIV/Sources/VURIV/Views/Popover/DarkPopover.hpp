#pragma once

#include "Platform/AppKit/Popover.hpp"

namespace VURIV {

// The library's popover: a plain popover that always carries the dark appearance. Main thread only.
class DarkPopover : public platform::Popover {
public:
    DarkPopover();
    explicit DarkPopover(const platform::Coder& coder);

    std::string className() const override { return "VURIV.DarkPopover"; }
};

} // namespace VURIV
