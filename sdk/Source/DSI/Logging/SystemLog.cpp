// The system-log calls of the event-log logger; see SystemLog.h.  The macros
// of <syslog.h> are undefined at the end so that no other file of a unity
// build sees them.
#include "Logging/SystemLog.h"
#include "Support/PlatformAbstraction/CancellationHold.h"

#include <syslog.h>

namespace Quarn
{
namespace DSI
{
namespace SystemLog
{
    void Open() { openlog("quarncassodbc", LOG_PID | LOG_NDELAY, LOG_USER); }

    void Close() { closelog(); }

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

    bool Takes(int in_priority) { return 0 != (LOG_MASK(in_priority) & setlogmask(0)); }

    void Write(int in_priority, const char* in_text)
    {
        // A write to the log's socket is a cancellation point (CancellationHold.h).
        const Quarn::Support::CancellationHold cancellation;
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
