// The counted start-up of the shared singletons.
//
// The whole of the first start-up and of the last shut-down runs under the
// start-up lock, so a start-up that overlaps the final shut-down waits for a
// clean state.  A first start-up that fails releases what it had installed
// and lowers the count again before the error reaches the caller.
#include "DSI/Startup/SharedSingletonManager.h"

#include <atomic>

#include "DSI/Startup/DSIDriverSingleton.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/QuarnAssert.h"
#include "quarn_trace.h"

#include "DSI/Core/IDriver.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/PlatformHelpers.h"
#include "Support/PlatformAbstraction/QuarnSettingReader.h"
#include "Support/PlatformAbstraction/ThreadPool.h"
#include "Support/Security/QuarnSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Step/StepUtilities.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SupportSingletonFactory.h"

namespace Quarn
{
namespace DSI
{
namespace StartupDetail
{
    struct StartupState
    {
        Support::CriticalSection m_lock;
        quarn_uint32 m_initCount = 0;
        std::atomic<SharedSingletonManager::DriverFactory> m_factory{nullptr};
    };

    StartupState& Startup()
    {
        static StartupState* state = new StartupState();
        return *state;
    }

    template <typename T>
    void DeleteSingleton()
    {
        Support::SingletonWrapperT<T>::DeleteInstance();
    }

    /// Everything the first start-up may have made, released in the order of
    /// the shut-down; steps whose object does not exist do nothing, so a
    /// half-built start-up is released the same way.
    void ReleaseEverything(bool in_platformStarted)
    {
        using namespace Support;
        IDriver* driver = DSIDriverSingleton::GetInstance();
        if ((nullptr != driver) && !driver->IsShutDown())
        {
            driver->ShutDown();
        }
        DeleteSingleton<DMCharacteristics>();
        DeleteSingleton<SqlCDataTypeUtilities>();
        DeleteSingleton<SqlCTypeMetadataFactory>();
        DeleteSingleton<SqlConverterFactory>();
        DeleteSingleton<SqlDataFactory>();
        DeleteSingleton<SqlDataTypeUtilities>();
        DeleteSingleton<SqlTypeMetadataFactory>();
        DeleteSingleton<QuarnSecurity>();
        DeleteSingleton<SqlCDataPool>();
        DSIDriverSingleton::SetInstance(nullptr, nullptr);
        delete driver;
        QuarnSettingReader::Clear();
        if (SingletonWrapperT<ThreadPool>::HasInstance())
        {
            ThreadPool* pool = SingletonWrapperT<ThreadPool>::GetInstance();
            pool->Stop();
            if (pool->IsInactive())
            {
                DeleteSingleton<ThreadPool>();
            }
        }
        if (in_platformStarted)
        {
            Platform::UninitializePlatform();
        }
    }

    void BuildEverything(quarn_uint32 in_driverType, bool& out_platformStarted)
    {
        using namespace Support;
        Platform* platform = Platform::InitializePlatform(false, in_driverType);
        out_platformStarted = true;
        if (platform->IsDriverType(DriverType::SERVER))
        {
            QuarnSettingReader::SetConfigurationSource(quarn_wstring(u"quarnserver.ini"), quarn_wstring(u"Quarn"),
                                                       quarn_wstring(u"Server"));
        }
        else
        {
            QuarnSettingReader::SetConfigurationSource(quarn_wstring(u"quarn.ini"), quarn_wstring(u"Quarn"),
                                                       quarn_wstring(u"Driver"));
            StepUtilities::GetStepKey();
            SingletonWrapperT<DMCharacteristics>::SetInstance(new DMCharacteristics());
        }

        const SharedSingletonManager::DriverFactory factory = Startup().m_factory.load();
        void* moduleHandle = nullptr;
        IDriver* driver = (nullptr == factory) ? nullptr : factory(moduleHandle);
        if (nullptr == driver)
        {
            Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "dsiDriver");
        }
        // The driver is owned by the start-up from here on (released by ReleaseEverything).
        DSIDriverSingleton::SetInstance(driver, moduleHandle);

        Platform::SetLogToStdErr(QuarnSettingReader::GetTraceToStdErr());

        ThreadPool* pool = new ThreadPool();
        SingletonWrapperT<ThreadPool>::SetInstance(pool);
        pool->SetMaxThreadCount(driver->GetThreadPoolSize());
        pool->Start();

        SingletonWrapperT<QuarnSecurity>::SetInstance(new QuarnSecurity());

        Support::AutoPtr<SupportSingletonFactory> singletons(driver->CreateSupportFactory());
        // The encodings first: the factories made below read them.
        quarn_wstring::SetDatabaseWCharEncoding(static_cast<EncodingType>(driver->GetProperty(DSI_DRIVER_WIDE_STRING_DATA_ENCODING)->GetInt16Value()));
        quarn_wstring::SetDatabaseCharEncoding(static_cast<EncodingType>(driver->GetProperty(DSI_DRIVER_STRING_DATA_ENCODING)->GetInt16Value()));
        quarn_wstring::SetDriverManagerEncoding(QuarnSettingReader::GetDriverManagerEncoding());
        quarn_wstring::InitializeAppCharEncoding();

