/*
 * Builds an identifier as the prefix, an underscore and a fresh random identifier.
 */
#include "MUVTime/Definitions/TimelineObjectFactory.hpp"

#include "QRVKUtils/Definitions/RandomIdentifier.hpp"

namespace MUVTime {

std::string TimelineObjectFactory::create(const std::string& prefix)
{
    return prefix + "_" + QRVKUtils::RandomIdentifier::uniqueId();
}

} // namespace MUVTime
