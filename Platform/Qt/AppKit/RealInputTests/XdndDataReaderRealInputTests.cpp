// The reader of drops from other programs on a real X server, against a source of its own connection
// and thread that hands the data over as a drag's source does, at its own pace: the reader waits for as
// long as pieces come, and names why it gave up when the source stalls, refuses or goes.
#include "Platform/Qt/AppKit/Detail/XdndDataReader.hpp"
#include "Platform/Qt/AppKit/Detail/XdndDropData.hpp"

#include "XdndRealInputSupport.hpp"

#include "Platform/Dispatch/DispatchQueue.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/NoNewThreads.hpp"
#include "Platform/Testing/RealInput.hpp"

#include <QByteArray>
#include <QMimeData>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

using namespace platform;
using namespace std::chrono_literals;
using Failure = qt::ReadFailure;
using Clock = std::chrono::steady_clock;
using namespace xdndtest;

namespace {

constexpr const char* format = "application/x-muv-drop-test";

// How a source hands its data over.
struct Pace {
    // 0: the whole in one property; else the size of each piece of an incremental transfer.
    std::size_t pieceBytes = 0;
    int pieces = 1;
    // Between the reader's taking a piece (or the announcement) and the next piece.
    std::chrono::milliseconds gap { 0 };
    enum class Ending { finishes, refuses, stalls, vanishes } ending = Ending::finishes;
    // Pieces sent before it stalls or vanishes.
    int piecesBeforeEnding = 0;
};

// The drag's source: owns the drop selection on a connection and thread of its own and answers the
// reader as the pace says. A source that stalls goes after a while, so that a reader that would wait
// for ever ends too.
class Source {
public:
    Source(Pace pace, QByteArray document, std::chrono::milliseconds stalledFor)
        : m_pace(pace)
        , m_document(std::move(document))
        , m_stalledFor(stalledFor)
        , m_stop(eventfd(0, EFD_CLOEXEC))
    {
        std::promise<xcb_window_t> owning;
        auto owner = owning.get_future();
        m_thread = std::thread([this, owning = std::move(owning)]() mutable { run(owning); });
        m_window = owner.get();
    }
    ~Source()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_stop, &one, sizeof one);
        m_thread.join();
        close(m_stop);
    }
    // The window that owns the selection (none where the source could not start).
    xcb_window_t window() const { return m_window; }
    // The drop targets' finished messages so far, and the action the last one named.
    int finishedMessages() const { return m_finished.load(); }
    xcb_atom_t finishedAction() const { return m_finishedAction.load(); }

