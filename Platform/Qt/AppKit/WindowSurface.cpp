/*
 * Puts a platform window surface on a Qt widget. QtWindowSurface owns one SurfaceWidget and drives
 * its geometry, window flags, cursor, tooltips and grabs, while the widget turns Qt's paint,
 * mouse, wheel, key, close, move, resize and activation events into calls on the
 * WindowSurfaceClient. Painting asks the client for a bitmap at the widget's device pixel ratio
 * and copies it over the widget. The two share the widget's m_reportGeometry, m_keptSize and
 * m_placedOnRequest: the surface lowers m_reportGeometry around its own geometry changes, records
 * the size a non-resizable window must keep, and queues the places it asked for so the window
 * system's later report of them is not taken as a move from outside.
 */
#include "Platform/Qt/AppKit/WindowSurface.hpp"

#include "Platform/Qt/AppKit/Detail/DarkPalette.hpp"
#include "Platform/Qt/AppKit/Detail/KeyEventConversion.hpp"
#include "Platform/Qt/AppKit/Detail/KeyMapping.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"
#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QApplication>
#include <QChildEvent>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <deque>

namespace platform::qt {

namespace {

    // Seconds on the steady clock from its own epoch: only differences between event timestamps
    // carry meaning, not the value against wall time.
    double uptimeSeconds()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Maps each platform cursor shape to Qt's; the return after the switch gives the arrow for a
    // value outside the enumeration.
    Qt::CursorShape qtCursor(CursorShape shape)
    {
        switch (shape) {
        case CursorShape::arrow:
            return Qt::ArrowCursor;
        case CursorShape::iBeam:
            return Qt::IBeamCursor;
        case CursorShape::pointingHand:
            return Qt::PointingHandCursor;
        case CursorShape::closedHand:
            return Qt::ClosedHandCursor;
        case CursorShape::openHand:
            return Qt::OpenHandCursor;
        case CursorShape::resizeLeftRight:
            return Qt::SizeHorCursor;
        case CursorShape::resizeUpDown:
            return Qt::SizeVerCursor;
        case CursorShape::resizeTopLeftBottomRight:
            return Qt::SizeFDiagCursor;
        case CursorShape::resizeTopRightBottomLeft:
            return Qt::SizeBDiagCursor;
        case CursorShape::crosshair:
            return Qt::CrossCursor;
        case CursorShape::forbidden:
            return Qt::ForbiddenCursor;
        case CursorShape::dragLink:
            return Qt::DragLinkCursor;
        case CursorShape::dragCopy:
            return Qt::DragCopyCursor;
        case CursorShape::blank:
            return Qt::BlankCursor;
        }
        return Qt::ArrowCursor;
    }

    // The button that changed: 0 for left, 1 for right and 2 for any other button.
    int buttonIndex(Qt::MouseButton button)
    {
        switch (button) {
        case Qt::LeftButton:
            return 0;
        case Qt::RightButton:
            return 1;
        default:
            return 2;
        }
    }

    // The buttons held, as bits: 1 left, 2 right, 4 if any other button is down; left and middle
    // held together give 1 | 4 = 5.
    std::uint64_t buttonBits(Qt::MouseButtons buttons)
    {
        std::uint64_t bits = 0;
        if (buttons & Qt::LeftButton)
            bits |= 1;
        if (buttons & Qt::RightButton)
            bits |= 2;
        if (buttons & ~(Qt::LeftButton | Qt::RightButton))
            bits |= 4;
        return bits;
    }

    class SurfaceWidget final : public QWidget {
    public:
        explicit SurfaceWidget(WindowSurfaceClient& client)
            : m_client(client)
        {
            // Without tracking, moves with no button held would not reach mouseMoveEvent, and the
            // client would get no mouseMoved events for hovering.
            setMouseTracking(true);
            // Not on a click: the views' window decides who has the keyboard, and a click on a view
            // that takes no first responder leaves a hosted editor its keyboard.
            setFocusPolicy(Qt::TabFocus);
            // Qt skips erasing the widget before paintEvent, so each paint must cover every pixel
            // itself, which is why the null-bitmap case below fills the whole rectangle.
            setAttribute(Qt::WA_OpaquePaintEvent);
        }

