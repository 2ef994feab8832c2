// The Cassandra type tables and the column describers.
#include "DataEngine/COTypeMapper.h"

#include "Core/Client/CassTypeNames.h"
#include "Core/DSI/COError.h"

#include "DSI/Client/DSIBinaryCollation.h"
#include "Product/DSProductHelper.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include "cass.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <map>

namespace Quarn
{
namespace ZizedovirIROZ
{
    using Support::quarn_string;
    using Support::quarn_wstring;

    namespace
    {
        // Ties one Cassandra type to the subcode and the two SQL types it is presented as.
        // CreateResultColumn picks between the SQL types by the application's ODBC version: a UUID
        // is SQL_GUID for ODBC 3 and SQL_VARCHAR for ODBC 2.
        struct TypeRow
        {
            quarn_int32 m_cassType;
            // Zero is a real subcode (ASCII has it), so lookups test for a negative value, not for
            // zero, to find types without one. The subcodes from 0 up must stay unique, as
            // GetCassTypeForSubcode returns the first match.
            quarn_int16 m_subcode;
            quarn_int16 m_odbc3Type;
            quarn_int16 m_odbc2Type;
        };

        // One row per Cassandra type the driver presents; -1: no subcode.
        const TypeRow TYPE_ROWS[] = {
            {CASS_VALUE_TYPE_ASCII, 0, SQL_VARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_BIGINT, 4, SQL_BIGINT, SQL_BIGINT},
            {CASS_VALUE_TYPE_BLOB, -1, SQL_LONGVARBINARY, SQL_LONGVARBINARY},
            {CASS_VALUE_TYPE_BOOLEAN, -1, SQL_BIT, SQL_BIT},
            {CASS_VALUE_TYPE_COUNTER, 5, SQL_BIGINT, SQL_BIGINT},
            {CASS_VALUE_TYPE_DECIMAL, -1, SQL_DECIMAL, SQL_DECIMAL},
            {CASS_VALUE_TYPE_DOUBLE, -1, SQL_DOUBLE, SQL_DOUBLE},
            {CASS_VALUE_TYPE_FLOAT, -1, SQL_REAL, SQL_REAL},
            {CASS_VALUE_TYPE_INT, -1, SQL_INTEGER, SQL_INTEGER},
            {CASS_VALUE_TYPE_TEXT, 1, SQL_WVARCHAR, SQL_WVARCHAR},
            {CASS_VALUE_TYPE_TIMESTAMP, -1, SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP},
            {CASS_VALUE_TYPE_UUID, 6, SQL_GUID, SQL_VARCHAR},
            {CASS_VALUE_TYPE_VARCHAR, 2, SQL_WVARCHAR, SQL_WVARCHAR},
            {CASS_VALUE_TYPE_VARINT, -1, SQL_NUMERIC, SQL_NUMERIC},
            {CASS_VALUE_TYPE_TIMEUUID, 7, SQL_GUID, SQL_VARCHAR},
            {CASS_VALUE_TYPE_INET, 3, SQL_VARCHAR, SQL_VARCHAR},
            {CASS_VALUE_TYPE_DATE, -1, SQL_TYPE_DATE, SQL_DATE},
            {CASS_VALUE_TYPE_TIME, -1, SQL_TYPE_TIME, SQL_TIME},
            {CASS_VALUE_TYPE_SMALL_INT, -1, SQL_SMALLINT, SQL_SMALLINT},
            {CASS_VALUE_TYPE_TINY_INT, -1, SQL_TINYINT, SQL_TINYINT},
            {CASS_VALUE_TYPE_LIST, 8, SQL_WVARCHAR, SQL_WVARCHAR},
            {CASS_VALUE_TYPE_MAP, 9, SQL_WVARCHAR, SQL_WVARCHAR},
            {CASS_VALUE_TYPE_SET, 10, SQL_WVARCHAR, SQL_WVARCHAR},
            {CASS_VALUE_TYPE_UDT, 11, SQL_WVARCHAR, SQL_WVARCHAR},
            {CASS_VALUE_TYPE_TUPLE, 12, SQL_WVARCHAR, SQL_WVARCHAR},
        };

