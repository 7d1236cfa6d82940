#include "MUVXPC/MUVRemoteExportSettings.hpp"

#include <charconv>
#include <cmath>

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
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    auto magnitude = std::fabs(value);
    // Plain notation between 1e-4 and 2^53, exponent notation outside, as the platform prints doubles.
    bool plain = magnitude == 0 || (magnitude >= 1e-4 && magnitude < 9007199254740992.0);
    auto result = std::to_chars(
        buffer, buffer + sizeof buffer, value, plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    if (plain && text.find('.') == std::string::npos)
        text += ".0";
    return text;
}

std::string MUVRemoteExportSettings::description() const
{
    return std::string("MUVRemoteExportSettings: preserveEffectsTails: ") + (m_preserveEffectsTails ? "true" : "false")
        + ", channels: " + std::to_string(m_channels) + ", bitDepth: " + std::to_string(m_bitDepth)
        + ", sampleRate: " + shortestDescription(m_sampleRate);
}

std::ostream& operator<<(std::ostream& stream, const MUVRemoteExportSettings& settings)
{
    return stream << settings.description();
}

} // namespace MUVXPC
