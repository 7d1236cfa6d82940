#pragma once

#include "MUVXPC/MUVRemoteExportAudioModel.hpp"

#include "Platform/XPC/XPCCoder.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace MUVXPC {

// Audio render settings sent with the reconform and bounce requests. Crosses the link by secure keyed
// coding under the class name "MUVRemoteExportSettings" on both sides.
class MUVRemoteExportSettings : public MUVRemoteExportAudioModel {
public:
    static constexpr const char* runtimeClassName = "MUVRemoteExportSettings";

    MUVRemoteExportSettings() = default;
    // Decoding: the defaults first, then every key; a missing key reads as zero and replaces the default.
    explicit MUVRemoteExportSettings(const platform::XPCKeyedUnarchiver& coder);

    static bool supportsSecureCoding() { return true; }
    // Makes the class known to the decoder. Idempotent.
    static void registerClass();

    bool preserveEffectsTails() const override { return m_preserveEffectsTails; }
    void setPreserveEffectsTails(bool value) override { m_preserveEffectsTails = value; }
    std::int64_t channels() const override { return m_channels; }
    void setChannels(std::int64_t value) override { m_channels = value; }
    std::int64_t bitDepth() const override { return m_bitDepth; }
    void setBitDepth(std::int64_t value) override { m_bitDepth = value; }
    double sampleRate() const override { return m_sampleRate; }
    void setSampleRate(double value) override { m_sampleRate = value; }

    std::string className() const override { return runtimeClassName; }
    void encode(platform::XPCKeyedArchiver& coder) const override;
    std::string description() const;

private:
    bool m_preserveEffectsTails = true;
    std::int64_t m_channels = 2;
    std::int64_t m_bitDepth = 24;
    double m_sampleRate = 48000.0;
};

std::ostream& operator<<(std::ostream& stream, const MUVRemoteExportSettings& settings);

// A double as the platform prints it: the shortest text that reads back, with at least one
// fractional digit ("48000.0").
std::string shortestDescription(double value);

} // namespace MUVXPC