        // Lowered by the surface around its own geometry changes so that moveEvent and resizeEvent
        // do not hand them back to the client as moves from outside.
        bool m_reportGeometry = true;
        // The size of a surface that is not resizable: any other size the window system gives it
        // (a resize from outside, a maximise by a manager that ignores the hints) is taken back.
        std::optional<QSize> m_keptSize;
        // Where the window system put the places asked for, oldest first, until it tells of them:
        // its later word on a place we asked for is no move from outside, even where it shifted
        // the place (the offscreen platform keeps a frame margin on screen).
        std::deque<QRect> m_placedOnRequest;

    protected:
        void paintEvent(QPaintEvent*) override
        {
            // The client renders in device pixels; giving the image the same ratio makes a 200 ×
            // 100 bitmap at scale 2 cover 100 × 50 logical points.
            double scale = devicePixelRatioF();
            Bitmap bitmap = m_client.surfaceRender(scale);
            QPainter painter(this);
            if (bitmap.isNull()) {
                painter.fillRect(rect(), Qt::transparent);
                return;
            }
            QImage image = bitmap.impl().image;
            image.setDevicePixelRatio(scale);
            // Source replaces the pixels, alpha included, instead of blending with what was there,
            // so a half-transparent bitmap stays half transparent on a translucent window.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QPointF(0, 0), image);
        }

        // Presses carry 1 click, double-clicks 2, releases the count of the press before them
        // (m_clicks) and moves 0.
        void mousePressEvent(QMouseEvent* event) override { mouse(event, SurfaceEvent::Kind::mouseDown, 1); }
        void mouseDoubleClickEvent(QMouseEvent* event) override { mouse(event, SurfaceEvent::Kind::mouseDown, 2); }
        void mouseReleaseEvent(QMouseEvent* event) override { mouse(event, SurfaceEvent::Kind::mouseUp, m_clicks); }
        void mouseMoveEvent(QMouseEvent* event) override { mouse(event, SurfaceEvent::Kind::mouseMoved, 0); }

        // A leave event carries no modifiers, so they are read from the application; -1, -1 stands
        // for a pointer no longer over the surface.
        void leaveEvent(QEvent*) override
        {
            SurfaceEvent out;
            out.kind = SurfaceEvent::Kind::mouseExited;
            out.x = -1;
            out.y = -1;
            out.modifierFlags = modifierFlagsFromQt(int(QGuiApplication::keyboardModifiers()));
            out.timestamp = uptimeSeconds();
            m_client.surfaceEvent(out);
        }

        void wheelEvent(QWheelEvent* event) override
        {
            SurfaceEvent out;
            out.kind = SurfaceEvent::Kind::scrollWheel;
            out.x = event->position().x();
            out.y = event->position().y();
            out.modifierFlags = modifierFlagsFromQt(int(event->modifiers()));
            out.buttons = buttonBits(event->buttons());
            out.timestamp = uptimeSeconds();
            // A pixel delta (touchpads, precise devices) is passed through as it is and marked
            // precise.
            if (!event->pixelDelta().isNull()) {
                out.hasPreciseScrollingDeltas = true;
                out.scrollDeltaX = event->pixelDelta().x();
                out.scrollDeltaY = event->pixelDelta().y();
            } else {
                // One wheel notch (120 units) scrolls the desktop's number of lines (three unless set
                // otherwise), as the toolkit's own scrolling views do.
                const double lines = std::max(1, QApplication::wheelScrollLines());
                // One notch up gives angleDelta().y() = 120, so with three wheel lines the delta
                // is 120 / 120 × 3 = 3 lines; a half notch of 60 gives 1.5.
                out.scrollDeltaX = event->angleDelta().x() / 120.0 * lines;
                out.scrollDeltaY = event->angleDelta().y() / 120.0 * lines;
            }
            m_client.surfaceEvent(out);
            // Accepted so the wheel event does not travel on to a parent widget.
            event->accept();
        }

