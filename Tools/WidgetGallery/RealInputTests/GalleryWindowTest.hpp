#pragma once

// A gallery family's window on the private X server, with the keyboard, for tests that drive it as a
// person would.
#include "WidgetGallery/Gallery.hpp"

#include "VURIV/InterfaceClasses.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class GalleryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MUV_REQUIRE_REAL_DISPLAY();
        platform::Application::shared();
        VURIV::registerClasses();
    }
    void TearDown() override
    {
        gallery.reset();
        platform::test::spinMainLoopUntilQueuedWorkRan();
    }

    // Shows a family's window and gives it the keyboard.
    void show(const std::string& family)
    {
        auto* found = WidgetGallery::familyNamed(family);
        ASSERT_TRUE(found);
        gallery = WidgetGallery::GalleryWindow::make(*found);
        ASSERT_TRUE(platform::test::real::showAndFocus(*gallery->window()));
    }

    std::unique_ptr<WidgetGallery::GalleryWindow> gallery;
};
