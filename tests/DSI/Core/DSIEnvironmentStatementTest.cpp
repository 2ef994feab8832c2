// The environment and statement bases: defaults, the fixed output-NTS key,
// missing keys, custom properties, value limits and the attribute map.
#include <gtest/gtest.h>

#include "DSI/Core/DSIException.h"
#include "DSITestObjects.h"
#include "Support/AutoPtr.h"

namespace QuarnDsiCoreTest
{
    class DSIEnvironmentStatementTest : public ::testing::Test
    {
    protected:
        DSIEnvironmentStatementTest() :
            m_environment((SetStartupEncodings(), &m_driver), std::nullopt), m_connection(&m_environment),
            m_statement(&m_connection, true)
        {
        }

        static AttributeData* Native(quarn_unsigned_native in_value)
        {
            return AttributeData::MakeNewUIntNativeAttributeData(in_value);
        }

        bool Supported(quarn_int32 in_key, quarn_unsigned_native in_value)
        {
            Quarn::Support::AutoPtr<AttributeData> value(Native(in_value));
            return m_statement.IsValueSupported(in_key, value.Get());
        }

        /// The substitute's value, or -1 for none.
        long long Limit(quarn_int32 in_key, quarn_unsigned_native in_value)
        {
            Quarn::Support::AutoPtr<AttributeData> value(Native(in_value));
            Quarn::Support::AutoPtr<AttributeData> limit(m_statement.GetLimits(in_key, value.Get()));
            return limit ? static_cast<long long>(limit->GetUIntNativeValue()) : -1;
        }

        template <typename F>
        static void ExpectError(F in_call, const char16_t* in_key, const char16_t* in_parameter, DiagState in_state)
        {
            try
            {
                in_call();
                ADD_FAILURE() << "no error";
            }
            catch (const ErrorException& e)
            {
                EXPECT_EQ(quarn_wstring(in_key), e.GetMessageKeyOrText());
                EXPECT_EQ(in_state, e.GetDiagState());
                EXPECT_EQ(DSI_ERROR, e.GetComponentId());
                if (in_parameter)
                {
                    ASSERT_EQ(1u, e.GetParameterTexts().size());
                    EXPECT_EQ(quarn_wstring(in_parameter), e.GetParameterTexts()[0]);
                }
            }
        }

        TestDriver m_driver;
        TestEnvironment m_environment;
        TestConnection m_connection;
        TestStatement m_statement;
    };

