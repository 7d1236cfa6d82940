#pragma once

#include "VURIV/Menus/DarkMenu.hpp"

#include "Platform/Foundation/Url.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace VURIV {

// A dark menu of recently used URLs, newest first, above a separator and "Clear Menu". Each entry is
// a URL menu item; the owner learns the chosen entry through one callback. Entries are told apart
// by their URL, so two files of one name in different folders are both listed. Nothing limits the
// number of entries; keeping the list is the owner's. Main thread only.
class RecentMenu : public DarkMenu {
public:
    using EventHandler = std::function<void(const std::shared_ptr<platform::MenuItem>&)>;
    static constexpr const char* clearTitle = "Clear Menu";
    static constexpr const char* handleActionSelector = "handleAction:";

    // A menu holding the separator and the clear item.
    static std::shared_ptr<RecentMenu> make(std::string title = "Recent");
    // Use make(); the constructor alone adds no items (the menu is not shared yet).
    explicit RecentMenu(std::string title);
    // From an interface file: no separator and no clear item until clear() runs.
    explicit RecentMenu(const platform::Coder& coder);
    ~RecentMenu() override;

    std::string className() const override { return "VURIV.RecentMenu"; }

    // "Clear Menu", action "handleAction:", the menu as target; made on first use.
    const std::shared_ptr<platform::MenuItem>& clearItem();
    const EventHandler& eventHandler() const { return m_eventHandler; }
    void setEventHandler(EventHandler handler) { m_eventHandler = std::move(handler); }
    // The entries' URLs, top to bottom, as last rebuilt.
    const std::vector<platform::Url>& urls() const { return m_urls; }
    // Each URL's path when something exists there, else its whole address.
    std::vector<std::string> paths() const;

    // Leaves the separator and the clear item alone, and empties `urls`.
    virtual void clear();
    // Each URL in turn goes on top, so the last one ends first.
    virtual void insert(const std::vector<platform::Url>& urls);
    virtual void insert(const platform::Url& url);
    // Puts the item on top, removing an earlier entry for the same URL (or, for an item without a
    // URL, of the same title); the separator and the clear item are never removed.
    virtual void insert(const std::shared_ptr<platform::MenuItem>& item);
    // Reads `urls` back from the URL items.
    virtual void rebuild();

    // The clear item empties the menu; every other item goes to the event handler. The items'
    // own actions are not sent.
    void performActionForItemAtIndex(int index) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<platform::ActionSender>& sender) override;

private:
    void resetItems();
    bool isFixedItem(const platform::MenuItem& item) const;

    std::shared_ptr<platform::MenuItem> m_clearItem;
    std::shared_ptr<platform::MenuItem> m_separatorItem;
    EventHandler m_eventHandler;
    std::vector<platform::Url> m_urls;
};

} // namespace VURIV
