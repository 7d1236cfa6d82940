/*
 * Tests the behaviour of several view controllers: a controller that hands its loaded view to
 * other threads, a timeline selection view, a utility panel that places itself beside an anchor
 * view and lives only as long as its controller, and an image viewer that loads pictures from
 * files and from a loopback HTTP server. The image loads run asynchronously, so tests pump the
 * main loop with spinMainLoopUntil until a condition holds, and use spinMainLoopUntilQueuedWorkRan
 * to let any pending completions finish before checking counts. LogCapture lets a test wait for a
 * log line as a sign that a failure or a late answer was handled. A final death test runs in a
 * child process and checks that the network thread ends when background work is finished.
 */
#include "VURIV/Views/Popover/ImageViewerController.hpp"
#include "VURIV/Views/ThreadSafeViewController.hpp"
#include "VURIV/Views/TimelineSelectionView.hpp"
#include "VURIV/Views/UtilityWindowViewController.hpp"

#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Dispatch/BackgroundWork.hpp"
#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/TestFolder.hpp"
#include "QRVKUI/Layers/ActionLayers.hpp"
#include "QRVKUI/Windows/ModuleWindowController.hpp"
#include "QRVKUtils/Extensions/AppKit/ImageExtensions.hpp"

#include "LoopbackHTTPServer.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <vector>

using namespace platform;
using namespace VURIV;

TEST(ThreadSafeViewController, PublishesTheLoadedViewToOtherThreads)
{
    auto controller = std::make_shared<ThreadSafeViewController>();
    // std::launch::async forces another thread, so this checks that before view() has been called
    // no view is visible from a thread other than the caller's.
    EXPECT_FALSE(std::async(std::launch::async, [&] { return controller->contentView(); }).get());
    auto view = controller->view();
    ASSERT_TRUE(view);
    // After view() has loaded the view on this thread, a fresh thread must get the very same
    // pointer, not just a non-null one.
    auto seen = std::async(std::launch::async, [&] { return controller->contentView(); }).get();
    EXPECT_EQ(seen, view);
}

TEST(TimelineSelectionView, AnchorMovesTheFrameAndNoneKeepsIt)
{
    auto selection = std::make_shared<TimelineSelectionView>();
    // The backing layer must be the shape-layer subclass, and its border is one point wide.
    EXPECT_TRUE(std::dynamic_pointer_cast<QRVKUI::ActionCAShapeLayer>(selection->layer()));
    EXPECT_EQ(selection->layer()->borderWidth(), 1.0);
    EXPECT_TRUE(selection->registeredDraggedTypes().empty());
    EXPECT_FALSE(selection->onScreen());
    // The origin is set before the size, and clearing it with nullopt afterwards must keep both:
    // the frame stays at 40,5 with size 120,30.
    selection->setOriginRef(Point { 40, 5 });
    selection->setFrameSize({ 120, 30 });
    selection->setOriginRef(std::nullopt);
    EXPECT_EQ(selection->frame(), (Rect { 40, 5, 120, 30 }));
    auto timeline = std::make_shared<View>(Rect(0, 0, 400, 40));
    timeline->addSubview(selection);
    // onScreen turns true only once the view has a superview; the parent view itself is in no
    // window.
    EXPECT_TRUE(selection->onScreen());
}