        void keyPressEvent(QKeyEvent* event) override { key(event, true); }
        void keyReleaseEvent(QKeyEvent* event) override { key(event, false); }

        // Returning false leaves Tab and Backtab as key events for keyPressEvent instead of Qt
        // moving focus among the children.
        bool focusNextPrevChild(bool) override { return false; } // Tab belongs to the views

        void closeEvent(QCloseEvent* event) override
        {
            // The window stays open: the client decides, through surfaceCloseRequested, whether
            // and when it closes.
            event->ignore();
            m_client.surfaceCloseRequested();
        }

        void moveEvent(QMoveEvent*) override { reportGeometry(); }

        void resizeEvent(QResizeEvent*) override
        {
            // Only a surface with a kept size ever corrects its size; a size that differs is
            // neither reported nor undone at once, since the window system may still be resizing.
            if (m_keptSize && size() != *m_keptSize) {
                // Put back once the window system has finished handing out this size.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        // Checked again when the queued call runs: by then the size may already be
                        // back, or setOptions may have made the surface resizable and cleared
                        // m_keptSize.
                        if (m_keptSize && size() != *m_keptSize) {
                            // The surface's own correction is not reported to the client as a
                            // resize from outside.
                            m_reportGeometry = false;
                            resize(*m_keptSize);
                            m_reportGeometry = true;
                        }
                    },
                    Qt::QueuedConnection);
                return;
            }
            reportGeometry();
        }

        void changeEvent(QEvent* event) override
        {
            // Forwarded before the base class handles the change, with the window's activation as
            // it now stands.
            if (event->type() == QEvent::ActivationChange)
                m_client.surfaceActivationChanged(isActiveWindow());
            QWidget::changeEvent(event);
        }

