// DragPeer: the other program of the real drag test.
//
//   DragPeer window DIR X Y [TYPE FILE]   shows a 300 × 300 window at (X, Y) that accepts every drop and
//                                         writes each one to DIR/drop-N/ (one file per format, the
//                                         format's name with '/' as '_') and then DIR/drop-N.done; with
//                                         TYPE and FILE, a press in the window starts a drag of FILE's
//                                         bytes under the MIME type TYPE.
//   DragPeer locate TITLE                 prints the screen position and size of the window of that title.
//   DragPeer pointer STEP...              sends pointer events through XTest, one step at a time:
//                                         move:X,Y  press  release  drag:X,Y (in small moves)  wait:MS
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

class PeerWindow final : public QWidget {
public:
    PeerWindow(QString folder, QString type, QByteArray payload)
        : m_folder(std::move(folder))
        , m_type(std::move(type))
        , m_payload(std::move(payload))
    {
        setAcceptDrops(true);
        setWindowTitle(QStringLiteral("DragPeer"));
        setAutoFillBackground(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        const QString name = QStringLiteral("drop-%1").arg(m_drops++);
        QDir(m_folder).mkpath(name);
        for (const QString& format : event->mimeData()->formats()) {
            QString file = format;
            file.replace('/', '_');
            QFile out(m_folder + '/' + name + '/' + file);
            if (out.open(QIODevice::WriteOnly))
                out.write(event->mimeData()->data(format));
        }
        QFile done(m_folder + '/' + name + ".done");
        done.open(QIODevice::WriteOnly);
        event->acceptProposedAction();
        std::printf("peer: %s with %d formats\n", qPrintable(name), int(event->mimeData()->formats().size()));
        std::fflush(stdout);
    }
    void mousePressEvent(QMouseEvent*) override
    {
        if (m_type.isEmpty())
            return;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(m_type, m_payload);
        drag->setMimeData(data);
        const auto result = drag->exec(Qt::CopyAction);
        std::printf("peer: drag ended with %d\n", int(result));
        std::fflush(stdout);
    }

private:
    QString m_folder;
    QString m_type;
    QByteArray m_payload;
    int m_drops = 0;
};

Window find(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match)
            return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = find(display, children[i], title);
    if (children)
        XFree(children);
    return found;
}

int locate(const char* title)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    const Window window = find(display, DefaultRootWindow(display), title);
    if (!window)
        return 1;
    XWindowAttributes attributes {};
    XGetWindowAttributes(display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
    XCloseDisplay(display);
    return 0;
}

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int pointer(int count, char** steps)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        return 3;
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        const std::string step = steps[i];
        int a = 0, b = 0;
        if (std::sscanf(step.c_str(), "move:%d,%d", &a, &b) == 2) {
            XTestFakeMotionEvent(display, -1, a, b, CurrentTime);
            x = a, y = b;
        } else if (std::sscanf(step.c_str(), "drag:%d,%d", &a, &b) == 2) {
            // Small moves, each flushed and given time, as a hand would make them.
            for (int n = 1; n <= 20; ++n) {
                XTestFakeMotionEvent(display, -1, x + (a - x) * n / 20, y + (b - y) * n / 20, CurrentTime);
                XFlush(display);
                pause(30);
            }
            x = a, y = b;
        } else if (step == "press") {
            XTestFakeButtonEvent(display, 1, True, CurrentTime);
        } else if (step == "release") {
            XTestFakeButtonEvent(display, 1, False, CurrentTime);
        } else if (std::sscanf(step.c_str(), "wait:%d", &a) == 1) {
            XFlush(display);
            pause(a);
        } else {
            std::fprintf(stderr, "unknown step %s\n", step.c_str());
            return 4;
        }
        XFlush(display);
        pause(50);
    }
    XCloseDisplay(display);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "locate" && argc == 3)
        return locate(argv[2]);
    if (mode == "pointer")
        return pointer(argc - 2, argv + 2);
    if (mode == "window" && (argc == 5 || argc == 7)) {
        QApplication application(argc, argv);
        QByteArray payload;
        QString type;
        if (argc == 7) {
            type = QString::fromLocal8Bit(argv[5]);
            QFile file(QString::fromLocal8Bit(argv[6]));
            if (!file.open(QIODevice::ReadOnly))
                return 2;
            payload = file.readAll();
        }
        PeerWindow window(QString::fromLocal8Bit(argv[2]), type, payload);
        window.setGeometry(std::atoi(argv[3]), std::atoi(argv[4]), 300, 300);
        window.show();
        return application.exec();
    }
    std::fprintf(stderr, "usage: DragPeer window DIR X Y [TYPE FILE] | locate TITLE | pointer STEP...\n");
    return 64;
}
