// The driver base: its property defaults and the settings that change them,
// the host application test, the driver log and its name.
#include <gtest/gtest.h>

#include <thread>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/DSIDriverInfo.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Core/ODBCSemantics.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "MessageTestSupport.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/Security/QuarnSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "DSITestObjects.h"

namespace QuarnDsiCoreTest
{
    class DSIDriverTest : public QuarnDsiTest::SettingsFolderTest
    {
    };

    TEST_F(DSIDriverTest, DefaultsAndMissingKeys)
    {
        TestDriver driver;
        EXPECT_EQ(quarn_wstring(u"10.02.1000"), driver.GetProperty(5)->GetWStringValue());
        EXPECT_EQ(quarn_wstring(u"03.80"), driver.GetProperty(4)->GetWStringValue());
        EXPECT_TRUE(driver.GetProperty(24)->GetWStringValue().IsNull());
        EXPECT_EQ(65532, driver.GetProperty(DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE)->GetInt32Value());
        EXPECT_EQ(1, driver.GetProperty(DSI_DRIVER_WIDE_STRING_DATA_ENCODING)->GetInt16Value());
        EXPECT_EQ(0u, driver.GetProperty(33)->GetUInt32Value());
        EXPECT_EQ(2, driver.GetProperty(18)->GetUInt16Value());
        EXPECT_EQ(1024u, driver.GetProperty(19)->GetUIntNativeValue());
        // No text is rewritten into native SQL before it is prepared, and each one is logged.
        EXPECT_EQ(0, driver.GetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL)->GetInt32Value());
        EXPECT_EQ(DSI_QUERY_LOG_EACH_TEXT, driver.GetProperty(DSI_DRIVER_QUERY_LOG_LEVEL)->GetInt32Value());
        for (quarn_int32 key = DSI_DRIVER_FIRST_PROPERTY; key <= DSI_DRIVER_LAST_PROPERTY; ++key)
        {
            EXPECT_NO_THROW(driver.GetProperty(key)) << key;
        }
        for (quarn_int32 key : { 0, 41 })
        {
            try
            {
                driver.GetProperty(key);
                FAIL();
            }
            catch (const DSIException& e)
            {
                EXPECT_EQ(quarn_wstring(u"DSIDriverPropNotFound"), e.GetMessageKeyOrText());
                EXPECT_EQ(N(e.GetParameterTexts().at(0)), std::to_string(key));
            }
        }
        EXPECT_TRUE(driver.TruncateNumStringZero());
        EXPECT_FALSE(driver.KeepNumStringLeadingZero());
        driver.SetProperty(27, AttributeData::MakeNewUInt32AttributeData(0));
        EXPECT_FALSE(driver.TruncateNumStringZero());
    }

    TEST_F(DSIDriverTest, MemoryManagerSettings)
    {
        struct Case
        {
            const char* m_lines;
            quarn_uint16 m_strategy;
            quarn_unsigned_native m_limit;
            quarn_uint16 m_threshold;
        };
        const Case cases[] = {
            { "MemoryManagerStrategy=7\nMemoryManagerMemoryLimit=0\nMemoryManagerThresholdPercent=101\n", 2, 1024, 80 },
            { "MemoryManagerStrategy=3\nMemoryManagerMemoryLimit=64\nMemoryManagerThresholdPercent=100\n", 3, 64, 100 },
            { "MemoryManagerStrategy=abc\nMemoryManagerMemoryLimit=x\n", 2, 1024, 80 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.m_lines);
            UseSettings(c.m_lines);
            TestDriver driver;
            EXPECT_EQ(c.m_strategy, driver.GetProperty(18)->GetUInt16Value());
            EXPECT_EQ(c.m_limit, driver.GetProperty(19)->GetUIntNativeValue());
            EXPECT_EQ(c.m_threshold, driver.GetProperty(23)->GetUInt16Value());
        }
    }

    TEST_F(DSIDriverTest, EncryptSwapFileIsOnOnlyForOneAndWarnsOtherwise)
    {
        struct Case
        {
            const char* m_value;
            quarn_uint32 m_expected;
            bool m_warns;
        };
        for (const Case& c : { Case{ "1", 1, false }, Case{ "0", 0, false }, Case{ "true", 0, true },
                               Case{ "yes", 0, true }, Case{ "01", 0, true } })
        {
            SCOPED_TRACE(c.m_value);
            UseSettings(std::string("EncryptSwapFile=") + c.m_value + "\n");
            TestDriver driver;
            EXPECT_EQ(c.m_expected, driver.GetProperty(DSI_DRIVER_ENCRYPT_SWAP_FILES)->GetUInt32Value());
            driver.GetDriverLog();
            EXPECT_EQ(c.m_warns ? 1u : 0u, driver.m_lineLogger->Lines("WARNING").size());
        }
    }

    TEST_F(DSIDriverTest, HostApplications)
    {
        EXPECT_TRUE(DSIDriver::IsListedHostApplication(quarn_wstring(u"C:\\Program Files\\qv.exe")));
        EXPECT_TRUE(DSIDriver::IsListedHostApplication(quarn_wstring(u"/opt/x/MSQRY32.EXE")));
        EXPECT_FALSE(DSIDriver::IsListedHostApplication(quarn_wstring(u"C:\\QV.EXE.bak")));
        EXPECT_FALSE(DSIDriver::IsListedHostApplication(quarn_wstring(u"QV.EXE")));
        // On this platform executables have no such names.
        TestDriver driver;
        EXPECT_EQ(1u, driver.GetProperty(28)->GetUInt32Value());
        EXPECT_EQ(2u, driver.GetProperty(2)->GetUInt32Value());
    }

    TEST_F(DSIDriverTest, OneDriverLogNamedDriverLog)
    {
        TestDriver driver;
        ILogger* first = nullptr;
        ILogger* second = nullptr;
        std::thread a([&] { first = driver.GetDriverLog(); });
        std::thread b([&] { second = driver.GetDriverLog(); });
        a.join();
        b.join();
        EXPECT_EQ(first, second);
        ASSERT_EQ(1u, driver.m_logNames.size());
        EXPECT_EQ(quarn_wstring(u"driver.log"), driver.m_logNames[0]);
    }

    TEST_F(DSIDriverTest, CredentialFactoriesComeFromTheSecurityObject)
    {
        TestDriver driver;
        SingletonWrapperT<QuarnSecurity>::SetInstance(new QuarnSecurity());
        AutoPtr<ICredentialFactory> factory = driver.CreateCredentialFactory();
        EXPECT_FALSE(factory.IsNull());
        SingletonWrapperT<QuarnSecurity>::DeleteInstance();
    }

    TEST_F(DSIDriverTest, VersionTextMustHaveTenCharacters)
    {
        TestDriver driver;
        driver.SetDefaultDriverVersion(3, 1, 0, 7);
        EXPECT_EQ(quarn_wstring(u"03.01.0007"), driver.GetProperty(5)->GetWStringValue());
        EXPECT_DEATH(driver.SetDefaultDriverVersion(100, 1, 0, 7), "10 == length");
    }

    // The default semantics: the answers of a data source that adjusts
    // nothing, the current catalog of the statement's connection, and a
    // row-limit notification that must not be reached.
    TEST_F(DSIDriverTest, TheDefaultODBCSemantics)
    {
        TestDriver driver;
        SetStartupEncodings();
        TestEnvironment environment(&driver);
        TestConnection connection(&environment);
        TestStatement statement(&connection);
        connection.SetProperty(DSI_CONN_CURRENT_CATALOG, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"ks")));
        AutoPtr<ODBCSemantics> semantics = driver.CreateODBCSemantics();
        ASSERT_FALSE(semantics.IsNull());
        EXPECT_EQ(quarn_wstring(u"ks"), semantics->GetCurrentCatalog(1, &statement));
        EXPECT_EQ(0u, semantics->GetRowLimit(&statement));
        EXPECT_TRUE(semantics->IsScrollingRejected(&connection));
        EXPECT_TRUE(semantics->AcceptsAutoIPD(&connection));
        EXPECT_FALSE(semantics->CanDisableAutoCommitWithoutTransactions());
        EXPECT_FALSE(semantics->SkipsEmptyUid());
        EXPECT_FALSE(semantics->SkipsEmptyPwd());
        EXPECT_EQ(0, semantics->GetSettingKeyCaseFolding());
        EXPECT_FALSE(semantics->UseInternalParamStatusArray(nullptr, nullptr, nullptr, 3));
        for (const auto& [context, computes] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}})
        {
            EXPECT_EQ(computes, semantics->ShouldComputeFullLength(context, nullptr)) << context;
        }
        EXPECT_DEATH(semantics->OnRowLimitReached(&statement), "Should never be called, unless GetRowLimit is overriden.");

        struct LimitOnly : public ODBCSemantics
        {
            quarn_uint64 GetRowLimit(IStatement*) override { return 10; }
        } limitOnly;
        EXPECT_DEATH(limitOnly.OnRowLimitReached(&statement), "OnRowLimitReached must be overriden if GetRowLimit is.");
    }

    TEST_F(DSIDriverTest, TheDefaultDriverInformation)
    {
        TestDriver driver;
        AutoPtr<DSIDriverInfo> info = driver.CreateDriverInfo();
        ASSERT_FALSE(info.IsNull());
        EXPECT_FALSE(info->GetDriverId().IsValid());
        EXPECT_EQ(0u, info->GetDriverId().Data1);
        EXPECT_EQ(quarn_wstring(u"10.02.1000"), info->GetDriverVersion());
        driver.SetDefaultDriverVersion(3, 1, 0, 7);
        EXPECT_EQ(quarn_wstring(u"03.01.0007"), info->GetDriverVersion());
        EXPECT_EQ(0, info->GetVendorName().GetLength());
        EXPECT_EQ(0, info->GetProductDescription().GetLength());
        EXPECT_EQ(7u, info->GetTypeCode(DSITypeIdentifier{3, 7}));
        EXPECT_TRUE(info->SupportsStandardTypes());
        EXPECT_EQ(nullptr, info->GetExtension());
        SqlTypeMetadataFactory types(ENC_UTF8, ENC_UTF16_LE);
        Quarn::Support::AutoPtr<SqlTypeMetadata> date(types.CreateNewSqlTypeMetadata(91, false));
        EXPECT_EQ(6u, info->GetTypeDescriptor(date.Get()).GetTypeSize());
        // A version that is no text is an error of the attribute layer.
        driver.SetProperty(DSI_DRIVER_DRIVER_VER, AttributeData::MakeNewUInt32AttributeData(1));
        EXPECT_THROW(info->GetDriverVersion(), ErrorException);
    }
}
