#pragma once

#include "Platform/AppKit/Box.hpp"

namespace VURIV {

// A box whose enabled flag goes down to everything inside it: controls are enabled or disabled,
// other views dimmed to half alpha; a table's own cells are left alone. Main thread only.
class ControlBox : public platform::Box {
public:
    using platform::Box::Box;

    std::string className() const override { return "VURIV.ControlBox"; }

    bool isOpaque() const { return false; }
    bool isEnabled() const { return m_isEnabled; }
    virtual void setEnabled(bool enabled);

private:
    void recursiveEnabled(platform::View& view, bool enabled);

    bool m_isEnabled = true;
};

} // namespace VURIV
