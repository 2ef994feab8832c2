// Socket layer: a counted start and stop, and transfers over POSIX sockets
// that retry interrupted calls, never raise SIGPIPE and trace what they move.
// The system needs no library start-up for sockets; the count still guards
// against use outside a started platform.
#include "sock.h"

#include "TAbort.h"
#include "quarn_trace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>

namespace Quarn
{
namespace sock_detail
{
    // Holds starts minus stops. It is atomic because CheckStarted and sock_init_count read it
    // without taking the lock.
    std::atomic<std::uint32_t> g_initCount(0);

    std::mutex& InitLock()
    {
        static std::mutex s_lock;
        return s_lock;
    }

    void CheckStarted()
    {
        if (0 == g_initCount.load())
        {
            TABORT("sock not initialized!");
        }
    }
}

// The load and the store are two steps, so the lock keeps starts from being lost: two threads that
// both read 1 would otherwise both store 2. The check is repeated under the lock because the count
// may change while a thread waits for it.
void sock_init()
{
    const std::uint32_t oldRefCount = sock_detail::g_initCount.load();
    TASSERT(oldRefCount != UINT_MAX);
    std::lock_guard<std::mutex> lock(sock_detail::InitLock());
    const std::uint32_t count = sock_detail::g_initCount.load();
    TASSERT(count != UINT_MAX);
    sock_detail::g_initCount.store(count + 1);
}

void sock_exit()
{
    const std::uint32_t oldRefCount = sock_detail::g_initCount.load();
    // One stop too many would wrap the count from 0 to UINT_MAX, and CheckStarted would then pass.
    TASSERT(oldRefCount);
    std::lock_guard<std::mutex> lock(sock_detail::InitLock());
    const std::uint32_t count = sock_detail::g_initCount.load();
    TASSERT(count);
    sock_detail::g_initCount.store(count - 1);
}

std::uint32_t sock_init_count()
{
    return sock_detail::g_initCount.load();
}

int getSockErr()
{
    // Copied first, since tracing may itself change errno.
    const int error = errno;
    QUARN_TRACE(4, "err = %d ", error);
    if ((EWOULDBLOCK == error) || (EAGAIN == error))
    {
        return -2;
    }
    return (0 == error) ? 0 : -1;
}

int sock_send(quarn_socket in_socket, const void* in_buffer, int in_length)
{
    sock_detail::CheckStarted();
    const int fd = static_cast<int>(in_socket);
    int result = 0;
    for (;;)
    {
        errno = 0;
        // A call that fails with EINTR has moved nothing, so repeating it with the whole buffer
        // sends no byte twice. MSG_NOSIGNAL turns a broken connection into EPIPE, which getSockErr
        // reports as -1.
        result = static_cast<int>(::send(fd, in_buffer, static_cast<std::size_t>(in_length), MSG_NOSIGNAL));
        QUARN_TRACE(4, "skt=%d size=%d: %d ", fd, in_length, result);
        if (result >= 0)
        {
            break;
        }
        if (EINTR != errno)
        {
            return getSockErr();
        }
    }
    quarn_tdump(4, QUARN_TRACE_FUNC, __FILE__, __LINE__, in_buffer, static_cast<std::size_t>(result), "buf");
    QUARN_TRACE(3, "skt=%d size=%d > %d ", fd, in_length, result);
    // If the system takes 60 of 100 bytes, 60 is returned and the caller has to send the other 40.
    return result;
}

int sock_recv(quarn_socket in_socket, void* out_buffer, int in_length)
{
    sock_detail::CheckStarted();
    const int fd = static_cast<int>(in_socket);
    int result = 0;
    for (;;)
    {
        errno = 0;
        result = static_cast<int>(::recv(fd, out_buffer, static_cast<std::size_t>(in_length), 0));
        QUARN_TRACE(3, "skt=%d size=%d: %d ", fd, in_length, result);
        if (result >= 0)
        {
            // Zero ends the loop too: for a stream socket and a nonzero length it means the peer
            // has finished sending.
            break;
        }
        if (EINTR != errno)
        {
            return getSockErr();
        }
    }
    quarn_tdump(3, QUARN_TRACE_FUNC, __FILE__, __LINE__, out_buffer, static_cast<std::size_t>(result), "buf");
    QUARN_TRACE(2, "skt=%d size=%d > %d ", fd, in_length, result);
    return result;
}

void sock_close(quarn_socket in_socket)
{
    sock_detail::CheckStarted();
    if (QUARN_INVALID_SOCKET == in_socket)
    {
        return;
    }
    const int fd = static_cast<int>(in_socket);
    QUARN_TRACE(2, "skt=%d", fd);
    // Not retried when interrupted: Linux has already released the descriptor, and a second close
    // could hit one that another thread has just been given.
    if (0 != ::close(fd))
    {
        QUARN_TRACE(1, "closesocket(%zu) failed: %d", static_cast<std::size_t>(in_socket), errno);
    }
}
} // namespace Quarn
