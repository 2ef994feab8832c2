// The driver base: the forty driver properties and their defaults, the host
// application test, the driver log and its process-wide file prefix, and the
// defaults the driver interface itself supplies.
#include "DSI/Core/DSIDriver.h"

#include "DSI/Core/DSIDriverInfo.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/ODBCSemantics.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/SwapFile.h"
#include "Support/QuarnAssert.h"
#include "Support/Security/QuarnSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#include "DSI/Logging/DSIFileLogger.h"
#include "Support/PlatformAbstraction/ForkHold.h"

#include <cstdio>
#include <unistd.h>

namespace Quarn
{
namespace DSI
{
    using Support::AttributeData;

    namespace DSIDriverDetail
    {
        const char* const s_driverNamespace = "Quarn::DSI";
        const char* const s_driverClassName = "DSIDriver";

        /// Held only to read or set the prefix, and through a fork: a
        /// child's first connection log reads it.
        Support::CriticalSection& LogPrefixLock()
        {
            // A function-local static is built on first use. The fork handler registration runs at
            // load time and may reach the lock before ordinary globals of other source files
            // exist.
            static Support::CriticalSection s_lock;
            return s_lock;
        }

        __attribute__((constructor)) void AddLogPrefixForkHandlers()
        {
            Support::ForkHold::AddLock<&LogPrefixLock>(Support::ForkHold::RANK_LEAVES);
        }

        // Returns a reference to the shared string without locking, so callers must hold
        // LogPrefixLock for as long as they use it. Empty text means that no prefix has been made
        // yet.
        quarn_wstring& LogPrefix()
        {
            static quarn_wstring s_prefix(u"");
            return s_prefix;
        }

        /// A setting as a number, or in_fallback when empty or not a number.
        quarn_uint32 ReadNumberSetting(const std::string& in_text, quarn_uint32 in_fallback, bool in_is16Bit)
        {
            // Empty text is handled before the conversion, so an unset option gives the fallback
            // without an exception being raised and caught.
            if (in_text.empty())
            {
                return in_fallback;
            }
            try
            {
                // The width is chosen by the property the number goes into, so a text the 16-bit
                // converter refuses yields the fallback and is not cut down to fit. Range rules
                // narrower than the type are left to the callers.
                return in_is16Bit ? Support::NumberConverter::ConvertStringToUInt16(in_text, true)
                                  : Support::NumberConverter::ConvertStringToUInt32(in_text, true);
            }
            catch (const Support::ErrorException&)
            {
                return in_fallback;
            }
        }
    }

    using namespace DSIDriverDetail;

    // ---- IDriver ----

    IDriver::~IDriver()
    {
        // Does nothing unless SetTemporaryFolder was given a non-empty path. The private swap
        // folder has to go first, because rmdir removes only an empty directory. The result of
        // rmdir is ignored.
        if (!m_temporaryFolder.IsNull() && (0 != m_temporaryFolder.GetLength()))
        {
            // The swap files made in it keep their private folder inside
            // it; a folder that is not empty or already gone stays as it is.
            Support::SwapFile::RemovePrivateSwapDirectory(m_temporaryFolder);
            ::rmdir(m_temporaryFolder.GetAsAnsiString(Support::ENC_UTF8).c_str());
        }
    }

    // As with the connection, only the value 1 means on. These are the driver's own switches, read
    // from the DSI_DRIVER keys, and are separate from the DSI_CONN ones.
    bool IDriver::IsSwitchOn(quarn_int32 in_key)
    {
        return 1 == GetProperty(in_key)->GetUInt32Value();
    }

    bool IDriver::KeepNumStringLeadingZero() { return IsSwitchOn(DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO); }
    bool IDriver::TruncateNumStringZero() { return IsSwitchOn(DSI_DRIVER_TRUNCATE_NUMSTRING_ZERO); }
    bool IDriver::PadLeadingIntervalField() { return IsSwitchOn(DSI_DRIVER_PAD_LEADING_INTERVAL_FIELD); }
    bool IDriver::KeepTimestampStringFractionZero() { return IsSwitchOn(DSI_DRIVER_KEEP_TIMESTAMPSTRING_FRACTION_ZERO); }
    bool IDriver::KeepTimeStringFractionZero() { return IsSwitchOn(DSI_DRIVER_KEEP_TIMESTRING_FRACTION_ZERO); }

