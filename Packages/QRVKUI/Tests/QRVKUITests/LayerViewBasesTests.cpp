/*
 * Unit tests for the layer-backed view bases: new controls and flipped views, corner-radius
 * masking, background colours, enabled state and alpha, contents scale on entering a window, and
 * window dragging by a movable view. Each test builds its views directly and reads the view and
 * its layer back, with no drawing. The two window tests call Application::shared() before making a
 * window. The last test builds the movable view from interface-file XML instead, so
 * registerClasses() must run before it.
 */
#include "QRVKUI/InterfaceClasses.hpp"
#include "QRVKUI/Layers/LayerViewBases.hpp"

#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/InterfaceFile.hpp"
#include "Platform/AppKit/Window.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using namespace QRVKUI;

namespace {

// Counts drag requests instead of dragging, so a test can see whether a mouse-down asked the
// window to move.
class DragCountingWindow : public Window {
public:
    using Window::Window;
    // Stays at zero until performWindowDrag runs; each call adds one.
    int drags = 0;
    void performWindowDrag(const Event&) override { ++drags; }
};

TEST(LayerViewBases, NewControlIsEnabledOpaqueLayerBackedAndFreeOfMaskConstraints)
{
    // LayerControl takes a frame. FlippedView is built with no arguments and must still come out
    // layer-backed and flipped.
    auto control = std::make_shared<LayerControl>(Rect(0, 0, 10, 10));
    EXPECT_TRUE(control->isEnabled());
    EXPECT_DOUBLE_EQ(control->alphaValue(), 1.0);
    EXPECT_TRUE(control->wantsLayer());
    EXPECT_FALSE(control->translatesAutoresizingMaskIntoConstraints());
    auto view = std::make_shared<FlippedView>();
    EXPECT_TRUE(view->wantsLayer());
    EXPECT_TRUE(view->isFlipped());
    EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
}

TEST(LayerViewBases, EveryRadiusAssignmentMasksToBounds)
{
    auto control = std::make_shared<LayerControl>(Rect(0, 0, 10, 10));
    auto view = std::make_shared<LayerView>(Rect(0, 0, 10, 10));
    // Until assigned, the layer keeps its own masking and all four corners.
    EXPECT_FALSE(view->layer()->masksToBounds());
    // A view reports 0 until corners are set on it, while its layer still holds the full
    // allCorners mask.
    EXPECT_EQ(view->maskedCorners(), 0u);
    EXPECT_EQ(view->layer()->maskedCorners(), unsigned(allCorners));
    // A radius of zero still counts as an assignment, so both layers must switch masksToBounds on
    // after this call.
    control->setCornerRadius(0);
    view->setCornerRadius(0);
    EXPECT_TRUE(control->layer()->masksToBounds());
    EXPECT_TRUE(view->layer()->masksToBounds());
    view->setMaskedCorners(minXMinYCorner);
    EXPECT_EQ(view->layer()->maskedCorners(), unsigned(minXMinYCorner));
}

TEST(LayerViewBases, BackgroundColourFollowsDrawsBackground)
{
    auto control = std::make_shared<LayerControl>(Rect(0, 0, 10, 10));
    control->setBackgroundColor(Color::sRGB(1, 0, 0));
    EXPECT_EQ(control->layer()->backgroundColor(), Color::sRGB(1, 0, 0));
    // Clearing with nullopt must clear the layer too, not leave the red colour set before.
    control->setBackgroundColor(std::nullopt);
    EXPECT_FALSE(control->layer()->backgroundColor());

    auto view = std::make_shared<LayerView>(Rect(0, 0, 10, 10));
    // With drawing off, the colour is stored but hidden: both the view getter and the layer read
    // empty.
    view->setDrawsBackground(false);
    view->setBackgroundColor(Color::sRGB(0, 1, 0));
    EXPECT_FALSE(view->backgroundColor());
    EXPECT_FALSE(view->layer()->backgroundColor());
    // Turning drawing back on brings out the colour stored while it was off, with no second
    // setBackgroundColor call.
    view->setDrawsBackground(true);
    EXPECT_EQ(view->backgroundColor(), Color::sRGB(0, 1, 0));
    EXPECT_EQ(view->layer()->backgroundColor(), Color::sRGB(0, 1, 0));
}

TEST(LayerViewBases, EnabledStateAndAlphaReachDirectControlSubviewsOnly)
{
    auto control = std::make_shared<LayerControl>(Rect(0, 0, 100, 100));
    auto direct = std::make_shared<Control>(Rect(0, 0, 10, 10));
    auto plain = std::make_shared<View>(Rect(20, 0, 10, 10));
    auto nested = std::make_shared<Control>(Rect(0, 0, 5, 5));
    // The nested control sits under a plain View, two levels below the LayerControl, so the
    // enabled change must not reach it.
    plain->addSubview(nested);
    control->addSubview(direct);
    control->addSubview(plain);

    // Disabling dims only the LayerControl itself, to alpha 0.7, and the same value reaches its
    // layer's opacity.
    control->setEnabled(false);
    EXPECT_DOUBLE_EQ(control->alphaValue(), 0.7);
    EXPECT_FLOAT_EQ(control->layer()->opacity(), 0.7f);
    EXPECT_FALSE(direct->isEnabled());
    EXPECT_TRUE(nested->isEnabled());
    // Alpha is the subtree's: the subviews keep their own.
    EXPECT_DOUBLE_EQ(direct->alphaValue(), 1.0);

    control->setEnabled(true);
    EXPECT_DOUBLE_EQ(control->alphaValue(), 1.0);
    EXPECT_TRUE(direct->isEnabled());
}

TEST(LayerViewBases, EnteringAWindowGivesEverySublayerItsScale)
{
    Application::shared();
    auto window = Window::make(Rect(0, 0, 100, 100), { StyleMask::titled });
    // A scale of 2 is set before the view joins the window, so the test sees whether adding the
    // view passes the scale down.
    window->setBackingScaleFactor(2);
    auto view = std::make_shared<LayerView>(Rect(0, 0, 50, 50));
    auto sublayer = Layer::make();
    auto deep = Layer::make();
    sublayer->addSublayer(deep);
    view->layer()->addSublayer(sublayer);
    auto inner = std::make_shared<LayerControl>(Rect(0, 0, 10, 10));
    view->addSubview(inner);

    // Adding the view to the content view is the step that must set scale 2 on the view's layer,
    // on sublayers at every depth and on the layer of the subview control.
    window->contentView()->addSubview(view);
    EXPECT_EQ(view->layer()->contentsScale(), 2);
    EXPECT_EQ(sublayer->contentsScale(), 2);
    EXPECT_EQ(deep->contentsScale(), 2);
    EXPECT_EQ(inner->layer()->contentsScale(), 2);

    // Leaving the window does not undo the scale: the deepest sublayer keeps 2.
    view->removeFromSuperview();
    EXPECT_EQ(deep->contentsScale(), 2);
}

TEST(LayerViewBases, MovableWindowViewDragsOnlyWhenAllowed)
{
    Application::shared();
    // A content view is set first, because the movable view has to sit inside the window's view
    // tree to reach it.
    auto window = std::make_shared<DragCountingWindow>(Rect(0, 0, 100, 100), StyleMask { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 100, 100)));
    auto movable = std::make_shared<MovableWindowView>(Rect(0, 0, 100, 100));
    window->contentView()->addSubview(movable);
    // Point (5, 5) lies inside the 100 by 100 movable view. The event carries this window's
    // number.
    auto down = Event::mouseEvent(EventType::leftMouseDown, { 5, 5 }, {}, 0, window->windowNumber());

