// The re-entrant lock of the Support layer and its scoped guard.
//
// The owning thread may enter a CriticalSection again and must leave it as
// often; CriticalSectionLock enters on construction and leaves on
// destruction, so the lock is also left when an exception passes.
//
// The recursion is counted here over a plain lock rather than left to a
// recursive mutex: a ConditionVariable (which derives from this class) must
// know that its waiter holds the lock exactly once before it releases it for
// the sleep, and it sleeps with the plain lock let go.
//
// The plain lock is a word and a futex (FutexLock): taken and left in line,
// one atomic operation each when nobody waits.  A lock taken and left for
// every call the application makes (a statement's two for every value read)
// costs a fraction of what the C library's mutex does, whose general entry
// points check its kind and count its users first.  Like that mutex it is
// no cancellation point, and a thread that waits for it sleeps.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

#include "Support/QuarnAssert.h"

namespace Quarn::Support {

class ConditionVariable;

/// A plain (not re-entrant) lock: 0 free, 1 held, 2 held with sleepers.
class FutexLock
{
public:
    void lock()
    {
        int expected = 0;
        if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            LockContended(expected);
        }
    }

    bool try_lock()
    {
        int expected = 0;
        return m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    }

    void unlock()
    {
        if (2 == m_state.exchange(0, std::memory_order_release))
        {
            WakeOne();
        }
    }

private:
    void LockContended(int in_seen);
    void WakeOne();

    std::atomic<int> m_state{0};
};

class CriticalSection
{
public:
    CriticalSection() = default;
    virtual ~CriticalSection() = default;

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter()
    {
        const std::thread::id self = std::this_thread::get_id();
        if (m_owner.load(std::memory_order_relaxed) == self)
        {
            ++m_depth;
            return;
        }
        m_mutex.lock();
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }

    // Leaving a section the calling thread does not hold ends the process.
    void Leave()
    {
        QUARN_ASSERT(IsHeldByCurrentThread());
        if (--m_depth == 0)
        {
            m_owner.store(std::thread::id(), std::memory_order_relaxed);
            m_mutex.unlock();
        }
    }

    // Whether the calling thread holds the section (at any depth).
    bool IsHeldByCurrentThread() const
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }

    // How often the calling thread has entered the section; 0 when another
    // thread or nobody holds it.
    unsigned GetEntryCount() const { return IsHeldByCurrentThread() ? m_depth : 0; }

private:
    friend class ConditionVariable;

    FutexLock m_mutex;
    // Written only by the thread that holds m_mutex; another thread can never
    // read its own id here unless it is the holder.
    std::atomic<std::thread::id> m_owner{};
    unsigned m_depth = 0;
};

class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& in_criticalSection) : m_criticalSection(in_criticalSection)
    {
        m_criticalSection.Enter();
    }
    ~CriticalSectionLock() { m_criticalSection.Leave(); }

    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_criticalSection;
};

} // namespace Quarn::Support
