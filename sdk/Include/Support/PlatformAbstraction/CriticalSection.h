// The re-entrant lock of the Support layer and its scoped guard.
//
// The owning thread may enter a CriticalSection again and must leave it as
// often; CriticalSectionLock enters on construction and leaves on
// destruction, so the lock is also left when an exception passes.
//
// The recursion is counted here over a plain mutex rather than left to a
// recursive mutex: a ConditionVariable (which derives from this class) must
// know that its waiter holds the lock exactly once before it releases it for
// the sleep, and it sleeps on the plain mutex underneath.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace Quarn::Support {

class ConditionVariable;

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
    void Leave();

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

    std::mutex m_mutex;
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
