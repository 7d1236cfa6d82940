/*
 * The constructors only forward to the popover controller; loading the view also switches the
 * popover to semi-transient behaviour.
 */
#include "VURIV/Controls/PopUpButton/ViewPopUpViewController.hpp"

namespace VURIV {

using namespace platform;

ViewPopUpViewController::ViewPopUpViewController(std::string nibName, std::shared_ptr<Bundle> bundle)
    : PopoverViewController(std::move(nibName), std::move(bundle))
{
}

ViewPopUpViewController::ViewPopUpViewController(const Coder& coder)
    : PopoverViewController(coder)
{
}

void ViewPopUpViewController::viewDidLoad()
{
    PopoverViewController::viewDidLoad();
    // Follows the base step, so it takes the place of any behaviour set there.
    setBehavior(PopoverBehavior::semitransient);
}

} // namespace VURIV
