// The connection base: the default of every property key, the property
// utilities, property replacement and its shared readers, the catalog test,
// reset, the locale, the settings helpers and the interface's own defaults.
#include <gtest/gtest.h>

#include <sql.h>

#include <atomic>
#include <set>
#include <thread>

#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Client/DSIDefaultMetadataFilterFactory.h"
#include "DSI/Core/DSIException.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "DSI/Client/ISqlToCBulkConverterFactory.h"
#include "DSITestObjects.h"

namespace QuarnDsiCoreTest
{
    // Each test gets its own driver, environment and connection, so properties changed in one test
    // do not reach the next.
    class DSIConnectionTest : public ::testing::Test
    {
    protected:
        // The comma operator runs SetStartupEncodings just before the environment is built. The
        // driver is already constructed at that point, because members are initialised in the
        // order of their declaration.
        DSIConnectionTest() : m_environment((SetStartupEncodings(), &m_driver)), m_connection(&m_environment) {}

        // Reads a property known to hold a wide string. A key without a property makes GetProperty
        // throw, so a test using this helper fails with that exception and not on a null pointer.
        quarn_wstring WString(quarn_int32 in_key) { return m_connection.GetProperty(in_key)->GetWStringValue(); }
        quarn_uint32 UInt32(quarn_int32 in_key) { return m_connection.GetProperty(in_key)->GetUInt32Value(); }

        // The order of these three matters: the environment is built on the driver and the
        // connection on the environment, and they are destroyed in reverse, so none outlives what
        // it points to.
        TestDriver m_driver;
        TestEnvironment m_environment;
        TestConnection m_connection;
    };

    TEST_F(DSIConnectionTest, EveryKeyHasADefaultOfItsKind)
    {
        // These sets list the keys whose value is not an unsigned 32-bit number. A key in none of
        // them is expected to be ATTR_UINT32, so a new key of another kind has to be entered here.
        const std::set<quarn_int32> wideStrings{ 1,  2,  9,  10, 11, 13,  14,  22,  40,  41,  42,  46,  55,  58,  61, 62,  63,
                                                 80, 86, 87, 93, 94, 96,  97,  99,  101, 102, 132, 139, 150, 151, 167, 169, 170, 171 };
        const std::set<quarn_int32> unsigned16{ 3,  8,  15, 28, 37, 38, 56, 57, 66, 68, 69, 70, 71, 72, 73, 74, 75,
                                                76, 78, 81, 83, 84, 85, 88, 89, 98, 136, 166 };
        const std::set<quarn_int32> signed16{ 91, 168, 173, 185, 186 };
        const std::set<quarn_int32> nativeUnsigned{ 25, 39 };
        EXPECT_THROW(m_connection.GetProperty(DSI_CONN_ALL), DSIException);
        // The loop below relies on the keys running from 1 to 186 without a gap. A new key changes
        // this count, the loop's bound and the count in CopyPropertiesReplacesTheMapContent.
        ASSERT_EQ(186u, DSIConnProperties::GetAllKeys().size());
        for (quarn_int32 key = 1; key <= 186; ++key)
        {
            SCOPED_TRACE(N(DSIConnProperties::GetPropertyName(key)));
            const AttributeType kind = m_connection.GetProperty(key)->GetAttributeType();
            // The first match decides. DSI_CONN_ANSI_APP is the one key expected as a signed
            // 32-bit value, so it is tested by name instead of through a set.
            const AttributeType expected = wideStrings.count(key)       ? ATTR_WSTRING
                                           : unsigned16.count(key)      ? ATTR_UINT16
                                           : signed16.count(key)        ? ATTR_INT16
                                           : nativeUnsigned.count(key)  ? ATTR_UINT_NATIVE
                                           : (DSI_CONN_ANSI_APP == key) ? ATTR_INT32
                                                                        : ATTR_UINT32;
            EXPECT_EQ(expected, kind);
        }
    }