private:
    void run(std::promise<xcb_window_t>& owning)
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) {
            xcb_disconnect(m_connection);
            owning.set_value(XCB_WINDOW_NONE);
            return;
        }
        const xcb_window_t window = makeHiddenWindow(m_connection);
        m_selection = internAtom(m_connection, "XdndSelection");
        m_target = internAtom(m_connection, format);
        m_finishedType = internAtom(m_connection, "XdndFinished");
        // Offered in the window's type list, as a source of more than three types does.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, internAtom(m_connection, "XdndTypeList"),
            XCB_ATOM_ATOM, 32, 1, &m_target);
        xcb_set_selection_owner(m_connection, window, m_selection, XCB_CURRENT_TIME);
        XcbReply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr));
        owning.set_value(owner && owner->owner == window ? window : xcb_window_t(XCB_WINDOW_NONE));
        if (loop())
            xcb_disconnect(m_connection);
    }

    // Answers until told to stop (true) or until it vanishes (false: its connection is closed).
    bool loop()
    {
        for (;;) {
            while (auto* raw = xcb_poll_for_event(m_connection)) {
                XcbReply<xcb_generic_event_t> event(raw);
                switch (event->response_type & 0x7f) {
                case XCB_SELECTION_REQUEST:
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(raw));
                    break;
                case XCB_CLIENT_MESSAGE: {
                    const auto& message = *reinterpret_cast<xcb_client_message_event_t*>(raw);
                    if (message.type == m_finishedType) {
                        m_finishedAction.store(message.data.data32[2]);
                        m_finished.fetch_add(1);
                    }
                    break;
                }
                case XCB_PROPERTY_NOTIFY: {
                    const auto& notify = *reinterpret_cast<xcb_property_notify_event_t*>(raw);
                    // The reader took the last piece: the next comes after the gap.
                    if (m_transferring && notify.window == m_requestor && notify.atom == m_property
                        && notify.state == XCB_PROPERTY_DELETE)
                        m_next = Clock::now() + m_pace.gap;
                    break;
                }
                default:
                    break;
                }
            }
            if (m_next && Clock::now() >= *m_next) {
                m_next.reset();
                if (m_sent == m_pace.piecesBeforeEnding && m_pace.ending == Pace::Ending::vanishes) {
                    xcb_disconnect(m_connection);
                    return false;
                }
                if (m_sent == m_pace.piecesBeforeEnding && m_pace.ending == Pace::Ending::stalls)
                    m_vanishAt = Clock::now() + m_stalledFor;
                else
                    sendPiece();
            }
            if (m_vanishAt && Clock::now() >= *m_vanishAt) {
                xcb_disconnect(m_connection);
                return false;
            }
            xcb_flush(m_connection);
            const auto until = m_next ? m_next : m_vanishAt;
            const int timeout = until ? int(std::max<std::int64_t>(
                                    0, std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now()).count()))
                                      : -1;
            pollfd descriptors[] { { xcb_get_file_descriptor(m_connection), POLLIN, 0 }, { m_stop, POLLIN, 0 } };
            poll(descriptors, 2, timeout);
            if (descriptors[1].revents & POLLIN)
                return true;
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        if (request.selection != m_selection)
            return;
        xcb_atom_t property = request.property;
        if (m_pace.ending == Pace::Ending::refuses || request.target != m_target) {
            property = XCB_ATOM_NONE;
        } else if (m_pace.pieceBytes == 0) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property, m_target, 8,
                std::uint32_t(m_document.size()), m_document.constData());
        } else {
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(m_connection, request.requestor, XCB_CW_EVENT_MASK, &mask);
            const std::uint32_t size = std::uint32_t(m_document.size());
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                internAtom(m_connection, "INCR"), 32, 1, &size);
            m_transferring = true;
            m_requestor = request.requestor;
            m_property = request.property;
        }
        qt::detail::sendSelectionNotify(m_connection, request, property);
    }

    // The next piece, or the empty one that ends the transfer.
    void sendPiece()
    {
        const qsizetype offset = qsizetype(m_sent) * qsizetype(m_pace.pieceBytes);
        const qsizetype length = std::min(qsizetype(m_pace.pieceBytes), m_document.size() - offset);
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_requestor, m_property, m_target, 8,
            std::uint32_t(length), m_document.constData() + offset);
        if (length == 0)
            m_transferring = false;
        ++m_sent;
    }

    const Pace m_pace;
    const QByteArray m_document;
    const std::chrono::milliseconds m_stalledFor;
    const int m_stop;
    std::thread m_thread;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    // The source's thread only.
    xcb_connection_t* m_connection = nullptr;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_target = XCB_ATOM_NONE;
    xcb_atom_t m_finishedType = XCB_ATOM_NONE;
    std::atomic<int> m_finished { 0 };
    std::atomic<xcb_atom_t> m_finishedAction { XCB_ATOM_NONE };
    bool m_transferring = false;
    xcb_window_t m_requestor = XCB_WINDOW_NONE;
    xcb_atom_t m_property = XCB_ATOM_NONE;
    int m_sent = 0;
    std::optional<Clock::time_point> m_next;
    std::optional<Clock::time_point> m_vanishAt;
};

struct Case {
    const char* name;
    Pace pace;
    std::chrono::milliseconds stallLimit;
    // What the reader names where it gives up; nothing where it reads the whole document.
    std::optional<Failure> failure;
    const char* reason;
    std::size_t maximumBytes = qt::XdndDataReader::maximumDropBytes;
    // Cancelled from another thread this long after the read began.
    std::optional<std::chrono::milliseconds> cancelAfter = std::nullopt;
};

constexpr std::size_t piece = 64 * 1024;

const Case cases[] {
    { "WholeInOneProperty", { 0, 1 }, 2s, std::nullopt, "" },
    // Eleven gaps of 300 ms (before each piece and the empty last one): more than the limit in all.
    { "EachPieceWithinTheLimitLongerThanTheLimitInAll", { piece, 10, 300ms }, 2s, std::nullopt, "" },
    { "RefusesTheConversion", { piece, 10, 0ms, Pace::Ending::refuses }, 2s, Failure::refused,
        "the drag's source refused to convert it" },
    { "StallsAfterThreePieces", { piece, 10, 0ms, Pace::Ending::stalls, 3 }, 1s, Failure::stalled,
        "no piece came from the drag's source for 1000 ms after 196608 of 655360 bytes" },
    // The limit is far: the reader hears the source go.
    { "VanishesAfterThreePieces", { piece, 10, 0ms, Pace::Ending::vanishes, 3 }, 30s, Failure::sourceGone,
        "the drag's source went after 196608 of 655360 bytes" },
    // Refused from the size announced, before any piece is read.
    { "AnnouncesMoreThanTheBound", { piece, 10 }, 2s, Failure::tooLarge,
        "the drag's source announced 655360 bytes, more than the 655359 a drop may hold", 655359 },
    { "PiecesAtTheBound", { piece, 10 }, 2s, std::nullopt, "", 655360 },
    // The limit is far: the cancel ends the wait.
    { "CancelledWhileTheSourceStalls", { piece, 10, 0ms, Pace::Ending::stalls, 3 }, 30s, Failure::cancelled,
        "the read was cancelled", qt::XdndDataReader::maximumDropBytes, 300ms },
};

