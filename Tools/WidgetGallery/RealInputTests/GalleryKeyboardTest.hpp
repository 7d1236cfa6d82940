#pragma once

// A gallery family's window driven by keys alone: Tab to a widget, and the lines it reported since.
#include "GalleryWindowTest.hpp"

#include "Platform/AppKit/Responder.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "VURIV/Views/Popover/PopoverViewController.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

class GalleryKeyboardTest : public GalleryWindowTest {
protected:
    // The view that Tab stops at for a widget: the widget, or the control inside it that takes the
    // keyboard (a number field's text field, a close button inside its view).
    bool isStopOf(const std::shared_ptr<platform::Responder>& responder, const platform::View& widget) const
    {
        auto view = std::dynamic_pointer_cast<platform::View>(responder);
        return view && (view.get() == &widget || view->isDescendantOf(&widget));
    }
    // Presses Tab, as a person does, until the widget has the keyboard; at most once round the loop.
    ::testing::AssertionResult tabTo(const std::string& name)
    {
        auto widget = gallery->widget(name);
        if (!widget)
            return ::testing::AssertionFailure() << "no widget " << name;
        auto window = gallery->window();
        const std::size_t stops = window->keyViewLoop().size();
        for (std::size_t i = 0; i <= stops; ++i) {
            if (isStopOf(window->firstResponder(), *widget))
                return ::testing::AssertionSuccess();
            platform::test::real::key("Tab");
            if (!platform::test::real::settle())
                return ::testing::AssertionFailure() << "the display did not settle";
        }
        return ::testing::AssertionFailure() << "Tab never reached " << name << " in " << stops << " stops";
    }
    // Presses Space on the popover button that has the keyboard, as a person does, and waits until its
    // popover's window is shown and drawn.
    ::testing::AssertionResult openBySpace(
        const VURIV::PopoverViewController& controller, std::shared_ptr<platform::Window>& popoverWindow)
    {
        platform::test::real::key("space");
        if (!platform::test::spinMainLoopUntil([&] { return controller.isShown(); }))
            return ::testing::AssertionFailure() << "Space did not open the popover";
        popoverWindow = controller.popoverWindow();
        if (!popoverWindow || !platform::test::real::waitForWindow(*popoverWindow))
            return ::testing::AssertionFailure() << "the popover's window did not show";
        if (!platform::test::real::settle())
            return ::testing::AssertionFailure() << "the display did not settle";
        return ::testing::AssertionSuccess();
    }
    // Whether a line starting with `start` came after the first `before` lines, within the wait.
    bool reportedSince(std::size_t before, const std::string& start)
    {
        return platform::test::spinMainLoopUntil([&] {
            const auto& lines = gallery->log().lines();
            return std::any_of(lines.begin() + std::ptrdiff_t(std::min(before, lines.size())), lines.end(),
                [&](const std::string& line) { return line.rfind(start, 0) == 0; });
        });
    }
};
