/*
 * Tests DragAndDropView, a drop target that highlights while a drag is over it and can also
 * broadcast each drop through the default notification centre before its own handler is called.
 * The fixture puts handler event kinds and notifications into one `events` list and keeps the info
 * pointer each side received, so both the order and the identity of what they heard can be
 * compared. Every drag comes from the library's drag-out view through dragFromDragOutView.
 */
#include "VURIV/Views/DragTarget/DragAndDropView.hpp"
#include "VURIV/Views/DragTarget/DragOutView.hpp"
#include "VURIV/Views/DragTarget/DragOutViewData.hpp"

#include "DragWindowTest.hpp"

#include "MUVUtils/Skin/MUVColor.hpp"
#include "Platform/AppKit/DraggingSession.hpp"
#include "Platform/AppKit/Event.hpp"
#include "Platform/AppKit/Pasteboard.hpp"
#include "Platform/AppKit/Window.hpp"
#include "Platform/Foundation/NotificationCenter.hpp"
#include "Platform/Graphics/Layer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/Testing/SimulatedDraggingBackend.hpp"

#include <gtest/gtest.h>

using namespace platform;
using namespace VURIV;

namespace {

class DragAndDropViewTest : public DragWindowTest {
protected:
    void SetUp() override
    {
        DragWindowTest::SetUp();
        view = std::make_shared<DragAndDropView>(Rect(0, 0, 200, 200));
        content->addSubview(view);
        view->setEventHandler([this](const DragTargetEvent& event) {
            events.push_back(description(event.kind));
            if (event.kind == DragTargetEvent::Kind::dragComplete)
                handlerInfo = event.info.get();
            return false; // ignored: the view counts every drop as performed
        });
        // The notification's object is the drop's info, and it carries no userInfo.
        observer = NotificationCenter::defaultCenter()->addObserver(
            dragAndDropEventNotification(), nullptr, nullptr, [this](const Notification& notification) {
                events.push_back("notification");
                notifiedInfo = notification.object.get();
                EXPECT_TRUE(notification.userInfo.empty());
            });
    }
    // A drag that the library's own drag-out view starts.
    std::shared_ptr<DraggingSession> dragFromDragOutView()
    {
        // The 10-point move passes the drag threshold, so the backend holds a new session to
        // return.
        dragOut->setString("<fcpxml/>");
        dragOut->mouseDown(*mouse(EventType::leftMouseDown, { 310, 110 }));
        dragOut->mouseDragged(*mouse(EventType::leftMouseDragged, { 320, 110 }));
        return backend->lastSession();
    }

    std::shared_ptr<DragAndDropView> view;
    // The observer is held for the whole fixture, so notifications keep arriving throughout each
    // test.
    std::shared_ptr<NotificationCenter::Observer> observer;
    std::vector<std::string> events;
    const void* handlerInfo = nullptr;
    const void* notifiedInfo = nullptr;
};

} // namespace

TEST_F(DragAndDropViewTest, DropIsBroadcastBeforeTheHandlerHearsOfIt)
{
    struct Case {
        bool posts;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        { false, { "dragEntered", "dragUpdated", "dragComplete" } },
        { true, { "dragEntered", "dragUpdated", "notification", "dragComplete" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.posts);
        events.clear();
        // Both pointers are cleared so that one case's values cannot satisfy the next case's
        // checks.
        notifiedInfo = handlerInfo = nullptr;
        // With posting off, no "notification" entry appears; with it on, the entry comes just
        // before dragComplete.
        view->setPostNotifications(c.posts);
        // Drags from the library's own drag-out views are taken like any other.
        auto session = dragFromDragOutView();
        ASSERT_TRUE(session);
        EXPECT_EQ(session->moveTo(window, { 50, 50 }), DragOperation::copy);
        EXPECT_EQ(session->moveTo(window, { 60, 50 }), DragOperation::copy);
        EXPECT_EQ(session->drop(), DragOperation::copy);
        EXPECT_EQ(events, c.events);
        ASSERT_TRUE(handlerInfo);
        if (c.posts) {
            // The broadcast and the handler receive the very same info object.
            EXPECT_EQ(notifiedInfo, handlerInfo);
        }
    }
}

TEST_F(DragAndDropViewTest, HighlightsWhileADragIsOver)
{
    // The border colour is set from the start; a border width of 0 keeps it hidden until the view
    // is lit.
    EXPECT_EQ(view->layer()->borderColor(), Color::whiteColor());
    EXPECT_FALSE(view->mouseDownCanMoveWindow());
    // Lit means the on state, a 2-point border and the secondary colour at 10% alpha; unlit means
    // off, no border and no background.
    auto expectLit = [&](bool lit) {
        EXPECT_EQ(view->state(), lit ? ControlStateValue::on : ControlStateValue::off);
        EXPECT_EQ(view->layer()->borderWidth(), lit ? 2 : 0);
        if (lit)
            EXPECT_EQ(view->layer()->backgroundColor(), MUVUtils::MUVColor::secondaryColor().withAlphaComponent(0.1));
        else
            EXPECT_FALSE(view->layer()->backgroundColor());
    };
    auto session = dragFromDragOutView();
    session->moveTo(window, { 50, 50 });
    expectLit(true);
    // Leaving clears the highlight and is reported.
    session->moveTo(window, { 250, 50 });
    expectLit(false);
    EXPECT_EQ(events.back(), "dragExited");
    session->moveTo(window, { 50, 50 });
    expectLit(true);
    // A drop clears the highlight just as leaving does.
    session->drop();
    expectLit(false);
}
