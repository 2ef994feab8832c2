// SharedLibrary: a dynamic library (or the process executable itself) open
// for the life of the object, and the look-up of its exported symbols.
#pragma once

#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace Support
{
    class ILogger;

    class SharedLibrary
    {
    public:
        /// A null path opens the process executable. SupportException
        /// "LibLoadErr" (or "ProcessHandleError") when it cannot be opened.
        SharedLibrary(const quarn_wstring& in_sharedLibraryPath, ILogger* in_logger);
        ~SharedLibrary();
        SharedLibrary(const SharedLibrary&) = delete;
        SharedLibrary& operator=(const SharedLibrary&) = delete;

        /// The symbol's address; a missing one is null, or SupportException
        /// "LibFunctLoadErr" / "MainProcFunctLoadErr" with in_throwOnFailure.
        void* GetSymbol(const char* in_symbol, bool in_throwOnFailure);

        /// Opens the process executable, looks the symbol up and closes it
        /// again (the executable stays mapped, the address usable).
        static void* LoadSymbolFromLibrary(const char* in_symbol, bool in_throwOnFailure, ILogger* in_logger);

        /// The display form of a path in messages: "<NULL>", or the path in
        /// double quotes with every double quote doubled.
        static quarn_wstring Escape(const quarn_wstring& in_path);

    private:
        [[noreturn]] void ThrowLoadError(const std::string& in_errorText) const;

        ILogger* m_logger;
        quarn_wstring m_sharedLibraryPath;
        void* m_handle;
    };
}
}
