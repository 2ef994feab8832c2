// The system-log calls of the event-log logger; see SystemLog.h.  The macros
// of <syslog.h> are undefined at the end so that no other file of a unity
// build sees them.
//
// glibc's system log has a lock of its own (taken by openlog, syslog,
// setlogmask and closelog) that it frees in no child: a child forked while
// a thread of the parent was inside one of them would wait for ever at its
// first line.  So every call is made under a lock of the driver's, which
// the fork handler holds through a fork, and the mask is read once, when
// the log is opened, not for every line.
#include "Logging/SystemLog.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/ForkHold.h"

#include <atomic>
#include <mutex>

#include <syslog.h>

namespace Quarn
{
namespace DSI
{
namespace SystemLog
{
namespace
{
    // Never destroyed: a line may be written from an exit handler.
    std::mutex& SystemLogLock()
    {
        static std::mutex* s_lock = new std::mutex;
        return *s_lock;
    }

    // The mask as the log was opened; -1 before it is read.
    std::atomic<int> s_mask{-1};

    __attribute__((constructor)) void AddSystemLogForkHandlers()
    {
        Quarn::Support::ForkHold::AddLock<&SystemLogLock>(Quarn::Support::ForkHold::RANK_C_LIBRARY);
    }
}

    void Open()
    {
        const std::lock_guard<std::mutex> lock(SystemLogLock());
        openlog("quarncassodbc", LOG_PID | LOG_NDELAY, LOG_USER);
        // A mask the application sets later is seen when the log is opened again.
        s_mask.store(setlogmask(0), std::memory_order_relaxed);
    }

    void Close()
    {
        const std::lock_guard<std::mutex> lock(SystemLogLock());
        closelog();
    }

    int PriorityOf(int in_eventLevel)
    {
        switch (in_eventLevel)
        {
            case 1: return LOG_CRIT;
            case 2: return LOG_ERR;
            case 3: return LOG_WARNING;
            default: return LOG_INFO;
        }
    }

    bool Takes(int in_priority)
    {
        int mask = s_mask.load(std::memory_order_relaxed);
        if (mask < 0)
        {
            const std::lock_guard<std::mutex> lock(SystemLogLock());
            mask = setlogmask(0);
            s_mask.store(mask, std::memory_order_relaxed);
        }
        return 0 != (LOG_MASK(in_priority) & mask);
    }

    void Write(int in_priority, const char* in_text)
    {
        // A write to the log's socket is a cancellation point (CancellationHold.h).
        const Quarn::Support::CancellationHold cancellation;
        const std::lock_guard<std::mutex> lock(SystemLogLock());
        syslog(in_priority, "%s", in_text);
    }
}
}
}

#undef LOG_EMERG
#undef LOG_ALERT
#undef LOG_CRIT
#undef LOG_ERR
#undef LOG_WARNING
#undef LOG_NOTICE
#undef LOG_INFO
#undef LOG_DEBUG