        // The hosted editors are the surface's children: their keys and presses are watched too.
        void childEvent(QChildEvent* event) override
        {
            // Each widget child gets this widget as its event filter, so a hosted editor's keys
            // and presses pass through eventFilter before the editor sees them.
            if (event->added() && event->child()->isWidgetType())
                event->child()->installEventFilter(this);
            QWidget::childEvent(event);
        }

        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress) {
                // Modifier keys alone type nothing.
                const int key = static_cast<QKeyEvent*>(event)->key();
                // Qt's codes from Key_Shift to Key_ScrollLock cover the modifier and lock keys;
                // any other key pressed in a child is reported as hosted input with no point.
                if (key < Qt::Key_Shift || key > Qt::Key_ScrollLock)
                    m_client.surfaceHostedInput(false, 0, 0);
            } else if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
                && !static_cast<QWidget*>(watched)->isWindow()) {
                // Only children that are not windows of their own; the press point is mapped from
                // the child into the surface's coordinates before it is reported.
                auto* child = static_cast<QWidget*>(watched);
                const QPointF at = child->mapTo(this, static_cast<QMouseEvent*>(event)->position());
                m_client.surfaceHostedInput(true, at.x(), at.y());
            }
            // The base result is returned, so the event still goes on to the child that was
            // watched.
            return QWidget::eventFilter(watched, event);
        }

    private:
        void reportGeometry()
        {
            if (m_reportGeometry) {
                // Its word on earlier places comes in order: those before the one told of are passed.
                const auto told = std::find(m_placedOnRequest.begin(), m_placedOnRequest.end(), geometry());
                if (told != m_placedOnRequest.end()) {
                    m_placedOnRequest.erase(m_placedOnRequest.begin(), told + 1);
                    return;
                }
                // A place never asked for is a move from outside; any places still queued are
                // stale, so the queue is emptied and the change reported.
                m_placedOnRequest.clear();
                auto area = geometry();
                // A non-resizable surface reports its kept size, not whatever size the window
                // system gave it for the moment.
                if (m_keptSize)
                    area.setSize(*m_keptSize);
                m_client.surfaceGeometryChanged(area.x(), area.y(), area.width(), area.height());
            }
        }

        void mouse(QMouseEvent* event, SurfaceEvent::Kind kind, int clicks)
        {
            SurfaceEvent out;
            out.kind = kind;
            out.button = buttonIndex(event->button());
            out.buttons = buttonBits(event->buttons());
            out.x = event->position().x();
            out.y = event->position().y();
            out.modifierFlags = modifierFlagsFromQt(int(event->modifiers()));
            // The press stores its click count so that the matching release reports the same
            // count.
            if (kind == SurfaceEvent::Kind::mouseDown)
                m_clicks = clicks;
            out.clickCount = kind == SurfaceEvent::Kind::mouseMoved
                ? 0
                : (kind == SurfaceEvent::Kind::mouseDown ? clicks : m_clicks);
            out.timestamp = uptimeSeconds();
            m_client.surfaceEvent(out);
            event->accept();
        }

        void key(QKeyEvent* event, bool down)
        {
            // The conversion to a platform key event is left to surfaceKeyEvent; the event is
            // accepted so it does not reach a parent widget.
            m_client.surfaceEvent(surfaceKeyEvent(*event, down));
            event->accept();
        }

        WindowSurfaceClient& m_client;
        // Starts at 1 so that a release with no press seen before it reports a single click.
        int m_clicks = 1;
    };

    class QtWindowSurface final : public WindowSurface {
    public:
        // Options are applied at construction, so the flags and any kept size hold before the
        // first show.
        QtWindowSurface(WindowSurfaceClient& client, const Options& options)
            : m_widget(new SurfaceWidget(client))
        {
            setOptions(options);
        }

        // Qt deletes child widgets with their parent, so hosted editors placed on this widget go
        // with it.
        ~QtWindowSurface() override { delete m_widget; }

        void setGeometry(double x, double y, double width, double height) override
        {
            // Rounded to whole points and at least 1 × 1: a width of 0.4 becomes 1, and 99.6
            // becomes 100.
            const QRect area(int(std::lround(x)), int(std::lround(y)), std::max(1, int(std::lround(width))),
                std::max(1, int(std::lround(height))));
            m_widget->m_reportGeometry = false;
            // The kept size is set before the geometry: under the old fixed size Qt would clamp
            // the new rectangle back to the old size.
            if (!m_resizable)
                keepSize(area.size());
            m_widget->setGeometry(area);
            m_widget->m_reportGeometry = true;
            // Only a shown window with a native handle is placed by the window system; its
            // geometry is queued unless it repeats the last place asked for.
            if (auto* window = m_widget->windowHandle(); window && m_widget->isVisible()) {
                auto& placed = m_widget->m_placedOnRequest;
                if (placed.empty() || placed.back() != window->geometry())
                    placed.push_back(window->geometry());
                // A place the system never tells of is forgotten after a while.
                if (placed.size() > 16)
                    placed.pop_front();
            }
        }

        void setOptions(const Options& options) override
        {
            // A dialog flag wins over a tool flag; neither gives an ordinary window.
            Qt::WindowFlags flags = options.dialog ? Qt::Dialog : options.tool ? Qt::Tool : Qt::Window;
            // Frameless wins over the hints for a non-resizable window: such a window gets no
            // title bar buttons from these flags.
            if (options.frameless)
                flags |= Qt::FramelessWindowHint;
            else if (!options.resizable)
                // The usual buttons but maximise (and minimise, for a dialog, as the desktop's have).
                flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                    | (options.dialog ? Qt::WindowFlags() : Qt::WindowMinimizeButtonHint) | Qt::WindowCloseButtonHint;
            if (options.staysOnTop)
                flags |= Qt::WindowStaysOnTopHint;
            // Changing a widget's window flags hides it in Qt, so a shown surface is shown again
            // at the end.
            bool visible = m_widget->isVisible();
            m_widget->m_reportGeometry = false;
            m_resizable = options.resizable;
            // A resizable surface drops any kept size and the minimum and maximum that held it.
            if (m_resizable) {
                m_widget->m_keptSize.reset();
                m_widget->setMinimumSize(0, 0);
                m_widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            } else {
                keepSize(m_widget->size());
            }
            m_widget->setWindowFlags(flags);
            m_widget->setAttribute(Qt::WA_TranslucentBackground, options.transparentBackground);
            m_widget->m_reportGeometry = true;
            if (visible)
                m_widget->show();
        }

        void setTitle(const std::string& title) override { m_widget->setWindowTitle(QString::fromStdString(title)); }
        void show() override { m_widget->show(); }
        void hide() override { m_widget->hide(); }
        bool isVisible() const override { return m_widget->isVisible(); }
        void raise() override
        {
            // The offscreen platform stacks nothing and complains when asked to.
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                m_widget->raise();
        }

        void activate() override
        {
            // The window is activated first; a hosted editor holding the keyboard keeps it,
            // otherwise the surface itself takes focus.
            m_widget->activateWindow();
            // A hosted editor that holds the window's keyboard keeps it.
            auto* focus = m_widget->focusWidget();
            if (!focus || !focus->isVisible())
                m_widget->setFocus(Qt::OtherFocusReason);
        }

        void setTransientParent(WindowSurface* parent) override
        {
            // winId forces the native window to exist, so windowHandle is not null for a surface
            // that has not yet been shown.
            m_widget->winId();
            if (auto* handle = m_widget->windowHandle()) {
                QWindow* parentWindow = nullptr;
                if (parent) {
                    auto* parentWidget = static_cast<QWidget*>(parent->nativeWidget());
                    parentWidget->winId();
                    parentWindow = parentWidget->windowHandle();
                }
                // A null parent clears any transient parent set before.
                handle->setTransientParent(parentWindow);
            }
        }

        void update() override { m_widget->update(); }
        void update(double x, double y, double width, double height) override
        {
            // toAlignedRect rounds outward, so a fractional rectangle from 0.5 to 10.5 repaints
            // pixels 0 through 10.
            m_widget->update(QRectF(x, y, width, height).toAlignedRect());
        }
        void repaintNow() override
        {
            // repaint paints at once rather than scheduling a paint like update.
            m_widget->repaint();
            // The backing store's pixels may wait in the connection's buffer until the loop runs again.
            auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
            // The native interface exists only on X11; on other platforms there is nothing to
            // flush.
            if (x11 && x11->connection())
                xcb_flush(x11->connection());
        }
        void setCursor(CursorShape shape) override { m_widget->setCursor(qtCursor(shape)); }

        void showToolTip(const std::string& text, double x, double y, bool dark) override
        {
            // An empty text hides whichever tooltip is showing.
            if (text.empty()) {
                QToolTip::hideText();
                return;
            }
            // The tip takes the look of what it explains: the toolkit's (or the desktop's) own colours
            // in the light look, the program's dark ones in the dark look.
            static const QPalette light = QToolTip::palette();
            // The light palette is captured once, at the first call and before any dark one is
            // set, so it brings back the toolkit's own colours.
            QToolTip::setPalette(dark ? darkPalette() : light);
            QToolTip::showText(m_widget->mapToGlobal(QPoint(int(x), int(y))), QString::fromStdString(text), m_widget);
        }

        bool startSystemMove() override
        {
            auto* handle = m_widget->windowHandle();
            // False when there is no native window yet or the window system refuses the move.
            return handle && handle->startSystemMove();
        }

        bool startSystemResize(unsigned edges) override
        {
            auto* handle = m_widget->windowHandle();
            Qt::Edges qtEdges;
            if (edges & left)
                qtEdges |= Qt::LeftEdge;
            if (edges & right)
                qtEdges |= Qt::RightEdge;
            if (edges & top)
                qtEdges |= Qt::TopEdge;
            if (edges & bottom)
                qtEdges |= Qt::BottomEdge;
            // Asking with no edges set returns false without calling the window system.
            return handle && qtEdges && handle->startSystemResize(qtEdges);
        }

        double devicePixelRatio() const override { return m_widget->devicePixelRatioF(); }
        void* nativeWidget() override { return m_widget; }

        std::optional<Bitmap> grabFromScreen() override
        {
            // No screen to read on the offscreen platform, and nothing on screen for a hidden
            // widget.
            if (QGuiApplication::platformName() == QLatin1String("offscreen") || !m_widget->isVisible())
                return std::nullopt;
            auto* screen = m_widget->screen();
            if (!screen)
                return std::nullopt;
            // Reads back the window's area as the screen shows it; an empty grab gives no bitmap.
            QImage image = screen->grabWindow(m_widget->winId()).toImage();
            if (image.isNull())
                return std::nullopt;
            Bitmap bitmap(image.width(), image.height());
            // Converted to premultiplied ARGB32, the format the bitmap's image is set to in both
            // grabs.
            bitmap.impl().image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            return bitmap;
        }

        std::optional<Bitmap> grabPainted() override
        {
            // grab renders the widget itself, which runs paintEvent and so asks the client for a
            // fresh render.
            QImage image = m_widget->grab().toImage();
            if (image.isNull())
                return std::nullopt;
            Bitmap bitmap(image.width(), image.height());
            bitmap.impl().image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            return bitmap;
        }

    private:
        // The minimum and maximum size are the size: the window manager learns it through the
        // window's size hints.
        void keepSize(QSize size)
        {
            // The kept size is recorded even where the platform is not told of it, so resizeEvent
            // and reportGeometry still enforce it.
            m_widget->m_keptSize = size;
            // The offscreen platform has no window manager to tell, and complains when asked to.
            if (QGuiApplication::platformName() != QLatin1String("offscreen"))
                m_widget->setFixedSize(size);
        }

        // Owned: deleted in the destructor.
        SurfaceWidget* m_widget;
        bool m_resizable = true;
    };

} // namespace

