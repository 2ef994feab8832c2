// Low-level trace of the tools library.
//
// A second diagnostic channel beside the loggers: switched on only by the
// environment variable "TR4CE" (level, flag letters, ":" and a file name),
// read once per process, usable before start-up and while the process is
// failing.  Lines go to one process-wide file or to standard error.  A
// disabled trace costs one compare of the level with the low byte of the
// trace word.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Quarn {

// The trace word: low 8 bits the level (0 off), the bits above the flags.
constexpr std::uint32_t QUARN_TRACE_UNREAD = 0x7FFFFFFF;
constexpr std::uint32_t QUARN_TRACE_LEVEL_MASK = 0xFF;
constexpr std::uint32_t QUARN_TRACE_FLUSH = 0x100;      // f: flush after each line
constexpr std::uint32_t QUARN_TRACE_SECONDS = 0x200;    // s: " @%.5f" since the start
constexpr std::uint32_t QUARN_TRACE_THREAD = 0x400;     // t: " #%04X" thread tag
constexpr std::uint32_t QUARN_TRACE_NOFILE = 0x800;     // n: no source file name
constexpr std::uint32_t QUARN_TRACE_PID = 0x1000;       // p: " pid:%u"
constexpr std::uint32_t QUARN_TRACE_LOCK = 0x2000;      // l: lock around each write
constexpr std::uint32_t QUARN_TRACE_WALLCLOCK = 0x8000; // T: " %02d:%02d:%02d"

namespace TraceDetail {
extern std::atomic<std::uint32_t> s_traceWord;
}

// Initialises the trace from "TR4CE" while the word is still unread.
void _quarn_trace_check_once();

// Parses a value of "TR4CE" (null: off) and opens the stream.
void _quarn_trace_check(const char* in_value);

// The whole trace word, initialised on first use.
inline std::uint32_t quarn_trace_word()
{
    std::uint32_t word = TraceDetail::s_traceWord.load(std::memory_order_acquire);
    if (QUARN_TRACE_UNREAD == word)
    {
        _quarn_trace_check_once();
        word = TraceDetail::s_traceWord.load(std::memory_order_acquire);
    }
    return word;
}

// The trace level (0 = off), initialised on first use.
inline int quarn_trace_level()
{
    return static_cast<int>(quarn_trace_word() & QUARN_TRACE_LEVEL_MASK);
}

// True while "TR4CE" has not been read or the trace is on: the state in which
// a throw site must consult the trace.
inline bool quarn_trace_word_nonzero()
{
    return 0 != TraceDetail::s_traceWord.load(std::memory_order_relaxed);
}

// One trace line when the trace is on and in_level is at most its level.  in_func may be a
// plain or a fully decorated function name (the parameter list and return
// type are dropped); a null name or file prints as "?".
void quarn_trace(int in_level, const char* in_func, const char* in_file, int in_line,
                 const char* in_format, ...) __attribute__((format(printf, 5, 6)));
void quarn_trace_va(int in_level, const char* in_func, const char* in_file, int in_line,
                    const char* in_format, std::va_list in_args);

// "Current stack trace:" then the stack and module list, each line with the
// thread tag.
void quarn_tstack(int in_level, const char* in_func, const char* in_file, int in_line);

// Hex dump of a memory block into the trace.
void quarn_tdump(int in_level, const char* in_func, const char* in_file, int in_line,
                 const void* in_data, std::size_t in_length, const char* in_name);

// The same dump to a stream (null: standard error), each row after the
// label and a tab when one is given.
void quarn_fdump(std::FILE* in_stream, const void* in_data, std::size_t in_length, const char* in_label);

// Receives each stack and module line (no line end) from quarn_tdump_modules.
typedef void (*quarn_line_writer)(void* in_context, bool in_flush, const char* in_format, ...);

// Produces the calling thread's stack and the process's module list.
void quarn_tdump_modules(void* in_context, quarn_line_writer in_writer);

// The stack and module list written to a stream, each line followed by "\n".
void quarn_fstack(std::FILE* in_stream);

// The one place that writes to the trace stream; failures end the process.
void quarn_trace_write(const char* in_bytes, std::size_t in_length, bool in_flush);

// The trace that precedes every throw: when the word is not zero (or not yet
// read), "Throwing: %s" with the throw expression at level 1, then the stack
// when the trace is on.
void quarn_trace_throwing(const char* in_func, const char* in_file, int in_line, const char* in_throwExpr);

// Seconds on the monotonic clock, as a double.
double quarn_seconds();

// The current thread id with its high 16 bits folded onto its low 16 bits.
unsigned quarn_thread_tag();

} // namespace Quarn

// The function name that trace sites pass.
#define QUARN_TRACE_FUNC __PRETTY_FUNCTION__

// A trace line from the current function, formatted only when it is written.
#define QUARN_TRACE(in_level, ...)                                                              \
    do                                                                                          \
    {                                                                                           \
        if ((in_level) <= ::Quarn::quarn_trace_level())                                         \
            ::Quarn::quarn_trace((in_level), QUARN_TRACE_FUNC, __FILE__, __LINE__, __VA_ARGS__); \
    } while (0)

// Throw from the tools library, after the throw trace.
#define QTOOLS_THROW(in_expr)                                                                 \
    do                                                                                        \
    {                                                                                         \
        ::Quarn::quarn_trace_throwing(QUARN_TRACE_FUNC, __FILE__, __LINE__, #in_expr);        \
        throw in_expr;                                                                        \
    } while (0)
