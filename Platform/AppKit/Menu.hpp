#pragma once

#include "Platform/AppKit/MenuItem.hpp"
#include "Platform/Graphics/Geometry.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Appearance;
class Event;
class Font;
class Menu;
class View;

// Optional notifications of a menu to an object of the program. Held weakly.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    // Before the menu is shown or searched for a key equivalent: the place to rebuild its items.
    virtual void menuNeedsUpdate(Menu&) { }
    virtual void menuWillOpen(Menu&) { }
    virtual void menuDidClose(Menu&) { }
};

// A list of menu items with a title, shown as a pop-up or context menu, or as the application's
// menu bar (whose key equivalents reach the items even while no menu is shown). The items are
// presented through a native menu; the one chosen comes back here and sends its action. A menu is
// a responder, so that it can be the target of its own items and be made from an interface file.
// Main thread only.
class Menu : public Responder {
public:
    explicit Menu(std::string title = {});
    ~Menu() override;
    static std::shared_ptr<Menu> make(std::string title = {});

    std::string className() const override { return "Menu"; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    // Items.
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return m_items; }
    const std::vector<std::shared_ptr<MenuItem>>& itemArray() const { return m_items; }
    int numberOfItems() const { return static_cast<int>(m_items.size()); }
    // An item already in another menu is taken out of it first.
    void addItem(const std::shared_ptr<MenuItem>& item);
    std::shared_ptr<MenuItem> addItem(std::string title, std::string action, std::string keyEquivalent);
    // Out-of-range indexes are clamped to the end.
    void insertItem(const std::shared_ptr<MenuItem>& item, int index);
    void removeItem(const std::shared_ptr<MenuItem>& item);
    void removeItemAtIndex(int index);
    void removeAllItems();
    void setItems(std::vector<std::shared_ptr<MenuItem>> items);
    std::shared_ptr<MenuItem> itemAtIndex(int index) const;
    // -1 when absent.
    int indexOfItem(const MenuItem& item) const;
    int indexOfItemWithTitle(const std::string& title) const;
    int indexOfItemWithTag(int tag) const;
    int indexOfItemWithSubmenu(const Menu& submenu) const;
    int indexOfItemWithRepresentedObject(const std::function<bool(const std::any&)>& matches) const;
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;
    std::shared_ptr<MenuItem> itemWithTag(int tag) const;
    // The menu whose item holds this one as its submenu.
    std::shared_ptr<Menu> supermenu() const { return m_supermenu.lock(); }

    // Look.
    const std::shared_ptr<Font>& font() const { return m_font; }
    void setFont(std::shared_ptr<Font> font) { m_font = std::move(font); }
    // Subclasses may keep an appearance of their own whatever is assigned.
    virtual std::shared_ptr<Appearance> appearance() const { return m_appearance; }
    virtual void setAppearance(std::shared_ptr<Appearance> appearance) { m_appearance = std::move(appearance); }
    // The menu's own appearance, else the application's. The presented menu is drawn in it, or, when
    // it has none of its own, in the look of the view it opens from.
    virtual std::shared_ptr<Appearance> effectiveAppearance() const;
    double minimumWidth() const { return m_minimumWidth; }
    void setMinimumWidth(double width) { m_minimumWidth = width; }
    bool showsStateColumn() const { return m_showsStateColumn; }
    void setShowsStateColumn(bool shows) { m_showsStateColumn = shows; }

    // Validation: with automatic enabling on, each item's enabled state is recomputed before the
    // menu is shown or searched: items without an action, or whose action nobody handles, are off;
    // a target that validates menu items decides for its own.
    bool autoenablesItems() const { return m_autoenablesItems; }
    void setAutoenablesItems(bool on) { m_autoenablesItems = on; }
    void update();

    std::shared_ptr<MenuDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<MenuDelegate>& delegate) { m_delegate = delegate; }

    // The enabled, visible item (here or in a submenu) whose key equivalent matches a key-down
    // sends its action; answers whether one did.
    bool performKeyEquivalent(const Event& event) override;
    // Sends the action of the item at the index as if it had been chosen. A choice made in the
    // presented menu comes here, on the menu that holds the item, so a subclass may handle it.
    virtual void performActionForItemAtIndex(int index);

    // Shows the menu with `item` (or the first item) at `location` in the view's coordinates (the
    // screen's without a view) and waits for the user's choice, whose action is sent before this
    // returns. Answers whether an item was chosen.
    bool popUpMenuPositioningItem(const std::shared_ptr<MenuItem>& item, Point location, View* view);
    // Shows the menu as a context menu at the event's location in the view's window, and waits.
    static void popUpContextMenu(const std::shared_ptr<Menu>& menu, const Event& event, View* view);
    // The item highlighted while the menu is shown.
    std::shared_ptr<MenuItem> highlightedItem() const { return m_highlighted.lock(); }
    // The item a showing with none placed under the point opens highlighted: a selection control's
    // current choice in a list that drops below it, so that the arrow keys move on from it. Held
    // weakly.
    std::shared_ptr<MenuItem> itemHighlightedOnOpen() const { return m_highlightedOnOpen.lock(); }
    void setItemHighlightedOnOpen(const std::shared_ptr<MenuItem>& item) { m_highlightedOnOpen = item; }
    // Closes a menu being shown, without a choice.
    void cancelTracking();

    // A new menu with copies of the items.
    virtual std::shared_ptr<Menu> copy() const;

private:
    friend class MenuItem;

    // `place`, where given, is the view the menu opens from: a menu of no look of its own takes that
    // view's, so that it is dark in a dark window.
    std::shared_ptr<MenuItem> popUpAtScreenPoint(
        Point screenPoint, const std::shared_ptr<MenuItem>& positioning, const View* place);
    void adopt(const std::shared_ptr<MenuItem>& item);
    std::weak_ptr<Menu> weakSelf();

    std::string m_title;
    std::vector<std::shared_ptr<MenuItem>> m_items;
    std::weak_ptr<Menu> m_supermenu;
    std::shared_ptr<Font> m_font;
    std::shared_ptr<Appearance> m_appearance;
    double m_minimumWidth = 0;
    bool m_showsStateColumn = true;
    bool m_autoenablesItems = true;
    std::weak_ptr<MenuDelegate> m_delegate;
    std::weak_ptr<MenuItem> m_highlighted;
    std::weak_ptr<MenuItem> m_highlightedOnOpen;
};

} // namespace platform