std::unique_ptr<WindowSurface> WindowSurface::make(WindowSurfaceClient& client, const Options& options)
{
    // No surface is made when the application cannot be created; the caller must check for null.
    if (!ensureApplication())
        return nullptr;
    return std::make_unique<QtWindowSurface>(client, options);
}

std::optional<std::pair<double, double>> pointerOnScreen()
{
    // Offscreen, no pointer position exists; otherwise it is given in global screen coordinates.
    if (!ensureApplication() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return std::nullopt;
    const QPoint point = QCursor::pos();
    return std::pair { double(point.x()), double(point.y()) };
}

std::vector<ScreenInfo> screens()
{
    std::vector<ScreenInfo> result;
    if (ensureApplication()) {
        auto* primary = QGuiApplication::primaryScreen();
        auto list = QGuiApplication::screens();
        // The primary screen is moved to the front, so the first entry is the primary one whenever
        // Qt names one.
        if (primary)
            list.removeAll(primary), list.prepend(primary);
        for (auto* screen : list) {
            ScreenInfo info;
            info.name = screen->name().toStdString();
            auto geometry = screen->geometry();
            auto available = screen->availableGeometry();
            info.x = geometry.x();
            info.y = geometry.y();
            info.width = geometry.width();
            info.height = geometry.height();
            info.availableX = available.x();
            info.availableY = available.y();
            info.availableWidth = available.width();
            info.availableHeight = available.height();
            info.devicePixelRatio = screen->devicePixelRatio();
            // A refresh rate is taken only when Qt reports a positive one.
            if (screen->refreshRate() > 0)
                info.refreshRate = screen->refreshRate();
            result.push_back(info);
        }
    }
    // With no application or no screens, a single screen named default is returned, so the list is
    // never empty.
    if (result.empty())
        result.push_back({ "default", 0, 0, 1920, 1080, 0, 0, 1920, 1080, 1, 60 });
    return result;
}

} // namespace platform::qt
