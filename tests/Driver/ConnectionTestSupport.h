// Shared by the tests of the driver's own objects: one driver and
// environment for the test binary, connections whose log keeps its lines,
// and settings maps written as key/value pairs.
#pragma once

#include "DriverTestSupport.h"

#include "Core/DSI/COConnection.h"
#include "Core/DSI/CODriver.h"
#include "DSI/Core/IEnvironment.h"
#include "Support/AttributeData.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Product/DSProductFile.h"
#include "Product/DSProductHelper.h"
#include "Support/ConnectionSettingParser.h"

#include <fstream>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace DriverTest
{
    using Quarn::DSI::IEnvironment;

    // The driver as the library's start-up makes it, and one environment.
    struct DriverObjects
    {
        DriverObjects()
        {
            void* module = nullptr;
            m_driver.Reset(CreateDriverInstance(module));
            // As the library's start-up does with a new driver.
            quarn_wstring::SetDatabaseWCharEncoding(static_cast<EncodingType>(m_driver->GetProperty(15)->GetInt16Value()));
            quarn_wstring::SetDatabaseCharEncoding(static_cast<EncodingType>(m_driver->GetProperty(14)->GetInt16Value()));
            quarn_wstring::InitializeAppCharEncoding();
            // The process-wide services the ODBC layer starts before any handle.
            if (nullptr == Quarn::Support::Platform::GetPlatform())
            {
                Quarn::Support::Platform::InitializePlatform(false, Quarn::Support::DriverType::DRIVER);
            }
            m_environment.Reset(m_driver->CreateEnvironment());
            // As the ODBC layer does when an application allocates an
            // environment: an ODBC 3 client.
            m_environment->SetProperty(Quarn::DSI::DSI_ENV_ODBC_VERSION,
                                       Quarn::Support::AttributeData::MakeNewInt32AttributeData(3));
            m_environment->SetProperty(Quarn::DSI::DSI_ENV_CLIENT_KIND,
                                       Quarn::Support::AttributeData::MakeNewInt32AttributeData(0));
        }

        Quarn::Support::AutoPtr<Quarn::DSI::IDriver> m_driver;
        Quarn::Support::AutoPtr<IEnvironment> m_environment;
    };

    // Kept until the process ends and never destroyed: tests that go through
    // the ODBC layer release the process-wide services when their last
    // environment is freed, which forgets every setting listener, so this
    // driver's message source could not unregister itself at exit.
    inline DriverObjects& Driver()
    {
        InstallFactories();
        static DriverObjects* const s_objects = new DriverObjects();
        return *s_objects;
    }

    // The line logger of a LoggedConnection, a base made before the
    // connection and destroyed after it: the connection's client still logs
    // through it while the connection is torn down.
    struct LineLoggerHolder
    {
        LineLogger m_lines;
    };

    // A connection whose log is a line logger.
    class LoggedConnection : private LineLoggerHolder, public COConnection
    {
    public:
        LoggedConnection() : COConnection(Driver().m_environment.Get()) {}
        ILogger* GetLog() override { return &m_lines; }

        using COConnection::HandleUpdateConnectionSettings;
        using LineLoggerHolder::m_lines;
    };

    // Reads the settings into a fresh connection; the connection is handed back for checks.
    inline Quarn::Support::AutoPtr<LoggedConnection> ReadInto(const DSIConnSettingRequestMap& in_settings)
    {
        auto connection = Quarn::Support::MakeAutoPtr<LoggedConnection>();
        quarn_wstring keyspace;
        connection->ReadSettings(in_settings, keyspace);
        return connection;
    }

    inline DSIConnSettingRequestMap Settings(
        std::initializer_list<std::pair<const char16_t*, const char16_t*>> in_pairs)
    {
        DSIConnSettingRequestMap settings;
        for (const auto& pair : in_pairs)
        {
            settings[quarn_wstring(pair.first)] = Variant(quarn_wstring(pair.second));
        }
        return settings;
    }

    // Product values from a product file of these elements, until destroyed.
    class ProductValues
    {
    public:
        explicit ProductValues(const std::string& in_elements)
        {
            m_path = "/tmp/co-product-" + std::to_string(::getpid()) + ".did";
            std::ofstream(m_path, std::ios::binary) << Quarn::DriverSupport::DSProductFile::Encrypt(
                "<?xml version=\"1.0\"?>\n<product>\n" + in_elements + "</product>\n");
            m_file = Quarn::Support::MakeAutoPtr<Quarn::DriverSupport::DSProductFile>(
                quarn_wstring(m_path.data(), static_cast<quarn_int32>(m_path.size()), ENC_UTF8));
            Quarn::DriverSupport::DSProductHelper::SetProductFileForTesting(m_file.Get());
        }

        ~ProductValues()
        {
            // Back to the process's file, with the driver's defaults again.
            Quarn::DriverSupport::DSProductHelper::SetProductFileForTesting(nullptr);
            SetDriverProductInfo();
            ::unlink(m_path.c_str());
        }

    private:
        std::string m_path;
        Quarn::Support::AutoPtr<Quarn::DriverSupport::DSProductFile> m_file;
    };

    inline bool AnyLineContains(const std::vector<std::string>& in_lines, const std::string& in_text)
    {
        for (const std::string& line : in_lines)
        {
            if (std::string::npos != line.find(in_text))
            {
                return true;
            }
        }
        return false;
    }
}
