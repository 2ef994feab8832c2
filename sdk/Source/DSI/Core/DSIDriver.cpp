// The driver base: the forty driver properties and their defaults, the host
// application test, the driver log and its process-wide file prefix, and the
// defaults the driver interface itself supplies.
#include "DSI/DSIDriver.h"

#include "DSI/DSIException.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/QuarnAssert.h"
#include "Support/Security/QuarnSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

#if __has_include("DSI/DSIFileLogger.h")
#include "DSI/DSIFileLogger.h"
#define QUARN_HAVE_DSI_FILE_LOGGER 1
#endif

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

        Support::CriticalSection& LogPrefixLock()
        {
            static Support::CriticalSection s_lock;
            return s_lock;
        }

        quarn_wstring& LogPrefix()
        {
            static quarn_wstring s_prefix(u"");
            return s_prefix;
        }

        /// A setting as a number, or in_fallback when empty or not a number.
        quarn_uint32 ReadNumberSetting(const std::string& in_text, quarn_uint32 in_fallback, bool in_is16Bit)
        {
            if (in_text.empty())
            {
                return in_fallback;
            }
            try
            {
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
        if (!m_temporaryFolder.IsNull() && (0 != m_temporaryFolder.GetLength()))
        {
            // A folder that is not empty or already gone stays as it is.
            ::rmdir(m_temporaryFolder.GetAsAnsiString(Support::ENC_UTF8).c_str());
        }
    }

    bool IDriver::IsSwitchOn(quarn_int32 in_key)
    {
        return 1 == GetProperty(in_key)->GetUInt32Value();
    }

    bool IDriver::KeepNumStringLeadingZero() { return IsSwitchOn(17); }
    bool IDriver::TruncateNumStringZero() { return IsSwitchOn(27); }
    bool IDriver::PadLeadingIntervalField() { return IsSwitchOn(21); }
    bool IDriver::KeepTimestampStringFractionZero() { return IsSwitchOn(25); }
    bool IDriver::KeepTimeStringFractionZero() { return IsSwitchOn(26); }

    void IDriver::SetTemporaryFolder(const quarn_wstring& in_path)
    {
        m_temporaryFolder = in_path;
    }

    // ---- DSIDriver ----

    DSIDriver::DSIDriver() :
        m_msgSrc(new DSIMessageSource(true)), m_moduleHandle(nullptr), m_isShutDown(false)
    {
        SetDefaultProperties();
    }

    DSIDriver::~DSIDriver()
    {
        m_properties.clear();
        m_msgSrc.Reset();
        m_log.reset();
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
        const bool isListedHost = IsListedHostApplication(Support::Platform::GetApplicationPath());

        SetProperty(1, AttributeData::MakeNewUInt16AttributeData(0));
        SetProperty(29, AttributeData::MakeNewUInt32AttributeData(1));
        SetDefaultDriverVersion(10, 2, 12, 1000);
        SetProperty(3, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"")));
        SetProperty(4, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"03.80")));
        SetProperty(16, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"1995")));
        SetProperty(6, AttributeData::MakeNewUInt16AttributeData(0));
        SetProperty(7, AttributeData::MakeNewInt32AttributeData(65532));
        SetProperty(9, AttributeData::MakeNewInt32AttributeData(65532));
        SetProperty(8, AttributeData::MakeNewInt32AttributeData(65532));
        SetProperty(10, AttributeData::MakeNewInt32AttributeData(0));
        SetProperty(11, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(12, AttributeData::MakeNewInt16AttributeData(1));
        SetProperty(13, AttributeData::MakeNewUInt32AttributeData(2));
        SetProperty(17, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(27, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(21, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(25, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(26, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(22, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(30, AttributeData::MakeNewUInt32AttributeData(1));
        SetProperty(32, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(33, AttributeData::MakeNewUInt32AttributeData(0));
        for (quarn_int32 key : { 34, 38, 39 })
        {
            SetProperty(key, AttributeData::MakeNewUInt32AttributeData(1));
        }
        for (quarn_int32 key : { 35, 36, 37 })
        {
            SetProperty(key, AttributeData::MakeNewUInt32AttributeData(0));
        }

        Support::EncodingType appEncoding = Support::ENC_INVALID;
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
            quarn_wstring::InitializeAppCharEncoding();
            appEncoding = quarn_wstring::GetAppCharEncoding();
        }
        SetProperty(14, AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(appEncoding)));
        SetProperty(15, AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(Support::ENC_UTF16_LE)));
        SetProperty(20, AttributeData::MakeNewUInt32AttributeData(0));
        SetProperty(24, AttributeData::MakeNewWStringAttributeData(quarn_wstring()));
        SetProperty(28, AttributeData::MakeNewUInt32AttributeData(isListedHost ? 0 : 1));
        SetProperty(2, AttributeData::MakeNewUInt32AttributeData(isListedHost ? 0 : 2));

        // Only the text "1" turns swap encryption on; any other text that is
        // not "0" is most likely meant as on, so say that it is not.
        const std::string encryptSwapFile = Support::QuarnSettingReader::GetEncryptSwapFile();
        const bool isBadEncryptSetting = !encryptSwapFile.empty() && ("0" != encryptSwapFile) && ("1" != encryptSwapFile);
        if ("1" == encryptSwapFile)
        {
            SetProperty(33, AttributeData::MakeNewUInt32AttributeData(1));
        }
        SetProperty(40, AttributeData::MakeNewInt32AttributeData(4));

        quarn_uint32 strategy =
            ReadNumberSetting(Support::QuarnSettingReader::GetMemoryManagerStrategy(), 0, true);
        if ((strategy < 1) || (strategy > 3))
        {
            strategy = 2;
        }
        SetProperty(18, AttributeData::MakeNewUInt16AttributeData(static_cast<quarn_uint16>(strategy)));

        quarn_uint32 memoryLimit =
            ReadNumberSetting(Support::QuarnSettingReader::GetMemoryManagerMemoryLimit(), 1024, false);
        if (0 == memoryLimit)
        {
            memoryLimit = 1024;
        }
        SetProperty(19, AttributeData::MakeNewUIntNativeAttributeData(memoryLimit));

        quarn_uint32 threshold =
            ReadNumberSetting(Support::QuarnSettingReader::GetMemoryManagerThresholdPercent(), 80, true);
        if (threshold > 100)
        {
            threshold = 80;
        }
        SetProperty(23, AttributeData::MakeNewUInt16AttributeData(static_cast<quarn_uint16>(threshold)));

        SetProperty(31, AttributeData::MakeNewUIntNativeAttributeData(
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
        char text[16];
        const int length = std::snprintf(text, sizeof(text), "%02d.%02d.%04d", in_major, in_minor, in_build);
        QUARN_ASSERT(10 == length);
        SetProperty(5, AttributeData::MakeNewWStringAttributeData(quarn_wstring(text)));
    }

    void DSIDriver::SetProperty(quarn_int32 in_key, AttributeData* in_value)
    {
        QUARN_ASSERT(in_value);
        m_properties[in_key].reset(in_value);
    }

    AttributeData* DSIDriver::GetProperty(quarn_int32 in_key)
    {
        const auto it = m_properties.find(in_key);
        if (m_properties.end() == it)
        {
            QUARN_RAISE_DSI_ERROR(u"DSIDriverPropNotFound",
                                     { Support::NumberConverter::ConvertInt32ToWString(in_key) });
        }
        return it->second.get();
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

    Support::SupportSingletonFactory* DSIDriver::CreateSupportFactory()
    {
        return new Support::SupportSingletonFactory();
    }

    Support::AutoPtr<Support::ICredentialFactory> DSIDriver::CreateCredentialFactory()
    {
        return Support::SingletonWrapperT<Support::QuarnSecurity>::GetInstance()->CreateCredentialFactory(GetDriverLog());
    }

    quarn_wstring DSIDriver::GetLogPrefix()
    {
        Support::CriticalSectionLock lock(LogPrefixLock());
        quarn_wstring& prefix = LogPrefix();
        if (Support::QuarnSettingReader::GetUseLogPrefix() && (0 == prefix.GetLength()))
        {
            prefix = Support::Platform::GetCurrentUserName();
            prefix += quarn_wstring(u"_");
            prefix += Support::Platform::GetCurrentProcessIdString();
            prefix += quarn_wstring(u"_");
        }
        return prefix;
    }

    Support::ILogger* DSIDriver::CreateDriverLog(const quarn_wstring& in_logFileName)
    {
#ifdef QUARN_HAVE_DSI_FILE_LOGGER
        return new DSIFileLogger(in_logFileName);
#else
        return nullptr;
#endif
    }

    Support::ILogger* DSIDriver::GetDriverLog()
    {
        Support::CriticalSectionLock lock(m_logLock);
        if (!m_log)
        {
            quarn_wstring fileName = GetLogPrefix();
            fileName += quarn_wstring(u"driver.log");
            m_log.reset(CreateDriverLog(fileName));
            if (!m_pendingWarning.empty())
            {
                QUARN_LOG_WARNING(m_log.get(), s_driverNamespace, s_driverClassName, "GetDriverLog", "%s",
                                  m_pendingWarning.c_str());
                m_pendingWarning.clear();
            }
        }
        return m_log.get();
    }
}
}
