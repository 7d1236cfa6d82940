/*
 * Tests BinTestCase, a test-case base that gives each object a scratch folder, its bin, named
 * after its class under the temporary folder. It also offers helpers that copy files and poll
 * conditions. Each test points TMPDIR at a fresh folder through TemporaryFolderScope, and many
 * count captured log messages by substring. The checks cover when a bin is made, logged and
 * removed on destruction, and the fallback when the requested place cannot hold a folder. Further
 * checks cover copies that overwrite, and waits that time out or stop with a cancellation error.
 */
#include "QRVKUtils/Testing/TestCaseModel.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Testing/LogCapture.hpp"
#include "Platform/Testing/TestFolder.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace QRVKUtils;

namespace {

// An empty subclass, so its bin is named ScratchCase, separate from BinTestCase's.
class ScratchCase : public BinTestCase { };

// Points the temporary folder at a fresh folder for the test.
struct TemporaryFolderScope {
    platform::test::TestFolder folder;
    // Declared after folder because its initializer reads folder's path; members are destroyed in
    // reverse, so the variable goes first.
    platform::test::ScopedEnvironment variable { "TMPDIR", folder.path().string() };
};

// Each message counts once, however often it contains the text.
int count(const std::vector<std::string>& messages, const std::string& text)
{
    int found = 0;
    for (const auto& message : messages)
        found += message.find(text) != std::string::npos;
    return found;
}

} // namespace

TEST(TestCaseModel, BinsAreMadeOnceLoggedAndRemoved)
{
    TemporaryFolderScope temporary;
    platform::test::LogCapture log;
    {
        ScratchCase scratch;
        // Reading bin makes the folder. A later createBin with no suite or location returns the
        // same path, and the creation is logged only once.
        auto bin = scratch.bin();
        EXPECT_EQ(bin.path(), (temporary.folder.path() / "ScratchCase").string());
        EXPECT_TRUE(std::filesystem::is_directory(bin.path()));
        EXPECT_EQ(scratch.createBin(std::nullopt, std::nullopt).path(), bin.path());
        EXPECT_EQ(count(log.messages(), "createBin(suite:in:):"), 1);
        EXPECT_EQ(count(log.messages(), "Created bin at " + bin.path()), 1);
    }
    // Leaving the scope removes the bin this object made and logs removeBin() once.
    EXPECT_FALSE(std::filesystem::exists(temporary.folder.path() / "ScratchCase"));
    EXPECT_EQ(count(log.messages(), "removeBin():"), 1);

    // A bin removed by someone else is no error and no entry.
    log.clear();
    {
        ScratchCase scratch;
        // The bin is deleted behind the object's back and the log cleared, so anything logged at
        // destruction would show here.
        std::filesystem::remove_all(scratch.bin().path());
        log.clear();
    }
    EXPECT_TRUE(log.messages().empty());

    // Kept bins stay.
    {
        ScratchCase scratch;
        // With deletion turned off, the folder outlives the object.
        scratch.setDeleteBinOnExit(false);
        scratch.bin();
    }
    EXPECT_TRUE(std::filesystem::is_directory(temporary.folder.path() / "ScratchCase"));
}

TEST(TestCaseModel, AnObjectRemovesOnlyABinItMadeItself)
{
    TemporaryFolderScope temporary;
    platform::test::LogCapture log;
    // live makes the BinTestCase folder and outlives the scopes below; the file written inside
    // shows whether any of them deleted it.
    BinTestCase live;
    ASSERT_EQ(live.bin().path(), (temporary.folder.path() / "BinTestCase").string());
    auto kept = temporary.folder.write("BinTestCase/take.wav");

    // A subclass object whose bin was never read, one of the same class that found the folder
    // already there, and one given the folder: none of them made it, so none removes it.
    {
        ScratchCase unread;
    }
    {
        BinTestCase sameName;
        EXPECT_EQ(sameName.bin().path(), live.bin().path());
    }
    {
        ScratchCase assigned;
        assigned.setBin(live.bin());
    }
    EXPECT_TRUE(std::filesystem::exists(kept));
    // ScratchCase's folder never exists, because unread never read its bin.
    EXPECT_FALSE(std::filesystem::exists(temporary.folder.path() / "ScratchCase"));
    EXPECT_EQ(count(log.messages(), "Removing"), 0);
}

