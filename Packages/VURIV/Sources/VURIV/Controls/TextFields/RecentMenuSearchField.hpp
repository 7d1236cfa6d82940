#pragma once

#include "Platform/AppKit/SearchField.hpp"

#include <memory>

namespace platform {
class Menu;
}

namespace VURIV {

// A search field whose search menu lists the recent searches under a "Recent Searches" title, with
// "Clear Menu" below them and "No Recent Searches" when there are none. Main thread only.
class RecentMenuSearchField : public platform::SearchField {
public:
    explicit RecentMenuSearchField(const platform::Rect& frame = {});
    explicit RecentMenuSearchField(const platform::Coder& coder);

    std::string className() const override { return "VURIV.RecentMenuSearchField"; }

    // The template, a dark menu titled "Recents", made on first read.
    virtual const std::shared_ptr<platform::Menu>& searchesMenu();
    virtual void setSearchesMenu(std::shared_ptr<platform::Menu> menu) { m_searchesMenu = std::move(menu); }

private:
    void initialize();

    std::shared_ptr<platform::Menu> m_searchesMenu;
};

} // namespace VURIV
