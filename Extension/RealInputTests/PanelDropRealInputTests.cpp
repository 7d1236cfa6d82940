// Drags of another program onto the panel on a real X server, with the keyboard left where a drag
// leaves it: with the program the drag came from.
#include "ShownPanelTest.hpp"

#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragInView.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DragOutActionViewController.hpp"
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/DropZones.hpp"
#include "MUVXPC/MUVRemoteResponse.hpp"
#include "MUVXPC/ServiceHost.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/StatusMessage/InformationView.hpp"

#include "Platform/AppKit/Button.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/ImageView.hpp"
#include "Platform/AppKit/TextField.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Graphics/Appearance.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Graphics/StringDrawing.hpp"
#include "Platform/ProExtension/ExtensionMain.hpp"
#include "Platform/Testing/ForeignDrag.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/OwnDrag.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>

using namespace platform;
namespace real = platform::test::real;

namespace {

constexpr const char* editorType = "com.apple.finalcutpro.xml";
constexpr const char* document
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<fcpxml version=\"1.10\"><event name=\"Peer\"/></fcpxml>\n";

class PanelDropRealInputTest : public panelTests::ShownPanelTest {
protected:
    // Drags from another program over `zone` of the panel in `host`, which answers whether it takes
    // the drag there; the keyboard stays with that program.
    void dragOver(real::ForeignDrag& drag, platform::HostWindow& host, const View& zone)
    {
        ASSERT_TRUE(drag.started()) << drag.failure();
        real::focusElsewhere();
        auto& panelWindow = *host.panelWindow();
        // In at the panel's edge, then over the zone, as a hand moves.
        ASSERT_TRUE(drag.moveTo(panelWindow, real::screenPoint(panelWindow, { 200, 10 })));
        ASSERT_TRUE(drag.moveTo(panelWindow, real::screenPoint(zone)));
    }

    test::LogCapture quiet;
};

} // namespace

// A person drags a ready tile out of the panel to another program. The panel does not take its own
// tiles' drags, so it never shows its drop zones for one: not while the drag crosses it, nor while the
// pointer is over the other program; the tile they grabbed stays on the screen as it was.
TEST_F(PanelDropRealInputTest, ATileDraggedOutToAnotherProgramLeavesThePanelAsItWas)
{
    auto model = std::make_shared<panelTests::RecordingModel>();
    auto client = panelTests::connect(model);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    auto& tile = *panel->importProjectView->controller();
    tile.setData(std::string(document));
    ASSERT_EQ(tile.mode(), MUVFCPXWorkflowExtensionUI::DragOutActionViewController::Mode::draggable);
    ASSERT_TRUE(real::settle());
    const auto& icon = *tile.icon;
    const auto iconShown = [&] { return real::screenPixels(icon, icon.bounds()); };
    const auto before = iconShown();
    ASSERT_FALSE(before.empty());

    real::OwnDrag drag(*window->panelWindow());
    ASSERT_TRUE(drag.started()) << drag.failure();
    const auto from = real::screenPoint(icon);
    // On the way out the drag crosses the zone a drop would go to.
    const auto across = real::screenPoint(*panel->dragInSendReconformView);
    bool heardOverThePanel = false, overOther = false, shownAsBefore = false;
    std::optional<bool> zonesWhileCrossing;
    int differingWhileOverOther = -1;
    drag.run([&](real::OwnDrag& hand) {
        hand.pressAt(from);
        hand.moveTo({ from.x + 20, from.y });
        hand.moveTo(across);
        heardOverThePanel = hand.waitOnMain([&] {
            auto session = tile.dragOutView->draggingSession();
            if (!session || !session->tracker().currentDestination())
                return false;
            zonesWhileCrossing = panel->dragInState() || !panel->dragInView->isHidden();
            return true;
        });
        hand.moveTo(drag.otherProgramCentre());
        overOther = hand.waitUntilOverOtherProgram();
        // Once the panel has drawn whatever the drag made of it, the screen shows the tile's icon.
        shownAsBefore = hand.waitOnMain(
            [&] {
                differingWhileOverOther = panelTests::differingShades(iconShown(), before);
                return !panel->dragInState() && panel->dragInView->isHidden()
                    && differingWhileOverOther * 10 < int(before.size());
            },
            5);
        hand.release();
    });
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return drag.finished() && !tile.dragOutView->draggingSession(); }, 60));
    ASSERT_TRUE(heardOverThePanel) << "the drag was never over the panel";
    EXPECT_EQ(zonesWhileCrossing, false) << "the panel showed its drop zones for its own tile's drag";
    ASSERT_TRUE(overOther) << "the drag never reached the other program";
    EXPECT_TRUE(shownAsBefore) << "over the other program, the panel shows " << (panel->dragInState() ? "" : "no ")
                               << "drop state and " << differingWhileOverOther << " of the tile icon's "
                               << before.size() << " pixels differ from before the drag";
    EXPECT_FALSE(panel->dragInState());
    EXPECT_EQ(model->count("share"), 0);
    client->invalidate();
}

