// The process-ending routine, the Support assertion and the throw trace.
//
// A broken internal invariant is a programming error: it ends the process with
// a report on standard error and in the low-level trace, never an exception.
// Every throw site writes "Throwing: %s" to the low-level trace first, so a
// trace shows where each exception started.
#pragma once

namespace Quarn
{
namespace Support
{
    /// Writes "quarn_abort() called from ..." with the formatted reason and the
    /// call stack to standard error and the trace, then aborts. in_function may
    /// be null.
    [[noreturn]] void quarn_abort(
        const char* in_function,
        const char* in_file,
        int in_line,
        const char* in_format,
        ...) __attribute__((format(printf, 4, 5)));

    namespace detail
    {
        /// The throw trace: "Throwing: %s" with the expression at level 1, then
        /// the stack, while the trace is (or may be) on. Never throws.
        void TraceThrow(
            const char* in_function,
            const char* in_file,
            int in_line,
            const char* in_expression) noexcept;
    }
}
}

/// Ends the process with "Assertion Failed: <condition>" when the condition is false.
#define QUARN_ASSERT(condition)                                                     \
    do                                                                              \
    {                                                                               \
        if (!(condition))                                                           \
        {                                                                           \
            ::Quarn::Support::quarn_abort(                                          \
                __func__, __FILE__, __LINE__, "Assertion Failed: %s", #condition);  \
        }                                                                           \
    } while (0)

/// Ends the process for an enumeration value a multi-way branch does not know.
#define QUARN_INVALID_ENUM(value)                                                   \
    ::Quarn::Support::quarn_abort(                                                  \
        __func__, __FILE__, __LINE__, "Invalid enum value %ld", static_cast<long>(static_cast<int>(value)))

/// Writes the throw trace for the expression as written, then throws it.
#define QUARN_THROW(expression)                                                     \
    do                                                                              \
    {                                                                               \
        ::Quarn::Support::detail::TraceThrow(__func__, __FILE__, __LINE__, #expression); \
        throw expression;                                                           \
    } while (0)

/// The throw trace alone, for sites that throw an object built beforehand.
#define QUARN_TRACE_THROW(text)                                                     \
    ::Quarn::Support::detail::TraceThrow(__func__, __FILE__, __LINE__, text)
