/*
 * Tests the base controller against a host singleton whose timeline has its playhead at the
 * sequence start of 3600 s and a sequence lasting 600 s. The tests cover moving and reading the
 * playhead relative to that start, what the getters and moves do without a host or timeline, how a
 * non-finite playhead time is read, and how viewDidLoad styles a drop-target root view but leaves
 * any other view alone. SetUp installs a fresh host for each test.
 */
#include "MUVFCPXWorkflowExtension/ViewController/FCPExtensionViewController.hpp"

#include "MUVUtils/Extensions/AppKit/PasteboardTypes.hpp"
#include "VURIV/Views/DragTarget/DragTargetView.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Testing/LogCapture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace platform;
using MUVFCPXWorkflowExtension::FCPExtensionViewController;

namespace {

// The test subclass loads whatever root view it is given, so each test chooses whether the root is
// a drop target.
class Controller : public FCPExtensionViewController {
public:
    // It passes an empty nib name and a null bundle, because the view comes from loadView rather
    // than from an interface file.
    explicit Controller(std::shared_ptr<View> root)
        : FCPExtensionViewController({}, nullptr)
        , m_root(std::move(root))
    {
    }
    void loadView() override { setView(m_root); }

private:
    std::shared_ptr<View> m_root;
};

class FCPExtensionViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        timeline = FCPXTimeline::make(3600, 600, 2400);
        setProExtensionHostSingleton(FCPXHost::make(timeline));
        controller = std::make_shared<Controller>(std::make_shared<View>(Rect { Point {}, Size { 100, 100 } }));
    }
    void TearDown() override { setProExtensionHostSingleton(FCPXHost::make()); }

    std::shared_ptr<FCPXTimeline> timeline;
    std::shared_ptr<Controller> controller;
};

} // namespace

TEST_F(FCPExtensionViewControllerTest, MovesTheHostPlayheadRelativeToTheSequenceStartOnlyOnceTheTimescaleIsKnown)
{
    // Host and timeline are both present, but no timescale is stored yet, so no move is made.
    EXPECT_FALSE(controller->moveFCPPlayhead(1.5));
    EXPECT_EQ(timeline->playheadTime().seconds(), 3600) << "no timescale yet: the playhead stays";

    controller->fcpTimescaleStore()->set(2400);
    // From another thread, as playhead replies arrive on the link's queue.
    bool moved = false;
    // The move is made from another thread with the timescale set to 2400: 3600 + 1.5 = 3601.5 s
    // at timescale 2400, which then reads back as 1.5 s relative.
    std::thread([&] { moved = controller->moveFCPPlayhead(1.5); }).join();
    EXPECT_TRUE(moved);
    EXPECT_EQ(timeline->playheadTime().seconds(), 3601.5);
    EXPECT_EQ(timeline->playheadTime().timescale, 2400);
    EXPECT_EQ(controller->fcpPlayheadTime(), 3601.5);
    EXPECT_EQ(controller->fcpRelativeTime(), 1.5);
    EXPECT_EQ(controller->fcpDuration(), 600);

    // Clearing the stored timescale makes moves refuse again, and the playhead stays where it was.
    controller->fcpTimescaleStore()->set(std::nullopt);
    EXPECT_FALSE(controller->moveFCPPlayhead(5));
    EXPECT_EQ(timeline->playheadTime().seconds(), 3601.5);
}

TEST_F(FCPExtensionViewControllerTest, WithoutHostOrTimelineTheGettersAreEmptyAndNothingMoves)
{
    controller->fcpTimescaleStore()->set(600);
    // The host remains but has no timeline, so the getters return empty or 0 and the move fails
    // even though the timescale 600 is known.
    ProExtensionHostSingleton()->setTimeline(nullptr);
    EXPECT_EQ(controller->fcpRelativeTime(), std::nullopt);
    EXPECT_EQ(controller->fcpPlayheadTime(), 0);
    EXPECT_EQ(controller->fcpDuration(), 0);
    EXPECT_FALSE(controller->moveFCPPlayhead(1));
    // With no host at all, fcp() is empty, and the original timeline's playhead is never touched.
    setProExtensionHostSingleton(nullptr);
    EXPECT_FALSE(controller->fcp());
    EXPECT_EQ(controller->fcpPlayheadTime(), 0);
    EXPECT_FALSE(controller->moveFCPPlayhead(1));
    EXPECT_EQ(timeline->playheadTime().seconds(), 3600);
}

TEST_F(FCPExtensionViewControllerTest, APlayheadTimeThatIsNotFiniteReadsAsZeroAndIsLogged)
{
    test::LogCapture log;
    // A sequence starting at +infinity leaves the playhead at an infinite time.
    timeline->setSequenceTimeRange(CMTimeRange::make(CMTime::positiveInfinityTime(), CMTime::make(10, 1)));
    ASSERT_FALSE(std::isfinite(timeline->playheadTime().seconds()));
    // The infinite time is read as 0 and logged once as an error, with the flag prefix and the
    // message.
    EXPECT_EQ(controller->fcpPlayheadTime(), 0);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("🚩 ", 0), 0u);
    EXPECT_TRUE(log.contains(":Invalid playhead time"));
}

TEST_F(FCPExtensionViewControllerTest, ADropTargetRootGetsTheDarkLookAndTheEditorsTypesAnotherViewKeepsItsOwn)
{
    auto target = std::make_shared<VURIV::DragTargetView>(Rect { Point {}, Size { 100, 100 } });
    auto panel = std::make_shared<Controller>(target);
    // Calling view() runs loadView and then viewDidLoad, which styles the drop target.
    panel->view();
    EXPECT_EQ(panel->dragTarget(), target);
    EXPECT_EQ(target->appearance(), Appearance::named(Appearance::darkAquaName));
    EXPECT_EQ(target->layer()->backgroundColor(), Color::calibratedRGB(31.0 / 255, 31.0 / 255, 30.0 / 255, 1));
    EXPECT_EQ(target->dragTypes(), MUVUtils::PasteboardTypes::finalCutTypes());
    EXPECT_EQ(target->registeredDraggedTypes(),
        (std::vector<std::string> { "com.apple.finalcutpro.xml.v1-10", "com.apple.finalcutpro.xml" }));

    // With a plain View as root, there is no drag target, no appearance is set and no dragged
    // types are registered.
    controller->view();
    EXPECT_FALSE(controller->dragTarget());
    EXPECT_FALSE(controller->view()->appearance());
    EXPECT_TRUE(controller->view()->registeredDraggedTypes().empty());
}
