#pragma once

// A window holding the library's drag-out view, with drags run by the simulated dragging backend.
#include "VURIV/Views/DragTarget/DragOutView.hpp"

#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"

#include <gtest/gtest.h>

#include <memory>

class DragWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using namespace platform;
        backend = std::make_shared<SimulatedDraggingBackend>();
        DraggingBackend::setCurrent(backend);
        window = Window::make(Rect(0, 0, 400, 200), { StyleMask::titled });
        content = std::make_shared<View>(Rect(0, 0, 400, 200));
        window->setContentView(content);
        dragOut = std::make_shared<VURIV::DragOutView>(Rect(300, 100, 60, 60));
        content->addSubview(dragOut);
    }
    void TearDown() override { platform::DraggingBackend::setCurrent(nullptr); }

    std::shared_ptr<platform::Event> mouse(platform::EventType type, platform::Point location)
    {
        return platform::Event::mouseEvent(type, location, {}, 0, window->windowNumber());
    }

    std::shared_ptr<platform::SimulatedDraggingBackend> backend;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::View> content;
    std::shared_ptr<VURIV::DragOutView> dragOut;
};