// A tile dragged out shows its icon under the pointer while it goes over another program, in the
// light look and in the dark: read from the screen round the pointer, and kept for a person to judge.
TEST_F(PanelDropRealInputTest, ATileDraggedOutShowsItsIconUnderThePointerInEitherLook)
{
    auto model = std::make_shared<panelTests::RecordingModel>();
    auto client = panelTests::connect(model);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    auto& tile = *panel->importProjectView->controller();
    tile.setData(std::string(document));
    ASSERT_EQ(tile.mode(), MUVFCPXWorkflowExtensionUI::DragOutActionViewController::Mode::draggable);
    for (const char* look : { Appearance::aquaName, Appearance::darkAquaName }) {
        SCOPED_TRACE(look);
        window->panelWindow()->setAppearance(Appearance::named(look));
        ASSERT_TRUE(real::settle());
        real::OwnDrag drag(*window->panelWindow());
        ASSERT_TRUE(drag.started()) << drag.failure();
        const auto from = real::screenPoint(*tile.icon);
        const auto other = drag.otherProgramCentre();
        // 120 pixels square round the pointer, inside the other program's black window (200 square):
        // the picture in the middle, black at the edges.
        constexpr int side = 120;
        const Rect around(other.x - side / 2, other.y - side / 2, side, side);
        const auto lit
            = [](const std::vector<unsigned>& pixels, int x, int y) { return pixels[std::size_t(y * side + x)] != 0; };
        const auto shows = [&](const std::vector<unsigned>& pixels) {
            if (pixels.size() != std::size_t(side * side))
                return false;
            int middle = 0;
            for (int y = side / 2 - 10; y < side / 2 + 10; ++y)
                for (int x = side / 2 - 10; x < side / 2 + 10; ++x)
                    middle += lit(pixels, x, y);
            for (int n = 0; n < side; ++n)
                if (lit(pixels, n, 0) || lit(pixels, n, side - 1) || lit(pixels, 0, n) || lit(pixels, side - 1, n))
                    return false;
            return middle > 40;
        };
        bool overOther = false, shown = false;
        std::vector<unsigned> seen;
        drag.run([&](real::OwnDrag& hand) {
            hand.pressAt(from);
            hand.moveTo({ from.x + 20, from.y });
            hand.moveTo(other);
            overOther = hand.waitUntilOverOtherProgram();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!(shown = shows(seen = hand.screenPixels(around))) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            hand.release();
        });
        ASSERT_TRUE(
            test::spinMainLoopUntil([&] { return drag.finished() && !tile.dragOutView->draggingSession(); }, 60));
        ASSERT_TRUE(overOther) << "the drag never reached the other program";
        EXPECT_TRUE(shown) << "no picture of the tile round the pointer";
        // The round icon's clear corners show the window below, not a pale box round the icon.
        if (shown)
            for (const auto& [x, y] :
                { std::pair { 46, 46 }, std::pair { 74, 46 }, std::pair { 46, 74 }, std::pair { 74, 74 } })
                EXPECT_FALSE(lit(seen, x, y))
                    << "the picture's clear corner at " << x - side / 2 << ", " << y - side / 2
                    << " from the pointer shows " << std::hex << seen[std::size_t(y * side + x)];
        panelTests::keepScreenPixels(seen, side, std::string("tile-drag-picture-") + look);
    }
    client->invalidate();
}

