/*
 * Gives each layer subclass an actionForKey that returns the base class's implicit animation only
 * when its gates are open, and otherwise returns none. It also builds preset image and text
 * layers, and text layers measure their plain string in their font.
 */
#include "QRVKUI/Layers/ActionLayers.hpp"

#include "Platform/Graphics/StringDrawing.hpp"

#include <algorithm>

namespace QRVKUI {

namespace {

    // Case-sensitive substring test: "colors" and "gradientColors" pass, "fillColor" does not.
    bool isColorKey(const std::string& key)
    {
        return key.find("colors") != std::string::npos;
    }

} // namespace

std::shared_ptr<platform::Animation> ActionCALayer::actionForKey(const std::string& key)
{
    // Closed, this returns no action; open, the base class decides.
    return m_allowActions ? platform::Layer::actionForKey(key) : nullptr;
}

std::shared_ptr<ActionCALayer> ActionCALayer::basicImageLayer(double cornerRadius)
{
    auto layer = std::make_shared<ActionCALayer>();
    layer->setContentsGravity(platform::ContentsGravity::resizeAspectFill);
    layer->setMasksToBounds(true);
    layer->setCornerRadius(cornerRadius);
    layer->setAllowsEdgeAntialiasing(false);
    // Turned on here, unlike the default of off.
    layer->setAllowActions(true);
    return layer;
}

std::shared_ptr<platform::Animation> ActionPlayerLayer::actionForKey(const std::string& key)
{
    return m_allowActions ? platform::PlayerLayer::actionForKey(key) : nullptr;
}

std::shared_ptr<platform::Animation> ActionCAGradientLayer::actionForKey(const std::string& key)
{
    // Either the flag or an exact list entry opens the gate; with the default list, "colors"
    // animates even while allowActions is off.
    const bool listed
        = std::find(m_allowedActionArray.begin(), m_allowedActionArray.end(), key) != m_allowedActionArray.end();
    return m_allowActions || listed ? platform::GradientLayer::actionForKey(key) : nullptr;
}

std::shared_ptr<platform::Animation> ActionCAShapeLayer::actionForKey(const std::string& key)
{
    // Colour keys get through on their own flag, which defaults to on.
    return m_allowActions || (m_allowColorActions && isColorKey(key)) ? platform::ShapeLayer::actionForKey(key)
                                                                      : nullptr;
}

std::shared_ptr<platform::Animation> ActionCATextLayer::actionForKey(const std::string& key)
{
    return m_allowActions || (m_allowColorActions && isColorKey(key)) ? platform::TextLayer::actionForKey(key)
                                                                      : nullptr;
}

platform::Size ActionCATextLayer::textSize() const
{
    // Without a font the frame size is returned unchanged.
    if (!font())
        return frame().size;
    // Only a plain string is measured; nothing or attributed text counts as empty.
    const auto* plain = std::get_if<std::string>(&string());
    platform::TextAttributes attributes;
    attributes.font = font();
    return platform::sizeWithAttributes(plain ? *plain : std::string(), attributes);
}

std::shared_ptr<ActionCATextLayer> ActionCATextLayer::basicTextLayer(const std::string& string,
    const std::shared_ptr<platform::Font>& font, const platform::Color& foregroundColor,
    platform::TextLayerAlignmentMode alignmentMode, platform::ContentsGravity contentsGravity,
    platform::TextLayerTruncationMode truncationMode)
{
    auto layer = std::make_shared<ActionCATextLayer>();
    layer->setAlignmentMode(alignmentMode);
    layer->setFont(font);
    // The size comes from the font only when one is given; a null font leaves the layer's size as
    // it is.
    if (font)
        layer->setFontSize(font->pointSize());
    layer->setForegroundColor(foregroundColor);
    layer->setWrapped(false);
    layer->setContentsGravity(contentsGravity);
    layer->setTruncationMode(truncationMode);
    layer->setAllowsEdgeAntialiasing(false);
    layer->setAllowsFontSubpixelQuantization(false);
    layer->setString(string);
    return layer;
}

} // namespace QRVKUI
