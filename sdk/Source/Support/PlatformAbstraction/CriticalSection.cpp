// The re-entrant lock, the counting condition variable and the joinable
// thread of the Support layer.
//
// Waits sleep on the plain mutex under the CriticalSection, so a waiter must
// hold the section exactly once: released once for the sleep, a section
// entered twice would stay held and every notifier would block on it.
#include "Support/PlatformAbstraction/ConditionVariable.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Thread.h"

#include <chrono>
#include <cstring>
#include <system_error>

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

namespace Quarn::Support {

void CriticalSection::Leave()
{
    QUARN_ASSERT(IsHeldByCurrentThread());
    if (--m_depth == 0)
    {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }
}

void ConditionVariable::CheckHeldOnce() const
{
    // Held twice, the section would stay locked during the sleep.
    QUARN_ASSERT(GetEntryCount() == 1);
}

void ConditionVariable::Wait()
{
    CheckHeldOnce();
    ++m_waiterCount;
    std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
    const std::thread::id self = m_owner.load(std::memory_order_relaxed);
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_depth = 0;
    // A spurious wake-up finds no pending signal and sleeps again.
    m_condition.wait(lock, [this] { return m_pendingSignalCount > 0; });
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    lock.release();
    --m_waiterCount;
    --m_pendingSignalCount;
}

bool ConditionVariable::Wait(quarn_uint32 in_milliseconds)
{
    if (0 == in_milliseconds)
    {
        Wait();
        return true;
    }
    CheckHeldOnce();
    // One deadline for the whole wait: a spurious wake-up goes back to sleep
    // for what is left of the period, not for a fresh one.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(in_milliseconds);
    ++m_waiterCount;
    std::unique_lock<std::mutex> lock(m_mutex, std::adopt_lock);
    const std::thread::id self = m_owner.load(std::memory_order_relaxed);
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_depth = 0;
    // A wake-up granted at the very moment the time ran out is still
    // consumed: leaving it pending would let the count outgrow the waiters
    // and release some later waiter that nobody notified.
    const bool signalled =
        m_condition.wait_until(lock, deadline, [this] { return m_pendingSignalCount > 0; });
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
    lock.release();
    --m_waiterCount;
    if (signalled)
    {
        --m_pendingSignalCount;
    }
    return signalled;
}

void ConditionVariable::NotifyOne()
{
    // The counts are guarded by the lock; notifying at any depth is fine.
    QUARN_ASSERT(IsHeldByCurrentThread());
    if (m_waiterCount > m_pendingSignalCount)
    {
        ++m_pendingSignalCount;
    }
    m_condition.notify_one();
}

void ConditionVariable::NotifyAll()
{
    QUARN_ASSERT(IsHeldByCurrentThread());
    m_pendingSignalCount = m_waiterCount;
    m_condition.notify_all();
}

Thread::~Thread()
{
    Join();
}

void Thread::Start()
{
    CriticalSectionLock lock(m_criticalSection);
    if (m_isRunning)
    {
        QUARN_THROW(ProductException(quarn_wstring(u"ThreadAlreadyStarted")));
    }
    // A body that returned must be joined before the thread starts again.
    QUARN_ASSERT(!m_thread);
    try
    {
        m_thread = std::make_unique<std::thread>(&Thread::StartThreadFunction, this);
    }
    catch (const std::system_error&)
    {
        QUARN_THROW(ProductException(quarn_wstring(u"ThreadCreationFailed")));
    }
    m_isRunning = true;
}

int Thread::StartThreadFunction(void* in_thread)
{
    QUARN_ASSERT(in_thread);
    Thread* thread = static_cast<Thread*>(in_thread);
    // The starting thread holds the lock until the running flag is set, so
    // the body cannot clear the flag before Start has set it.
    {
        CriticalSectionLock lock(thread->m_criticalSection);
    }
    thread->Execute();
    return 0;
}

void Thread::Execute()
{
    try
    {
        DoExecute();
    }
    catch (...)
    {
        if (0 != quarn_trace_level())
        {
            try
            {
                QUARN_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException());
            }
            catch (...)
            {
                QUARN_TRACE(1, "QUARN_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException()) threw!");
            }
        }
    }
    CriticalSectionLock lock(m_criticalSection);
    m_isRunning = false;
}

bool Thread::IsRunning()
{
    CriticalSectionLock lock(m_criticalSection);
    return m_isRunning;
}

void Thread::Join()
{
    std::thread* thread = nullptr;
    {
        CriticalSectionLock lock(m_criticalSection);
        if (!m_thread || m_isJoining)
        {
            return;
        }
        m_isJoining = true;
        thread = m_thread.get();
    }
    try
    {
        thread->join();
    }
    catch (const std::system_error& e)
    {
        quarn_abort(__func__, __FILE__, __LINE__, "WaitForSingleObject() failed: %s", e.what());
    }
    CriticalSectionLock lock(m_criticalSection);
    m_thread.reset();
    m_isJoining = false;
}

} // namespace Quarn::Support
