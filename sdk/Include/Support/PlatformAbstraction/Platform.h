// Platform: the process-wide object that owns the shared encoding machinery
// (the ODBC string converter, the pooled wide-string converter, the
// stream-converter factory) and answers questions about the process.
//
// Started and stopped by count from the shared start-up and teardown: the
// first start builds it (and starts the socket layer), further starts only
// count, the last stop tears it down.
#pragma once

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <string>

namespace Quarn
{
namespace Support
{
    class IODBCStringConverter;
    class IWideStringConverter;
    class ODBCStringConverter;
    class StreamConverterFactory;
    class WideStringConverter;

    /// Bits of the platform's driver types.
    struct DriverType
    {
        static constexpr quarn_uint32 SERVER = 1;
        /// The ODBC driver and its DSN configuration.
        static constexpr quarn_uint32 DRIVER = 2;
    };

    class Platform
    {
    public:
        /// The started platform object, or null.
        static Platform* GetPlatform();

        /// Counted start; the first builds the object. in_logToStdErr true also
        /// sets the standard-error flag (false never clears it on a later start).
        static Platform* InitializePlatform(bool in_logToStdErr, quarn_uint32 in_driverType);
        /// Counted stop; the last tears the object down. A stop without a start
        /// ends the process.
        static void UninitializePlatform();

        void AddDriverType(quarn_uint32 in_driverType);
        /// True when every bit of in_driverType is set.
        bool IsDriverType(quarn_uint32 in_driverType) const;

        IWideStringConverter* GetWStringConverter();
        StreamConverterFactory* GetStreamConverterFactory();
        /// Built on first demand (under the platform mutex), with the
        /// driver-manager encoding of that moment: the start-up sets the
        /// encodings before anything asks for it.
        IODBCStringConverter* GetODBCStringConverter();

        /// The full name of the ICU default locale at start-up (e.g. en_US).
        const quarn_wstring& GetDefaultLocaleName() const { return m_defaultLocaleName; }

        /// Path of the process executable.
        static quarn_wstring GetApplicationPath();
        /// Name of the effective user; empty (not null) when the system does not tell.
        static quarn_wstring GetCurrentUserName();
        /// The name of a user id; empty (not null) when it has none.
        static quarn_wstring GetUserName(quarn_uint32 in_userId);
        static quarn_wstring GetCurrentProcessIdString();
        /// Language code of the ICU default locale now (e.g. "tr").
        static quarn_wstring GetDefaultLanguage();

        /// Traces the message at level 1 and, with the standard-error flag set,
        /// writes it to standard error with a newline.
        static void LogToStdErr(const std::string& in_message);
        /// Returns the previous value of the standard-error flag.
        static bool SetLogToStdErr(bool in_logToStdErr);

        /// The start count (for checks of the counting).
        static quarn_uint32 GetInitCount();

        /// The locks of the shared converters, held through a fork.
        static void LockConvertersForFork();
        static void UnlockConvertersAfterFork();

        ~Platform();
        Platform(const Platform&) = delete;
        Platform& operator=(const Platform&) = delete;

    private:
        explicit Platform(quarn_uint32 in_driverType);

        AutoPtr<ODBCStringConverter> m_odbcStringConverter;
        AutoPtr<WideStringConverter> m_wstringConverter;
        AutoPtr<StreamConverterFactory> m_streamConverterFactory;
        quarn_wstring m_defaultLocaleName;
        quarn_uint32 m_driverTypes;
    };

    /// The detected ODBC driver manager, logged by the ODBC layer as
    /// "Detected Driver Manager: %s, %s".
    struct DMCharacteristics
    {
        DMCharacteristics() : m_dmName("unixODBC"), m_dmVersion("Unknown") {}

        std::string m_dmName;
        std::string m_dmVersion;
    };
}
}
