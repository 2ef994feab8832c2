// QuarnSettingReader: the one process-wide source of driver-wide settings.
//
// On the first question it loads every value of one source: an INI file
// section or, when that file cannot be opened, one settings key (the INI
// files of the machine-wide and per-user folders).  Values are kept as UTF-8
// text under one lock; typed getters answer the well-known keys, ReadSetting
// any key as raw text, and listeners hear of changes.  Setting the source
// does not reload: values stay until Clear.
#pragma once

#include <string>

#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/PlatformAbstraction/ISettingListener.h"
#include "Support/PlatformAbstraction/QuarnTypes.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn::Support {

// How the tables compare keys; every kind ignores letter case.
enum KeyComparatorKind
{
    KEY_COMPARATOR_ASCII = 0,         // bytes, A-Z read as a-z
    KEY_COMPARATOR_WIDE_LOCALE = 1,   // wide text, locale-aware
    KEY_COMPARATOR_WIDE_FOLD = 2      // wide text, locale-free fold (Turkic platforms)
};

class QuarnSettingReader
{
public:
    QuarnSettingReader() = delete;

    static constexpr const char* SETTING_DISABLE_OPTIMIZED_ENCODING_CONVERTER = "DisableOptimizedEncodingConverter";
    static constexpr const char* SETTING_DRIVERMANAGERENCODING = "DRIVERMANAGERENCODING";
    static constexpr const char* SETTING_ANSIENCODING = "ANSIENCODING";
    static constexpr const char* SETTING_ERRORMESSAGESPATH = "ERRORMESSAGESPATH";
    static constexpr const char* SETTING_DRIVERLOCALE = "DriverLocale";
    static constexpr const char* SETTING_LOGLEVEL = "LogLevel";
    static constexpr const char* SETTING_LOGNAMESPACE = "LogNamespace";
    static constexpr const char* SETTING_LOGPATH = "LogPath";
    static constexpr const char* SETTING_USELOGPREFIX = "UseLogPrefix";
    static constexpr const char* SETTING_LOGFILESIZE = "LogFileSize";
    static constexpr const char* SETTING_LOGFILECOUNT = "LogFileCount";
    static constexpr const char* SETTING_TRACETOSTDERR = "TRACETOSTDERR";
    static constexpr const char* SETTING_SWAPFILEPATH = "SWAPFILEPATH";
    static constexpr const char* SETTING_ENCRYPTSWAPFILE = "EncryptSwapFile";
    static constexpr const char* SETTING_MEMORYMANAGERSTRATEGY = "MemoryManagerStrategy";
    static constexpr const char* SETTING_MEMORYMANAGERMEMORYLIMIT = "MemoryManagerMemoryLimit";
    static constexpr const char* SETTING_MEMORYMANAGERTHRESHOLDPERCENT = "MemoryManagerThresholdPercent";
    static constexpr const char* SETTING_MEMORYMANAGERSWAPDISKLIMIT = "MemoryManagerSwapDiskLimit";
    static constexpr const char* SETTING_LOGTYPE = "LogType";
    static constexpr const char* SETTING_ENABLEODBCHANDLEVALIDATION = "EnableODBCHandleValidation";
    static constexpr const char* SETTING_CONFIGERRORMESSAGESPATH = "CONFIGERRORMESSAGESPATH";
    static constexpr const char* SETTING_SERVICENAME = "ServiceName";
    static constexpr const char* SETTING_ICUREGEXSTACKLIMIT = "ICURegexStackLimit";
    static constexpr const char* SETTING_ODBCINSTLIB = "ODBCInstLib";
    static constexpr const char* SETTING_ENABLEFIPS = "EnableFIPS";

    // The environment variable that overrides ANSIENCODING.
    static constexpr const char* APP_ANSI_ENCODING_VARIABLE = "QUARN_APP_ANSI_ENCODING";

    // Common names the application encoding takes, for the message that
    // refuses one it cannot use; every one of them resolves to an encoding
    // of byte-sized code units in which ASCII stays ASCII.
    static constexpr const char* APP_ANSI_ENCODING_EXAMPLES =
        "UTF-8, ISO-8859-1 (latin1), cp1252, ISO-8859-15, KOI8-R, SJIS, EUC-JP, EUC-KR, GBK, BIG5";

    // Comparator kind 0, nothing loaded, no source, no listeners but the
    // reader's own.
    static void Clear();

    // Re-sorts both tables; a std::runtime_error when two loaded keys would
    // become one.
    static void OverrideKeyComparator(KeyComparatorKind in_kind);

    // The value of any key (not empty); the empty text when not set.
    static std::string ReadSetting(const std::string& in_key);

    // A listener may be registered once per key; it is not owned.
    static void RegisterListener(ISettingListener* in_listener, const std::string& in_key);
    static void UnregisterListener(ISettingListener* in_listener, const std::string& in_key);

    static void SetConfigurationSource(const quarn_wstring& in_iniFileName, const quarn_wstring& in_registryKey,
                                       const quarn_wstring& in_sectionName);
    static void SetIniFileName(const quarn_wstring& in_iniFileName);
    static void SetRegistryKey(const quarn_wstring& in_registryKey);
    // Not null: a relative INI file name is looked up beside the library.
    static void SetModuleHandle(const void* in_moduleHandle);
    static const quarn_wstring& GetIniFileName();

    // The platform's switch of the optimized encoding converters; the platform
    // sets it when it starts and clears it when it stops.  Until then a change
    // of "DisableOptimizedEncodingConverter" reaches nobody.
    static void SetOptimizedConvertersHook(void (*in_hook)(bool in_useOptimizedConverters));

    // The platform's standard-error log, which receives the reader's notices
    // about the encodings; set and cleared with the platform.  Until then the
    // notices go to the low-level trace.
    static void SetStdErrLogHook(void (*in_hook)(const std::string& in_line));

    // The well-known keys.
    static EncodingType GetDriverManagerEncoding();
    static EncodingType GetAppCharEncoding();
    // The text GetAppCharEncoding resolves, and where it comes from: the
    // environment variable when that is set (even empty), else ANSIENCODING.
    static std::string GetAppCharEncodingName(std::string& out_source);
    static std::string GetErrorMessagesPath(const std::string& in_defaultDirectory);
    static std::string GetDriverLocale();
    static std::string GetLogLevel();
    static std::string GetLogNamespace();
    static std::string GetLogPath();
    static bool GetUseLogPrefix();
    static std::string GetLogFileSize();
    static std::string GetLogFileCount();
    static bool GetTraceToStdErr();
    static std::string GetSwapFilePath();
    static std::string GetEncryptSwapFile();
    static std::string GetMemoryManagerStrategy();
    static std::string GetMemoryManagerMemoryLimit();
    static std::string GetMemoryManagerThresholdPercent();
    static std::string GetMemoryManagerSwapDiskLimit();
    static std::string GetLogType();
    static bool GetEnableODBCHandleValidation();
};

} // namespace Quarn::Support
