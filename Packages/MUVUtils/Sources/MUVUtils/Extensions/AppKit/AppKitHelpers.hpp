#pragma once

#include "Platform/AppKit/ComboBox.hpp"
#include "Platform/AppKit/Responder.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MUVUtils {

// The window of the controller's view, or nothing.
std::shared_ptr<platform::Window> window(platform::ViewController& controller);

// Whether the responder belongs to the system's open-and-save panel service.
bool isOpenAndSavePanelService(const platform::Responder& responder);

// Whether a responder further down the chain (from the next responder on, every link) matches.
bool responderChainContains(
    const platform::Responder& responder, const std::function<bool(const platform::Responder&)>& matches);

// Whether a responder further down the chain is a T or derives from it.
template <typename T> bool responderChainContainsClass(const platform::Responder& responder)
{
    return responderChainContains(
        responder, [](const platform::Responder& link) { return dynamic_cast<const T*>(&link) != nullptr; });
}

// The combo box's items that are texts, first to last; items of other kinds are skipped.
std::vector<std::string> itemTitles(const platform::ComboBox& comboBox);
// The selected item when it is a text, else the box's text (so in practice never nothing).
std::optional<std::string> titleOfSelectedItem(const platform::ComboBox& comboBox);

// A modal response that the system's panels give when their answer is to be ignored.
inline constexpr platform::ModalResponse modalResponseIgnore { 1001 };

} // namespace MUVUtils
