/*
 * Computes hex digests of files, byte buffers and text through OpenSSL's EVP interface. Each
 * checksum call queues its work on one shared concurrent background queue. There the source is
 * wrapped in a read callback and handed to run, which feeds chunks into the digest, updates a
 * Progress and posts the progress handler to the caller's queue after each chunk. The outcome, a
 * hex string or a DigestFailure, reaches the caller's queue through finish. digest is the
 * synchronous one-shot path for a buffer.
 */
#include "Platform/Foundation/FileDigest.hpp"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

    const EVP_MD* evpDigest(DigestAlgorithm algorithm)
    {
        // A value outside the listed cases falls through to nullptr, which run reports as
        // digestFailed.
        switch (algorithm) {
        case DigestAlgorithm::md5:
            return EVP_md5();
        case DigestAlgorithm::sha1:
            return EVP_sha1();
        case DigestAlgorithm::sha224:
            return EVP_sha224();
        case DigestAlgorithm::sha256:
            return EVP_sha256();
        case DigestAlgorithm::sha384:
            return EVP_sha384();
        case DigestAlgorithm::sha512:
            return EVP_sha512();
        }
        return nullptr;
    }

    // Each byte becomes two lower-case digits, high nibble first: 0xA5 gives "a5", so a 32-byte
    // SHA-256 value gives 64 characters.
    std::string hex(const unsigned char* bytes, unsigned length)
    {
        static constexpr char digits[] = "0123456789abcdef";
        std::string text;
        text.reserve(length * 2);
        for (unsigned i = 0; i < length; ++i) {
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 0xf];
        }
        return text;
    }

    // Frees the EVP context on every return path out of run. A failed allocation leaves context
    // null, and run checks for that.
    struct Context {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        ~Context() { EVP_MD_CTX_free(context); }
    };

    // Feeds chunks from `read` (which gives the number of bytes put in the buffer, 0 at the end,
    // or -1 with errno set) into the digest, reporting after each chunk.
    DigestOutcome run(DigestAlgorithm algorithm, std::size_t chunkSize, std::int64_t total,
        const std::function<ssize_t(unsigned char*, std::size_t)>& read, const std::shared_ptr<DispatchQueue>& queue,
        const FileDigest::ProgressHandler& progressHandler)
    {
        Context holder;
        const EVP_MD* md = evpDigest(algorithm);
        if (!holder.context || !md || EVP_DigestInit_ex(holder.context, md, nullptr) != 1)
            return DigestOutcome::failure({ DigestFailure::Kind::digestFailed, 0, "The digest could not be started" });
        auto progress = Progress::make(total);
        // A zero-size buffer would make the first read return 0 and end the loop at once, so the
        // buffer is at least one byte.
        std::vector<unsigned char> buffer(chunkSize ? chunkSize : 1);
        std::int64_t done = 0;
        for (;;) {
            // Cancellation is checked before each read, so cancel() on the progress object takes
            // effect at the next chunk boundary.
            if (progress->isCancelled())
                return DigestOutcome::failure({ DigestFailure::Kind::cancelled, ECANCELED, "Cancelled" });
            auto count = read(buffer.data(), buffer.size());
            if (count < 0) {
                // errno is saved before anything else can overwrite it.
                int code = errno;
                return DigestOutcome::failure({ DigestFailure::Kind::readFailed, code, std::strerror(code) });
            }
            // A count of 0 means the end of the source, for both the file reader and the in-memory
            // reader.
            if (count == 0)
                break;
            if (EVP_DigestUpdate(holder.context, buffer.data(), static_cast<std::size_t>(count)) != 1)
                return DigestOutcome::failure(
                    { DigestFailure::Kind::digestFailed, 0, "The digest could not be updated" });
            done += count;
            progress->setCompletedUnitCount(done);
            // The handler captures the shared Progress by value, so the object stays alive on
            // queue after run returns. It sees the count at the moment it runs, which may already
            // include later chunks.
            if (progressHandler)
                queue->async([progressHandler, progress] { progressHandler(progress); });
        }
        unsigned char value[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        // OpenSSL sets length to the algorithm's size, for example 16 for MD5 and 64 for SHA-512.
        if (EVP_DigestFinal_ex(holder.context, value, &length) != 1)
            return DigestOutcome::failure({ DigestFailure::Kind::digestFailed, 0, "The digest could not be finished" });
        return DigestOutcome::success(hex(value, length));
    }

    // One background queue for all digests, so reading never happens on the caller's thread.
    std::shared_ptr<DispatchQueue> workQueue()
    {
        // A function-local static is created once, on first use, and its initialization is
        // thread-safe.
        static auto queue = DispatchQueue::make(
            "com.quorvane.platform.FileDigest", DispatchQoS::utility(), DispatchQueue::Attributes::concurrent);
        return queue;
    }

    void finish(const std::shared_ptr<DispatchQueue>& queue, FileDigest::Completion completion, DigestOutcome outcome)
    {
        // The completion is posted rather than called, so it runs on the caller's queue. An empty
        // completion is skipped.
        queue->async([completion = std::move(completion), outcome = std::move(outcome)] {
            if (completion)
                completion(outcome);
        });
    }

    void digestBytes(std::shared_ptr<const Data> data, DigestAlgorithm algorithm, DigestChunkSize chunkSize,
        std::shared_ptr<DispatchQueue> queue, FileDigest::ProgressHandler progress, FileDigest::Completion completion)
    {
        // The lambda copies the shared_ptr, which keeps the bytes alive until the work finishes.
        workQueue()->async([=] {
            std::size_t offset = 0;
            // offset belongs to this task, and min returns 0 once the buffer is used up, which
            // ends run's loop. For example, 10 bytes in 4-byte chunks read 4, 4, 2, then 0.
            auto read = [&](unsigned char* buffer, std::size_t size) -> ssize_t {
                auto count = std::min(size, data->size() - offset);
                std::memcpy(buffer, data->data() + offset, count);
                offset += count;
                return static_cast<ssize_t>(count);
            };
            finish(queue, completion,
                run(algorithm, static_cast<std::size_t>(chunkSize), static_cast<std::int64_t>(data->size()), read,
                    queue, progress));
        });
    }

} // namespace