// A dropped document that takes a while to come is read while the panel says so, with a Cancel beside
// the message that a person can click at once: the keyboard is still with the program the drag came
// from, so Escape does not reach the panel. The click ends the read, and nothing is sent.
TEST_F(PanelDropRealInputTest, AReadOfADropIsCancelledFromTheMessageWhileTheKeyboardIsElsewhere)
{
    auto model = std::make_shared<panelTests::RecordingModel>();
    auto client = panelTests::connect(model);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    ASSERT_TRUE(panel->cancelDropReadButton) << "the panel offers no cancel";
    EXPECT_TRUE(panel->cancelDropReadButton->isHidden()) << "a cancel shown with nothing to cancel";

    real::ForeignDrag drag(editorType, std::string(1 << 20, 'x'), real::ForeignDrag::Handing::stalls);
    dragOver(drag, *window, *panel->dragInSendAllView);
    ASSERT_TRUE(panel->dragInSendAllView->active());
    ASSERT_TRUE(drag.release());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return drag.asked(); }, 10)) << "the drop was not read";
    ASSERT_TRUE(real::settle());
    EXPECT_EQ(panel->statusField->stringValue(), "Reading the dropped XML…");
    ASSERT_FALSE(panel->cancelDropReadButton->isHidden());
    // The person sees it: its title is on the screen, and gone once it is clicked.
    const auto& button = *panel->cancelDropReadButton;
    const auto inkShown = [&] { return real::readInk(real::screenPixels(button, button.bounds())).ink; };
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return inkShown() > 40; }, 10))
        << "no Cancel on the screen: " << real::readInk(real::screenPixels(button, button.bounds()));

    ASSERT_TRUE(real::clickAndSettle(button));
    EXPECT_EQ(panel->statusField->stringValue(), "MUV is connected");
    EXPECT_TRUE(button.isHidden());
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return inkShown() == 0; }, 10))
        << "the Cancel stays on the screen: " << real::readInk(real::screenPixels(button, button.bounds()));
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return drag.finished().has_value(); }, 10))
        << "the source was not told the drop ended";
    test::spinMainLoop(0.2);
    EXPECT_EQ(model->count("share"), 0);
    // Cancelled by the person: not a fault of the drop.
    for (const auto& entry : quiet.entries())
        EXPECT_NE(entry.type, LogType::error) << entry.message;
    client->invalidate();
}

// A panel waiting because another panel has the link says so when something is dragged over it, not to
// connect to MUV first: MUV may well be running, connected to the other panel.
TEST_F(PanelDropRealInputTest, ADragOverAPanelWaitingForTheLinkSaysWhyItWaits)
{
    // The first panel holds the link (a panel of an earlier test may still have held it as this one
    // began): the second waits.
    ASSERT_TRUE(test::spinMainLoopUntil(
        [&] { return panel->xpcHost() && panel->xpcHost()->host() && !panel->hostUnavailableReason(); }, 20));
    auto second = std::make_shared<MUVFCPXWorkflowExtensionUI::MUVFCPBridgeViewController>();
    auto secondWindow = presentPrincipalViewController(second);
    ASSERT_TRUE(secondWindow);
    ASSERT_TRUE(real::waitForWindow(*secondWindow->panelWindow()));
    ASSERT_EQ(second->statusField->stringValue(), "Another panel has the link to MUV");

    real::ForeignDrag drag(editorType, document);
    dragOver(drag, *secondWindow, *second->dragInSendAllView);
    auto& message = *VURIV::StatusDialog::shared();
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return message.isShown(); }, 10));
    EXPECT_EQ(message.textField()->stringValue(), "Another panel has the link to MUV")
        << "this panel's status: " << second->statusField->stringValue()
        << "; the other's: " << panel->statusField->stringValue();
    EXPECT_TRUE(real::textDrawnOnce(*message.textField(), message.textField()->bounds()));
    EXPECT_TRUE(second->dragInView->isHidden());
    VURIV::StatusDialog::close();
    secondWindow->close();
    test::spinMainLoop(0.05);
}

