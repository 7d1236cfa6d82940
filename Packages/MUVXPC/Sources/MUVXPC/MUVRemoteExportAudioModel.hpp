#pragma once

#include "Platform/XPC/XPCCoder.hpp"

#include <cstdint>

namespace MUVXPC {

// The audio render settings as the link knows them: securely coded, with four read-write properties.
class MUVRemoteExportAudioModel : public platform::XPCSecureCoding {
public:
    virtual bool preserveEffectsTails() const = 0;
    virtual void setPreserveEffectsTails(bool value) = 0;
    virtual std::int64_t channels() const = 0;
    virtual void setChannels(std::int64_t value) = 0;
    virtual std::int64_t bitDepth() const = 0;
    virtual void setBitDepth(std::int64_t value) = 0;
    virtual double sampleRate() const = 0;
    virtual void setSampleRate(double value) = 0;
};

} // namespace MUVXPC
