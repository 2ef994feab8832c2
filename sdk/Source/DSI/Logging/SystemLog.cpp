// The system-log calls of the event-log logger; see SystemLog.h.  The macros
// of <syslog.h> are undefined at the end so that no other file of a unity
// build sees them.
//
// The events are written here, not by glibc's syslog(): its lock is one
// that it frees in no child, and its write to the log's socket waits while
// the socket is full (a system log that stalls), under the lock a fork
// holds around it.  So the driver keeps a socket of its own to /dev/log and
// sends each event as one datagram in the form syslog() gives it (RFC 3164:
// "<PRI>Mmm dd hh:mm:ss TAG[PID]: MSG"), without waiting: an event the
// socket does not take at once is dropped and counted.  The socket changes
// only under a lock of the driver's, held through a fork and across nothing
// that waits; the mask is read once, when the log is opened, not for every
// line (setlogmask takes glibc's lock, briefly).
#include "Logging/SystemLog.h"
#include "Support/PlatformAbstraction/CancellationHold.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "quarn_localtime.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

namespace Quarn
{
namespace DSI
{
namespace SystemLog
{
namespace
{
    constexpr const char* IDENT = "quarncassodbc";

    struct Sink
    {
        std::mutex m_lock;
        int m_socket = -1;
        bool m_open = false;
        std::string m_path = "/dev/log";
    };

    // Never destroyed: a line may be written from an exit handler.
    Sink& TheSink()
    {
        static Sink* s_sink = new Sink;
        return *s_sink;
    }

    std::mutex& SystemLogLock()
    {
        return TheSink().m_lock;
    }

    // The mask as the log was opened; -1 before it is read.
    std::atomic<int> s_mask{-1};

    // The events the socket did not take.
    std::atomic<unsigned long> s_dropped{0};

    __attribute__((constructor)) void AddSystemLogForkHandlers()
    {
        Quarn::Support::ForkHold::AddLock<&SystemLogLock>(Quarn::Support::ForkHold::RANK_C_LIBRARY);
    }

    /// Under the lock: a socket connected to the log, or -1.
    void ConnectLocked(Sink& io_sink)
    {
        if (io_sink.m_socket >= 0)
        {
            ::close(io_sink.m_socket);
            io_sink.m_socket = -1;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (io_sink.m_path.size() >= sizeof(address.sun_path))
        {
            return;
        }
        std::memcpy(address.sun_path, io_sink.m_path.c_str(), io_sink.m_path.size() + 1);
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
        {
            return;
        }
        // A datagram socket's connect names the peer; it does not wait.
        if (0 != ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)))
        {
            ::close(fd);
            return;
        }
        io_sink.m_socket = fd;
    }

    /// Under the lock: whether the log took the datagram.
    bool SendLocked(Sink& io_sink, const std::string& in_datagram)
    {
        return (io_sink.m_socket >= 0)
               && (::send(io_sink.m_socket, in_datagram.data(), in_datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                   == static_cast<ssize_t>(in_datagram.size()));
    }

    /// The datagram of an event, as syslog() forms it.
    std::string Datagram(int in_priority, const char* in_text)
    {
        // Not the C library's localtime_r (its lock, see quarn_localtime.h).
        struct tm local;
        quarn_localtime(std::time(nullptr), &local);
        // The C locale's month names, whatever the application's locale.
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        char head[96];
        std::snprintf(head, sizeof(head), "<%d>%s %2d %02d:%02d:%02d %s[%ld]: ", LOG_USER | LOG_PRI(in_priority),
                      months[((local.tm_mon >= 0) && (local.tm_mon < 12)) ? local.tm_mon : 0], local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec, IDENT, static_cast<long>(::getpid()));
        return std::string(head) + ((nullptr == in_text) ? "" : in_text);
    }
}

    void Open()
    {
        Sink& sink = TheSink();
        const Quarn::Support::ForkHold::Held held;
        const std::lock_guard<std::mutex> lock(sink.m_lock);
        sink.m_open = true;
        ConnectLocked(sink);
        // A mask the application sets later is seen when the log is opened again.
        s_mask.store(setlogmask(0), std::memory_order_relaxed);
    }

    void Close()
    {
        Sink& sink = TheSink();
        const std::lock_guard<std::mutex> lock(sink.m_lock);
        sink.m_open = false;
        if (sink.m_socket >= 0)
        {
            ::close(sink.m_socket);
            sink.m_socket = -1;
        }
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
        // A send is a cancellation point (CancellationHold.h).
        const Quarn::Support::CancellationHold cancellation;
        const std::string datagram = Datagram(in_priority, in_text);
        Sink& sink = TheSink();
        const Quarn::Support::ForkHold::Held held;
        const std::lock_guard<std::mutex> lock(sink.m_lock);
        if (SendLocked(sink, datagram))
        {
            return;
        }
        // A log that was not there yet, or was started again since: one
        // more connect, as syslog() makes one.
        const int error = errno;
        if ((sink.m_socket < 0) || (ECONNREFUSED == error) || (ENOTCONN == error) || (ECONNRESET == error)
            || (EPIPE == error) || (EBADF == error))
        {
            ConnectLocked(sink);
            if (SendLocked(sink, datagram))
            {
                return;
            }
        }
        s_dropped.fetch_add(1, std::memory_order_relaxed);
    }

    unsigned long Dropped()
    {
        return s_dropped.load(std::memory_order_relaxed);
    }

    void UseSocket(const std::string& in_path)
    {
        Sink& sink = TheSink();
        const std::lock_guard<std::mutex> lock(sink.m_lock);
        sink.m_path = in_path.empty() ? std::string("/dev/log") : in_path;
        // The next event connects when the log is not open.
        if (sink.m_open)
        {
            ConnectLocked(sink);
        }
        else if (sink.m_socket >= 0)
        {
            ::close(sink.m_socket);
            sink.m_socket = -1;
        }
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
