// SharedLibrary: dlopen, dlsym and dlclose with the Support layer's errors.
//
// The process executable is opened as the main program; its symbols are
// looked up in the global scope, where a host built to export them (for
// example with -rdynamic) offers them.
#include "Support/PlatformAbstraction/SharedLibrary.h"

#include "Support/Exceptions/SupportError.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/QuarnAssert.h"

#include "quarn_trace.h"

#include <dlfcn.h>

namespace Quarn
{
namespace Support
{
namespace shared_library_detail
{
    // dlerror's text, or a fallback when it has none.
    std::string TakeDlError(const char* in_fallback)
    {
        const char* error = ::dlerror();
        return error ? std::string(error) : std::string(in_fallback);
    }

    std::string ToUtf8(const quarn_wstring& in_text)
    {
        quarn_string text;
        return in_text.GetAsAnsiString(text);
    }
}

    namespace sld = shared_library_detail;

    SharedLibrary::SharedLibrary(const quarn_wstring& in_sharedLibraryPath, ILogger* in_logger)
        : m_logger(in_logger), m_sharedLibraryPath(in_sharedLibraryPath), m_handle(nullptr)
    {
        ::dlerror();
        if (m_sharedLibraryPath.IsNull())
        {
            m_handle = ::dlopen(nullptr, RTLD_NOW);
        }
        else
        {
            const std::string path = sld::ToUtf8(m_sharedLibraryPath);
            m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        }
        if (nullptr == m_handle)
        {
            ThrowLoadError(sld::TakeDlError("cannot open the shared object"));
        }
        if (ShouldLog(m_logger, LOG_DEBUG))
        {
            const std::string escaped = sld::ToUtf8(Escape(m_sharedLibraryPath));
            QUARN_LOG_DEBUG(m_logger, "Quarn::Support", "SharedLibrary", "SharedLibrary", "%s has been loaded",
                            escaped.c_str());
        }
    }

    SharedLibrary::~SharedLibrary()
    {
        if (m_handle)
        {
            ::dlclose(m_handle);
        }
    }

    void* SharedLibrary::GetSymbol(const char* in_symbol, bool in_throwOnFailure)
    {
        ::dlerror();
        void* address = m_sharedLibraryPath.IsNull() ? ::dlsym(RTLD_DEFAULT, in_symbol) : ::dlsym(m_handle, in_symbol);
        if (address || !in_throwOnFailure)
        {
            return address;
        }
        const std::string dlText = sld::TakeDlError("undefined symbol");
        const quarn_wstring errorText(dlText.c_str(), QUARN_NTS, ENC_UTF8);
        const quarn_wstring symbol(in_symbol, QUARN_NTS, ENC_UTF8);
        if (m_sharedLibraryPath.IsNull())
        {
            QUARN_THROW(SupportException(SupportError(QU_ERR_LOAD_FCT_MAIN_PROC),
                                         std::vector<quarn_wstring>{symbol, errorText}));
        }
        QUARN_THROW(SupportException(SupportError(QU_ERR_LIB_FCT_LOAD),
                                     std::vector<quarn_wstring>{Escape(m_sharedLibraryPath), symbol, errorText}));
    }

    void SharedLibrary::ThrowLoadError(const std::string& in_errorText) const
    {
        const quarn_wstring errorText(in_errorText.c_str(), QUARN_NTS, ENC_UTF8);
        if (m_sharedLibraryPath.IsNull())
        {
            QUARN_THROW(SupportException(SupportError(QU_ERR_PROCESS_HANDLE),
                                         std::vector<quarn_wstring>{quarn_wstring(u"dlopen"), errorText}));
        }
        QUARN_THROW(SupportException(SupportError(QU_ERR_LIB_LOAD),
                                     std::vector<quarn_wstring>{Escape(m_sharedLibraryPath), errorText}));
    }

    void* SharedLibrary::LoadSymbolFromLibrary(const char* in_symbol, bool in_throwOnFailure, ILogger* in_logger)
    {
        SharedLibrary executable(quarn_wstring(), in_logger);
        return executable.GetSymbol(in_symbol, in_throwOnFailure);
    }

    quarn_wstring SharedLibrary::Escape(const quarn_wstring& in_path)
    {
        if (in_path.IsNull())
        {
            QUARN_TRACE(3, "<NULL>");
            return quarn_wstring(u"<NULL>");
        }
        quarn_wstring escaped(in_path);
        escaped.Replace(quarn_wstring(u"\""), quarn_wstring(u"\"\""));
        escaped = quarn_wstring(u"\"") + escaped + quarn_wstring(u"\"");
        if (0 != quarn_trace_level())
        {
            QUARN_TRACE(3, "%s", sld::ToUtf8(in_path).c_str());
            QUARN_TRACE(3, "%s", sld::ToUtf8(escaped).c_str());
        }
        return escaped;
    }
}
}
