/*
 * Stores a ZeroNilDouble under one key and reads it back.
 */
#include "MUVUtils/PropertyWrappers/ZeroNilDouble.hpp"

namespace MUVUtils {

void ZeroNilDouble::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encodeIfPresent("wrappedValue", m_wrappedValue);
}

ZeroNilDouble ZeroNilDouble::decode(const platform::Decoder& decoder)
{
    ZeroNilDouble result;
    // The value is assigned directly rather than through setWrappedValue, and a missing key leaves
    // it absent.
    result.m_wrappedValue = decoder.container().decodeIfPresent<double>("wrappedValue");
    return result;
}

} // namespace MUVUtils