        SqlConverterFactory* converterFactory = singletons->CreateSqlConverterFactory();
        converterFactory->SetConversionSettings(driver);
        SingletonWrapperT<SqlConverterFactory>::SetInstance(converterFactory);
        SingletonWrapperT<SqlDataFactory>::SetInstance(singletons->CreateSqlDataFactory());
        SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(singletons->CreateSqlDataTypeUtilities());
        SqlTypeMetadataFactory* metadataFactory = singletons->CreateSqlTypeMetadataFactory();
        metadataFactory->SetConversionSettings(driver);
        SingletonWrapperT<SqlTypeMetadataFactory>::SetInstance(metadataFactory);
        SingletonWrapperT<SqlCDataTypeUtilities>::SetInstance(singletons->CreateSqlCDataTypeUtilities());
        SingletonWrapperT<SqlCTypeMetadataFactory>::SetInstance(singletons->CreateSqlCTypeMetadataFactory());
        if (!SingletonWrapperT<SqlCDataPool>::HasInstance())
        {
            SingletonWrapperT<SqlCDataPool>::SetInstance(new SqlCDataPool());
        }
    }
}

using namespace StartupDetail;

void SharedSingletonManager::SetDriverFactory(DriverFactory in_factory)
{
    Startup().m_factory.store(in_factory);
}

bool SharedSingletonManager::HasDriverFactory()
{
    return nullptr != Startup().m_factory.load();
}

quarn_uint32 SharedSingletonManager::GetInitCount()
{
    StartupState& state = Startup();
    Support::CriticalSectionLock lock(state.m_lock);
    return state.m_initCount;
}

void SharedSingletonManager::Initialize(quarn_uint32 in_driverType)
{
    StartupState& state = Startup();
    Support::CriticalSectionLock lock(state.m_lock);
    ++state.m_initCount;
    if (1 != state.m_initCount)
    {
        Support::Platform::GetPlatform()->AddDriverType(in_driverType);
        return;
    }
    bool platformStarted = false;
    try
    {
        BuildEverything(in_driverType, platformStarted);
    }
    catch (...)
    {
        ReleaseEverything(platformStarted);
        --state.m_initCount;
        throw;
    }
    if (nullptr != Support::Platform::GetPlatform())
    {
        LogVersionsAndLocation(DSIDriverSingleton::GetInstance());
    }
}

void SharedSingletonManager::Uninitialize()
{
    StartupState& state = Startup();
    Support::CriticalSectionLock lock(state.m_lock);
    if (0 == state.m_initCount)
    {
        Support::quarn_abort(__func__, __FILE__, __LINE__, "Assertion Failed: %s", "s_initCount");
    }
    --state.m_initCount;
    if (0 == state.m_initCount)
    {
        ReleaseEverything(true);
    }
}

void SharedSingletonManager::LogVersionsAndLocation(IDriver* in_driver)
{
    Support::ILogger* log = in_driver->GetDriverLog();
    const Support::LogLevel savedLevel = (nullptr == log) ? Support::LOG_OFF : log->GetLogLevel();
    if ((Support::LOG_OFF == savedLevel) && (0 == quarn_trace_level()))
    {
        return;
    }
    if (Support::LOG_OFF != savedLevel)
    {
        log->SetLogLevel(Support::LOG_INFO);
    }
    Support::ILogger* target = (Support::LOG_OFF == savedLevel) ? nullptr : log;
    const char* ns = "Quarn::DSI";
    const char* cls = "SharedSingletonManager";
    const char* fn = "LogVersionsAndLocation";
    try
    {
        QUARN_LOG_INFO(target, ns, cls, fn, "SDK Version: %02d.%02d.%02d.%02d", 10, 2, 12, 1000);
        quarn_string version;
        in_driver->GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue().GetAsAnsiString(version);
        QUARN_LOG_INFO(target, ns, cls, fn, "DSII Version: %s", version.c_str());
        try
        {
            quarn_string path;
            Support::GetModulePath().GetAsAnsiString(path);
            QUARN_LOG_INFO(target, ns, cls, fn, "Executing binary located at %s", path.c_str());
        }
        catch (...)
        {
            QUARN_LOG_CURRENT_EXCEPTION(target, ns, cls, fn);
        }
    }
    catch (...)
    {
        QUARN_LOG_CURRENT_EXCEPTION(target, ns, cls, fn);
        QUARN_LOG_ERROR(target, ns, cls, fn, "%s", "Wasn't able to log versions and/or location.");
    }
    if (Support::LOG_OFF != savedLevel)
    {
        log->SetLogLevel(savedLevel);
    }
}
}
}
