#include "XPCTestSupport.hpp"

#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/LogPacing.hpp"
#include "Platform/Testing/MainLoop.hpp"
#include "Platform/Testing/RawPeer.hpp"
#include "Platform/Testing/ScopedBackend.hpp"
#include "Platform/XPC/Detail/XPCChannel.hpp"
#include "Platform/XPC/XPCPeerCredentials.hpp"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

using namespace platform;
using namespace xpctest;
using platform::test::LogCapture;
using platform::test::spinMainLoopUntil;

// Defined only where a sanitizer's allocator replaces the system's: it then calls the hooks for every
// block it gives, malloc's and operator new's alike.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*allocated)(const volatile void*, std::size_t), void (*freed)(const volatile void*)) __attribute__((weak));

namespace {

thread_local bool t_countingAllocations = false;
thread_local std::size_t t_allocations = 0;

// Whether blocks taken from the allocator can be counted here; the count is installed once.
bool canCountAllocations()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks
        && __sanitizer_install_malloc_and_free_hooks(
               [](const volatile void*, std::size_t) {
                   if (t_countingAllocations)
                       ++t_allocations;
               },
               [](const volatile void*) {})
            != 0;
    return installed;
}

// The blocks the calling thread takes from the allocator while `block` runs.
template <class Block> std::size_t allocationsOf(Block&& block)
{
    t_allocations = 0;
    t_countingAllocations = true;
    std::forward<Block>(block)();
    t_countingAllocations = false;
    return t_allocations;
}

} // namespace

// A frame that cannot be read for want of memory (a reader throwing std::bad_alloc or
// std::length_error) ends its own channel, saying why; the process and the link's threads go on.
// A channel whose end is asked for takes no further frame, though more came in the same read: a peer
// refused on its first frame gets no more of the reader's time.
TEST(XPCChannel, AChannelWhoseEndIsRequestedTakesNoFurtherFrame)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto channel = detail::XPCChannel::make(UniqueFd(fds[1]), "a test channel");
    auto frames = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    Data many;
    for (int i = 0; i < 1000; ++i) {
        auto header = XPCFrame::header(3);
        many.insert(many.end(), header.begin(), header.end());
        many.insert(many.end(), { 1, 2, 3 });
    }
    ASSERT_EQ(write(fds[0], many.data(), many.size()), static_cast<ssize_t>(many.size()));
    std::weak_ptr<detail::XPCChannel> weak = channel;
    channel->start({ [frames, weak](Data, std::vector<UniqueFd>) {
                        ++*frames;
                        if (auto channel = weak.lock())
                            channel->close();
                    },
        [ended](detail::XPCChannel::EndReason) { *ended = true; } });
    ASSERT_TRUE(spinMainLoopUntil([&] { return ended->load(); }));
    EXPECT_EQ(*frames, 1);
    close(fds[0]);
}

// What a channel's handlers let out ends that channel and leaves its thread to the others: the channel
// is not left marked as served, which no thread would serve or end again.
TEST(XPCChannel, AHandlerThatThrowsEndsOnlyItsChannel)
{
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    LogCapture log;
    struct Case {
        const char* name;
        bool frameThrows;
        std::function<void()> thrower;
    };
    const Case cases[] = {
        { "frame, bad_alloc", true, [] { throw std::bad_alloc(); } },
        { "frame, length_error", true, [] { throw std::length_error("vector"); } },
        { "end, length_error", false, [] { throw std::length_error("vector"); } },
    };
    for (const auto& item : cases) {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        auto channel = detail::XPCChannel::make(UniqueFd(fds[1]), "a test channel");
        auto ends = std::make_shared<std::atomic<int>>(0);
        auto reason = std::make_shared<std::atomic<int>>(-1);
        channel->start({ [item](Data, std::vector<UniqueFd>) {
                            if (item.frameThrows)
                                item.thrower();
                        },
            [item, ends, reason](detail::XPCChannel::EndReason why) {
                *reason = static_cast<int>(why);
                ++*ends;
                if (!item.frameThrows)
                    item.thrower();
            } });
        ASSERT_TRUE(test::writeFrame(fds[0], Data { 1, 2, 3 }));
        if (!item.frameThrows)
            channel->close();
        ASSERT_TRUE(spinMainLoopUntil([&] { return *ends > 0; })) << item.name;
        EXPECT_EQ(*reason,
            static_cast<int>(
                item.frameThrows ? detail::XPCChannel::EndReason::failed : detail::XPCChannel::EndReason::closed))
            << item.name;
        char byte;
        EXPECT_EQ(recv(fds[0], &byte, 1, 0), 0) << item.name; // the peer sees its connection end
        EXPECT_FALSE(channel->send(Data { 1 })) << item.name;
        // Let go by the loop, and ended once.
        std::weak_ptr<detail::XPCChannel> released = channel;
        channel.reset();
        EXPECT_TRUE(spinMainLoopUntil([&] { return released.expired(); })) << item.name;
        EXPECT_EQ(*ends, 1) << item.name;
        close(fds[0]);
    }
    const auto messages = log.messages();
    EXPECT_EQ(
        std::count(messages.begin(), messages.end(), "XPC: not enough memory to serve a socket of the link; left it"),
        3);
    // Not the reader's fault: nothing says a frame could not be read.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                  [](const std::string& line) { return line.find("to read a frame") != std::string::npos; }),
        0);
}