TEST(TestCaseModel, ABinThatCannotBeMadeFallsBackToTheTemporaryFolder)
{
    TemporaryFolderScope temporary;
    // A plain file stands where the requested parent folder would be. createBin then logs one
    // flagged entry and makes Sample under the temporary folder instead.
    auto blocker = temporary.folder.write("file", "not a folder");
    platform::test::LogCapture log;
    BinTestCase scratch;
    auto bin = scratch.createBin("Sample", platform::Url::fileURLWithPath(blocker));
    EXPECT_EQ(bin.path(), (temporary.folder.path() / "Sample").string());
    EXPECT_TRUE(std::filesystem::is_directory(bin.path()));
    EXPECT_EQ(count(log.messages(), "🚩"), 1);
    EXPECT_EQ(count(log.messages(), "Created bin at " + bin.path()), 1);
}

TEST(TestCaseModel, CopiesReplaceEarlierOnesAndNeverDestroyTheirSource)
{
    TemporaryFolderScope temporary;
    platform::test::LogCapture quiet;
    BinTestCase scratch;
    auto source = platform::Url::fileURLWithPath(temporary.folder.write("in/take.wav", "first"));
    // The same source always maps to the same bin file, and a second copy overwrites the first:
    // after the source changes to "second", the bin holds "second".
    auto copy = scratch.copyToBin(source);
    std::ofstream(source.path()) << "second";
    EXPECT_EQ(scratch.copyToBin(source), copy);
    std::ifstream stream(copy.path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "second");

    // Copying the bin's own file onto itself leaves it in place.
    EXPECT_EQ(scratch.copyToBin(copy), copy);
    EXPECT_TRUE(std::filesystem::exists(copy.path()));

    // A missing source throws and leaves no file of that name in the bin.
    EXPECT_THROW(scratch.copyToBin(platform::Url::fileURLWithPath(temporary.folder / "missing.wav")), platform::Error);
    EXPECT_FALSE(std::filesystem::exists(scratch.bin().path() + "/missing.wav"));

    // With suite Sample, the copy lands in the temporary folder's Sample folder under the source's
    // file name.
    auto made = scratch.createTempFile("Sample", source);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->path(), (temporary.folder.path() / "Sample" / "take.wav").string());
}

TEST(TestCaseModel, WaitPollsUntilTheConditionAndTimesOut)
{
    BinTestCase scratch;
    // This object did not make the bin it is given, so nothing is created or removed for it.
    scratch.setBin(platform::Url::fileURLWithPath("/nonexistent/bin"));
    using Clock = std::chrono::steady_clock;

    int evaluations = 0;
    auto start = Clock::now();
    // The arguments are the condition, a 1 s timeout and a 0.1 s poll interval. A condition true
    // at once is evaluated once, yet the call still lasts at least one interval.
    scratch.wait([&] { return ++evaluations > 0; }, 1, 0.1);
    auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(evaluations, 1);
    EXPECT_GE(elapsed, 0.1);
    EXPECT_LT(elapsed, 0.9);

    evaluations = 0;
    start = Clock::now();
    try {
        // A never-true condition polled every 0.25 s over 1 s is evaluated about four times (3 to
        // 5 allowing for jitter), then the call throws with code 1.
        scratch.wait([&] { return ++evaluations < 0; }, 1, 0.25);
        ADD_FAILURE() << "the wait did not time out";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.localizedDescription(), "Timeout failed to meet condition");
        EXPECT_EQ(error.code(), 1);
    }
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(elapsed, 1.0);
    EXPECT_GE(evaluations, 3);
    EXPECT_LE(evaluations, 5);

    evaluations = 0;
    // A zero timeout throws before the condition is ever evaluated.
    EXPECT_THROW(scratch.wait([&] { return ++evaluations > 0; }, 0, 0.1), platform::Error);
    EXPECT_EQ(evaluations, 0);
}

TEST(TestCaseModel, AStoppedWaitEndsWithTheCancellationError)
{
    BinTestCase scratch;
    scratch.setBin(platform::Url::fileURLWithPath("/nonexistent/bin"));
    std::stop_source stop;
    // The stop may arrive before or during the wait. Either way the wait ends early with an error
    // that isCancellationError recognizes.
    std::thread stopper([&] { stop.request_stop(); });
    try {
        scratch.wait(60, stop.get_token());
        ADD_FAILURE() << "the wait was not cancelled";
    } catch (const platform::Error& error) {
        EXPECT_TRUE(TestCaseModel::isCancellationError(error));
    }
    stopper.join();
}
