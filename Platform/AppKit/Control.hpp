#pragma once

#include "Platform/AppKit/View.hpp"

namespace platform {

// The base of controls: a view with an enabled state. Target, action, values and cells build on it.
class Control : public View {
public:
    using View::View;

    std::string className() const override { return "Control"; }

    virtual bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);

private:
    bool m_enabled = true;
};

} // namespace platform