// Screen coordinates grow upwards; the panel's origin is its bottom-left corner.
TEST(UtilityWindowViewController, PanelIsPlacedBesideTheViewByEdge)
{
    // A borderless window has no title bar, so its content view's coordinates map onto the screen
    // by the window origin alone: 450+50 and 250+50 give the anchor's screen origin 500,300, which
    // the assertion checks before the cases rely on it.
    auto host = Window::make(Rect(450, 250, 400, 200), { StyleMask::borderless });
    auto anchor = std::make_shared<View>(Rect(50, 50, 100, 30));
    host->contentView()->addSubview(anchor);
    ASSERT_EQ(host->convertRectToScreen(anchor->frame()).origin, (Point { 500, 300 }));

    auto controller = std::make_shared<UtilityWindowViewController>();
    controller->view()->setFrameSize({ 200, 120 });
    auto panel = controller->windowController()->window();
    ASSERT_TRUE(panel);
    EXPECT_EQ(controller->windowController(), controller->windowController());
    // The panel frame is read back rather than assumed to be 200x120, because the window frame
    // wraps the content size; the expected origins are computed from it.
    const Size size = panel->frame().size;

    struct Case {
        int edge;
        Point origin;
    };
    // For each edge value, the expected panel origin relative to the anchor at 500,300 with width
    // 100. Edge 0 puts the panel's right side at x 500 and centres it vertically on y 300. Edges 1
    // and 3 centre it horizontally on x 550 and put its top at y 300; for a frame 200 wide, x is
    // 500 - (100 - 50) = 450. Edge 2 starts it at the anchor's right side, x 600. The out-of-range
    // value 7 leaves the origin at the anchor's origin.
    const Case cases[] = {
        { 0, { 500 - size.width, 300 - size.height / 2 } },
        { 1, { 500 - (size.width / 2 - 50), 300 - size.height } },
        { 2, { 600, 300 } },
        { 3, { 500 - (size.width / 2 - 50), 300 - size.height } },
        { 7, { 500, 300 } },
    };
    for (const auto& c : cases) {
        // The int is cast straight into RectEdge, so the value 7 reaches show() as an edge outside
        // the named ones.
        controller->show({}, anchor, RectEdge(c.edge));
        EXPECT_EQ(panel->frame().origin, c.origin) << c.edge;
        EXPECT_TRUE(panel->isVisible());
    }
    // Without a view the panel stays where it is.
    controller->show({}, nullptr, RectEdge::maxX);
    // The expected origin 500,300 is where the last case (edge 7) left the panel, so this depends
    // on the order of the cases.
    EXPECT_EQ(panel->frame().origin, (Point { 500, 300 }));

    EXPECT_TRUE(controller->allowDetach());
    controller->setAllowDetach(false);
    // The test expects allowDetach() to stay true even after it is set to false.
    EXPECT_TRUE(controller->allowDetach());
    controller->setWindowResizable(true);
    EXPECT_TRUE(controller->isWindowResizable());
    controller->setWindowResizable(false);
    EXPECT_FALSE(controller->isWindowResizable());
    // After removeExtraButtons the style mask must include the full-size content view and must not
    // include miniaturizable.
    controller->removeExtraButtons();
    EXPECT_TRUE(panel->styleMask().contains(StyleMask::fullSizeContentView));
    EXPECT_FALSE(panel->styleMask().contains(StyleMask::miniaturizable));
    controller->setWindowTitle("Mixer");
    EXPECT_EQ(panel->title(), "Mixer");
    controller->close();
    EXPECT_FALSE(panel->isVisible());
    host->close();
}

// The controller owns its window controller and window; the window must not own the controller back.
TEST(UtilityWindowViewController, IsReleasedWithItsPanel)
{
    auto controller = std::make_shared<UtilityWindowViewController>();
    controller->view()->setFrameSize({ 200, 120 });
    std::weak_ptr<Window> panel = controller->windowController()->window();
    ASSERT_FALSE(panel.expired());
    // The panel points back at its controller and uses the controller's view as its content view;
    // the test then checks that this link does not keep the controller alive.
    EXPECT_EQ(panel.lock()->contentViewController(), controller);
    EXPECT_EQ(panel.lock()->contentView(), controller->view());
    // The panel's frame size must equal the frame that a 200x120 content rect needs, so the panel
    // is sized from the view, not the other way round.
    EXPECT_EQ(panel.lock()->frame().size, panel.lock()->frameRectForContentRect({ { 0, 0 }, { 200, 120 } }).size);
    controller->show({}, nullptr, RectEdge::maxX);
    controller->close();
    // Only weak references survive the reset, so both must expire; any strong path from the window
    // back to the controller would keep both alive.
    std::weak_ptr<UtilityWindowViewController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(panel.expired());
}

// A shown panel does not outlive its controller: it would show a view whose actions reach nothing.
TEST(UtilityWindowViewController, APanelShownGoesWithItsController)
{
    auto controller = std::make_shared<UtilityWindowViewController>();
    controller->view()->setFrameSize({ 200, 120 });
    // Here the panel is shown before the reset, which is the case where a window system could
    // still hold the window.
    std::weak_ptr<Window> panel = controller->windowController()->window();
    controller->show({}, nullptr, RectEdge::maxX);
    ASSERT_TRUE(panel.lock()->isVisible());
    std::weak_ptr<UtilityWindowViewController> weak = controller;
    controller.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(panel.expired());
}

