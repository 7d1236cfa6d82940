/*
 * Holds one POSIX read-write lock, made in the constructor and freed in the destructor; each
 * lockShared or lockExclusive call must be paired with one unlock, which releases either kind.
 */
#include "Platform/Dispatch/ReadWriteLock.hpp"

#include <cstdio>
#include <cstdlib>

namespace platform {

ReadWriteLock::ReadWriteLock()
{
    if (pthread_rwlock_init(&m_lock, nullptr) != 0) {
        std::fputs("ReadWriteLock: the system could not make a read-write lock\n", stderr);
        std::abort();
    }
}

// POSIX leaves destroying a held lock undefined, so every scope on it must end first.
ReadWriteLock::~ReadWriteLock()
{
    pthread_rwlock_destroy(&m_lock);
}

void ReadWriteLock::lockShared()
{
    pthread_rwlock_rdlock(&m_lock);
}

void ReadWriteLock::lockExclusive()
{
    pthread_rwlock_wrlock(&m_lock);
}

void ReadWriteLock::unlock()
{
    pthread_rwlock_unlock(&m_lock);
}

} // namespace platform
