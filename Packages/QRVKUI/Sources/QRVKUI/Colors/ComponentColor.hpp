#pragma once

#include "Platform/Graphics/Color.hpp"

#include <array>
#include <map>

namespace QRVKUI {

// One colour for the on state and one for every other state.
struct SelectedColor {
    platform::Color selected = platform::Color::controlAccentColor();
    platform::Color unselected = platform::Color::controlColor();

    SelectedColor() = default;
    SelectedColor(platform::Color selected, platform::Color unselected)
        : selected(selected)
        , unselected(unselected)
    {
    }

    // The colour for a control state: selected only while on (off and mixed are unselected).
    const platform::Color& forState(bool isOn) const { return isOn ? selected : unselected; }
    bool operator==(const SelectedColor&) const = default;
};

// A widget's colours by role, each a selected/unselected pair. Shared by reference: every holder of
// one set sees changes made through any of them. Derived sets replace entries after the base's.
class ComponentColor {
public:
    enum class Key { background, text, stroke };
    static constexpr std::array<Key, 3> allCases { Key::background, Key::text, Key::stroke };

    // The default pairs: accent colour when selected; control background, control text and control
    // colour otherwise.
    ComponentColor();
    virtual ~ComponentColor() = default;

    virtual const std::map<Key, SelectedColor>& collection() const { return m_collection; }
    virtual void setCollection(std::map<Key, SelectedColor> collection) { m_collection = std::move(collection); }
    // The pair for a key; SelectedColor() (accent, control colour) for a key without an entry.
    virtual SelectedColor get(Key key) const;
    // Adds or replaces the key's pair.
    virtual void set(Key key, SelectedColor color) { m_collection[key] = color; }
    SelectedColor operator[](Key key) const { return get(key); }

private:
    std::map<Key, SelectedColor> m_collection;
};

} // namespace QRVKUI
