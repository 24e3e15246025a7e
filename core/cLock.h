#pragma once
// A mutex (cLock) and a scoped hold of one (cLockRef). The mutex is the
// operating system's: recursive for the thread that holds it.
#include "sdk/os/OSMutex.h"

class cLock
{
public:
    cLock() { OSInitMutex(&m_mutex); }
    cLock(const cLock&) = delete;
    cLock& operator=(const cLock&) = delete;
    ~cLock() = default;

    void Lock() const { OSLockMutex(&m_mutex); }
    void Unlock() const { OSUnlockMutex(&m_mutex); }

private:
    mutable OSMutex m_mutex;
};

// Locks in the constructor and unlocks in the destructor when doLock is set;
// with doLock clear it does neither.
class cLockRef
{
public:
    cLockRef(const cLock& lock, bool doLock) : m_lock(&lock), m_locked(doLock)
    {
        if (m_locked)
            m_lock->Lock();
    }
    ~cLockRef()
    {
        if (m_locked)
            m_lock->Unlock();
    }
    cLockRef(const cLockRef&) = delete;
    cLockRef& operator=(const cLockRef&) = delete;

private:
    const cLock* m_lock;
    bool m_locked;
};