    EXPECT_TRUE(movable->mouseDownCanMoveWindow());
    // While dragging is allowed, a mouse-down must raise the window's drag count from 0 to 1.
    movable->mouseDown(*down);
    EXPECT_EQ(window->drags, 1);
    // Once dragging is off, a second mouse-down must leave the count at 1.
    movable->setAllowsDraggingWindow(false);
    EXPECT_FALSE(movable->mouseDownCanMoveWindow());
    movable->mouseDown(*down);
    EXPECT_EQ(window->drags, 1);
}

TEST(LayerViewBases, AnInterfaceFileCanTurnWindowDraggingOff)
{
    // Registers the kit's classes so the interface file can resolve the class name
    // "QRVKUI.MovableWindowView".
    registerClasses();
    // Wraps the given property XML in a one-object interface, parses it against the temporary
    // directory and instantiates it with no owner.
    auto load = [](const std::string& properties) {
        auto text = R"(<interface><objects><object id="m" class="QRVKUI.MovableWindowView" frame="0 0 50 20">)"
            + properties + "</object></objects></interface>";
        auto top = InterfaceFile::parse(text, "Movable.nib.xml", std::filesystem::temp_directory_path())
                       .instantiate(nullptr);
        // Returns null if instantiation made no top-level object or the first one is not a
        // MovableWindowView, so the ASSERT below stops the test.
        return top.empty() ? nullptr : std::dynamic_pointer_cast<MovableWindowView>(top.front());
    };
    // The bool property must reach the view and turn dragging off, as if
    // setAllowsDraggingWindow(false) had been called.
    auto fixed = load(R"(<bool key="allowsDraggingWindow">false</bool>)");
    ASSERT_TRUE(fixed);
    EXPECT_FALSE(fixed->allowsDraggingWindow());
    EXPECT_FALSE(fixed->mouseDownCanMoveWindow());
    // With no properties, the view keeps its default, which allows dragging.
    auto plain = load("");
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->allowsDraggingWindow());
}

} // namespace