// The output queue's bound counts what its frames hold, not the bytes they send: a frame of a byte in a
// large buffer holds the buffer.
TEST(XPCChannel, TheOutputQueueIsBoundedByWhatItsFramesHold)
{
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    // Not started: everything sent waits in the queue.
    auto channel = detail::XPCChannel::make(UniqueFd(fds[1]), "a test channel");
    constexpr std::size_t room = 1024 * 1024;
    constexpr std::size_t most = detail::XPCChannel::maximumQueuedBytes / room;
    std::size_t queued = 0;
    for (; queued < 2 * most; ++queued) {
        Data byte { 1 };
        byte.reserve(room);
        std::vector<XPCBytes> pieces;
        pieces.emplace_back(std::move(byte));
        if (!channel->enqueue(std::move(pieces)))
            break;
    }
    EXPECT_LE(queued, most);
    // What each holds beside its buffer is small.
    EXPECT_GE(queued, most * 9 / 10);
    close(fds[0]);
}

// A read whose descriptors the system cut short ends the channel either way, and its line tells why:
// more came than a read takes, or this process had no room to make the one that came.
TEST(XPCChannel, DescriptorsCutShortAreToldApartByWhy)
{
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    struct Case {
        const char* name;
        std::size_t passed;
        bool roomToReceive;
        const char* line;
    };
    const Case cases[] = {
        { "more than a read takes", detail::kMostFdsReceivedAtOnce + 1, true, "passed too many descriptors" },
        { "one, with no room to make it", 1, false, "no room to receive" },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        LogCapture log;
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        auto channel = detail::XPCChannel::make(UniqueFd(fds[1]), "a test channel");
        auto frames = std::make_shared<std::atomic<int>>(0);
        auto reason = std::make_shared<std::atomic<int>>(-1);
        channel->start({ [frames](Data, std::vector<UniqueFd>) { ++*frames; },
            [reason](detail::XPCChannel::EndReason why) { *reason = static_cast<int>(why); } });
        // The process may make no descriptor from here, whatever number another thread gives back.
        rlimit saved {};
        ::getrlimit(RLIMIT_NOFILE, &saved);
        if (!item.roomToReceive) {
            rlimit none = saved;
            none.rlim_cur = 0;
            ::setrlimit(RLIMIT_NOFILE, &none);
        }
        // One frame with the descriptors beside it, each a copy of the test's standard input.
        const auto header = XPCFrame::header(3);
        std::array<std::uint8_t, 7> bytes { header[0], header[1], header[2], header[3], 1, 2, 3 };
        iovec piece { bytes.data(), bytes.size() };
        std::vector<int> passed(item.passed, 0);
        std::vector<char> control(CMSG_SPACE(sizeof(int) * passed.size()));
        msghdr message {};
        message.msg_iov = &piece;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        auto* cmsg = CMSG_FIRSTHDR(&message);
        cmsg->cmsg_level = SOL_SOCKET;
        cmsg->cmsg_type = SCM_RIGHTS;
        cmsg->cmsg_len = CMSG_LEN(sizeof(int) * passed.size());
        std::memcpy(CMSG_DATA(cmsg), passed.data(), sizeof(int) * passed.size());
        const bool sent = ::sendmsg(fds[0], &message, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
        const bool ended = sent && spinMainLoopUntil([&] { return *reason >= 0 || *frames > 0; }) && *reason >= 0;
        ::setrlimit(RLIMIT_NOFILE, &saved);
        ASSERT_TRUE(sent);
        ASSERT_TRUE(ended);
        EXPECT_EQ(*reason, static_cast<int>(detail::XPCChannel::EndReason::brokenStream));
        EXPECT_EQ(*frames, 0);
        EXPECT_EQ(log.count(item.line), 1u);
        EXPECT_EQ(log.count("descriptor"), 1u);
        close(fds[0]);
    }
}

// What a single read brings of an unfinished frame counts against the shared budget, though the read
// found the socket drained and the turn reads no further: peers that each send part of a frame at once
// pass the budget together, and some are closed.
TEST(XPCChannel, PartOfAFrameReadAtOnceCountsAgainstTheSharedBudget)
{
    test::ScopedBackend pacing(std::make_shared<test::HastyPacing>());
    LogCapture log;
    auto budget = std::make_shared<detail::XPCUnfinishedFrameBudget>(1000);
    auto ended = std::make_shared<std::atomic<int>>(0);
    std::vector<std::shared_ptr<detail::XPCChannel>> channels;
    std::vector<int> peers;
    for (int i = 0; i < 8; ++i) {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        // 300 bytes of a frame of 1,000, in one write: eight of them hold 2,400 bytes.
        const auto header = XPCFrame::header(1000);
        Data part(header.begin(), header.end());
        part.resize(part.size() + 300, 7);
        ASSERT_EQ(write(fds[0], part.data(), part.size()), static_cast<ssize_t>(part.size()));
        auto channel = detail::XPCChannel::make(UniqueFd(fds[1]), "a test channel", 4096, budget);
        channel->start({ [](Data, std::vector<UniqueFd>) {}, [ended](detail::XPCChannel::EndReason) { ++*ended; } });
        channels.push_back(channel);
        peers.push_back(fds[0]);
    }
    ASSERT_TRUE(spinMainLoopUntil([&] { return ended->load() >= 5; })) << ended->load() << " of 8 closed";
    EXPECT_TRUE(log.contains("than its budget allows"));
    for (auto& channel : channels)
        channel->close();
    for (int fd : peers)
        close(fd);
}

// Letting go of a frame handed on allocates nothing, the one that has the channel read again too: it
// is let go where memory may have run out (a block of a queue, dropped unrun), and from a destructor.
// The channel still reads on each time half the frames held are let go.
TEST(XPCChannel, LettingGoOfAFrameHandedOnAllocatesNothing)
{
    if (!canCountAllocations())
        GTEST_SKIP() << "no allocator here counts its blocks";
    using detail::XPCChannel;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    auto channel = XPCChannel::make(UniqueFd(fds[1]), "a test channel");
    struct Held {
        std::mutex mutex;
        std::vector<XPCChannel::HandedOn> frames;
    };
    auto held = std::make_shared<Held>();
    channel->start({ [held](Data, std::vector<UniqueFd>, const XPCChannel::Serving& serving) {
                        auto frame = serving.channel->handOn();
                        std::lock_guard lock(held->mutex);
                        held->frames.push_back(std::move(frame));
                    },
        nullptr });
    // Three holds' worth, in one write: the channel stops at each until the frames held are let go.
    constexpr int rounds = 3;
    Data frames;
    for (int i = 0; i < rounds * XPCChannel::maximumFramesHandedOn; ++i) {
        auto header = XPCFrame::header(3);
        frames.insert(frames.end(), header.begin(), header.end());
        frames.insert(frames.end(), { 1, 2, 3 });
    }
    ASSERT_EQ(write(fds[0], frames.data(), frames.size()), static_cast<ssize_t>(frames.size()));
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<XPCChannel::HandedOn> taken;
        ASSERT_TRUE(spinMainLoopUntil([&] {
            std::lock_guard lock(held->mutex);
            return held->frames.size() >= std::size_t(XPCChannel::maximumFramesHandedOn);
        }));
        {
            std::lock_guard lock(held->mutex);
            taken.swap(held->frames);
        }
        EXPECT_EQ(taken.size(), std::size_t(XPCChannel::maximumFramesHandedOn));
        const auto allocations = allocationsOf([&] {
            for (auto& frame : taken)
                frame = {};
        });
        EXPECT_EQ(allocations, 0u);
    }
    channel->close();
    close(fds[0]);
}