    Support::AutoPtr<ODBCSemantics> IDriver::CreateODBCSemantics()
    {
        return Support::AutoPtr<ODBCSemantics>(new ODBCSemantics());
    }

    Support::AutoPtr<DSIDriverInfo> IDriver::CreateDriverInfo()
    {
        return Support::AutoPtr<DSIDriverInfo>(new DSIDriverInfo(this));
    }

    // Naming a folder here also hands over its removal: the destructor tries to delete it once it
    // is empty. Pass a folder made for this driver, not one shared with others.
    void IDriver::SetTemporaryFolder(const quarn_wstring& in_path)
    {
        m_temporaryFolder = in_path;
    }

    // ---- DSIDriver ----

    DSIDriver::DSIDriver() :
        m_msgSrc(new DSIMessageSource(true)), m_moduleHandle(nullptr), m_isShutDown(false)
    {
        // Fills the properties before any caller can ask for one. It reads settings and may leave
        // a warning text behind, but it does not create the log.
        SetDefaultProperties();
    }

    DSIDriver::~DSIDriver()
    {
        m_properties.clear();
        m_msgSrc.Reset();
        // The lock-free pointer is cleared before the log it refers to is freed. GetDriverLog must
        // not be running in another thread by now, since a pointer already returned would dangle.
        m_madeLog.store(nullptr);
        m_log.Reset();
    }

    bool DSIDriver::IsListedHostApplication(const quarn_wstring& in_applicationPath)
    {
        static const char16_t* const s_hostNames[] = { u"QV.EXE",         u"QLIKSENSE.EXE", u"QLIKSENSEBROWSER.EXE",
                                                       u"MSQRY32.EXE",    u"MSQUERY32.EXE", u"QVCONNECT32.EXE" };
        const quarn_int32 pathLength = in_applicationPath.GetLength();
        for (const char16_t* name : s_hostNames)
        {
            const quarn_wstring hostName(name);
            const quarn_int32 nameLength = hostName.GetLength();
            // Compares the tail of the path with each name. The path must be longer than the name:
            // for "C:\QV.EXE" with 9 characters and a name of 6, the text from position 3 is
            // compared. A path equal to the bare name does not match, and the test also keeps the
            // start position from going negative.
            if ((pathLength > nameLength) &&
                in_applicationPath.Substr(pathLength - nameLength).IsEqual(hostName, false))
            {
                return true;
            }
        }
        return false;
    }

