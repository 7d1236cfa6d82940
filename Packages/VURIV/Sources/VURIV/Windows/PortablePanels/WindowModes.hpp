#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

#include <ostream>
#include <string>

namespace VURIV {

// Where a portable panel lives: in its host view, in a window of its own, or where the system puts it.
enum class DockableWindowMode { docked, undocked, automatic };

// Whether a portable panel's own window floats above the others.
enum class FloatingWindowMode { floating, normal };

// Requests a docked panel may raise to its owner.
enum class DockablePanelEvent { hide, toggleDocked };

// "docked", "undocked", "automatic".
std::string description(DockableWindowMode mode);
std::ostream& operator<<(std::ostream& stream, DockableWindowMode mode);
// The action that leaves the mode: "Dock" for a detached panel, "Detach" otherwise.
std::string menuTitle(DockableWindowMode mode);
// docked and undocked swap; automatic stays.
DockableWindowMode toggled(DockableWindowMode mode);

// "Floating", "Normal".
std::string menuTitle(FloatingWindowMode mode);
FloatingWindowMode toggled(FloatingWindowMode mode);

// Keyed form: { "<case>": {} }. Decoding throws a DecodingError unless exactly one case key is present.
void encode(platform::Encoder& encoder, DockableWindowMode mode);
void encode(platform::Encoder& encoder, FloatingWindowMode mode);
DockableWindowMode decodeDockableWindowMode(const platform::Decoder& decoder);
FloatingWindowMode decodeFloatingWindowMode(const platform::Decoder& decoder);

} // namespace VURIV
