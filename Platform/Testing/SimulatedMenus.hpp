#pragma once

#include "Platform/Qt/AppKit/MenuPresenter.hpp"
#include "Platform/Testing/ScopedBackend.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::test {

// A menu back end that shows nothing: a test answers for the person at each menu, inside the menu's
// wait, from its entries and its picture as Qt's back end would show it. Like a person, it can choose only an enabled
// entry that is no separator and opens no submenu, reached through enabled submenus; any other answer dismisses the
// menu.
class SimulatedMenuBackend : public qt::MenuBackend {
public:
    using Chooser = std::function<std::optional<qt::MenuPath>(
        const std::vector<qt::MenuEntry>& entries, const qt::Bitmap& picture)>;

    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    int shownCount() const { return m_shownCount; }

    std::optional<qt::MenuPath> popUp(
        const std::vector<qt::MenuEntry>& entries, const qt::MenuStyle& style, double, double, int initial) override
    {
        ++m_shownCount;
        m_cancelled = false;
        auto chooser = m_chooser; // the chooser may replace itself
        auto path = chooser ? chooser(entries, qt::drawMenu(entries, style, initial)) : std::nullopt;
        if (m_cancelled || !path || !isChoosable(entries, *path))
            return std::nullopt;
        return path;
    }
    void cancel() override { m_cancelled = true; }

private:
    static bool isChoosable(const std::vector<qt::MenuEntry>& entries, const qt::MenuPath& path)
    {
        const auto* level = &entries;
        for (std::size_t depth = 0; depth < path.size(); ++depth) {
            if (path[depth] < 0 || static_cast<std::size_t>(path[depth]) >= level->size())
                return false;
            const auto& entry = (*level)[static_cast<std::size_t>(path[depth])];
            if (entry.separator || !entry.enabled)
                return false;
            const bool last = depth + 1 == path.size();
            if (last != entry.children.empty())
                return false;
            level = &entry.children;
        }
        return !path.empty();
    }

    Chooser m_chooser;
    int m_shownCount = 0;
    bool m_cancelled = false;
};

// While it lives, menus go to a simulated back end that `choose` answers for; nothing chosen
// dismisses each menu.
class SimulatedMenus {
public:
    void choose(SimulatedMenuBackend::Chooser chooser) { m_backend->setChooser(std::move(chooser)); }
    int shownCount() const { return m_backend->shownCount(); }

private:
    ScopedBackend<SimulatedMenuBackend> m_backend { std::make_shared<SimulatedMenuBackend>() };
};

} // namespace platform::test
