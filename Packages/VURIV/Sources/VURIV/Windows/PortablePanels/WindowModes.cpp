/*
 * Tables that give each dockable and floating mode its coded name, its menu title and the mode it
 * toggles to. Every lookup indexes a table by the enum's integer value, so the rows must stay in
 * the order of the enum's values. Encoding writes a mode's name, and decoding matches a name back
 * to its mode.
 */
#include "VURIV/Windows/PortablePanels/WindowModes.hpp"

#include <array>
#include <vector>

namespace VURIV {

namespace {

    struct DockableCase {
        DockableWindowMode mode;
        const char* name;
        const char* menuTitle;
        DockableWindowMode toggled;
    };
    // automatic toggles to itself and shares the title "Detach" with docked.
    constexpr std::array<DockableCase, 3> dockableCases { {
        { DockableWindowMode::docked, "docked", "Detach", DockableWindowMode::undocked },
        { DockableWindowMode::undocked, "undocked", "Dock", DockableWindowMode::docked },
        { DockableWindowMode::automatic, "automatic", "Detach", DockableWindowMode::automatic },
    } };

    struct FloatingCase {
        FloatingWindowMode mode;
        const char* name;
        const char* menuTitle;
        FloatingWindowMode toggled;
    };
    constexpr std::array<FloatingCase, 2> floatingCases { {
        { FloatingWindowMode::floating, "floating", "Floating", FloatingWindowMode::normal },
        { FloatingWindowMode::normal, "normal", "Normal", FloatingWindowMode::floating },
    } };

    const DockableCase& entry(DockableWindowMode mode)
    {
        // The row at position N must be the case whose value is N.
        return dockableCases[static_cast<std::size_t>(mode)];
    }

    const FloatingCase& entry(FloatingWindowMode mode)
    {
        return floatingCases[static_cast<std::size_t>(mode)];
    }

    template <class Cases> std::vector<std::string> caseNames(const Cases& cases)
    {
        std::vector<std::string> names;
        for (const auto& item : cases)
            names.emplace_back(item.name);
        return names;
    }

    template <class Cases> auto decodeCase(const platform::Decoder& decoder, const Cases& cases)
    {
        // Static per table type, so each table's name list is built once, on its first decode.
        static const std::vector<std::string> names = caseNames(cases);
        const auto decoded = platform::decodeEnumCase(decoder, names);
        for (const auto& item : cases)
            if (decoded.caseName == item.name)
                return item.mode;
        return cases.front().mode; // unreachable: decodeEnumCase only answers listed names
    }

} // namespace

// The description is the coded name.
std::string description(DockableWindowMode mode)
{
    return entry(mode).name;
}

std::ostream& operator<<(std::ostream& stream, DockableWindowMode mode)
{
    return stream << entry(mode).name;
}

std::string menuTitle(DockableWindowMode mode)
{
    return entry(mode).menuTitle;
}

DockableWindowMode toggled(DockableWindowMode mode)
{
    return entry(mode).toggled;
}

std::string menuTitle(FloatingWindowMode mode)
{
    return entry(mode).menuTitle;
}

FloatingWindowMode toggled(FloatingWindowMode mode)
{
    return entry(mode).toggled;
}

void encode(platform::Encoder& encoder, DockableWindowMode mode)
{
    // Written by name: undocked writes "undocked".
    platform::encodeEnumCase(encoder, entry(mode).name);
}

void encode(platform::Encoder& encoder, FloatingWindowMode mode)
{
    platform::encodeEnumCase(encoder, entry(mode).name);
}

DockableWindowMode decodeDockableWindowMode(const platform::Decoder& decoder)
{
    // Decoding accepts the same names that encode writes, so each encoded mode decodes back to
    // itself.
    return decodeCase(decoder, dockableCases);
}

FloatingWindowMode decodeFloatingWindowMode(const platform::Decoder& decoder)
{
    return decodeCase(decoder, floatingCases);
}

} // namespace VURIV
