// The joinable thread of the Support layer.
//
// A derived class supplies DoExecute, the body that runs on the new thread.
// Start runs it once per start; Join waits for it; a body that returned can be
// started again after a Join. An exception escaping the body is traced and
// swallowed, never passed to the system. The thread pool's workers derive
// from this class.
#pragma once

#include <thread>

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Quarn::Support {

class Thread
{
public:
    Thread() = default;

    // Joins first: a Thread is never destroyed while its body runs.
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // ProductException "ThreadAlreadyStarted" while the body runs,
    // "ThreadCreationFailed" when the system refuses a thread.
    void Start();

    // Waits for the body to end; returns at once when there is no thread or
    // another caller is already joining it.
    void Join();

    // Runs the body and clears the running flag (on the new thread).
    void Execute();

    // Whether the body has been started and has not yet returned.
    bool IsRunning();

    // The entry point handed to the system: in_thread is the Thread.
    static int StartThreadFunction(void* in_thread);

protected:
    virtual void DoExecute() = 0;

private:
    CriticalSection m_criticalSection;
    AutoPtr<std::thread> m_thread;
    bool m_isJoining = false;
    bool m_isRunning = false;
};

} // namespace Quarn::Support