namespace {

// Encodes a blank bitmap of the given pixel size as PNG bytes. The result is empty if either
// making the bitmap or encoding it fails, which is why callers assert it is non-empty.
std::vector<std::uint8_t> png(Size pixels)
{
    auto rep = BitmapImageRep::make(int(pixels.width), int(pixels.height));
    auto data = rep ? rep->bitmap().encode(qt::Bitmap::FileFormat::png) : std::nullopt;
    return data ? std::vector<std::uint8_t>(data->begin(), data->end()) : std::vector<std::uint8_t>();
}

} // namespace

// Images from files keep at most 800 points of width; the view and the popover take that size.
TEST(ImageViewerController, FileImagesAreScaledToAtMost800Wide)
{
    struct Case {
        Size pixels;
        Size shown;
    };
    // The width is capped at 800 and the height is scaled by the same factor. 1600x900 halves to
    // 800x450, 640x480 is already under the cap, 1000x3000 gives 800x2400, and 1001x333 gives
    // 333*800/1001 = 266.1, shown as 266.
    const Case cases[] = {
        { { 1600, 900 }, { 800, 450 } },
        { { 640, 480 }, { 640, 480 } },
        { { 1000, 3000 }, { 800, 2400 } },
        { { 1001, 333 }, { 800, 266 } },
    };
    test::TestFolder folder;
    for (const auto& c : cases) {
        const auto bytes = png(c.pixels);
        ASSERT_FALSE(bytes.empty());
        // The file name carries the width, so each case writes its own file in the folder.
        const auto file = folder.write(
            "image-" + std::to_string(int(c.pixels.width)) + ".png", std::string(bytes.begin(), bytes.end()));
        auto viewer = std::make_shared<ImageViewerController>();
        viewer->setUrl(Url::fileURLWithPath(file));
        // setUrl only starts the load; the image appears after main-loop turns, so the test spins
        // until it is set or the wait gives up.
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return viewer->image() != nullptr; })) << file;
        EXPECT_EQ(viewer->image()->size(), c.shown) << c.pixels;
        EXPECT_EQ(viewer->view()->frame().size, c.shown) << c.pixels;
        // The image, the view frame and the popover content size must all agree on the scaled
        // size.
        EXPECT_EQ(viewer->contentSize(), c.shown) << c.pixels;
        ASSERT_TRUE(viewer->imageView());
        EXPECT_EQ(viewer->imageView()->image(), viewer->image());
        EXPECT_EQ(viewer->behavior(), PopoverBehavior::transient);
    }
}

// A picture from a web server loads as a file's does; a failed load, from the network or from an
// unreadable file, leaves the picture as it is; the same URL again loads nothing.
TEST(ImageViewerController, LoadsHttpPicturesAndKeepsThePictureWhenALoadFails)
{
    VURIVTests::LoopbackHTTPServer server;
    ASSERT_TRUE(server.isRunning());
    server.serve("/wide.png", png({ 1600, 900 }));
    // Twelve bytes of plain text served as a PNG, so the HTTP request succeeds but decoding fails.
    server.serve("/broken.png", { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' });

    auto viewer = std::make_shared<ImageViewerController>();
    const auto wide = Url::fromString(server.url("/wide.png"));
    ASSERT_TRUE(wide);
    viewer->setUrl(wide);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return viewer->image() != nullptr; }));
    EXPECT_EQ(viewer->image()->size(), Size(800, 450));
    EXPECT_EQ(viewer->contentSize(), Size(800, 450));
    EXPECT_EQ(viewer->url(), wide);
    // The current image pointer is kept so that later checks can prove identity, not just equal
    // size, after failed loads.
    const auto shown = viewer->image();

    viewer->setUrl(wide);
    // Lets any work queued by the second setUrl run, so the request count below would include a
    // second fetch if one had been made.
    EXPECT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
    EXPECT_EQ(server.requests("/wide.png"), 1) << "the same URL is not loaded again";

    // A failed load leaves the picture. The error is logged just before the viewer hears of it.
    test::LogCapture log;
    viewer->setUrl(Url::fromString(server.url("/missing.png")));
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return log.contains("/missing.png"); }));
    // After the log line appears, queued work is drained so that the viewer's handling of the
    // failure has run before the image is compared.
    EXPECT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
    EXPECT_EQ(viewer->image(), shown);
    EXPECT_EQ(viewer->imageView()->image(), shown);

    // No URL, and no image given, leave the picture as well.
    viewer->setUrl(std::nullopt);
    viewer->setImage(nullptr);
    // The image view still holds the earlier picture after a nullopt URL and a null image.
    EXPECT_TRUE(viewer->imageView()->image());
}

