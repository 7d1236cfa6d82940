#pragma once

#include "Platform/AppKit/View.hpp"

namespace platform::test {

// A plain view whose origin is at its top left.
class FlippedTestView : public View {
public:
    using View::View;
    bool isFlipped() const override { return true; }
};

} // namespace platform::test
