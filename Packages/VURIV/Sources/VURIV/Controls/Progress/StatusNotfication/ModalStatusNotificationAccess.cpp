/*
 * Convenience forms of the modal progress calls, built only on the three abstract operations.
 */
#include "VURIV/Controls/Progress/StatusNotfication/ModalStatusNotificationAccess.hpp"

namespace VURIV {

using namespace platform;

void ModalStatusNotificationAccess::startModalProgress(const std::shared_ptr<Window>& onWindow,
    std::optional<std::string> string, CGImageRef image, Block cancellationBlock)
{
    startModalProgress(onWindow, std::move(string), std::move(image), false, std::move(cancellationBlock), Block());
}

void ModalStatusNotificationAccess::startModalWait(const std::shared_ptr<Window>& onWindow,
    std::optional<std::string> string, CGImageRef image, Block cancellationBlock, Block completion)
{
    // The text is copied, not moved, because the completion must pass it again. Once the start has
    // finished, an update to 100 percent fills the bar and then runs the owner's completion.
    startModalProgress(onWindow, string, std::move(image), true, std::move(cancellationBlock),
        [this, string, completion = std::move(completion)]() mutable {
            updateModalProgress({ string, 100 }, std::move(completion));
        });
}

void ModalStatusNotificationAccess::updateModalWait(std::optional<std::string> string, Block completion)
{
    updateModalProgress({ std::move(string), 100 }, std::move(completion));
}

} // namespace VURIV
