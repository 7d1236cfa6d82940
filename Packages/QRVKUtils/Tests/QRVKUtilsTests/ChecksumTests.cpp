/*
 * Checks the asynchronous digest helpers. checksum takes text, bytes or a file URL, along with an
 * algorithm, a chunk size and a callback queue, and returns a future of a DigestOutcome. That
 * outcome holds either a hex digest or a failure with a kind and an errno code. An optional
 * progress handler runs on the given queue and may cancel the work through the Progress it
 * receives, while the lower-level FileDigest::checksum hands its outcome to a completion block on
 * the queue instead of a future. The tests cover agreement across input kinds and chunk sizes,
 * failures returned as outcomes, where progress runs, cancellation, and one completion per call.
 */
#include "QRVKUtils/Extensions/Foundation/Checksum.hpp"

#include "Platform/Testing/TestFolder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>

using namespace QRVKUtils;
using platform::DigestAlgorithm;
using platform::DigestChunkSize;
using platform::DigestFailure;
using platform::test::TestFolder;

namespace {

// The expectation records a failure when the outcome is not ready within ten seconds; get then
// still waits for it and rethrows any exception the future holds.
platform::DigestOutcome wait(std::future<platform::DigestOutcome> future)
{
    EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    return future.get();
}

// Each call makes a new queue under the same label, so a test that checks isCurrent must keep the
// one it passed in.
std::shared_ptr<platform::DispatchQueue> callbackQueue()
{
    return platform::DispatchQueue::make("test.checksum");
}

} // namespace

TEST(Checksum, DigestsOfTextsBytesAndFiles)
{
    TestFolder folder;
    // The file holds the same three bytes as the text and the Data below, so all three inputs must
    // give one digest per algorithm.
    auto file = platform::Url::fileURLWithPath(folder.write("abc.txt", "abc"));
    struct Case {
        DigestAlgorithm algorithm;
        const char* digest;
    };
    const Case cases[] = {
        { DigestAlgorithm::md5, "900150983cd24fb0d6963f7d28e17f72" },
        { DigestAlgorithm::sha1, "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { DigestAlgorithm::sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    };
    for (const auto& c : cases) {
        // Each input kind is read with a different chunk size, so a match also shows the digest
        // does not depend on how the input is split.
        auto text = wait(checksum(std::string("abc"), c.algorithm, DigestChunkSize::small, callbackQueue()));
        auto bytes
            = wait(checksum(platform::Data { 'a', 'b', 'c' }, c.algorithm, DigestChunkSize::normal, callbackQueue()));
        auto fromFile = wait(checksum(file, c.algorithm, DigestChunkSize::large, callbackQueue()));
        for (const auto* outcome : { &text, &bytes, &fromFile }) {
            ASSERT_TRUE(outcome->isSuccess());
            EXPECT_EQ(outcome->digest(), c.digest);
        }
    }
}

TEST(Checksum, FailureComesBackAsTheOutcome)
{
    TestFolder folder;
    auto missing = wait(checksum(platform::Url::fileURLWithPath(folder / "missing"), DigestAlgorithm::sha256,
        DigestChunkSize::normal, callbackQueue()));
    ASSERT_FALSE(missing.isSuccess());
    // A missing file fails at opening with ENOENT, and the folder itself fails with EISDIR.
    EXPECT_EQ(missing.failure().kind, DigestFailure::Kind::cannotOpen);
    EXPECT_EQ(missing.failure().code, ENOENT);

    auto folderDigest = wait(checksum(platform::Url::fileURLWithPath(folder.path().string()), DigestAlgorithm::sha256,
        DigestChunkSize::normal, callbackQueue()));
    ASSERT_FALSE(folderDigest.isSuccess());
    EXPECT_EQ(folderDigest.failure().code, EISDIR);
}

TEST(Checksum, ProgressRunsOnTheQueueAndCancellingEndsWithOneOutcome)
{
    TestFolder folder;
    auto file = platform::Url::fileURLWithPath(folder.write("big.bin", std::string(256 * 1024, 'x')));
    auto queue = callbackQueue();
    std::atomic<int> reports { 0 };
    std::atomic<bool> offQueue { false };
    std::atomic<std::int64_t> total { 0 };
    auto full = wait(checksum(file, DigestAlgorithm::sha256, DigestChunkSize::small, queue,
        [&](const std::shared_ptr<platform::Progress>& progress) {
            ++reports;
            // Once any call runs off the queue, the flag stays true for the rest of the run.
            offQueue = offQueue || !queue->isCurrent();
            total = progress->totalUnitCount();
        }));
    EXPECT_TRUE(full.isSuccess());
    // 256 * 1024 = 262144 bytes over 64 reports comes to one report per 4096 bytes at the small
    // chunk size, and the total unit count is the byte length.
    EXPECT_EQ(reports.load(), 64);
    EXPECT_FALSE(offQueue.load());
    EXPECT_EQ(total.load(), 256 * 1024);

    auto cancelled = wait(checksum(file, DigestAlgorithm::sha256, DigestChunkSize::small, queue,
        [](const std::shared_ptr<platform::Progress>& progress) { progress->cancel(); }));
    // Whether the work saw the request before its last chunk depends on timing; either way there
    // is exactly one outcome, and a cancelled one says so.
    if (!cancelled.isSuccess()) {
        EXPECT_EQ(cancelled.failure().kind, DigestFailure::Kind::cancelled);
    }
}

TEST(Checksum, CompletionRunsExactlyOnceForSuccessFailureAndCancellation)
{
    TestFolder folder;
    auto file = platform::Url::fileURLWithPath(folder.write("big.bin", std::string(64 * 1024, 'x')));
    auto queue = callbackQueue();
    std::atomic<int> completions { 0 };
    auto count = [&](const platform::DigestOutcome&) { ++completions; };
    // Three calls share one counter: a plain success, a missing file, and one cancelled from its
    // first progress report.
    platform::FileDigest::checksum(file, DigestAlgorithm::md5, DigestChunkSize::small, queue, nullptr, count);
    platform::FileDigest::checksum(platform::Url::fileURLWithPath(folder / "missing"), DigestAlgorithm::md5,
        DigestChunkSize::small, queue, nullptr, count);
    platform::FileDigest::checksum(
        file, DigestAlgorithm::md5, DigestChunkSize::small, queue,
        [](const std::shared_ptr<platform::Progress>& progress) { progress->cancel(); }, count);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // An empty sync block returns only after everything queued before it has run, so each pass
    // lets pending completions finish; the deadline bounds the loop at ten seconds.
    while (completions.load() < 3 && std::chrono::steady_clock::now() < deadline)
        queue->sync([] {});
    // Each completion is the last block its work puts on the queue: once three have run and the
    // queue is drained, no fourth can follow.
    queue->sync([] {});
    EXPECT_EQ(completions.load(), 3);
}
