#pragma once

#include <pthread.h>

namespace platform {

// A POSIX read-write lock: many readers at once, one writer alone. Not recursive. A lock the
// system cannot make stops the program, so no object is ever guarded by a broken lock.
class ReadWriteLock {
public:
    ReadWriteLock();
    ~ReadWriteLock();
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void lockShared();
    void lockExclusive();
    void unlock();

    // Scoped holders that release the lock however the scope ends.
    class SharedScope {
    public:
        explicit SharedScope(ReadWriteLock& lock)
            : m_lock(lock)
        {
            m_lock.lockShared();
        }
        ~SharedScope() { m_lock.unlock(); }
        SharedScope(const SharedScope&) = delete;
        SharedScope& operator=(const SharedScope&) = delete;

    private:
        ReadWriteLock& m_lock;
    };
    class ExclusiveScope {
    public:
        explicit ExclusiveScope(ReadWriteLock& lock)
            : m_lock(lock)
        {
            m_lock.lockExclusive();
        }
        ~ExclusiveScope() { m_lock.unlock(); }
        ExclusiveScope(const ExclusiveScope&) = delete;
        ExclusiveScope& operator=(const ExclusiveScope&) = delete;

    private:
        ReadWriteLock& m_lock;
    };

private:
    pthread_rwlock_t m_lock;
};

} // namespace platform
