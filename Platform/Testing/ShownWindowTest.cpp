/*
 * Shows a titled key window, feeds it events through the application's queue and closes it at
 * teardown.
 */
#include "Platform/Testing/ShownWindowTest.hpp"

#include "Platform/Testing/MainLoop.hpp"

namespace platform::test {

void ShownWindowTest::showWindow(const Rect& frame, std::shared_ptr<View> content)
{
    app = Application::shared();
    window = Window::make(frame, { StyleMask::titled });
    if (content)
        window->setContentView(std::move(content));
    window->makeKeyAndOrderFront();
}

void ShownWindowTest::TearDown()
{
    if (window)
        window->close();
    spinMainLoop(0.01);
}

void ShownWindowTest::deliver(const std::vector<std::shared_ptr<Event>>& events)
{
    for (const auto& event : events)
        app->postEvent(event, false);
    // ASSERT_TRUE in this void helper returns from deliver only; the calling test body goes on.
    ASSERT_TRUE(spinMainLoopUntil([&] { return app->queuedEventCount() == 0; }, 20));
}

} // namespace platform::test
