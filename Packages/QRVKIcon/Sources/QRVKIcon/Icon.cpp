/*
 * Resolves each transport icon kind and control state to an image from the QRVKIcon resource
 * bundle, keeping one table per colour scheme. Each table is a function-local static built on its
 * first lookup, and every image in it is loaded during that build. A light-scheme lookup tries the
 * light table first and then falls back to the dark table, which covers the kinds the light table
 * lacks. allCases lists every kind with both states.
 */
#include "QRVKIcon/Icon.hpp"

#include "Platform/Graphics/ResourceBundle.hpp"

#include <map>
#include <utility>

namespace QRVKIcon {

namespace {

    using platform::ControlStateValue;
    using Key = std::pair<Icon::Case, long>;
    using Table = std::map<Key, std::shared_ptr<platform::Image>>;

    std::shared_ptr<platform::Image> bundleImage(const std::string& resource)
    {
        // The bundle folder is resolved only once, on the first image load from either table.
        static const std::filesystem::path folder = platform::ResourceBundle::require("QRVKIcon", MUV_RESOURCE_ROOT);
        return platform::ResourceBundle::image(folder, resource);
    }

    // For a duplicate key, emplace keeps the first entry and drops any later ones.
    Table load(std::initializer_list<std::pair<Key, const char*>> entries)
    {
        Table table;
        for (const auto& [key, resource] : entries)
            table.emplace(key, bundleImage(resource));
        return table;
    }

    // Keys hold the state's raw value, which gives the std::map key an ordering.
    constexpr long off = ControlStateValue::off.rawValue;
    constexpr long on = ControlStateValue::on.rawValue;

    const Table& lightTable()
    {
        // This table has only play, rewindAll and loop; light lookups for autoNext and the panel
        // icon fall through to the dark table.
        static const Table table = load({
            { { Icon::Case::play, off }, "light-transport-play-off" },
            { { Icon::Case::play, on }, "light-transport-play-on" },
            { { Icon::Case::rewindAll, off }, "light-transport-rewind-all-off" },
            { { Icon::Case::rewindAll, on }, "light-transport-rewind-all-on" },
            { { Icon::Case::loop, off }, "light-transport-loop-off" },
            { { Icon::Case::loop, on }, "light-transport-loop-on" },
        });
        return table;
    }

    const Table& darkTable()
    {
        static const Table table = load({
            { { Icon::Case::play, off }, "dark-transport-play-off" },
            { { Icon::Case::play, on }, "dark-transport-play-on" },
            { { Icon::Case::rewindAll, off }, "dark-transport-rewind-all-off" },
            { { Icon::Case::rewindAll, on }, "dark-transport-rewind-all-on" },
            { { Icon::Case::loop, off }, "dark-transport-loop-off" },
            { { Icon::Case::loop, on }, "dark-transport-loop-on" },
            { { Icon::Case::autoNext, off }, "dark-transport-auto-next-off" },
            { { Icon::Case::autoNext, on }, "dark-transport-auto-next-on" },
            { { Icon::Case::horizontalPanelMinimize, off }, "horizontal-panel-minimize" },
            { { Icon::Case::horizontalPanelMinimize, on }, "horizontal-panel-maximize" },
        });
        return table;
    }

} // namespace

std::vector<Icon>& Icon::allCases()
{
    // Kind-major order gives 5 kinds × 2 states = 10 entries: play off, play on, rewindAll off,
    // and so on. Callers get a mutable reference to this shared vector.
    static std::vector<Icon> cases = [] {
        std::vector<Icon> result;
        for (auto kind : { Case::play, Case::rewindAll, Case::loop, Case::autoNext, Case::horizontalPanelMinimize })
            for (auto state : { ControlStateValue::off, ControlStateValue::on })
                result.push_back({ kind, state });
        return result;
    }();
    return cases;
}

std::shared_ptr<platform::Image> Icon::image() const
{
    return image(ColorScheme::current());
}

std::shared_ptr<platform::Image> Icon::image(ColorScheme scheme) const
{
    const Key key { kind, state.rawValue };
    // For example, autoNext on with light misses the light table and returns
    // "dark-transport-auto-next-on" from the dark table.
    if (scheme == ColorScheme::light)
        if (auto it = lightTable().find(key); it != lightTable().end())
            return it->second;
    if (auto it = darkTable().find(key); it != darkTable().end())
        return it->second;
    // A state whose raw value is neither off's nor on's misses both tables and gives null.
    return nullptr;
}

} // namespace QRVKIcon
