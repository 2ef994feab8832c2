// Formatting and runtime-library helpers of the tools library.
//
// The bounded formatters cut a text that does not fit and report -1, so a
// caller can grow its buffer and retry (buf_vprintf does); a cut leaves errno
// as it was, so the caller can tell a lack of room from a formatting error.

#include "quarn_format.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace Quarn {

namespace FormatDetail {

// Symbolic names above 9999 follow the socket-error numbering (base 10000);
// indexes that have no name print as the decimal number.
constexpr int SOCKET_ERROR_BASE = 10000;
constexpr int SOCKET_NAME_COUNT = 113;

const char* SocketErrorName(int in_index)
{
    static const char* const s_names[SOCKET_NAME_COUNT] = {
        "", "EPERM", "ENOENT", "ESRCH", "EINTR", "EIO", "ENXIO", "E2BIG", "ENOEXEC", "EBADF", "ECHILD",
        "EAGAIN", "ENOMEM", "EACCES", "EFAULT", "ENOTBLK", "EBUSY", "EEXIST", "EXDEV", "ENODEV", "ENOTDIR",
        "EISDIR", "EINVAL", "ENFILE", "EMFILE", "ENOTTY", "ETXTBSY", "EFBIG", "ENOSPC", "ESPIPE", "EROFS",
        "EMLINK", "EPIPE", "EDOM", "ERANGE", "EWOULDBLOCK", "EINPROGRESS", "EALREADY", "ENOTSOCK",
        "EDESTADDRREQ", "EMSGSIZE", "EPROTOTYPE", "ENOPROTOOPT", "EPROTONOSUPPORT", "ESOCKTNOSUPPORT",
        "EOPNOTSUPP", "EPFNOSUPPORT", "EAFNOSUPPORT", "EADDRINUSE", "EADDRNOTAVAIL", "ENETDOWN", "ENETUNREACH",
        "ENETRESET", "ECONNABORTED", "ECONNRESET", "ENOBUFS", "EISCONN", "ENOTCONN", "ESHUTDOWN",
        "ETOOMANYREFS", "ETIMEDOUT", "ECONNREFUSED", "ELOOP", "ENAMETOOLONG", "EHOSTDOWN", "EHOSTUNREACH",
        "ENOTEMPTY", "EPROCLIM", "EUSERS", "EDQUOT", "ESTALE", "EREMOTE",
        "10072", "10073", "10074", "10075", "10076", "10077", "10078", "10079", "10080", "10081", "10082",
        "10083", "10084", "10085", "10086", "10087", "10088", "10089", "10090",
        "SYSNOTREADY", "VERNOTSUPPORTED", "NOTINITIALIZED",
        "10094", "10095", "10096", "10097", "10098", "10099", "10100",
        "EDISCON", "ENOMORE", "ECANCELLED", "EINVALIDPROCTABLE", "EINVALIDPROVIDER", "EPROVIDERFAILEDINIT",
        "SYSCALLFAILURE", "SERVICE_NOT_FOUND", "TYPE_NOT_FOUND", "E_NO_MORE", "E_CANCELLED", "EREFUSED"};
    return (0 <= in_index && in_index < SOCKET_NAME_COUNT) ? s_names[in_index] : "Eunknown";
}

// strerror_r comes in two shapes; both end up as a text in the buffer.
inline const char* StrerrorResult(int in_result, const char* in_buffer)
{
    return (0 == in_result) ? in_buffer : nullptr;
}
inline const char* StrerrorResult(const char* in_result, const char*)
{
    return in_result;
}

// Numbers are written the same whatever locale the application has set:
// formatting runs under the "C" locale of the calling thread only.
class CLocaleScope
{
public:
    CLocaleScope() : m_previous((nullptr != CLocale()) ? uselocale(CLocale()) : nullptr) {}
    ~CLocaleScope()
    {
        if (nullptr != m_previous)
        {
            uselocale(m_previous);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    static locale_t CLocale()
    {
        static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return s_locale;
    }
    locale_t m_previous;
};

} // namespace FormatDetail

int quarn_vsnprintf(char* out_buffer, std::size_t in_size, std::size_t in_count, const char* in_format,
                    std::va_list in_args)
{
    if ((nullptr == out_buffer) || (0 == in_size) || (in_count >= in_size))
    {
        return -1;
    }
    const int saved = errno;
    int written;
    {
        FormatDetail::CLocaleScope cLocale;
        written = std::vsnprintf(out_buffer, in_count + 1, in_format, in_args);
    }
    if (written < 0)
    {
        // A formatting error: report it through errno.
        if (0 == errno)
        {
            errno = EINVAL;
        }
        out_buffer[0] = '\0';
        return -1;
    }
    errno = saved;
    if (static_cast<std::size_t>(written) > in_count)
    {
        return -1;
    }
    return written;
}

int quarn_vfprintf(std::FILE* in_stream, const char* in_format, std::va_list in_args)
{
    FormatDetail::CLocaleScope cLocale;
    return std::vfprintf(in_stream, in_format, in_args);
}

int quarn_fprintf(std::FILE* in_stream, const char* in_format, ...)
{
    std::va_list args;
    va_start(args, in_format);
    const int result = quarn_vfprintf(in_stream, in_format, args);
    va_end(args);
    return result;
}

std::string quarn_strerror(int in_errno)
{
    char buffer[256];
    buffer[0] = '\0';
    const char* text = FormatDetail::StrerrorResult(strerror_r(in_errno, buffer, sizeof(buffer)), buffer);
    return (nullptr != text) ? std::string(text) : std::string();
}

const char* errname(int in_errno)
{
    // Absolute value without overflowing the smallest int.
    unsigned magnitude = (in_errno < 0) ? 0u - static_cast<unsigned>(in_errno) : static_cast<unsigned>(in_errno);
    if (magnitude > 9999)
    {
        return FormatDetail::SocketErrorName(static_cast<int>(magnitude - FormatDetail::SOCKET_ERROR_BASE));
    }
    if (0 == magnitude)
    {
        return "";
    }
    // The operating system's own numbering below the socket range.
    const char* name = strerrorname_np(static_cast<int>(magnitude));
    return (nullptr != name) ? name : "Eunknown";
}

char* quarn_getenv(const char* in_name)
{
    if (nullptr == in_name)
    {
        errno = EINVAL;
        return nullptr;
    }
    const char* value = std::getenv(in_name);
    return (nullptr != value) ? strdup(value) : nullptr;
}

std::FILE* quarn_fopen(std::FILE** out_stream, const char* in_fileName, const char* in_mode)
{
    if (nullptr != out_stream)
    {
        *out_stream = nullptr;
    }
    if ((nullptr == out_stream) || (nullptr == in_fileName) || (nullptr == in_mode))
    {
        errno = EINVAL;
        return nullptr;
    }
    // Streams never leak into child processes.
    std::string mode(in_mode);
    if (std::string::npos == mode.find('e'))
    {
        mode += 'e';
    }
    *out_stream = std::fopen(in_fileName, mode.c_str());
    return *out_stream;
}

char* quarn_strncpy(char* out_dest, std::size_t in_destSize, const char* in_src, std::size_t in_count)
{
    if ((nullptr == out_dest) || (0 == in_destSize))
    {
        errno = EINVAL;
        return nullptr;
    }
    if (nullptr == in_src)
    {
        out_dest[0] = '\0';
        errno = EINVAL;
        return nullptr;
    }
    const std::size_t length = strnlen(in_src, in_count);
    if (length >= in_destSize)
    {
        out_dest[0] = '\0';
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(out_dest, in_src, length);
    out_dest[length] = '\0';
    return out_dest;
}

namespace Support {

int quarn_sprintf(char* out_buffer, std::size_t in_size, const char* in_format, ...)
{
    if (0 == in_size)
    {
        return -1;
    }
    std::va_list args;
    va_start(args, in_format);
    const int result = quarn_vsnprintf(out_buffer, in_size, in_size - 1, in_format, args);
    va_end(args);
    return result;
}

} // namespace Support

} // namespace Quarn
