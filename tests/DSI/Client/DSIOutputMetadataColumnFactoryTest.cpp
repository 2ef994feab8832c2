// The columns of every catalog result as applications see them: names in
// both ODBC versions, NULL columns, types, nullability and lengths of the
// results of the ODBC catalog functions; the names that depend on the table
// or the client; the lists of the other tables; the refusals; a data
// engine's own helper; and the metadata a source replaces.
#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <set>
#include <vector>

#include "DSI/Client/DSIBinaryCollation.h"
#include "DSI/Core/DSIConnProperties.h"
#include "CatalogColumnTestObjects.h"

namespace QuarnDsiCatalogColumnTest
{
    namespace FactoryTestDetail
    {
        // What the tests expect of a column's SQL type. The shapes below are shared by many rows
        // of OdbcResults(), so changing one constant changes the expectation for all the columns
        // that use it.
        struct Shape
        {
            // Compared with GetSqlType(). Character columns are expected under the wide ODBC
            // codes, SQL_WVARCHAR and SQL_WCHAR, not under SQL_VARCHAR and SQL_CHAR.
            quarn_int16 m_sqlType;
            // Compared for numeric columns alone. The character shapes carry false as a filler
            // that no test looks at.
            bool m_isUnsigned;
            // SQL_NULLABLE or SQL_NO_NULLS, compared as it stands with the column's IsNullable().
            // It is declared nullability and says nothing about a column being NULL in all rows;
            // that is ExpectedColumn::m_isNullColumn.
            quarn_int32 m_nullable;
        };

        // In these names a trailing _NN stands for SQL_NO_NULLS and a leading U for an unsigned
        // type. USMALLINT_NN therefore has the same SQL type code as SMALLINT_NN, SQL_SMALLINT,
        // and differs in the flag.
        constexpr Shape VARCHAR = {SQL_WVARCHAR, false, SQL_NULLABLE};
        constexpr Shape VARCHAR_NN = {SQL_WVARCHAR, false, SQL_NO_NULLS};
        constexpr Shape CHAR = {SQL_WCHAR, false, SQL_NULLABLE};
        constexpr Shape SMALLINT = {SQL_SMALLINT, false, SQL_NULLABLE};
        constexpr Shape SMALLINT_NN = {SQL_SMALLINT, false, SQL_NO_NULLS};
        constexpr Shape USMALLINT_NN = {SQL_SMALLINT, true, SQL_NO_NULLS};
        constexpr Shape INTEGER = {SQL_INTEGER, false, SQL_NULLABLE};
        constexpr Shape INTEGER_NN = {SQL_INTEGER, false, SQL_NO_NULLS};

        /// A name column on a connection that sets no limit on names.
        constexpr quarn_uint32 NAME = 1024;

        // One row of the expectation table. The rows are brace-initialised by position, so a field
        // added or moved here has to be added or moved in each row of OdbcResults() too. Two
        // neighbouring fields of convertible types would swap without a compile error.
        struct ExpectedColumn
        {
            const char* m_odbc3Name;
            /// Null: the ODBC 3 name.
            const char* m_odbc2Name;
            // Type, sign and nullability. These are expected to be equal in ODBC 3 and ODBC 2, as
            // one shape serves both runs of the comparison.
            Shape m_shape;
            /// Of character columns; numeric columns have none.
            quarn_uint32 m_length;
            // True expects the value kind DSI_VALUE_ALWAYS_NULL, false expects
            // DSI_VALUE_FROM_SOURCE. The column must be present in the result either way, with its
            // usual name, type and length.
            bool m_isNullColumn;
        };

        // A catalog table and its columns in result order. The position in m_columns matters: the
        // test compares by index and does not search by name.
        struct ExpectedResult
        {
            // The id passed to Populate() to build the columns that are compared with m_columns.
            DSIMetadataTableId m_tableId;
            std::vector<ExpectedColumn> m_columns;
        };

        // Marks a column whose name does not change with the ODBC version. It has to be a null
        // pointer, because the test picks the ODBC 3 name by comparing m_odbc2Name with nullptr;
        // an empty string would be taken as the expected name.
        const char* const SAME = nullptr;
        // ALWAYS_NULL and ASKED name the two values of m_isNullColumn. DSI_MDT_CATALOGS shows
        // both: TABLE_CAT is ASKED because the source supplies it, while the other four columns of
        // the same five-column layout are ALWAYS_NULL.
        constexpr bool ALWAYS_NULL = true;
        constexpr bool ASKED = false;

