#include "Platform/XPC/UniqueFd.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <thread>
#include <vector>

using platform::canMakeDescriptors;
using platform::UniqueFd;

namespace {

// While it lives the process may make exactly `spare` more descriptors: its limit is put just past the
// first `spare` free numbers, wherever the open ones lie.
class DescriptorLimit {
public:
    explicit DescriptorLimit(int spare)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        int number = 0;
        while (static_cast<int>(m_free.size()) <= spare) {
            if (::fcntl(number, F_GETFD) < 0 && errno == EBADF)
                m_free.push_back(number);
            ++number;
        }
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(m_free.back());
        m_free.pop_back();
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    DescriptorLimit(const DescriptorLimit&) = delete;
    DescriptorLimit& operator=(const DescriptorLimit&) = delete;
    // The free numbers under the limit, lowest first.
    const std::vector<int>& free() const { return m_free; }

private:
    rlimit m_saved {};
    std::vector<int> m_free;
};

} // namespace

// What is free under the limit is counted, wherever the open descriptors lie.
TEST(UniqueFdTest, CanMakeDescriptorsCountsTheFreeOnesUnderTheLimit)
{
    struct Case {
        int spare;
        // An open descriptor placed on this free number (counted from the lowest), taking one of the spare.
        int holeAt;
        std::size_t asked;
        bool expected;
    };
    const Case cases[] = {
        { 0, -1, 0, true },
        { 0, -1, 1, false },
        { 8, -1, 8, true },
        { 8, -1, 9, false },
        { 8, 5, 7, true },
        { 8, 5, 8, false },
        { 600, -1, 600, true }, // past one batch of the count
        { 600, 3, 600, false },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(
            ::testing::Message() << "spare " << each.spare << ", hole " << each.holeAt << ", asked " << each.asked);
        UniqueFd placed;
        DescriptorLimit limit(each.spare);
        if (each.holeAt >= 0) {
            placed.reset(::dup2(0, limit.free().at(static_cast<std::size_t>(each.holeAt))));
            ASSERT_TRUE(placed.isValid());
        }
        errno = 0;
        EXPECT_EQ(canMakeDescriptors(each.asked), each.expected);
        if (!each.expected)
            EXPECT_EQ(errno, EMFILE);
    }
}

// Asking makes no descriptor: another thread making its own a few short of the limit never fails
// for it (a toolkit thread that cannot make its event loop's wake-up ends the program).
TEST(UniqueFdTest, AskingStarvesNoOtherThread)
{
    DescriptorLimit limit(10);
    std::atomic<bool> stop { false };
    std::atomic<int> made { 0 }, failed { 0 };
    std::thread other([&] {
        while (!stop.load()) {
            UniqueFd fd(::eventfd(0, EFD_CLOEXEC));
            ++(fd.isValid() ? made : failed);
        }
    });
    // Asked while the other thread makes its own, until each has done so two thousand times.
    while (made.load() + failed.load() == 0)
        std::this_thread::yield();
    int asked = 0, answeredYes = 0;
    while (asked < 2000 || made.load() + failed.load() < 2000) {
        answeredYes += canMakeDescriptors(16) ? 1 : 0;
        ++asked;
    }
    stop = true;
    other.join();
    EXPECT_EQ(answeredYes, 0);
    EXPECT_EQ(failed.load(), 0) << "of " << made.load() + failed.load();
}
