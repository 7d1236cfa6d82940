/*
 * Convenience forms of the floating status calls. Each forwards to the abstract operations with a
 * fixed indeterminate flag, an empty image or empty blocks, so an implementer only supplies the
 * four virtual operations.
 */
#include "VURIV/Controls/Progress/StatusNotfication/FloatingStatusNotificationAccess.hpp"

namespace VURIV {

using namespace platform;

void FloatingStatusNotificationAccess::startFloatingProgress(const std::shared_ptr<View>& onView,
    std::optional<std::string> identifier, std::optional<std::string> string, CGImageRef image, Block cancellationBlock)
{
    startFloatingProgress(
        onView, std::move(identifier), std::move(string), std::move(image), false, std::move(cancellationBlock));
}

void FloatingStatusNotificationAccess::updateFloatingProgress(
    std::optional<std::string> identifier, std::optional<std::string> string, double progress)
{
    updateFloatingProgress(std::move(identifier), std::move(string), progress, CGImageRef(), Block());
}

void FloatingStatusNotificationAccess::startFloatingWait(const std::shared_ptr<View>& onView,
    std::optional<std::string> identifier, std::optional<std::string> string, CGImageRef image, Block cancellationBlock,
    Block completion)
{
    // Identifier, text and image are copied here, not moved, because the update below needs them
    // again. With FloatingStatusGroup, which runs operations in call order, the update lands after
    // the panel is registered.
    startFloatingProgress(onView, identifier, string, image, true, std::move(cancellationBlock));
    updateFloatingProgress(std::move(identifier), std::move(string), 100, std::move(image), std::move(completion));
}

} // namespace VURIV
