#pragma once

#include "VURIV/Views/Popover/PopoverViewController.hpp"

namespace VURIV {

// Content that can say whether it holds a selection.
class SelectableController {
public:
    virtual ~SelectableController() = default;
    virtual bool hasSelection() const = 0;
};

// The content controller of every popover a pop-up button of the library opens. It holds no
// selection of its own; subclasses that hold one answer hasSelection. Main thread only.
class ViewPopUpViewController : public PopoverViewController, public SelectableController {
public:
    ViewPopUpViewController() = default;
    ViewPopUpViewController(std::string nibName, std::shared_ptr<platform::Bundle> bundle);
    explicit ViewPopUpViewController(const platform::Coder& coder);

    std::string className() const override { return "VURIV.ViewPopUpViewController"; }

    bool hasSelection() const override { return false; }

    // The base step, then the semi-transient behaviour (also on an existing popover).
    void viewDidLoad() override;
};

} // namespace VURIV
