// Catalog functions end to end through the data engine base, over a data
// engine of the tests' own whose metadata sources hold their rows in memory:
// the columns of the results, filtering by pattern, ordinary argument,
// identifier and value list, the escape character, the type codes of either
// ODBC version, the restrictions a source is told, and the failures.
#include "CatalogTestSupport.h"

#include "DSI/Client/DSITableTypeOnlyMetadataSource.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/Client/OLEDB/PrimaryKeysResultAdapter.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "Support/AutoPtr.h"

namespace QuarnCatalogTest
{
    /// Answers each table id with the rows the test gave it (none: a null source).
    class InMemoryDataEngine : public DSIDataEngine
    {
    public:
        explicit InMemoryDataEngine(IStatement* in_statement) : DSIDataEngine(in_statement) {}

        using DSIDataEngine::MakeNewMetadataTable;

        // The place where the base engine asks for a source. It notes what it was told, then picks
        // one of three answers: the library's own table type source, no source, or a source over
        // the test's rows.
        AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableId in_tableId,
                                                        const DSIMetadataRestrictions& in_restrictions,
                                                        const DSIMetadataFilterVector& in_filters,
                                                        const quarn_wstring&, const quarn_wstring&, bool) override
        {
            // Noted before any return, so the values can be checked even when no source is made.
            // Each call overwrites the last, so check them before making another request.
            m_restrictions = in_restrictions;
            m_filterCount = in_filters.size();
            // Table types come from the library's source, so rows stored under this id in m_rows
            // are not used.
            if (DSI_MDT_TABLE_TYPES == in_tableId)
            {
                return AutoPtr<DSIMetadataSource>(new DSITableTypeOnlyMetadataSource(in_restrictions));
            }
            const auto rows = m_rows.find(in_tableId);
            if (m_rows.end() == rows)
            {
                // A null pointer stands for a table the engine has no data for; the base then
                // still gives a result with its columns but no rows.
                return AutoPtr<DSIMetadataSource>();
            }
            // The rows are copied into the source, so the same table can be asked for repeatedly
            // and each result has its own cursor.
            return AutoPtr<DSIMetadataSource>(new InMemoryMetadataSource(in_restrictions, rows->second));
        }

