/*
 * A gtest fixture that builds a titled 400 × 200 window whose content view holds a 60 × 60
 * drag-out view at (300, 100), all in SetUp. mouse() builds mouse events addressed to that window
 * by its window number, for feeding to the simulated backend.
 */
#pragma once

// A window holding the library's drag-out view, with drags run by the simulated dragging backend.
#include "VURIV/Views/DragTarget/DragOutView.hpp"

#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/SimulatedDraggingBackend.hpp"

#include <gtest/gtest.h>

#include <memory>

class DragWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace platform;
        window = Window::make(Rect(0, 0, 400, 200), { StyleMask::titled });
        content = std::make_shared<View>(Rect(0, 0, 400, 200));
        window->setContentView(content);
        dragOut = std::make_shared<VURIV::DragOutView>(Rect(300, 100, 60, 60));
        content->addSubview(dragOut);
    }

    std::shared_ptr<platform::Event> mouse(platform::EventType type, platform::Point location)
    {
        return platform::Event::mouseEvent(type, location, {}, 0, window->windowNumber());
    }

    // The backend is declared first, so it is built before SetUp runs and destroyed after the
    // window and views are released.
    platform::test::ScopedBackend<platform::SimulatedDraggingBackend> backend {
        std::make_shared<platform::SimulatedDraggingBackend>()
    };
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> content;
    std::shared_ptr<VURIV::DragOutView> dragOut;
};
