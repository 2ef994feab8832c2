// The type-information rows: the Cassandra type names under each SQL type,
// the names several SQL types share marked with their subcode.
#include "DataEngine/Metadata/COTypeInfoMetadataSource.h"

#include "Core/Schema/SchemaGenerator.h"
#include "DataEngine/COTypeMapper.h"
#include "DSI/Client/DSIColumn.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/EncodingType.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using SQLEngine::DSIExtTypeInfoAnswer;
    using SQLEngine::DSIExtTypeInfoRow;

    namespace
    {
        // Types that share an SQL type carry their subcode as USER_DATA_TYPE.
        const char* const SHARED_TYPE_NAMES[] = {"uuid",    "timeuuid", "text",  "varchar", "list", "map",  "set",
                                                 "bigint",  "counter",  "ascii", "inet",    "udt",  "tuple"};

        // Scans the list above from front to back. A name that is missing from it, such as "int",
        // gets no subcode in its type-information row, so a new type that shares its SQL type has
        // to be added there.
        bool IsSharedTypeName(const Support::quarn_string& in_name)
        {
            for (const char* name : SHARED_TYPE_NAMES)
            {
                if (in_name == name)
                {
                    return true;
                }
            }
            return false;
        }

        // Writes the three fields that depend on the Cassandra name together, so that they cannot
        // disagree when a row is named a second time.
        void SetTypeInfoName(DSIExtTypeInfoRow& io_row, const char* in_name)
        {
            const Support::quarn_wstring name(in_name);
            io_row.m_typeName = name;
            io_row.m_localTypeName = name;
            // The 0 is written explicitly because the same row object can come back with the
            // subcode of an earlier name. "bigint" gets its mapped subcode, "int" gets 0.
            io_row.m_userDataType =
                IsSharedTypeName(in_name) ? static_cast<quarn_uint16>(COTypeMapper::GetSubcodeForTypeName(in_name)) : 0;
        }
    }

    // Builds both name lists once, so later changes to the settings do not move a name between
    // them. The settings pointer is kept and read again for each row, so the settings must outlive
    // this object. The variants start at 1, which NameRow reads as the first name of a list.
    COTypeInfoMetadataSource::COTypeInfoMetadataSource(const COConnectionSettings* in_settings,
                                                       const DSI::DSIMetadataRestrictions& in_restrictions,
                                                       Support::ILogger* in_log, bool in_isODBC3) :
        SQLEngine::DSIExtTypeInfoMetadataSource(in_restrictions, in_isODBC3),
        m_settings(in_settings),
        m_log(in_log),
        m_bigintVariant(1),
        m_varcharVariant(1),
        m_wvarcharVariant(1)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, "Quarn::ZizedovirIROZ", "COTypeInfoMetadataSource",
                                    "COTypeInfoMetadataSource");
        // Each character type under the SQL type its columns are described
        // with, as the settings choose it.
        m_narrowNames = {"ascii", "inet"};
        // Below ODBC 3 NameType skips SQL_GUID, so the two UUID types are listed under SQL_VARCHAR
        // instead. The two version checks must stay opposite: otherwise the names would appear
        // twice or not at all.
        if (m_settings->OdbcVersion < 3)
        {
            m_narrowNames.insert(m_narrowNames.end(), {"uuid", "timeuuid"});
        }
        static const char* const characterNames[] = {"text", "varchar", "list", "map", "set", "udt", "tuple"};
        // The order of the array is the order of the rows within each SQL type.
        for (const char* name : characterNames)
        {
            // Starting from 0 means that a type for which no SQL type is set falls into the narrow
            // list.
            quarn_int32 sqlType = 0;
            // Anything but SQL_WVARCHAR counts as narrow. If all seven names come out narrow under
            // ODBC 2, that list holds 2 + 2 + 7 = 11 names and the wide one stays empty.
            SchemaGenerator::GetSqlType(COTypeMapper::GetCassTypeForName(name), *m_settings, sqlType);
            (SQL_WVARCHAR == sqlType ? m_wideNames : m_narrowNames).push_back(name);
        }
    }

    // Walks a name list across repeated calls, with io_variant as the 1-based position of the next
    // name. For "bigint" and "counter", variant 1 names the row "bigint" and asks for another
    // call, variant 2 names it "counter" and ends the type, and variant 3 is skipped.
    DSIExtTypeInfoAnswer COTypeInfoMetadataSource::NameRow(DSIExtTypeInfoRow& io_row, const char* const* in_names,
                                                          quarn_uint16 in_count, quarn_uint16& io_variant)
    {
        const quarn_uint16 index = static_cast<quarn_uint16>(io_variant - 1);
        // This also covers an empty list, whose data pointer is then never read, and a variant of
        // 0, which wraps to 65535.
        if (index >= in_count)
        {
            return SQLEngine::TYPE_INFO_SKIP;
        }
        SetTypeInfoName(io_row, in_names[index]);
        // The counters are members that nothing sets back to 1, so each list is given out once in
        // the life of the object.
        ++io_variant;
        return (index + 1 < in_count) ? SQLEngine::TYPE_INFO_EMIT_AGAIN : SQLEngine::TYPE_INFO_EMIT;
    }

    // Naming has to come first, because SizeAsColumn looks up the Cassandra type by the name that
    // NameType has just written. A skipped row may have no such name and is not sized.
    DSIExtTypeInfoAnswer COTypeInfoMetadataSource::PrepareType(DSIExtTypeInfoRow& io_row)
    {
        const DSIExtTypeInfoAnswer answer = NameType(io_row);
        if (SQLEngine::TYPE_INFO_SKIP != answer)
        {
            SizeAsColumn(io_row);
        }
        return answer;
    }

    // Has the type mapper build a temporary column for the named type and copies the size from it,
    // so that the figures come from the mapper and are not repeated here.
    void COTypeInfoMetadataSource::SizeAsColumn(DSIExtTypeInfoRow& io_row) const
    {
        // The sizes of the numeric types are their standard precisions in
        // both; the others depend on the Cassandra type and the settings.
        switch (io_row.m_dataType)
        {
        case SQL_VARCHAR:
        case SQL_WVARCHAR:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
        case SQL_TIME:
        case SQL_TYPE_TIME:
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            break;
        // Types not listed keep the values the row came with; besides the numbers this holds for
        // dates, GUIDs and booleans.
        default:
            return;
        }
        const Support::quarn_wstring& wideName = io_row.m_typeName;
        const Support::quarn_string name = wideName.GetAsAnsiString(Support::ENC_UTF8);
        // The column is needed only for reading its figures, and the AutoPtr releases it when the
        // method returns.
        Support::AutoPtr<DSI::DSIResultSetColumn> column;
        COTypeMapper::CreateTableColumn(column, u"Cassandra", Support::quarn_wstring(), Support::quarn_wstring(),
                                        wideName, *m_settings, COTypeMapper::GetCassTypeForName(name),
                                        io_row.m_dataType, SQL_NULLABLE);
        io_row.m_columnSize = static_cast<quarn_int32>(column->GetColumnSize());
        // The ODBC 2 and ODBC 3 codes are both tested, as NameType accepts a row under either: 10
        // and 92 for time, 11 and 93 for timestamp.
        const bool timeOrTimestamp = (SQL_TIME == io_row.m_dataType) || (SQL_TYPE_TIME == io_row.m_dataType) ||
                                     (SQL_TIMESTAMP == io_row.m_dataType) ||
                                     (SQL_TYPE_TIMESTAMP == io_row.m_dataType);
        if (timeOrTimestamp)
        {
            // The fraction digits a column of the type carries.
            io_row.m_minimumScale = column->GetMetadata()->GetPrecision();
            // A column type has one fixed number of fraction digits, so both limits are equal: a
            // precision of 3 gives 3 and 3.
            io_row.m_maximumScale = io_row.m_minimumScale;
        }
    }

    // Chooses the Cassandra name by SQL type. Types with one name go through the lambda, lists
    // through NameRow with a counter each, and SQL_GUID uses the row's own name to tell its first
    // call from its second.
    DSIExtTypeInfoAnswer COTypeInfoMetadataSource::NameType(DSIExtTypeInfoRow& io_row)
    {
        const bool odbc3 = m_settings->OdbcVersion >= 3;
        // Names a row that stands alone for its SQL type. A false flag does not set the opposite
        // value; it leaves the field as the row brought it.
        const auto single = [&](const char* in_name, bool in_nullable, bool in_signed) {
            SetTypeInfoName(io_row, in_name);
            if (in_nullable)
            {
                io_row.m_nullable = SQL_NULLABLE;
            }
            if (in_signed)
            {
                io_row.m_unsigned = false;
            }
            return SQLEngine::TYPE_INFO_EMIT;
        };
        switch (io_row.m_dataType)
        {
        case SQL_GUID:
        {
            if (!odbc3)
            {
                return SQLEngine::TYPE_INFO_SKIP;
            }
            // The second call finds the row named by the first.
            if (Support::quarn_wstring(u"uuid") == io_row.m_typeName)
            {
                SetTypeInfoName(io_row, "timeuuid");
                return SQLEngine::TYPE_INFO_EMIT;
            }
            // Reached when the row is not yet named "uuid". Asking for the row again leads to the
            // branch above, which names it "timeuuid" and ends the type.
            SetTypeInfoName(io_row, "uuid");
            return SQLEngine::TYPE_INFO_EMIT_AGAIN;
        }
        case SQL_WVARCHAR:
            return NameRow(io_row, m_wideNames.data(), static_cast<quarn_uint16>(m_wideNames.size()),
                           m_wvarcharVariant);
        case SQL_BIT:
            return single("boolean", true, true);
        case SQL_TINYINT:
            return single("tinyint", true, true);
        case SQL_BIGINT:
        {
            static const char* const names[] = {"bigint", "counter"};
            // Set here because this case does not pass through the lambda; it holds for both
            // names.
            io_row.m_unsigned = false;
            return NameRow(io_row, names, 2, m_bigintVariant);
        }
        case SQL_VARBINARY:
            return single("blob", true, false);
        case SQL_NUMERIC:
            return single("varint", true, false);
        case SQL_DECIMAL:
            return single("decimal", true, false);
        case SQL_INTEGER:
            return single("int", true, true);
        case SQL_SMALLINT:
            return single("smallint", true, true);
        case SQL_REAL:
            // Cassandra's float has 32 bits, which is SQL_REAL. ODBC's SQL_FLOAT is a
            // double-precision type and falls to the default case, so it yields no row.
            return single("float", true, false);
        case SQL_DOUBLE:
            return single("double", true, false);
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return single("date", true, false);
        case SQL_TIME:
        case SQL_TYPE_TIME:
            return single("time", true, false);
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return single("timestamp", true, false);
        case SQL_VARCHAR:
            return NameRow(io_row, m_narrowNames.data(), static_cast<quarn_uint16>(m_narrowNames.size()),
                           m_varcharVariant);
        // SQL types without a Cassandra type, such as SQL_CHAR, are left out of the result.
        default:
            return SQLEngine::TYPE_INFO_SKIP;
        }
    }
}
}
