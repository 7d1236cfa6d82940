#pragma once

#include "QRVKTime/VisualMusicalMeasure.hpp"

#include <optional>
#include <string>

namespace MUVTime {

// How regions snap when they are moved.
enum class RegionSnapType { none, sync, start, end };

std::string rawValue(RegionSnapType type);
// Exact, case-sensitive; anything else gives nothing.
std::optional<RegionSnapType> regionSnapTypeFromRawValue(const std::string& rawValue);

// What the ruler snaps to.
enum class RulerSnapType { none, bar, beat, subdivision, frame, magnetic };

std::string rawValue(RulerSnapType type);
std::optional<RulerSnapType> rulerSnapTypeFromRawValue(const std::string& rawValue);
// Bar, beat and subdivision.
bool isBeatSnapped(RulerSnapType type);
bool isFrameSnapped(RulerSnapType type);
// Pixels per bar, beat or subdivision of the measure; 1 for the other types.
double snapDivision(RulerSnapType type, const QRVKTime::VisualMusicalMeasure& measure);

} // namespace MUVTime