        /// The results of the ODBC catalog functions: the columns the ODBC
        /// standard defines, in its order and with its names in ODBC 3 and
        /// ODBC 2, then the driver's own trailing columns.
        const std::vector<ExpectedResult>& OdbcResults()
        {
            // Built at the first call and kept for the rest of the run, so the returned reference
            // stays valid and callers may hold references to its elements. The four results
            // DSI_MDT_TABLES, DSI_MDT_CATALOGS, DSI_MDT_SCHEMAS and DSI_MDT_TABLE_TYPES share
            // names, shapes and lengths and differ in which columns are ALWAYS_NULL.
            static const std::vector<ExpectedResult> s_results = {
                {DSI_MDT_TABLES,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"TABLE_TYPE", SAME, VARCHAR, 32, ASKED},
                  {"REMARKS", SAME, VARCHAR, 254, ASKED}}},
                {DSI_MDT_CATALOGS,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ALWAYS_NULL},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ALWAYS_NULL},
                  {"TABLE_TYPE", SAME, VARCHAR, 32, ALWAYS_NULL},
                  {"REMARKS", SAME, VARCHAR, 254, ALWAYS_NULL}}},
                {DSI_MDT_SCHEMAS,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ALWAYS_NULL},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ALWAYS_NULL},
                  {"TABLE_TYPE", SAME, VARCHAR, 32, ALWAYS_NULL},
                  {"REMARKS", SAME, VARCHAR, 254, ALWAYS_NULL}}},
                {DSI_MDT_TABLE_TYPES,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ALWAYS_NULL},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ALWAYS_NULL},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ALWAYS_NULL},
                  {"TABLE_TYPE", SAME, VARCHAR, 32, ASKED},
                  {"REMARKS", SAME, VARCHAR, 254, ALWAYS_NULL}}},
                {DSI_MDT_TABLE_PRIVILEGES,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"GRANTOR", SAME, VARCHAR, NAME, ASKED},
                  {"GRANTEE", SAME, VARCHAR_NN, NAME, ASKED},
                  {"PRIVILEGE", SAME, VARCHAR_NN, 32, ASKED},
                  {"IS_GRANTABLE", SAME, VARCHAR, 3, ASKED}}},
                {DSI_MDT_COLUMNS,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"COLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"DATA_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"TYPE_NAME", SAME, VARCHAR_NN, 128, ASKED},
                  {"COLUMN_SIZE", "PRECISION", INTEGER, 0, ASKED},
                  {"BUFFER_LENGTH", "LENGTH", INTEGER, 0, ASKED},
                  {"DECIMAL_DIGITS", "SCALE", SMALLINT, 0, ASKED},
                  {"NUM_PREC_RADIX", "RADIX", INTEGER, 0, ASKED},
                  {"NULLABLE", SAME, SMALLINT_NN, 0, ASKED},
                  {"REMARKS", SAME, VARCHAR, 254, ASKED},
                  {"COLUMN_DEF", SAME, VARCHAR, 4000, ASKED},
                  {"SQL_DATA_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"SQL_DATETIME_SUB", SAME, SMALLINT, 0, ASKED},
                  {"CHAR_OCTET_LENGTH", SAME, INTEGER, 0, ASKED},
                  {"ORDINAL_POSITION", SAME, INTEGER_NN, 0, ASKED},
                  {"IS_NULLABLE", SAME, VARCHAR, 254, ASKED},
                  {"USER_DATA_TYPE", SAME, USMALLINT_NN, 0, ASKED}}},
                {DSI_MDT_COLUMN_PRIVILEGES,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"COLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"GRANTOR", SAME, VARCHAR, NAME, ASKED},
                  {"GRANTEE", SAME, VARCHAR_NN, NAME, ASKED},
                  {"PRIVILEGE", SAME, VARCHAR_NN, 32, ASKED},
                  {"IS_GRANTABLE", SAME, VARCHAR, 3, ASKED}}},
                {DSI_MDT_FOREIGN_KEYS,
                 {{"PKTABLE_CAT", "PKTABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"PKTABLE_SCHEM", "PKTABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"PKTABLE_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"PKCOLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"FKTABLE_CAT", "FKTABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"FKTABLE_SCHEM", "FKTABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"FKTABLE_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"FKCOLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"KEY_SEQ", SAME, SMALLINT_NN, 0, ASKED},
                  {"UPDATE_RULE", SAME, SMALLINT, 0, ASKED},
                  {"DELETE_RULE", SAME, SMALLINT, 0, ASKED},
                  {"FK_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"PK_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"DEFERRABILITY", SAME, SMALLINT, 0, ASKED}}},
                {DSI_MDT_PRIMARY_KEYS,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"TABLE_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"COLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"KEY_SEQ", SAME, SMALLINT_NN, 0, ASKED},
                  {"PK_NAME", SAME, VARCHAR, NAME, ASKED}}},
                {DSI_MDT_SPECIAL_COLUMNS,
                 {{"SCOPE", SAME, SMALLINT, 0, ASKED},
                  {"COLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"DATA_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"TYPE_NAME", SAME, VARCHAR_NN, 128, ASKED},
                  {"COLUMN_SIZE", "PRECISION", INTEGER, 0, ASKED},
                  {"BUFFER_LENGTH", "LENGTH", INTEGER, 0, ASKED},
                  {"DECIMAL_DIGITS", "SCALE", SMALLINT, 0, ASKED},
                  {"PSEUDO_COLUMN", SAME, SMALLINT, 0, ASKED}}},
                {DSI_MDT_STATISTICS,
                 {{"TABLE_CAT", "TABLE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"TABLE_SCHEM", "TABLE_OWNER", VARCHAR, NAME, ASKED},
                  {"TABLE_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"NON_UNIQUE", SAME, SMALLINT, 0, ASKED},
                  {"INDEX_QUALIFIER", SAME, VARCHAR, NAME, ASKED},
                  {"INDEX_NAME", SAME, VARCHAR, NAME, ASKED},
                  {"TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"ORDINAL_POSITION", "SEQ_IN_INDEX", INTEGER_NN, 0, ASKED},
                  {"COLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"ASC_OR_DESC", "COLLATION", CHAR, 1, ASKED},
                  {"CARDINALITY", SAME, INTEGER, 0, ASKED},
                  {"PAGES", SAME, INTEGER, 0, ASKED},
                  {"FILTER_CONDITION", SAME, VARCHAR, NAME, ASKED}}},
                {DSI_MDT_PROCEDURES,
                 {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"PROCEDURE_SCHEM", "PROCEDURE_OWNER", VARCHAR, NAME, ASKED},
                  {"PROCEDURE_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"NUM_INPUT_PARAMS", SAME, INTEGER, 0, ASKED},
                  {"NUM_OUTPUT_PARAMS", SAME, INTEGER, 0, ASKED},
                  {"NUM_RESULT_SETS", SAME, INTEGER, 0, ASKED},
                  {"REMARKS", SAME, VARCHAR, 254, ASKED},
                  {"PROCEDURE_TYPE", SAME, SMALLINT, 0, ASKED}}},
                {DSI_MDT_PROCEDURE_COLUMNS,
                 {{"PROCEDURE_CAT", "PROCEDURE_QUALIFIER", VARCHAR, NAME, ASKED},
                  {"PROCEDURE_SCHEM", "PROCEDURE_OWNER", VARCHAR, NAME, ASKED},
                  {"PROCEDURE_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"COLUMN_NAME", SAME, VARCHAR_NN, NAME, ASKED},
                  {"COLUMN_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"DATA_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"TYPE_NAME", SAME, VARCHAR_NN, 128, ASKED},
                  {"COLUMN_SIZE", "PRECISION", INTEGER, 0, ASKED},
                  {"BUFFER_LENGTH", "LENGTH", INTEGER, 0, ASKED},
                  {"DECIMAL_DIGITS", "SCALE", SMALLINT, 0, ASKED},
                  {"NUM_PREC_RADIX", "RADIX", INTEGER, 0, ASKED},
                  {"NULLABLE", SAME, SMALLINT_NN, 0, ASKED},
                  {"REMARKS", SAME, VARCHAR, 254, ASKED},
                  {"COLUMN_DEF", SAME, VARCHAR, 4000, ASKED},
                  {"SQL_DATA_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"SQL_DATETIME_SUB", SAME, SMALLINT, 0, ASKED},
                  {"CHAR_OCTET_LENGTH", SAME, INTEGER, 0, ASKED},
                  {"ORDINAL_POSITION", SAME, INTEGER_NN, 0, ASKED},
                  {"IS_NULLABLE", SAME, VARCHAR, 254, ASKED},
                  {"IS RESULT SET COLUMN", SAME, USMALLINT_NN, 0, ASKED},
                  {"USER_DATA_TYPE", SAME, USMALLINT_NN, 0, ASKED}}},
                {DSI_MDT_TYPE_INFO,
                 {{"TYPE_NAME", SAME, VARCHAR_NN, 128, ASKED},
                  {"DATA_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"COLUMN_SIZE", "PRECISION", INTEGER, 0, ASKED},
                  {"LITERAL_PREFIX", SAME, VARCHAR, 32, ASKED},
                  {"LITERAL_SUFFIX", SAME, VARCHAR, 32, ASKED},
                  {"CREATE_PARAMS", SAME, VARCHAR, 32, ASKED},
                  {"NULLABLE", SAME, SMALLINT_NN, 0, ASKED},
                  {"CASE_SENSITIVE", SAME, SMALLINT_NN, 0, ASKED},
                  {"SEARCHABLE", SAME, SMALLINT_NN, 0, ASKED},
                  {"UNSIGNED_ATTRIBUTE", SAME, SMALLINT, 0, ASKED},
                  {"FIXED_PREC_SCALE", "MONEY", SMALLINT_NN, 0, ASKED},
                  {"AUTO_UNIQUE_VALUE", "AUTO_INCREMENT", SMALLINT, 0, ASKED},
                  {"LOCAL_TYPE_NAME", SAME, VARCHAR, 128, ASKED},
                  {"MINIMUM_SCALE", SAME, SMALLINT, 0, ASKED},
                  {"MAXIMUM_SCALE", SAME, SMALLINT, 0, ASKED},
                  {"SQL_DATA_TYPE", SAME, SMALLINT_NN, 0, ASKED},
                  {"SQL_DATETIME_SUB", SAME, SMALLINT, 0, ASKED},
                  {"NUM_PREC_RADIX", "RADIX", INTEGER, 0, ASKED},
                  {"INTERVAL_PRECISION", SAME, SMALLINT, 0, ASKED},
                  {"USER_DATA_TYPE", SAME, USMALLINT_NN, 0, ASKED}}},
            };
            return s_results;
        }

        // Separates the columns whose length and collation are checked from the numeric ones whose
        // sign is checked. It knows the two wide types the shapes use; a shape with another
        // character type would have to be added here, or it would be checked as a number.
        bool IsCharacter(quarn_int16 in_sqlType) { return (SQL_WVARCHAR == in_sqlType) || (SQL_WCHAR == in_sqlType); }

        // Flattens a column list into one string, so that a single comparison covers names, order,
        // count and NULL columns. A column without a source value gets a star: TABLE_NAME from the
        // source followed by a NULL TABLE_GUID gives "TABLE_NAME,TABLE_GUID*".
        std::string Names(const DSIOutputMetadataColumnVector& in_columns)
        {
            std::string names;
            for (const auto& column : in_columns)
            {
                // The comma goes in front of a name once something has been written, so the first
                // name has none and the string does not end in one. The parentheses are needed
                // because + binds tighter than the conditional operator.
                names += (names.empty() ? "" : ",") + Name(column.Get());
                if (DSI_VALUE_ALWAYS_NULL == column->GetValueKind())
                {
                    names += "*";
                }
            }
            return names;
        }
    }

    using namespace FactoryTestDetail;

    /// Over a connection that sets no limit on any kind of name.
    class OutputMetadataColumnFactoryTest : public CatalogColumnTest
    {
    protected:
        // Sets all seven name limits to 0, which the tests take as "no limit"; the name columns
        // then report 1024, the value of NAME. A test that wants a limit sets it afterwards in its
        // own body, and since GoogleTest builds a new fixture for each test, the constructor runs
        // again before the next one.
        OutputMetadataColumnFactoryTest()
        {
            for (quarn_int32 key : {DSI_CONN_MAX_CATALOG_NAME_LEN, DSI_CONN_MAX_SCHEMA_NAME_LEN,
                                    DSI_CONN_MAX_TABLE_NAME_LEN, DSI_CONN_MAX_PROCEDURE_NAME_LEN,
                                    DSI_CONN_MAX_COLUMN_NAME_LEN, DSI_CONN_MAX_USER_NAME_LEN,
                                    DSI_CONN_MAX_IDENTIFIER_LEN})
            {
                SetConnectionLength(key, 0);
            }
        }
    };

    // Compares OdbcResults() with what Populate() builds, once with ODBC 3 and once with ODBC 2
    // names. The second argument of Populate() is false here, which selects the lists for ODBC
    // clients; the OLE DB lists have tests of their own.
    TEST_F(OutputMetadataColumnFactoryTest, TheOdbcCatalogResultsAreThoseApplicationsExpect)
    {
        // Guards the table itself: if a result were dropped from OdbcResults(), the loop below
        // would pass without having looked at it.
        ASSERT_EQ(14u, OdbcResults().size());
        for (const ExpectedResult& result : OdbcResults())
        {
            for (bool isODBC3 : {true, false})
            {
                // Both loops run the same assertions many times, so the trace is what tells which
                // table and version a failure belongs to. The inner trace adds the column name.
                SCOPED_TRACE("table " + std::to_string(result.m_tableId) + (isODBC3 ? " ODBC 3" : " ODBC 2"));
                DSIOutputMetadataColumnVector columns = Populate(result.m_tableId, false, isODBC3);
                // A fatal assertion, because the loop below indexes both vectors with one index;
                // with more columns than expected rows it would read past the end of m_columns. It
                // ends the whole test, so the results after a wrong count are not compared in that
                // run.
                ASSERT_EQ(result.m_columns.size(), columns.size());
                for (std::size_t index = 0; index < columns.size(); ++index)
                {
                    const ExpectedColumn& expected = result.m_columns[index];
                    DSIOutputMetadataColumn* column = columns[index].Get();
                    // With the COLUMN_SIZE row this gives "COLUMN_SIZE" for ODBC 3 and "PRECISION"
                    // for ODBC 2. With a SAME row, such as TABLE_NAME, the null second name
                    // selects the first name in both versions.
                    const std::string name =
                        (isODBC3 || (nullptr == expected.m_odbc2Name)) ? expected.m_odbc3Name : expected.m_odbc2Name;
                    SCOPED_TRACE(name);

                    EXPECT_EQ(name, Name(column));
                    quarn_wstring label;
                    // The label, which an application may show as a heading, has to follow the
                    // ODBC version just as the name does, so both are compared with the same
                    // string.
                    column->GetLabel(label);
                    EXPECT_EQ(name, N(label));
                    EXPECT_EQ(expected.m_isNullColumn ? DSI_VALUE_ALWAYS_NULL : DSI_VALUE_FROM_SOURCE,
                              column->GetValueKind());

                    EXPECT_EQ(expected.m_shape.m_sqlType, column->GetMetadata()->GetSqlType());
                    // Signedness has no meaning for character types, so it is left out for them.
                    // For numbers it is what tells USER_DATA_TYPE, an unsigned SQL_SMALLINT, from
                    // DATA_TYPE, a signed one.
                    if (!IsCharacter(expected.m_shape.m_sqlType))
                    {
                        EXPECT_EQ(expected.m_shape.m_isUnsigned, column->GetMetadata()->IsUnsigned());
                    }
                    EXPECT_EQ(expected.m_shape.m_nullable, column->IsNullable());
                    // Checked for numbers as well, where the rows expect 0. For character columns
                    // the same length must also come from the type metadata and from
                    // GetColumnSize(): TABLE_TYPE, for example, has to report 32 in all three
                    // places.
                    EXPECT_EQ(expected.m_length, column->GetColumnMetadata()->m_columnLength);
                    if (IsCharacter(expected.m_shape.m_sqlType))
                    {
                        EXPECT_EQ(expected.m_length, column->GetMetadata()->GetLengthOrIntervalPrecision());
                        EXPECT_EQ(expected.m_length, column->GetColumnSize());
                    }

                    // What every catalog column says about itself.
                    EXPECT_FALSE(column->IsUnnamed());
                    EXPECT_FALSE(column->IsAutoUnique());
                    EXPECT_FALSE(column->IsCaseSensitive());
                    EXPECT_EQ(SQL_PRED_NONE, column->GetSearchable());
                    EXPECT_EQ(SQL_ATTR_READONLY, column->GetUpdatable());
                    // Compares addresses, so the column must hold the shared binary collation
                    // instance itself; another object that collates the same way would fail.
                    // Numeric columns are held to this too.
                    EXPECT_EQ(DSIBinaryCollation::GetInstance().Get(), column->GetCollation().Get());
                }
            }
        }
    }

    // Starts from the fixture's unlimited names, limits two kinds and looks at which columns
    // shrink. Limits that were left at 0 must keep giving 1024.
    TEST_F(OutputMetadataColumnFactoryTest, NameColumnsFollowTheConnectionsLimits)
    {
        SetConnectionLength(DSI_CONN_MAX_CATALOG_NAME_LEN, 128);
        SetConnectionLength(DSI_CONN_MAX_COLUMN_NAME_LEN, 128);
        DSIOutputMetadataColumnVector tables = Populate(DSI_MDT_TABLES, false, true);
        // Position 0 is the catalog column and follows its new limit in the type metadata and in
        // the column size. Position 1 is the schema column, whose own limit is still 0.
        EXPECT_EQ(128u, tables[0]->GetMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(128u, tables[0]->GetColumnSize());
        EXPECT_EQ(1024u, tables[1]->GetColumnSize());

        DSIOutputMetadataColumnVector keys = Populate(DSI_MDT_FOREIGN_KEYS, false, true);
        // The catalogs and the column and key names of both sides; not the table names.
        for (std::size_t index : {0, 3, 4, 7, 11, 12})
        {
            // Positions 0 and 4 are PKTABLE_CAT and FKTABLE_CAT and follow the catalog limit.
            // Positions 3 and 7 are the column names, 11 and 12 are FK_NAME and PK_NAME: key names
            // have no limit of their own in this test and take the one for column names.
            EXPECT_EQ(128u, keys[index]->GetColumnSize()) << Name(keys[index].Get());
        }
        // Positions 2 and 6 are PKTABLE_NAME and FKTABLE_NAME. They follow the table-name limit,
        // which is still 0, and so show that the limit for columns does not spill over to tables.
        EXPECT_EQ(1024u, keys[2]->GetColumnSize());
        EXPECT_EQ(1024u, keys[6]->GetColumnSize());
    }

    // Builds one column at a time through Create() instead of whole lists, which also reaches
    // combinations that a list would not contain. The cases fix which rule wins when the table,
    // the client and the ODBC version would each give another name.
    TEST_F(OutputMetadataColumnFactoryTest, NamesThatDependOnTheTableOrTheClient)
    {
        // The first five fields stand in the order of Create()'s parameters, and the last is the
        // name expected back. Rows are filled by position, so the three flags are easy to swap by
        // mistake.
        struct Case
        {
            DSIMetadataTableId m_tableId;
            // The column's tag, not its position in a list. Tag 17 is the size column, for
            // example, which stands at position 6 in the ODBC list of DSI_MDT_COLUMNS and at
            // position 2 in that of DSI_MDT_TYPE_INFO.
            quarn_int32 m_tag;
            // An OLE DB name, where the column has one, wins over the ODBC version: tag 0 of
            // DSI_MDT_TABLES is TABLE_CATALOG even with m_isODBC3 false. Tag 17 has none, so with
            // the same flags it becomes PRECISION, the ODBC 2 name.
            bool m_isOLEDB;
            // Changes names in DSI_MDT_TYPE_INFO: tag 17 becomes PRECISION although the version is
            // ODBC 3. The same tag in DSI_MDT_COLUMNS keeps COLUMN_SIZE, so the flag has to be
            // judged together with the table.
            bool m_isAlternate;
            // Chooses between the two ODBC names where neither the client nor the table has
            // decided. Function columns are a case where the table decides: tag 19 is SCALE there
            // under ODBC 3, while DSI_MDT_COLUMNS gives DECIMAL_DIGITS.
            bool m_isODBC3;
            const char* m_name;
        };
        const bool Y = true;
        const bool n = false;
        // Many rows come in pairs that differ in one input, so that a failure points at the rule
        // for that input. Tag 26 is SEQ_IN_INDEX in DSI_MDT_STATISTICS under ODBC 2 but stays
        // ORDINAL_POSITION in DSI_MDT_COLUMNS. Tag 29 for an OLE DB client is PK_TABLE_CATALOG in
        // foreign keys and plain TABLE_CATALOG in primary keys. When a naming rule changes, change
        // or add both halves of its pair.
        const Case cases[] = {
            // Catalog and schema columns of procedures, functions and OLE DB catalog lists.
            {DSI_MDT_TABLES, 0, n, n, Y, "TABLE_CAT"},
            {DSI_MDT_TABLES, 0, n, n, n, "TABLE_QUALIFIER"},
            {DSI_MDT_TABLES, 0, Y, n, n, "TABLE_CATALOG"},
            {DSI_MDT_PROCEDURES, 0, n, n, Y, "PROCEDURE_CAT"},
            {DSI_MDT_PROCEDURE_COLUMNS, 0, n, n, n, "PROCEDURE_QUALIFIER"},
            {DSI_MDT_PROCEDURES, 0, Y, n, n, "PROCEDURE_CATALOG"},
            {DSI_MDT_FUNCTIONS, 0, n, n, Y, "FUNCTION_CAT"},
            {DSI_MDT_FUNCTION_COLUMNS, 0, Y, n, n, "FUNCTION_CAT"},
            {DSI_MDT_CATALOGS, 0, Y, n, Y, "CATALOG_NAME"},
            {DSI_MDT_CATALOGS, 0, Y, n, n, "CATALOG_NAME"},
            {DSI_MDT_CATALOG_SCHEMAS, 0, Y, n, Y, "CATALOG_NAME"},
            {DSI_MDT_CATALOGS, 0, n, n, Y, "TABLE_CAT"},
            {DSI_MDT_PROCEDURES, 1, n, n, n, "PROCEDURE_OWNER"},
            {DSI_MDT_PROCEDURE_COLUMNS, 1, Y, n, Y, "PROCEDURE_SCHEMA"},
            {DSI_MDT_FUNCTIONS, 1, n, n, n, "FUNCTION_SCHEM"},
            {DSI_MDT_CATALOG_SCHEMAS, 1, Y, n, Y, "SCHEMA_NAME"},
            {DSI_MDT_CATALOG_SCHEMAS, 1, n, n, Y, "TABLE_SCHEM"},
            {DSI_MDT_SCHEMAS, 1, Y, n, Y, "TABLE_SCHEMA"},
            {DSI_MDT_FUNCTIONS, 5, n, n, Y, "FUNCTION_NAME"},
            {DSI_MDT_PROCEDURES, 5, Y, n, Y, "PROCEDURE_NAME"},
            // OLE DB names, and the columns without one following the ODBC version.
            {DSI_MDT_CATALOGS, 4, Y, n, Y, "DESCRIPTION"},
            {DSI_MDT_CATALOGS, 4, Y, n, n, "DESCRIPTION"},
            {DSI_MDT_COLUMNS, 17, Y, n, Y, "COLUMN_SIZE"},
            {DSI_MDT_COLUMNS, 17, Y, n, n, "PRECISION"},
            {DSI_MDT_TABLE_PRIVILEGES, 13, Y, n, Y, "PRIVILEGE_TYPE"},
            {DSI_MDT_COLUMNS, 22, Y, n, Y, "COLUMN_DEFAULT"},
            {DSI_MDT_COLUMNS, 25, Y, n, Y, "CHARACTER_OCTET_LENGTH"},
            {DSI_MDT_FOREIGN_KEYS, 36, Y, n, Y, "FK_TABLE_NAME"},
            {DSI_MDT_FOREIGN_KEYS, 38, Y, n, Y, "ORDINAL"},
            // The size columns of function parameters and of the alternate client's types.
            {DSI_MDT_TYPE_INFO, 17, n, n, Y, "COLUMN_SIZE"},
            {DSI_MDT_TYPE_INFO, 17, n, Y, Y, "PRECISION"},
            {DSI_MDT_COLUMNS, 17, n, Y, Y, "COLUMN_SIZE"},
            {DSI_MDT_FUNCTION_COLUMNS, 17, n, n, Y, "PRECISION"},
            {DSI_MDT_FUNCTION_COLUMNS, 19, n, n, Y, "SCALE"},
            {DSI_MDT_FUNCTION_COLUMNS, 20, n, n, Y, "RADIX"},
            {DSI_MDT_COLUMNS, 19, n, n, Y, "DECIMAL_DIGITS"},
            {DSI_MDT_COLUMNS, 20, n, n, Y, "NUM_PREC_RADIX"},
            // Index positions under ODBC 2, whatever the client.
            {DSI_MDT_STATISTICS, 26, n, n, n, "SEQ_IN_INDEX"},
            {DSI_MDT_STATISTICS, 26, Y, n, n, "SEQ_IN_INDEX"},
            {DSI_MDT_STATISTICS, 26, n, n, Y, "ORDINAL_POSITION"},
            {DSI_MDT_COLUMNS, 26, n, n, n, "ORDINAL_POSITION"},
            // Primary-key columns: their own names in foreign-key lists only.
            {DSI_MDT_FOREIGN_KEYS, 29, Y, n, Y, "PK_TABLE_CATALOG"},
            {DSI_MDT_FOREIGN_KEYS, 30, Y, n, n, "PK_TABLE_SCHEMA"},
            {DSI_MDT_FOREIGN_KEYS, 31, Y, n, Y, "PK_TABLE_NAME"},
            {DSI_MDT_FOREIGN_KEYS, 32, Y, n, Y, "PK_COLUMN_NAME"},
            {DSI_MDT_FOREIGN_KEYS, 31, n, n, n, "PKTABLE_NAME"},
            {DSI_MDT_PRIMARY_KEYS, 29, Y, n, Y, "TABLE_CATALOG"},
            {DSI_MDT_PRIMARY_KEYS, 30, n, n, n, "TABLE_OWNER"},
            {DSI_MDT_PRIMARY_KEYS, 32, Y, n, Y, "COLUMN_NAME"},
            // The alternate client's auto-increment column; the property ids of tables.
            {DSI_MDT_TYPE_INFO, 60, n, Y, Y, "AUTO_INCREMENT"},
            {DSI_MDT_TYPE_INFO, 60, n, n, Y, "AUTO_UNIQUE_VALUE"},
            {DSI_MDT_TABLES, 100, Y, n, Y, "TABLE_PROPID"},
            {DSI_MDT_COLUMNS, 100, Y, n, Y, "COLUMN_PROPID"},
            // Same names, different columns.
            {DSI_MDT_PROCEDURE_COLUMNS, 71, n, n, n, "IS RESULT SET COLUMN"},
            {DSI_MDT_PROCEDURE_COLUMNS, 110, Y, n, Y, "IS_NULLABLE"},
            {DSI_MDT_USER_DEFINED_TYPES, 115, n, n, Y, "TYPE_NAME"},
            {DSI_MDT_USER_DEFINED_TYPES, 119, n, n, Y, "DATA_TYPE"},
        };
        for (const Case& c : cases)
        {
            // The trace names the table and the tag but not the flags. Several rows share both, as
            // with tag 17 of DSI_MDT_TYPE_INFO, and are then told apart by the expected name.
            SCOPED_TRACE(std::string(c.m_name) + ": table " + std::to_string(c.m_tableId) + ", tag " +
                         std::to_string(c.m_tag));
            // The column belongs to the temporary that Create() returns and lives until the end of
            // this statement. Name() is therefore called inside the same expression; a raw pointer
            // kept for the next line would dangle.
            EXPECT_EQ(c.m_name, Name(Create(c.m_tableId, c.m_tag, c.m_isOLEDB, c.m_isAlternate, c.m_isODBC3).Get()));
        }
    }

    // Populate() takes no argument for the alternate client, unlike Create(). The kind is changed
    // between calls on the same fixture, and each following list must show the new kind, so a
    // value remembered from the first call would fail here.
    TEST_F(OutputMetadataColumnFactoryTest, TheAlternateClientIsTheEnvironmentsAtEachCall)
    {
        // The starting point, before a client kind is set: position 2 of the type list has its
        // usual ODBC 3 name.
        EXPECT_EQ("COLUMN_SIZE", Name(Populate(DSI_MDT_TYPE_INFO, false, true)[2].Get()));
        SetClientKind(DSI_CLIENT_ALTERNATE);
        DSIOutputMetadataColumnVector alternate = Populate(DSI_MDT_TYPE_INFO, false, true);
        // Positions 2 and 11 are the two columns of this list whose names the alternate client
        // changes. The version passed is still ODBC 3, so PRECISION and AUTO_INCREMENT cannot come
        // from the ODBC 2 names.
        EXPECT_EQ("PRECISION", Name(alternate[2].Get()));
        EXPECT_EQ("AUTO_INCREMENT", Name(alternate[11].Get()));
        // Still the alternate client: the size column of DSI_MDT_COLUMNS, at position 6, is not
        // affected.
        EXPECT_EQ("COLUMN_SIZE", Name(Populate(DSI_MDT_COLUMNS, false, true)[6].Get()));
        SetClientKind(DSI_CLIENT_OLEDB);
        // Another kind than the alternate one brings the usual name back. The list asked for is
        // the ODBC one, since the second argument is false; setting the client kind and choosing
        // the OLE DB list are separate inputs.
        EXPECT_EQ("AUTO_UNIQUE_VALUE", Name(Populate(DSI_MDT_TYPE_INFO, false, true)[11].Get()));
    }

    // Passes true as the second argument of Populate() and compares whole lists through Names(),
    // where a star marks a column that is NULL in all rows. The OLE DB lists differ from the ODBC
    // ones in columns and order as well as in names, so positions known from OdbcResults() do not
    // carry over.
    TEST_F(OutputMetadataColumnFactoryTest, OleDbClientsGetTheirOwnLists)
    {
        EXPECT_EQ("TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,TABLE_TYPE,TABLE_GUID*,DESCRIPTION,TABLE_PROPID*,"
                  "DATE_CREATED*,DATE_MODIFIED*",
                  Names(Populate(DSI_MDT_TABLES, true, true)));
        for (bool isODBC3 : {true, false})
        {
            // Both columns have OLE DB names, so the ODBC version has nothing left to decide.
            // Compare the type list below, where it does.
            EXPECT_EQ("CATALOG_NAME,DESCRIPTION", Names(Populate(DSI_MDT_CATALOGS, true, isODBC3)));
        }
        // The schema list alone leaves the catalog column NULL. The list of
        // DSI_MDT_CATALOG_SCHEMAS that follows has a catalog from the source, and names its first
        // two columns CATALOG_NAME and SCHEMA_NAME instead.
        EXPECT_EQ("TABLE_CATALOG*,TABLE_SCHEMA,SCHEMA_OWNER*,DEFAULT_CHARACTER_SET_CATALOG*,"
                  "DEFAULT_CHARACTER_SET_SCHEMA*,DEFAULT_CHARACTER_SET_NAME*",
                  Names(Populate(DSI_MDT_SCHEMAS, true, true)));
        EXPECT_EQ("CATALOG_NAME,SCHEMA_NAME,SCHEMA_OWNER*,DEFAULT_CHARACTER_SET_CATALOG*,"
                  "DEFAULT_CHARACTER_SET_SCHEMA*,DEFAULT_CHARACTER_SET_NAME*",
                  Names(Populate(DSI_MDT_CATALOG_SCHEMAS, true, true)));
        EXPECT_EQ("TYPE_NAME,DATA_TYPE,COLUMN_SIZE,LITERAL_PREFIX,LITERAL_SUFFIX,CREATE_PARAMS,NULLABLE,"
                  "CASE_SENSITIVE,SEARCHABLE,UNSIGNED_ATTRIBUTE,FIXED_PREC_SCALE,AUTO_UNIQUE_VALUE,LOCAL_TYPE_NAME,"
                  "MINIMUM_SCALE,MAXIMUM_SCALE,TABLE_GUID*,TYPELIB*,VERSION*,IS_LONG,BEST_MATCH,IS_FIXEDLENGTH",
                  Names(Populate(DSI_MDT_TYPE_INFO, true, true)));
        // The same 21 columns as in the previous check, now with ODBC 2 names. Three change:
        // COLUMN_SIZE to PRECISION, FIXED_PREC_SCALE to MONEY and AUTO_UNIQUE_VALUE to
        // AUTO_INCREMENT. These have no OLE DB name and so follow the version.
        EXPECT_EQ("TYPE_NAME,DATA_TYPE,PRECISION,LITERAL_PREFIX,LITERAL_SUFFIX,CREATE_PARAMS,NULLABLE,"
                  "CASE_SENSITIVE,SEARCHABLE,UNSIGNED_ATTRIBUTE,MONEY,AUTO_INCREMENT,LOCAL_TYPE_NAME,"
                  "MINIMUM_SCALE,MAXIMUM_SCALE,TABLE_GUID*,TYPELIB*,VERSION*,IS_LONG,BEST_MATCH,IS_FIXEDLENGTH",
                  Names(Populate(DSI_MDT_TYPE_INFO, true, false)));
        // The grantor and grantee come first here, while the ODBC list has them after the table
        // name.
        EXPECT_EQ("GRANTOR,GRANTEE,TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,PRIVILEGE_TYPE,IS_GRANTABLE",
                  Names(Populate(DSI_MDT_TABLE_PRIVILEGES, true, true)));
        // The sequence number is named ORDINAL here and KEY_SEQ in the ODBC list. PK_NAME comes
        // before FK_NAME, the reverse of the ODBC order.
        EXPECT_EQ("PK_TABLE_CATALOG,PK_TABLE_SCHEMA,PK_TABLE_NAME,PK_COLUMN_NAME,PK_COLUMN_GUID*,PK_COLUMN_PROPID*,"
                  "FK_TABLE_CATALOG,FK_TABLE_SCHEMA,FK_TABLE_NAME,FK_COLUMN_NAME,FK_COLUMN_GUID*,FK_COLUMN_PROPID*,"
                  "ORDINAL,UPDATE_RULE,DELETE_RULE,PK_NAME,FK_NAME,DEFERRABILITY",
                  Names(Populate(DSI_MDT_FOREIGN_KEYS, true, true)));
        // PROCEDURE_TYPE is the fourth column here and the last one in the ODBC list, and the
        // three parameter and result-set counts of that list are absent.
        EXPECT_EQ("PROCEDURE_CATALOG,PROCEDURE_SCHEMA,PROCEDURE_NAME,PROCEDURE_TYPE,PROCEDURE_DEFINITION*,"
                  "DESCRIPTION,DATE_CREATED*,DATE_MODIFIED*",
                  Names(Populate(DSI_MDT_PROCEDURES, true, true)));
        // One list for every client, with the OLE DB names where there are any.
        EXPECT_EQ("TABLE_CATALOG,TABLE_SCHEMA,TABLE_NAME,NON_UNIQUE,INDEX_QUALIFIER,INDEX_NAME,TYPE,ORDINAL_POSITION,"
                  "COLUMN_NAME,ASC_OR_DESC,CARDINALITY,PAGES,FILTER_CONDITION",
                  Names(Populate(DSI_MDT_STATISTICS, true, true)));
    }

    // Covers types and lengths that the ODBC comparison does not reach, because they belong to OLE
    // DB lists. The first half searches all the lists for SQL_WCHAR columns; the second half looks
    // at single columns by position.
    TEST_F(OutputMetadataColumnFactoryTest, FixedLengthCharacterColumnsAndLengthsOfOleDbNumbers)
    {
        // Fixed-length character columns are the index sort order and the
        // OLE DB type library, version and default character set columns.
        std::set<quarn_int32> fixedLength;
        // The table ids are an enumeration without an increment operator, hence the cast. The loop
        // relies on the ids being consecutive and on DSI_MDT_USER_DEFINED_TYPES being the last; an
        // id added behind it would not be visited.
        for (DSIMetadataTableId tableId = DSI_MDT_TABLES; tableId <= DSI_MDT_USER_DEFINED_TYPES;
             tableId = static_cast<DSIMetadataTableId>(tableId + 1))
        {
            for (bool isOLEDB : {false, true})
            {
                // The vector returned by Populate() is kept alive by the range-based loop until
                // the loop ends, so the columns may be used in the body.
                for (const auto& column : Populate(tableId, isOLEDB, true))
                {
                    if (SQL_WCHAR == column->GetMetadata()->GetSqlType())
                    {
                        // A set, because a tag may turn up in several lists: the default character
                        // set columns, for instance, are in both the schema list and the
                        // catalog-and-schema list.
                        fixedLength.insert(column->GetColumnTag());
                    }
                }
            }
        }
        // The parentheses around the set are needed: the preprocessor does not treat braces as
        // grouping and would split the macro's arguments at the commas inside them. The set must
        // match exactly, so an extra fixed-length column fails as well as a missing one.
        EXPECT_EQ((std::set<quarn_int32>{47, 102, 103, 104, 105, 106}), fixedLength);

        DSIOutputMetadataColumnVector schemas = Populate(DSI_MDT_SCHEMAS, true, true);
        // Position 3 is DEFAULT_CHARACTER_SET_CATALOG, which holds a name and gets the unlimited
        // 1024. Position 5 is DEFAULT_CHARACTER_SET_NAME, with a length of its own, 128.
        EXPECT_EQ(1024u, schemas[3]->GetColumnSize());
        EXPECT_EQ(128u, schemas[5]->GetColumnSize());
        EXPECT_EQ(SQL_NO_NULLS, schemas[5]->IsNullable());
        DSIOutputMetadataColumnVector types = Populate(DSI_MDT_TYPE_INFO, true, true);
        // In the OLE DB type list position 15 is TABLE_GUID, 16 is TYPELIB and 18 is IS_LONG.
        // Inserting a column before them shifts these numbers.
        EXPECT_EQ(SQL_WCHAR, types[16]->GetMetadata()->GetSqlType());
        EXPECT_EQ(128u, types[16]->GetColumnSize());
        EXPECT_EQ(SQL_GUID, types[15]->GetMetadata()->GetSqlType());
        EXPECT_EQ(SQL_BIT, types[18]->GetMetadata()->GetSqlType());

        // The two numeric columns that carry a length: the maximum character
        // length and the procedure columns' nullability flag.
        DSIOutputMetadataColumnVector columns = Populate(DSI_MDT_COLUMNS, true, true);
        // Borrowed from the vector, as is the pointer to the nullability flag further down. Both
        // vectors are named variables because the pointers are used over several statements and
        // are valid only as long as their columns are.
        DSIOutputMetadataColumn* maximumLength = columns[13].Get();
        EXPECT_EQ("CHARACTER_MAXIMUM_LENGTH", Name(maximumLength));
        EXPECT_EQ(SQL_INTEGER, maximumLength->GetMetadata()->GetSqlType());
        EXPECT_TRUE(maximumLength->GetMetadata()->IsUnsigned());
        // The length is kept in the column metadata although the type is an integer. Numeric
        // columns in OdbcResults() have 0 in this place.
        EXPECT_EQ(128u, maximumLength->GetColumnMetadata()->m_columnLength);
        // Position 7 of the OLE DB table list is DATE_CREATED. It is NULL in all rows but still
        // has to declare a proper timestamp type.
        EXPECT_EQ(SQL_TYPE_TIMESTAMP, Populate(DSI_MDT_TABLES, true, true)[7]->GetMetadata()->GetSqlType());
        DSIOutputMetadataColumnVector procedureColumns = Populate(DSI_MDT_PROCEDURE_COLUMNS, true, true);
        DSIOutputMetadataColumn* nullable = procedureColumns[8].Get();
        EXPECT_EQ(SQL_BIT, nullable->GetMetadata()->GetSqlType());
        EXPECT_EQ(254u, nullable->GetColumnMetadata()->m_columnLength);
        EXPECT_EQ(SQL_NULLABLE, nullable->IsNullable());
    }

    // Lists for ODBC clients with ODBC 3 names. Function columns show PRECISION, SCALE and RADIX
    // here although the version is 3, and a star again marks a NULL column.
    TEST_F(OutputMetadataColumnFactoryTest, TheTablesWithoutAnOdbcCatalogFunction)
    {
        const std::pair<DSIMetadataTableId, const char*> lists[] = {
            {DSI_MDT_CATALOG_SCHEMAS, "TABLE_CAT,TABLE_SCHEM,TABLE_NAME*,TABLE_TYPE*,REMARKS*"},
            {DSI_MDT_FUNCTIONS, "FUNCTION_CAT,FUNCTION_SCHEM,FUNCTION_NAME,REMARKS,PROCEDURE_TYPE,SPECIFIC_NAME"},
            {DSI_MDT_FUNCTION_COLUMNS,
             "FUNCTION_CAT,FUNCTION_SCHEM,FUNCTION_NAME,COLUMN_NAME,COLUMN_TYPE,DATA_TYPE,PRECISION,BUFFER_LENGTH,"
             "SCALE,RADIX,NULLABLE,REMARKS,CHAR_OCTET_LENGTH,ORDINAL_POSITION,IS_NULLABLE,SPECIFIC_NAME,"
             "USER_DATA_TYPE"},
            {DSI_MDT_PSEUDO_COLUMNS,
             "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,COLUMN_NAME,DATA_TYPE,COLUMN_SIZE,DECIMAL_DIGITS,NUM_PREC_RADIX,"
             "COLUMN_USAGE,REMARKS,CHAR_OCTET_LENGTH,IS_NULLABLE"},
            {DSI_MDT_ATTRIBUTES,
             "TYPE_CAT,TYPE_SCHEM,TYPE_NAME,ATTR_NAME,DATA_TYPE,ATTR_TYPE_NAME,ATTR_SIZE,DECIMAL_DIGITS,"
             "NUM_PREC_RADIX,NULLABLE,REMARKS,ATTR_DEF,SQL_DATA_TYPE,SQL_DATETIME_SUB,CHAR_OCTET_LENGTH,"
             "ORDINAL_POSITION,IS_NULLABLE,SCOPE_CATALOG,SCOPE_SCHEMA,SCOPE_TABLE,SOURCE_DATA_TYPE"},
            {DSI_MDT_SUPER_TABLES, "TABLE_CAT,TABLE_SCHEM,TABLE_NAME,SUPERTABLE_NAME"},
            {DSI_MDT_SUPER_TYPES, "TYPE_CAT,TYPE_SCHEM,TYPE_NAME,SUPERTYPE_CAT,SUPERTYPE_SCHEM,SUPERTYPE_NAME"},
            {DSI_MDT_USER_DEFINED_TYPES, "TYPE_CAT,TYPE_SCHEM,TYPE_NAME,CLASS_NAME,DATA_TYPE,REMARKS,BASE_TYPE"},
        };
        for (const auto& list : lists)
        {
            // There is no SCOPED_TRACE in this loop; the table id streamed behind the comparison
            // identifies the list that failed.
            EXPECT_EQ(list.second, Names(Populate(list.first, false, true))) << list.first;
        }
    }

    // Goes through all the table ids for both client families and ties three things together: the
    // expected count, the count in the raw list, and the number of columns that can be built from
    // it.
    TEST_F(OutputMetadataColumnFactoryTest, ListsOfEveryTableId)
    {
        // Indexed by table id first, then by client: 0 for ODBC, 1 for OLE DB. Row 1, {5, 2}, is
        // DSI_MDT_CATALOGS: five ODBC columns of which four are NULL, and just CATALOG_NAME and
        // DESCRIPTION for OLE DB. The 22 rows must stay in the order of the ids, and a new id
        // needs its row here before the loop bound grows, or the loop reads past the array.
        const quarn_uint32 counts[][2] = {{5, 9},   {5, 2},   {5, 6},   {5, 5},   {7, 7},   {19, 29},
                                          {8, 10},  {14, 18}, {6, 8},   {8, 8},   {13, 13}, {8, 8},
                                          {21, 17}, {20, 21}, {5, 6},   {6, 6},   {17, 17}, {12, 12},
                                          {21, 21}, {4, 4},   {6, 6},   {7, 7}};
        for (quarn_int32 tableId = 0; tableId <= DSI_MDT_USER_DEFINED_TYPES; ++tableId)
        {
            const auto id = static_cast<DSIMetadataTableId>(tableId);
            // An int because it serves as the index into counts; it converts to bool in the calls,
            // 0 to false and 1 to true.
            for (int isOLEDB = 0; isOLEDB < 2; ++isOLEDB)
            {
                SCOPED_TRACE("table " + std::to_string(tableId) + (isOLEDB ? " OLE DB" : ""));
                const DSIOutputColumnList list = DSIOutputMetadataColumnFactory::GetOutputColumnList(id, isOLEDB);
                // Fatal, since a null list means that the id is unknown, and filling columns for
                // an unknown id is an error of its own.
                ASSERT_NE(nullptr, list.m_entries);
                EXPECT_EQ(counts[tableId][isOLEDB], list.m_count);
                // Every entry is a tag with a definition, in either version.
                EXPECT_EQ(list.m_count, Populate(id, isOLEDB, true).size());
                // Repeated for ODBC 2, as the version may change names but must not add or drop
                // columns.
                EXPECT_EQ(list.m_count, Populate(id, isOLEDB, false).size());
            }
        }
    }

    // Two kinds of refusal are told apart: asking for the raw list of an unknown table gives an
    // empty answer, while building columns for it, or for an unknown tag, is reported as an error.
    TEST_F(OutputMetadataColumnFactoryTest, UnknownTablesAndTagsAreRefused)
    {
        // 22 is the first id after the last table, so it checks the upper bound exactly; -1 checks
        // the lower one, and 1000 is far outside.
        for (quarn_int32 tableId : {22, -1, 1000})
        {
            const auto id = static_cast<DSIMetadataTableId>(tableId);
            const DSIOutputColumnList list = DSIOutputMetadataColumnFactory::GetOutputColumnList(id, false);
            // Callers of GetOutputColumnList() recognise an unknown table by the null pointer and
            // the count of 0, and have to look before they use the entries.
            EXPECT_EQ(nullptr, list.m_entries);
            EXPECT_EQ(0u, list.m_count);

            // Nothing is appended to what the vector held before.
            DSIOutputMetadataColumnVector columns;
            // One column is put in beforehand so that the size check at the end tells "left alone"
            // (1) from "cleared" (0) and "added to" (2 or more).
            columns.push_back(Create(DSI_MDT_TABLES, DSI_TABLE_NAME_COLUMN_TAG));
            // ErrorOf() runs the lambda and gives back the error as text: the message key, a space
            // and the offending number, as in "InvalidMetadataTableID 22".
            EXPECT_EQ("InvalidMetadataTableID " + std::to_string(tableId), ErrorOf([&] {
                          DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
                              &m_statement, id, true, true, columns, &m_helper, nullptr);
                      }));
            EXPECT_EQ(1u, columns.size());
        }

        // Most of these lie between tags that do exist: 60, 71 and 100 are used in the name cases
        // above. A plain range check on the tag would therefore let them pass; 130 and -1 are the
        // ones outside.
        for (quarn_int32 tag : {51, 52, 67, 68, 69, 70, 74, 130, -1})
        {
            EXPECT_EQ("InvalidColumnTag " + std::to_string(tag), ErrorOf([&] { Create(DSI_MDT_COLUMNS, tag); }));
        }
    }

    /// A data engine's own helper: one length and its own collation for every column.
    class OwnHelper : public DSIDataEngine::CatalogFunctionHelper
    {
    public:
        // The collation is a new object instead of the shared instance, so that its address shows
        // whether a column got it from this helper. The base class is given a null pointer, which
        // the two overrides below do not use.
        OwnHelper() : CatalogFunctionHelper(nullptr), m_collation(new DSIBinaryCollation()) {}

        // Gives the same length for whatever it is asked and notes the request, so a test can see
        // afterwards which columns were asked about.
        quarn_uint16 GetColumnSize(quarn_int32 in_columnTag, DSIMetadataTableId in_tableId) override
        {
            // A set keeps one entry for repeated requests. The tests can tell that a column was
            // asked about, but not how often.
            m_sizeRequests.insert({in_columnTag, in_tableId});
            // Differs from all the lengths in OdbcResults(), so a column that reports 77 can only
            // have it from here.
            return 77;
        }

        // Hands out the one collation for all requests and notes them separately from the size
        // requests, because the two are expected to cover different columns.
        SharedPtr<ICollation> GetCollation(quarn_int32 in_columnTag, DSIMetadataTableId in_tableId) override
        {
            m_collationRequests.insert({in_columnTag, in_tableId});
            return m_collation;
        }

        // Shared with the columns that receive it. It is public so that a test can compare its
        // address with theirs.
        SharedPtr<ICollation> m_collation;
        // Pairs of column tag and table id, in this order; the sets the test builds for comparison
        // have to use the same order.
        std::set<std::pair<quarn_int32, quarn_int32>> m_sizeRequests;
        std::set<std::pair<quarn_int32, quarn_int32>> m_collationRequests;
    };

    // Calls the factory directly instead of through Populate(), in order to pass its own helper.
    // The OLE DB list of DSI_MDT_COLUMNS is used because it contains a numeric column that carries
    // a length. The last argument is null: no source replaces metadata here.
    TEST_F(OutputMetadataColumnFactoryTest, AnEnginesOwnHelperDecidesLengthsAndCollations)
    {
        OwnHelper helper;
        DSIOutputMetadataColumnVector columns;
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(&m_statement, DSI_MDT_COLUMNS, true, true,
                                                                            columns, &helper, nullptr);
        std::set<std::pair<quarn_int32, quarn_int32>> everyTag;
        std::set<std::pair<quarn_int32, quarn_int32>> characterTags;
        for (const auto& column : columns)
        {
            SCOPED_TRACE(Name(column.Get()));
            // Collected from the columns that came out, so the comparison after the loop needs no
            // list of tags written down by hand.
            everyTag.insert({column->GetColumnTag(), DSI_MDT_COLUMNS});
            if (IsCharacter(column->GetMetadata()->GetSqlType()))
            {
                characterTags.insert({column->GetColumnTag(), DSI_MDT_COLUMNS});
                EXPECT_EQ(77u, column->GetColumnSize());
                EXPECT_EQ(helper.m_collation.Get(), column->GetCollation().Get());
            }
            else
            {
                // The helper's collation is for character columns; numbers keep the shared binary
                // one.
                EXPECT_EQ(DSIBinaryCollation::GetInstance().Get(), column->GetCollation().Get());
            }
        }
        // Lengths are requested for all columns, numeric ones included, but collations for
        // character columns alone. Equality of the sets also rules out requests for a tag that is
        // not in the list or for another table.
        EXPECT_EQ(everyTag, helper.m_sizeRequests);
        EXPECT_EQ(characterTags, helper.m_collationRequests);
        // Position 13 is CHARACTER_MAXIMUM_LENGTH, the integer that otherwise has a length of 128.
        // It takes the helper's value as well.
        EXPECT_EQ(77u, columns[13]->GetColumnMetadata()->m_columnLength);

        // A helper that lets a number that is no tag pass does not get a column for it.
        EXPECT_EQ("InvalidColumnTag 74", ErrorOf([&] {
                      // OwnHelper answers 77 for any tag, so the refusal has to come from the
                      // factory. This stands after the comparison of the request sets, where a
                      // request noted for tag 74 can no longer disturb them.
                      DSIOutputMetadataColumnFactory::CreateOutputMetadataColumn(
                          &m_statement, DSI_MDT_COLUMNS, 74, DSI_VALUE_FROM_SOURCE, &helper, false, false, true);
                  }));
    }

    // Follows the ownership of replacement metadata: the source offers it by tag, a matching
    // column takes it over, and what matches no column is freed.
    TEST_F(OutputMetadataColumnFactoryTest, TheSourcesReplacementMetadataGoesToTheColumnsOfItsTag)
    {
        // Counted objects write to this variable when they are deleted, so it is declared before
        // the source and the columns: locals are destroyed in reverse order, and the counter has
        // to outlive whatever may still hold such an object.
        int deletions = 0;
        ReplacingSource source;
        // A fixed-length type where the factory would build SQL_WVARCHAR, so the replaced column
        // really differs from the plain one.
        AutoPtr<SqlTypeMetadata> nameType(m_connection.GetSqlTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WCHAR));
        // Taken before the move that follows, since ownership leaves nameType there. It is used
        // for comparison later and must not be deleted through this pointer.
        SqlTypeMetadata* nameTypeAddress = nameType.Get();
        source.m_typeMetadata[DSI_COLUMN_NAME_COLUMN_TAG] = std::move(nameType);
        // Tag 99 is no column of this list: both of its entries are freed.
        source.m_typeMetadata[DSI_TYPE_GUID_COLUMN_TAG] = AutoPtr<SqlTypeMetadata>(
            new CountedTypeMetadata(m_connection.GetSqlTypeMetadataFactory(), &deletions));
        // Uses the same counter as the type metadata above, which is why two deletions are
        // expected, one for each of the two maps.
        source.m_columnMetadata[DSI_TYPE_GUID_COLUMN_TAG] =
            AutoPtr<DSIColumnMetadata>(new CountedColumnMetadata(&deletions));

        DSIOutputMetadataColumnVector columns = Populate(DSI_MDT_COLUMNS, false, true, &source);
        // The source is asked once for the whole list, not once per column.
        EXPECT_EQ(1, source.m_calls);
        // Checked while the source is still in scope, so the deletions come from the factory
        // having taken the entries over and not from the source's own destruction.
        EXPECT_EQ(2, deletions);

        // A second list without a source, as the reference. Replacement must leave count and order
        // alone, which allows the comparison by position.
        const DSIOutputMetadataColumnVector plain = Populate(DSI_MDT_COLUMNS, false, true);
        ASSERT_EQ(plain.size(), columns.size());
        for (std::size_t index = 0; index < columns.size(); ++index)
        {
            SCOPED_TRACE(Name(plain[index].Get()));
            // The column metadata of every column, and the type of all but the
            // replaced one, are as built.
            EXPECT_EQ(*plain[index]->GetColumnMetadata(), *columns[index]->GetColumnMetadata());
            if (DSI_COLUMN_NAME_COLUMN_TAG == columns[index]->GetColumnTag())
            {
                // The same address, so the column holds the object that the source handed over and
                // not a copy of it.
                EXPECT_EQ(nameTypeAddress, columns[index]->GetMetadata());
            }
            else
            {
                EXPECT_EQ(plain[index]->GetMetadata()->GetSqlType(), columns[index]->GetMetadata()->GetSqlType());
                EXPECT_EQ(plain[index]->GetMetadata()->GetLengthOrIntervalPrecision(),
                          columns[index]->GetMetadata()->GetLengthOrIntervalPrecision());
            }
        }
    }

    // The counterpart of the previous test: the source replaces column metadata and no type
    // metadata, which shows that the two are applied independently.
    TEST_F(OutputMetadataColumnFactoryTest, ReplacementColumnMetadataAlone)
    {
        int deletions = 0;
        ReplacingSource source;
        // Counted, so that the end of its life can be followed through the two checks of deletions
        // below.
        AutoPtr<DSIColumnMetadata> tableName(new CountedColumnMetadata(&deletions));
        tableName->m_name = u"RELATION";
        source.m_columnMetadata[DSI_TABLE_NAME_COLUMN_TAG] = std::move(tableName);

        // Built without a source, so the replacement is a step of its own on a finished list and
        // the type pointer can be read before it.
        DSIOutputMetadataColumnVector columns = Populate(DSI_MDT_TABLES, false, true);
        // Position 2 is TABLE_NAME. Its type object must survive the replacement of the column
        // metadata, so its address is compared afterwards.
        SqlTypeMetadata* tableNameType = columns[2]->GetMetadata();
        DSIOutputMetadataColumnFactory::ApplyCustomColumnMetadata(&source, columns);
        // The new name appears in the old place; a replacement changes what a column says about
        // itself, not where it stands.
        EXPECT_EQ("TABLE_CAT,TABLE_SCHEM,RELATION,TABLE_TYPE,REMARKS", Names(columns));
        EXPECT_EQ(tableNameType, columns[2]->GetMetadata());
        // Zero while the column is using the replacement. After columns.clear() it must be exactly
        // one: the column owned the object and freed it, and the source did not keep it.
        EXPECT_EQ(0, deletions);
        columns.clear();
        EXPECT_EQ(1, deletions);

        // A source without replacements changes nothing.
        ReplacingSource empty;
        DSIOutputMetadataColumnVector unchanged = Populate(DSI_MDT_TABLES, false, true, &empty);
        // A source is asked even when it turns out to have nothing to offer; the list then keeps
        // the names it was built with.
        EXPECT_EQ(1, empty.m_calls);
        EXPECT_EQ("TABLE_CAT,TABLE_SCHEM,TABLE_NAME,TABLE_TYPE,REMARKS", Names(unchanged));
    }
}
