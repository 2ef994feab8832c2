// Fixtures of the driver-support tests: a private folder per test with the
// driver-wide settings pointed at it, a driver whose log keeps every line,
// and a connection of the tests' own derived from the common connection base.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "../DSI/Core/DSITestObjects.h"
#include "../DSI/MessageTestSupport.h"
#include "Core/DSCommonConnection.h"
#include "Core/DSConnectionUtils.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Startup/DSIDriverSingleton.h"
#include "GeneralUtils/DSTextConversion.h"
#include "Product/DSProductFile.h"
#include "Product/DSProductHelper.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ConfigurationLocations.h"

namespace QuarnDriverSupportTest
{
    using namespace Quarn::DriverSupport;
    using Quarn::DSI::DSIConnSettingRequestMap;
    using Quarn::DSI::DSIConnSettingResponseMap;
    using Quarn::Support::quarn_wstring;
    using Quarn::Support::Variant;
    using QuarnDsiCoreTest::LineLogger;

    inline quarn_wstring W(const std::string& in_text)
    {
        return FromUtf8(in_text);
    }

    inline std::string N(const quarn_wstring& in_text)
    {
        return ToUtf8(in_text);
    }

    /// Settings of a connection string, "key=value" pairs.
    inline DSIConnSettingRequestMap Settings(std::initializer_list<std::pair<std::string, std::string>> in_pairs)
    {
        DSIConnSettingRequestMap settings;
        for (const auto& pair : in_pairs)
        {
            settings[W(pair.first)] = Variant(W(pair.second));
        }
        return settings;
    }

    /// The driver's connection as the tests see it: records what the base
    /// hands to it and sets a schema-name limit of its own while connecting.
    class TestConnection : public DSCommonConnection
    {
    public:
        explicit TestConnection(Quarn::DSI::IEnvironment* in_environment) : DSCommonConnection(in_environment) {}

        Quarn::DSI::IStatement* CreateStatement() override { return nullptr; }
        void Disconnect() override {}

        using DSCommonConnection::DoReset;

        DSIConnSettingRequestMap m_connectedWith;
        int m_connects = 0;
        int m_initializations = 0;
        quarn_uint16 m_driverSchemaNameLen = 48;

    protected:
        void HandleConnect(const DSIConnSettingRequestMap& in_settings) override
        {
            ++m_connects;
            m_connectedWith = in_settings;
            SetProperty(Quarn::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN,
                        Quarn::Support::AttributeData::MakeNewUInt16AttributeData(m_driverSchemaNameLen));
        }

        void HandleInitializeProperties() override
        {
            ++m_initializations;
            SetProperty(Quarn::DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN,
                        Quarn::Support::AttributeData::MakeNewUInt16AttributeData(m_driverSchemaNameLen));
        }

        void HandleUpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                            DSIConnSettingResponseMap& out_response) override
        {
            SetRequiredConnectionSetting(quarn_wstring(u"Host"), in_settings, out_response, false);
        }
    };

    /// A test folder, the driver-wide settings read from it, the configuration
    /// folders moved below it, and the product values of a record of the
    /// test's own (none: no product file).
    class DriverSupportTest : public QuarnDsiTest::SettingsFolderTest
    {
    protected:
        void SetUp() override
        {
            SettingsFolderTest::SetUp();
            QuarnDsiCoreTest::SetStartupEncodings();
            Quarn::Support::ConfigurationLocations::SetRootForTesting(m_dir + "/root");
            UseProductValues("");
        }

        void TearDown() override
        {
            DSProductHelper::SetProductFileForTesting(nullptr);
            DSConnectionUtils::ResetDriverWideSettingsForTesting();
            Quarn::Support::ConfigurationLocations::SetRootForTesting("");
            SettingsFolderTest::TearDown();
        }

        /// Writes the encrypted product file with these elements and answers product values from it.
        void UseProductValues(const std::string& in_elements)
        {
            const std::string path = m_dir + "/product.did";
            std::ofstream(path, std::ios::binary)
                << DSProductFile::Encrypt("<?xml version=\"1.0\"?>\n<product>\n" + in_elements + "</product>\n");
            m_product = Quarn::Support::MakeAutoPtr<DSProductFile>(W(path));
            DSProductHelper::SetProductFileForTesting(m_product.Get());
            DSConnectionUtils::ResetDriverWideSettingsForTesting();
        }

        Quarn::Support::AutoPtr<DSProductFile> m_product;
    };
}
