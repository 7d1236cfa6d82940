/*
 * One generator, built on first use over the alphabet, serves every call, each asking for the
 * stated bits.
 */
#include "QRVKUtils/Definitions/RandomIdentifier.hpp"

#include "Platform/Foundation/SecureRandom.hpp"

namespace QRVKUtils {

std::string RandomIdentifier::uniqueId()
{
    static const platform::RandomStringGenerator generator(alphabet);
    return generator.string(static_cast<double>(bits));
}

} // namespace QRVKUtils
