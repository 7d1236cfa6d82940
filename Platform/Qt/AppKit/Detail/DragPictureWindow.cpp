#include "Platform/Qt/AppKit/Detail/DragPictureWindow.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QWindow>

// Last: Xlib's macros would rename the toolkit's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shapeconst.h>

#include <vector>

namespace platform::qt::detail {

namespace {

    // The toolkit's class of the window that shows a drag's picture.
    constexpr const char* pictureWindowClass = "QShapedPixmapWindow";

    class PictureWindowWatch final : public QObject {
    public:
        PictureWindowWatch(QObject* parent, Display* display, const QRegion& shape)
            : QObject(parent)
            , m_display(display)
        {
            for (const QRect& rect : shape)
                m_shape.push_back({ short(rect.x()), short(rect.y()), ushort(rect.width()), ushort(rect.height()) });
            qGuiApp->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent*) override
        {
            // Judged by the toolkit's type records alone (see HeldKeyRepeat.cpp's watch).
            if (!QWindow::staticMetaObject.cast(watched)
                || qstrcmp(watched->metaObject()->className(), pictureWindowClass) != 0)
                return false;
            auto* window = static_cast<QWindow*>(watched);
            if (!window->handle())
                return false;
            // Once for each X window: the toolkit may make the picture's window anew.
            const auto id = XID(window->winId());
            if (id == m_passedThrough)
                return false;
            m_passedThrough = id;
            // An empty input region: the server's hit tests (the pointer's window, a drag's look-up of
            // the window under the pointer) pass through the picture.
            const XserverRegion none = XFixesCreateRegion(m_display, nullptr, 0);
            XFixesSetWindowShapeRegion(m_display, id, ShapeInput, 0, 0, none);
            XFixesDestroyRegion(m_display, none);
            if (!m_shape.empty()) {
                const XserverRegion outline = XFixesCreateRegion(m_display, m_shape.data(), int(m_shape.size()));
                XFixesSetWindowShapeRegion(m_display, id, ShapeBounding, 0, 0, outline);
                XFixesDestroyRegion(m_display, outline);
            }
            XFlush(m_display);
            return false;
        }

    private:
        Display* m_display;
        std::vector<XRectangle> m_shape;
        XID m_passedThrough = 0;
    };

} // namespace

QObject* watchDragPictureWindows(QObject* parent, const QRegion& shape)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    auto* display = x11 ? x11->display() : nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    // Input regions came with the extension's second version.
    if (!display || !XFixesQueryExtension(display, &event, &error) || !XFixesQueryVersion(display, &major, &minor)
        || major < 2)
        return nullptr;
    return new PictureWindowWatch(parent, display, shape);
}

} // namespace platform::qt::detail
