// The tools library's assertion: TABORT reports on standard error and in the
// low-level trace, then ends the process from the destructor of a TAbort, so
// the process ends even when printing the report fails.
#pragma once

#include <cstdlib>

namespace Quarn
{
    class TAbort
    {
    public:
        /// Writes "TABORT called at <file>:<line> in <function>: " to standard error.
        TAbort(const char* in_function, const char* in_file, int in_line, const char* in_macroText);

        /// Writes the message to the trace and to standard error. Never throws:
        /// a failure leaves the printed flag clear for the destructor.
        void Printf(const char* in_format, ...) __attribute__((format(printf, 2, 3)));

        /// Writes the stack to the trace and standard error and aborts.
        ~TAbort();

        TAbort(const TAbort&) = delete;
        TAbort& operator=(const TAbort&) = delete;

    private:
        const char* m_function;
        const char* m_file;
        int m_line;
        const char* m_macroText;
        bool m_printed;
    };
}

/// Ends the process with the formatted message, e.g. TABORT("Assertion failed: %s", "n > 0").
#define TABORT(...)                                                                 \
    do                                                                              \
    {                                                                               \
        {                                                                           \
            ::Quarn::TAbort quarn_tabort_(__func__, __FILE__, __LINE__, #__VA_ARGS__); \
            quarn_tabort_.Printf(__VA_ARGS__);                                      \
        }                                                                           \
        ::abort();                                                                  \
    } while (0)

/// The tools library's assertion form: "Assertion failed: <condition>".
#define TASSERT(condition)                                                          \
    do                                                                              \
    {                                                                               \
        if (!(condition))                                                           \
        {                                                                           \
            TABORT("Assertion failed: %s", #condition);                             \
        }                                                                           \
    } while (0)
