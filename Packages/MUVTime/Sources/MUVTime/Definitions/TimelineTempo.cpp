/*
 * Holds a timeline's internal, virtual and master tempos and derives from them a playback rate and
 * the tempo shown by the visual time. Each tempo update calls recompute, which sets the visual
 * tempo first and then the stored rate. The lock flag only masks that rate in rate and ratio and
 * switches the visual tempo. Coding writes and reads all eight stored fields as they are.
 */
#include "MUVTime/Definitions/TimelineTempo.hpp"

#include "Platform/Foundation/DoubleDescription.hpp"

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"

namespace MUVTime {

TimelineTempo::TimelineTempo()
    : m_visualTime(30)
{
    // The visual time starts with no tempo, so tempoIsSet is false until a tempo arrives.
    m_visualTime.setTempo(std::nullopt);
}

void TimelineTempo::setLockNaturalTempo(bool lock)
{
    m_lockNaturalTempo = lock;
    updateVisualTempo();
}

double TimelineTempo::rate() const
{
    return m_lockNaturalTempo ? 1.0 : m_rate;
}

double TimelineTempo::ratio() const
{
    return m_lockNaturalTempo ? 1.0 : 1.0 / m_rate;
}

bool TimelineTempo::tempoIsSet() const
{
    auto& measure = m_visualTime.visualMeasure();
    return measure && measure->pixelsPerBeat() > 0;
}

double TimelineTempo::snapDivision(RulerSnapType type) const
{
    auto& measure = m_visualTime.visualMeasure();
    return measure ? MUVTime::snapDivision(type, *measure) : 1.0;
}

double TimelineTempo::calcuateRate() const
{
    auto internal = internalTempo();
    // Unlike recompute, this ignores useMasterTempo and the lock: internal 100 and virtual 150
    // give 1.5 even while locked.
    if (!internal)
        return 1;
    return virtualTempo().value_or(m_masterTempo) / *internal;
}

void TimelineTempo::update(double pixelsPerSecond)
{
    m_visualTime.setPixelsPerSecond(pixelsPerSecond);
}

void TimelineTempo::updateInternalTempo(std::optional<double> tempo)
{
    m_internalTempo.setWrappedValue(tempo);
    recompute();
}

void TimelineTempo::updateVirtualTempo(std::optional<double> tempo)
{
    m_virtualTempo.setWrappedValue(tempo);
    recompute();
}

void TimelineTempo::update(double masterTempo, bool useMasterTempo)
{
    // The negated test also turns away NaN, and a rejected call leaves useMasterTempo unchanged
    // too.
    if (!(masterTempo > 0))
        return;
    m_masterTempo = masterTempo;
    m_useMasterTempo = useMasterTempo;
    recompute();
}

void TimelineTempo::updateVisualTempo()
{
    // A locked tempo, or one without a virtual tempo, shows the internal tempo, which may be
    // nothing.
    m_visualTime.setTempo(m_lockNaturalTempo || !virtualTempo() ? internalTempo() : virtualTempo());
}

void TimelineTempo::recompute()
{
    updateVisualTempo();
    auto internal = internalTempo();
    // The rate stays 1 without an internal tempo, or when neither a virtual tempo nor the master
    // tempo is in use. Internal 100 with master 120 in use gives 1.2, and a virtual 150 gives 1.5
    // whether or not the master is used.
    if ((!m_useMasterTempo && !virtualTempo()) || !internal)
        m_rate = 1;
    else
        m_rate = virtualTempo().value_or(m_masterTempo) / *internal;
}

bool TimelineTempo::operator==(const TimelineTempo& other) const
{
    // Compares the derived rate(), so two locked tempos with different stored rates are equal.
    return m_visualTime == other.m_visualTime && rate() == other.rate() && internalTempo() == other.internalTempo();
}

std::string TimelineTempo::description() const
{
    auto optional
        = [](std::optional<double> value) { return value ? platform::doubleDescription(*value) : std::string("nil"); };
    return "[TimelineTempo internalTempo: " + optional(internalTempo()) + ", masterTempo: "
        + platform::doubleDescription(m_masterTempo) + ", " + "virtualTempo: " + optional(virtualTempo())
        + " rate: " + platform::doubleDescription(rate()) + ", ratio: " + platform::doubleDescription(ratio())
        + ", useMasterTempo: " + (m_useMasterTempo ? "true" : "false") + "]";
}

void TimelineTempo::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("visualTime", m_visualTime);
    container.encode("allowsTempoChange", m_allowsTempoChange);
    container.encode("lockNaturalTempo", m_lockNaturalTempo);
    container.encode("internalTempo", m_internalTempo);
    container.encode("virtualTempo", m_virtualTempo);
    container.encode("masterTempo", m_masterTempo);
    container.encode("useMasterTempo", m_useMasterTempo);
    container.encode("_rate", m_rate);
}

TimelineTempo TimelineTempo::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    TimelineTempo tempo;
    // Starts from a default tempo and overwrites every field, so the constructor's empty visual
    // tempo does not survive; each key is required.
    tempo.m_visualTime = container.decode<QRVKTime::VisualMusicalTime>("visualTime");
    tempo.m_allowsTempoChange = container.decode<bool>("allowsTempoChange");
    tempo.m_lockNaturalTempo = container.decode<bool>("lockNaturalTempo");
    tempo.m_internalTempo = container.decode<MUVUtils::ZeroNilDouble>("internalTempo");
    tempo.m_virtualTempo = container.decode<MUVUtils::ZeroNilDouble>("virtualTempo");
    tempo.m_masterTempo = container.decode<double>("masterTempo");
    tempo.m_useMasterTempo = container.decode<bool>("useMasterTempo");
    tempo.m_rate = container.decode<double>("_rate");
    return tempo;
}

} // namespace MUVTime
