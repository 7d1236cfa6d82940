// Drags of another program over our windows on a real X server: each place the source asks about is
// answered for that place.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Testing/ForeignDrag.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

using namespace platform;
namespace real = platform::test::real;

namespace {

constexpr const char* placeType = "application/x-muv-place-test";

// Takes drops of the test's type, and keeps what the last one held.
class Destination : public View, public DraggingDestination {
public:
    using View::View;
    std::optional<std::string> dropped;

    DragOperation draggingEntered(DraggingInfo&) override { return DragOperation::copy; }
    bool performDragOperation(DraggingInfo& info) override
    {
        dropped = info.draggingPasteboard()->stringForType(PasteboardType(placeType)).value_or("(nothing)");
        return true;
    }
};

} // namespace

// A window that takes the drag only over one of its views: the first place inside that view is
// answered "taken", not with the answer for the place before, and a release there is delivered.
TEST(DropRealInput, AMoveFromAnotherProgramIsAnsweredForItsOwnPlace)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(200, 300, 400, 200), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 400, 200)));
    auto destination = std::make_shared<Destination>(Rect(200, 0, 200, 200));
    destination->registerForDraggedTypes({ placeType });
    window->contentView()->addSubview(destination);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*window));

    real::ForeignDrag drag(placeType, "the dropped document");
    ASSERT_TRUE(drag.started()) << drag.failure();
    const auto outside = real::screenPoint(*window, { 60, 100 });
    const auto before = real::screenPoint(*window, { 120, 100 });
    const auto inside = real::screenPoint(*destination, { 100, 100 });
    ASSERT_EQ(drag.moveTo(*window, outside), false) << "the place outside the view that takes the drag";
    ASSERT_EQ(drag.moveTo(*window, before), false) << "the place outside the view that takes the drag";
    EXPECT_EQ(drag.moveTo(*window, inside), true) << "the first place inside the view that takes the drag";
    ASSERT_TRUE(drag.release()) << "the source gave the drag up where the window last refused it";
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return destination->dropped.has_value(); }, 10));
    EXPECT_EQ(destination->dropped.value_or("(no drop)"), "the dropped document");
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return drag.finished().has_value(); }, 10));
    EXPECT_EQ(drag.finished(), true) << "the source was not told the drop was taken";
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
