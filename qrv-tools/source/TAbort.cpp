// TAbort: the tools library's assertion report and process end.
#include "TAbort.h"

#include "buf.h"
#include "quarn_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Quarn
{
    TAbort::TAbort(const char* in_function, const char* in_file, int in_line, const char* in_macroText) :
        m_function(in_function),
        m_file(in_file),
        m_line(in_line),
        m_macroText(in_macroText),
        m_printed(false)
    {
        std::fprintf(
            stderr,
            "TABORT called at %s:%d in %s: ",
            m_file ? m_file : "?",
            m_line,
            m_function ? m_function : "?");
    }

    void TAbort::Printf(const char* in_format, ...)
    {
        try
        {
            Quarn::stack_buf<> message;
            va_list args;
            va_start(args, in_format);
            try
            {
                buf_vprintf(message, in_format, args);
            }
            catch (...)
            {
                va_end(args);
                throw;
            }
            va_end(args);

            std::fputs("\n\n", stderr);
            const char* text = buf_cstr(message);
            Quarn::quarn_trace(1, m_function, m_file, m_line, "%s", text);
            std::fprintf(stderr, "%s\n", text);
            m_printed = true;
        }
        catch (...)
        {
            // Left to the destructor, which reports the failure and still ends the process.
        }
    }

    TAbort::~TAbort()
    {
        if (!m_printed)
        {
            Printf("Exception occurred while attempting to print/trace [%s]", m_macroText ? m_macroText : "");
        }
        Quarn::quarn_tstack(1, m_function, m_file, m_line);
        std::fputs("Current stack trace:\n", stderr);
        Quarn::quarn_fstack(stderr);
        std::fflush(nullptr);
        std::abort();
    }
}