void FileDigest::checksum(const Url& file, DigestAlgorithm algorithm, DigestChunkSize chunkSize,
    std::shared_ptr<DispatchQueue> queue, ProgressHandler progress, Completion completion)
{
    auto path = file.path();
    // The path is captured by copy, and opening, stat and every read happen on the work queue.
    workQueue()->async([=] {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            int code = errno;
            finish(queue, completion,
                DigestOutcome::failure({ DigestFailure::Kind::cannotOpen, code, path + ": " + std::strerror(code) }));
            return;
        }
        struct stat info { };
        // A directory is refused as cannotOpen with EISDIR. When fstat itself fails, info stays
        // zeroed, so S_ISDIR is false and fstat's errno is reported.
        if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            int code = S_ISDIR(info.st_mode) ? EISDIR : errno;
            ::close(fd);
            finish(queue, completion,
                DigestOutcome::failure({ DigestFailure::Kind::cannotOpen, code, path + ": " + std::strerror(code) }));
            return;
        }
        // Reads interrupted by a signal are retried, so EINTR never reaches run as a failure.
        auto read = [fd](unsigned char* buffer, std::size_t size) -> ssize_t {
            for (;;) {
                auto count = ::read(fd, buffer, size);
                if (count >= 0 || errno != EINTR)
                    return count;
            }
        };
        // st_size becomes the progress total. If the file changes size meanwhile, the completed
        // count can differ from it.
        auto outcome = run(algorithm, static_cast<std::size_t>(chunkSize), static_cast<std::int64_t>(info.st_size),
            read, queue, progress);
        ::close(fd);
        finish(queue, completion, std::move(outcome));
    });
}

void FileDigest::checksum(const Data& data, DigestAlgorithm algorithm, DigestChunkSize chunkSize,
    std::shared_ptr<DispatchQueue> queue, ProgressHandler progress, Completion completion)
{
    // The bytes are copied into a shared buffer, so the caller's Data may go away before the
    // background work reads it.
    digestBytes(std::make_shared<const Data>(data), algorithm, chunkSize, std::move(queue), std::move(progress),
        std::move(completion));
}

void FileDigest::checksum(const std::string& text, DigestAlgorithm algorithm, DigestChunkSize chunkSize,
    std::shared_ptr<DispatchQueue> queue, ProgressHandler progress, Completion completion)
{
    // Text is digested as its raw bytes, with no terminator.
    digestBytes(std::make_shared<const Data>(text.begin(), text.end()), algorithm, chunkSize, std::move(queue),
        std::move(progress), std::move(completion));
}

std::string FileDigest::digest(const Data& data, DigestAlgorithm algorithm)
{
    unsigned char value[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    // Any OpenSSL failure here yields an empty string rather than an exception.
    if (EVP_Digest(data.data(), data.size(), value, &length, evpDigest(algorithm), nullptr) != 1)
        return {};
    return hex(value, length);
}

} // namespace platform
