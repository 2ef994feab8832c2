// The driver object and the library's registration: the driver log and its
// event provider, the client library's log level and callback, the driver's
// name and version as driver properties, and the factory the start-up calls.
#include "Core/DSI/CODriver.h"

#include "Core/DSMessages.h"

#include "Core/DSI/COEnvironment.h"
#include "Core/DSI/CODriverUtilities.h"
#include "Core/Client/CassandraClient.h"
#include "Core/DSI/COError.h"
#include "Core/DSLogger.h"
#include "DSI/Core/IDriver.h"
#include "DSI/Startup/SharedSingletonManager.h"
#include "Product/DSProductHelper.h"
#include "Support/AttributeData.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ForkHold.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"

#include <cass.h>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace
    {
        constexpr const char* DRIVER_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* DRIVER_CLASS = "CODriver";

        // The event-log provider of the driver (used when LogType is "ETW").
        const Support::QuarnGuid& DriverEventProvider()
        {
            static const Support::QuarnGuid s_provider = {
                0x5a1c3e27, 0x9b4d, 0x4f61, {0x8e, 0x02, 0x7c, 0x3b, 0xa9, 0x14, 0xd6, 0x58}};
            return s_provider;
        }

        // The client library's process-wide locks go through a fork with the
        // driver's: the driver calls into it under its own locks, so its
        // rank is the last.
        __attribute__((constructor)) void AddClientForkHandlers()
        {
            Support::ForkHold::Add(Support::ForkHold::RANK_CLIENT, &cass_fork_prepare, &cass_fork_parent,
                                   &cass_fork_child);
            // Its look-ups of host names first of all: a fork waits for one
            // under way holding no lock of the driver's.
            Support::ForkHold::Add(Support::ForkHold::RANK_LOOKUPS, &cass_fork_prepare_lookups,
                                   &cass_fork_release_lookups, &cass_fork_release_lookups);
        }
    }

    CODriver::CODriver() : DSI::DSIDriver()
    {
        using DriverSupport::DSProductHelper;
        quarn_wstring logName = DSProductHelper::GetDriverName();
        logName += quarn_wstring(u"_driver.log");
        m_driverLog.Reset(DriverSupport::CreateDSLogger(logName));
        QUARN_LOG_FUNCTION_ENTRANCE(m_driverLog.Get(), DRIVER_NS, DRIVER_CLASS, "CODriver");

        const Support::LogLevel level =
            m_driverLog ? m_driverLog->GetLogLevel() : Support::LOG_OFF;
        cass_log_set_level(static_cast<CassLogLevel>(ToClientLogLevel(level)));
        cass_log_set_callback(&CassandraClient::CassandraLoggingCallback, m_driverLog.Get());

        GetDSIMessageSource()->RegisterMessages("ZizedovirIROZMessages", CO_MESSAGE_COMPONENT);
        // The driver-support component's too: its errors and warnings (a
        // password that does not decrypt, a log that cannot be written) can
        // come before anything of it asks for them.
        GetDSIMessageSource()->RegisterMessages(DriverSupport::DS_MESSAGES_FILE, DriverSupport::DS_ERROR);
        const quarn_wstring vendor = DSProductHelper::GetVendorName();
        if (0 != vendor.GetLength())
        {
            GetDSIMessageSource()->SetVendorName(vendor);
        }

        SetProperty(Quarn::DSI::DSI_DRIVER_DRIVER_NAME, Support::AttributeData::MakeNewWStringAttributeData(DSProductHelper::GetDriverName()));
        quarn_wstring version = DSProductHelper::GetVersionNumber();
        if (0 == version.GetLength())
        {
            version = quarn_wstring(CO_DEFAULT_DRIVER_VERSION);
        }
        SetProperty(Quarn::DSI::DSI_DRIVER_DRIVER_VER, Support::AttributeData::MakeNewWStringAttributeData(version));
        SetProperty(Quarn::DSI::DSI_DRIVER_STRING_DATA_ENCODING,
                    Support::AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(Support::ENC_UTF8)));
        SetProperty(Quarn::DSI::DSI_DRIVER_WIDE_STRING_DATA_ENCODING,
                    Support::AttributeData::MakeNewInt16AttributeData(static_cast<quarn_int16>(Support::ENC_UTF8)));
    }

    CODriver::~CODriver()
    {
        // The library may still log from its own threads: it must stop
        // before the log it writes to goes.
        cass_log_set_level(CASS_LOG_DISABLED);
        cass_log_set_callback(nullptr, nullptr);
        // The driver stops when the last environment is freed: the library's
        // threads end with it, so that a program whose own threads all end
        // (main's through pthread_exit) ends too.  The next environment's
        // first connect starts them again.
        cass_runtime_release();
        m_driverLog.Reset();
    }

    int CODriver::ToClientLogLevel(Support::LogLevel in_level)
    {
        const int level = static_cast<int>(in_level);
        return ((level >= static_cast<int>(CASS_LOG_CRITICAL)) && (level <= static_cast<int>(CASS_LOG_TRACE)))
                   ? level
                   : static_cast<int>(CASS_LOG_DISABLED);
    }

    DSI::IEnvironment* CODriver::CreateEnvironment()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_driverLog.Get(), DRIVER_NS, DRIVER_CLASS, "CreateEnvironment");
        return new COEnvironment(this);
    }

    Support::ILogger* CODriver::GetDriverLog()
    {
        return m_driverLog ? m_driverLog.Get() : DSI::DSIDriver::GetDriverLog();
    }

    DSI::IDriver* CreateDriverInstance(void*& out_moduleHandle)
    {
        using DriverSupport::DSProductHelper;
        out_moduleHandle = DSProductHelper::GetModuleHandle();
        DriverSupport::SetETWProvider(&DriverEventProvider());
        SetDriverProductInfo();
        return new CODriver();
    }

    void SetDriverProductInfo()
    {
        DriverSupport::DSProductHelper::SetProductInfo(quarn_wstring(u"ZizedovirIROZ.did"),
                                                       quarn_wstring(CO_DRIVER_DISPLAY_NAME),
                                                       quarn_wstring(CO_DEFAULT_DRIVER_VERSION), nullptr,
                                                       quarn_wstring(u"Quarn"));
    }

    void RegisterDriverFactory()
    {
        DSI::SharedSingletonManager::SetDriverFactory(&CreateDriverInstance);
    }
}
}
