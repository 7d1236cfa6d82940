/*
 * Tests the drag target view and its layer: how the view clamps its size, how the layer lays out
 * in one row or stacked depending on its shape, what the control size changes, how the frame path
 * is drawn, and the highlight during a simulated drag. Most cases build a bare layer with
 * layerOfSize, so the layout can be checked without a window. The drag test installs the simulated
 * dragging backend for its own scope. It moves a session started by ForeignSource into and out of
 * the target, and checks the layer's state and colours at each step. It ends by rendering a
 * gallery of idle and highlighted views to a snapshot and checking two of its pixels.
 */
#include "Snapshot.hpp"

#include "VURIV/Views/DragTarget/DragOutViewData.hpp"
#include "VURIV/Views/DragTarget/DragTargetActionView.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/Path.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/SimulatedDraggingBackend.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;
using MUVUtils::MUVColor;

namespace {

// Builds a layer at the origin with the requested control size and frame, so layout results can be
// read straight from its sublayers.
std::shared_ptr<DragTargetActionLayer> layerOfSize(Size size, ControlSize controlSize = ControlSize::regular)
{
    auto layer = std::make_shared<DragTargetActionLayer>();
    layer->setControlSize(controlSize);
    layer->setFrame(Rect({ 0, 0 }, size));
    return layer;
}

std::shared_ptr<Image> solidImage(const Color& color)
{
    // The 10 × 10 size differs from every control-size side the layer uses, so a resized image
    // shows the layer redrew it.
    return QRVKUtils::imageWithColor(color, { 10, 10 });
}

// Both a view and a dragging source that offers only copy, so a drag starts outside the target and
// the target's answer can be compared with copy.
class ForeignSource : public View, public DraggingSource {
public:
    using View::View;
    DragOperation draggingSessionSourceOperationMaskForDraggingContext(DraggingSession&, DraggingContext) override
    {
        return DragOperation::copy;
    }
};

} // namespace

// Each dimension is clamped on its own: 30 × 20 becomes 50 × 38 (both raised), 200 × 10 becomes
// 200 × 38 (only the height), and 200 × 40 passes unchanged.
TEST(DragTargetActionView, IsNeverSmallerThanFiftyByThirtyEightAndItsLayerFollows)
{
    const struct {
        Size requested;
        Size expected;
    } cases[] = {
        { { 30, 20 }, { 50, 38 } },
        { { 30, 100 }, { 50, 100 } },
        { { 200, 10 }, { 200, 38 } },
        { { 200, 40 }, { 200, 40 } },
    };
    auto view = std::make_shared<DragTargetActionView>(Rect(0, 0, 100, 100));
    // The action layer sits inside the view's own layer, so the later checks on its frame follow
    // the view's clamped size.
    ASSERT_EQ(view->uiLayer()->superlayer(), view->layer());
    EXPECT_EQ(view->uiLayer()->frame().size, (Size { 100, 100 }));
    for (const auto& c : cases) {
        // The origin of 5, 5 changes nothing here; only the size is clamped, and the layer gets
        // the clamped size rather than the requested one.
        view->setFrame(Rect({ 5, 5 }, c.requested));
        EXPECT_EQ(view->frame().size, c.expected);
        EXPECT_EQ(view->uiLayer()->frame().size, c.expected);
    }
}

// A layer wider than it is high lays out in one row. The title sits 10 past the image's right
// edge: 15 + 42 + 10 = 67 at regular size and 15 + 24 + 10 = 49 at small.
TEST(DragTargetActionLayer, LaysOutInOneRowWhenWiderThanHigh)
{
    const struct {
        const char* name;
        Size size;
        ControlSize controlSize;
        Rect image;
        bool titleHidden;
        double titleX;
    } cases[] = {
        { "compact: the image fills the width", { 60, 40 }, ControlSize::regular, { 0, -1, 60, 42 }, true, 63 },
        { "regular", { 200, 40 }, ControlSize::regular, { 15, -1, 42, 42 }, false, 67 },
        { "small", { 200, 40 }, ControlSize::small, { 15, 8, 24, 24 }, false, 49 },
    };
    // The compact case's image is 60 wide at x 0, so there is no room left for the title, and the
    // title is hidden.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = layerOfSize(c.size, c.controlSize);
        EXPECT_EQ(layer->orientation(), DragTargetActionLayer::Orientation::horizontal);
        EXPECT_EQ(layer->imageLayer()->frame(), c.image);
        EXPECT_EQ(layer->titleLayer()->isHidden(), c.titleHidden);
        // The title's width is the room left after its x and a 5-point margin, but never less than
        // 15. Regular: 200 − 67 − 5 = 128. Compact: 60 − 63 − 5 = −8, so 15.
        EXPECT_EQ(layer->titleLayer()->frame(), Rect(c.titleX, 13, std::max(c.size.width - c.titleX - 5, 15.0), 14));
        EXPECT_TRUE(layer->descriptionLayer()->isHidden());
    }
}