// A person drops the wrong file, one MUV reads and refuses: the panel says so with MUV's reason, as it
// says its own refusals, on the screen over the panel; the log has it as a person's mistake.
TEST_F(PanelDropRealInputTest, ADocumentMUVRefusesIsSaidWithMUVsReason)
{
    auto model = std::make_shared<panelTests::RecordingModel>();
    const auto envelope = MUVXPC::MUVRemoteResponse::create(
        Error::withDescription("com.muvola.MUV", 1, "The shared data is not Final Cut Pro XML"), std::nullopt);
    ASSERT_TRUE(envelope);
    model->shareReply = std::string(envelope->begin(), envelope->end());
    auto client = panelTests::connect(model);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));

    real::ForeignDrag drag(editorType, "<html><body>not a project</body></html>");
    dragOver(drag, *window, *panel->dragInSendOnlySettingsView);
    ASSERT_TRUE(drag.release());
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return model->count("share") == 1; }, 10)) << "the drop was not sent";
    auto& message = *VURIV::StatusDialog::shared();
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return message.isShown(); }, 10)) << "nothing said";
    std::string said = message.textField()->stringValue();
    std::replace(said.begin(), said.end(), '\n', ' ');
    EXPECT_EQ(said, "MUV refused the dropped XML: The shared data is not Final Cut Pro XML");
    EXPECT_EQ(message.view()->window(), window->panelWindow());
    // Once it has faded in.
    EXPECT_TRUE(test::spinMainLoopUntil([&] { return !message.view()->layer()->animationForKey("opacity"); }, 10));
    EXPECT_TRUE(real::textDrawnOnce(*message.textField(), message.textField()->bounds()));
    // What the person saw, kept for a look.
    if (const auto shown = real::serverWindow(*window->panelWindow()))
        panelTests::keepScreenPixels(real::screenPixels(int(shown->geometry.minX()), int(shown->geometry.minY()),
                                         int(shown->geometry.width()), int(shown->geometry.height())),
            int(shown->geometry.width()), "refused-drop-said-with-muvs-reason");
    for (const auto& entry : quiet.entries())
        EXPECT_NE(entry.type, LogType::error) << entry.message;
    EXPECT_TRUE(quiet.contains("The shared data is not Final Cut Pro XML"));
    VURIV::StatusDialog::close();
    client->invalidate();
}