    TEST_F(DSIConnectionTest, DefaultValues)
    {
        EXPECT_EQ(quarn_wstring(u"TEXT"), WString(DSI_CONN_DBMS_NAME));
        EXPECT_EQ(quarn_wstring(u"00.00.0000"), WString(DSI_CONN_DBMS_VER));
        EXPECT_EQ(quarn_wstring(u"\""), WString(DSI_CONN_IDENTIFIER_QUOTE_CHAR));
        EXPECT_EQ(quarn_wstring(u"\\"), WString(DSI_CONN_SEARCH_PATTERN_ESCAPE));
        EXPECT_EQ(quarn_wstring(u"schema"), WString(DSI_CONN_SCHEMA_TERM));
        EXPECT_EQ(quarn_wstring(u""), WString(DSI_CONN_PROCEDURE_TERM));
        // Null and empty are different states of a wide string. The connection string starts out
        // empty but not null, which takes two checks to show.
        EXPECT_FALSE(WString(DSI_CONN_CONNECTION_STRING).IsNull());
        EXPECT_EQ(0, WString(DSI_CONN_CONNECTION_STRING).GetLength());
        // The expected text is put together from ICU's own name for UTF-16 little endian, so the
        // test follows the library's spelling and fixes only the suffix.
        quarn_wstring collation(ICUUtils::GetEncoding(ENC_UTF16_LE));
        collation += quarn_wstring(u"_BINARY");
        EXPECT_EQ(collation, WString(DSI_CONN_COLLATION_SEQ));
        EXPECT_EQ(4096u, UInt32(DSI_CONN_PACKET_SIZE));
        EXPECT_EQ(255, m_connection.GetProperty(DSI_CONN_MAX_IDENTIFIER_LEN)->GetUInt16Value());
        EXPECT_EQ(256, m_connection.GetProperty(DSI_CONN_MAX_SCHEMA_NAME_LEN)->GetUInt16Value());
        // The bit masks are compared whole, so one bit more or less fails. 0x77FFF, for example,
        // has bits 0 to 18 set except bit 15, and 0x3F07 has bits 0 to 2 and 8 to 13.
        EXPECT_EQ(0x77FFFu, UInt32(DSI_CONN_STRING_FUNCTIONS));
        EXPECT_EQ(0x3F07u, UInt32(DSI_CONN_SQL92_PREDICATES));
        EXPECT_EQ(0x1FBF3FFu, UInt32(DSI_CONN_SUPPORTED_SQL_WLONGVARCHAR_CONVERSIONS));
        EXPECT_EQ(1, m_connection.GetProperty(DSI_CONN_REFRESH_MODEL)->GetInt16Value());
        // Copied from the driver.
        EXPECT_EQ(quarn_wstring(u"10.02.1000"), WString(DSI_CONN_DRIVER_VER));
        EXPECT_EQ(1u, UInt32(DSI_CONN_TRUNCATE_NUMSTRING_ZERO));
        EXPECT_EQ(1, m_connection.GetProperty(DSI_CONN_WIDE_STRING_DATA_ENCODING)->GetInt16Value());
    }

