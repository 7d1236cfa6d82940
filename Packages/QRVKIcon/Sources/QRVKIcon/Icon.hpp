#pragma once

#include "QRVKIcon/ColorScheme.hpp"

#include "Platform/Graphics/ControlStateValue.hpp"
#include "Platform/Graphics/Image.hpp"

#include <memory>
#include <vector>

namespace QRVKIcon {

// A transport icon in a control state (off or on), whose image comes from the module's bundle
// "QRVKIcon_QRVKIcon.bundle" by colour scheme. Images are regular, 24 × 24 points.
struct Icon {
    enum class Case { play, rewindAll, loop, autoNext, horizontalPanelMinimize };

    Case kind;
    platform::ControlStateValue state;

    static Icon play(platform::ControlStateValue state) { return { Case::play, state }; }
    static Icon rewindAll(platform::ControlStateValue state) { return { Case::rewindAll, state }; }
    static Icon loop(platform::ControlStateValue state) { return { Case::loop, state }; }
    static Icon autoNext(platform::ControlStateValue state) { return { Case::autoNext, state }; }
    // Off minimises a horizontal panel, on maximises it.
    static Icon horizontalPanelMinimize(platform::ControlStateValue state)
    {
        return { Case::horizontalPanelMinimize, state };
    }

    // Every case off then on, in case order, until a new list is assigned. Main thread.
    static std::vector<Icon>& allCases();

    // The image for the current scheme.
    std::shared_ptr<platform::Image> image() const;
    // The light scheme's image where it has one, else the dark scheme's; nothing for a state other
    // than off or on.
    std::shared_ptr<platform::Image> image(ColorScheme scheme) const;

    bool operator==(const Icon&) const = default;
};

} // namespace QRVKIcon

template <> struct std::hash<QRVKIcon::Icon> {
    std::size_t operator()(const QRVKIcon::Icon& icon) const
    {
        const std::size_t kind = std::hash<int>()(static_cast<int>(icon.kind));
        return kind ^ (std::hash<long>()(icon.state.rawValue) + 0x9e3779b97f4a7c15ULL + (kind << 6) + (kind >> 2));
    }
};
