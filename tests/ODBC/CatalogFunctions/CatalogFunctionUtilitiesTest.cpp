// The checks of catalog-function arguments through the catalog functions
// themselves: null arguments, name lengths against the connection's limits
// (patterns counted as the names they match), catalogs and schemas given to
// a data source without them, and the filter for a null catalog.
#include <string>
#include <vector>

#include "Connection/ConnectionFixture.h"
#include "DSI/Core/DSIConnProperties.h"
#include "DSI/Core/IConnection.h"
#include "ODBC/CInterface/CInterfaceStatement.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AttributeData.h"
#include "Support/Exceptions/ErrorException.h"

using namespace QuarnOdbcTest;

namespace CatalogFunctionUtilitiesTestDetail
{
    namespace CS = Quarn::ODBC::CInterfaceStatement;
    using Quarn::Support::AttributeData;

    // Runs catalog functions on one connected statement and reduces the result of a call to a
    // string of SQLSTATEs, empty for success, so that a check is a single comparison. Tests first
    // change what the data store reports about itself, or switch the statement to identifier
    // arguments, and then make the calls. Both settings last until changed again, so the order of
    // steps within a test matters. The last test calls the pattern and filter helpers directly.
    class CatalogFunctionUtilitiesTest : public ConnectionFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first, as the connection handle used below belongs to it. A
            // statement can be allocated once the connection is open, hence connect before
            // allocate; a failed ASSERT here keeps the test body from running.
            ConnectionFixture::SetUp();
            ASSERT_EQ(SQL_SUCCESS,
                      DriverConnect("DRIVER={Test};Host=h;UID=u;PWD=secret", SQL_DRIVER_NOPROMPT, nullptr, 512));
            ASSERT_EQ(SQL_SUCCESS, CI::SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &m_stmt));
        }

        // Goes past the ODBC interface to the data store's own connection object, so a test can
        // give it limits and features that later catalog calls then meet.
        void SetProperty(quarn_int32 in_key, AttributeData* in_value)
        {
            ConnectionFixture::Object(m_dbc).GetDSIConnection()->SetProperty(in_key, in_value);
        }

        // The attribute is an integer, so its value travels in the pointer argument itself and the
        // length is 0.
        void MetadataId(bool in_on)
        {
            ASSERT_EQ(SQL_SUCCESS, CS::SQLSetStmtAttrW(m_stmt, SQL_ATTR_METADATA_ID,
                                                       reinterpret_cast<SQLPOINTER>(in_on ? SQL_TRUE : SQL_FALSE), 0));
        }

        /// The outcome of a catalog call: "" for success (the cursor is closed again), else the SQLSTATEs.
        std::string Outcome(SQLRETURN in_rc)
        {
            // Success with information counts as success too, so a mere warning also gives "".
            if (SQL_SUCCEEDED(in_rc))
            {
                // An open cursor would make the next catalog call on the same statement fail, and
                // the tests make many calls in a row.
                EXPECT_EQ(SQL_SUCCESS, CS::SQLCloseCursor(m_stmt));
                return "";
            }
            return States(SQL_HANDLE_STMT, m_stmt);
        }

        std::string Tables(const char* in_catalog, const char* in_schema, const char* in_table)
        {
            // A null argument and an empty one mean different things to the driver. The wrapper is
            // built from "" just to have something to hold; the call below still passes a null
            // pointer. The wrappers are named variables so that their buffers outlive the call.
            Wide catalog(nullptr == in_catalog ? "" : in_catalog);
            Wide schema(nullptr == in_schema ? "" : in_schema);
            Wide table(nullptr == in_table ? "" : in_table);
            return Outcome(CS::SQLTablesW(m_stmt, nullptr == in_catalog ? nullptr : catalog.Get(), SQL_NTS,
                                          nullptr == in_schema ? nullptr : schema.Get(), SQL_NTS,
                                          nullptr == in_table ? nullptr : table.Get(), SQL_NTS, nullptr, 0));
        }

        // Catalog and schema are passed as null, so this helper suits checks on the table and
        // column names while arguments are patterns.
        std::string Columns(const char* in_table, const char* in_column)
        {
            Wide table(nullptr == in_table ? "" : in_table);
            Wide column(nullptr == in_column ? "" : in_column);
            return Outcome(CS::SQLColumnsW(m_stmt, nullptr, 0, nullptr, 0, nullptr == in_table ? nullptr : table.Get(),
                                           SQL_NTS, nullptr == in_column ? nullptr : column.Get(), SQL_NTS));
        }

        // Allocated in SetUp and shared by the calls of a test, which is why a cursor must be
        // closed between them.
        SQLHANDLE m_stmt = SQL_NULL_HANDLE;
    };
}

