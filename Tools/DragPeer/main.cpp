// DragPeer: the other program of the real drag test; what it does and how it is called: `usage` below,
// printed by --help.
#include "Platform/Qt/AppKit/Detail/Xcb.hpp"
#include "Platform/Qt/AppKit/Detail/XdndDataSource.hpp"
#include "Platform/Testing/RealPointer.hpp"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTime>
#include <QWidget>

#include <xcb/xcb.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include <signal.h>
#include <unistd.h>

namespace {

const char usage[] = R"(DragPeer: the other program of the real drag test (Extension/Tests/XvfbDragTest.sh): a window
that takes drops and starts drags, and a pointer that sends real X input (XTest) on the display that
DISPLAY names.

usage: DragPeer window DIR X Y [TYPE FILE [fail | move]]
       DragPeer locate TITLE
       DragPeer pointer STEP...
       DragPeer --help

window DIR X Y [TYPE FILE [fail | move]]
    Shows a 300 x 300 window at (X, Y) that accepts every drop and writes each one to DIR/drop-N/ (one
    file per format, the format's name with '/' as '_') and then DIR/drop-N.done, and to DIR/accepted
    where it last answered a drag over it. With TYPE and FILE, a press in the window starts a drag of
    FILE's bytes (as they are at the press) under the MIME type TYPE, handed over as a conforming X
    selection owner does (in pieces when larger than one X request); the target's answers are written
    to DIR/answers, and how it finished the drop is printed ("finished the drop: taken with ACTION" or
    "not taken").
      fail   every request for the drag's data is refused, as by a program whose transfer fails
      move   the drag offers a move as well as a copy, and proposes the move
    While DIR/stall exists, a transfer in pieces gets three more pieces and then none, as from a
    program that stopped sending.

locate TITLE
    Prints the screen position and size of the window of that title ("X Y WIDTH HEIGHT"), once it is
    shown.

pointer STEP...
    Sends pointer events through XTest, one step at a time:
      move:X,Y        moves the pointer there
      press, release  the first button
      drag:X,Y        moves there in small steps, as a hand does
      wait:MS         waits that many milliseconds
      until:FILE      holds until FILE exists (at most 2 minutes)
      answered:FILE   holds the drag until its target has answered with the pointer where it is
                      (FILE: the drag source's DIR/answers)
      accepted:FILE   holds the drag until this program's window, as its target, has taken it with
                      the pointer where it is (FILE: the target's DIR/accepted)
      stop:PID, continue:PID
                      stalls and resumes a program
      begun:LOG       holds until the drag's source, whose toolkit logs its drags to LOG, has begun
                      one more drag than when this program started (at most 2 minutes)

Exit status: 0 when done; 1 when locate finds no such window; 2 without a display; 3 without XTest
(pointer) or X11 (window); 4 for an unknown step; 5 when a step waited in vain; 64 for wrong arguments.
)";

using platform::qt::detail::internAtom;
using platform::qt::detail::XcbReply;

// Refuses every request for the drag's data (the XdndSelection) with no property, the answer of a
// selection owner that cannot convert: the drop target receives nothing.
class FailingTransfer final : public QAbstractNativeEventFilter {
public:
    explicit FailingTransfer(xcb_connection_t* connection)
        : m_connection(connection)
        , m_selection(internAtom(connection, "XdndSelection"))
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
            return false;
        auto* request = static_cast<xcb_selection_request_event_t*>(message);
        if (request->selection != m_selection)
            return false;
        platform::qt::detail::sendSelectionNotify(m_connection, *request, XCB_ATOM_NONE);
        xcb_flush(m_connection);
        std::printf("peer: refused the drag's data\n");
        std::fflush(stdout);
        return true;
    }

private:
    xcb_connection_t* m_connection;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
};

// Holds back the pieces of a transfer after the first few while the file `stall` exists: the reader's
// deletion of the last piece, which asks for the next, is not handed on to the data's source. Only the
// windows of other programs (the readers') are watched so; this program's own go on as ever. Called
// before the source's own filter, so installed after it.
class StallingTransfer final : public QAbstractNativeEventFilter {
public:
    StallingTransfer(xcb_connection_t* connection, QString stall)
        : m_stall(std::move(stall))
        , m_ownBase(xcb_get_setup(connection)->resource_id_base)
        , m_ownMask(xcb_get_setup(connection)->resource_id_mask)
    {
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t" || (event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto& notify = *static_cast<xcb_property_notify_event_t*>(message);
        if (notify.state != XCB_PROPERTY_DELETE || (notify.window & ~m_ownMask) == m_ownBase)
            return false;
        if (!QFile::exists(m_stall)) {
            m_passed = 0;
            return false;
        }
        if (m_passed < 3) {
            ++m_passed;
            return false;
        }
        if (m_passed++ == 3) {
            std::printf("peer: holding back the drag's data\n");
            std::fflush(stdout);
        }
        return true;
    }

private:
    QString m_stall;
    std::uint32_t m_ownBase;
    std::uint32_t m_ownMask;
    int m_passed = 0;
};

// Hears the drop target's answers (XdndStatus) to the drags this program makes, and writes after each
// one, to a file, how many have come and where the pointer last moved before it came: the pointer
// driver holds a drag still until the target has answered where the pointer is, as a hand waits for
// the cursor to show whether the drop will be taken. The toolkit sends the target the pointer's place
// only once the previous place has been answered, and drops where the target last heard it was.
class TargetAnswers final : public QAbstractNativeEventFilter {
public:
    TargetAnswers(xcb_connection_t* connection, QString file)
        : m_file(std::move(file))
    {
        m_status = internAtom(connection, "XdndStatus");
        m_finished = internAtom(connection, "XdndFinished");
        m_connection = connection;
        // The toolkit hears the pointer through the X input extension.
        auto input = xcb_query_extension(connection, 15, "XInputExtension");
        XcbReply<xcb_query_extension_reply_t> extension(xcb_query_extension_reply(connection, input, nullptr));
        m_input = extension && extension->present ? extension->major_opcode : 0;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if (type != "xcb_generic_event_t")
            return false;
        if ((event->response_type & 0x7f) == XCB_MOTION_NOTIFY) {
            auto* motion = static_cast<xcb_motion_notify_event_t*>(message);
            m_x = motion->root_x, m_y = motion->root_y;
        } else if ((event->response_type & 0x7f) == XCB_GE_GENERIC && m_input
            && static_cast<xcb_ge_generic_event_t*>(message)->extension == m_input
            && static_cast<xcb_ge_generic_event_t*>(message)->event_type == XI_Motion) {
            // The device event's root position (16.16 fixed point) follows its first 32 bytes and
            // the full sequence number that xcb puts after them.
            std::int32_t x = 0, y = 0;
            std::memcpy(&x, static_cast<const char*>(message) + 36, 4);
            std::memcpy(&y, static_cast<const char*>(message) + 40, 4);
            m_x = x >> 16, m_y = y >> 16;
        } else if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && static_cast<xcb_client_message_event_t*>(message)->type == m_status) {
            auto* status = static_cast<xcb_client_message_event_t*>(message);
            ++m_answers;
            std::printf("peer: %s target %u answered %s after the pointer moved to %d,%d\n",
                qPrintable(QTime::currentTime().toString(u"hh:mm:ss.zzz")), status->data.data32[0],
                (status->data.data32[1] & 1) ? "accept" : "refuse", m_x, m_y);
            std::fflush(stdout);
            QFile out(m_file + QStringLiteral(".new"));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(QStringLiteral("%1 %2 %3 %4\n").arg(getpid()).arg(m_answers).arg(m_x).arg(m_y).toUtf8());
                out.close();
                ::rename(qPrintable(out.fileName()), qPrintable(m_file));
            }
        } else if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && static_cast<xcb_client_message_event_t*>(message)->type == m_finished) {
            // How the target ended the drop: a source that offered a move deletes what it dragged
            // only for a drop taken with the move action.
            auto* finished = static_cast<xcb_client_message_event_t*>(message);
            if (finished->data.data32[1] & 1)
                std::printf("peer: target %u finished the drop: taken with %s\n", finished->data.data32[0],
                    atomName(finished->data.data32[2]).c_str());
            else
                std::printf("peer: target %u finished the drop: not taken\n", finished->data.data32[0]);
            std::fflush(stdout);
        }
        return false;
    }

