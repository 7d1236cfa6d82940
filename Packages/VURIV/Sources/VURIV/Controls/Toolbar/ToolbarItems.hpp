#pragma once

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/Toolbar.hpp"
#include "Platform/Graphics/ControlStateValue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Menu;
class MenuItem;
} // namespace platform

namespace VURIV {

class ImageMenuButton;
class SeparatorView;
class ViewPopUpButton;
class ViewPopUpViewController;

// A toolbar item whose state and visibility an owner sets alike, whatever button it carries.
class ButtonStateToolbarItem {
public:
    virtual ~ButtonStateToolbarItem() = default;
    virtual platform::ControlStateValue state() const = 0;
    virtual void setState(platform::ControlStateValue state) = 0;
    virtual std::shared_ptr<platform::View> itemView() const = 0;
    // The view's hidden flag; false and ignored without a view.
    bool isHidden() const;
    void setHidden(bool hidden);
};

// A plain image button: textured, borderless, image only, scaled to fit.
class ButtonToolbarItem : public platform::ToolbarItem, public ButtonStateToolbarItem {
public:
    ButtonToolbarItem(std::string identifier, platform::ButtonType buttonType, std::shared_ptr<platform::Image> image,
        std::shared_ptr<platform::Image> alternateImage, std::string label, platform::Size size);

    const std::shared_ptr<platform::Button>& button() const { return m_button; }
    platform::ControlStateValue state() const override;
    void setState(platform::ControlStateValue state) override;
    std::shared_ptr<platform::View> itemView() const override { return view(); }

private:
    std::shared_ptr<platform::Button> m_button;
};

// An image menu button that pops up a menu whose items keep their own targets; a choice is handed
// to the event handler.
class PopUpMenuButtonToolbarItem : public platform::ToolbarItem, public ButtonStateToolbarItem {
public:
    using EventHandler = std::function<void(const std::shared_ptr<platform::MenuItem>&)>;

    PopUpMenuButtonToolbarItem(std::string identifier, std::shared_ptr<platform::Image> image,
        std::shared_ptr<platform::Image> alternateImage, std::string label, std::shared_ptr<platform::Menu> menu,
        platform::Size size);
    ~PopUpMenuButtonToolbarItem() override;

    const std::shared_ptr<ImageMenuButton>& button() const { return m_button; }
    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    platform::ControlStateValue state() const override;
    void setState(platform::ControlStateValue state) override;
    std::shared_ptr<platform::View> itemView() const override { return view(); }

    // The button's image.
    std::shared_ptr<platform::Image> image() const override;
    void setImage(std::shared_ptr<platform::Image> image) override;
    // Also the button's tooltip and the palette label.
    void setLabel(std::string label) override;
    // The button's action: the handler gets the item chosen last.
    void handleMenuAction();

private:
    std::shared_ptr<ImageMenuButton> m_button;
    EventHandler m_eventHandler;
    // The button's action reaches the item through this responder: an item is no responder.
    std::shared_ptr<platform::Responder> m_actionTarget;
};

// A view pop-up button that opens a popover of the given controller.
class ViewPopUpButtonToolbarItem : public platform::ToolbarItem, public ButtonStateToolbarItem {
public:
    ViewPopUpButtonToolbarItem(std::string identifier, std::shared_ptr<platform::Image> image,
        std::shared_ptr<platform::Image> alternateImage, std::string label,
        std::shared_ptr<ViewPopUpViewController> viewController, platform::Size size);

    const std::shared_ptr<ViewPopUpButton>& button() const { return m_button; }
    platform::ControlStateValue state() const override;
    void setState(platform::ControlStateValue state) override;
    std::shared_ptr<platform::View> itemView() const override { return view(); }

private:
    std::shared_ptr<ViewPopUpButton> m_button;
};

// A flexible space with a small view of its own.
class SpacerToolbarItem : public platform::ToolbarItem {
public:
    SpacerToolbarItem();
};

// A separator line; a given colour replaces the default grey.
class SeparatorToolbarItem : public platform::ToolbarItem {
public:
    SeparatorToolbarItem(std::string identifier, std::optional<platform::Color> color);

    const std::shared_ptr<SeparatorView>& separatorView() const { return m_separatorView; }

private:
    std::shared_ptr<SeparatorView> m_separatorView;
};

} // namespace VURIV
