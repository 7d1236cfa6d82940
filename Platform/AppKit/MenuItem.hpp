#pragma once

#include "Platform/AppKit/Action.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/Graphics/ControlStateValue.hpp"

#include <any>
#include <memory>
#include <string>

namespace platform {

class Image;
class Menu;
class Responder;
class View;

// One entry of a menu: a title with its action, key equivalent, state and images, or a separator,
// or the holder of a submenu. Items are shared objects; an item belongs to at most one menu at a
// time. An item is a responder, so that it can be an action's target (its own, for items that run
// a callback) and can be made by name from an interface file. Main thread only.
class MenuItem : public Responder, public ActionSender {
public:
    MenuItem();
    MenuItem(std::string title, std::string action, std::string keyEquivalent);
    ~MenuItem() override;

    static std::shared_ptr<MenuItem> make(
        std::string title = {}, std::string action = {}, std::string keyEquivalent = {});
    // A new separator: an item that draws a line and does nothing.
    static std::shared_ptr<MenuItem> separatorItem();

    std::string className() const override { return "MenuItem"; }

    bool isSeparatorItem() const { return m_separator; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);

    // The selector sent when the item is chosen; empty for none.
    const std::string& action() const { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    // The receiver (held weakly); none sends along the responder chain.
    std::shared_ptr<Responder> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<Responder>& target) { m_target = target; }

    // The key that chooses the item with the modifier mask held: one character, or a named key
    // ("\r", "\x1b", "\x7f" and the like); empty for none. An upper-case letter implies Shift.
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key) { m_keyEquivalent = std::move(key); }
    ModifierFlags keyEquivalentModifierMask() const { return m_keyMask; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { m_keyMask = mask; }
    // Whether a key-down matches the key equivalent and its mask exactly.
    bool matchesKeyEquivalent(const Event& event) const;

    ControlStateValue state() const { return m_state; }
    void setState(ControlStateValue state);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }
    const std::shared_ptr<Image>& onStateImage() const { return m_onStateImage; }
    void setOnStateImage(std::shared_ptr<Image> image) { m_onStateImage = std::move(image); }
    const std::shared_ptr<Image>& offStateImage() const { return m_offStateImage; }
    void setOffStateImage(std::shared_ptr<Image> image) { m_offStateImage = std::move(image); }
    const std::shared_ptr<Image>& mixedStateImage() const { return m_mixedStateImage; }
    void setMixedStateImage(std::shared_ptr<Image> image) { m_mixedStateImage = std::move(image); }

    // The menu shown when the item is highlighted. Setting it makes this item its supermenu's holder.
    const std::shared_ptr<Menu>& submenu() const { return m_submenu; }
    void setSubmenu(std::shared_ptr<Menu> submenu);
    bool hasSubmenu() const { return m_submenu != nullptr; }
    // The menu the item is in.
    std::shared_ptr<Menu> menu() const { return m_menu.lock(); }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }
    // Any value the program keeps with the item.
    const std::any& representedObject() const { return m_representedObject; }
    void setRepresentedObject(std::any object) { m_representedObject = std::move(object); }
    int indentationLevel() const { return m_indentationLevel; }
    void setIndentationLevel(int level) { m_indentationLevel = level < 0 ? 0 : (level > 15 ? 15 : level); }

    // Whether the item can be chosen. A menu that enables its items automatically overwrites this
    // from validation each time it is shown.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool isHiddenOrHasHiddenAncestor() const;
    // Whether the item is drawn highlighted (set while the menu tracks the mouse).
    bool isHighlighted() const { return m_highlighted; }

    // A view drawn in place of the title (kept for callers; the presented menu shows the title).
    const std::shared_ptr<View>& view() const { return m_view; }
    void setView(std::shared_ptr<View> view) { m_view = std::move(view); }

    // A new item with the same properties; the submenu is copied too, the menu is not.
    virtual std::shared_ptr<MenuItem> copy() const;

    // Sends the action to the target or along the responder chain; answers whether it was handled.
    bool performAction();
    // The responder's form: an action sent to the item itself as a target.
    using Responder::performAction;

    std::string description() const;

private:
    friend class Menu;

    std::string m_title;
    std::string m_action;
    std::weak_ptr<Responder> m_target;
    std::string m_keyEquivalent;
    ModifierFlags m_keyMask = ModifierFlags::command;
    ControlStateValue m_state = ControlStateValue::off;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_onStateImage;
    std::shared_ptr<Image> m_offStateImage;
    std::shared_ptr<Image> m_mixedStateImage;
    std::shared_ptr<Menu> m_submenu;
    std::weak_ptr<Menu> m_menu;
    int m_tag = 0;
    std::string m_identifier;
    std::string m_toolTip;
    std::any m_representedObject;
    int m_indentationLevel = 0;
    bool m_enabled = true;
    bool m_hidden = false;
    bool m_highlighted = false;
    bool m_separator = false;
    std::shared_ptr<View> m_view;
};

// A responder that decides whether a menu item is enabled when the menu validates its items.
class MenuItemValidation {
public:
    virtual ~MenuItemValidation() = default;
    virtual bool validateMenuItem(const MenuItem& item) = 0;
};

} // namespace platform
