#pragma once

#include "Platform/Graphics/CGImage.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class View;
}

namespace VURIV {

// How owners reach floating status notifications: start a panel per identifier, feed it progress
// in percent, ask whether it runs and stop it. The asynchronous operations call their completion
// on the main thread once done. Main thread only.
class FloatingStatusNotificationAccess {
public:
    using Block = std::function<void()>;

    virtual ~FloatingStatusNotificationAccess() = default;

    virtual void startFloatingProgress(const std::shared_ptr<platform::View>& onView,
        std::optional<std::string> identifier, std::optional<std::string> string, platform::CGImageRef image,
        bool isIndeterminate, Block cancellationBlock)
        = 0;
    // Asynchronous; `progress` in percent.
    virtual void updateFloatingProgress(std::optional<std::string> identifier, std::optional<std::string> string,
        double progress, platform::CGImageRef image, Block completion = {})
        = 0;
    // Asynchronous; no identifier stops every panel.
    virtual void stopFloatingProgress(std::optional<std::string> identifier, Block completion = {}) = 0;
    // Asynchronous.
    virtual void floatingProgressIsActive(std::optional<std::string> identifier, std::function<void(bool)> completion)
        = 0;

    // A determinate panel.
    void startFloatingProgress(const std::shared_ptr<platform::View>& onView, std::optional<std::string> identifier,
        std::optional<std::string> string, platform::CGImageRef image, Block cancellationBlock);
    // An update that keeps the image.
    void updateFloatingProgress(
        std::optional<std::string> identifier, std::optional<std::string> string, double progress);
    // Asynchronous: an indeterminate panel, then, awaited, an update to 100 with the same text and image.
    void startFloatingWait(const std::shared_ptr<platform::View>& onView, std::optional<std::string> identifier,
        std::optional<std::string> string, platform::CGImageRef image, Block cancellationBlock, Block completion = {});
};

} // namespace VURIV
