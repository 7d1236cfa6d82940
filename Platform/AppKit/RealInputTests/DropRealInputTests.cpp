// Drags on a real X server: of another program over our windows, each place the source asks about
// answered for that place; and of ours out to another program.
#include "Platform/AppKit/Application.hpp"
#include "Platform/AppKit/Dragging.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/PasteboardItem.hpp"
#include "Platform/AppKit/View.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Testing/CopyingDragSource.hpp"
#include "Platform/Testing/ForeignDrag.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OwnDrag.hpp"
#include "Platform/Testing/RealInput.hpp"
#include "Platform/Testing/TestPictures.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;
namespace real = platform::test::real;

namespace {

constexpr const char* placeType = "application/x-muv-place-test";

// Takes drops of the test's type, and keeps what the last one held.
class Destination : public View, public DraggingDestination {
public:
    using View::View;
    std::optional<std::string> dropped;

    int entered = 0;
    int exited = 0;

    DragOperation draggingEntered(DraggingInfo&) override
    {
        ++entered;
        return DragOperation::copy;
    }
    void draggingExited(DraggingInfo*) override { ++exited; }
    bool performDragOperation(DraggingInfo& info) override
    {
        dropped = info.draggingPasteboard()->stringForType(PasteboardType(placeType)).value_or("(nothing)");
        return true;
    }
};

// Starts a drag of the test's type when the pointer moves with the button down, with its picture
// (where it has one) centred on the pointer.
class Source : public test::CopyingDragSource {
public:
    using CopyingDragSource::CopyingDragSource;
    std::shared_ptr<DraggingSession> session;
    std::shared_ptr<Image> picture;

    void mouseDown(const Event&) override { }
    void mouseDragged(const Event& event) override
    {
        if (session)
            return;
        auto item = PasteboardItem::make();
        item->setStringForType("the dragged document", PasteboardType(placeType));
        DraggingItem dragged(item);
        if (picture) {
            const auto at = convertPointFromView(event.locationInWindow(), nullptr);
            const auto size = picture->size();
            dragged.setDraggingFrame(
                { at.x - size.width / 2, at.y - size.height / 2, size.width, size.height }, picture);
        }
        session = beginDraggingSession(*this, { dragged }, event,
            std::static_pointer_cast<DraggingSource>(std::static_pointer_cast<CopyingDragSource>(shared_from_this())));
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

// A drag of ours that a view of ours took, and that then goes on to another program's window: the view
// hears that the drag left it as soon as the pointer is over the other program, not only at the release.
TEST(DropRealInput, ADragOfOursThatGoesOnToAnotherProgramLeavesOurTarget)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(200, 300, 400, 200), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 400, 200)));
    auto source = std::make_shared<Source>(Rect(0, 0, 150, 200));
    auto destination = std::make_shared<Destination>(Rect(200, 0, 200, 200));
    destination->registerForDraggedTypes({ placeType });
    window->contentView()->addSubview(source);
    window->contentView()->addSubview(destination);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*window));

    real::OwnDrag drag(*window);
    ASSERT_TRUE(drag.started()) << drag.failure();
    const auto from = real::screenPoint(*source);
    const auto over = real::screenPoint(*destination);
    const auto other = drag.otherProgramCentre();
    bool enteredOurs = false, overOther = false;
    std::optional<int> exitedWhileOverOther;
    drag.run([&](real::OwnDrag& hand) {
        hand.pressAt(from);
        hand.moveTo({ from.x + 20, from.y });
        hand.moveTo(over);
        enteredOurs = hand.waitOnMain([&] { return destination->entered > 0; });
        hand.moveTo(other);
        overOther = hand.waitUntilOverOtherProgram();
        hand.waitOnMain([&] {
            exitedWhileOverOther = destination->exited;
            return true;
        });
        hand.release();
    });
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return drag.finished() && source->endings.size() == 1; }, 60));
    ASSERT_TRUE(enteredOurs) << "the drag never reached our view";
    ASSERT_TRUE(overOther) << "the drag never reached the other program";
    EXPECT_EQ(exitedWhileOverOther, 1) << "our view still held the drag while it was over another program";
    EXPECT_EQ(destination->exited, 1);
    EXPECT_FALSE(destination->dropped);
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}

// A drag of ours carries the picture its source gave under the pointer, as far from it as the source
// placed it, while it goes out over another program's window: read from the screen during the drag.
// The picture lets the pointer through to that window.
TEST(DropRealInput, ADragOfOursShowsItsPictureUnderThePointer)
{
    MUV_REQUIRE_REAL_DISPLAY();
    Application::shared();
    auto window = Window::make(Rect(200, 300, 400, 200), { StyleMask::titled });
    window->setContentView(std::make_shared<View>(Rect(0, 0, 400, 200)));
    auto source = std::make_shared<Source>(Rect(0, 0, 150, 200));
    // 40 by 20: the pointer at its middle, red above it and blue below.
    source->picture = test::redOverBlue({ 40, 20 });
    window->contentView()->addSubview(source);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(real::waitForWindow(*window));

    real::OwnDrag drag(*window);
    ASSERT_TRUE(drag.started()) << drag.failure();
    const auto from = real::screenPoint(*source);
    const auto other = drag.otherProgramCentre();
    // Around the pointer, 60 by 40 pixels: the picture's 40 by 20 in its middle, the other program's
    // black window round it.
    const Rect around(other.x - 30, other.y - 20, 60, 40);
    const auto at = [](const std::vector<unsigned>& pixels, int x, int y) { return pixels[std::size_t(y * 60 + x)]; };
    const auto shows = [&](const std::vector<unsigned>& pixels) {
        return pixels.size() == 60u * 40u && at(pixels, 30, 15) == 0xff0000u && at(pixels, 30, 25) == 0x0000ffu
            && at(pixels, 12, 15) == 0xff0000u && at(pixels, 47, 25) == 0x0000ffu && at(pixels, 30, 5) == 0
            && at(pixels, 30, 35) == 0 && at(pixels, 5, 20) == 0 && at(pixels, 55, 20) == 0;
    };
    bool overOther = false, shown = false, passesThrough = false;
    std::vector<unsigned> seen;
    drag.run([&](real::OwnDrag& hand) {
        hand.pressAt(from);
        hand.moveTo({ from.x + 20, from.y });
        hand.moveTo(other);
        overOther = hand.waitUntilOverOtherProgram();
        // The picture's window follows the pointer and draws itself in the drag's loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(shown = shows(seen = hand.screenPixels(around))) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Shown under the pointer, the picture lets the pointer through: were it hit there, the
        // pointer's crossings would go to it at each move the drag follows, and the drag would look
        // past it for the window under the pointer.
        passesThrough = hand.reachesOtherProgram(other) && hand.reachesOtherProgram({ other.x - 15, other.y - 5 });
        hand.release();
    });
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return drag.finished() && source->endings.size() == 1; }, 60));
    ASSERT_TRUE(overOther) << "the drag never reached the other program";
    EXPECT_TRUE(shown) << "around the pointer: above it " << std::hex << (seen.size() == 2400 ? at(seen, 30, 15) : 0u)
                       << ", below it " << (seen.size() == 2400 ? at(seen, 30, 25) : 0u) << ", 15 pixels above it "
                       << (seen.size() == 2400 ? at(seen, 30, 5) : 0u);
    EXPECT_TRUE(passesThrough) << "the drag's picture takes the pointer where it shows";
    window->close();
    test::spinMainLoopUntilQueuedWorkRan();
}