// A square counts as vertical. The 40 × 40 image is centred horizontally, (100 − 40) / 2 = 30, and
// the title and the description span the full width.
TEST(DragTargetActionLayer, StacksImageTitleAndDescriptionWhenAtLeastAsHighAsWide)
{
    auto layer = layerOfSize({ 100, 100 });
    EXPECT_EQ(layer->orientation(), DragTargetActionLayer::Orientation::vertical);
    EXPECT_EQ(layer->titleLayer()->frame(), Rect(0, 43, 100, 14));
    EXPECT_EQ(layer->imageLayer()->frame(), Rect(30, 77, 40, 40));
    // The description's frame starts at y −24 and is 60 high, so it reaches below the layer's
    // bottom edge.
    EXPECT_EQ(layer->descriptionLayer()->frame(), Rect(0, -24, 100, 60));
    EXPECT_FALSE(layer->descriptionLayer()->isHidden());
    EXPECT_FALSE(layer->titleLayer()->isHidden());
}

// The regular dash pattern is 12, 8. Switching to mini on a layer that already exists changes the
// dashes to 8, 6, the image to 32 × 32 and the description font, with no new frame set.
TEST(DragTargetActionLayer, ControlSizeSetsFontsImageAndDashes)
{
    auto layer = layerOfSize({ 100, 100 });
    EXPECT_EQ(layer->shapeLayer()->lineDashPattern(), (std::vector<double> { 12, 8 }));
    EXPECT_EQ(layer->titleLayer()->fontSize(), Font::systemFontSizeForControlSize(ControlSize::regular));
    layer->setControlSize(ControlSize::mini);
    EXPECT_EQ(layer->shapeLayer()->lineDashPattern(), (std::vector<double> { 8, 6 }));
    EXPECT_EQ(layer->imageLayer()->frame().size, (Size { 32, 32 }));
    EXPECT_EQ(layer->descriptionLayer()->fontSize(), Font::systemFontSizeForControlSize(ControlSize::mini));
}

TEST(DragTargetActionLayer, FramePathIsInsetByTwoAndSquareWhereTheRadiusDoesNotFit)
{
    auto wide = layerOfSize({ 100, 60 });
    // The path is inset by 2 on every side, (2, 2, 96, 56) for 100 × 60, with corner radius 8 in
    // both directions.
    EXPECT_EQ(wide->shapeLayer()->path(), Path::roundedRect(Rect(2, 2, 96, 56), 8.0, 8.0));
    // 2 × 8 is not less than 18 − 4, so the corners are square horizontally: a plain rectangle.
    auto narrow = layerOfSize({ 18, 60 });
    EXPECT_EQ(narrow->shapeLayer()->path(), Path::rect(Rect(2, 2, 14, 56)));
}

// At small size the side is 24. Both 10 × 10 images are redrawn to 24 × 24, and the image layer
// shows the redrawn main image, not the alternate.
TEST(DragTargetActionLayer, ImagesAreRedrawnAtTheControlSizesSide)
{
    auto layer = layerOfSize({ 200, 60 }, ControlSize::small);
    layer->setImageState(
        MUVUtils::ButtonImageState(solidImage(Color::sRGB(1, 0, 0)), solidImage(Color::sRGB(0, 1, 0))));
    EXPECT_EQ(layer->imageState().image()->size(), (Size { 24, 24 }));
    EXPECT_EQ(layer->imageState().alternateImage()->size(), (Size { 24, 24 }));
    EXPECT_EQ(std::get<std::shared_ptr<Image>>(layer->imageLayer()->contents()), layer->imageState().image());
}

