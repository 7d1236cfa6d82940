/*
 * Stores a NilEmptyString under one key and reads it back.
 */
#include "MUVUtils/PropertyWrappers/NilEmptyString.hpp"

namespace MUVUtils {

void NilEmptyString::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encodeIfPresent("wrappedValue", m_wrappedValue);
}

NilEmptyString NilEmptyString::decode(const platform::Decoder& decoder)
{
    NilEmptyString result;
    // The value is assigned directly rather than through setWrappedValue, and a missing key leaves
    // it absent.
    result.m_wrappedValue = decoder.container().decodeIfPresent<std::string>("wrappedValue");
    return result;
}

} // namespace MUVUtils