// MUV's reason may be long: the panel says as much of it as it takes from MUV, whole, inside the
// message over the panel, in the light look and in the dark. The longest reason the panel shows, with
// accented letters where it is cut, so the cut falls inside a character and must step back to its start.
TEST_F(PanelDropRealInputTest, TheLongestReasonMUVGivesIsSaidWholeAndReadableInEitherLook)
{
    using MUVFCPXWorkflowExtensionUI::longestRefusalReason;
    std::string reason = "The shared data is not Final Cut Pro XML: the clip «Überwachung Straße Nord» names a format";
    const char* words[] = { " WWW", " MMM", " wide", " words" };
    for (std::size_t n = 0; reason.size() < longestRefusalReason - 3; ++n)
        reason += words[n % std::size(words)];
    reason.resize(longestRefusalReason - 3);
    // "ä" ends one before the cut, "é" straddles it.
    reason += "äé and the rest that the panel never takes";
    const auto expected = MUVFCPXWorkflowExtensionUI::refusedDropText(reason);
    ASSERT_TRUE(expected.ends_with("ä…")) << expected;

    auto model = std::make_shared<panelTests::RecordingModel>();
    const auto envelope
        = MUVXPC::MUVRemoteResponse::create(Error::withDescription("com.muvola.MUV", 1, reason), std::nullopt);
    ASSERT_TRUE(envelope);
    model->shareReply = std::string(envelope->begin(), envelope->end());
    auto client = panelTests::connect(model);
    ASSERT_TRUE(test::spinMainLoopUntil([&] { return panel->clientConnected(); }, 10));
    auto& message = *VURIV::StatusDialog::shared();
    const auto& field = *message.textField();
    for (const char* look : { Appearance::aquaName, Appearance::darkAquaName }) {
        SCOPED_TRACE(look);
        window->panelWindow()->setAppearance(Appearance::named(look));
        ASSERT_TRUE(real::settle());
        const int shares = model->count("share");
        real::ForeignDrag drag(editorType, "<html><body>not a project</body></html>");
        dragOver(drag, *window, *panel->dragInSendOnlySettingsView);
        ASSERT_TRUE(drag.release());
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return model->count("share") == shares + 1; }, 10));
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return message.isShown(); }, 10)) << "nothing said";
        // Kept on the screen while it is read back.
        message.setTimeToDisplay(60);
        ASSERT_TRUE(test::spinMainLoopUntil([&] { return !message.view()->layer()->animationForKey("opacity"); }, 10));
        ASSERT_TRUE(real::settle());

        // Said whole: no more cut than the panel's own.
        std::string said = field.stringValue();
        std::replace(said.begin(), said.end(), '\n', ' ');
        EXPECT_EQ(said, expected);
        // Each line fits the field's text rectangle, the lines its height; the field lies inside the
        // bubble and the bubble inside the panel.
        const auto& bubble = *message.view();
        const auto text = field.cell()->titleRectForBounds(field.bounds());
        const auto attributes = field.cell()->titleAttributes();
        std::istringstream lines(field.stringValue());
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(sizeWithAttributes(line, attributes).width, text.width()) << "runs out of its line: " << line;
        EXPECT_TRUE(text.minY() >= field.bounds().minY() - 1 && text.maxY() <= field.bounds().maxY() + 1)
            << "the lines need " << text.height() << " points, the field has " << field.bounds().height();
        EXPECT_TRUE(bubble.bounds().contains(field.frame())) << "the text runs out of the bubble";
        ASSERT_TRUE(bubble.superview());
        EXPECT_TRUE(bubble.superview()->bounds().contains(bubble.frame())) << "the bubble runs out of the panel";
        EXPECT_TRUE(real::textDrawnOnce(field, field.bounds()));

        // Read back from the screen: the bubble with a margin round it, inside the panel's window.
        const auto shown = real::serverWindow(*window->panelWindow());
        ASSERT_TRUE(shown);
        const auto a = real::screenPoint(bubble, { bubble.bounds().minX(), bubble.bounds().minY() });
        const auto b = real::screenPoint(bubble, { bubble.bounds().maxX(), bubble.bounds().maxY() });
        const Rect onScreen(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
        EXPECT_TRUE(shown->geometry.contains(onScreen)) << "the bubble runs out of the panel's window";
        constexpr int margin = 8;
        const int left = std::max(int(shown->geometry.minX()), int(onScreen.minX()) - margin);
        const int top = std::max(int(shown->geometry.minY()), int(onScreen.minY()) - margin);
        const int width = std::min(int(shown->geometry.maxX()), int(onScreen.maxX()) + margin) - left;
        const int height = std::min(int(shown->geometry.maxY()), int(onScreen.maxY()) + margin) - top;
        const auto around = real::screenPixels(left, top, width, height);
        ASSERT_EQ(around.size(), std::size_t(width * height));
        panelTests::keepScreenPixels(around, width, std::string("refused-drop-longest-reason-") + look);

        // Readable: the text stands far from the bubble's ground.
        const auto lightness = [](unsigned pixel) {
            return (0.2126 * ((pixel >> 16) & 0xff) + 0.7152 * ((pixel >> 8) & 0xff) + 0.0722 * (pixel & 0xff)) / 255;
        };
        const auto inText = real::screenPixels(field, text);
        const auto reading = real::readInk(inText);
        double farthest = 0;
        for (const auto pixel : inText)
            farthest = std::max(farthest, std::abs(lightness(pixel) - reading.ground));
        EXPECT_GT(reading.ink, 200) << reading;
        EXPECT_GT(farthest, 0.5) << "the text barely stands out from the bubble: " << reading;
        // Nothing of the text at the bubble's right and bottom edges (the close button and the icon are
        // at its left): a band of 3 pixels inside each, clear of the rounded corners, is bare ground.
        const auto ink = [&](int x, int y) {
            return std::abs(lightness(around[std::size_t((y - top) * width + (x - left))]) - reading.ground) > 0.25;
        };
        const int x0 = int(onScreen.minX()), y0 = int(onScreen.minY());
        const int x1 = int(onScreen.maxX()) - 1, y1 = int(onScreen.maxY()) - 1;
        int atEdges = 0;
        for (int d = 1; d <= 3; ++d) {
            for (int y = y0 + 8; y <= y1 - 8; ++y)
                atEdges += ink(x1 - d, y);
            for (int x = x0 + 8; x <= x1 - 8; ++x)
                atEdges += ink(x, y1 - d) + ink(x, y0 + d) * (x > x0 + 24);
        }
        EXPECT_EQ(atEdges, 0) << "text at the bubble's edges";
        VURIV::StatusDialog::close();
        ASSERT_TRUE(real::settle());
    }
    client->invalidate();
}