    TEST_F(DSIEnvironmentStatementTest, EnvironmentDefaultsAndMissingKeys)
    {
        EXPECT_EQ(1u, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
        EXPECT_EQ(0u, m_environment.GetProperty(DSI_ENV_MAX_DRIVER_CONNECTIONS)->GetUInt16Value());
        EXPECT_EQ(3, m_environment.GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());
        EXPECT_EQ(quarn_wstring(u""), m_environment.GetProperty(DSI_ENV_APPLICATION_KEY)->GetWStringValue());
        EXPECT_EQ(quarn_wstring(u""), m_environment.GetProperty(DSI_ENV_PRIVATE_DRIVER_LOCATION)->GetWStringValue());
        ExpectError([this] { m_environment.GetProperty(DSI_ENV_CLIENT_KIND); }, u"DSIEnvPropNotFound", u"4", DIAG_GENERAL_ERROR);
        ExpectError([this] { m_environment.GetProperty(7); }, u"DSIEnvPropNotFound", u"7", DIAG_GENERAL_ERROR);

        m_environment.SetProperty(DSI_ENV_CLIENT_KIND, AttributeData::MakeNewInt32AttributeData(0));
        EXPECT_EQ(0, m_environment.GetProperty(DSI_ENV_CLIENT_KIND)->GetInt32Value());
        m_environment.SetProperty(DSI_ENV_ODBC_VERSION, AttributeData::MakeNewInt32AttributeData(2));
        EXPECT_EQ(2, m_environment.GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());

        EXPECT_EQ(&m_driver, m_environment.GetParentDriver());
        EXPECT_EQ(m_driver.GetMessageSource().Get(), m_environment.GetMessageSource().Get());
    }

    TEST_F(DSIEnvironmentStatementTest, OutputStringsStayNullTerminated)
    {
        m_environment.SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewInt32AttributeData(5));
        EXPECT_EQ(1u, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
        ExpectError([this] { m_environment.SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewInt32AttributeData(0)); },
                    u"EnvAttrOutputNtsNotSupported", nullptr, DIAG_OPTL_FEAT_NOT_IMPLD);
        ExpectError([this] { m_environment.SetProperty(DSI_ENV_OUTPUT_NTS, AttributeData::MakeNewUInt32AttributeData(0)); },
                    u"EnvAttrOutputNtsNotSupported", nullptr, DIAG_OPTL_FEAT_NOT_IMPLD);
        EXPECT_EQ(1u, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
    }

    TEST_F(DSIEnvironmentStatementTest, StatementDefaults)
    {
        const struct
        {
            quarn_int32 m_key;
            quarn_unsigned_native m_value;
        } defaults[] = {{1, 0}, {2, 0}, {3, 0}, {5, 1}, {6, 1}, {100, 0xFFFFFFFFu}, {101, 0}, {102, 0},
                        {103, 0}, {104, 0}, {105, 0}, {106, 0}, {107, 0}, {108, 0}};
        for (const auto& d : defaults)
        {
            EXPECT_EQ(ATTR_UINT_NATIVE, m_statement.GetProperty(d.m_key)->GetAttributeType()) << d.m_key;
            EXPECT_EQ(d.m_value, m_statement.GetProperty(d.m_key)->GetUIntNativeValue()) << d.m_key;
            EXPECT_STRNE("", DSIStmtProperties::GetPropertyName(d.m_key));
        }
        EXPECT_EQ(ATTR_UINT16, m_statement.GetProperty(DSI_STMT_ADVANCED_CURSOR_TYPES)->GetAttributeType());
        EXPECT_STREQ("DSI_STMT_NOSCAN", DSIStmtProperties::GetPropertyName(DSI_STMT_NOSCAN));
        ExpectError([this] { m_statement.GetProperty(DSI_STMT_ALL); }, u"DSIStmtPropNotFound", u"0", DIAG_GENERAL_ERROR);

        TestStatement empty(&m_connection, false);
        ExpectError([&empty] { empty.GetProperty(DSI_STMT_MAX_ROWS); }, u"DSIStmtPropNotFound", u"2", DIAG_GENERAL_ERROR);
        empty.SetProperty(DSI_STMT_MAX_ROWS, Native(9));
        EXPECT_EQ(9u, empty.GetProperty(DSI_STMT_MAX_ROWS)->GetUIntNativeValue());

        DSIStmtPropertyMap copies;
        copies[77].Reset(Native(1));
        m_statement.GetProperties(copies);
        EXPECT_EQ(0u, copies.count(77));
        EXPECT_EQ(15u, copies.size());
        EXPECT_NE(m_statement.GetProperty(DSI_STMT_ROWSET_SIZE), copies[DSI_STMT_ROWSET_SIZE].Get());
        EXPECT_EQ(*m_statement.GetProperty(DSI_STMT_ROWSET_SIZE), *copies[DSI_STMT_ROWSET_SIZE]);
        EXPECT_EQ(&m_connection, m_statement.GetParentConnection());
    }

    TEST_F(DSIEnvironmentStatementTest, CustomPropertiesAreMissing)
    {
        EXPECT_FALSE(m_statement.IsCustomProperty(5));
        ExpectError([this] { m_statement.GetCustomProperty(5); }, u"CustomPropNotFound", u"5", DIAG_INVALID_ATTR_OPT_IDENT);
        ExpectError([this] { m_statement.GetCustomPropertyType(6); }, u"CustomPropNotFound", u"6", DIAG_INVALID_ATTR_OPT_IDENT);
        ExpectError([this] { m_statement.SetCustomProperty(7, Native(1)); }, u"CustomPropNotFound", u"7", DIAG_GENERAL_ERROR);
    }

    TEST_F(DSIEnvironmentStatementTest, ValueLimits)
    {
        EXPECT_FALSE(Supported(DSI_STMT_RETRIEVE_DATA, 2));
        EXPECT_TRUE(Supported(DSI_STMT_RETRIEVE_DATA, 1));
        EXPECT_TRUE(Supported(DSI_STMT_NOSCAN, 0));
        EXPECT_FALSE(Supported(DSI_STMT_NOSCAN, 7));
        ExpectError([this] { Supported(DSI_STMT_ADVANCED_CURSOR_TYPES, 0); }, u"DSIStmtPropLimitNotFound", u"4",
                    DIAG_GENERAL_ERROR);
        for (const quarn_int32 key : {1, 2, 3, 6})
        {
            EXPECT_TRUE(Supported(key, 0)) << key;
            EXPECT_TRUE(Supported(key, 4000000000u)) << key;
            EXPECT_EQ(-1, Limit(key, 123456)) << key;
        }
        EXPECT_EQ(-1, Limit(DSI_STMT_RETRIEVE_DATA, 5));

        m_statement.SetProperty(DSI_STMT_MAX_ROWS_MAX_LIMIT, Native(1000));
        EXPECT_TRUE(Supported(DSI_STMT_MAX_ROWS, 1000));
        EXPECT_FALSE(Supported(DSI_STMT_MAX_ROWS, 1001));
        EXPECT_EQ(1000, Limit(DSI_STMT_MAX_ROWS, 1001));

        m_statement.SetProperty(DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT, Native(50));
        m_statement.SetProperty(DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT, Native(50));
        EXPECT_TRUE(Supported(DSI_STMT_QUERY_TIMEOUT, 50));
        EXPECT_FALSE(Supported(DSI_STMT_QUERY_TIMEOUT, 49));
        EXPECT_EQ(-1, Limit(DSI_STMT_QUERY_TIMEOUT, 49));
        EXPECT_EQ(-1, Limit(DSI_STMT_QUERY_TIMEOUT, 51));

        m_statement.SetProperty(DSI_STMT_ROWSET_SIZE_MIN_LIMIT, Native(10));
        EXPECT_FALSE(Supported(DSI_STMT_ROWSET_SIZE, 5));
        EXPECT_EQ(10, Limit(DSI_STMT_ROWSET_SIZE, 5));
        EXPECT_TRUE(Supported(DSI_STMT_ROWSET_SIZE, 1000000));

        // Without a stored minimum nothing is too small.
        TestStatement bare(&m_connection, false);
        bare.SetProperty(DSI_STMT_MAX_LENGTH_MAX_LIMIT, Native(8));
        Quarn::Support::AutoPtr<AttributeData> zero(Native(0));
        EXPECT_TRUE(bare.IsValueSupported(DSI_STMT_MAX_LENGTH, zero.Get()));
    }

    TEST_F(DSIEnvironmentStatementTest, AttributeKeys)
    {
        const std::pair<quarn_int32, quarn_int32> mapped[] = {{0, 3}, {1, 2}, {2, 108}, {3, 1}, {11, 5}};
        for (const auto& m : mapped)
        {
            quarn_int32 key = -1;
            EXPECT_TRUE(DSIStmtProperties::GetKeyForAttribute(m.first, key));
            EXPECT_EQ(m.second, key);
        }
        quarn_int32 untouched = 42;
        EXPECT_FALSE(DSIStmtProperties::GetKeyForAttribute(4, untouched));
        EXPECT_EQ(42, untouched);

        std::pair<quarn_int32, quarn_int32> keys(-1, -1);
        EXPECT_TRUE(DSIStmtProperties::GetLimitKeys(DSI_STMT_ROWSET_SIZE, keys));
        EXPECT_EQ(std::make_pair(106, 107), keys);
        EXPECT_FALSE(DSIStmtProperties::GetLimitKeys(DSI_STMT_RETRIEVE_DATA, keys));
        EXPECT_EQ(std::make_pair(106, 107), keys);
    }
}
