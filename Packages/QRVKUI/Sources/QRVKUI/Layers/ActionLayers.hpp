#pragma once

#include "Platform/Graphics/Font.hpp"
#include "Platform/Graphics/GradientLayer.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/PlayerLayer.hpp"
#include "Platform/Graphics/ShapeLayer.hpp"
#include "Platform/Graphics/TextLayer.hpp"

#include <memory>
#include <string>
#include <vector>

// Layers whose implicit animations run only when their owner allows them: per layer with
// `allowActions`, and for colours per key. A closed gate makes every change take effect at once.
// A layer made from another one (the copy constructor) starts with the gates at their defaults.
namespace QRVKUI {

class ActionCALayer : public platform::Layer {
public:
    ActionCALayer() = default;
    explicit ActionCALayer(const platform::Layer& other)
        : platform::Layer(other)
    {
    }
    ActionCALayer(const ActionCALayer& other)
        : platform::Layer(other)
    {
    }

    bool allowActions() const { return m_allowActions; }
    void setAllowActions(bool allow) { m_allowActions = allow; }

    std::shared_ptr<platform::Animation> actionForKey(const std::string& key) override;

    // An image layer: aspect-fill contents, masked to its bounds with the corner radius, no edge
    // antialiasing, and its implicit animations on.
    static std::shared_ptr<ActionCALayer> basicImageLayer(double cornerRadius);

private:
    bool m_allowActions = false;
};

class ActionPlayerLayer : public platform::PlayerLayer {
public:
    ActionPlayerLayer() = default;
    explicit ActionPlayerLayer(const platform::Layer& other)
        : platform::PlayerLayer(other)
    {
    }
    ActionPlayerLayer(const ActionPlayerLayer& other)
        : platform::PlayerLayer(other)
    {
    }
    explicit ActionPlayerLayer(std::shared_ptr<platform::Player> player) { setPlayer(std::move(player)); }

    bool allowActions() const { return m_allowActions; }
    void setAllowActions(bool allow) { m_allowActions = allow; }

    std::shared_ptr<platform::Animation> actionForKey(const std::string& key) override;

private:
    bool m_allowActions = false;
};

class ActionCAGradientLayer : public platform::GradientLayer {
public:
    ActionCAGradientLayer() = default;
    explicit ActionCAGradientLayer(const platform::Layer& other)
        : platform::GradientLayer(other)
    {
    }
    ActionCAGradientLayer(const ActionCAGradientLayer& other)
        : platform::GradientLayer(other)
    {
    }

    bool allowActions() const { return m_allowActions; }
    void setAllowActions(bool allow) { m_allowActions = allow; }
    // Keys that animate even with `allowActions` off (exact match); "colors" by default.
    const std::vector<std::string>& allowedActionArray() const { return m_allowedActionArray; }
    void setAllowedActionArray(std::vector<std::string> keys) { m_allowedActionArray = std::move(keys); }

    std::shared_ptr<platform::Animation> actionForKey(const std::string& key) override;

private:
    bool m_allowActions = false;
    std::vector<std::string> m_allowedActionArray { "colors" };
};

class ActionCAShapeLayer : public platform::ShapeLayer {
public:
    ActionCAShapeLayer() = default;
    explicit ActionCAShapeLayer(const platform::Layer& other)
        : platform::ShapeLayer(other)
    {
    }
    ActionCAShapeLayer(const ActionCAShapeLayer& other)
        : platform::ShapeLayer(other)
    {
    }

    bool allowActions() const { return m_allowActions; }
    void setAllowActions(bool allow) { m_allowActions = allow; }
    // Lets keys containing "colors" animate while `allowActions` is off.
    bool allowColorActions() const { return m_allowColorActions; }
    void setAllowColorActions(bool allow) { m_allowColorActions = allow; }

    std::shared_ptr<platform::Animation> actionForKey(const std::string& key) override;

private:
    bool m_allowActions = false;
    bool m_allowColorActions = true;
};

class ActionCATextLayer : public platform::TextLayer {
public:
    ActionCATextLayer() = default;
    explicit ActionCATextLayer(const platform::Layer& other)
        : platform::TextLayer(other)
    {
    }
    ActionCATextLayer(const ActionCATextLayer& other)
        : platform::TextLayer(other)
    {
    }

    bool allowActions() const { return m_allowActions; }
    void setAllowActions(bool allow) { m_allowActions = allow; }
    bool allowColorActions() const { return m_allowColorActions; }
    void setAllowColorActions(bool allow) { m_allowColorActions = allow; }
    // The size the plain string takes in the layer's font; the frame size without a font.
    platform::Size textSize() const;

    std::shared_ptr<platform::Animation> actionForKey(const std::string& key) override;

    // A text layer set up in this order: alignment, font, font size (the font's), colour, not
    // wrapped, gravity, truncation, no edge antialiasing, no subpixel quantisation, then the string.
    static std::shared_ptr<ActionCATextLayer> basicTextLayer(const std::string& string,
        const std::shared_ptr<platform::Font>& font, const platform::Color& foregroundColor,
        platform::TextLayerAlignmentMode alignmentMode, platform::ContentsGravity contentsGravity,
        platform::TextLayerTruncationMode truncationMode);

private:
    bool m_allowActions = false;
    bool m_allowColorActions = true;
};

} // namespace QRVKUI