using namespace CatalogFunctionUtilitiesTestDetail;

TEST_F(CatalogFunctionUtilitiesTest, NullArgumentsWhenNamesAreIdentifiers)
{
    // While arguments are patterns, null means no restriction, so the same call that fails below
    // succeeds here.
    EXPECT_EQ("", Tables(nullptr, nullptr, nullptr));
    MetadataId(true);
    // The first null that matters names itself: catalog, then schema, then table.
    EXPECT_EQ("HY009", Tables(nullptr, nullptr, nullptr));
    EXPECT_EQ("HY009", Tables("c", nullptr, nullptr));
    EXPECT_EQ("HY009", Tables("c", "s", nullptr));
    EXPECT_EQ("", Tables("c", "s", "t"));
    EXPECT_EQ("HY009", Columns("t", nullptr));
    // Without catalogs and schemas only the table must be given.
    SetProperty(Quarn::DSI::DSI_CONN_CATALOG_USAGE, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(Quarn::DSI::DSI_CONN_SCHEMA_USAGE, AttributeData::MakeNewUInt32AttributeData(0));
    SetProperty(Quarn::DSI::DSI_CONN_CATALOG_NAME, AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"N")));
    // The null catalog and schema that gave HY009 above now pass, as the data source has neither;
    // the next call shows that the table is still required.
    EXPECT_EQ("", Tables(nullptr, nullptr, "t"));
    EXPECT_EQ("HY009", Tables(nullptr, nullptr, nullptr));
}

TEST_F(CatalogFunctionUtilitiesTest, TableNamesSomeFunctionsAlwaysNeed)
{
    Wide table("items");
    // Identifier mode has not been switched on here, so the need for a table name comes from the
    // function itself.
    EXPECT_EQ("HY009", Outcome(CS::SQLPrimaryKeysW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0)));
    EXPECT_EQ("HY009",
              Outcome(CS::SQLStatisticsW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, SQL_INDEX_ALL, SQL_QUICK)));
    EXPECT_EQ("HY009", Outcome(CS::SQLForeignKeysW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                                   nullptr, 0)));
    // One of the two table names is enough: with the primary-key side null, the foreign-key table
    // alone is accepted.
    EXPECT_EQ("", Outcome(CS::SQLForeignKeysW(m_stmt, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                              table.Get(), SQL_NTS)));
    EXPECT_EQ("", Outcome(CS::SQLPrimaryKeysW(m_stmt, nullptr, 0, nullptr, 0, table.Get(), SQL_NTS)));
    EXPECT_EQ("", Outcome(CS::SQLGetTypeInfoW(m_stmt, SQL_VARCHAR)));
}

TEST_F(CatalogFunctionUtilitiesTest, NameLengthsAgainstTheConnectionsLimits)
{
    SetProperty(Quarn::DSI::DSI_CONN_MAX_TABLE_NAME_LEN, AttributeData::MakeNewUInt16AttributeData(3));
    // A pattern counts the characters it matches at least: "%" none.
    EXPECT_EQ("", Columns("ab%c", nullptr));
    // Four characters against a limit of 3. The pattern before it has four as well, but "%" may
    // match nothing, which leaves three.
    EXPECT_EQ("HY090", Columns("abcd", nullptr));
    // Names as identifiers count every code unit.
    MetadataId(true);
    // Catalog and schema are given so that no null is refused first; the table's length is what
    // remains to fail. Here "%" is an ordinary character, making four.
    EXPECT_EQ("HY090", Tables("c", "s", "ab%c"));
    // The limit is inclusive: three characters pass at a limit of 3.
    EXPECT_EQ("", Tables("c", "s", "abc"));
    // SQLPrimaryKeys takes no pattern.
    MetadataId(false);
    Wide table("ab%c");
    EXPECT_EQ("HY090", Outcome(CS::SQLPrimaryKeysW(m_stmt, nullptr, 0, nullptr, 0, table.Get(), SQL_NTS)));
    // A limit of 0 checks nothing.
    SetProperty(Quarn::DSI::DSI_CONN_MAX_TABLE_NAME_LEN, AttributeData::MakeNewUInt16AttributeData(0));
    EXPECT_EQ("", Columns("abcdefgh", nullptr));
}

