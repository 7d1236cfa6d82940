#pragma once

#include <cstddef>
#include <utility>

namespace platform {

// Owns one file descriptor: closes it when reset or destroyed.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    {
    }
    UniqueFd(UniqueFd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// Whether this process can make `count` more descriptors now, under its own (soft) limit; when it
// cannot, errno is EMFILE. Decides without making any, so that other threads making theirs meanwhile
// are not starved by the question. Not a reservation: another thread may take them the moment after.
bool canMakeDescriptors(std::size_t count);

} // namespace platform
