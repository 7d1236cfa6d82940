/*
 * Checks the action-gated layers: which property keys each layer kind answers with an animation
 * action, how the allow-actions, allowed-array and color switches open or close those gates, that
 * a copy starts with the gates closed but keeps other properties, that a closed gate makes a
 * presented layer's changes immediate, and the text measuring and factory settings.
 */
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUtils/Extensions/AppKit/FontExtensions.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace QRVKUI;
using namespace QRVKUtils;
using platform::Layer;

namespace {

// One layer kind with the keys whose action must be non-null (open) and those that must be null
// (closed); each case makes a fresh layer so no setting carries over.
struct GateCase {
    const char* name;
    std::function<std::shared_ptr<Layer>()> make;
    std::vector<std::string> open;
    std::vector<std::string> closed;
};

} // namespace

TEST(ActionLayers, GatesOpenPerLayerAndPerKey)
{
    // By default only the gradient, shape and text layers open "colors", and the plain and player
    // layers open nothing; keys match case by case, so "Colors" stays closed on the gradient
    // layer.
    const std::vector<GateCase> cases {
        { "layer", [] { return std::make_shared<ActionCALayer>(); }, {},
            { "position", "bounds", "opacity", "contents", "colors" } },
        { "player", [] { return std::make_shared<ActionPlayerLayer>(); }, {}, { "position", "opacity" } },
        { "gradient", [] { return std::make_shared<ActionCAGradientLayer>(); }, { "colors" },
            { "locations", "startPoint", "Colors", "position" } },
        { "shape", [] { return std::make_shared<ActionCAShapeLayer>(); }, { "colors" },
            { "fillColor", "strokeColor", "foregroundColor", "position" } },
        { "text", [] { return std::make_shared<ActionCATextLayer>(); }, { "colors" },
            { "foregroundColor", "backgroundColor", "opacity" } },
    };
    for (const auto& c : cases) {
        auto layer = c.make();
        for (const auto& key : c.open)
            EXPECT_NE(layer->actionForKey(key), nullptr) << c.name << " " << key;
        for (const auto& key : c.closed)
            EXPECT_EQ(layer->actionForKey(key), nullptr) << c.name << " " << key;
    }
}

TEST(ActionLayers, AllowActionsGivesTheBaseAnswers)
{
    ActionCALayer layer;
    layer.setAllowActions(true);
    for (const char* key : { "position", "bounds", "opacity", "contents" })
        EXPECT_NE(layer.actionForKey(key), nullptr) << key;
    // A key with no rule of its own gets the same answer as the platform's default action.
    EXPECT_EQ(layer.actionForKey("noSuchProperty"), Layer::defaultActionForKey("noSuchProperty"));

    ActionCAGradientLayer gradient;
    // An empty allowed array closes even "colors" on the gradient layer, and the shape layer's
    // color switch does the same.
    gradient.setAllowedActionArray({});
    EXPECT_EQ(gradient.actionForKey("colors"), nullptr);

    ActionCAShapeLayer shape;
    shape.setAllowColorActions(false);
    EXPECT_EQ(shape.actionForKey("colors"), nullptr);
}

TEST(ActionLayers, ACopyStartsWithTheInitialGates)
{
    ActionCALayer original;
    original.setAllowActions(true);
    original.setOpacity(0.5f);
    // The copy keeps the opacity of 0.5 but not the opened gate.
    ActionCALayer copy(original);
    EXPECT_FALSE(copy.allowActions());
    EXPECT_EQ(copy.opacity(), 0.5f);
}

TEST(ActionLayers, ClosedGateMakesChangesImmediateAfterTheLayerWasShown)
{
    auto layer = std::make_shared<ActionCALayer>();
    // Marked as presented so a change could animate; with the gate closed the opacity change adds
    // no animation, and once opened the next change adds exactly one, under "opacity".
    layer->markPresented();
    layer->setOpacity(0.2f);
    EXPECT_TRUE(layer->animationKeys().empty());
    layer->setAllowActions(true);
    layer->setOpacity(0.8f);
    EXPECT_EQ(layer->animationKeys(), std::vector<std::string> { "opacity" });
}

TEST(ActionLayers, TextSizeMeasuresPlainStringsInTheFont)
{
    ActionCATextLayer layer;
    layer.setFrame({ 0, 0, 33, 12 });
    // With no string the size is the frame's, 33 × 12; a plain string is measured in the font,
    // while an attributed one measures like an empty string.
    EXPECT_EQ(layer.textSize(), (platform::Size { 33, 12 }));
    layer.setFont(smallSystemFont());
    layer.setString(std::string("Hello"));
    EXPECT_EQ(layer.textSize(), sizeFor(*smallSystemFont(), "Hello"));
    layer.setString(platform::AttributedString { "Hello", {} });
    EXPECT_EQ(layer.textSize(), sizeFor(*smallSystemFont(), ""));
}

TEST(ActionLayers, Factories)
{
    auto image = ActionCALayer::basicImageLayer(6);
    EXPECT_TRUE(image->allowActions());
    EXPECT_TRUE(image->masksToBounds());
    EXPECT_EQ(image->cornerRadius(), 6);
    EXPECT_EQ(image->contentsGravity(), platform::ContentsGravity::resizeAspectFill);

    auto text = ActionCATextLayer::basicTextLayer("Label", regularSystemFont(), platform::Color::whiteColor(),
        platform::TextLayerAlignmentMode::center, platform::ContentsGravity::center,
        platform::TextLayerTruncationMode::end);
    EXPECT_FALSE(text->allowActions());
    EXPECT_EQ(text->fontSize(), regularSystemFont()->pointSize());
    EXPECT_FALSE(text->isWrapped());
    EXPECT_EQ(text->truncationMode(), platform::TextLayerTruncationMode::end);
    EXPECT_EQ(std::get<std::string>(text->string()), "Label");
}
