#include "Platform/Qt/AppKit/Detail/KeyMapping.hpp"
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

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

TEST(WindowSurface, ReportsAtLeastOneScreen)
{
    auto all = screens();
    ASSERT_FALSE(all.empty());
    EXPECT_GT(all.front().width, 0);
}

} // namespace
