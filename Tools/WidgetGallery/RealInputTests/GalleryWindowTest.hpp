#pragma once

// A gallery family's window on the private X server, with the keyboard, for tests that drive it as a
// person would.
#include "WidgetGallery/Gallery.hpp"

#include "VURIV/InterfaceClasses.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Color.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class GalleryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        platform::Application::shared();
        VURIV::registerClasses();
        forgetSavedFrames();
    }
    void TearDown() override
    {
        gallery.reset();
        platform::test::spinMainLoopUntilQueuedWorkRan();
        forgetSavedFrames();
    }
    // A detached panel's window keeps the frame a person gave it, in the preferences: a test that
    // resizes it would hand the next one (and the next run) a larger window.
    static void forgetSavedFrames() { platform::Window::removeFrameUsingName("PortablePanelManager Mixer"); }

    // Shows a family's window and gives it the keyboard.
    void show(const std::string& family)
    {
        auto* found = WidgetGallery::familyNamed(family);
        ASSERT_TRUE(found);
        gallery = WidgetGallery::GalleryWindow::make(*found);
        ASSERT_TRUE(platform::test::real::showAndFocus(*gallery->window()));
    }
    // The same in the gallery's dark look, or in the light one on the light controls' background.
    void show(const std::string& family, bool dark)
    {
        show(family);
        if (dark || !gallery)
            return;
        gallery->window()->setAppearance(platform::Appearance::named(platform::Appearance::aquaName));
        gallery->window()->setBackgroundColor(platform::Color::controlBackgroundColor());
    }

    // Clicks `opener` and waits for the sheet it opens on the window to show.
    ::testing::AssertionResult openTheSheetOf(const platform::View& opener)
    {
        namespace real = platform::test::real;
        real::click(real::screenPoint(opener));
        const auto window = gallery->window();
        if (!platform::test::spinMainLoopUntil([&] { return window->attachedSheet() != nullptr; }))
            return ::testing::AssertionFailure() << "no sheet opened";
        if (!real::waitForWindow(*window->attachedSheet()))
            return ::testing::AssertionFailure() << "the sheet's window did not show";
        return ::testing::AssertionSuccess();
    }
    // Gives the open sheet the keyboard, presses `key` and waits for the sheet to go.
    ::testing::AssertionResult answerTheSheet(const char* key)
    {
        namespace real = platform::test::real;
        const auto window = gallery->window();
        const auto sheet = window->attachedSheet();
        if (!sheet)
            return ::testing::AssertionFailure() << "no sheet to answer";
        real::focusWindow(*sheet);
        if (!real::settle())
            return ::testing::AssertionFailure() << "the display did not settle";
        real::key(key);
        if (!platform::test::spinMainLoopUntil([&] { return window->attachedSheet() == nullptr; }))
            return ::testing::AssertionFailure() << "the sheet stayed after " << key;
        return ::testing::AssertionSuccess();
    }

    // Once the application-modal window shows, acts on it from inside its modal loop, which the
    // click or key that opened it runs; looks every 10 ms, for 5 s at most.
    static void whenTheModalWindowShows(std::function<void(platform::Window&)> act, int triesLeft = 500)
    {
        platform::DispatchQueue::main()->asyncAfter(
            platform::DispatchTime::now() + 0.01, [act = std::move(act), triesLeft]() mutable {
                auto modal = platform::Application::shared()->modalWindow();
                if (!modal) {
                    if (triesLeft > 0)
                        whenTheModalWindowShows(std::move(act), triesLeft - 1);
                    return;
                }
                if (platform::test::real::waitForWindow(*modal))
                    act(*modal);
            });
    }

    std::unique_ptr<WidgetGallery::GalleryWindow> gallery;
};
