// quarn_abort and the throw trace: the report of a broken invariant on
// standard error and in the low-level trace, then the end of the process.
#include "Support/QuarnAssert.h"

#include "buf.h"
#include "quarn_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace Quarn
{
namespace Support
{
namespace quarn_abort_detail
{
    // The reason and the header start in 508 bytes on the stack.
    typedef Quarn::stack_buf<508 + QUARN_SCRATCH_HEADER> ReportBuffer;

    [[noreturn]] void quarn_abort_impl(
        const char* in_function,
        const char* in_file,
        int in_line,
        const char* in_format,
        va_list in_args)
    {
        ReportBuffer reason;
        ReportBuffer header;
        try
        {
            buf_vprintf(reason, in_format, in_args);
            buf_printf(
                header,
                "quarn_abort() called from %s%s at %s:%d for reason: %%s",
                in_function ? in_function : "<UNKNOWN>",
                in_function ? "()" : "",
                in_file ? in_file : "?",
                in_line);
        }
        catch (const std::bad_alloc&)
        {
            Quarn::quarn_trace_throwing(
                "`anonymous-namespace'::quarn_abort_impl", __FILE__, __LINE__, "std::bad_alloc()");
            throw;
        }

        // The reason is an argument of the header, never a format of its own,
        // so a '%' in it prints as written.
        const char* headerFormat = buf_cstr(header);
        const char* reasonText = buf_cstr(reason);
        Quarn::quarn_trace(
            1, "`anonymous-namespace'::quarn_abort_impl", __FILE__, __LINE__, headerFormat, reasonText);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::fprintf(stderr, headerFormat, reasonText);
#pragma GCC diagnostic pop
        std::fputc('\n', stderr);

        if (0 != Quarn::quarn_trace_level())
        {
            Quarn::quarn_tstack(1, "`anonymous-namespace'::quarn_abort_impl", __FILE__, __LINE__);
        }
        std::fputs("Current stack trace:\n", stderr);
        Quarn::quarn_fstack(stderr);
        std::fflush(nullptr);
        std::abort();
    }
}

    void quarn_abort(const char* in_function, const char* in_file, int in_line, const char* in_format, ...)
    {
        va_list args;
        va_start(args, in_format);
        quarn_abort_detail::quarn_abort_impl(in_function, in_file, in_line, in_format, args);
    }

namespace detail
{
    void TraceThrow(const char* in_function, const char* in_file, int in_line, const char* in_expression) noexcept
    {
        try
        {
            Quarn::quarn_trace_throwing(in_function, in_file, in_line, in_expression);
        }
        catch (...)
        {
            // The exception about to be thrown matters more than its trace line.
        }
    }
}
}
}
