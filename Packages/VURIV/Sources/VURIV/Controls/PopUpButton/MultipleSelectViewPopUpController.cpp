/*
 * Loads the popover's content from the interface file "MultipleSelectViewPopUpController" in the
 * widget bundle. Outlets arrive by name through setOutlet's table, and viewDidLoad then configures
 * the scroll view, title colour and option buttons. showOptions shows or hides the clear and
 * select-all buttons and sets the bottom constraint that the pop-up reads as its bottom margin.
 * Those two buttons' selectors are turned into Event values passed to the owner's handler, and
 * initialKeyView starts the keyboard on the first row that is on.
 */
#include "VURIV/Controls/PopUpButton/MultipleSelectViewPopUpController.hpp"

#include "VURIV/Buttons/GradientButton/GradientButton.hpp"
#include "VURIV/Views/MUVScrollView.hpp"
#include "VURIV/WidgetBundle.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Control.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/TextField.hpp"

namespace VURIV {

using namespace platform;

MultipleSelectViewPopUpController::MultipleSelectViewPopUpController()
    : ViewPopUpViewController("MultipleSelectViewPopUpController", widgetBundle())
{
}

MultipleSelectViewPopUpController::MultipleSelectViewPopUpController(const Coder& coder)
    : ViewPopUpViewController(coder)
{
}

void MultipleSelectViewPopUpController::setShowOptions(bool show)
{
    // Stored before it is applied, so a value set before the outlets load is applied again by
    // viewDidLoad.
    m_showOptions = show;
    updateOptions();
}

void MultipleSelectViewPopUpController::updateOptions()
{
    // Each outlet is checked, since this can run before the interface file has loaded.
    if (m_clearButton)
        m_clearButton->setHidden(!m_showOptions);
    if (m_selectAllButton)
        m_selectAllButton->setHidden(!m_showOptions);
    if (m_bottomConstraint)
        m_bottomConstraint->setConstant(m_showOptions ? 30 : 2);
}

void MultipleSelectViewPopUpController::selectNone()
{
    // Without a handler the click does nothing.
    if (m_eventHandler)
        m_eventHandler(Event::selectNone);
}

void MultipleSelectViewPopUpController::selectAll()
{
    if (m_eventHandler)
        m_eventHandler(Event::selectAll);
}

std::shared_ptr<View> MultipleSelectViewPopUpController::initialKeyView() const
{
    // Only controls inside the scroll view count, so the option buttons are never chosen; without
    // a row that is on, the base choice applies.
    for (auto& view : itemKeyViews())
        if (auto row = std::dynamic_pointer_cast<Control>(view);
            row && m_scrollView && row->isDescendantOf(m_scrollView.get()) && row->state() == ControlStateValue::on)
            return row;
    return ViewPopUpViewController::initialKeyView();
}

void MultipleSelectViewPopUpController::viewDidLoad()
{
    if (m_scrollView) {
        // The list scrolls vertically only.
        m_scrollView->setUsesPredominantAxisScrolling(true);
        m_scrollView->setHasHorizontalScroller(false);
    }
    if (m_titleField)
        m_titleField->setTextColor(MUVUtils::MUVColor::secondaryLabelColor());
    // The interface file cannot title the library's buttons.
    if (m_clearButton)
        m_clearButton->setTitle("Clear");
    if (m_selectAllButton)
        m_selectAllButton->setTitle("Select All");
    // Applies the stored option setting now that the outlets exist.
    updateOptions();
}

bool MultipleSelectViewPopUpController::setOutlet(const std::string& name, const OutletValue& value)
{
    // The table is built once and maps each interface-file outlet name to its member.
    static const OutletTable<MultipleSelectViewPopUpController> outlets {
        { "titleField", &MultipleSelectViewPopUpController::m_titleField },
        { "scrollView", &MultipleSelectViewPopUpController::m_scrollView },
        { "clearButton", &MultipleSelectViewPopUpController::m_clearButton },
        { "selectAllButton", &MultipleSelectViewPopUpController::m_selectAllButton },
        { "topConstraint", &MultipleSelectViewPopUpController::m_topConstraint },
        { "bottomConstraint", &MultipleSelectViewPopUpController::m_bottomConstraint },
    };
    // Names not in the table fall through to the base controller.
    return outlets.set(*this, name, value) || ViewPopUpViewController::setOutlet(name, value);
}

bool MultipleSelectViewPopUpController::respondsToAction(const std::string& selector) const
{
    return selector == "selectNone:" || selector == "selectAll:" || ViewPopUpViewController::respondsToAction(selector);
}

bool MultipleSelectViewPopUpController::performAction(
    const std::string& selector, const std::shared_ptr<ActionSender>& sender)
{
    // The sender is not used; both selectors only forward an event.
    if (selector == "selectNone:") {
        selectNone();
        return true;
    }
    if (selector == "selectAll:") {
        selectAll();
        return true;
    }
    return ViewPopUpViewController::performAction(selector, sender);
}

} // namespace VURIV
