#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/PlayheadSync.hpp"

namespace MUVFCPXWorkflowExtensionUI {

std::optional<double> syncTimerInterval(const platform::CMTime& frameDuration)
{
    if (frameDuration.timescale < 1)
        return std::nullopt;
    double interval = static_cast<double>(frameDuration.value) / static_cast<double>(frameDuration.timescale);
    return interval < minimumSyncInterval ? minimumSyncInterval : interval;
}

} // namespace MUVFCPXWorkflowExtensionUI