// A web picture that takes long must not cover the picture of the URL set after it.
TEST(ImageViewerController, ShowsOnlyThePictureOfTheCurrentURL)
{
    VURIVTests::LoopbackHTTPServer server;
    ASSERT_TRUE(server.isRunning());
    server.serve("/slow.png", png({ 300, 100 }));
    // The server withholds the response to /slow.png until release(), so that load is kept in
    // flight.
    server.hold("/slow.png");
    test::TestFolder folder;
    const auto bytes = png({ 120, 90 });
    const auto file = Url::fileURLWithPath(folder.write("fast.png", std::string(bytes.begin(), bytes.end())));
    test::LogCapture log;

    auto viewer = std::make_shared<ImageViewerController>();
    viewer->setUrl(Url::fromString(server.url("/slow.png")));
    // Waiting until the server has received the request ensures the slow load is really on the
    // wire before the URL changes.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return server.requests("/slow.png") == 1; }));
    viewer->setUrl(file);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return viewer->image() != nullptr; }));
    EXPECT_EQ(viewer->image()->size(), Size(120, 90));

    server.release("/slow.png");
    // The log line shows that the late answer reached the viewer and was dropped; the checks below
    // confirm that URL, image, image view and content size all still belong to the file.
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return log.contains("arrived after the URL changed"); }));
    EXPECT_EQ(viewer->url(), file);
    EXPECT_EQ(viewer->image()->size(), Size(120, 90));
    EXPECT_EQ(viewer->imageView()->image(), viewer->image());
    EXPECT_EQ(viewer->contentSize(), Size(120, 90));
}

// What the viewer's loader gives for each kind of failure: no image, and a completion all the same.
TEST(ImageViewerController, EveryFailedLoadGivesNoImage)
{
    VURIVTests::LoopbackHTTPServer server;
    ASSERT_TRUE(server.isRunning());
    server.serve("/broken.png", { 'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e' });
    test::TestFolder folder;
    const auto unreadable = folder.write("unreadable.png", "not an image");
    // Six failure kinds: HTTP 404, undecodable bytes, a refused connection on port 1, a non-image
    // file, a nonexistent file, and an ftp scheme.
    const struct Case {
        const char* name;
        std::string url;
    } cases[] = {
        { "not found", server.url("/missing.png") },
        { "not an image", server.url("/broken.png") },
        { "nothing listening", "http://127.0.0.1:1/picture.png" },
        { "unreadable file", Url::fileURLWithPath(unreadable).absoluteString() },
        { "missing file", Url::fileURLWithPath(folder / "missing.png").absoluteString() },
        { "other scheme", "ftp://127.0.0.1/picture.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = Url::fromString(c.url);
        ASSERT_TRUE(url);
        // The optional separates "no answer yet" from an answer of a null image; the spin waits on
        // the first, and EXPECT_FALSE(*answer) checks the second.
        std::optional<std::shared_ptr<Image>> answer;
        QRVKUtils::contentsOf(*url, QoSClass::default_, [&](std::shared_ptr<Image> image) { answer = image; });
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return answer.has_value(); }));
        EXPECT_FALSE(*answer);
    }
}