// Neither the write or call that lets go of a hold for the answers nor asking for the end allocates:
// both happen where memory may have run out (a reply sent by a thread short of it, a close from a
// destructor), and a failure there came after the hold was taken or the end marked, leaving the
// channel held, or ending, for good, with no thread to serve it again. The channel still reads on,
// and ends, each time.
TEST(XPCChannel, LettingGoOfAHoldForAnswersOrAskingForTheEndAllocatesNothing)
{
    if (!canCountAllocations())
        GTEST_SKIP() << "no allocator here counts its blocks";
    using detail::XPCChannel;
    struct Case {
        const char* name;
        std::function<void(XPCChannel&)> letGo;
    };
    const Case cases[] = {
        // The peer takes what the socket holds, a few of the answers: below the bound.
        { "a write drains them", [](XPCChannel& channel) { channel.flush(); } },
        { "the channel awaits replies", [](XPCChannel& channel) { channel.awaitReplies(true); } },
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        auto channel = XPCChannel::make(UniqueFd(fds[1]), "a test channel");
        std::atomic<int> frames { 0 };
        std::atomic<bool> ended { false };
        // The first frame's handler queues answers past the bound, unwritten: the channel holds before
        // the second, which came in the same read.
        constexpr std::size_t answerSize = 64 * 1024;
        channel->start({ [&](Data, std::vector<UniqueFd>, const XPCChannel::Serving& serving) {
                            if (frames++ > 0)
                                return;
                            for (std::size_t sent = 0; sent < XPCChannel::maximumUnreadAnswerBytes;
                                 sent += answerSize) {
                                std::vector<XPCBytes> answer;
                                answer.emplace_back(Data(answerSize));
                                serving.channel->enqueue(std::move(answer), true);
                            }
                        },
            [&](XPCChannel::EndReason) { ended = true; } });
        Data twoFrames;
        for (int i = 0; i < 2; ++i) {
            auto header = XPCFrame::header(3);
            twoFrames.insert(twoFrames.end(), header.begin(), header.end());
            twoFrames.insert(twoFrames.end(), { 1, 2, 3 });
        }
        ASSERT_EQ(write(fds[0], twoFrames.data(), twoFrames.size()), static_cast<ssize_t>(twoFrames.size()));
        ASSERT_TRUE(spinMainLoopUntil([&] { return frames >= 1; }));
        // Claimed once the loop's thread let go, held; served here and let go at once, still held.
        ASSERT_TRUE(spinMainLoopUntil([&] { return channel->claimForWaiting(); }));
        struct : XPCChannel::Wait {
        } wait;
        channel->serveClaimedWhile([] { return false; }, std::chrono::steady_clock::now(), wait);
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(allocationsOf([&] { test.letGo(*channel); }), 0u);
        EXPECT_TRUE(spinMainLoopUntil([&] { return frames == 2; }));
        EXPECT_EQ(allocationsOf([&] { channel->close(); }), 0u);
        EXPECT_TRUE(spinMainLoopUntil([&] { return ended.load(); }));
        close(fds[0]);
    }
}

