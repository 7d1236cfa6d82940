/*
 * Converts a direction to and from numbers, booleans and floating-point signs. Every numeric form
 * comes from `rawValue`, the enumerator's own integer. Going back from a number, only 1 and -1 are
 * accepted.
 */
#include "QRVKUtils/Definitions/MovementDirection.hpp"

namespace QRVKUtils {

int rawValue(MovementDirection direction)
{
    return static_cast<int>(direction);
}

int intValue(MovementDirection direction)
{
    return rawValue(direction);
}

float auValue(MovementDirection direction)
{
    return static_cast<float>(rawValue(direction));
}

double doubleValue(MovementDirection direction)
{
    return rawValue(direction);
}

double cgFloat(MovementDirection direction)
{
    return rawValue(direction);
}

bool boolValue(MovementDirection direction)
{
    // Only forward is true, so `movementDirection(boolValue(d))` gives back `d` for both forward
    // and backward.
    return direction == MovementDirection::forward;
}

MovementDirection inverse(MovementDirection direction)
{
    // Swaps forward and backward; anything that is not forward becomes forward.
    return direction == MovementDirection::forward ? MovementDirection::backward : MovementDirection::forward;
}

std::optional<MovementDirection> movementDirectionFromRawValue(int rawValue)
{
    if (rawValue == 1)
        return MovementDirection::forward;
    if (rawValue == -1)
        return MovementDirection::backward;
    return std::nullopt;
}

MovementDirection movementDirection(bool state)
{
    return state ? MovementDirection::forward : MovementDirection::backward;
}

MovementDirection movementDirection(FloatingPointSign sign)
{
    // Every sign other than plus, minus included, gives backward.
    return sign == FloatingPointSign::plus ? MovementDirection::forward : MovementDirection::backward;
}

} // namespace QRVKUtils
