/*
 * Small helpers over the platform's AppKit wrappers. They find a controller's window through its
 * view, recognise the open-and-save panel service by class name, walk a responder chain with a
 * caller's test, and read a combo box's items and selection as text.
 */
#include "MUVUtils/Extensions/AppKit/AppKitHelpers.hpp"

#include "Platform/AppKit/View.hpp"

namespace MUVUtils {

std::shared_ptr<platform::Window> window(platform::ViewController& controller)
{
    auto view = controller.view();
    // A controller without a view gives a null window rather than a call on null.
    return view ? view->window() : nullptr;
}

bool isOpenAndSavePanelService(const platform::Responder& responder)
{
    // A substring match, so any class name that contains the identifier counts, not only an equal
    // one.
    return responder.className().find("com.apple.appkit.xpc.openAndSavePanelService") != std::string::npos;
}

bool responderChainContains(
    const platform::Responder& responder, const std::function<bool(const platform::Responder&)>& matches)
{
    // Every link is tested, not every second one.
    for (auto link = responder.nextResponder(); link; link = link->nextResponder())
        if (matches(*link))
            return true;
    // Reached when the chain ends in a null next responder with no match; the starting responder
    // itself is never tested.
    return false;
}

std::vector<std::string> itemTitles(const platform::ComboBox& comboBox)
{
    std::vector<std::string> titles;
    for (const auto& value : comboBox.objectValues())
        if (auto* text = value.stringValue())
            titles.push_back(*text);
    return titles;
}

std::optional<std::string> titleOfSelectedItem(const platform::ComboBox& comboBox)
{
    if (auto selected = comboBox.objectValueOfSelectedItem())
        if (auto* text = selected->stringValue())
            return *text;
    // Used both when nothing is selected and when the selected item is not text.
    return comboBox.stringValue();
}

} // namespace MUVUtils
