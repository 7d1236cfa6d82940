#pragma once

#include "Platform/AppKit/Responder.hpp"
#include "Platform/AppKit/ViewController.hpp"
#include "Platform/AppKit/Window.hpp"

#include <functional>
#include <memory>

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

// A modal response that the system's panels give when their answer is to be ignored.
inline constexpr platform::ModalResponse modalResponseIgnore { 1001 };

} // namespace MUVUtils
