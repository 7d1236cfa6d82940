#pragma once

#include "Platform/Foundation/Value.hpp"

#include <utility>

namespace platform {

// A one-way channel between processes: what is written at one end is read at the other. Both
// ends are closed on exec, so a spawned child only sees the end it is given explicitly.
class Pipe {
public:
    // Throws platform::Error when the system has no descriptors left.
    Pipe();
    ~Pipe();
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int readingDescriptor() const { return m_read; }
    int writingDescriptor() const { return m_write; }

    // The writing end is closed in the parent once a child holds it, so that reading ends when
    // the child's copy closes.
    void closeWritingEnd();

    // Reads both pipes to their ends at the same time, so a writer that fills one of them while
    // the other is being read never stalls. Either may be null (read as empty).
    static std::pair<Data, Data> readToEnd(Pipe* first, Pipe* second);

private:
    int m_read = -1;
    int m_write = -1;
};

} // namespace platform