void PrintTo(const Case& test, std::ostream* out)
{
    *out << test.name;
}

class XdndDataReaderRealInputTest : public ::testing::TestWithParam<Case> { };

TEST_P(XdndDataReaderRealInputTest, ReadsWhileTheSourceProgressesAndNamesWhyItGaveUp)
{
    MUV_REQUIRE_REAL_DISPLAY();
    const Case& test = GetParam();
    const QByteArray document
        = documentOf(qsizetype(test.pace.pieceBytes ? test.pace.pieceBytes * std::size_t(test.pace.pieces) : 100'000));
    // A stalled source goes after five limits: a reader that waited past its limit hears it go.
    Source source(test.pace, document, 5 * test.stallLimit);
    ASSERT_NE(source.window(), xcb_window_t(XCB_WINDOW_NONE)) << "the source could not take the selection";
    test::LogCapture log;
    qt::XdndDataReader reader(
        "", qt::XdndDrop { source.window(), XCB_CURRENT_TIME, {}, true }, test.stallLimit, test.maximumBytes);
    ASSERT_TRUE(reader.offers(format));
    std::thread canceller;
    if (test.cancelAfter)
        canceller = std::thread([&] {
            std::this_thread::sleep_for(*test.cancelAfter);
            reader.cancel();
        });
    const auto started = Clock::now();
    const auto data = reader.read(format);
    const auto took = Clock::now() - started;
    if (canceller.joinable())
        canceller.join();
    if (!test.failure) {
        ASSERT_TRUE(data) << (log.messages().empty() ? "" : log.messages().back());
        EXPECT_TRUE(std::equal(data->begin(), data->end(), document.begin(), document.end()))
            << data->size() << " of " << document.size() << " bytes";
        EXPECT_FALSE(reader.lastFailure());
        if (test.pace.gap > 0ms) {
            EXPECT_GT(took, test.stallLimit) << "the source was quicker than the case needs";
        }
    } else {
        EXPECT_FALSE(data);
        EXPECT_EQ(reader.lastFailure(), test.failure);
        // One line says why: an error, but for a cancel, which the person asked for, a drop too
        // large, the limit at work, and a source's refusal, the other program's choice.
        const bool cancelled = test.failure == Failure::cancelled;
        const bool calm = cancelled || test.failure == Failure::tooLarge || test.failure == Failure::refused;
        std::vector<LogEntry> entries;
        for (const auto& entry : log.entries())
            if (entry.message.find(" the dropped ") != std::string::npos)
                entries.push_back(entry);
        ASSERT_EQ(entries.size(), 1u) << (entries.empty() ? "nothing logged" : entries.back().message);
        EXPECT_EQ(
            entries.front().message.rfind((cancelled ? "Stopped reading the dropped " : "Could not read the dropped ")
                    + std::string(format) + ": " + test.reason,
                0),
            0u)
            << entries.front().message;
        EXPECT_EQ(entries.front().type, calm ? LogType::info : LogType::error);
        // A cancel ends the read then, not at the stall limit.
        if (test.cancelAfter) {
            EXPECT_LT(took, test.stallLimit / 2);
        }
    }
}

// A drop's data read on a thread of its own while the main loop runs: the bytes come to the main
// thread, and the source hears that the drop is finished, with the action answered (none where the read
// brought nothing), only once the read has ended, however long after the drop's handling that is; a
// cancel ends the read at once.
TEST(XdndDropDataRealInputTest, ReadsOffTheMainThreadAndFinishesTheDropWhenTheReadEnds)
{
    MUV_REQUIRE_REAL_DISPLAY();
    struct Read {
        const char* name;
        Pace pace;
        bool cancelled;
    };
    for (const Read& test : { Read { "whole", { piece, 10, 100ms } },
             Read { "cancelled", { piece, 10, 0ms, Pace::Ending::stalls, 3 }, true } }) {
        SCOPED_TRACE(test.name);
        const QByteArray document = documentOf(qsizetype(piece * 10));
        Source source(test.pace, document, 60s);
        ASSERT_NE(source.window(), xcb_window_t(XCB_WINDOW_NONE)) << "the source could not take the selection";
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
        {
            qt::XdndDropWatcher watcher(connection, "");
            QMimeData offered;
            offered.setData(QString::fromLatin1(format), QByteArray());
            auto drop = std::make_shared<qt::XdndDropData>(offered, watcher,
                qt::XdndDrop { source.window(), XCB_CURRENT_TIME, {}, true, makeHiddenWindow(connection) });
            drop->setAnswer(watcher.copyAction());
            std::optional<qt::Bytes> bytes;
            std::optional<qt::ReadFailure> failure;
            bool ended = false;
            int finishedWhenEnded = -1;
            const auto cancel = drop->load(qt::identifierForMimeType(format), 1u << 20,
                [&](std::optional<qt::Bytes> read, std::optional<qt::ReadFailure> why) {
                    EXPECT_TRUE(isMainThread());
                    bytes = std::move(read), failure = why, ended = true;
                    finishedWhenEnded = source.finishedMessages();
                });
            // The drop's handling ends here; the read goes on.
            drop->endToolkitReads();
            drop.reset();
            EXPECT_FALSE(ended) << "the read held up the main thread";
            if (test.cancelled) {
                test::spinMainLoop(0.3);
                cancel();
            }
            ASSERT_TRUE(test::spinMainLoopUntil([&] { return ended; }, test.cancelled ? 5.0 : 30.0));
            EXPECT_EQ(finishedWhenEnded, 0) << "the source was told the drop was finished before the read ended";
            if (test.cancelled) {
                EXPECT_EQ(failure, qt::ReadFailure::cancelled);
            } else {
                ASSERT_TRUE(bytes);
                EXPECT_TRUE(std::equal(bytes->begin(), bytes->end(), document.begin(), document.end()));
            }
            EXPECT_TRUE(test::spinMainLoopUntil([&] { return source.finishedMessages() == 1; }, 10.0))
                << "the source was not told the drop was finished";
            // A read that ended without its bytes finishes the drop as not taken, whatever was answered.
            EXPECT_EQ(source.finishedAction(), test.cancelled ? xcb_atom_t(XCB_ATOM_NONE) : watcher.copyAction());
        }
        xcb_disconnect(connection);
    }
}

namespace {

    // Run in a process of its own that can start no thread once the drop is made: gives 0 when its read
    // fails at once as unreadable, says why, and the source hears the drop finished as not taken.
    int loadWhereNoThreadCanStart()
    {
        test::LogCapture log;
        const QByteArray document = documentOf(qsizetype(piece));
        Source source({ piece, 1, 0ms }, document, 60s);
        if (source.window() == xcb_window_t(XCB_WINDOW_NONE))
            return 1;
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection))
            return 2;
        int status = 0;
        {
            qt::XdndDropWatcher watcher(connection, "");
            QMimeData offered;
            offered.setData(QString::fromLatin1(format), QByteArray());
            auto drop = std::make_shared<qt::XdndDropData>(offered, watcher,
                qt::XdndDrop { source.window(), XCB_CURRENT_TIME, {}, true, makeHiddenWindow(connection) });
            drop->setAnswer(watcher.copyAction());
            if (!test::refuseNewThreads())
                return 3;
            std::optional<Failure> failure;
            bool ended = false;
            drop->load(qt::identifierForMimeType(format), 1u << 20,
                [&](std::optional<qt::Bytes> read, std::optional<Failure> why) {
                    ended = !read;
                    failure = why;
                });
            drop->endToolkitReads();
            drop.reset();
            if (!ended || failure != Failure::unreadable)
                status = 4;
            else if (!test::spinMainLoopUntil([&] { return source.finishedMessages() == 1; }, 10.0)
                || source.finishedAction() != xcb_atom_t(XCB_ATOM_NONE))
                status = 5;
            else if (log.count("Could not start a thread for the read of a dropped type") != 1)
                status = 6;
        }
        xcb_disconnect(connection);
        return status;
    }

} // namespace

// A read that needs a thread of its own fails, where the process can start none, as one that could not
// ask for the data: at once, with its reason told, the drop finished towards its source.
TEST(XdndDropDataRealInputTest, AReadWhereNoThreadCanStartFailsAtOnceAndFinishesTheDrop)
{
    MUV_REQUIRE_REAL_DISPLAY();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(loadWhereNoThreadCanStart()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Sources, XdndDataReaderRealInputTest, ::testing::ValuesIn(cases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
