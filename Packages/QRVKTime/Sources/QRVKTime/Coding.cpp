// Keyed coding of the timeline-scale types, kept together because the three nest in each other.
#include "QRVKTime/TimeSignature.hpp"
#include "QRVKTime/VisualMusicalMeasure.hpp"
#include "QRVKTime/VisualMusicalTime.hpp"

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

namespace QRVKTime {

// The key names are the stored format; renaming one makes earlier data unreadable.
void TimeSignature::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("numerator", m_numerator);
    container.encode("denominator", m_denominator);
}

TimeSignature TimeSignature::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    // Both values are looked up by key, so the unspecified order in which C++ evaluates these
    // arguments does not matter; a missing key fails the decode.
    return stored(container.decode<std::int64_t>("numerator"), container.decode<std::int64_t>("denominator"));
}

void VisualMusicalMeasure::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    // The time signature nests under its own key, using its own numerator and denominator keys.
    container.encode("timeSignature", m_timeSignature);
    container.encode("tempo", m_tempo);
    container.encode("pixelsPerSubdivision", m_pixelsPerSubdivision);
    container.encode("pixelsPerBeat", m_pixelsPerBeat);
    container.encode("pixelsPerBar", m_pixelsPerBar);
}

VisualMusicalMeasure VisualMusicalMeasure::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    return stored(container.decode<TimeSignature>("timeSignature"), container.decode<double>("tempo"),
        container.decode<double>("pixelsPerSubdivision"), container.decode<double>("pixelsPerBeat"),
        container.decode<double>("pixelsPerBar"));
}

void VisualMusicalTime::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    // The leading underscores are part of the stored key names and must be kept as they are.
    container.encode("_pixelsPerSecond", m_pixelsPerSecond);
    // Empty optionals write no key at all; decodeIfPresent reads an absent key back as empty.
    container.encodeIfPresent("_tempo", m_tempo);
    container.encodeIfPresent("timeSignature", m_timeSignature);
    container.encodeIfPresent("visualMeasure", m_visualMeasure);
}

VisualMusicalTime VisualMusicalTime::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    // Only "_pixelsPerSecond" is required; the other three may be missing.
    return stored(container.decode<double>("_pixelsPerSecond"), container.decodeIfPresent<double>("_tempo"),
        container.decodeIfPresent<TimeSignature>("timeSignature"),
        container.decodeIfPresent<VisualMusicalMeasure>("visualMeasure"));
}

} // namespace QRVKTime
