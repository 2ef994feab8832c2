// The fixed columns of every catalog result.  One record per output column
// tag gives the column's names in each name form, its SQL type and its
// nullability; a few names depend on the table or the client and are decided
// before the record is consulted.  Each metadata table has a constant list of
// tags in result order (two where OLE DB clients see other columns); the data
// engine turns the list into the result's columns and lets the metadata
// source replace the metadata of any of them.
//
// Applications bind these columns by position and often look them up by name,
// so positions, names, types and nullability are part of the driver's
// contract and never change with the data source.
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Core/IConnection.h"
#include "DSI/Core/IEnvironment.h"
#include "DSI/Core/IStatement.h"
#include "Messages/DSIErrorRaising.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sql.h>
#include <sqlext.h>

namespace Quarn
{
namespace DSI
{
namespace OutputMetadataColumnFactoryDetail
{
    /// One output column tag.  A null ODBC 2 or OLE DB name means the column
    /// keeps its ODBC 3 (or, for OLE DB, its ODBC version's) name; a null
    /// ODBC 3 name marks a number that is no tag.
    struct TagDefinition
    {
        // Has to equal the record's position in s_tags, which TagTableIsIndexedByTag proves at
        // compile time. ColumnName also passes it on to ExceptionalName, so a wrong number would
        // pick the wrong exceptions as well as the wrong record.
        quarn_int32 m_tag;
        // The last fallback in ColumnName, where it is turned into a string without a null check.
        // That holds because FindTag hands out records of real tags only, and the compile-time
        // check ties a real tag to a non-null name here.
        const char16_t* m_odbc3Name;
        // Consulted when the statement does not have ODBC 3 behavior. This includes an OLE DB
        // client whose record has no OLE DB name. Record 17 shows it: with ODBC 2 behavior such a
        // client reads PRECISION, with ODBC 3 behavior COLUMN_SIZE.
        const char16_t* m_odbc2Name;
        // Takes precedence over both ODBC names for an OLE DB client, whatever the ODBC version.
        // Record 22 is COLUMN_DEF for either ODBC version and COLUMN_DEFAULT for OLE DB.
        const char16_t* m_oledbName;
        // Also selects how the column is built: SQL_WVARCHAR and SQL_WCHAR go through
        // CreateCharacterColumn and receive a length and a collation, while other types are made
        // directly from this code and the signedness.
        quarn_int16 m_sqlType;
        // Reaches the type factory for non-character types only. The character path passes false
        // itself, so the flag has no effect on a SQL_WVARCHAR or SQL_WCHAR record.
        bool m_isUnsigned;
        // One of the ODBC nullability codes, copied unchanged into the column metadata. It belongs
        // to the tag and not to the table, so a column that needs another nullability needs a tag
        // of its own: records 16 and 115 are both named TYPE_NAME, but the first is SQL_NO_NULLS
        // and the second SQL_NULLABLE.
        quarn_int32 m_nullable;
    };

    // Fills a gap in the numbering so that later records keep their index. The null ODBC 3 name is
    // what marks the gap; the remaining values are placeholders that are not read, because FindTag
    // refuses the number first.
    constexpr TagDefinition NoTag(quarn_int32 in_value)
    {
        return {in_value, nullptr, nullptr, nullptr, 0, false, SQL_NULLABLE_UNKNOWN};
    }

    // Names for the m_isUnsigned argument, so that a record's line can be read without counting
    // its boolean position.
    constexpr bool UNSIGNED = true;
    constexpr bool SIGNED = false;

