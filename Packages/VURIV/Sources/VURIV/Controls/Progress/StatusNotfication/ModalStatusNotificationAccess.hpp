#pragma once

#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusNotificationAccess.hpp"

#include "Platform/Graphics/CGImage.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Window;
}

namespace VURIV {

// One update of a modal progress: a text (none: "Please wait...") and a progress in percent.
struct ModalProgressEvent {
    std::optional<std::string> string;
    double progress = 0;
};

// How owners reach a modal progress. The operations run on the main thread and call their
// completion once done. Main thread only.
class ModalStatusNotificationAccess {
public:
    using Block = std::function<void()>;

    virtual ~ModalStatusNotificationAccess() = default;

    virtual void startModalProgress(const std::shared_ptr<platform::Window>& onWindow,
        std::optional<std::string> string, platform::CGImageRef image, bool isIndeterminate, Block cancellationBlock,
        Block completion = {})
        = 0;
    virtual void updateModalProgress(ModalProgressEvent event, Block completion = {}) = 0;
    virtual void stopModalProgress(Block completion = {}) = 0;

    // A determinate progress.
    void startModalProgress(const std::shared_ptr<platform::Window>& onWindow, std::optional<std::string> string,
        platform::CGImageRef image, Block cancellationBlock);
    // An indeterminate progress, then an update to 100 with the same text.
    void startModalWait(const std::shared_ptr<platform::Window>& onWindow, std::optional<std::string> string,
        platform::CGImageRef image, Block cancellationBlock, Block completion = {});
    // The text, with the bar kept full.
    void updateModalWait(std::optional<std::string> string, Block completion = {});
};

// Both kinds of status notification through one owner.
class StatusNotificationAccess : public FloatingStatusNotificationAccess, public ModalStatusNotificationAccess {
public:
    using FloatingStatusNotificationAccess::Block;
};

} // namespace VURIV