        // Pairs a type's name, held here so that a reference to it can be handed out, with its
        // row. The pointer is not owned; it points into TYPE_ROWS, which lives as long as the
        // program.
        struct TypeEntry
        {
            quarn_string m_name;
            const TypeRow* m_row;
        };

        // Built once; the table is constant afterwards, so readers take no lock.
        const std::map<quarn_int32, TypeEntry>& GetTypeTable()
        {
            // The language runs this initializer once, on the first call, even when several
            // threads arrive together.
            static const std::map<quarn_int32, TypeEntry> s_table = [] {
                std::map<quarn_int32, TypeEntry> table;
                // The loop variable has to be a reference: its address is stored in the entry, and
                // the address of a copy would dangle after each pass.
                for (const TypeRow& row : TYPE_ROWS)
                {
                    // emplace keeps the first entry for a key, so a second row for the same
                    // Cassandra type would be ignored here.
                    table.emplace(row.m_cassType, TypeEntry{CassValueTypeName(row.m_cassType), &row});
                }
                return table;
            }();
            return s_table;
        }

        // The throwing lookup, for callers that cannot go on without a type. The reference it
        // returns points into the static table and stays valid.
        const TypeEntry& FindCassandraType(quarn_int32 in_cassType)
        {
            const auto& table = GetTypeTable();
            auto found = table.find(in_cassType);
            if (found == table.end())
            {
                // This call must not return: the line after the block dereferences the iterator,
                // which is end() here.
                ThrowCOError("COUnsupportedType", {CassTypeWords(in_cassType)});
            }
            return found->second;
        }