    // Indexed by tag.
    constexpr TagDefinition s_tags[] = {
        {0, u"TABLE_CAT", u"TABLE_QUALIFIER", u"TABLE_CATALOG", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {1, u"TABLE_SCHEM", u"TABLE_OWNER", u"TABLE_SCHEMA", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {2, u"TABLE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {3, u"TABLE_TYPE", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {4, u"REMARKS", nullptr, u"DESCRIPTION", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {5, u"PROCEDURE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {6, u"NUM_INPUT_PARAMS", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {7, u"NUM_OUTPUT_PARAMS", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {8, u"NUM_RESULT_SETS", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {9, u"PROCEDURE_TYPE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {10, u"COLUMN_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {11, u"GRANTOR", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {12, u"GRANTEE", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {13, u"PRIVILEGE", nullptr, u"PRIVILEGE_TYPE", SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {14, u"IS_GRANTABLE", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {15, u"DATA_TYPE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {16, u"TYPE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {17, u"COLUMN_SIZE", u"PRECISION", nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {18, u"BUFFER_LENGTH", u"LENGTH", nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {19, u"DECIMAL_DIGITS", u"SCALE", nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {20, u"NUM_PREC_RADIX", u"RADIX", nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {21, u"NULLABLE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {22, u"COLUMN_DEF", nullptr, u"COLUMN_DEFAULT", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {23, u"SQL_DATA_TYPE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {24, u"SQL_DATETIME_SUB", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {25, u"CHAR_OCTET_LENGTH", nullptr, u"CHARACTER_OCTET_LENGTH", SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {26, u"ORDINAL_POSITION", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NO_NULLS},
        {27, u"IS_NULLABLE", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {28, u"COLUMN_TYPE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {29, u"TABLE_CAT", u"TABLE_QUALIFIER", u"TABLE_CATALOG", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {30, u"TABLE_SCHEM", u"TABLE_OWNER", u"TABLE_SCHEMA", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {31, u"TABLE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {32, u"COLUMN_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {33, u"PK_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {34, u"FKTABLE_CAT", u"FKTABLE_QUALIFIER", u"FK_TABLE_CATALOG", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {35, u"FKTABLE_SCHEM", u"FKTABLE_OWNER", u"FK_TABLE_SCHEMA", SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {36, u"FKTABLE_NAME", nullptr, u"FK_TABLE_NAME", SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {37, u"FKCOLUMN_NAME", nullptr, u"FK_COLUMN_NAME", SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {38, u"KEY_SEQ", nullptr, u"ORDINAL", SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {39, u"UPDATE_RULE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {40, u"DELETE_RULE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {41, u"FK_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {42, u"DEFERRABILITY", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {43, u"NON_UNIQUE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {44, u"INDEX_QUALIFIER", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {45, u"INDEX_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {46, u"TYPE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {47, u"ASC_OR_DESC", u"COLLATION", nullptr, SQL_WCHAR, SIGNED, SQL_NULLABLE},
        {48, u"CARDINALITY", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {49, u"PAGES", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {50, u"FILTER_CONDITION", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        NoTag(51),
        NoTag(52),
        {53, u"LITERAL_PREFIX", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {54, u"LITERAL_SUFFIX", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {55, u"CREATE_PARAMS", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {56, u"CASE_SENSITIVE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {57, u"SEARCHABLE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {58, u"UNSIGNED_ATTRIBUTE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {59, u"FIXED_PREC_SCALE", u"MONEY", nullptr, SQL_SMALLINT, SIGNED, SQL_NO_NULLS},
        {60, u"AUTO_UNIQUE_VALUE", u"AUTO_INCREMENT", nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {61, u"LOCAL_TYPE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {62, u"MINIMUM_SCALE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {63, u"MAXIMUM_SCALE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {64, u"INTERVAL_PRECISION", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {65, u"SCOPE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {66, u"PSEUDO_COLUMN", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        NoTag(67),
        NoTag(68),
        NoTag(69),
        NoTag(70),
        // Written with blanks: applications look the column up by this name.
        {71, u"IS RESULT SET COLUMN", nullptr, nullptr, SQL_SMALLINT, UNSIGNED, SQL_NO_NULLS},
        {72, u"USER_DATA_TYPE", nullptr, nullptr, SQL_SMALLINT, UNSIGNED, SQL_NO_NULLS},
        {73, u"SPECIFIC_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        NoTag(74),
        {75, u"DATE_CREATED", nullptr, nullptr, SQL_TYPE_TIMESTAMP, SIGNED, SQL_NULLABLE},
        {76, u"DATE_MODIFIED", nullptr, nullptr, SQL_TYPE_TIMESTAMP, SIGNED, SQL_NULLABLE},
        {77, u"COLUMN_HASDEFAULT", nullptr, nullptr, SQL_BIT, SIGNED, SQL_NO_NULLS},
        {78, u"COLUMN_FLAGS", nullptr, nullptr, SQL_INTEGER, UNSIGNED, SQL_NO_NULLS},
        {79, u"NUMERIC_PRECISION", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {80, u"NUMERIC_SCALE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
        {81, u"DATETIME_PRECISION", nullptr, nullptr, SQL_INTEGER, UNSIGNED, SQL_NULLABLE},
        {82, u"CHARACTER_SET_CATALOG", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {83, u"CHARACTER_SET_SCHEMA", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {84, u"COLLATION_CATALOG", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {85, u"COLLATION_SCHEMA", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {86, u"COLLATION_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {87, u"DOMAIN_CATALOG", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {88, u"DOMAIN_SCHEMA", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {89, u"DOMAIN_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {90, u"CHARACTER_SET_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {91, u"PROCEDURE_DEFINITION", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {92, u"SCHEMA_OWNER", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {93, u"IS_LONG", nullptr, nullptr, SQL_BIT, SIGNED, SQL_NO_NULLS},
        {94, u"BEST_MATCH", nullptr, nullptr, SQL_BIT, SIGNED, SQL_NO_NULLS},
        {95, u"IS_FIXEDLENGTH", nullptr, nullptr, SQL_BIT, SIGNED, SQL_NO_NULLS},
        {96, u"PK_COLUMN_GUID", nullptr, nullptr, SQL_GUID, SIGNED, SQL_NO_NULLS},
        {97, u"FK_COLUMN_GUID", nullptr, nullptr, SQL_GUID, SIGNED, SQL_NO_NULLS},
        {98, u"TABLE_GUID", nullptr, nullptr, SQL_GUID, SIGNED, SQL_NO_NULLS},
        {99, u"TYPE_GUID", nullptr, nullptr, SQL_GUID, SIGNED, SQL_NO_NULLS},
        {100, u"COLUMN_PROPID", nullptr, nullptr, SQL_INTEGER, UNSIGNED, SQL_NO_NULLS},
        {101, u"ROWSET_NUMBER", nullptr, nullptr, SQL_INTEGER, UNSIGNED, SQL_NO_NULLS},
        {102, u"TYPELIB", nullptr, nullptr, SQL_WCHAR, SIGNED, SQL_NO_NULLS},
        {103, u"VERSION", nullptr, nullptr, SQL_WCHAR, SIGNED, SQL_NO_NULLS},
        {104, u"DEFAULT_CHARACTER_SET_CATALOG", nullptr, nullptr, SQL_WCHAR, SIGNED, SQL_NO_NULLS},
        {105, u"DEFAULT_CHARACTER_SET_SCHEMA", nullptr, nullptr, SQL_WCHAR, SIGNED, SQL_NO_NULLS},
        {106, u"DEFAULT_CHARACTER_SET_NAME", nullptr, nullptr, SQL_WCHAR, SIGNED, SQL_NO_NULLS},
        {107, u"CHARACTER_MAXIMUM_LENGTH", nullptr, nullptr, SQL_INTEGER, UNSIGNED, SQL_NULLABLE},
        {108, u"PK_COLUMN_PROPID", nullptr, nullptr, SQL_INTEGER, UNSIGNED, SQL_NO_NULLS},
        {109, u"FK_COLUMN_PROPID", nullptr, nullptr, SQL_INTEGER, UNSIGNED, SQL_NO_NULLS},
        {110, u"IS_NULLABLE", nullptr, nullptr, SQL_BIT, SIGNED, SQL_NULLABLE},
        {111, u"COLUMN_USAGE", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {112, u"SUPERTABLE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NO_NULLS},
        {113, u"TYPE_CAT", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {114, u"TYPE_SCHEM", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {115, u"TYPE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {116, u"SUPERTYPE_CAT", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {117, u"SUPERTYPE_SCHEM", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {118, u"SUPERTYPE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {119, u"DATA_TYPE", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NO_NULLS},
        {120, u"CLASS_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {121, u"BASE_TYPE", nullptr, nullptr, SQL_SMALLINT, UNSIGNED, SQL_NO_NULLS},
        {122, u"ATTR_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {123, u"ATTR_TYPE_NAME", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {124, u"ATTR_SIZE", nullptr, nullptr, SQL_INTEGER, SIGNED, SQL_NULLABLE},
        {125, u"ATTR_DEF", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {126, u"SCOPE_CATALOG", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {127, u"SCOPE_SCHEMA", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {128, u"SCOPE_TABLE", nullptr, nullptr, SQL_WVARCHAR, SIGNED, SQL_NULLABLE},
        {129, u"SOURCE_DATA_TYPE", nullptr, nullptr, SQL_SMALLINT, SIGNED, SQL_NULLABLE},
    };

    // Runs during compilation and ties three things together: the number of records, the position
    // of each record, and DSIIsOutputColumnTag's idea of which numbers are tags. FindTag can index
    // the table directly because of this proof.
    constexpr bool TagTableIsIndexedByTag()
    {
        // Has to come before the loop, which indexes up to DSI_MAX_COLUMN_TAG and would otherwise
        // run past a table that is too short. The table runs from 0 to 129, gaps included, so the
        // highest tag must be 129 and the count 130.
        if ((DSI_MAX_COLUMN_TAG + 1) != static_cast<quarn_int32>(sizeof(s_tags) / sizeof(s_tags[0])))
        {
            return false;
        }
        // The upper bound is inclusive because DSI_MAX_COLUMN_TAG is itself a valid index, which
        // is why the size test above adds one.
        for (quarn_int32 tag = 0; tag <= DSI_MAX_COLUMN_TAG; ++tag)
        {
            // The second half compares two booleans, so it fails both for a tag without a name and
            // for a name on a number that is no tag. Record 51 passes with no name as long as
            // DSIIsOutputColumnTag(51) is false; turning it into a tag requires changing both
            // places together.
            if ((s_tags[tag].m_tag != tag) || ((nullptr != s_tags[tag].m_odbc3Name) != DSIIsOutputColumnTag(tag)))
            {
                return false;
            }
        }
        return true;
    }
    // Adding a tag at the end means raising DSI_MAX_COLUMN_TAG, extending DSIIsOutputColumnTag and
    // appending the record in one change; with any of the three left out, the build stops here.
    static_assert(TagTableIsIndexedByTag(), "one record per number up to the highest tag, named exactly for the tags");

    /// The record of a tag; null for a number that is no tag.
    const TagDefinition* FindTag(quarn_int32 in_columnTag)
    {
        // This test guards the array access below against negative and too large numbers as well
        // as gaps. The caller gets null for all of them and raises the error itself.
        if (!DSIIsOutputColumnTag(in_columnTag))
        {
            return nullptr;
        }
        // Points into a constant table with static storage, so the record stays valid for the life
        // of the program and is not to be freed.
        return &s_tags[in_columnTag];
    }

    // Which of the three spellings an exceptional name takes. ColumnName works it out once from
    // the client and the ODBC version; it matters only to ByForm, since names held in the records
    // are chosen by the null tests in ColumnName.
    enum NameForm
    {
        ODBC3_NAME,
        ODBC2_NAME,
        OLEDB_NAME
    };

    // Picks one of three literals, with no fallback between them. A null argument would be
    // returned as null, which ExceptionalName's caller reads as "use the record", so callers spell
    // out all three names even when two are equal.
    const char16_t* ByForm(NameForm in_form, const char16_t* in_odbc3, const char16_t* in_odbc2, const char16_t* in_oledb)
    {
        switch (in_form)
        {
            case ODBC3_NAME:
                return in_odbc3;
            case ODBC2_NAME:
                return in_odbc2;
            case OLEDB_NAME:
                return in_oledb;
        }
        // Reached only with a value outside the three enumerators, since each case above returns.
        // A new enumerator needs its own case and a further argument.
        QUARN_INVALID_ENUM(in_form);
    }

    // Both procedure results reuse the general catalog and schema tags, whose records say
    // TABLE_CAT and TABLE_SCHEM. This test is what lets ExceptionalName rename them to the
    // PROCEDURE_ names.
    bool IsProcedureTable(DSIMetadataTableId in_tableId)
    {
        return (DSI_MDT_PROCEDURES == in_tableId) || (DSI_MDT_PROCEDURE_COLUMNS == in_tableId);
    }

    // The function results borrow the catalog, schema and procedure name tags, so these two table
    // ids decide whether those columns are presented with FUNCTION_ names.
    bool IsFunctionTable(DSIMetadataTableId in_tableId)
    {
        return (DSI_MDT_FUNCTIONS == in_tableId) || (DSI_MDT_FUNCTION_COLUMNS == in_tableId);
    }

    /// The names that depend on the table or the client rather than on the
    /// tag alone; null where the tag's record decides.
    const char16_t* ExceptionalName(quarn_int32 in_columnTag, DSIMetadataTableId in_tableId, NameForm in_form,
                                    bool in_isOLEDBClient, bool in_isAlternateClient, bool in_isODBC3Behavior)
    {
        // Tags that are not listed take the default and get the name in their record. A case is
        // needed only where the same tag must read differently in different results or for
        // different clients.
        switch (in_columnTag)
        {
            case DSI_CATALOG_NAME_COLUMN_TAG:
                // For a procedure result the three forms give PROCEDURE_CAT, PROCEDURE_QUALIFIER
                // and PROCEDURE_CATALOG. The same tag in a tables result falls through to null and
                // takes its name from the record.
                if (IsProcedureTable(in_tableId))
                {
                    return ByForm(in_form, u"PROCEDURE_CAT", u"PROCEDURE_QUALIFIER", u"PROCEDURE_CATALOG");
                }
                if (IsFunctionTable(in_tableId))
                {
                    // One spelling serves all clients here, so the name form and the ODBC version
                    // play no part. Returning a name at all also keeps the record's ODBC 2 and OLE
                    // DB names from being used.
                    return u"FUNCTION_CAT";
                }
                // Limited to OLE DB clients: an ODBC client asking for the same two results falls
                // through to the record and keeps the table-style catalog name.
                if (in_isOLEDBClient && ((DSI_MDT_CATALOGS == in_tableId) || (DSI_MDT_CATALOG_SCHEMAS == in_tableId)))
                {
                    return u"CATALOG_NAME";
                }
                return nullptr;

            // Follows the pattern of the catalog case, except that the OLE DB rename applies to
            // the combined catalog and schema result alone.
            case DSI_SCHEMA_NAME_COLUMN_TAG:
                if (IsProcedureTable(in_tableId))
                {
                    return ByForm(in_form, u"PROCEDURE_SCHEM", u"PROCEDURE_OWNER", u"PROCEDURE_SCHEMA");
                }
                if (IsFunctionTable(in_tableId))
                {
                    return u"FUNCTION_SCHEM";
                }
                if (in_isOLEDBClient && (DSI_MDT_CATALOG_SCHEMAS == in_tableId))
                {
                    return u"SCHEMA_NAME";
                }
                return nullptr;

            case DSI_PROCEDURE_NAME_COLUMN_TAG:
                // There is no separate tag for a function's name. The procedure name tag is used
                // in both kinds of result, and the metadata source is asked for the same tag in
                // both.
                return IsFunctionTable(in_tableId) ? u"FUNCTION_NAME" : nullptr;

            case DSI_COLUMN_SIZE_COLUMN_TAG:
                // Two unrelated reasons lead to the same name. Function columns use PRECISION for
                // all clients, while in type information only the alternate client sees it; other
                // ODBC 3 clients get COLUMN_SIZE there.
                if ((DSI_MDT_FUNCTION_COLUMNS == in_tableId) || (in_isAlternateClient && (DSI_MDT_TYPE_INFO == in_tableId)))
                {
                    return u"PRECISION";
                }
                return nullptr;

            case DSI_DECIMAL_DIGITS_COLUMN_TAG:
                // SCALE, like PRECISION and RADIX in the neighbouring cases, is otherwise the ODBC
                // 2 name in the record. Function columns use it under ODBC 3 behavior as well.
                return (DSI_MDT_FUNCTION_COLUMNS == in_tableId) ? u"SCALE" : nullptr;

            case DSI_NUM_PREC_RADIX_COLUMN_TAG:
                return (DSI_MDT_FUNCTION_COLUMNS == in_tableId) ? u"RADIX" : nullptr;

            case DSI_ORDINAL_POSITION_COLUMN_TAG:
                // Decided by the ODBC behavior and not by the name form, so an OLE DB client
                // running with ODBC 2 behavior also sees SEQ_IN_INDEX. In other results, such as
                // the column list, the tag stays ORDINAL_POSITION for both versions.
                return ((DSI_MDT_STATISTICS == in_tableId) && !in_isODBC3Behavior) ? u"SEQ_IN_INDEX" : nullptr;

            case DSI_PKTABLE_CAT_COLUMN_TAG:
                // The primary key tags occur in two results. A primary key result describes one
                // table and uses the plain names of the record, while a foreign key result lists
                // two tables side by side and needs the PK prefix to tell them from the FK
                // columns.
                return (DSI_MDT_FOREIGN_KEYS == in_tableId)
                           ? ByForm(in_form, u"PKTABLE_CAT", u"PKTABLE_QUALIFIER", u"PK_TABLE_CATALOG")
                           : nullptr;

            case DSI_PKTABLE_SCHEM_COLUMN_TAG:
                return (DSI_MDT_FOREIGN_KEYS == in_tableId)
                           ? ByForm(in_form, u"PKTABLE_SCHEM", u"PKTABLE_OWNER", u"PK_TABLE_SCHEMA")
                           : nullptr;

            case DSI_PKTABLE_NAME_COLUMN_TAG:
                // The ODBC 2 name equals the ODBC 3 name but has to be written out. Passing null
                // for it would make an ODBC 2 client fall back to the record, which says
                // TABLE_NAME.
                return (DSI_MDT_FOREIGN_KEYS == in_tableId)
                           ? ByForm(in_form, u"PKTABLE_NAME", u"PKTABLE_NAME", u"PK_TABLE_NAME")
                           : nullptr;

            case DSI_PKCOLUMN_NAME_COLUMN_TAG:
                // As with the table name, both ODBC spellings are given explicitly; only OLE DB
                // separates the prefix with an underscore, as in PK_COLUMN_NAME.
                return (DSI_MDT_FOREIGN_KEYS == in_tableId)
                           ? ByForm(in_form, u"PKCOLUMN_NAME", u"PKCOLUMN_NAME", u"PK_COLUMN_NAME")
                           : nullptr;

            case DSI_AUTO_UNIQUE_VALUE_COLUMN_TAG:
                // Independent of the table id and of the ODBC version: the alternate client sees
                // the ODBC 2 spelling even with ODBC 3 behavior.
                return in_isAlternateClient ? u"AUTO_INCREMENT" : nullptr;

            case DSI_COLUMN_PROPID_COLUMN_TAG:
                // The column appears in several OLE DB lists. In the list of tables the property
                // id belongs to the table, hence the other name there.
                return (DSI_MDT_TABLES == in_tableId) ? u"TABLE_PROPID" : nullptr;

            default:
                return nullptr;
        }
    }

    // Resolves a name in a fixed order: table or client exception, OLE DB name, ODBC 2 name, ODBC
    // 3 name. Take record 0 in a tables result: an OLE DB client gets TABLE_CATALOG, an ODBC 2
    // client TABLE_QUALIFIER and an ODBC 3 client TABLE_CAT.
    quarn_wstring ColumnName(const TagDefinition& in_definition, DSIMetadataTableId in_tableId, bool in_isOLEDBClient,
                             bool in_isAlternateClient, bool in_isODBC3Behavior)
    {
        // Being an OLE DB client outranks the ODBC version. The version is still passed on
        // separately, because some exceptions and the fallback below depend on it for OLE DB
        // clients too.
        const NameForm form = in_isOLEDBClient ? OLEDB_NAME : (in_isODBC3Behavior ? ODBC3_NAME : ODBC2_NAME);
        const char16_t* exceptional = ExceptionalName(in_definition.m_tag, in_tableId, form, in_isOLEDBClient,
                                                      in_isAlternateClient, in_isODBC3Behavior);
        // Exceptions have to be tried before the record. In a foreign key result the record would
        // otherwise win with TABLE_CAT where PKTABLE_CAT is expected.
        if (nullptr != exceptional)
        {
            return quarn_wstring(exceptional);
        }
        if (in_isOLEDBClient && (nullptr != in_definition.m_oledbName))
        {
            return quarn_wstring(in_definition.m_oledbName);
        }
        // Also reached by an OLE DB client whose record has no OLE DB name, so that the client
        // sees the name belonging to its ODBC behavior.
        if (!in_isODBC3Behavior && (nullptr != in_definition.m_odbc2Name))
        {
            return quarn_wstring(in_definition.m_odbc2Name);
        }
        // Record 2 ends here for all clients when no exception applies, since it has neither an
        // ODBC 2 nor an OLE DB name: the column is TABLE_NAME for everyone.
        return quarn_wstring(in_definition.m_odbc3Name);
    }

    /// What every catalog column says about itself besides its type: named,
    /// read-only, not searchable, neither auto-unique nor case sensitive.
    Support::AutoPtr<DSIColumnMetadata> MakeColumnMetadata(const quarn_wstring& in_name, quarn_int32 in_nullable,
                                                           Support::SharedPtr<ICollation> in_collation)
    {
        // The collation is a null pointer for non-character columns; CreateCharacterColumn passes
        // the one supplied by the helper. The column length is not set here, so a caller that has
        // one must set it afterwards.
        Support::AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata(in_collation));
        // Label and name are kept equal, so an application sees the same text whichever of the two
        // it asks for.
        metadata->m_label = in_name;
        metadata->m_name = in_name;
        metadata->m_unnamed = false;
        metadata->m_autoUnique = false;
        metadata->m_caseSensitive = false;
        // SQL_PRED_NONE is ODBC's code for a column that cannot be used in a WHERE clause, which
        // fits a result that is not a table.
        metadata->m_searchable = SQL_PRED_NONE;
        metadata->m_updatable = SQL_ATTR_READONLY;
        metadata->m_nullable = in_nullable;
        return metadata;
    }

    // Shorthand for a list entry whose values come from the metadata source. The entry carries
    // just the tag and this kind; name, type and nullability are looked up later in
    // CreateOutputMetadataColumn.
    constexpr DSIOutputColumnEntry Source(DSIOutputColumnTag in_tag) { return {in_tag, DSI_VALUE_FROM_SOURCE}; }
    // Shorthand for a column that has to exist so that the columns after it keep their positions,
    // but which holds NULL in each row.
    constexpr DSIOutputColumnEntry Null(DSIOutputColumnTag in_tag) { return {in_tag, DSI_VALUE_ALWAYS_NULL}; }

    // The lists, in result order.  Columns a result does not describe (the
    // schema columns of a catalog list, the OLE DB GUID and property-id
    // columns ...) are NULL columns: the metadata source is never asked for them.

    constexpr DSIOutputColumnEntry s_tables[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG), Source(DSI_TABLE_NAME_COLUMN_TAG),
        Source(DSI_TABLE_TYPE_COLUMN_TAG), Source(DSI_REMARKS_COLUMN_TAG)};
    // Inserting the GUID column moves the remarks from position 5 in the ODBC list to position 6
    // here. Reordering entries therefore changes what a client that binds by position reads.
    constexpr DSIOutputColumnEntry s_tablesOLEDB[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG), Source(DSI_TABLE_NAME_COLUMN_TAG),
        Source(DSI_TABLE_TYPE_COLUMN_TAG),   Null(DSI_TABLE_GUID_COLUMN_TAG),    Source(DSI_REMARKS_COLUMN_TAG),
        Null(DSI_COLUMN_PROPID_COLUMN_TAG),  Null(DSI_DATE_CREATED_COLUMN_TAG),  Null(DSI_DATE_MODIFIED_COLUMN_TAG)};

    // Has the same five tags in the same order as s_tables, because in ODBC a list of catalogs is
    // a special form of the SQLTables call and shares its result shape. Only the catalog name
    // carries data.
    constexpr DSIOutputColumnEntry s_catalogs[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Null(DSI_SCHEMA_NAME_COLUMN_TAG), Null(DSI_TABLE_NAME_COLUMN_TAG),
        Null(DSI_TABLE_TYPE_COLUMN_TAG), Null(DSI_REMARKS_COLUMN_TAG)};
    // OLE DB has a rowset of its own for catalogs, so no columns of the tables result are carried
    // along: the list is just the name and the description.
    constexpr DSIOutputColumnEntry s_catalogsOLEDB[] = {Source(DSI_CATALOG_NAME_COLUMN_TAG),
                                                        Source(DSI_REMARKS_COLUMN_TAG)};

    // Again the shape of s_tables, with the schema name at position 2 as the one column that is
    // filled.
    constexpr DSIOutputColumnEntry s_schemas[] = {
        Null(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG), Null(DSI_TABLE_NAME_COLUMN_TAG),
        Null(DSI_TABLE_TYPE_COLUMN_TAG), Null(DSI_REMARKS_COLUMN_TAG)};
    // The catalog name is a NULL column here, which is the one difference from
    // s_catalogSchemasOLEDB, where it comes from the source.
    constexpr DSIOutputColumnEntry s_schemasOLEDB[] = {
        Null(DSI_CATALOG_NAME_COLUMN_TAG),
        Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Null(DSI_SCHEMA_OWNER_COLUMN_TAG),
        Null(DSI_DEFAULT_CHARACTER_SET_CATALOG_COLUMN_TAG),
        Null(DSI_DEFAULT_CHARACTER_SET_SCHEMA_COLUMN_TAG),
        Null(DSI_DEFAULT_CHARACTER_SET_NAME_COLUMN_TAG)};

    // The type stays at position 4, as in s_tables. There is no OLE DB variant, so OLE DB clients
    // receive this list too, with the names in their own form.
    constexpr DSIOutputColumnEntry s_tableTypes[] = {
        Null(DSI_CATALOG_NAME_COLUMN_TAG), Null(DSI_SCHEMA_NAME_COLUMN_TAG), Null(DSI_TABLE_NAME_COLUMN_TAG),
        Source(DSI_TABLE_TYPE_COLUMN_TAG), Null(DSI_REMARKS_COLUMN_TAG)};

    constexpr DSIOutputColumnEntry s_tablePrivileges[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG), Source(DSI_TABLE_NAME_COLUMN_TAG),
        Source(DSI_GRANTOR_COLUMN_TAG),      Source(DSI_GRANTEE_COLUMN_TAG),     Source(DSI_PRIVILEGE_COLUMN_TAG),
        Source(DSI_IS_GRANTABLE_COLUMN_TAG)};
    // The same seven tags as the ODBC list in another order: grantor and grantee move from
    // positions 4 and 5 to the front.
    constexpr DSIOutputColumnEntry s_tablePrivilegesOLEDB[] = {
        Source(DSI_GRANTOR_COLUMN_TAG),     Source(DSI_GRANTEE_COLUMN_TAG),   Source(DSI_CATALOG_NAME_COLUMN_TAG),
        Source(DSI_SCHEMA_NAME_COLUMN_TAG), Source(DSI_TABLE_NAME_COLUMN_TAG), Source(DSI_PRIVILEGE_COLUMN_TAG),
        Source(DSI_IS_GRANTABLE_COLUMN_TAG)};

    // The 18 columns of the standard and the driver's own type code.
    constexpr DSIOutputColumnEntry s_columns[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),      Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_TABLE_NAME_COLUMN_TAG),        Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Source(DSI_DATA_TYPE_COLUMN_TAG),         Source(DSI_TYPE_NAME_COLUMN_TAG),
        Source(DSI_COLUMN_SIZE_COLUMN_TAG),       Source(DSI_BUFFER_LENGTH_COLUMN_TAG),
        Source(DSI_DECIMAL_DIGITS_COLUMN_TAG),    Source(DSI_NUM_PREC_RADIX_COLUMN_TAG),
        Source(DSI_NULLABLE_COLUMN_TAG),          Source(DSI_REMARKS_COLUMN_TAG),
        Source(DSI_COLUMN_DEF_COLUMN_TAG),        Source(DSI_SQL_DATA_TYPE_COLUMN_TAG),
        Source(DSI_SQL_DATETIME_SUB_COLUMN_TAG),  Source(DSI_CHAR_OCTET_LENGTH_COLUMN_TAG),
        Source(DSI_ORDINAL_POSITION_COLUMN_TAG),  Source(DSI_IS_NULLABLE_COLUMN_TAG),
        Source(DSI_USER_DATA_TYPE_COLUMN_TAG)};
    // Much more than a renaming of s_columns. It has 29 entries against 19, the ordinal position
    // moves from 17 to 7 and the data type from 5 to 12, and columns such as the type name and
    // buffer length are absent. Code that reads by position must know which list was used.
    constexpr DSIOutputColumnEntry s_columnsOLEDB[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),          Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_TABLE_NAME_COLUMN_TAG),            Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Null(DSI_TABLE_GUID_COLUMN_TAG),              Null(DSI_COLUMN_PROPID_COLUMN_TAG),
        Source(DSI_ORDINAL_POSITION_COLUMN_TAG),      Null(DSI_COLUMN_HASDEFAULT_COLUMN_TAG),
        Source(DSI_COLUMN_DEF_COLUMN_TAG),            Null(DSI_COLUMN_FLAGS_COLUMN_TAG),
        Source(DSI_IS_NULLABLE_COLUMN_TAG),           Source(DSI_DATA_TYPE_COLUMN_TAG),
        Null(DSI_TYPE_GUID_COLUMN_TAG),               Null(DSI_CHARACTER_MAXIMUM_LENGTH_COLUMN_TAG),
        Source(DSI_CHAR_OCTET_LENGTH_COLUMN_TAG),     Null(DSI_NUMERIC_PRECISION_COLUMN_TAG),
        Null(DSI_NUMERIC_SCALE_COLUMN_TAG),           Null(DSI_DATETIME_PRECISION_COLUMN_TAG),
        Null(DSI_CHARACTER_SET_CATALOG_COLUMN_TAG),   Null(DSI_CHARACTER_SET_SCHEMA_COLUMN_TAG),
        Null(DSI_CHARACTER_SET_NAME_COLUMN_TAG),      Null(DSI_COLLATION_CATALOG_COLUMN_TAG),
        Null(DSI_COLLATION_SCHEMA_COLUMN_TAG),        Null(DSI_COLLATION_NAME_COLUMN_TAG),
        Null(DSI_DOMAIN_CATALOG_COLUMN_TAG),          Null(DSI_DOMAIN_SCHEMA_COLUMN_TAG),
        Null(DSI_DOMAIN_NAME_COLUMN_TAG),             Source(DSI_REMARKS_COLUMN_TAG),
        Source(DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG)};

    // Eight columns, with the column name at position 4 and the grantor at position 5.
    constexpr DSIOutputColumnEntry s_columnPrivileges[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG), Source(DSI_TABLE_NAME_COLUMN_TAG),
        Source(DSI_COLUMN_NAME_COLUMN_TAG),  Source(DSI_GRANTOR_COLUMN_TAG),     Source(DSI_GRANTEE_COLUMN_TAG),
        Source(DSI_PRIVILEGE_COLUMN_TAG),    Source(DSI_IS_GRANTABLE_COLUMN_TAG)};
    // Puts grantor and grantee first, as the OLE DB table privileges do, and adds the GUID and
    // property id as NULL columns at positions 7 and 8, which pushes the privilege to 9.
    constexpr DSIOutputColumnEntry s_columnPrivilegesOLEDB[] = {
        Source(DSI_GRANTOR_COLUMN_TAG),      Source(DSI_GRANTEE_COLUMN_TAG),
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_TABLE_NAME_COLUMN_TAG),   Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Null(DSI_TABLE_GUID_COLUMN_TAG),     Null(DSI_COLUMN_PROPID_COLUMN_TAG),
        Source(DSI_PRIVILEGE_COLUMN_TAG),    Source(DSI_IS_GRANTABLE_COLUMN_TAG)};

    // The four primary key tags are the ones s_primaryKeys uses; in this result ExceptionalName
    // gives them their PK names. Note that the foreign key's name at position 12 precedes the
    // primary key's at 13.
    constexpr DSIOutputColumnEntry s_foreignKeys[] = {
        Source(DSI_PKTABLE_CAT_COLUMN_TAG),   Source(DSI_PKTABLE_SCHEM_COLUMN_TAG),
        Source(DSI_PKTABLE_NAME_COLUMN_TAG),  Source(DSI_PKCOLUMN_NAME_COLUMN_TAG),
        Source(DSI_FKTABLE_CAT_COLUMN_TAG),   Source(DSI_FKTABLE_SCHEM_COLUMN_TAG),
        Source(DSI_FKTABLE_NAME_COLUMN_TAG),  Source(DSI_FKCOLUMN_NAME_COLUMN_TAG),
        Source(DSI_KEY_SEQ_COLUMN_TAG),       Source(DSI_UPDATE_RULE_COLUMN_TAG),
        Source(DSI_DELETE_RULE_COLUMN_TAG),   Source(DSI_FK_NAME_COLUMN_TAG),
        Source(DSI_PK_NAME_COLUMN_TAG),       Source(DSI_DEFERRABILITY_COLUMN_TAG)};
    // Each side gains a GUID and a property id after its column name, so the foreign key table
    // starts at position 7 and not at 5. The two key names are also swapped compared with the ODBC
    // list: primary key name at 16, foreign key name at 17.
    constexpr DSIOutputColumnEntry s_foreignKeysOLEDB[] = {
        Source(DSI_PKTABLE_CAT_COLUMN_TAG),   Source(DSI_PKTABLE_SCHEM_COLUMN_TAG),
        Source(DSI_PKTABLE_NAME_COLUMN_TAG),  Source(DSI_PKCOLUMN_NAME_COLUMN_TAG),
        Null(DSI_PK_COLUMN_GUID_COLUMN_TAG),  Null(DSI_PK_COLUMN_PROPID_COLUMN_TAG),
        Source(DSI_FKTABLE_CAT_COLUMN_TAG),   Source(DSI_FKTABLE_SCHEM_COLUMN_TAG),
        Source(DSI_FKTABLE_NAME_COLUMN_TAG),  Source(DSI_FKCOLUMN_NAME_COLUMN_TAG),
        Null(DSI_FK_COLUMN_GUID_COLUMN_TAG),  Null(DSI_FK_COLUMN_PROPID_COLUMN_TAG),
        Source(DSI_KEY_SEQ_COLUMN_TAG),       Source(DSI_UPDATE_RULE_COLUMN_TAG),
        Source(DSI_DELETE_RULE_COLUMN_TAG),   Source(DSI_PK_NAME_COLUMN_TAG),
        Source(DSI_FK_NAME_COLUMN_TAG),       Source(DSI_DEFERRABILITY_COLUMN_TAG)};

    // Uses the primary key tags and not the general table tags. In this result they take the plain
    // TABLE_ and COLUMN_NAME spellings from their records.
    constexpr DSIOutputColumnEntry s_primaryKeys[] = {
        Source(DSI_PKTABLE_CAT_COLUMN_TAG),  Source(DSI_PKTABLE_SCHEM_COLUMN_TAG), Source(DSI_PKTABLE_NAME_COLUMN_TAG),
        Source(DSI_PKCOLUMN_NAME_COLUMN_TAG), Source(DSI_KEY_SEQ_COLUMN_TAG),      Source(DSI_PK_NAME_COLUMN_TAG)};
    // The two NULL columns after the column name move the key sequence from position 5 to 7 and
    // the key name from 6 to 8.
    constexpr DSIOutputColumnEntry s_primaryKeysOLEDB[] = {
        Source(DSI_PKTABLE_CAT_COLUMN_TAG),   Source(DSI_PKTABLE_SCHEM_COLUMN_TAG),
        Source(DSI_PKTABLE_NAME_COLUMN_TAG),  Source(DSI_PKCOLUMN_NAME_COLUMN_TAG),
        Null(DSI_TABLE_GUID_COLUMN_TAG),      Null(DSI_COLUMN_PROPID_COLUMN_TAG),
        Source(DSI_KEY_SEQ_COLUMN_TAG),       Source(DSI_PK_NAME_COLUMN_TAG)};

    // Starts with the scope and has no catalog, schema or table columns, unlike most of the other
    // lists. OLE DB clients get the same list.
    constexpr DSIOutputColumnEntry s_specialColumns[] = {
        Source(DSI_SCOPE_COLUMN_TAG),         Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Source(DSI_DATA_TYPE_COLUMN_TAG),     Source(DSI_TYPE_NAME_COLUMN_TAG),
        Source(DSI_COLUMN_SIZE_COLUMN_TAG),   Source(DSI_BUFFER_LENGTH_COLUMN_TAG),
        Source(DSI_DECIMAL_DIGITS_COLUMN_TAG), Source(DSI_PSEUDO_COLUMN_COLUMN_TAG)};

    // The ordinal position at position 8 is the entry that reads SEQ_IN_INDEX without ODBC 3
    // behavior. The list itself is the same for both versions, so only the name differs.
    constexpr DSIOutputColumnEntry s_statistics[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),     Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_TABLE_NAME_COLUMN_TAG),       Source(DSI_NON_UNIQUE_COLUMN_TAG),
        Source(DSI_INDEX_QUALIFIER_COLUMN_TAG),  Source(DSI_INDEX_NAME_COLUMN_TAG),
        Source(DSI_TYPE_COLUMN_TAG),             Source(DSI_ORDINAL_POSITION_COLUMN_TAG),
        Source(DSI_COLUMN_NAME_COLUMN_TAG),      Source(DSI_ASC_OR_DESC_COLUMN_TAG),
        Source(DSI_CARDINALITY_COLUMN_TAG),      Source(DSI_PAGES_COLUMN_TAG),
        Source(DSI_FILTER_CONDITION_COLUMN_TAG)};

    // Catalog and schema are the general tags, renamed for this result by ExceptionalName. The
    // procedure type is last, at position 8.
    constexpr DSIOutputColumnEntry s_procedures[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),       Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_PROCEDURE_NAME_COLUMN_TAG),     Source(DSI_NUM_INPUT_PARAMS_COLUMN_TAG),
        Source(DSI_NUM_OUTPUT_PARAMS_COLUMN_TAG),  Source(DSI_NUM_RESULT_SETS_COLUMN_TAG),
        Source(DSI_REMARKS_COLUMN_TAG),            Source(DSI_PROCEDURE_TYPE_COLUMN_TAG)};
    // Also eight columns, but with other contents: the procedure type moves up to position 4, the
    // three parameter and result set counts are left out, and the definition and the two dates are
    // NULL columns.
    constexpr DSIOutputColumnEntry s_proceduresOLEDB[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),       Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_PROCEDURE_NAME_COLUMN_TAG),     Source(DSI_PROCEDURE_TYPE_COLUMN_TAG),
        Null(DSI_PROCEDURE_DEFINITION_COLUMN_TAG), Source(DSI_REMARKS_COLUMN_TAG),
        Null(DSI_DATE_CREATED_COLUMN_TAG),         Null(DSI_DATE_MODIFIED_COLUMN_TAG)};

    // The 19 columns of the standard, then whether the column belongs to a
    // result set and the driver's own type code.
    constexpr DSIOutputColumnEntry s_procedureColumns[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),          Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_PROCEDURE_NAME_COLUMN_TAG),        Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Source(DSI_COLUMN_TYPE_COLUMN_TAG),           Source(DSI_DATA_TYPE_COLUMN_TAG),
        Source(DSI_TYPE_NAME_COLUMN_TAG),             Source(DSI_COLUMN_SIZE_COLUMN_TAG),
        Source(DSI_BUFFER_LENGTH_COLUMN_TAG),         Source(DSI_DECIMAL_DIGITS_COLUMN_TAG),
        Source(DSI_NUM_PREC_RADIX_COLUMN_TAG),        Source(DSI_NULLABLE_COLUMN_TAG),
        Source(DSI_REMARKS_COLUMN_TAG),               Source(DSI_COLUMN_DEF_COLUMN_TAG),
        Source(DSI_SQL_DATA_TYPE_COLUMN_TAG),         Source(DSI_SQL_DATETIME_SUB_COLUMN_TAG),
        Source(DSI_CHAR_OCTET_LENGTH_COLUMN_TAG),     Source(DSI_ORDINAL_POSITION_COLUMN_TAG),
        Source(DSI_IS_NULLABLE_COLUMN_TAG),           Source(DSI_IS_RESULT_SET_COLUMN_COLUMN_TAG),
        Source(DSI_USER_DATA_TYPE_COLUMN_TAG)};
    // Uses the separate flag tag for nullability at position 9 where the ODBC list uses the
    // textual one. The tag table has two records named IS_NULLABLE for this, one SQL_WVARCHAR and
    // one SQL_BIT, so the two tags must not be exchanged.
    constexpr DSIOutputColumnEntry s_procedureColumnsOLEDB[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),          Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_PROCEDURE_NAME_COLUMN_TAG),        Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Null(DSI_TABLE_GUID_COLUMN_TAG),              Null(DSI_COLUMN_PROPID_COLUMN_TAG),
        Null(DSI_ROWSET_NUMBER_COLUMN_TAG),           Source(DSI_ORDINAL_POSITION_COLUMN_TAG),
        Source(DSI_IS_NULLABLE_FLAG_COLUMN_TAG),      Source(DSI_DATA_TYPE_COLUMN_TAG),
        Null(DSI_TYPE_GUID_COLUMN_TAG),               Null(DSI_CHARACTER_MAXIMUM_LENGTH_COLUMN_TAG),
        Source(DSI_CHAR_OCTET_LENGTH_COLUMN_TAG),     Null(DSI_NUMERIC_PRECISION_COLUMN_TAG),
        Null(DSI_NUMERIC_SCALE_COLUMN_TAG),           Source(DSI_REMARKS_COLUMN_TAG),
        Source(DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG)};

    // The 19 columns of the standard and the driver's own type code.
    constexpr DSIOutputColumnEntry s_typeInfo[] = {
        Source(DSI_TYPE_NAME_COLUMN_TAG),          Source(DSI_DATA_TYPE_COLUMN_TAG),
        Source(DSI_COLUMN_SIZE_COLUMN_TAG),        Source(DSI_LITERAL_PREFIX_COLUMN_TAG),
        Source(DSI_LITERAL_SUFFIX_COLUMN_TAG),     Source(DSI_CREATE_PARAMS_COLUMN_TAG),
        Source(DSI_NULLABLE_COLUMN_TAG),           Source(DSI_CASE_SENSITIVE_COLUMN_TAG),
        Source(DSI_SEARCHABLE_COLUMN_TAG),         Source(DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG),
        Source(DSI_FIXED_PREC_SCALE_COLUMN_TAG),   Source(DSI_AUTO_UNIQUE_VALUE_COLUMN_TAG),
        Source(DSI_LOCAL_TYPE_NAME_COLUMN_TAG),    Source(DSI_MINIMUM_SCALE_COLUMN_TAG),
        Source(DSI_MAXIMUM_SCALE_COLUMN_TAG),      Source(DSI_SQL_DATA_TYPE_COLUMN_TAG),
        Source(DSI_SQL_DATETIME_SUB_COLUMN_TAG),   Source(DSI_NUM_PREC_RADIX_COLUMN_TAG),
        Source(DSI_INTERVAL_PRECISION_COLUMN_TAG), Source(DSI_USER_DATA_TYPE_COLUMN_TAG)};
    // The first 15 entries equal those of s_typeInfo, after which the lists part. The ODBC list
    // goes on with the SQL data type, while this one has three NULL columns and then the long,
    // best match and fixed length flags at 19 to 21.
    constexpr DSIOutputColumnEntry s_typeInfoOLEDB[] = {
        Source(DSI_TYPE_NAME_COLUMN_TAG),          Source(DSI_DATA_TYPE_COLUMN_TAG),
        Source(DSI_COLUMN_SIZE_COLUMN_TAG),        Source(DSI_LITERAL_PREFIX_COLUMN_TAG),
        Source(DSI_LITERAL_SUFFIX_COLUMN_TAG),     Source(DSI_CREATE_PARAMS_COLUMN_TAG),
        Source(DSI_NULLABLE_COLUMN_TAG),           Source(DSI_CASE_SENSITIVE_COLUMN_TAG),
        Source(DSI_SEARCHABLE_COLUMN_TAG),         Source(DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG),
        Source(DSI_FIXED_PREC_SCALE_COLUMN_TAG),   Source(DSI_AUTO_UNIQUE_VALUE_COLUMN_TAG),
        Source(DSI_LOCAL_TYPE_NAME_COLUMN_TAG),    Source(DSI_MINIMUM_SCALE_COLUMN_TAG),
        Source(DSI_MAXIMUM_SCALE_COLUMN_TAG),      Null(DSI_TABLE_GUID_COLUMN_TAG),
        Null(DSI_TYPELIB_COLUMN_TAG),              Null(DSI_VERSION_COLUMN_TAG),
        Source(DSI_IS_LONG_COLUMN_TAG),            Source(DSI_BEST_MATCH_COLUMN_TAG),
        Source(DSI_IS_FIXEDLENGTH_COLUMN_TAG)};

    // The five-column shape of s_tables once more, here with both the catalog and the schema
    // filled, so that a row is a pair of the two.
    constexpr DSIOutputColumnEntry s_catalogSchemas[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG), Null(DSI_TABLE_NAME_COLUMN_TAG),
        Null(DSI_TABLE_TYPE_COLUMN_TAG), Null(DSI_REMARKS_COLUMN_TAG)};
    // The same tags as s_schemasOLEDB, but under this table id the first two are called
    // CATALOG_NAME and SCHEMA_NAME, since ExceptionalName looks at the table id and not at the
    // list.
    constexpr DSIOutputColumnEntry s_catalogSchemasOLEDB[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),
        Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Null(DSI_SCHEMA_OWNER_COLUMN_TAG),
        Null(DSI_DEFAULT_CHARACTER_SET_CATALOG_COLUMN_TAG),
        Null(DSI_DEFAULT_CHARACTER_SET_SCHEMA_COLUMN_TAG),
        Null(DSI_DEFAULT_CHARACTER_SET_NAME_COLUMN_TAG)};

    // Built from the procedure tags plus the specific name. The third entry is the procedure name
    // tag, which reads FUNCTION_NAME in this result.
    constexpr DSIOutputColumnEntry s_functions[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),   Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_PROCEDURE_NAME_COLUMN_TAG), Source(DSI_REMARKS_COLUMN_TAG),
        Source(DSI_PROCEDURE_TYPE_COLUMN_TAG), Source(DSI_SPECIFIC_NAME_COLUMN_TAG)};

    // Size, digits and radix appear here as PRECISION, SCALE and RADIX for all clients through
    // ExceptionalName. The driver's own type code comes last, at position 17, as it does in the
    // ODBC lists for columns, procedure columns and type information.
    constexpr DSIOutputColumnEntry s_functionColumns[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),      Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_PROCEDURE_NAME_COLUMN_TAG),    Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Source(DSI_COLUMN_TYPE_COLUMN_TAG),       Source(DSI_DATA_TYPE_COLUMN_TAG),
        Source(DSI_COLUMN_SIZE_COLUMN_TAG),       Source(DSI_BUFFER_LENGTH_COLUMN_TAG),
        Source(DSI_DECIMAL_DIGITS_COLUMN_TAG),    Source(DSI_NUM_PREC_RADIX_COLUMN_TAG),
        Source(DSI_NULLABLE_COLUMN_TAG),          Source(DSI_REMARKS_COLUMN_TAG),
        Source(DSI_CHAR_OCTET_LENGTH_COLUMN_TAG), Source(DSI_ORDINAL_POSITION_COLUMN_TAG),
        Source(DSI_IS_NULLABLE_COLUMN_TAG),       Source(DSI_SPECIFIC_NAME_COLUMN_TAG),
        Source(DSI_USER_DATA_TYPE_COLUMN_TAG)};

    // Resembles s_columns but leaves out the type name, buffer length and ordinal position and
    // adds the column usage at position 9.
    constexpr DSIOutputColumnEntry s_pseudoColumns[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG),      Source(DSI_SCHEMA_NAME_COLUMN_TAG),
        Source(DSI_TABLE_NAME_COLUMN_TAG),        Source(DSI_COLUMN_NAME_COLUMN_TAG),
        Source(DSI_DATA_TYPE_COLUMN_TAG),         Source(DSI_COLUMN_SIZE_COLUMN_TAG),
        Source(DSI_DECIMAL_DIGITS_COLUMN_TAG),    Source(DSI_NUM_PREC_RADIX_COLUMN_TAG),
        Source(DSI_COLUMN_USAGE_COLUMN_TAG),      Source(DSI_REMARKS_COLUMN_TAG),
        Source(DSI_CHAR_OCTET_LENGTH_COLUMN_TAG), Source(DSI_IS_NULLABLE_COLUMN_TAG)};

    // Describes the attributes of user-defined types, so it takes the type's own catalog, schema
    // and name tags. The data type is the UDT tag too: the tag table holds a second DATA_TYPE
    // record that is SQL_INTEGER, whereas the general one is SQL_SMALLINT.
    constexpr DSIOutputColumnEntry s_attributes[] = {
        Source(DSI_TYPE_CAT_COLUMN_TAG),          Source(DSI_TYPE_SCHEM_COLUMN_TAG),
        Source(DSI_UDT_NAME_COLUMN_TAG),          Source(DSI_ATTR_NAME_COLUMN_TAG),
        Source(DSI_UDT_DATA_TYPE_COLUMN_TAG),     Source(DSI_ATTR_TYPE_NAME_COLUMN_TAG),
        Source(DSI_ATTR_SIZE_COLUMN_TAG),         Source(DSI_DECIMAL_DIGITS_COLUMN_TAG),
        Source(DSI_NUM_PREC_RADIX_COLUMN_TAG),    Source(DSI_NULLABLE_COLUMN_TAG),
        Source(DSI_REMARKS_COLUMN_TAG),           Source(DSI_ATTR_DEF_COLUMN_TAG),
        Source(DSI_SQL_DATA_TYPE_COLUMN_TAG),     Source(DSI_SQL_DATETIME_SUB_COLUMN_TAG),
        Source(DSI_CHAR_OCTET_LENGTH_COLUMN_TAG), Source(DSI_ORDINAL_POSITION_COLUMN_TAG),
        Source(DSI_IS_NULLABLE_COLUMN_TAG),       Source(DSI_SCOPE_CATALOG_COLUMN_TAG),
        Source(DSI_SCOPE_SCHEMA_COLUMN_TAG),      Source(DSI_SCOPE_TABLE_COLUMN_TAG),
        Source(DSI_SOURCE_DATA_TYPE_COLUMN_TAG)};

    // The parent is given by name alone; the catalog and schema at positions 1 and 2 are the only
    // ones in the row.
    constexpr DSIOutputColumnEntry s_superTables[] = {
        Source(DSI_CATALOG_NAME_COLUMN_TAG), Source(DSI_SCHEMA_NAME_COLUMN_TAG), Source(DSI_TABLE_NAME_COLUMN_TAG),
        Source(DSI_SUPERTABLE_NAME_COLUMN_TAG)};

    // Unlike the parent of a table, the parent of a type has its own catalog and schema columns,
    // at positions 4 and 5.
    constexpr DSIOutputColumnEntry s_superTypes[] = {
        Source(DSI_TYPE_CAT_COLUMN_TAG),      Source(DSI_TYPE_SCHEM_COLUMN_TAG),
        Source(DSI_UDT_NAME_COLUMN_TAG),      Source(DSI_SUPERTYPE_CAT_COLUMN_TAG),
        Source(DSI_SUPERTYPE_SCHEM_COLUMN_TAG), Source(DSI_SUPERTYPE_NAME_COLUMN_TAG)};

    // Shares the type catalog, schema and name tags with s_attributes and s_superTypes, so the
    // three results show these columns with the same names and types.
    constexpr DSIOutputColumnEntry s_userDefinedTypes[] = {
        Source(DSI_TYPE_CAT_COLUMN_TAG),      Source(DSI_TYPE_SCHEM_COLUMN_TAG), Source(DSI_UDT_NAME_COLUMN_TAG),
        Source(DSI_CLASS_NAME_COLUMN_TAG),    Source(DSI_UDT_DATA_TYPE_COLUMN_TAG), Source(DSI_REMARKS_COLUMN_TAG),
        Source(DSI_BASE_TYPE_COLUMN_TAG)};

    // Deduces the length from the array itself, so adding an entry to a list needs no count to be
    // kept in step. Because it takes the array by reference, a plain pointer would not compile.
    template <std::size_t N>
    constexpr DSIOutputColumnList List(const DSIOutputColumnEntry (&in_entries)[N])
    {
        return {in_entries, static_cast<quarn_uint32>(N)};
    }

    // Stands for "no such list" in two places: in s_tableLists its null pointer means that OLE DB
    // clients share the ODBC list, and as a result of GetOutputColumnList its zero count means an
    // unknown table id.
    constexpr DSIOutputColumnList NO_LIST = {nullptr, 0};

    /// The lists of every table id, in id order; a table whose OLE DB
    /// clients see the same columns has no OLE DB list of its own.
    struct TableLists
    {
        // Used only by the compile-time check below; at run time the position in s_tableLists is
        // what identifies the table.
        DSIMetadataTableId m_tableId;
        // The list for ODBC clients, and for OLE DB clients as well when the other member is
        // NO_LIST. It is filled in each entry, and since an array has at least one element its
        // count is not zero.
        DSIOutputColumnList m_list;
        DSIOutputColumnList m_oledbList;
    };

    // Each entry must stand at the index equal to its table id, as GetOutputColumnList indexes
    // with the id directly. A new table id needs its entry at that very position, not merely
    // somewhere in the table.
    constexpr TableLists s_tableLists[] = {
        {DSI_MDT_TABLES, List(s_tables), List(s_tablesOLEDB)},
        {DSI_MDT_CATALOGS, List(s_catalogs), List(s_catalogsOLEDB)},
        {DSI_MDT_SCHEMAS, List(s_schemas), List(s_schemasOLEDB)},
        {DSI_MDT_TABLE_TYPES, List(s_tableTypes), NO_LIST},
        {DSI_MDT_TABLE_PRIVILEGES, List(s_tablePrivileges), List(s_tablePrivilegesOLEDB)},
        {DSI_MDT_COLUMNS, List(s_columns), List(s_columnsOLEDB)},
        {DSI_MDT_COLUMN_PRIVILEGES, List(s_columnPrivileges), List(s_columnPrivilegesOLEDB)},
        {DSI_MDT_FOREIGN_KEYS, List(s_foreignKeys), List(s_foreignKeysOLEDB)},
        {DSI_MDT_PRIMARY_KEYS, List(s_primaryKeys), List(s_primaryKeysOLEDB)},
        {DSI_MDT_SPECIAL_COLUMNS, List(s_specialColumns), NO_LIST},
        {DSI_MDT_STATISTICS, List(s_statistics), NO_LIST},
        {DSI_MDT_PROCEDURES, List(s_procedures), List(s_proceduresOLEDB)},
        {DSI_MDT_PROCEDURE_COLUMNS, List(s_procedureColumns), List(s_procedureColumnsOLEDB)},
        {DSI_MDT_TYPE_INFO, List(s_typeInfo), List(s_typeInfoOLEDB)},
        {DSI_MDT_CATALOG_SCHEMAS, List(s_catalogSchemas), List(s_catalogSchemasOLEDB)},
        {DSI_MDT_FUNCTIONS, List(s_functions), NO_LIST},
        {DSI_MDT_FUNCTION_COLUMNS, List(s_functionColumns), NO_LIST},
        {DSI_MDT_PSEUDO_COLUMNS, List(s_pseudoColumns), NO_LIST},
        {DSI_MDT_ATTRIBUTES, List(s_attributes), NO_LIST},
        {DSI_MDT_SUPER_TABLES, List(s_superTables), NO_LIST},
        {DSI_MDT_SUPER_TYPES, List(s_superTypes), NO_LIST},
        {DSI_MDT_USER_DEFINED_TYPES, List(s_userDefinedTypes), NO_LIST},
    };

    // Compares the ids with a counter that starts at 0, so a missing, swapped or repeated entry
    // makes it false. For example, leaving out the second entry would put id 2 where 1 is
    // expected.
    constexpr bool ListsAreIndexedByTableId()
    {
        quarn_int32 expected = 0;
        for (const TableLists& lists : s_tableLists)
        {
            // The post-increment compares with the current index and then advances, so the counter
            // keeps in step with the entries.
            if (lists.m_tableId != expected++)
            {
                return false;
            }
        }
        return true;
    }
    static_assert(ListsAreIndexedByTableId(), "one entry per table id, in id order");
}

Support::AutoPtr<DSIOutputMetadataColumn> DSIOutputMetadataColumnFactory::CreateOutputMetadataColumn(
    IStatement* in_statement, DSIMetadataTableId in_metadataTableId, quarn_int32 in_columnTag,
    DSIOutputColumnValueKind in_valueKind, DSIDataEngine::CatalogFunctionHelper* in_helper, bool in_isOLEDBClient,
    bool in_isAlternateClient, bool in_isODBC3Behavior)
{
    using namespace OutputMetadataColumnFactoryDetail;
    // Both pointers are used without further tests: the helper at once, the statement to reach the
    // connection and its type factory.
    QUARN_ASSERT(in_statement);
    QUARN_ASSERT(in_helper);

    // The helper goes first: a data engine's own helper sees every request,
    // even one for a number that turns out to be no tag.
    const quarn_uint16 size = in_helper->GetColumnSize(in_columnTag, in_metadataTableId);

    // Checked only after the helper has been called, so the helper must expect numbers that are
    // not tags.
    const TagDefinition* definition = FindTag(in_columnTag);
    if (nullptr == definition)
    {
        // The record is dereferenced right after this block, so the code depends on the raise
        // leaving the function. The offending number is passed as the message's parameter.
        QUARN_RAISE_DSI_ERROR(u"InvalidColumnTag", {Support::NumberConverter::ConvertInt32ToWString(in_columnTag)});
    }
    const quarn_wstring name =
        ColumnName(*definition, in_metadataTableId, in_isOLEDBClient, in_isAlternateClient, in_isODBC3Behavior);

    // The type factory is taken from the connection that owns the statement. It is asserted where
    // it is used, in CreateCharacterColumn or further down for the other types.
    IConnection* connection = in_statement->GetParentConnection();
    QUARN_ASSERT(connection);
    Support::SqlTypeMetadataFactory* typeFactory = connection->GetSqlTypeMetadataFactory();

    // The split is by the record's type and not by tag. A character column needs a collation and a
    // length in both of its metadata objects; the last argument keeps fixed SQL_WCHAR columns,
    // such as record 47, apart from variable ones.
    if ((SQL_WVARCHAR == definition->m_sqlType) || (SQL_WCHAR == definition->m_sqlType))
    {
        return CreateCharacterColumn(typeFactory, in_columnTag, in_valueKind, size, name,
                                     in_helper->GetCollation(in_columnTag, in_metadataTableId),
                                     definition->m_nullable, SQL_WVARCHAR == definition->m_sqlType);
    }

    // Numbers, bits, dates and GUIDs have no collation, hence the null pointer, and the helper is
    // not asked for one.
    Support::AutoPtr<DSIColumnMetadata> columnMetadata(
        MakeColumnMetadata(name, definition->m_nullable, Support::SharedPtr<ICollation>()));
    // The helper's size is normally dropped for non-character columns. These two tags are the
    // exceptions that keep it as column length; the type metadata is not given it.
    if ((DSI_CHARACTER_MAXIMUM_LENGTH_COLUMN_TAG == in_columnTag) || (DSI_IS_NULLABLE_FLAG_COLUMN_TAG == in_columnTag))
    {
        columnMetadata->m_columnLength = size;
    }
    QUARN_ASSERT(typeFactory);
    Support::AutoPtr<Support::SqlTypeMetadata> typeMetadata(
        typeFactory->CreateNewSqlTypeMetadata(definition->m_sqlType, definition->m_isUnsigned));
    // Both metadata objects are moved into the new column, so the two local pointers must not be
    // used after this statement.
    return Support::AutoPtr<DSIOutputMetadataColumn>(
        new DSIOutputMetadataColumn(std::move(typeMetadata), std::move(columnMetadata), in_columnTag, in_valueKind));
}

// Builds a SQL_WVARCHAR or SQL_WCHAR column from values the caller has already resolved. It looks
// up neither the record nor the name, so the tag is only stored in the column, and the length and
// collation are the caller's responsibility.
Support::AutoPtr<DSIOutputMetadataColumn> DSIOutputMetadataColumnFactory::CreateCharacterColumn(
    Support::SqlTypeMetadataFactory* in_typeMetadataFactory, quarn_int32 in_columnTag,
    DSIOutputColumnValueKind in_valueKind, quarn_uint16 in_length, const quarn_wstring& in_name,
    Support::SharedPtr<ICollation> in_collation, quarn_int32 in_nullable, bool in_isVariableLength)
{
    QUARN_ASSERT(in_typeMetadataFactory);
    Support::AutoPtr<DSIColumnMetadata> columnMetadata(
        OutputMetadataColumnFactoryDetail::MakeColumnMetadata(in_name, in_nullable, in_collation));
    // The length is recorded twice, here and in the type metadata below. Both have to be set from
    // the same value, or the column would describe itself with two different sizes.
    columnMetadata->m_columnLength = in_length;

    // The second argument is the unsigned flag, which has no meaning for text and is therefore
    // fixed.
    Support::AutoPtr<Support::SqlTypeMetadata> typeMetadata(
        in_typeMetadataFactory->CreateNewSqlTypeMetadata(in_isVariableLength ? SQL_WVARCHAR : SQL_WCHAR, false));
    // The factory is told only the type code, so the length has to be set on the new object before
    // it is handed to the column.
    typeMetadata->SetLengthOrIntervalPrecision(in_length);

    return Support::AutoPtr<DSIOutputMetadataColumn>(
        new DSIOutputMetadataColumn(std::move(typeMetadata), std::move(columnMetadata), in_columnTag, in_valueKind));
}

// Returns a view of constant arrays with static storage: the caller owns nothing, and the pointer
// stays valid. An unknown id gives an empty list instead of an error, which leaves the reaction to
// the caller.
DSIOutputColumnList DSIOutputMetadataColumnFactory::GetOutputColumnList(DSIMetadataTableId in_metadataTableId,
                                                                        bool in_isOLEDBClient)
{
    using namespace OutputMetadataColumnFactoryDetail;
    constexpr quarn_int32 tableCount = static_cast<quarn_int32>(sizeof(s_tableLists) / sizeof(s_tableLists[0]));
    // The table has 22 entries, so ids 0 to 21 are accepted and 22 already gets the empty list.
    // Both bounds are tested because the id is used as an array index next.
    if ((in_metadataTableId < 0) || (tableCount <= in_metadataTableId))
    {
        return NO_LIST;
    }
    const TableLists& lists = s_tableLists[in_metadataTableId];
    // The null entry pointer of NO_LIST decides the fallback. An OLE DB client asking for
    // statistics therefore gets the same list as an ODBC client, while one asking for tables gets
    // the nine-column list.
    return (in_isOLEDBClient && (nullptr != lists.m_oledbList.m_entries)) ? lists.m_oledbList : lists.m_list;
}

// Chooses the list, creates one column per entry in list order and then applies the source's
// replacements. New columns are appended, so whatever the vector already holds stays in front. If
// creating a column raises an error, those appended before it remain in the vector.
void DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(IStatement* in_statement,
                                                                         DSIMetadataTableId in_metadataTableId,
                                                                         bool in_isOLEDBClient,
                                                                         bool in_isODBC3Behavior,
                                                                         DSIOutputMetadataColumnVector& io_columns,
                                                                         DSIDataEngine::CatalogFunctionHelper* in_helper,
                                                                         DSIMetadataSource* in_source)
{
    const DSIOutputColumnList list = GetOutputColumnList(in_metadataTableId, in_isOLEDBClient);
    // Tested before the statement is touched. A zero count can only mean an id outside the table,
    // because each valid id has a list with at least one entry.
    if (0 == list.m_count)
    {
        QUARN_RAISE_DSI_ERROR(u"InvalidMetadataTableID",
                              {Support::NumberConverter::ConvertInt32ToWString(in_metadataTableId)});
    }

    QUARN_ASSERT(in_statement);
    // The client kind is an environment property, so the path goes from the statement through its
    // connection to the environment, with each step asserted before the next one uses it.
    IConnection* connection = in_statement->GetParentConnection();
    QUARN_ASSERT(connection);
    IEnvironment* environment = connection->GetParentEnvironment();
    QUARN_ASSERT(environment);
    // Read on every call: the alternate client's names are a property of the
    // environment, not of the data engine that asks.
    const bool isAlternateClient =
        (DSI_CLIENT_ALTERNATE == environment->GetProperty(DSI_ENV_CLIENT_KIND)->GetInt32Value());

    // Counts the columns already present, since the loop appends to them; the vector then need not
    // grow while the new columns are added.
    io_columns.reserve(io_columns.size() + list.m_count);
    for (quarn_uint32 index = 0; index < list.m_count; ++index)
    {
        const DSIOutputColumnEntry& entry = list.m_entries[index];
        // The position of the column in the result is fixed by this push order. The value kind is
        // carried from the list entry into the column, which is how it later stays known which
        // columns are NULL columns.
        io_columns.push_back(CreateOutputMetadataColumn(in_statement, in_metadataTableId, entry.m_columnTag,
                                                        entry.m_valueKind, in_helper, in_isOLEDBClient,
                                                        isAlternateClient, in_isODBC3Behavior));
    }

    // A null source simply means that the standard metadata stands. When there is one, the
    // replacements must wait until all columns exist, because they are matched by tag against the
    // finished vector.
    if (nullptr != in_source)
    {
        ApplyCustomColumnMetadata(in_source, io_columns);
    }
}

// Works on the whole vector, including columns that were in it before the current call of
// PopulateDSIOutputMetadataColumnList. A replacement changes how a column describes itself; it
// does not add, remove or move columns.
void DSIOutputMetadataColumnFactory::ApplyCustomColumnMetadata(DSIMetadataSource* in_source,
                                                               DSIOutputMetadataColumnVector& io_columns)
{
    QUARN_ASSERT(in_source);
    DSICustomTypeMetadataMap typeMetadata;
    DSICustomColumnMetadataMap columnMetadata;
    // Asks the source once for all its replacements. The two maps are independent, so a tag may
    // have a new type, new column metadata, both or neither.
    in_source->GetCustomColumnMetadata(typeMetadata, columnMetadata);
    if (typeMetadata.empty() && columnMetadata.empty())
    {
        return;
    }

    // Each replacement goes to the first column of its tag; whatever no column
    // takes is freed with the maps.
    for (Support::AutoPtr<DSIOutputMetadataColumn>& column : io_columns)
    {
        // The pointer is dereferenced on the next line, so an empty entry in the vector would be
        // an error of whoever filled it.
        QUARN_ASSERT(!column.IsNull());
        const quarn_int32 tag = column->GetColumnTag();
        Support::AutoPtr<Support::SqlTypeMetadata> newTypeMetadata;
        if (auto found = typeMetadata.find(tag); typeMetadata.end() != found)
        {
            // Moves ownership out of the map and then erases the emptied entry. Without the erase,
            // a second column with the same tag would find the entry again and be given a null
            // pointer as if it were a replacement.
            newTypeMetadata = std::move(found->second);
            typeMetadata.erase(found);
        }
        Support::AutoPtr<DSIColumnMetadata> newColumnMetadata;
        // Done separately from the type lookup because either map may lack the tag; the pointer
        // for the missing half stays null.
        if (auto found = columnMetadata.find(tag); columnMetadata.end() != found)
        {
            newColumnMetadata = std::move(found->second);
            columnMetadata.erase(found);
        }
        // Called for each column once either map has an entry, so for a column whose tag is in
        // neither map both arguments are null.
        column->ReplaceMetadata(std::move(newTypeMetadata), std::move(newColumnMetadata));
    }
}
}
}
