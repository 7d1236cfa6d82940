/*
 * Draws a player's current frame, fitted to the layer's bounds by its video gravity and clipped to
 * them, and then the layer's ordinary drawing over it.
 */
#include "Platform/Graphics/PlayerLayer.hpp"

#include "Platform/Graphics/GraphicsContext.hpp"

namespace platform {

std::shared_ptr<PlayerLayer> PlayerLayer::make(std::shared_ptr<Player> player)
{
    auto layer = std::make_shared<PlayerLayer>();
    layer->setPlayer(std::move(player));
    return layer;
}

void PlayerLayer::drawInContext(GraphicsContext& context)
{
    if (m_player) {
        if (auto frame = m_player->currentFrame(); frame && frame->width() > 0 && frame->height() > 0) {
            // A negative vertical scale in the current transform means y grows upward, which the
            // gravity fit takes into account when placing the frame.
            const bool yUp = context.ctm().m22 < 0;
            const Rect target = rectForContentsGravity(
                m_videoGravity, { double(frame->width()), double(frame->height()) }, bounds(), yUp);
            context.saveGraphicsState();
            context.clipToRect(bounds());
            context.drawBitmap(frame->bitmap(), target, std::nullopt, true);
            context.restoreGraphicsState();
        }
    }
    Layer::drawInContext(context);
}

} // namespace platform