        // Builds the column for both public creators. The SQL type selects the precision, scale
        // and length rules, while the Cassandra type gives the name, the custom codes and the
        // exceptions among text lengths. An unsupported Cassandra type throws at the first step,
        // and out_column is replaced only by the last, so a failure leaves the caller's column as
        // it was.
        void DescribeCassandraColumn(Support::AutoPtr<DSI::DSIResultSetColumn>& out_column, const quarn_wstring& in_catalogName,
                      const quarn_wstring& in_schemaName, const quarn_wstring& in_tableName,
                      const quarn_wstring& in_columnName, const COConnectionSettings& in_settings,
                      quarn_int32 in_cassType, quarn_int16 in_sqlType, quarn_int32 in_nullable)
        {
            const TypeEntry& type = FindCassandraType(in_cassType);
            Support::SqlTypeMetadataFactory* factory =
                Support::SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance();
            Support::AutoPtr<Support::SqlTypeMetadata> metadata(factory->CreateNewSqlTypeMetadata(in_sqlType));
            metadata->SetCustomTypeCode(static_cast<quarn_int16>(in_cassType));

            Support::AutoPtr<DSI::DSIColumnMetadata> column(
                new DSI::DSIColumnMetadata(DSI::DSIBinaryCollation::GetInstance()));
            switch (in_sqlType)
            {
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
            case SQL_BIGINT:
                metadata->SetUnsigned(false);
                break;
            case SQL_NUMERIC:
                metadata->SetUnsigned(false);
                metadata->SetPrecision(38);
                // A varint has no digit limit: the precision describes it.
                metadata->SetKeepsValueDigits(true);
                break;
            case SQL_DECIMAL:
                metadata->SetUnsigned(true);
                metadata->SetPrecision(38);
                // Only the scale comes from the connection settings; the precision stays 38
                // whatever scale is configured.
                metadata->SetScale(static_cast<quarn_int16>(in_settings.DecimalColumnScale));
                // Cassandra keeps a decimal's own scale: the setting describes it.
                metadata->SetKeepsValueScale(true);
                break;
            case SQL_FLOAT:
            case SQL_REAL:
            case SQL_DOUBLE:
                metadata->SetUnsigned(false);
                break;
            case SQL_TIME:
            case SQL_TYPE_TIME:
                // Cassandra's time counts nanoseconds, hence nine fractional digits.
                metadata->SetPrecision(9);
                break;
            case SQL_TIMESTAMP:
            case SQL_TYPE_TIMESTAMP:
                // A timestamp holds whole milliseconds: a value written
                // with more digits is cut with 01S07, never silently.
                metadata->SetPrecision(3);
                break;
            // Text, collections, tuples and user types come here with the configured length and
            // UTF-8, unless a branch below narrows them. A UUID arrives only when it is described
            // as text, as for ODBC 2; as SQL_GUID it takes the default case.
            case SQL_VARCHAR:
            case SQL_WVARCHAR:
            {
                quarn_uint32 length = in_settings.StringColumnLength;
                Support::EncodingType encoding = Support::ENC_UTF8;
                if (CASS_VALUE_TYPE_INET == in_cassType)
                {
                    // The setting does not apply to inet or to a UUID: with StringColumnLength at
                    // 4000, an inet column still reports 65.
                    length = 65;
                    encoding = Support::ENC_US_ASCII;
                }
                else if ((CASS_VALUE_TYPE_UUID == in_cassType) || (CASS_VALUE_TYPE_TIMEUUID == in_cassType))
                {
                    length = 38;
                    encoding = Support::ENC_US_ASCII;
                }
                else if (CASS_VALUE_TYPE_ASCII == in_cassType)
                {
                    // ASCII changes the encoding only and keeps the configured length.
                    encoding = Support::ENC_US_ASCII;
                }
                metadata->SetLengthOrIntervalPrecision(length);
                metadata->SetEncoding(encoding);
                // The length is kept in both the type metadata and the column metadata; the two
                // have to be set together to agree.
                column->m_columnLength = length;
                break;
            }
            // No row of TYPE_ROWS gives SQL_VARBINARY; it can come only from the SQL type passed
            // to CreateTableColumn.
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                metadata->SetLengthOrIntervalPrecision(in_settings.BinaryColumnLength);
                column->m_columnLength = in_settings.BinaryColumnLength;
                break;
            // SQL_BIT, SQL_GUID and the date types, among others, keep what the factory set for
            // them.
            default:
                break;
            }
            const quarn_wstring typeName(type.m_name);
            metadata->SetTypeName(typeName);
            metadata->SetLocalTypeName(typeName);
            metadata->SetCustomTypeCode(static_cast<quarn_int16>(in_cassType));
            metadata->SetCustomTypeSubcode(COTypeMapper::GetSubcodeForCassType(in_cassType));

            column->m_catalogName = in_catalogName;
            column->m_schemaName = in_schemaName;
            column->m_tableName = in_tableName;
            column->m_name = in_columnName;
            column->m_label = in_columnName;
            column->m_unnamed = false;
            column->m_nullable = in_nullable;
            // Updatability follows the driver's access mode at the moment the column is built, not
            // anything about the column itself.
            column->m_updatable =
                DriverSupport::DSProductHelper::IsReadOnlyAccessMode() ? SQL_ATTR_READONLY : SQL_ATTR_WRITE;
            // Ownership of both descriptions moves into the result column, so nothing may touch
            // metadata or column after this.
            out_column.Reset(new DSI::DSIResultSetColumn(std::move(metadata), std::move(column)));
        }
    }

    const quarn_string& COTypeMapper::GetTypeName(quarn_int32 in_cassType)
    {
        return FindCassandraType(in_cassType).m_name;
    }

    // Answers without throwing, so a caller can test a type before GetTypeName, which throws for
    // one that is not in the table.
    bool COTypeMapper::HasTypeName(quarn_int32 in_cassType)
    {
        return GetTypeTable().count(in_cassType) > 0;
    }

    // Zero is returned for an unknown type, for a type without a subcode and for ASCII alike. The
    // way back is therefore not exact: INT gives 0, and GetCassTypeForSubcode(0) gives ASCII.
    quarn_int16 COTypeMapper::GetSubcodeForCassType(quarn_int32 in_cassType)
    {
        const auto& table = GetTypeTable();
        auto found = table.find(in_cassType);
        if ((found == table.end()) || (found->second.m_row->m_subcode < 0))
        {
            return 0;
        }
        return found->second.m_row->m_subcode;
    }