    void DSIDriver::SetDefaultProperties()
    {
        // Worked out once, then used near the end to set both asynchronous properties to 0 for a
        // listed application, while others get 1 and 2.
        const bool isListedHost = IsListedHostApplication(Support::Platform::GetApplicationPath());

        SetProperty(DSI_DRIVER_ACTIVE_ENVIRONMENTS, AttributeData::MakeNewUInt16AttributeData(0));
        SetProperty(DSI_DRIVER_STATEMENT_CALLS_WITHOUT_CONNECTION_LOCK, AttributeData::MakeNewUInt32AttributeData(1));
        // Gives the text "10.02.1000". The third number, 12, does not appear in it.
        SetDefaultDriverVersion(10, 2, 12, 1000);
        SetProperty(DSI_DRIVER_DRIVER_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
        SetProperty(DSI_DRIVER_DRIVER_ODBC_VER, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"03.80")));
        SetProperty(DSI_DRIVER_XOPEN_CLI_YEAR, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"1995")));
        SetProperty(DSI_DRIVER_FILE_USAGE, AttributeData::MakeNewUInt16AttributeData(0));
        SetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH, AttributeData::MakeNewInt32AttributeData(65532));
        SetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE, AttributeData::MakeNewInt32AttributeData(65532));
        SetProperty(DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE, AttributeData::MakeNewInt32AttributeData(65532));
        SetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL, AttributeData::MakeNewInt32AttributeData(0));
        SetProperty(DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(DSI_DRIVER_ODBC_LAYER_OPTION, AttributeData::MakeNewInt16AttributeData(1));
        SetProperty(DSI_DRIVER_STANDARD_CLI_CONFORMANCE, AttributeData::MakeNewUInt32AttributeData(2));
        SetProperty(DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(DSI_DRIVER_TRUNCATE_NUMSTRING_ZERO, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(DSI_DRIVER_PAD_LEADING_INTERVAL_FIELD, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(DSI_DRIVER_KEEP_TIMESTAMPSTRING_FRACTION_ZERO, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(DSI_DRIVER_KEEP_TIMESTRING_FRACTION_ZERO, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(DSI_DRIVER_FILTER_CATALOG_ROWS, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(DSI_DRIVER_DESCRIBE_OPTION, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(DSI_DRIVER_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION, AttributeData::MakeNewUInt32AttributeData(0));
        // The starting value is off. It is replaced by 1 further down if the setting says so,
        // which relies on SetProperty overwriting an existing key.
        SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILES, AttributeData::MakeNewUInt32AttributeData(0));
        for (quarn_int32 key : { DSI_DRIVER_ASK_FOR_MISSING_SETTINGS, DSI_DRIVER_OPTION_38, DSI_DRIVER_OPTION_39 })
        {
            SetProperty(key, AttributeData::MakeNewUInt32AttributeData(1));
        }
        for (quarn_int32 key : { DSI_DRIVER_TRANSACTION_ATTRIBUTE_OPTION, DSI_DRIVER_EXECUTE_OPTION,
                                  DSI_DRIVER_CONNECTION_ATTRIBUTE_OPTION })
        {
            SetProperty(key, AttributeData::MakeNewUInt32AttributeData(0));
        }

        Support::EncodingType appEncoding = Support::ENC_INVALID;
        // A setting that cannot be turned into an encoding is treated like one that is not set, so
        // a bad value does not stop the driver from being created.
        try
        {
            appEncoding = Support::QuarnSettingReader::GetAppCharEncoding();
        }
        catch (const Support::ErrorException&)
        {
            appEncoding = Support::ENC_INVALID;
        }
        if (Support::ENC_INVALID == appEncoding)
        {
            // The fallback is the process-wide encoding, which has to be initialised before it is
            // read on the next line.
            quarn_wstring::InitializeAppCharEncoding();
            appEncoding = quarn_wstring::GetAppCharEncoding();
        }
        SetProperty(DSI_DRIVER_STRING_DATA_ENCODING, AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(appEncoding)));
        SetProperty(DSI_DRIVER_WIDE_STRING_DATA_ENCODING, AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(Support::ENC_UTF16_LE)));
        SetProperty(DSI_DRIVER_CONNECTION_ALLOCATION_OPTION, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(DSI_DRIVER_RESERVED_TEXT, AttributeData::MakeNewWStringAttributeData(quarn_wstring()));
        SetProperty(DSI_DRIVER_ASYNC_DBC_FUNCTIONS, AttributeData::MakeNewUInt32AttributeData(isListedHost ? 0 : 1));
        SetProperty(DSI_DRIVER_ASYNC_MODE, AttributeData::MakeNewUInt32AttributeData(isListedHost ? 0 : 2));

        // Only the text "1" turns swap encryption on; any other text that is
        // not "0" is most likely meant as on, so say that it is not.
        const std::string encryptSwapFile = Support::QuarnSettingReader::GetEncryptSwapFile();
        const bool isBadEncryptSetting = !encryptSwapFile.empty() && ("0" != encryptSwapFile) && ("1" != encryptSwapFile);
        if ("1" == encryptSwapFile)
        {
            SetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILES, AttributeData::MakeNewUInt32AttributeData(1));
        }
        SetProperty(DSI_DRIVER_QUERY_LOG_LEVEL, AttributeData::MakeNewInt32AttributeData(DSI_QUERY_LOG_EACH_TEXT));

        // The fallback of 0 lies outside the accepted range on purpose of the check below, so
        // empty, unreadable and out-of-range texts all end as 2. "3" stays 3, while "0" and "7"
        // become 2.
        quarn_uint32 strategy =
            ReadNumberSetting(Support::QuarnSettingReader::GetMemoryManagerStrategy(), 0, true);
        if ((strategy < 1) || (strategy > 3))
        {
            strategy = 2;
        }
        SetProperty(DSI_DRIVER_MEMORY_MANAGER_STRATEGY, AttributeData::MakeNewUInt16AttributeData(static_cast<quarn_uint16>(strategy)));

        quarn_uint32 memoryLimit =
            ReadNumberSetting(Support::QuarnSettingReader::GetMemoryManagerMemoryLimit(), 1024, false);
        // The reader already turns empty or unreadable text into 1024; this catches an explicit
        // "0", which would otherwise be stored as a limit of zero.
        if (0 == memoryLimit)
        {
            memoryLimit = 1024;
        }
        SetProperty(DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT, AttributeData::MakeNewUIntNativeAttributeData(memoryLimit));

        quarn_uint32 threshold =
            ReadNumberSetting(Support::QuarnSettingReader::GetMemoryManagerThresholdPercent(), 80, true);
        // Only the upper end is checked, as the number is unsigned. "100" and "0" are kept, while
        // "150" becomes 80.
        if (threshold > 100)
        {
            threshold = 80;
        }
        SetProperty(DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT, AttributeData::MakeNewUInt16AttributeData(static_cast<quarn_uint16>(threshold)));

        // Takes the number as it is, without a range check. Empty or unreadable text gives 0, the
        // same value as an explicit "0".
        SetProperty(DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT, AttributeData::MakeNewUIntNativeAttributeData(
                            ReadNumberSetting(Support::QuarnSettingReader::GetMemoryManagerSwapDiskLimit(), 0, false)));

        if (isBadEncryptSetting)
        {
            // Told when the driver log exists, so that making a driver does
            // not make its log file.
            m_pendingWarning = "EncryptSwapFile is \"" + encryptSwapFile +
                               "\": only \"1\" turns swap file encryption on; it stays off.";
        }
    }

    void DSIDriver::SetDefaultDriverVersion(quarn_int32 in_major, quarn_int32 in_minor, quarn_int32,
                                            quarn_int32 in_build)
    {
        // The expected text is two digits, a dot, two digits, a dot and four digits, which is 10
        // characters plus the terminator. snprintf cannot write past the buffer, and the assertion
        // catches numbers too wide for the format: a major version of 100 would give 11.
        char text[16];
        const int length = std::snprintf(text, sizeof(text), "%02d.%02d.%04d", in_major, in_minor, in_build);
        QUARN_ASSERT(10 == length);
        SetProperty(DSI_DRIVER_DRIVER_VER, AttributeData::MakeNewWStringAttributeData(quarn_wstring(text)));
    }

    // Takes ownership of in_value and frees the value it replaces at once. A pointer got earlier
    // from GetProperty for the same key is then no longer valid. No lock is taken here, so set
    // properties before other threads read them.
    void DSIDriver::SetProperty(quarn_int32 in_key, AttributeData* in_value)
    {
        QUARN_ASSERT(in_value);
        m_properties[in_key].Reset(in_value);
    }

    // The driver keeps ownership of the returned value, so a caller that needs its own must clone
    // it, as the connection does for its copied defaults. An unknown key raises an error; it does
    // not return null.
    AttributeData* DSIDriver::GetProperty(quarn_int32 in_key)
    {
        const auto it = m_properties.find(in_key);
        if (m_properties.end() == it)
        {
            QUARN_RAISE_DSI_ERROR(u"DSIDriverPropNotFound",
                                     { Support::NumberConverter::ConvertInt32ToWString(in_key) });
        }
        return it->second.Get();
    }

    Support::SharedPtr<IMessageSource> DSIDriver::GetMessageSource()
    {
        return Support::SharedPtr<IMessageSource>(m_msgSrc.Get());
    }

    void DSIDriver::SetModuleHandle(void* in_moduleHandle)
    {
        m_moduleHandle = in_moduleHandle;
        m_driverDirectory = Support::GetModuleDirectory();
    }

    // The caller owns the new factory. The connection constructor, for one, wraps it in an AutoPtr
    // and frees it when its own set-up is done.
    Support::SupportSingletonFactory* DSIDriver::CreateSupportFactory()
    {
        return new Support::SupportSingletonFactory();
    }

    Support::AutoPtr<Support::ICredentialFactory> DSIDriver::CreateCredentialFactory()
    {
        // Asking for the driver log creates it if this is the first use, so this call can bring
        // the log file into being.
        return Support::SingletonWrapperT<Support::QuarnSecurity>::GetInstance()->CreateCredentialFactory(GetDriverLog());
    }

    quarn_wstring DSIDriver::GetLogPrefix()
    {
        // The settings and the platform are read outside the lock, which
        // they rank below (ForkHold).
        const bool usePrefix = Support::QuarnSettingReader::GetUseLogPrefix();
        {
            Support::CriticalSectionLock lock(LogPrefixLock());
            quarn_wstring& prefix = LogPrefix();
            // Returns early when the prefix is switched off or already made. The return value is a
            // copy taken while the lock is held, so the caller needs no lock to use it.
            if (!usePrefix || (0 != prefix.GetLength()))
            {
                return prefix;
            }
        }
        // Builds the user name and process id, each followed by an underscore. User "svc" in
        // process 4321 gives "svc_4321_", and the driver log is then named "svc_4321_driver.log".
        quarn_wstring made = Support::Platform::GetCurrentUserName();
        made += quarn_wstring(u"_");
        made += Support::Platform::GetCurrentProcessIdString();
        made += quarn_wstring(u"_");
        Support::CriticalSectionLock lock(LogPrefixLock());
        quarn_wstring& prefix = LogPrefix();
        // Tested again because another thread may have stored a prefix while this one was building
        // its own. The first one stored wins, so the logs of the process share one prefix.
        if (0 == prefix.GetLength())
        {
            prefix = made;
        }
        return prefix;
    }

    // Returns a new logger that the caller owns; GetDriverLog keeps it in m_log for the life of
    // the driver.
    Support::ILogger* DSIDriver::CreateDriverLog(const quarn_wstring& in_logFileName)
    {
        return new DSIFileLogger(in_logFileName);
    }

    Support::ILogger* DSIDriver::GetDriverLog()
    {
        // Read without the lock once made: the lock is held only while the
        // log is made, so that neither a call nor a forked child's first
        // line waits for another thread's line.
        if (Support::ILogger* made = m_madeLog.load(std::memory_order_acquire))
        {
            return made;
        }
        Support::CriticalSectionLock lock(m_logLock);
        // Checked again under the lock, since two threads can both find no log above and only the
        // first may create it. The prefix lock is taken inside this one by GetLogPrefix, so code
        // holding the prefix lock must not ask for the driver log.
        if (!m_log)
        {
            quarn_wstring fileName = GetLogPrefix();
            fileName += quarn_wstring(u"driver.log");
            m_log.Reset(CreateDriverLog(fileName));
            if (!m_pendingWarning.empty())
            {
                // Writes to m_log directly, because m_madeLog is still empty and going through
                // GetDriverLog would enter this method again. The text holds a user's setting, so
                // it is passed as an argument to "%s" and a percent sign in it is not read as a
                // format.
                QUARN_LOG_WARNING(m_log.Get(), s_driverNamespace, s_driverClassName, "GetDriverLog", "%s",
                                  m_pendingWarning.c_str());
                m_pendingWarning.clear();
            }
            // Published last, after the pending warning is written. The release store pairs with
            // the acquire load at the top, so a thread that sees the pointer also sees a fully
            // built logger.
            m_madeLog.store(m_log.Get(), std::memory_order_release);
        }
        return m_log.Get();
    }
}
}
