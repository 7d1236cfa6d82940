#pragma once

#include "Platform/AppKit/TextField.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Menu;

// A text field for searches that remembers the recent ones. Its search menu is built from a
// template each time it is shown: template items tagged with the recents tags stand for the recent
// searches and the commands around them, every other item is copied as it is. Sending the action
// with a text records that text as the most recent search. Main thread only.
class SearchField : public TextField {
public:
    // The template tags, with the platform's values.
    static constexpr int recentsTitleMenuItemTag = 1000;
    static constexpr int recentsMenuItemTag = 1001;
    static constexpr int clearRecentsMenuItemTag = 1002;
    static constexpr int noRecentsMenuItemTag = 1003;

    SearchField();
    explicit SearchField(const Rect& frame);
    explicit SearchField(const Coder& coder);

    std::string className() const override { return "SearchField"; }

    const std::shared_ptr<Menu>& searchMenuTemplate() const { return m_template; }
    void setSearchMenuTemplate(std::shared_ptr<Menu> menu) { m_template = std::move(menu); }
    // Most recent first, without repeats.
    const std::vector<std::string>& recentSearches() const { return m_recents; }
    void setRecentSearches(std::vector<std::string> searches);
    int maximumRecents() const { return m_maximumRecents; }
    void setMaximumRecents(int count);

    // The menu the template gives for the recent searches now; nothing without a template. The
    // title and the clear command show only with recent searches, the "none" item only without.
    std::shared_ptr<Menu> searchMenu();
    // Shows the search menu under the field's search button and waits for a choice.
    bool popUpSearchMenu();

    // Records the text (when there is one), then sends.
    bool sendAction(const std::string& action, const std::shared_ptr<Responder>& target) override;
    // A click on the search button at the leading end shows the search menu.
    void mouseDown(const Event& event) override;

    bool respondsToAction(const std::string& selector) const override;
    bool performAction(const std::string& selector, const std::shared_ptr<ActionSender>& sender) override;

    // Width of the search button at the leading end of the field.
    static constexpr double searchButtonWidth = 20;

private:
    void addRecent(const std::string& text);

    std::shared_ptr<Menu> m_template;
    std::vector<std::string> m_recents;
    int m_maximumRecents = 10;
};

} // namespace platform