private:
    std::string atomName(xcb_atom_t atom) const
    {
        XcbReply<xcb_get_atom_name_reply_t> name(
            xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
        if (!name)
            return "no action";
        return std::string(xcb_get_atom_name_name(name.get()), std::size_t(xcb_get_atom_name_name_length(name.get())));
    }

    xcb_connection_t* m_connection = nullptr;
    QString m_file;
    xcb_atom_t m_status = XCB_ATOM_NONE;
    xcb_atom_t m_finished = XCB_ATOM_NONE;
    std::uint8_t m_input = 0;
    long m_answers = 0;
    int m_x = -1;
    int m_y = -1;
};

class PeerWindow final : public QWidget {
public:
    PeerWindow(xcb_connection_t* connection, QString folder, QString type, QString file, bool fail, bool move)
        : m_connection(connection)
        , m_folder(std::move(folder))
        , m_type(std::move(type))
        , m_file(std::move(file))
        , m_fail(fail)
        , m_move(move)
    {
        setAcceptDrops(true);
        // A window that only takes drops has a title of its own, so that each can be found.
        setWindowTitle(m_type.isEmpty() ? QStringLiteral("DragPeer target") : QStringLiteral("DragPeer"));
        setAutoFillBackground(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { answer(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { answer(event); }
    void dragLeaveEvent(QDragLeaveEvent*) override { forgetAnswer(); }
    void dropEvent(QDropEvent* event) override
    {
        forgetAnswer();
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
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly)) {
            std::printf("peer: cannot read %s\n", qPrintable(m_file));
            std::fflush(stdout);
            return;
        }
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setData(m_type, file.readAll());
        drag->setMimeData(data);
        if (!m_fail) {
            platform::qt::offerDragDataInPieces(data);
            if (!m_stalling) {
                m_stalling = new StallingTransfer(m_connection, m_folder + QStringLiteral("/stall"));
                QCoreApplication::instance()->installNativeEventFilter(m_stalling);
            }
        }
        std::printf("peer: %s dragging %lld bytes\n", qPrintable(QTime::currentTime().toString(u"hh:mm:ss.zzz")),
            static_cast<long long>(data->data(m_type).size()));
        std::fflush(stdout);
        // Offering a move as well, the drag proposes it, as a file manager's does.
        const auto result
            = m_move ? drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction) : drag->exec(Qt::CopyAction);
        std::printf("peer: drag ended with %d\n", int(result));
        std::fflush(stdout);
    }

private:
    // Takes every drag, and notes where: the toolkit answers the source (XdndStatus) once this returns.
    void answer(QDragMoveEvent* event)
    {
        event->acceptProposedAction();
        ++m_answers;
        m_answeredAt = mapToGlobal(event->position().toPoint());
        m_answerTaken = event->isAccepted();
        if (!m_answerQueued) {
            m_answerQueued = true;
            QMetaObject::invokeMethod(
                this, [this] { writeAnswer(); }, Qt::QueuedConnection);
        }
    }

    // A drag that has left or dropped has no answer to wait for.
    void forgetAnswer()
    {
        m_answeredAt = QPoint(-1, -1);
        m_answerTaken = false;
        writeAnswer();
    }

    // Writes the last answer, as "ANSWERS X Y TAKEN", once the X server has taken the answer
    // sent to the source (a round trip after it): a pointer event sent after reading the file
    // reaches the source after the answer does, and the source decides at the release from the
    // last answer it has read.
    void writeAnswer()
    {
        m_answerQueued = false;
        xcb_flush(m_connection);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        const QString path = m_folder + QStringLiteral("/accepted");
        QFile out(path + QStringLiteral(".new"));
        if (!out.open(QIODevice::WriteOnly))
            return;
        out.write(QStringLiteral("%1 %2 %3 %4\n")
                      .arg(m_answers)
                      .arg(m_answeredAt.x())
                      .arg(m_answeredAt.y())
                      .arg(m_answerTaken ? 1 : 0)
                      .toUtf8());
        out.close();
        ::rename(qPrintable(out.fileName()), qPrintable(path));
    }

    xcb_connection_t* m_connection;
    QString m_folder;
    QString m_type;
    QString m_file;
    bool m_fail = false;
    bool m_move = false;
    StallingTransfer* m_stalling = nullptr;
    int m_drops = 0;
    long m_answers = 0;
    QPoint m_answeredAt { -1, -1 };
    bool m_answerTaken = false;
    bool m_answerQueued = false;
};

// The shown window of that title. A program names a window as soon as it makes it, and may have hidden
// windows of the same title (the toolkit's own); a press reaches a window only once it is shown.
Window find(Display* display, Window window, const char* title)
{
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes attributes {};
        if (match && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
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
    if (!window) {
        XCloseDisplay(display);
        return 1;
    }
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

std::string readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Until the answers file (see TargetAnswers) changes and names an answer that came after the pointer
// moved to X, Y; at most two minutes.
bool waitForAnswer(const std::string& path, const std::string& before, int x, int y)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string now = readAll(path);
        long pid = 0, answers = 0;
        int ax = 0, ay = 0;
        if (now != before && std::sscanf(now.c_str(), "%ld %ld %d %d", &pid, &answers, &ax, &ay) == 4 && ax == x
            && ay == y)
            return true;
        pause(10);
    }
    return false;
}

// The peer window's last answer as a drag's target (see PeerWindow::writeAnswer).
struct TargetAnswer {
    long answers = 0;
    int x = -1;
    int y = -1;
    bool taken = false;
};

TargetAnswer readTargetAnswer(const std::string& path)
{
    TargetAnswer answer;
    int taken = 0;
    if (std::sscanf(readAll(path).c_str(), "%ld %d %d %d", &answer.answers, &answer.x, &answer.y, &taken) != 4)
        return {};
    answer.taken = taken == 1;
    return answer;
}

// Holds the drag until the target has taken it with the pointer at X, Y, as a hand waits for the
// cursor: the source drops only if the last answer it has read took the drag, and the target drops
// where it last heard the pointer was. The source sends the pointer's place only once its previous
// place has been answered, and not again while the pointer stays where it was answered, so a place
// heard late needs a move to be sent: while the last answer is elsewhere, the pointer moves (to X, Y,
// or, already there, to a pixel beside it) and waits for the next answer. A move to a place other
// than the last answer's is always answered (or an earlier place still is), so each wait ends.
// At most two minutes in all.
bool waitUntilTaken(Display* display, const std::string& path, int& x, int& y)
{
    const int finalX = x, finalY = y;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    for (;;) {
        XSync(display, False);
        const TargetAnswer last = readTargetAnswer(path);
        const bool answeredHere = last.x == finalX && last.y == finalY;
        if (answeredHere && last.taken && x == finalX && y == finalY)
            return true;
        int nx = finalX, ny = finalY;
        if ((x == finalX && y == finalY) || answeredHere) {
            for (const auto& [bx, by] : { std::pair { finalX, finalY + 1 }, std::pair { finalX + 1, finalY } }) {
                if ((bx != last.x || by != last.y) && (bx != x || by != y)) {
                    nx = bx, ny = by;
                    break;
                }
            }
        }
        std::printf("pointer: moved to %d,%d for an answer there (the last: %d,%d)\n", nx, ny, last.x, last.y);
        std::fflush(stdout);
        platform::test::real::Pointer(display).moveTo({ nx, ny });
        x = nx, y = ny;
        while (readTargetAnswer(path).answers <= last.answers) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            pause(20);
        }
    }
}

