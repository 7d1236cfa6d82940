#pragma once

#include "Platform/Graphics/Layer.hpp"

namespace platform {

// Something that yields video frames. There is no decoder on this platform; nothing makes one yet.
class Player {
public:
    virtual ~Player() = default;
    // The frame to show now, or nullptr when there is none.
    virtual CGImageRef currentFrame() const = 0;
};

// A layer that shows its player's current frame fitted to its bounds.
class PlayerLayer : public Layer {
public:
    static std::shared_ptr<PlayerLayer> make(std::shared_ptr<Player> player = nullptr);

    PlayerLayer() = default;
    explicit PlayerLayer(const Layer& other)
        : Layer(other)
    {
    }

    const std::shared_ptr<Player>& player() const { return m_player; }
    void setPlayer(std::shared_ptr<Player> player) { m_player = std::move(player); }
    // How the frame fits: resizeAspect (default), resizeAspectFill or resize.
    ContentsGravity videoGravity() const { return m_videoGravity; }
    void setVideoGravity(ContentsGravity gravity) { m_videoGravity = gravity; }

    void drawInContext(GraphicsContext& context) override;

private:
    std::shared_ptr<Player> m_player;
    ContentsGravity m_videoGravity = ContentsGravity::resizeAspect;
};

} // namespace platform
