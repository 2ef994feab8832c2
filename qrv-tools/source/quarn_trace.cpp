// The low-level trace: "TR4CE" parsing, the trace line, the single write
// routine with its optional locks, the stack and module list, and hex dumps.
//
// The variable is read once per process.  Lines are built in a stack buffer
// and written as one block, so lines of different threads never interleave;
// flag l adds a process-wide mutex and a lock on the file's first byte for
// processes sharing the file.  Nothing here throws into its caller except
// std::bad_alloc for a line too long for the stack buffer; a failed write ends
// the process.

#include "quarn_trace.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "buf.h"
#include "quarn_format.h"
#include "quarn_localtime.h"

namespace Quarn {

namespace TraceDetail {

std::atomic<std::uint32_t> s_traceWord{QUARN_TRACE_UNREAD};

constexpr const char* TRACE_VARIABLE = "TR4CE";

struct TraceState
{
    std::FILE* m_stream = nullptr;
    double m_startTime = -1.0;
    std::mutex m_writeMutex;
    char m_lineBuffer[4096];
};

TraceState& State()
{
    // Never destroyed: the trace must work while statics are torn down.
    static TraceState* s_state = new TraceState();
    return *s_state;
}

std::uint32_t Word()
{
    return s_traceWord.load(std::memory_order_acquire);
}

// Whether a call at in_level writes: the trace is on and the level within it.
bool Passes(int in_level)
{
    const int level = quarn_trace_level();
    return (0 != level) && (in_level <= level);
}

bool Has(std::uint32_t in_flag)
{
    return 0 != (Word() & in_flag);
}

[[noreturn]] void FailWrite(const char* in_routine, const char* in_action)
{
    const int error = errno;
    const char* variable = std::getenv(TRACE_VARIABLE);
    std::fprintf(stderr, "%s: Failed to %s with error %s to tracefile %s, aborting...\n", in_routine, in_action,
                 errname(error), (nullptr != variable) ? variable : "");
    std::fflush(nullptr);
    std::abort();
}

void LockFile(std::FILE* in_stream, short in_type)
{
    struct flock lock = {};
    lock.l_type = in_type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int result;
    do
    {
        result = fcntl(fileno(in_stream), F_SETLKW, &lock);
    } while ((-1 == result) && (EINTR == errno));
    if (-1 == result)
    {
        FailWrite("quarn_trace_lock_file", (F_UNLCK == in_type) ? "unlock" : "lock");
    }
}

// The one write to the stream, under the flags of in_word.
void WriteBytes(std::uint32_t in_word, const char* in_bytes, std::size_t in_length, bool in_flush)
{
    TraceState& state = State();
    std::FILE* stream = state.m_stream;
    if (nullptr == stream)
    {
        return;
    }
    const bool locked = 0 != (in_word & QUARN_TRACE_LOCK);
    std::unique_lock<std::mutex> guard(state.m_writeMutex, std::defer_lock);
    if (locked)
    {
        guard.lock();
        LockFile(stream, F_WRLCK);
    }
    if ((0 != in_length) && (std::fwrite(in_bytes, 1, in_length, stream) != in_length))
    {
        FailWrite("quarn_trace_write", "write to");
    }
    if (in_flush && (0 != (in_word & QUARN_TRACE_FLUSH)) && (0 != std::fflush(stream)))
    {
        FailWrite("quarn_trace_flush", "flush");
    }
    if (locked)
    {
        LockFile(stream, F_UNLCK);
    }
}

// The function name as the trace shows it: a decorated name loses its return
// type and parameter list; an anonymous-namespace prefix leaves only "::".
void AppendFunctionName(buf* io_line, const char* in_func)
{
    if ((nullptr == in_func) || ('\0' == in_func[0]))
    {
        buf_printf(io_line, "?");
        return;
    }
    std::string_view name(in_func);
    if ('`' == name.front())
    {
        const std::size_t close = name.find('\'');
        name = (std::string_view::npos == close) ? std::string_view() : name.substr(close + 1);
    }
    else
    {
        static constexpr std::string_view clangAnonymous = "(anonymous namespace)";
        std::size_t open = 0;
        for (;;)
        {
            open = name.find('(', open);
            if ((std::string_view::npos == open) || (name.substr(open, clangAnonymous.size()) != clangAnonymous))
            {
                break;
            }
            open += clangAnonymous.size();
        }
        if (std::string_view::npos != open)
        {
            // The name starts after the last blank outside template brackets.
            std::size_t start = 0;
            int depth = 0;
            for (std::size_t i = 0; i < open; ++i)
            {
                if ('<' == name[i])
                {
                    ++depth;
                }
                else if (('>' == name[i]) && (depth > 0))
                {
                    --depth;
                }
                else if ((' ' == name[i]) && (0 == depth) && (name.substr(i + 1, 11) != "namespace)"))
                {
                    start = i + 1;
                }
            }
            name = name.substr(start, open - start);
        }
        for (std::string_view prefix : {std::string_view("{anonymous}"), clangAnonymous})
        {
            if (name.substr(0, prefix.size()) == prefix)
            {
                name.remove_prefix(prefix.size());
            }
        }
    }
    buf_printf(io_line, "%.*s", static_cast<int>(name.size()), name.data());
}

const char* BaseName(const char* in_path)
{
    const char* base = in_path;
    for (const char* p = in_path; '\0' != *p; ++p)
    {
        if (('/' == *p) || ('\\' == *p))
        {
            base = p + 1;
        }
    }
    return base;
}

// Builds one trace line and writes it.
void TraceLine(std::uint32_t in_word, const char* in_func, const char* in_file, int in_line, const char* in_format,
               std::va_list in_args, int in_savedErrno, bool in_flush)
{
    stack_buf<> line;
    AppendFunctionName(line, in_func);
    buf_printf(line, ":%d\t", in_line);
    const bool hasFormat = (nullptr != in_format) && ('\0' != in_format[0]);
    if (hasFormat)
    {
        buf_vprintf(line, in_format, in_args);
        const char last = in_format[std::strlen(in_format) - 1];
        if ((' ' == last) || (':' == last))
        {
            buf_printf(line, "%s", errname(in_savedErrno));
        }
    }
    if (0 != (in_word & (QUARN_TRACE_WALLCLOCK | QUARN_TRACE_SECONDS | QUARN_TRACE_THREAD | QUARN_TRACE_LOCK)))
    {
        buf_printf(line, "\t");
    }
    if (0 != (in_word & QUARN_TRACE_WALLCLOCK))
    {
        const std::time_t now = std::time(nullptr);
        struct tm local = {};
        quarn_localtime(now, &local);
        buf_printf(line, " %02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    }
    if (0 != (in_word & QUARN_TRACE_SECONDS))
    {
        // Written without printf so that the process locale cannot change the point.
        char seconds[64];
        const auto result = std::to_chars(seconds, seconds + sizeof(seconds),
                                          quarn_seconds() - State().m_startTime, std::chars_format::fixed, 5);
        buf_printf(line, " @%.*s", static_cast<int>(result.ptr - seconds), seconds);
    }
    if (0 != (in_word & QUARN_TRACE_THREAD))
    {
        buf_printf(line, " #%04X", quarn_thread_tag());
    }
    if (0 != (in_word & QUARN_TRACE_PID))
    {
        buf_printf(line, " pid:%u", static_cast<unsigned>(getpid()));
    }
    if (0 == (in_word & QUARN_TRACE_NOFILE))
    {
        buf_printf(line, " %s", (nullptr != in_file) ? BaseName(in_file) : "?");
    }
    if (hasFormat)
    {
        buf_printf(line, "\n");
    }
    WriteBytes(in_word, reinterpret_cast<const char*>(line->data + line->get), buf_len(line), in_flush);
}

void TraceLineWithFlags(std::uint32_t in_word, const char* in_func, const char* in_file, int in_line,
                        bool in_flush, const char* in_format, ...) __attribute__((format(printf, 6, 7)));
void TraceLineWithFlags(std::uint32_t in_word, const char* in_func, const char* in_file, int in_line,
                        bool in_flush, const char* in_format, ...)
{
    const int savedErrno = errno;
    std::va_list args;
    va_start(args, in_format);
    TraceLine(in_word, in_func, in_file, in_line, in_format, args, savedErrno, in_flush);
    va_end(args);
    errno = savedErrno;
}

// Opens the trace file for appending, created private to the user.
std::FILE* OpenTraceFile(const std::string& in_fileName)
{
    const int fd = open(in_fileName.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (-1 == fd)
    {
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "a");
    if (nullptr == stream)
    {
        const int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

std::uint32_t FlagsOf(const char* in_value, std::size_t in_length)
{
    std::uint32_t flags = 0;
    for (std::size_t i = 0; i < in_length; ++i)
    {
        switch (in_value[i])
        {
            case 'f': flags |= QUARN_TRACE_FLUSH; break;
            case 's': flags |= QUARN_TRACE_SECONDS; break;
            case 't': flags |= QUARN_TRACE_THREAD; break;
            case 'n': flags |= QUARN_TRACE_NOFILE; break;
            case 'p': flags |= QUARN_TRACE_PID; break;
            case 'l': flags |= QUARN_TRACE_LOCK; break;
            case 'T': flags |= QUARN_TRACE_WALLCLOCK; break;
            default: break;
        }
    }
    return flags;
}

// Line writer of quarn_tstack: each line with the thread tag, into the trace.
void TraceStackLine(void*, bool in_flush, const char* in_format, ...)
{
    stack_buf<> line;
    std::va_list args;
    va_start(args, in_format);
    buf_vprintf(line, in_format, args);
    va_end(args);
    buf_printf(line, " #%04X\n", quarn_thread_tag());
    quarn_trace_write(reinterpret_cast<const char*>(line->data + line->get), buf_len(line), in_flush);
}

// Line writer of quarn_fstack: each line and "\n" to the stream.
void StreamStackLine(void* in_stream, bool, const char* in_format, ...)
{
    std::FILE* stream = static_cast<std::FILE*>(in_stream);
    std::va_list args;
    va_start(args, in_format);
    quarn_vfprintf(stream, in_format, args);
    va_end(args);
    std::fputc('\n', stream);
}

struct ModuleWalk
{
    void* m_context;
    quarn_line_writer m_writer;
};

int ReportModule(struct dl_phdr_info* in_info, std::size_t, void* in_walk)
{
    const ModuleWalk* walk = static_cast<const ModuleWalk*>(in_walk);
    std::uintptr_t low = UINTPTR_MAX;
    std::uintptr_t high = 0;
    for (int i = 0; i < in_info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& segment = in_info->dlpi_phdr[i];
        if (PT_LOAD == segment.p_type)
        {
            low = std::min<std::uintptr_t>(low, segment.p_vaddr);
            high = std::max<std::uintptr_t>(high, segment.p_vaddr + segment.p_memsz);
        }
    }
    if (low > high)
    {
        low = high = 0;
    }
    char exePath[4096];
    const char* path = in_info->dlpi_name;
    if ((nullptr == path) || ('\0' == path[0]))
    {
        // The program itself has no name in the list.
        const ssize_t length = readlink("/proc/self/exe", exePath, sizeof(exePath) - 1);
        exePath[(length > 0) ? length : 0] = '\0';
        path = exePath;
    }
    walk->m_writer(walk->m_context, false, "\tName:\"%s\" Path:\"%s\" BaseAddress:%p Size:0x%X", BaseName(path),
                   path, reinterpret_cast<void*>(in_info->dlpi_addr + low), static_cast<unsigned>(high - low));
    return 0;
}

// One dump row of up to 32 bytes: characters, "|", hex values.
std::size_t FormatDumpRow(char* out_row, std::size_t in_rowSize, const unsigned char* in_bytes, std::size_t in_count)
{
    static const char s_hex[] = "0123456789ABCDEF";
    std::size_t n = 0;
    out_row[n++] = ' ';
    out_row[n++] = ' ';
    for (std::size_t i = 0; i < 32; ++i)
    {
        if (i < in_count)
        {
            const unsigned char c = in_bytes[i];
            out_row[n++] = ((c >= 0x20) && (c < 0x7F)) ? static_cast<char>(c) : '.';
        }
        else
        {
            out_row[n++] = ' ';
        }
        if (15 == i)
        {
            out_row[n++] = ' ';
        }
    }
    out_row[n++] = '|';
    for (std::size_t i = 0; i < in_count; ++i)
    {
        if (16 == i)
        {
            out_row[n++] = ' ';
        }
        out_row[n++] = ' ';
        out_row[n++] = s_hex[in_bytes[i] >> 4];
        out_row[n++] = s_hex[in_bytes[i] & 0xF];
    }
    out_row[n] = '\0';
    (void)in_rowSize;
    return n;
}

// Room for one row: 2 + 33 + 1 + 3 x 32 + 1, the thread tag, the line end.
constexpr std::size_t DUMP_ROW_SIZE = 160;

} // namespace TraceDetail

void _quarn_trace_check_once()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        if (QUARN_TRACE_UNREAD == TraceDetail::Word())
        {
            _quarn_trace_check(std::getenv(TraceDetail::TRACE_VARIABLE));
        }
    });
}

void _quarn_trace_check(const char* in_value)
{
    using namespace TraceDetail;
    const int savedErrno = errno;
    // Everything is set up before the word is published, so that a thread
    // that sees a level also sees the stream.
    if (nullptr == in_value)
    {
        s_traceWord.store(0, std::memory_order_release);
        return;
    }
    // The whole number goes into the word; only 1 to 255 are meaningful.
    std::uint32_t level = 0;
    for (const char* p = in_value; (*p >= '0') && (*p <= '9'); ++p)
    {
        level = level * 10 + static_cast<std::uint32_t>(*p - '0');
    }
    if (0 == level)
    {
        s_traceWord.store(0, std::memory_order_release);
        errno = savedErrno;
        return;
    }
    TraceState& state = State();
    if (state.m_startTime < 0)
    {
        state.m_startTime = quarn_seconds();
    }
    const char* colon = std::strchr(in_value, ':');
    std::uint32_t flags = FlagsOf(in_value, (nullptr != colon) ? static_cast<std::size_t>(colon - in_value)
                                                               : std::strlen(in_value));
    if (nullptr != state.m_stream)
    {
        s_traceWord.store(level | flags, std::memory_order_release);
        errno = savedErrno;
        return;
    }
    if ((nullptr != colon) && ('\0' != colon[1]))
    {
        try
        {
            std::string fileName(colon + 1);
            if ((fileName.size() < 4) || (0 != fileName.compare(fileName.size() - 4, 4, ".log")))
            {
                fileName += ".log";
            }
            state.m_stream = OpenTraceFile(fileName);
            if (nullptr == state.m_stream)
            {
                std::fprintf(stderr, "Failed to open \"%s\" for %s, reverting to stderr: %s\n", fileName.c_str(),
                             TRACE_VARIABLE, errname(errno));
            }
        }
        catch (...)
        {
            std::fprintf(stderr, "Failed to compute filename for %s, reverting to stderr: %s\n", TRACE_VARIABLE,
                         errname(errno));
        }
    }
    if (nullptr == state.m_stream)
    {
        state.m_stream = stderr;
        flags &= ~QUARN_TRACE_LOCK;
    }
    else if (0 != (flags & QUARN_TRACE_LOCK))
    {
        std::setvbuf(state.m_stream, nullptr, _IONBF, 0);
    }
    else if (0 != (flags & QUARN_TRACE_FLUSH))
    {
        std::setvbuf(state.m_stream, state.m_lineBuffer, _IOLBF, sizeof(state.m_lineBuffer));
    }

    // The first line always shows the wall clock and the thread, never the file.
    const std::uint32_t firstLineWord =
        ((level | flags) | QUARN_TRACE_WALLCLOCK | QUARN_TRACE_THREAD | QUARN_TRACE_NOFILE) &
        ~(QUARN_TRACE_SECONDS | QUARN_TRACE_PID);
    TraceLineWithFlags(firstLineWord, "Quarn::_quarn_trace_check", __FILE__, __LINE__, true,
                       "Starting to trace with %s=\"%s\" from PID=%d", TRACE_VARIABLE, in_value,
                       static_cast<int>(getpid()));
    s_traceWord.store(level | flags, std::memory_order_release);
    errno = savedErrno;
}

void quarn_trace_va(int in_level, const char* in_func, const char* in_file, int in_line, const char* in_format,
                    std::va_list in_args)
{
    if (!TraceDetail::Passes(in_level))
    {
        return;
    }
    const int savedErrno = errno;
    // The line's write is a cancellation point: a cancel of the tracing
    // thread acts after it, as the driver's own writes let it.
    int cancelState = PTHREAD_CANCEL_DISABLE;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &cancelState);
    TraceDetail::TraceLine(TraceDetail::Word(), in_func, in_file, in_line, in_format, in_args, savedErrno, true);
    if (PTHREAD_CANCEL_DISABLE != cancelState)
    {
        pthread_setcancelstate(cancelState, nullptr);
    }
    errno = savedErrno;
}

void quarn_trace(int in_level, const char* in_func, const char* in_file, int in_line, const char* in_format, ...)
{
    if (!TraceDetail::Passes(in_level))
    {
        return;
    }
    std::va_list args;
    va_start(args, in_format);
    quarn_trace_va(in_level, in_func, in_file, in_line, in_format, args);
    va_end(args);
}

void quarn_tstack(int in_level, const char* in_func, const char* in_file, int in_line)
{
    if (!TraceDetail::Passes(in_level))
    {
        return;
    }
    const int savedErrno = errno;
    // Through "%s": the header is no error message and gets no errno name.
    TraceDetail::TraceLineWithFlags(TraceDetail::Word(), in_func, in_file, in_line, false, "%s",
                                    "Current stack trace:");
    quarn_tdump_modules(nullptr, &TraceDetail::TraceStackLine);
    if (TraceDetail::Has(QUARN_TRACE_FLUSH))
    {
        quarn_trace_write("", 0, true);
    }
    errno = savedErrno;
}

void quarn_fstack(std::FILE* in_stream)
{
    quarn_tdump_modules((nullptr != in_stream) ? in_stream : stderr, &TraceDetail::StreamStackLine);
}

void quarn_tdump_modules(void* in_context, quarn_line_writer in_writer)
{
    // Capture into a growing array until a capture leaves room to spare,
    // so deep stacks are not cut.
    constexpr int batch = 100;
    std::vector<void*> frames(batch);
    int count = 0;
    for (;;)
    {
        count = backtrace(frames.data(), static_cast<int>(frames.size()));
        if (count < static_cast<int>(frames.size()))
        {
            break;
        }
        frames.resize(frames.size() + batch);
    }
    char** symbols = backtrace_symbols(frames.data(), count);
    for (int i = 0; i < count; ++i)
    {
        if (nullptr != symbols)
        {
            in_writer(in_context, false, "\tat 0x%016zX %s", reinterpret_cast<std::size_t>(frames[i]), symbols[i]);
        }
        else
        {
            in_writer(in_context, false, "\tat 0x%016zX", reinterpret_cast<std::size_t>(frames[i]));
        }
    }
    std::free(symbols);

    in_writer(in_context, false, "Modules loaded in current process:");
    TraceDetail::ModuleWalk walk{in_context, in_writer};
    dl_iterate_phdr(&TraceDetail::ReportModule, &walk);
    in_writer(in_context, false, "<END OF MODULE LIST>");
}

void quarn_trace_write(const char* in_bytes, std::size_t in_length, bool in_flush)
{
    TraceDetail::WriteBytes(quarn_trace_word(), in_bytes, in_length, in_flush);
}

void quarn_trace_throwing(const char* in_func, const char* in_file, int in_line, const char* in_throwExpr)
{
    if (!quarn_trace_word_nonzero())
    {
        return;
    }
    try
    {
        quarn_trace(1, in_func, in_file, in_line, "Throwing: %s", in_throwExpr);
        if (0 != quarn_trace_level())
        {
            quarn_tstack(1, in_func, in_file, in_line);
        }
    }
    catch (...)
    {
        // Out of memory for the trace line: the exception being thrown matters more.
    }
}

void quarn_tdump(int in_level, const char* in_func, const char* in_file, int in_line, const void* in_data,
                 std::size_t in_length, const char* in_name)
{
    if (!TraceDetail::Passes(in_level))
    {
        return;
    }
    const int savedErrno = errno;
    const bool named = (nullptr != in_name) && ('\0' != in_name[0]);
    stack_buf<64> name;
    if (named)
    {
        buf_printf(name, "(%s) ", in_name);
    }
    TraceDetail::TraceLineWithFlags(TraceDetail::Word(), in_func, in_file, in_line, false, "%s[%zu]",
                                    named ? buf_cstr(name) : "", in_length);
    const unsigned char* bytes = static_cast<const unsigned char*>(in_data);
    const bool withTag = TraceDetail::Has(QUARN_TRACE_THREAD);
    for (std::size_t offset = 0; offset < in_length; offset += 32)
    {
        char row[TraceDetail::DUMP_ROW_SIZE];
        const std::size_t count = std::min<std::size_t>(32, in_length - offset);
        std::size_t n = TraceDetail::FormatDumpRow(row, sizeof(row), bytes + offset, count);
        if (withTag)
        {
            n += static_cast<std::size_t>(std::snprintf(row + n, sizeof(row) - n, " #%04X", quarn_thread_tag()));
        }
        row[n++] = '\n';
        quarn_trace_write(row, n, false);
    }
    if (TraceDetail::Has(QUARN_TRACE_FLUSH))
    {
        quarn_trace_write("", 0, true);
    }
    errno = savedErrno;
}

void quarn_fdump(std::FILE* in_stream, const void* in_data, std::size_t in_length, const char* in_label)
{
    std::FILE* stream = (nullptr != in_stream) ? in_stream : stderr;
    const unsigned char* bytes = static_cast<const unsigned char*>(in_data);
    for (std::size_t offset = 0; offset < in_length; offset += 32)
    {
        char row[TraceDetail::DUMP_ROW_SIZE];
        const std::size_t count = std::min<std::size_t>(32, in_length - offset);
        TraceDetail::FormatDumpRow(row, sizeof(row), bytes + offset, count);
        if ((nullptr != in_label) && ('\0' != in_label[0]))
        {
            std::fprintf(stream, "%s\t%s\n", in_label, row);
        }
        else
        {
            std::fprintf(stream, "%s\n", row);
        }
    }
}

double quarn_seconds()
{
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long milliseconds =
        static_cast<long long>(now.tv_sec) * 1000LL + static_cast<long long>(now.tv_nsec / 1000000);
    return static_cast<double>(milliseconds) / 1000.0;
}

unsigned quarn_thread_tag()
{
    const unsigned tid = static_cast<unsigned>(gettid());
    return ((tid >> 16) ^ tid) & 0xFFFFu;
}

} // namespace Quarn