TEST_F(CatalogFunctionUtilitiesTest, CatalogsAndSchemasGivenWhereTheDataSourceHasNone)
{
    SetProperty(Quarn::DSI::DSI_CONN_CATALOG_USAGE, AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_EQ("HYC00", Tables("c", nullptr, nullptr));
    // Empty is not given; "%" is not given where the catalog is a pattern.
    EXPECT_EQ("", Tables("", nullptr, nullptr));
    // SQLTables reads "%" as matching everything, which restricts nothing. SQLColumns takes its
    // catalog as a plain name, so the same text below asks for a catalog and is refused.
    EXPECT_EQ("", Tables("%", nullptr, "t"));
    Wide percent("%");
    EXPECT_EQ("HYC00", Outcome(CS::SQLColumnsW(m_stmt, percent.Get(), SQL_NTS, nullptr, 0, nullptr, 0, nullptr, 0)));
    SetProperty(Quarn::DSI::DSI_CONN_SCHEMA_USAGE, AttributeData::MakeNewUInt32AttributeData(0));
    EXPECT_EQ("HYC00", Tables(nullptr, "s", nullptr));
    EXPECT_EQ("", Tables(nullptr, "%", nullptr));
}

TEST_F(CatalogFunctionUtilitiesTest, PatternLengthsAndTheNullCatalogFilter)
{
    using Quarn::ODBC::CatalogFunctionUtilities::GetPatternLength;
    const quarn_wstring escape(u"\\");
    struct Case
    {
        const char16_t* m_pattern;
        quarn_int32 m_length;
    };
    // An escape counts together with the wildcard or escape it protects, as one character. Before
    // an ordinary character, or at the end, it stands for itself: a, backslash, b are three. An
    // underscore matches exactly one character and "%" may match none, so "%%" gives 0.
    for (const Case& c : std::vector<Case>{{u"a\\_b", 3},
                                           {u"a\\\\b", 3},
                                           {u"a\\%b", 3},
                                           {u"a\\b", 3},
                                           {u"a_b", 3},
                                           {u"%%", 0},
                                           {u"ab\\", 3},
                                           {u"", 0}})
    {
        EXPECT_EQ(c.m_length, GetPatternLength(quarn_wstring(c.m_pattern), escape))
            << quarn_wstring(c.m_pattern).GetAsAnsiString(Quarn::Support::ENC_UTF8);
    }
    // The escape must be a single character. An empty one and one of two backslashes are refused
    // even though "ab" holds nothing to escape.
    EXPECT_THROW(GetPatternLength(quarn_wstring(u"ab"), quarn_wstring(u"")), Quarn::Support::ErrorException);
    EXPECT_THROW(GetPatternLength(quarn_wstring(u"ab"), quarn_wstring(u"\\\\")), Quarn::Support::ErrorException);

    Quarn::ODBC::Statement& statement = *Quarn::ODBC::Driver::GetInstanceUnlocked()->GetStatement(m_stmt);
    using Quarn::ODBC::CatalogFunctionUtilities::GetFilterForNullCatalog;
    EXPECT_TRUE(quarn_wstring(u"") == GetFilterForNullCatalog(0, statement, true));
    // The name holds both wildcards and the escape character, so each needs an escape of its own
    // before the name can serve as a pattern.
    SetProperty(Quarn::DSI::DSI_CONN_CURRENT_CATALOG,
                AttributeData::MakeNewWStringAttributeData(quarn_wstring(u"a_b%c\\d")));
    EXPECT_TRUE(quarn_wstring(u"a\\_b\\%c\\\\d") == GetFilterForNullCatalog(0, statement, true));
    // With false the name comes back unescaped, for a function that takes the catalog literally;
    // escapes would then become part of the name.
    EXPECT_TRUE(quarn_wstring(u"a_b%c\\d") == GetFilterForNullCatalog(2, statement, false));
}