    // Searches by name among the rows that have a subcode. The name of a type without one, such as
    // BLOB, ends in the same error as an unknown name.
    quarn_int16 COTypeMapper::GetSubcodeForTypeName(const quarn_string& in_typeName)
    {
        for (const TypeRow& row : TYPE_ROWS)
        {
            if ((row.m_subcode >= 0) && (in_typeName == CassValueTypeName(row.m_cassType)))
            {
                return row.m_subcode;
            }
        }
        ThrowCOError("COUnsupportedType",
                     {quarn_wstring(in_typeName.data(), static_cast<quarn_int32>(in_typeName.size()), Support::ENC_UTF8)});
    }

    // Unlike GetSubcodeForTypeName, this accepts types without a subcode too.
    quarn_int32 COTypeMapper::GetCassTypeForName(const quarn_string& in_typeName)
    {
        for (const TypeRow& row : TYPE_ROWS)
        {
            if (in_typeName == CassValueTypeName(row.m_cassType))
            {
                return row.m_cassType;
            }
        }
        ThrowCOError("COUnsupportedType",
                     {quarn_wstring(in_typeName.data(), static_cast<quarn_int32>(in_typeName.size()), Support::ENC_UTF8)});
    }

    quarn_int32 COTypeMapper::GetCassTypeForSubcode(quarn_int16 in_subcode)
    {
        for (const TypeRow& row : TYPE_ROWS)
        {
            // Without the sign test, -1 would match the first row that has no subcode and come
            // back as BLOB; with it, -1 throws. A subcode of 4 gives BIGINT.
            if ((row.m_subcode >= 0) && (in_subcode == row.m_subcode))
            {
                return row.m_cassType;
            }
        }
        ThrowCOError("COUnsupportedType", {Support::NumberConverter::ConvertInt16ToWString(in_subcode)});
    }

    // Describes a column from its Cassandra type alone: the SQL type comes from the table, and the
    // column is always reported as nullable.
    void COTypeMapper::CreateResultColumn(Support::AutoPtr<DSI::DSIResultSetColumn>& out_column,
                                          const quarn_wstring& in_catalogName, const quarn_wstring& in_schemaName,
                                          const quarn_wstring& in_tableName, const quarn_wstring& in_columnName,
                                          const COConnectionSettings& in_settings, quarn_int32 in_cassType)
    {
        const TypeEntry& type = FindCassandraType(in_cassType);
        // For example, a timestamp is SQL_TYPE_TIMESTAMP when OdbcVersion is 3 and SQL_TIMESTAMP
        // when it is 2.
        const quarn_int16 sqlType = (in_settings.OdbcVersion >= 3) ? type.m_row->m_odbc3Type : type.m_row->m_odbc2Type;
        DescribeCassandraColumn(out_column, in_catalogName, in_schemaName, in_tableName, in_columnName, in_settings, in_cassType,
                 sqlType, SQL_NULLABLE);
    }

    // Here the caller decides the SQL type and nullability, and the ODBC version is not consulted.
    // The SQL type is not checked against the Cassandra type, but the latter must still be in the
    // table or the call throws.
    void COTypeMapper::CreateTableColumn(Support::AutoPtr<DSI::DSIResultSetColumn>& out_column,
                                         const quarn_wstring& in_catalogName, const quarn_wstring& in_schemaName,
                                         const quarn_wstring& in_tableName, const quarn_wstring& in_columnName,
                                         const COConnectionSettings& in_settings, quarn_int32 in_cassType,
                                         quarn_int16 in_sqlType, quarn_int32 in_nullable)
    {
        DescribeCassandraColumn(out_column, in_catalogName, in_schemaName, in_tableName, in_columnName, in_settings, in_cassType,
                 in_sqlType, in_nullable);
    }
}
}
