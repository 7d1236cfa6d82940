/*
 * Moves the four audio render settings across the link by keyed coding and prints them. The
 * decoding constructor and encode read and write the same four keys, so one side's archive reads
 * back on the other. registerClass hands the class registry a factory that builds settings through
 * that constructor.
 */
#include "MUVXPC/MUVRemoteExportSettings.hpp"

#include "Platform/Foundation/DoubleDescription.hpp"

namespace MUVXPC {

MUVRemoteExportSettings::MUVRemoteExportSettings(const platform::XPCKeyedUnarchiver& coder)
{
    m_preserveEffectsTails = coder.decodeBool("preserveEffectsTails");
    m_channels = coder.decodeInteger("channels");
    m_bitDepth = coder.decodeInteger("bitDepth");
    m_sampleRate = coder.decodeDouble("sampleRate");
}

void MUVRemoteExportSettings::registerClass()
{
    // A function-local static is initialised once, even with concurrent callers, so repeated calls
    // register the factory a single time.
    static const bool registered = [] {
        platform::XPCClassRegistry::registerClass(runtimeClassName,
            [](const platform::XPCKeyedUnarchiver& coder) { return std::make_shared<MUVRemoteExportSettings>(coder); });
        return true;
    }();
    (void)registered;
}

void MUVRemoteExportSettings::encode(platform::XPCKeyedArchiver& coder) const
{
    coder.encodeBool(m_preserveEffectsTails, "preserveEffectsTails");
    coder.encodeInteger(m_channels, "channels");
    coder.encodeInteger(m_bitDepth, "bitDepth");
    coder.encodeDouble(m_sampleRate, "sampleRate");
}

std::string shortestDescription(double value)
{
    return platform::doubleDescription(value);
}

std::string MUVRemoteExportSettings::description() const
{
    // With the defaults this gives "MUVRemoteExportSettings: preserveEffectsTails: true, channels:
    // 2, bitDepth: 24, sampleRate: 48000.0".
    return std::string("MUVRemoteExportSettings: preserveEffectsTails: ") + (m_preserveEffectsTails ? "true" : "false")
        + ", channels: " + std::to_string(m_channels) + ", bitDepth: " + std::to_string(m_bitDepth)
        + ", sampleRate: " + shortestDescription(m_sampleRate);
}

std::ostream& operator<<(std::ostream& stream, const MUVRemoteExportSettings& settings)
{
    return stream << settings.description();
}

} // namespace MUVXPC