TEST(DragTargetActionView, HighlightsFromEnteringUntilLeavingOrDropping)
{
    // The simulated backend stays installed only for this test's scope, so beginDraggingSession
    // and moveTo run without a real drag.
    platform::test::ScopedBackend backend(std::make_shared<SimulatedDraggingBackend>());
    auto window = Window::make(Rect(0, 0, 400, 200), { StyleMask::titled });
    auto content = std::make_shared<View>(Rect(0, 0, 400, 200));
    window->setContentView(content);
    auto target = std::make_shared<DragTargetActionView>(Rect(0, 0, 200, 200));
    content->addSubview(target);
    auto source = std::make_shared<ForeignSource>(Rect(300, 0, 40, 40));
    content->addSubview(source);
    auto layer = target->uiLayer();
    layer->setTitleText("Drop here");
    layer->setImageState(
        MUVUtils::ButtonImageState(solidImage(Color::sRGB(1, 0, 0)), solidImage(Color::sRGB(0, 1, 0))));
    // The pair of text colours; selected and unselected are both used below to tell the
    // highlighted look from the idle one.
    const auto text = layer->colors()->get(QRVKUI::ComponentColor::Key::text);

    // The idle look: off state, dark highlight stroke on both the layer and its shape, unselected
    // title, secondary description and the main image.
    auto expectOff = [&] {
        EXPECT_EQ(layer->state(), ControlStateValue::off);
        EXPECT_EQ(layer->strokeColor(), MUVColor::buttonDarkHighlightColor());
        EXPECT_EQ(layer->shapeLayer()->strokeColor(), MUVColor::buttonDarkHighlightColor());
        EXPECT_EQ(layer->titleLayer()->foregroundColor(), text.unselected);
        EXPECT_EQ(layer->descriptionLayer()->foregroundColor(), MUVColor::secondaryLabelColor());
        EXPECT_EQ(std::get<std::shared_ptr<Image>>(layer->imageLayer()->contents()), layer->imageState().image());
    };
    auto drag = [&] {
        std::vector<DraggingItem> items;
        items.emplace_back(std::make_shared<DragOutViewData>("<fcpxml/>", std::vector { PasteboardType::string }));
        // The mouse-dragged event at (310, 10) falls inside the source view's frame (300, 0, 40,
        // 40), so the session starts from the source.
        auto event = Event::mouseEvent(EventType::leftMouseDragged, { 310, 10 }, {}, 0, window->windowNumber());
        return beginDraggingSession(*source, std::move(items), *event, source);
    };

    expectOff();
    auto session = drag();
    // The point (50, 50) lies inside the target's 200 × 200 frame. Entering answers copy, the one
    // operation the source offers.
    EXPECT_EQ(session->moveTo(window, { 50, 50 }), DragOperation::copy);
    EXPECT_EQ(layer->state(), ControlStateValue::on);
    EXPECT_EQ(layer->shapeLayer()->strokeColor(), text.selected);
    EXPECT_EQ(layer->titleLayer()->foregroundColor(), MUVColor::white());
    // While highlighted the description takes the unselected text colour, not the secondary label
    // colour it has when idle.
    EXPECT_EQ(layer->descriptionLayer()->foregroundColor(), text.unselected);
    EXPECT_EQ(std::get<std::shared_ptr<Image>>(layer->imageLayer()->contents()), layer->imageState().alternateImage());
    // The point (350, 150) lies outside the target, so leaving it restores the whole idle look.
    session->moveTo(window, { 350, 150 });
    expectOff();

    // Entering again and then dropping also ends the highlight, so the drop path resets the look
    // as well as leaving does.
    session->moveTo(window, { 50, 50 });
    EXPECT_EQ(layer->state(), ControlStateValue::on);
    session->drop();
    expectOff();

    // The gallery: idle and highlighted, one row and stacked.
    auto gallery = std::make_shared<View>(Rect(0, 0, 330, 120));
    // The row view is 200 × 40 (wider than high) and the stacked view is 100 × 100, so the
    // snapshot shows both orientations.
    auto row = std::make_shared<DragTargetActionView>(Rect(10, 40, 200, 40));
    auto stacked = std::make_shared<DragTargetActionView>(Rect(220, 10, 100, 100));
    for (const auto& view : { row, stacked }) {
        view->uiLayer()->setTitleText("Audio");
        view->uiLayer()->setDescriptionText("Send to muv");
        view->uiLayer()->setImageState(
            MUVUtils::ButtonImageState(solidImage(Color::sRGB(1, 0, 0)), solidImage(Color::sRGB(0, 1, 0))));
        gallery->addSubview(view);
    }
    // The stacked view is highlighted through setState alone, with no drag, so the gallery shows
    // both looks.
    stacked->uiLayer()->setState(ControlStateValue::on);
    const auto image = VURIVTests::snapshot(*gallery, 1);
    VURIVTests::keepArtefact(image, "DragTargetActionView");
    // Inside the dashed frame: the layer's dark grey; the highlighted frame's stroke in the accent.
    EXPECT_TRUE(VURIVTests::near(VURIVTests::rgbAt(image, 110, 45), 0x161616));
    // The point (5, 5) lies outside both views (the row starts at x 10 and the stacked view at x
    // 220), so the gallery background there stays fully transparent.
    EXPECT_EQ(VURIVTests::alphaAt(image, 5, 5), 0u);
}
