#pragma once

#include <memory>

namespace platform {
class View;
class Window;
} // namespace platform

namespace VURIV {

// What the portable panel manager and other owners need of a detached panel's window controller.
class PortableWindowControllerModel {
public:
    virtual ~PortableWindowControllerModel() = default;

    virtual std::shared_ptr<platform::Window> window() = 0;
    // The view that hosts the content.
    virtual std::shared_ptr<platform::View> contentView() const = 0;
    virtual bool dynamicFloatingLevel() const = 0;
    virtual void setDynamicFloatingLevel(bool on) = 0;
    virtual void setContent(const std::shared_ptr<platform::View>& view) = 0;
    virtual void setResizable(bool resizable) = 0;
    virtual void close() = 0;
    virtual void show() = 0;

    // Takes every subview out of the content view, with its constraints to it.
    void removeContent();
    // The window's visibility; false without a window.
    virtual bool isVisible();
};

} // namespace VURIV
