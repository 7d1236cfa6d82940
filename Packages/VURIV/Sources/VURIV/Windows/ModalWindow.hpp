#pragma once

#include "Platform/AppKit/Window.hpp"

#include <memory>

namespace VURIV {

// A window for modal content that becomes key even when borderless. Main thread only.
class ModalWindow : public platform::Window {
public:
    // Made, given an empty content view and known to the application, as every window is.
    static std::shared_ptr<ModalWindow> make(const platform::Rect& contentRect, platform::StyleMask styleMask,
        platform::BackingStoreType backing = platform::BackingStoreType::buffered, bool defer = false);

    // The window's constructor with the same arguments; the backing store and defer flag change
    // nothing here.
    ModalWindow(const platform::Rect& contentRect, platform::StyleMask styleMask, platform::BackingStoreType backing,
        bool defer);

    std::string className() const override { return "VURIV.ModalWindow"; }

    bool canBecomeKeyWindow() const override { return true; }
};

// A window for modal content that never becomes key, so the keyboard stays with the window behind
// it. Not a kind of ModalWindow. Main thread only.
class NonKeyModalWindow : public platform::Window {
public:
    static std::shared_ptr<NonKeyModalWindow> make(const platform::Rect& contentRect, platform::StyleMask styleMask,
        platform::BackingStoreType backing = platform::BackingStoreType::buffered, bool defer = false);

    NonKeyModalWindow(const platform::Rect& contentRect, platform::StyleMask styleMask,
        platform::BackingStoreType backing, bool defer);

    std::string className() const override { return "VURIV.NonKeyModalWindow"; }

    bool canBecomeKeyWindow() const override { return false; }
};

} // namespace VURIV