namespace {

// Credentials that name a given process at the other end of every socket, of this user.
struct PeerNamed : XPCPeerCredentialsReader {
    explicit PeerNamed(pid_t process)
        : process(process)
    {
    }
    std::optional<XPCPeerCredentials> read(int) const override { return XPCPeerCredentials { geteuid(), process }; }
    pid_t process;
};

} // namespace

// A channel held both ways (it awaits replies, and its peer reads none of its answers) says so once it
// has been for heldBothWaysTellAfter, however many holds led there: here one for the calls handed on
// still to be answered, let go, then one for an answer past the higher bound; not before then. The line
// names the peer's process where the socket says one other than this: the end that connected made the
// pair itself, and the system names that maker at both ends.
TEST(XPCChannel, AChannelHeldBothWaysSaysSoABoundIntoItHoweverItBuiltNamingNoProcessButAnother)
{
    using detail::XPCChannel;
    auto pacing = std::make_shared<test::HeldPacing>();
    test::ScopedBackend pacingInstalled(pacing);
    LogCapture log;
    const std::string told = "have read none of each other's answers";
    struct Case {
        const char* name;
        pid_t peer;
        // Whether a look comes a second before the bound too.
        bool lookedAtBefore;
    };
    const Case cases[] = {
        { "another process", getppid(), false },
        { "this process, the pair's maker", getpid(), true },
        { "no process said", 0, false },
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        test::ScopedBackend credentials(std::make_shared<PeerNamed>(item.peer));
        const auto linesBefore = log.count(told);
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        auto channel = XPCChannel::make(UniqueFd(fds[1]), "a test channel");
        channel->awaitReplies(true);
        std::mutex mutex;
        std::vector<XPCChannel::HandedOn> unanswered;
        std::atomic<int> frames { 0 };
        // The first calls are handed on and left unanswered, as many as may be; the next is answered at
        // once, past the higher bound; the one after is held back.
        channel->start({ [&](Data, std::vector<UniqueFd>, const XPCChannel::Serving& serving) {
                            const int frame = frames++;
                            if (frame < XPCChannel::maximumAnswersHandedOn) {
                                std::lock_guard lock(mutex);
                                unanswered.push_back(serving.channel->handOn(true));
                            } else if (frame == XPCChannel::maximumAnswersHandedOn) {
                                std::vector<XPCBytes> answer;
                                answer.emplace_back(Data(XPCChannel::maximumUnreadAnswerBytesAwaitingReplies));
                                serving.channel->enqueue(std::move(answer), true);
                                serving.channel->flush();
                            }
                        },
            [](XPCChannel::EndReason) {} });
        Data calls;
        for (int i = 0; i < XPCChannel::maximumAnswersHandedOn + 2; ++i) {
            auto header = XPCFrame::header(3);
            calls.insert(calls.end(), header.begin(), header.end());
            calls.insert(calls.end(), { 1, 2, 3 });
        }
        ASSERT_EQ(write(fds[0], calls.data(), calls.size()), static_cast<ssize_t>(calls.size()));
        // Held, once a loop thread let go of it: served here once, it hands on nothing more.
        auto heldAt = [&](int handed) {
            EXPECT_TRUE(spinMainLoopUntil([&] { return frames == handed && channel->claimForWaiting(); }));
            struct : XPCChannel::Wait {
            } wait;
            channel->serveClaimedWhile([] { return false; }, std::chrono::steady_clock::now(), wait);
            EXPECT_EQ(frames, handed);
        };
        heldAt(XPCChannel::maximumAnswersHandedOn);
        {
            std::lock_guard lock(mutex);
            unanswered.clear();
        }
        heldAt(XPCChannel::maximumAnswersHandedOn + 1);
        EXPECT_EQ(log.count(told), linesBefore) << "told before a look";

        if (item.lookedAtBefore) {
            pacing->advance(XPCChannel::heldBothWaysTellAfter - std::chrono::seconds(1));
            pacing->fire();
            EXPECT_EQ(log.count(told), linesBefore) << "told before the bound";
            pacing->advance(std::chrono::seconds(1));
        } else {
            pacing->advance(XPCChannel::heldBothWaysTellAfter);
        }
        pacing->fire();
        ASSERT_EQ(log.count(told), linesBefore + 1) << "not told at the bound";
        for (int i = 0; i < 3; ++i) {
            pacing->advance(XPCChannel::heldBothWaysTellAfter);
            pacing->fire();
        }
        EXPECT_EQ(log.count(told), linesBefore + 1) << "told more than once";
        std::string line;
        for (const auto& message : log.messages())
            if (message.find(told) != std::string::npos)
                line = message;
        const bool named = line.find("(process ") != std::string::npos;
        if (item.peer > 0 && item.peer != getpid())
            EXPECT_NE(line.find("(process " + std::to_string(item.peer) + ")"), std::string::npos) << line;
        else
            EXPECT_FALSE(named) << line;
        channel->close();
        close(fds[0]);
        pacing->advance(XPCChannel::heldBothWaysTellAfter);
    }
}