        // Keyed by table id; within a row the key is the column's tag, not its position in the
        // result.
        std::map<quarn_int32, std::vector<Row>> m_rows;
        DSIMetadataRestrictions m_restrictions;
        size_t m_filterCount = 0;
    };

    class CatalogDispatchTest : public CatalogTest
    {
    protected:
        // The client kind goes up to the environment at construction, which is why a derived
        // fixture chooses it here and not in SetUp.
        explicit CatalogDispatchTest(quarn_int32 in_clientKind = 0) : CatalogTest(in_clientKind) {}

        void SetUp() override
        {
            m_engine.Reset(new InMemoryDataEngine(&m_statement));
            // Tags 0 to 4 are catalog, schema, name, type and remarks. A tag left out is NULL,
            // unlike the empty catalog of the first row. The names are picked to tell rules apart:
            // Orders_vt_items shows letter case, and t_1 beside tx1 shows whether an underscore is
            // a wildcard.
            m_engine->m_rows[DSI_MDT_TABLES] = {
                {{0, u""}, {1, u"shop"}, {2, u"orders"}, {3, u"TABLE"}},
                {{1, u"shop"}, {2, u"Orders_vt_items"}, {3, u"TABLE"}},
                {{1, u"shop"}, {2, u"order_view"}, {3, u"VIEW"}},
                {{1, u"system"}, {2, u"local"}, {3, u"SYSTEM TABLE"}, {4, u"node state"}},
                {{1, u"shop_2"}, {2, u"t_1"}, {3, u"TABLE"}},
                {{1, u"shop_2"}, {2, u"tx1"}, {3, u"TABLE"}}};
            // Two tables whose names differ in the case of one letter, so a request for "orders"
            // finds one key or two depending on how names are compared.
            m_engine->m_rows[DSI_MDT_PRIMARY_KEYS] = {
                {{30, u"shop"}, {31, u"orders"}, {32, u"id"}, {38, quarn_int16(1)}},
                {{30, u"shop"}, {31, u"Orders"}, {32, u"key"}, {38, quarn_int16(1)}}};
            // Two date types under the codes 91 and 9, so the row that comes back reveals which
            // code the request was turned into.
            m_engine->m_rows[DSI_MDT_TYPE_INFO] = {
                {{16, u"date"}, {15, quarn_int16(91)}}, {{16, u"int"}, {15, quarn_int16(4)}},
                {{16, u"old date"}, {15, quarn_int16(9)}}};
        }

        // Sends a request the way a catalog function would, with backslash as the escape character
        // and the double quote as the identifier quote. The arguments stand in the order of the
        // catalog function, and the last flag selects identifier matching.
        AutoPtr<IResult> Call(DSIMetadataTableId in_tableId, std::vector<Variant> in_restrictions,
                              bool in_filterAsIdentifier = false)
        {
            return m_engine->MakeNewMetadataResult(in_tableId, in_restrictions, quarn_wstring(u"\\"),
                                                   quarn_wstring(u"\""), in_filterAsIdentifier);
        }

        /// The given column of every row.
        std::vector<std::string> Column(IResult* in_result, quarn_uint16 in_column)
        {
            std::vector<std::string> values;
            // Reads from the current position to the end, which uses up the result; to read
            // another column, make the request again.
            while (in_result->Move(DSI_DIR_NEXT, 0))
            {
                values.push_back(Text(in_result, in_column));
            }
            return values;
        }

        // A null pointer gives a null string, meaning no restriction, while S(u"") is an empty
        // string that was really passed. The two differ: for the table type the first lets all
        // rows through and the second none. Both carry the string tag, not TYPE_NULL.
        static Variant S(const char16_t* in_text) { return in_text ? Variant(in_text) : Variant(quarn_wstring()); }
        typedef std::vector<std::string> Strings;

        // A member of the derived fixture, so it is destroyed before the statement in the base
        // fixture that it was built on.
        Quarn::Support::AutoPtr<InMemoryDataEngine> m_engine;
    };

    TEST_F(CatalogDispatchTest, TablesByPatternsAndTypes)
    {
        const Variant any = S(nullptr);
        AutoPtr<IResult> all = Call(DSI_MDT_TABLES, {any, any, any, any});
        EXPECT_EQ(Strings({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}), ColumnNames(all.Get()));
        // The rows come back in the order they were stored, and the empty catalog stays distinct
        // from the NULL ones.
        EXPECT_EQ(std::vector<std::vector<std::string>>({{"", "shop", "orders", "TABLE", "<NULL>"},
                                                          {"<NULL>", "shop", "Orders_vt_items", "TABLE", "<NULL>"},
                                                          {"<NULL>", "shop", "order_view", "VIEW", "<NULL>"},
                                                          {"<NULL>", "system", "local", "SYSTEM TABLE", "node state"},
                                                          {"<NULL>", "shop_2", "t_1", "TABLE", "<NULL>"},
                                                          {"<NULL>", "shop_2", "tx1", "TABLE", "<NULL>"}}),
                  Rows(all.Get()));

        // Arguments are catalog, schema, table and type list; the expected names are those left
        // after all four have been applied together.
        struct Case
        {
            std::vector<Variant> m_arguments;
            Strings m_tables;
        };
        // "ord%" finds orders and order_view but not Orders_vt_items, so patterns respect case, as
        // does the schema SHOP. The type list splits at commas, drops blanks and quotes and
        // ignores case. Escaped, t\_1 matches itself alone; unescaped, the underscore also takes
        // the x of tx1. An empty catalog keeps the rows whose catalog is NULL as well as the one
        // where it is empty, while "c" matches none.
        const Case cases[] = {
            {{any, S(u"shop"), S(u"ord%"), any}, {"orders", "order_view"}},
            {{any, S(u"s%"), S(u"%"), S(u"VIEW, 'system table'")}, {"order_view", "local"}},
            {{any, S(u"shop\\_2"), S(u"t\\_1"), any}, {"t_1"}},
            {{any, S(u"shop_2"), S(u"t_1"), any}, {"t_1", "tx1"}},
            {{S(u""), any, any, any}, {"orders", "Orders_vt_items", "order_view", "local", "t_1", "tx1"}},
            {{S(u"c"), any, any, any}, {}},
            {{any, any, any, S(u"")}, {}},
            {{any, S(u"SHOP"), any, any}, {}}};
        for (const Case& c : cases)
        {
            AutoPtr<IResult> result = Call(DSI_MDT_TABLES, c.m_arguments);
            EXPECT_EQ(c.m_tables, Column(result.Get(), 2)) << N(c.m_arguments[1].GetWStringValue());
        }
    }

    TEST_F(CatalogDispatchTest, IdentifiersAndOrdinaryArguments)
    {
        const Variant any = S(nullptr);
        // As an ordinary argument the name compares exactly, so Orders is left out. The temporary
        // result lives until the end of the full expression, long enough for Column to read
        // through the raw pointer.
        EXPECT_EQ(Strings({"id"}), Column(Call(DSI_MDT_PRIMARY_KEYS, {any, S(u"shop"), S(u"orders")}).Get(), 3));
        // Metadata ids compare without letter case, or exactly as quoted (case still ignored).
        EXPECT_EQ(Strings({"id", "key"}),
                  Column(Call(DSI_MDT_PRIMARY_KEYS, {any, S(u"SHOP"), S(u"orders  ")}, true).Get(), 3));
        // Blanks inside quotes count: the quoted name keeps its trailing blank and matches
        // nothing, while the unquoted one above lost its two and matched.
        EXPECT_EQ(Strings({}), Column(Call(DSI_MDT_PRIMARY_KEYS, {any, any, S(u"\"orders \"")}, true).Get(), 3));
        // Under metadata ids the pattern characters are plain characters.
        EXPECT_EQ(Strings({}), Column(Call(DSI_MDT_TABLES, {any, S(u"shop"), S(u"ord%"), any}, true).Get(), 2));
        AutoPtr<IResult> keys = Call(DSI_MDT_PRIMARY_KEYS, {any, any, S(u"orders")});
        EXPECT_EQ(Strings({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"}),
                  ColumnNames(keys.Get()));
        // The constraint name is NULL because no stored row has that tag, and the 16-bit key
        // sequence is read back as "1".
        EXPECT_EQ(std::vector<std::vector<std::string>>({{"<NULL>", "shop", "orders", "id", "1", "<NULL>"}}),
                  Rows(keys.Get()));
    }

    TEST_F(CatalogDispatchTest, TypeCodesFollowTheApplicationsODBCVersion)
    {
        // Under ODBC 3 a request for 9 is turned into 91, so it finds "date" and passes over "old
        // date", whose stored code is 9.
        EXPECT_EQ(Strings({"date"}), Column(Call(DSI_MDT_TYPE_INFO, {Variant(quarn_int16(9))}).Get(), 0));
        EXPECT_EQ(Strings({"int"}), Column(Call(DSI_MDT_TYPE_INFO, {Variant(quarn_int16(4))}).Get(), 0));
        // Type 0 asks for all types, and then both date rows appear whatever their code.
        EXPECT_EQ(Strings({"date", "int", "old date"}),
                  Column(Call(DSI_MDT_TYPE_INFO, {Variant(quarn_int16(0))}).Get(), 0));
        // The same mapping without a result around it: 9 becomes 91, while 12 has no counterpart
        // and passes unchanged. The numbers compare as text because a Variant holds them as
        // digits.
        EXPECT_EQ("91", N(m_engine->MapTypeValuesIfNecessary({Variant(quarn_int16(9))}, 0)[0].GetWStringValue()));
        EXPECT_EQ("12", N(m_engine->MapTypeValuesIfNecessary({Variant(quarn_int16(12))}, 0)[0].GetWStringValue()));

        SetODBCVersion(2);
        // A new engine is made under the new version, and it starts with an empty row map, so the
        // type rows must be stored again.
        m_engine.Reset(new InMemoryDataEngine(&m_statement));
        m_engine->m_rows[DSI_MDT_TYPE_INFO] = {{{16, u"date"}, {15, quarn_int16(91)}},
                                               {{16, u"old date"}, {15, quarn_int16(9)}}};
        // The mapping now runs the other way: 91 becomes 9 and finds "old date".
        EXPECT_EQ(Strings({"old date"}), Column(Call(DSI_MDT_TYPE_INFO, {Variant(quarn_int16(91))}).Get(), 0));
        AutoPtr<IResult> types = Call(DSI_MDT_TYPE_INFO, {Variant(quarn_int16(0))});
        const Strings names = ColumnNames(types.Get());
        // Asserted, not just expected, because the checks below index up to 11 and would read past
        // the end of a shorter list.
        ASSERT_EQ(size_t(20), names.size());
        // These positions carry the ODBC 2 names of their columns, so the version changes the
        // headings as well as the codes.
        EXPECT_EQ("PRECISION", names[2]);
        EXPECT_EQ("MONEY", names[10]);
        EXPECT_EQ("AUTO_INCREMENT", names[11]);
    }

    TEST_F(CatalogDispatchTest, WhatTheSourceIsTold)
    {
        const Variant any = S(nullptr);
        // The result is dropped at once; the test looks at what the engine noted while the source
        // was being made.
        Call(DSI_MDT_TABLES, {S(u""), S(u"shop"), S(u"ord%"), S(u"TABLE")});
        EXPECT_EQ(size_t(4), m_engine->m_filterCount);
        // Four filters but two restrictions: the catalog and the schema are told to the source,
        // while the pattern "ord%" and the type list are left to the filters.
        EXPECT_EQ(size_t(2), m_engine->m_restrictions.size());
        // The catalog was passed as an empty string and reaches the source as null. Using at()
        // makes a missing entry throw instead of quietly adding one.
        EXPECT_TRUE(m_engine->m_restrictions.at(0).IsNull());
        EXPECT_EQ("shop", N(m_engine->m_restrictions.at(1)));

        // Without row filtering here the source is told everything, and answers for it.
        SetRowFiltering(false);
        AutoPtr<IResult> unfiltered = Call(DSI_MDT_TABLES, {any, S(u"shop"), S(u"ord%"), S(u"TABLE")});
        EXPECT_EQ("ord%", N(m_engine->m_restrictions.at(2)));
        EXPECT_EQ("TABLE", N(m_engine->m_restrictions.at(3)));
        // The in-memory source ignores its restrictions, so getting all six rows shows that
        // nothing above it filtered.
        EXPECT_EQ(size_t(6), Column(unfiltered.Get(), 2).size());
    }

    TEST_F(CatalogDispatchTest, WithoutASourceTheColumnsStandAndNoRowComes)
    {
        const Variant any = S(nullptr);
        // The fixture stores no rows for this table, so the engine answers with a null source and
        // the base must supply the columns alone.
        AutoPtr<IResult> privileges = Call(DSI_MDT_COLUMN_PRIVILEGES, {any, any, S(u"orders"), any});
        EXPECT_EQ(Strings({"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "GRANTOR", "GRANTEE", "PRIVILEGE",
                           "IS_GRANTABLE"}),
                  ColumnNames(privileges.Get()));
        EXPECT_FALSE(privileges->Move(DSI_DIR_NEXT, 0));

        AutoPtr<IResult> types = Call(DSI_MDT_TABLE_TYPES, {});
        // These rows come from the table type source; all columns but TABLE_TYPE are NULL.
        EXPECT_EQ(std::vector<std::vector<std::string>>({{"<NULL>", "<NULL>", "<NULL>", "TABLE", "<NULL>"},
                                                          {"<NULL>", "<NULL>", "<NULL>", "SYSTEM TABLE", "<NULL>"},
                                                          {"<NULL>", "<NULL>", "<NULL>", "VIEW", "<NULL>"}}),
                  Rows(types.Get()));
        // The ODBC client never gets an OLE DB rowset, whatever the last argument says.
        AutoPtr<IResult> keys = Call(DSI_MDT_PRIMARY_KEYS, {any, any, S(u"orders")}, true);
        // The cast gives null for any other result class, so this checks the kind of result and
        // not its contents.
        EXPECT_NE(nullptr, dynamic_cast<FilteredMetadataResult*>(keys.Get()));
    }

    TEST_F(CatalogDispatchTest, Failures)
    {
        const Variant any = S(nullptr);
        // The number of arguments is checked per table: type info refuses none, and foreign keys
        // refuse five.
        ExpectDSIError([&] { Call(DSI_MDT_TYPE_INFO, {}); }, u"CatFnTooFewFilters");
        ExpectDSIError([&] { Call(DSI_MDT_FOREIGN_KEYS, {any, any, any, any, any}); }, u"CatFnTooFewFilters");
        // An id outside the known tables is reported with its number as the message parameter,
        // which is checked too.
        ExpectDSIError([&] { Call(static_cast<DSIMetadataTableId>(22), {}); }, u"InvalidMetadataTableID", {u"22"});
        // Empty entries between commas make the whole type list invalid; they are not skipped.
        ExpectDSIError([&] { Call(DSI_MDT_TABLES, {any, any, any, S(u"TABLE,,")}); }, u"InvalidFilterVal");
        ExpectDSIError([&] { DSIDataEngine(&m_statement).Prepare(quarn_wstring(u"SELECT 1")); }, u"FuncNotSupported");
        // The list has all five arguments, so the call gets past the count check and fails because
        // the plain base engine makes no sources itself.
        ExpectDSIError([&] { DSIDataEngine(&m_statement).MakeNewMetadataResult(DSI_MDT_STATISTICS,
                                                                              {any, any, S(u"t"), Variant(quarn_uint16(0)),
                                                                               Variant(quarn_uint16(0))},
                                                                              quarn_wstring(u"\\"), quarn_wstring(u"\""),
                                                                              false); },
                       u"FuncNotSupported");

        // An environment without a client kind cannot make data engines.
        TestEnvironment bare(&m_driver, std::nullopt);
        // The chain is built outside the check below, so that just the engine's constructor can
        // raise the expected error.
        TestConnection connection(&bare);
        TestStatement statement(&connection);
        EXPECT_THROW(DSIDataEngine engine(&statement), ErrorException);
    }

    TEST_F(CatalogDispatchTest, DirectExecutionAndTheDriversFilteringSwitch)
    {
        EXPECT_FALSE(m_engine->IsDirectExecution());
        m_engine->SetDirectExecution();
        EXPECT_TRUE(m_engine->IsDirectExecution());
        EXPECT_TRUE(m_engine->UseCatalogRowFiltering());
        // The engine is not rebuilt after the switch, yet its answer changes, so it reads the
        // driver's property when asked.
        SetRowFiltering(false);
        EXPECT_FALSE(m_engine->UseCatalogRowFiltering());
        EXPECT_TRUE(m_engine->IsODBC3Behavior());
        EXPECT_FALSE(m_engine->IsOLEDBClient());
    }

    /// The same engine for an OLE DB client, with the process's value and type
    /// factories the rowsets make their values with (as a start-up installs them).
    class OLEDBCatalogDispatchTest : public CatalogDispatchTest
    {
    protected:
        OLEDBCatalogDispatchTest() : CatalogDispatchTest(DSI_CLIENT_OLEDB) {}

        void SetUp() override
        {
            // The base SetUp makes the engine and its rows first; the factories are then added on
            // top.
            CatalogDispatchTest::SetUp();
            m_factories = Quarn::Support::MakeAutoPtr<QuarnDsiCoreTest::ProcessFactoriesGuard>(m_driver);
        }

        // Runs before the fixture is destroyed, so the factories are let go while the driver they
        // were made with still exists.
        void TearDown() override { m_factories.Reset(); }

        Quarn::Support::AutoPtr<QuarnDsiCoreTest::ProcessFactoriesGuard> m_factories;
    };

    // The OLE DB client gets a rowset adapter when the identifier flag is set and the ordinary
    // filtered result when it is not; the tests tell them apart by class.
    TEST_F(OLEDBCatalogDispatchTest, SchemaRowsetsOnlyWhenAskedForAsIdentifiers)
    {
        const Variant any = S(nullptr);
        AutoPtr<IResult> keys = Call(DSI_MDT_PRIMARY_KEYS, {any, any, S(u"orders")}, true);
        EXPECT_NE(nullptr, dynamic_cast<PrimaryKeysResultAdapter*>(keys.Get()));
        EXPECT_EQ(Strings({"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME", "TABLE_GUID", "COLUMN_PROPID",
                           "ORDINAL", "PK_NAME"}),
                  ColumnNames(keys.Get()));
        // Identifiers ignore letter case: both tables answer.
        EXPECT_EQ(std::vector<std::vector<std::string>>({{"<NULL>", "shop", "orders", "id", "<NULL>", "<NULL>", "1", "<NULL>"},
                                                          {"<NULL>", "shop", "Orders", "key", "<NULL>", "<NULL>", "1", "<NULL>"}}),
                  Rows(keys.Get()));

        // Every type is read, whatever type the request names; the rowset picks its own.
        AutoPtr<IResult> types = Call(DSI_MDT_TYPE_INFO, {Variant(quarn_int16(4))}, true);
        EXPECT_NE(nullptr, dynamic_cast<ProviderTypesResultAdapter*>(types.Get()));
        // The engine was given no filter at all, which shows that the requested type 4 was not
        // used to narrow the source.
        EXPECT_EQ(size_t(0), m_engine->m_filterCount);

        // Without the identifier flag the OLE DB client gets the plain result, in its own column shape.
        AutoPtr<IResult> plain = Call(DSI_MDT_PRIMARY_KEYS, {any, any, S(u"orders")}, false);
        EXPECT_NE(nullptr, dynamic_cast<FilteredMetadataResult*>(plain.Get()));
        // Eight columns against the six an ODBC client gets for the same table: the client kind
        // decides the shape, and the flag decides the class.
        EXPECT_EQ(size_t(8), ColumnNames(plain.Get()).size());
    }
}
