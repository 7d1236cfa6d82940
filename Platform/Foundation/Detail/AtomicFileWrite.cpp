#include "Platform/Foundation/Detail/AtomicFileWrite.hpp"

#include "Platform/Foundation/Error.hpp"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace platform::detail {

namespace {

    // Closes the descriptor and, unless it was kept, removes the temporary file.
    class Temporary {
    public:
        Temporary(std::string path, int fd)
            : m_path(std::move(path))
            , m_fd(fd)
        {
        }
        Temporary(const Temporary&) = delete;
        Temporary& operator=(const Temporary&) = delete;
        ~Temporary()
        {
            if (m_fd >= 0)
                ::close(m_fd);
            if (!m_kept)
                ::unlink(m_path.c_str());
        }

        int fd() const { return m_fd; }
        const std::string& path() const { return m_path; }
        // Closes the descriptor, answering the error the file system reported last, or 0.
        int close()
        {
            int error = ::close(std::exchange(m_fd, -1)) == 0 ? 0 : errno;
            // Linux releases the descriptor whatever close answers; EINTR is no failure of the data.
            return error == EINTR ? 0 : error;
        }
        void keep() { m_kept = true; }

    private:
        std::string m_path;
        int m_fd = -1;
        bool m_kept = false;
    };

    [[noreturn]] void fail(int error, const std::string& path)
    {
        throw Error::posix(error, path);
    }

    // A new file beside `path` that no other writer (of this process or another) has.
    Temporary createTemporary(const std::string& path)
    {
        static std::atomic<unsigned> counter { 0 };
        for (;;) {
            auto name = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
            int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                return Temporary(std::move(name), fd);
            if (errno != EEXIST)
                fail(errno, path);
        }
    }

    std::string folderOf(const std::string& path)
    {
        auto slash = path.rfind('/');
        if (slash == std::string::npos)
            return ".";
        return slash == 0 ? "/" : path.substr(0, slash);
    }

    void writeAll(int fd, const void* bytes, std::size_t size, const std::string& path)
    {
        auto next = static_cast<const char*>(bytes);
        while (size > 0) {
            auto count = ::write(fd, next, size);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                fail(errno, path);
            }
            next += count;
            size -= static_cast<std::size_t>(count);
        }
    }

} // namespace

void writeFileAtomically(const std::string& path, const void* bytes, std::size_t size)
{
    auto temporary = createTemporary(path);
    writeAll(temporary.fd(), bytes, size, path);
    // A full disk or a quota may show only when the data is written back, at the sync or the close.
    if (::fsync(temporary.fd()) != 0)
        fail(errno, path);
    if (int error = temporary.close())
        fail(error, path);
    if (::rename(temporary.path().c_str(), path.c_str()) != 0)
        fail(errno, path);
    temporary.keep();
    // The rename is durable once the folder's entry is written back.
    int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        fail(errno, path);
    int error = ::fsync(folder) == 0 ? 0 : errno;
    ::close(folder);
    // Some file systems cannot sync a folder; the file itself is in place.
    if (error != 0 && error != EINVAL)
        fail(error, path);
}

} // namespace platform::detail