// The drags a source's toolkit has begun, as its log (the toolkit's drag lines) has them.
long dragsBegun(const std::string& log)
{
    const std::string all = readAll(log);
    long count = 0;
    for (auto at = all.find("starting drag"); at != std::string::npos; at = all.find("starting drag", at + 1))
        ++count;
    return count;
}

int pointer(int count, char** steps)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 2;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor))
        return 3;
    platform::test::real::Pointer hand(display);
    // The drags each source named by a begun: step had begun before any step ran.
    std::map<std::string, long> begunBefore;
    for (int i = 0; i < count; ++i)
        if (std::string step = steps[i]; step.rfind("begun:", 0) == 0)
            begunBefore.emplace(step.substr(6), dragsBegun(step.substr(6)));
    int x = 0, y = 0;
    for (int i = 0; i < count; ++i) {
        const std::string step = steps[i];
        int a = 0, b = 0;
        if (std::sscanf(step.c_str(), "move:%d,%d", &a, &b) == 2) {
            hand.moveTo({ a, b });
            x = a, y = b;
        } else if (std::sscanf(step.c_str(), "drag:%d,%d", &a, &b) == 2) {
            // Small moves, each taken by the server and given time, as a hand would make them.
            hand.glide({ a, b }, 20, std::chrono::milliseconds(30));
            x = a, y = b;
        } else if (step == "press") {
            hand.press();
        } else if (step == "release") {
            hand.release();
            std::printf("pointer: released at %s\n", qPrintable(QTime::currentTime().toString(u"hh:mm:ss.zzz")));
            std::fflush(stdout);
        } else if (step.rfind("until:", 0) == 0) {
            // Holds everything as it is (a pressed button stays pressed) until the file exists, for
            // up to two minutes.
            const std::string path = step.substr(6);
            XFlush(display);
            for (int n = 0; n < 1200 && access(path.c_str(), F_OK) != 0; ++n)
                pause(100);
        } else if (step.rfind("answered:", 0) == 0) {
            // Holds the drag still until the target has answered with the pointer where it is: a
            // one-pixel nudge and back, each until an answer comes after the source has seen it. The
            // first answer after the nudge leaves no place unanswered, so the place sent after the
            // move back is where the pointer is, and its answer ends the step (at most two minutes
            // each).
            const std::string path = step.substr(9);
            for (const auto& [nx, ny] : { std::pair { x, y + 1 }, std::pair { x, y } }) {
                XSync(display, False);
                const std::string before = readAll(path);
                hand.moveTo({ nx, ny });
                if (!waitForAnswer(path, before, nx, ny)) {
                    std::fprintf(stderr, "pointer: the drag's target did not answer at %d,%d\n", nx, ny);
                    return 5;
                }
            }
        } else if (step.rfind("begun:", 0) == 0) {
            // A hand moves on once the drag shows: a source that begins its drag only after the
            // pointer has moved on would start it where the pointer has got to, and then take the
            // moves it had not yet read as a drag that left again.
            const std::string log = step.substr(6);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (dragsBegun(log) <= begunBefore[log]) {
                if (std::chrono::steady_clock::now() > deadline) {
                    std::fprintf(stderr, "pointer: the drag's source began no drag\n");
                    return 5;
                }
                pause(20);
            }
        } else if (step.rfind("accepted:", 0) == 0) {
            if (!waitUntilTaken(display, step.substr(9), x, y)) {
                std::fprintf(stderr, "pointer: the drag's target did not take the drag at %d,%d\n", x, y);
                return 5;
            }
        } else if (std::sscanf(step.c_str(), "stop:%d", &a) == 1) {
            XSync(display, False);
            ::kill(a, SIGSTOP);
        } else if (std::sscanf(step.c_str(), "continue:%d", &a) == 1) {
            XSync(display, False);
            ::kill(a, SIGCONT);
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
    if (mode == "--help" || mode == "-h") {
        std::fputs(usage, stdout);
        return 0;
    }
    if (mode == "locate" && argc == 3)
        return locate(argv[2]);
    if (mode == "pointer")
        return pointer(argc - 2, argv + 2);
    const bool fail = argc == 8 && std::strcmp(argv[7], "fail") == 0;
    const bool move = argc == 8 && std::strcmp(argv[7], "move") == 0;
    if (mode == "window" && (argc == 5 || argc == 7 || fail || move)) {
        QApplication application(argc, argv);
        QString type, file;
        if (argc >= 7) {
            type = QString::fromLocal8Bit(argv[5]);
            file = QString::fromLocal8Bit(argv[6]);
        }
        auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return 3;
        if (fail)
            application.installNativeEventFilter(new FailingTransfer(x11->connection()));
        if (!type.isEmpty())
            application.installNativeEventFilter(
                new TargetAnswers(x11->connection(), QString::fromLocal8Bit(argv[2]) + QStringLiteral("/answers")));
        PeerWindow window(x11->connection(), QString::fromLocal8Bit(argv[2]), type, file, fail, move);
        window.setGeometry(std::atoi(argv[3]), std::atoi(argv[4]), 300, 300);
        window.show();
        return application.exec();
    }
    std::fprintf(
        stderr, "usage: DragPeer window DIR X Y [TYPE FILE [fail | move]] | locate TITLE | pointer STEP... | --help\n");
    return 64;
}
