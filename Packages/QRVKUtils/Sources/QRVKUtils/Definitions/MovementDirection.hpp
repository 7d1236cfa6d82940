#pragma once

#include <optional>

namespace QRVKUtils {

// A direction of movement with its signed unit values.
enum class MovementDirection : int { forward = 1, backward = -1 };

// The sign of a floating-point number (plus includes +0).
enum class FloatingPointSign { plus, minus };

int rawValue(MovementDirection direction);
int intValue(MovementDirection direction);
// The unit as an audio-unit parameter value.
float auValue(MovementDirection direction);
double doubleValue(MovementDirection direction);
double cgFloat(MovementDirection direction);
// true for forward.
bool boolValue(MovementDirection direction);
MovementDirection inverse(MovementDirection direction);

// 1 is forward, -1 backward; any other number gives nothing.
std::optional<MovementDirection> movementDirectionFromRawValue(int rawValue);
// forward for true, backward for false.
MovementDirection movementDirection(bool state);
MovementDirection movementDirection(FloatingPointSign sign);

} // namespace QRVKUtils
