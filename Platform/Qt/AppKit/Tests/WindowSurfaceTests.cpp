#include "Platform/Qt/AppKit/Detail/KeyMapping.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"
#include "Platform/Qt/Graphics/Painter.hpp"
#include "Platform/Testing/NoNewThreads.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace platform::qt;

namespace {

class FakeClient : public WindowSurfaceClient {
public:
    std::vector<SurfaceEvent> events;
    int renders = 0;
    void surfaceEvent(const SurfaceEvent& event) override { events.push_back(event); }
    Bitmap surfaceRender(double) override
    {
        ++renders;
        Bitmap bitmap(10, 10);
        bitmap.fill({ 1, 0, 0, 1 });
        return bitmap;
    }
    void surfaceGeometryChanged(double, double, double, double) override { }
    void surfaceCloseRequested() override { }
    void surfaceActivationChanged(bool) override { }
};

// A window as large as a screen, whose content is half transparent.
class LargeClient : public FakeClient {
public:
    static constexpr int width = 1600, height = 1200;
    Bitmap surfaceRender(double) override
    {
        ++renders;
        Bitmap bitmap(width, height);
        bitmap.fill({ 0.2, 0.4, 0.6, 0.5 });
        return bitmap;
    }
};

// The child's part: the application is made and a large window shown, not yet painted; then the process
// can start no thread (at its limit of threads, or short of address space for a stack) and paints.
[[noreturn]] void paintWhereNoThreadCanStart(bool (*paint)(LargeClient&))
{
    if (!ensureApplication())
        std::_Exit(2);
    LargeClient client;
    auto surface = WindowSurface::make(client, {});
    surface->setGeometry(0, 0, LargeClient::width, LargeClient::height);
    surface->show();
    if (!platform::test::refuseNewThreads())
        std::_Exit(2);
    // What would wait for good ends the child instead of the test.
    alarm(20);
    std::fprintf(stderr, paint(client) ? "painted\n" : "no paint came\n");
    std::_Exit(0);
}

// Its first paint, as the window system shows it.
bool paintTheWindow(LargeClient& client)
{
    QCoreApplication::processEvents();
    return client.renders > 0;
}

bool compositeAGroup(LargeClient&)
{
    Bitmap target(LargeClient::width, LargeClient::height);
    Painter painter(target);
    painter.beginGroup({ 0, 0, LargeClient::width, LargeClient::height });
    painter.fillRect({ 0, 0, LargeClient::width, LargeClient::height }, { 0.2, 0.4, 0.6, 0.5 });
    painter.endGroup({ .opacity = 0.5 });
    return true;
}

TEST(WindowSurface, TurnsQtInputIntoPlatformEvents)
{
    FakeClient client;
    auto surface = WindowSurface::make(client, {});
    ASSERT_TRUE(surface);
    surface->setGeometry(0, 0, 100, 50);
    surface->show();
    auto* widget = static_cast<QWidget*>(surface->nativeWidget());

    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, QString(QChar(0x17)));
    QApplication::sendEvent(widget, &press);
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(widget, &ret);
    QMouseEvent down(
        QEvent::MouseButtonPress, QPointF(10, 5), QPointF(10, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);

    ASSERT_EQ(client.events.size(), 3u);
    auto& key = client.events[0];
    EXPECT_EQ(key.kind, SurfaceEvent::Kind::keyDown);
    EXPECT_EQ(key.keyCode, 0x0D);
    EXPECT_EQ(key.modifierFlags, modifierBits::command);
    // Command does not change the characters typed.
    EXPECT_EQ(key.characters, "w");
    EXPECT_EQ(client.events[1].keyCode, 0x24);
    EXPECT_EQ(client.events[1].characters, "\r");
    auto& mouse = client.events[2];
    EXPECT_EQ(mouse.kind, SurfaceEvent::Kind::mouseDown);
    EXPECT_EQ(mouse.x, 10);
    EXPECT_EQ(mouse.y, 5);
    EXPECT_EQ(mouse.clickCount, 1);

    auto grabbed = widget->grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_GE(client.renders, 1);
    surface->hide();
}

// The toolkit splits a large paint over threads of its own: a process that can start no more still
// paints its window, through the surface's blit and a group's compositing alike.
TEST(WindowSurfaceDeathTest, PaintsWhereNoThreadCanStart)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        bool (*paint)(LargeClient&);
    } cases[] = {
        { "the window's paint", paintTheWindow },
        { "a group's compositing", compositeAGroup },
    };
    for (const auto& paint : cases)
        EXPECT_EXIT(paintWhereNoThreadCanStart(paint.paint), ::testing::ExitedWithCode(0), "painted\n") << paint.name;
}

TEST(WindowSurface, ReportsAtLeastOneScreen)
{
    auto all = screens();
    ASSERT_FALSE(all.empty());
    EXPECT_GT(all.front().width, 0);
}

} // namespace
