// The joinable thread of the Support layer.
#include "Support/PlatformAbstraction/Thread.h"

#include <cstring>
#include <system_error>

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

namespace Quarn::Support {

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
        m_thread = MakeAutoPtr<std::thread>(&Thread::StartThreadFunction, this);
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
        thread = m_thread.Get();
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
    m_thread.Reset();
    m_isJoining = false;
}

} // namespace Quarn::Support