    TEST_F(DSIConnectionTest, PropertyUtilities)
    {
        // With nothing changed, catalogs and schemas count as supported and stored procedures do
        // not.
        EXPECT_TRUE(DSIPropertyUtilities::HasCatalogSupport(&m_connection));
        EXPECT_TRUE(DSIPropertyUtilities::HasSchemaSupport(&m_connection));
        EXPECT_FALSE(DSIPropertyUtilities::HasStoredProcedureSupport(&m_connection));

        // One call has to write two properties of different kinds, the numeric access mode and the
        // "N" text. Code that sets only one of them leaves the two contradicting each other.
        DSIPropertyUtilities::SetReadOnly(&m_connection, false);
        EXPECT_EQ(0u, UInt32(DSI_CONN_ACCESS_MODE));
        EXPECT_EQ(quarn_wstring(u"N"), WString(DSI_CONN_DATA_SOURCE_READ_ONLY));

        // Only an exact "N" turns catalogs off.
        m_connection.SetProperty(DSI_CONN_CATALOG_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"n")));
        EXPECT_TRUE(DSIPropertyUtilities::HasCatalogSupport(&m_connection));
        // A catalog term set after the switch does not bring catalogs back: a non-empty term alone
        // is not enough for support.
        DSIPropertyUtilities::SetCatalogSupport(&m_connection, false);
        m_connection.SetProperty(DSI_CONN_CATALOG_TERM,
                                 AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"catalog")));
        EXPECT_FALSE(DSIPropertyUtilities::HasCatalogSupport(&m_connection));

        DSIPropertyUtilities::SetStoredProcedureSupport(&m_connection, true);
        EXPECT_TRUE(DSIPropertyUtilities::HasStoredProcedureSupport(&m_connection));
        DSIPropertyUtilities::SetSchemaSupport(&m_connection, false);
        EXPECT_FALSE(DSIPropertyUtilities::HasSchemaSupport(&m_connection));
        DSIPropertyUtilities::SetTransactionSupport(&m_connection, DSI_TC_ALL);
        EXPECT_EQ(DSI_TC_ALL, m_connection.GetProperty(DSI_CONN_TXN_CAPABLE)->GetUInt16Value());
        // An unknown level ends the process instead of throwing. The death test runs the call in a
        // child process and looks for "in_level" in its error output, so this process goes on
        // unharmed.
        EXPECT_DEATH(DSIPropertyUtilities::SetTransactionSupport(&m_connection, 5), "in_level");
    }

    TEST_F(DSIConnectionTest, MissingPropertiesAndRefusedOperations)
    {
        try
        {
            m_connection.GetProperty(DSI_CONN_ALL);
            FAIL();
        }
        catch (const DSIException& e)
        {
            // The message is a key, not finished text; the property's name travels as its first
            // parameter. This holds even for key 0, which has a name but no value.
            EXPECT_EQ(quarn_wstring(u"DSIConnPropNotFound"), e.GetMessageKeyOrText());
            EXPECT_EQ(quarn_wstring(u"DSI_CONN_ALL"), e.GetParameterTexts().at(0));
            EXPECT_EQ(DSI_ERROR, e.GetComponentId());
        }
        // The three transaction calls throw instead of doing nothing, so a caller cannot take an
        // ignored commit for one that was carried out.
        EXPECT_THROW(m_connection.BeginTransaction(), DSIException);
        EXPECT_THROW(m_connection.Commit(), DSIException);
        EXPECT_THROW(m_connection.Rollback(), DSIException);
        // Custom properties are refused in both directions, reading as well as writing.
        EXPECT_THROW(m_connection.GetCustomProperty(7), DSIException);
        EXPECT_THROW(m_connection.SetCustomProperty(7, AttributeData::MakeNewUInt32AttributeData(1)), DSIException);
    }

    TEST_F(DSIConnectionTest, MetadataFilterFactoryIsMadeOnceAndANullOneIsRefused)
    {
        // The second request must return the same pointer as the first, so the factory is kept and
        // not made again for each caller.
        DSIMetadataFilterFactory* factory = m_connection.GetMetadataFilterFactory();
        EXPECT_NE(nullptr, dynamic_cast<DSIDefaultMetadataFilterFactory*>(factory));
        EXPECT_EQ(factory, m_connection.GetMetadataFilterFactory());

        // A second connection is needed because m_connection has already made and kept its
        // factory. The switch has to be set before the first request for the same reason.
        TestConnection withoutFactory(&m_environment);
        withoutFactory.m_noFilterFactory = true;
        try
        {
            withoutFactory.GetMetadataFilterFactory();
            FAIL();
        }
        catch (const DSIException& e)
        {
            // A null factory is reported as a general error at the point of the request and does
            // not reach the caller as a null pointer.
            EXPECT_EQ(quarn_wstring(u"GenErr1"), e.GetMessageKeyOrText());
        }
    }

    TEST_F(DSIConnectionTest, ReplacedValuesStayWithTheirReaders)
    {
        // The handle keeps the old value alive. SetProperty puts a new value object in place and
        // does not edit the shared one, so before still reads "TEXT" after the property has become
        // "X".
        DSIPropertyValue before = m_connection.GetProperty(DSI_CONN_DBMS_NAME);
        m_connection.SetProperty(DSI_CONN_DBMS_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"X")));
        EXPECT_EQ(quarn_wstring(u"TEXT"), before->GetWStringValue());
        EXPECT_EQ(quarn_wstring(u"X"), WString(DSI_CONN_DBMS_NAME));

        // Readers on other threads while the attribute is replaced again and again.
        std::atomic<bool> stop{ false };
        std::atomic<int> reads{ 0 };
        std::vector<std::thread> readers;
        for (int t = 0; t < 4; ++t)
        {
            readers.emplace_back([&] {
                while (!stop.load())
                {
                    DSIPropertyValue value = m_connection.GetProperty(DSI_CONN_CURRENT_CATALOG);
                    // The catalog is empty by default, so only reads that happen after the first
                    // replacement are counted.
                    if (value->GetWStringValue().GetLength() > 0)
                    {
                        ++reads;
                    }
                }
            });
        }
        // Goes on until both goals are met: at least 2000 replacements and at least 100 counted
        // reads. With the first alone, the writer could finish before slowly starting readers had
        // run at all, and nothing would have overlapped.
        for (int i = 0; (i < 2000) || (reads.load() < 100); ++i)
        {
            m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG,
                                     AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"keyspace_with_a_long_name")));
        }
        // Has to come before the joins, since the readers loop until they see it and join would
        // otherwise wait forever.
        stop = true;
        for (std::thread& t : readers)
        {
            t.join();
        }
        EXPECT_GT(reads.load(), 0);
    }

    TEST_F(DSIConnectionTest, CatalogTestAndReset)
    {
        // Set while the catalog test still accepts everything, so that there is an earlier value
        // for the refused one to leave in place.
        m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"ks")));
        m_connection.SetProperty(DSI_CONN_CONNECTION_STRING,
                                 AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"DSN=x")));
        m_connection.m_catalogIsValid = false;
        try
        {
            m_connection.SetProperty(DSI_CONN_CURRENT_CATALOG,
                                     AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"bad")));
            FAIL();
        }
        catch (const InvalidCatalogException& e)
        {
            EXPECT_EQ(quarn_wstring(u"InvalidCurrentCatalog"), e.GetMessageKeyOrText());
            EXPECT_EQ(DIAG_INVALID_CATALOG_NAME, e.GetDiagState());
        }
        // The catalog is tested before it is stored: the refused "bad" leaves "ks" as the current
        // value.
        EXPECT_EQ(quarn_wstring(u"ks"), WString(DSI_CONN_CURRENT_CATALOG));

        // The reset restores the defaults without asking about the catalog.
        m_connection.Reset();
        EXPECT_EQ(1, m_connection.m_resets);
        // m_catalogIsValid is still false here, so restoring the empty catalog through the
        // ordinary test would have been refused.
        EXPECT_EQ(quarn_wstring(u""), WString(DSI_CONN_CURRENT_CATALOG));
        EXPECT_EQ(0, WString(DSI_CONN_CONNECTION_STRING).GetLength());

        // A reset that throws must still clear its own being-reset mark. If it stayed set, the
        // next Reset would run into the assertion tested below instead of succeeding.
        m_connection.m_throwInReset = true;
        EXPECT_THROW(m_connection.Reset(), DSIException);
        m_connection.m_throwInReset = false;
        EXPECT_NO_THROW(m_connection.Reset());
        // A reset started from within a reset is a programming error and ends the process. The
        // flag is never cleared, so this has to remain the last step of the test.
        m_connection.m_resetAgain = true;
        EXPECT_DEATH(m_connection.Reset(), "m_isBeingReset");
    }

    TEST_F(DSIConnectionTest, SwitchesFollowTheProperties)
    {
        // The switch starts on because the property defaults to 1. Writing 0 changes the answer at
        // once, so the method may not keep a value from an earlier call.
        EXPECT_TRUE(m_connection.TruncateNumStringZero());
        m_connection.SetProperty(DSI_CONN_TRUNCATE_NUMSTRING_ZERO, AttributeData::MakeNewUInt32AttributeData(0));
        EXPECT_FALSE(m_connection.TruncateNumStringZero());
        EXPECT_FALSE(m_connection.PadLeadingIntervalField());
        // The converter factory refers to the connection itself as its settings, not to a copy,
        // which is how later changes of the switches can reach conversions.
        EXPECT_EQ(&m_connection, m_connection.GetSqlConverterFactory()->GetConversionSettings());
    }

    TEST_F(DSIConnectionTest, PerConnectionSupportObjects)
    {
        SqlConverterFactory* factory = m_connection.GetSqlConverterFactory();
        ASSERT_NE(nullptr, m_connection.GetTypeConversionInfo());
        // Connection and converter factory share one conversion table object; two separate ones
        // could come to disagree.
        EXPECT_EQ(m_connection.GetTypeConversionInfo(), factory->GetTypeConversionInfo());
        // Acquire hands over ownership and Release takes it back through the move, so data is
        // empty afterwards and must not be used again. C type 1 comes back as TDW_C_CHAR.
        Quarn::Support::AutoPtr<SqlCData> data = m_connection.GetSqlCDataPool()->Acquire(1);
        EXPECT_EQ(TDW_C_CHAR, data->GetMetadata()->GetTDWType());
        m_connection.GetSqlCDataPool()->Release(std::move(data));
        EXPECT_NE(nullptr, m_connection.GetSqlCTypeMetadataFactory());
        // The connection makes its column-at-a-time converter factory once,
        // on the first request, and keeps it.
        ISqlToCBulkConverterFactory* first = m_connection.GetSqlToCBulkConverterFactory();
        // ASSERT, because first is dereferenced at the end of the test. dynamic_cast also gives
        // null for a factory of another class, so this covers the type as well.
        ASSERT_NE(nullptr, dynamic_cast<DSISqlToCBulkConverterFactory*>(first));
        EXPECT_EQ(first, m_connection.GetSqlToCBulkConverterFactory());
        // The XML C type never has a converter.
        Quarn::Support::AutoPtr<SqlTypeMetadata> varchar(
            m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARCHAR));
        // Made as a character type and then given the XML type by hand, so only the TDW type
        // differs from ordinary character metadata.
        Quarn::Support::AutoPtr<SqlCTypeMetadata> xml(
            m_connection.GetSqlCTypeMetadataFactory()->CreateNewSqlCTypeMetadata(SQL_C_CHAR));
        xml->SetTDWType(TDW_C_XML);
        // A missing converter is answered with null, not with an exception, so callers have to
        // check before they use the result.
        EXPECT_TRUE(first->Create(*varchar, *xml, nullptr).IsNull());
    }

    TEST_F(DSIConnectionTest, LocaleComesFromTheSettingWhenItIsALocaleName)
    {
        // This call is a needed step as well as a check: it resolves the locale before any
        // settings exist. Without it the first lookup would happen after SetConnectionSettings and
        // find "de-DE" straight away.
        EXPECT_EQ("en-US", m_connection.GetLocale());
        DSIConnSettingRequestMap settings;
        settings[quarn_wstring(u"locale")] = Variant(quarn_wstring(u"de-DE"));
        settings[quarn_wstring(u"DSN")] = Variant(quarn_wstring(u"cassandra"));
        m_connection.SetConnectionSettings(settings);
        // Resolved once; a reset looks again.
        EXPECT_EQ("en-US", m_connection.GetLocale());
        // Only the reset drops the resolved locale, so new settings take effect here and not when
        // they are handed over.
        m_connection.Reset();
        EXPECT_EQ("de-DE", m_connection.GetLocale());
        EXPECT_EQ(quarn_wstring(u"cassandra"), m_connection.GetDataSourceName());

        // A path is not a locale: the locale stays and a warning says why.
        settings[quarn_wstring(u"LOCALE")] = Variant(quarn_wstring(u"../../x"));
        m_connection.SetConnectionSettings(settings);
        m_connection.Reset();
        // The refused value falls back to the last good locale, "de-DE", and not to the initial
        // "en-US".
        EXPECT_EQ("de-DE", m_connection.GetLocale());
        ASSERT_NE(nullptr, m_driver.m_lineLogger);
        // Exactly one warning is expected over the whole test, so the accepted "de-DE" must not
        // have caused one. ASSERT also protects the index below.
        ASSERT_EQ(1u, m_driver.m_lineLogger->Lines("WARNING").size());
        EXPECT_NE(std::string::npos, m_driver.m_lineLogger->Lines("WARNING")[0].find("../../x"));

        // Each entry breaks one rule: empty text, a hyphen at the start, at the end or doubled,
        // and characters other than letters, digits and hyphens.
        for (const char* bad : { "", "-en", "en-", "en--US", "en_US", "en/US", "e n" })
        {
            EXPECT_FALSE(DSIConnection::IsLocaleShaped(bad)) << bad;
        }
        // One or more parts joined by single hyphens; digits are allowed, as in "es-419". Only the
        // shape is tested, not whether such a locale exists.
        for (const char* good : { "en", "en-US", "zh-Hant-TW", "es-419" })
        {
            EXPECT_TRUE(DSIConnection::IsLocaleShaped(good)) << good;
        }
    }

    TEST_F(DSIConnectionTest, DataSourceNameIsEmptyBeforeConnecting)
    {
        // Before any settings arrive the name is empty but not null, so callers can read its
        // length without a null check.
        EXPECT_FALSE(m_connection.GetDataSourceName().IsNull());
        EXPECT_EQ(0, m_connection.GetDataSourceName().GetLength());
    }

    TEST_F(DSIConnectionTest, SettingsHelpers)
    {
        // HOST is present but empty, Port has a value, and UID and PWD are absent: the three
        // situations the helpers have to tell apart.
        DSIConnSettingRequestMap request;
        request[quarn_wstring(u"HOST")] = Variant(quarn_wstring(u""));
        request[quarn_wstring(u"Port")] = Variant(quarn_wstring(u"9042"));
        DSIConnSettingResponseMap response;
        // The last argument says whether an empty value counts as given. With false, the empty
        // HOST is treated as missing and is asked for in the response as an optional setting; with
        // true, the same empty value is accepted further down.
        EXPECT_FALSE(DSIConnection::SetConnectionSetting(quarn_wstring(u"host"), request, response, false));
        ASSERT_EQ(1u, response.size());
        EXPECT_TRUE(response.begin()->second.IsOptional());
        EXPECT_TRUE(DSIConnection::SetConnectionSetting(quarn_wstring(u"HOST"), request, response, true));
        EXPECT_TRUE(DSIConnection::SetRequiredConnectionSetting(quarn_wstring(u"PORT"), request, response, false));
        // A missing setting is reported by false and an entry marked as required, not by an
        // exception, so a caller can collect all the missing ones before it answers.
        EXPECT_FALSE(DSIConnection::SetRequiredConnectionSetting(quarn_wstring(u"UID"), request, response, false));
        // The entry was made under "UID" and is found under "uid": setting names are compared
        // without regard to case.
        EXPECT_TRUE(response[quarn_wstring(u"uid")].IsRequired());

        const Variant* value = nullptr;
        EXPECT_TRUE(DSIConnection::FindConnectionSetting(quarn_wstring(u"port"), request, value));
        EXPECT_EQ(quarn_wstring(u"9042"), value->GetWStringValue());
        try
        {
            // Unlike the helpers above, this one throws when the setting is absent. The state is
            // the one for failed authorization, and the setting's name is passed as the parameter.
            DSIConnection::GetConnectionSetting(quarn_wstring(u"PWD"), request);
            FAIL();
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(DIAG_INVALID_AUTH_SPEC, e.GetDiagState());
            EXPECT_EQ(quarn_wstring(u"DSIReqSettingNotFound"), e.GetMessageKeyOrText());
            EXPECT_EQ(quarn_wstring(u"PWD"), e.GetParameterTexts().at(0));
        }
    }

    TEST_F(DSIConnectionTest, CopyPropertiesReplacesTheMapContent)
    {
        DSIConnPropertyMap copy;
        // Key 500 lies outside 1 to 186 and so cannot come from the connection. Its absence
        // afterwards shows that the target map is emptied first and not merely added to.
        copy[500].Reset(AttributeData::MakeNewUInt32AttributeData(9));
        m_connection.CopyProperties(copy);
        EXPECT_EQ(186u, copy.size());
        EXPECT_EQ(0u, copy.count(500));
        EXPECT_EQ(quarn_wstring(u"TEXT"), copy[DSI_CONN_DBMS_NAME]->GetWStringValue());
    }

    TEST_F(DSIConnectionTest, InterfaceDefaults)
    {
        // Names are compared whole and without regard to case: "pwd" and "Uid" match, while "User"
        // and "PWD2" do not.
        EXPECT_TRUE(m_connection.IsCredentialSetting(quarn_wstring(u"pwd")));
        EXPECT_TRUE(m_connection.IsSensitiveAttribute(quarn_wstring(u"Uid")));
        EXPECT_FALSE(m_connection.IsCredentialSetting(quarn_wstring(u"User")));
        EXPECT_FALSE(m_connection.IsSensitiveAttribute(quarn_wstring(u"PWD2")));
        Quarn::Support::AutoPtr<AttributeData> two(AttributeData::MakeNewUIntNativeAttributeData(2));
        Quarn::Support::AutoPtr<AttributeData> one(AttributeData::MakeNewUIntNativeAttributeData(1));
        // Autocommit takes 1 but not 2, while the same 2 is fine for the packet size: the default
        // check is made per key, and not every key is restricted.
        EXPECT_FALSE(m_connection.IsValueSupported(DSI_CONN_AUTOCOMMIT, two.Get()));
        EXPECT_TRUE(m_connection.IsValueSupported(DSI_CONN_AUTOCOMMIT, one.Get()));
        EXPECT_TRUE(m_connection.IsValueSupported(DSI_CONN_PACKET_SIZE, two.Get()));
        // Null means that no replacement is offered, so a caller must be ready to refuse the
        // unsupported value itself.
        EXPECT_EQ(nullptr, m_connection.GetReplacementValue(DSI_CONN_AUTOCOMMIT, two.Get()));

        DSIConnSettingRequestMap map;
        ConnectionSettingsRequest request(map);
        try
        {
            // A connection that overrides neither form of Connect gets an exception whose message
            // is plain text naming the method to implement, not a message key.
            m_connection.Connect(request);
            FAIL();
        }
        catch (const DSIException& e)
        {
            EXPECT_EQ(quarn_wstring(u"Connect(const ConnectionSettingsRequest& in_connSettingsRequest) must be implemented"),
                      e.GetMessageKeyOrText());
        }
        DSIConnSettingResponseMap response;
        // The update and the dialog have no default behaviour either; both throw until a derived
        // class provides them.
        EXPECT_THROW(m_connection.UpdateConnectionSettings(request, response), DSIException);
        EXPECT_THROW(m_connection.PromptDialog(response, request, nullptr, 0), DSIException);
        EXPECT_EQ(quarn_wstring(u"LOCALE"), m_connection.GetSettingRoleNames().at(0));
    }

    /// A data source with the older forms only.
    class OlderFormsConnection : public TestConnection
    {
    public:
        using TestConnection::TestConnection;
        using IConnection::Connect;
        using IConnection::PromptDialog;

        // Keeps only the number of settings, which is enough to show that the call arrived with
        // the map's content.
        void Connect(const DSIConnSettingRequestMap& in_settings) override { m_connectedWith = in_settings.size(); }

        // Writes the typed UID before it answers, even when the answer is false, just as a dialog
        // might have changed fields before it was cancelled. The caller decides whether the change
        // counts.
        bool PromptDialog(DSIConnSettingResponseMap&, DSIConnSettingRequestMap& io_settings, void*, quarn_int32) override
        {
            io_settings[quarn_wstring(u"UID")] = Variant(quarn_wstring(u"typed"));
            return m_answer;
        }

        size_t m_connectedWith = 0;
        bool m_answer = false;
    };

    TEST_F(DSIConnectionTest, NewerFormsReachTheOlderOnes)
    {
        OlderFormsConnection connection(&m_environment);
        DSIConnSettingRequestMap map;
        map[quarn_wstring(u"UID")] = Variant(quarn_wstring(u"old"));
        // The request works on this map and not on a copy: what the dialog changes through the
        // request is read from map below, so map has to outlive it.
        ConnectionSettingsRequest request(map);
        connection.Connect(request);
        EXPECT_EQ(1u, connection.m_connectedWith);

        DSIConnSettingResponseMap response;
        // With the answer false the edit is dropped and UID stays "old"; with true the same edit
        // reaches the map as "typed". The forwarding therefore has to let the older form work on
        // settings of its own and take them over only on success.
        EXPECT_FALSE(connection.PromptDialog(response, request, nullptr, 0));
        EXPECT_EQ(quarn_wstring(u"old"), map[quarn_wstring(u"UID")].GetWStringValue());
        connection.m_answer = true;
        EXPECT_TRUE(connection.PromptDialog(response, request, nullptr, 0));
        EXPECT_EQ(quarn_wstring(u"typed"), map[quarn_wstring(u"UID")].GetWStringValue());
    }
}