// The loader may be asked from any thread: it answers once, on the main thread and never within
// the call, also for a URL the network refuses outright.
TEST(ImageViewerController, TheLoaderAnswersOnceOnTheMainThreadWhicheverThreadAsks)
{
    VURIVTests::LoopbackHTTPServer server;
    ASSERT_TRUE(server.isRunning());
    server.serve("/picture.png", png({ 40, 30 }));
    const struct Case {
        const char* name;
        std::string url;
        bool fromMainThread;
        bool loads;
    } cases[] = {
        { "picture, asked from a background thread", server.url("/picture.png"), false, true },
        { "refused URL, asked from a background thread", "http://exa_mple..com:99999/x", false, false },
        { "refused URL, asked from the main thread", "http://exa_mple..com:99999/x", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto url = Url::fromString(c.url);
        ASSERT_TRUE(url);
        // The answer fields are written in the completion and read on the main thread, so the
        // flags and count are atomic. The struct is held by shared_ptr so the completion can
        // safely outlive the loop iteration.
        struct Answers {
            std::atomic<int> count { 0 };
            std::atomic<bool> returned { false };
            std::atomic<bool> beforeReturn { false };
            std::atomic<bool> offMain { false };
            std::shared_ptr<Image> image;
        };
        auto answers = std::make_shared<Answers>();
        auto ask = [answers, url = *url] {
            QRVKUtils::contentsOf(url, QoSClass::default_, [answers](std::shared_ptr<Image> image) {
                // Records whether the completion ran before contentsOf returned, which is the case
                // where returned is still false.
                answers->beforeReturn = answers->beforeReturn || !answers->returned;
                answers->offMain = answers->offMain || !isMainThread();
                answers->image = std::move(image);
                ++answers->count;
            });
            answers->returned = true;
        };
        // The same ask lambda runs either directly on the main thread or on a background global
        // queue.
        if (c.fromMainThread)
            ask();
        else
            DispatchQueue::global(QoSClass::background)->async(ask);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return answers->count > 0; }));
        // After the first answer, queued work is drained so that any second answer would have
        // arrived before count is checked against 1.
        EXPECT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
        EXPECT_EQ(answers->count, 1);
        // Asked from the main thread, the answer cannot come before the call returns (from another
        // thread the two run side by side).
        if (c.fromMainThread) {
            EXPECT_FALSE(answers->beforeReturn);
        }
        // For every case, the completion must run on the main thread.
        EXPECT_FALSE(answers->offMain);
        EXPECT_EQ(bool(answers->image), c.loads);
    }
}

TEST(ImageViewerController, AControllerReleasedWhileLoadingIsLeftAlone)
{
    VURIVTests::LoopbackHTTPServer server;
    ASSERT_TRUE(server.isRunning());
    server.serve("/picture.png", png({ 40, 30 }));
    auto viewer = std::make_shared<ImageViewerController>();
    std::weak_ptr<ImageViewerController> weak = viewer;
    viewer->setUrl(Url::fromString(server.url("/picture.png")));
    // The controller is dropped right after starting the load; weak must expire at once, so the
    // pending load holds no strong reference.
    viewer.reset();
    EXPECT_TRUE(weak.expired()) << "the load does not keep the controller";
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return server.requests("/picture.png") > 0; }));
    // Three drains let the load's completion arrive with no controller left; the test passes as
    // long as nothing crashes or hangs.
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(test::spinMainLoopUntilQueuedWorkRan());
}

namespace {

// Whether a thread of the toolkit's network access still runs (the kernel keeps 15 characters of
// a thread's name).
bool networkThreadRuns()
{
    // Scans every thread of this process in the Linux /proc task list and reads its name. The
    // prefix is 14 characters, so it still matches within the 15 that the kernel keeps.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.starts_with("QNetworkAccess"))
            return true;
    }
    return false;
}

// The program finishes while the server holds the picture back: the request is on the wire.
void finishWhileAPictureLoads()
{
    VURIVTests::LoopbackHTTPServer server;
    server.serve("/picture.png", png({ 40, 30 }));
    server.hold("/picture.png");
    auto viewer = std::make_shared<ImageViewerController>();
    viewer->setUrl(Url::fromString(server.url("/picture.png")));
    if (!test::spinMainLoopUntil([&] { return server.requests("/picture.png") > 0; }))
        std::_Exit(2);
    std::fputs(networkThreadRuns() ? "loading\n" : "no network thread while loading\n", stderr);
    // Background work is finished while the held request is still open; the wait below then checks
    // that the network thread disappears.
    finishBackgroundWork(0);
    // The thread has returned from its work when the manager's deletion returns; the kernel lists it
    // until its very last step.
    const bool ended = test::spinMainLoopUntil([] { return !networkThreadRuns(); });
    std::fputs(ended ? "network thread ended\n" : "network thread left running\n", stderr);
    // std::_Exit skips static destructors and atexit handlers, so the messages written on stderr
    // decide the outcome.
    std::_Exit(0);
}

} // namespace

// Its connection thread would go on reading under the destruction of the toolkit's static objects.
TEST(ImageViewerControllerDeathTest, AProgramFinishingWhileAPictureLoadsEndsTheNetworkThread)
{
    // The threadsafe style re-runs the test binary for the child instead of only forking, as the
    // child starts threads of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The stderr pattern requires both lines in order, so the child must see the network thread
    // while loading and then see it end.
    EXPECT_EXIT(finishWhileAPictureLoads(), ::testing::ExitedWithCode(0), "loading\nnetwork thread ended\n");
}
