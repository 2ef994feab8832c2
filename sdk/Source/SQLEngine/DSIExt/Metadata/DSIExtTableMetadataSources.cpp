// The columns, primary-key and statistics sources over the tables the data
// engine opens.
#include "SQLEngine/DSIExt/DSIExtTableMetadataSources.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Core/DSIException.h"
#include "DSI/Client/DSIMetadataTypes.h"
#include "DSI/Core/DSITypeUtilities.h"
#include "DSI/Core/IColumns.h"
#include "DSI/Core/IResult.h"
#include "DSI/Core/IStatement.h"
#include "SQLEngine/Core/QRSqlEngineException.h"
#include "SQLEngine/Core/DSIExtIndexColumn.h"
#include "SQLEngine/Core/DSIExtIndexMetadataList.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExt/DSIExtTableListMetadataSources.h"
#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/ICU/EncodingInfo.h"
#include "Support/PlatformAbstraction/NumberConverter.h"
#include "Support/QuarnAssert.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include <cstring>

namespace Quarn
{
namespace SQLEngine
{
    namespace
    {
        constexpr quarn_int32 TABLE_OPEN_READ_ONLY = 0;

    }

    DSIExtColumnsMetadataSource::DSIExtColumnsMetadataSource(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                             Support::AutoPtr<DSIExtMetadataHelper> in_helper,
                                                             DSIExtSqlDataEngine* in_engine)
        : DSIExtPartiallyFilteredMetadataSource(in_restrictions, std::move(in_helper), DSI::DSI_TABLE_NAME_COLUMN_TAG,
                                                (nullptr != in_engine) && !in_engine->IsODBC3Behavior()),
          m_engine(in_engine)
    {
        if (nullptr == in_engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
    }

    DSIExtColumnsMetadataSource::~DSIExtColumnsMetadataSource() = default;

    void DSIExtColumnsMetadataSource::CloseCursor()
    {
        m_currentColumns = nullptr;
        m_currentTable = Support::SharedPtr<DSIExtResultSet>();
        m_currentColumn = -1;
    }

    bool DSIExtColumnsMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        for (;;)
        {
            ++m_currentColumn;
            if ((nullptr != m_currentColumns) && (m_currentColumn < m_currentColumns->GetColumnCount()))
            {
                return true;
            }
            m_currentColumns = nullptr;
            Support::SharedPtr<DSIExtResultSet> table;
            for (;;)
            {
                if (!MoveToNextMatch())
                {
                    m_currentTable = Support::SharedPtr<DSIExtResultSet>();
                    return false;
                }
                const DSIExtMetadataIdentifier& id = GetCurrentIdentifier();
                const std::string names = CurrentNamesForLog();
                try
                {
                    table = m_engine->OpenTable(id.m_catalog, id.m_schema, id.m_name, TABLE_OPEN_READ_ONLY);
                }
                catch (const std::exception&)
                {
                    QUARN_LOG_ERROR(m_engine->GetParentStatement()->GetLog(), "Quarn::DSIExt", "DSIExtColumnsMetadataSource", "Move",
                                    "Exception thrown when calling Quarn::DSIExt::DSIExtSqlDataEngine::OpenTable(%s, "
                                    "TABLE_OPEN_READ_ONLY) returned NULL, even though that Catalog/Schema/TableName "
                                    "was returned from the metadata helper!",
                                    names.c_str());
                    continue;
                }
                if (table.IsNull())
                {
                    QUARN_LOG_WARNING(m_engine->GetParentStatement()->GetLog(), "Quarn::DSIExt", "DSIExtColumnsMetadataSource", "Move",
                                      "Quarn::DSIExt::DSIExtSqlDataEngine::OpenTable(%s, TABLE_OPEN_READ_ONLY) "
                                      "returned NULL, even though that Catalog/Schema/TableName was returned from the "
                                      "metadata helper!",
                                      names.c_str());
                    continue;
                }
                break;
            }
            m_currentTable = table;
            m_currentColumns = m_currentTable->GetSelectColumns();
            m_currentColumn = -1;
        }
    }

    bool DSIExtColumnsMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                  quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT((0 <= m_currentColumn) && (nullptr != m_currentColumns));
        DSI::IColumn* column = m_currentColumns->GetColumn(static_cast<quarn_uint16>(m_currentColumn));
        Support::SqlTypeMetadata* type = column->GetMetadata();
        const quarn_uint32 columnSize = static_cast<quarn_uint32>(column->GetColumnSize());
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
            case DSI::DSI_TABLE_NAME_COLUMN_TAG:
                return OutputIdentifierPart(in_columnTag, io_data, in_offset, in_maxSize);
            case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
            {
                quarn_wstring name;
                column->GetName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_DATA_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, ToOutputSqlType(type->GetSqlType()));
            case DSI::DSI_TYPE_NAME_COLUMN_TAG:
                return DSI::DSITypeUtilities::OutputWVarCharStringData(&type->GetTypeName(), io_data, in_offset,
                                                                       in_maxSize);
            case DSI::DSI_COLUMN_SIZE_COLUMN_TAG:
            case DSI::DSI_BUFFER_LENGTH_COLUMN_TAG:
            case DSI::DSI_DECIMAL_DIGITS_COLUMN_TAG:
                return PutColumnSizeAttribute(type, columnSize, in_columnTag, io_data);
            case DSI::DSI_NUM_PREC_RADIX_COLUMN_TAG:
                if (type->IsApproximateNumericType() || type->IsIntegerType() || type->IsExactNumericType())
                {
                    return PutFixed<quarn_int32>(io_data, type->GetNumPrecRadix());
                }
                return PutNull(io_data);
            case DSI::DSI_NULLABLE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, NullableCodeOf(column->IsNullable()));
            case DSI::DSI_SQL_DATA_TYPE_COLUMN_TAG:
            case DSI::DSI_SQL_DATETIME_SUB_COLUMN_TAG:
            case DSI::DSI_UNSIGNED_ATTRIBUTE_COLUMN_TAG:
                return PutTypeAttribute(type, in_columnTag, io_data);
            case DSI::DSI_CHAR_OCTET_LENGTH_COLUMN_TAG:
                if (type->IsCharacterOrBinaryType())
                {
                    return PutFixed<quarn_int32>(io_data, static_cast<quarn_int32>(OctetLengthOf(type, columnSize, 2)));
                }
                return PutNull(io_data);
            case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
                return PutFixed<quarn_int32>(io_data, m_currentColumn + 1);
            case DSI::DSI_IS_NULLABLE_COLUMN_TAG:
            {
                const quarn_wstring text = IsNullableTextOf(column->IsNullable());
                return DSI::DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_USER_DATA_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, type->GetCustomTypeSubcode());
            case DSI::DSI_REMARKS_COLUMN_TAG:
            case DSI::DSI_COLUMN_DEF_COLUMN_TAG:
            case 98:
            case 99:
            case 100:
            case 107:
                return PutNull(io_data);
            default:
                if ((77 <= in_columnTag) && (in_columnTag <= 90))
                {
                    return PutNull(io_data);
                }
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
        }
    }

    DSIExtPrimaryKeysMetadataSource::DSIExtPrimaryKeysMetadataSource(
        const DSI::DSIMetadataRestrictions& in_restrictions, DSIExtSqlDataEngine* in_engine)
        : DSI::DSIMetadataSource(in_restrictions)
    {
        if (nullptr == in_engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        const quarn_wstring table = RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_NAME_COLUMN_TAG);
        if (table.IsNull())
        {
            return;
        }
        m_table = in_engine->OpenTable(RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_CAT_COLUMN_TAG),
                                       RestrictionOf(in_restrictions, DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG), table,
                                       TABLE_OPEN_READ_ONLY);
        if (m_table.IsNull())
        {
            return;
        }
        DSIExtIndexMetadataList* indexes = m_table->GetIndexes();
        for (quarn_uint32 i = 0; (nullptr != indexes) && (i < indexes->GetCount()); ++i)
        {
            DSIExtIndexMetadata* index = indexes->GetIndexMetadata(i);
            QUARN_ASSERT(nullptr != index);
            if (index->IsPrimaryKey())
            {
                m_primaryKey = index;
                break;
            }
        }
    }

    DSIExtPrimaryKeysMetadataSource::~DSIExtPrimaryKeysMetadataSource() = default;

    void DSIExtPrimaryKeysMetadataSource::CloseCursor()
    {
        m_primaryKey = nullptr;
        m_table = Support::SharedPtr<DSIExtResultSet>();
    }

    bool DSIExtPrimaryKeysMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        if (m_table.IsNull() || (nullptr == m_primaryKey))
        {
            return false;
        }
        ++m_currentSegment;
        const std::vector<DSIExtIndexColumn>& columns = m_primaryKey->GetIndexColumns();
        if (m_currentSegment < static_cast<quarn_int32>(columns.size()))
        {
            const_cast<DSIExtIndexColumn&>(columns[static_cast<size_t>(m_currentSegment)]).GetName(m_currentColumnName);
            return true;
        }
        return false;
    }

    bool DSIExtPrimaryKeysMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                      quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(0 <= m_currentSegment);
        quarn_wstring name;
        switch (in_columnTag)
        {
            case DSI::DSI_PKTABLE_CAT_COLUMN_TAG:
                m_table->GetCatalogName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKTABLE_SCHEM_COLUMN_TAG:
                m_table->GetSchemaName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKTABLE_NAME_COLUMN_TAG:
                m_table->GetTableName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            case DSI::DSI_PKCOLUMN_NAME_COLUMN_TAG:
                return DSIExtNameListMetadataSourceBase::OutputNameOf(m_currentColumnName, io_data, in_offset,
                                                                      in_maxSize);
            case DSI::DSI_PK_NAME_COLUMN_TAG:
                name = m_primaryKey->GetName();
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            case DSI::DSI_KEY_SEQ_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, static_cast<quarn_int16>(m_currentSegment + 1));
            case 98:
            case 100:
                return PutNull(io_data);
            default:
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
        }
    }

    DSIExtStatisticsMetadataSource::DSIExtStatisticsMetadataSource(
        const DSI::DSIMetadataRestrictions& in_restrictions, DSIExtSqlDataEngine* in_engine)
        : DSI::DSIMetadataSource(in_restrictions)
    {
        if (nullptr == in_engine)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_currentTable = in_engine->OpenTable(RestrictionOf(in_restrictions, DSI::DSI_CATALOG_NAME_COLUMN_TAG),
                                              RestrictionOf(in_restrictions, DSI::DSI_SCHEMA_NAME_COLUMN_TAG),
                                              RestrictionOf(in_restrictions, DSI::DSI_TABLE_NAME_COLUMN_TAG),
                                              TABLE_OPEN_READ_ONLY);
        const auto unique = in_restrictions.find(DSI::DSI_UNIQUE_RESTRICTION);
        if ((in_restrictions.end() != unique) && !unique->second.IsNull())
        {
            m_uniqueOnly = (0 == Support::NumberConverter::ConvertWStringToInt32(unique->second));
        }
    }

    DSIExtStatisticsMetadataSource::~DSIExtStatisticsMetadataSource() = default;

    void DSIExtStatisticsMetadataSource::CloseCursor()
    {
        m_currentIndex = nullptr;
        m_currentTable = Support::SharedPtr<DSIExtResultSet>();
    }

    bool DSIExtStatisticsMetadataSource::Move(quarn_int32 in_direction, quarn_signed_native)
    {
        CheckTraverseDirection(in_direction);
        if (m_currentTable.IsNull())
        {
            return false;
        }
        if (!m_statisticsRowDecided)
        {
            m_statisticsRowDecided = true;
            quarn_uint64 rows = 0;
            if (m_currentTable->TryGetRowCount(rows) && (rows <= 2147483647u))
            {
                return true;
            }
        }
        ++m_currentSegment;
        if ((nullptr != m_currentIndex) &&
            (m_currentSegment < static_cast<quarn_int32>(m_currentIndex->GetIndexColumns().size())))
        {
            return true;
        }
        DSIExtIndexMetadataList* indexes = m_currentTable->GetIndexes();
        for (;;)
        {
            if ((nullptr == indexes) || (m_nextIndex >= indexes->GetCount()))
            {
                m_currentIndex = nullptr;
                return false;
            }
            m_currentIndex = indexes->GetIndexMetadata(m_nextIndex++);
            QUARN_ASSERT(nullptr != m_currentIndex);
            if (!m_uniqueOnly || m_currentIndex->IsUnique())
            {
                break;
            }
        }
        m_currentSegment = 0;
        return true;
    }

    bool DSIExtStatisticsMetadataSource::GetMetadata(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                     quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(!m_currentTable.IsNull());
        quarn_wstring name;
        switch (in_columnTag)
        {
            case DSI::DSI_CATALOG_NAME_COLUMN_TAG:
                m_currentTable->GetCatalogName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            case DSI::DSI_SCHEMA_NAME_COLUMN_TAG:
                m_currentTable->GetSchemaName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            case DSI::DSI_TABLE_NAME_COLUMN_TAG:
                m_currentTable->GetTableName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            default:
                return (nullptr == m_currentIndex) ? GetCardinalityData(in_columnTag, io_data)
                                                   : GetIndexData(in_columnTag, io_data, in_offset, in_maxSize);
        }
    }

    bool DSIExtStatisticsMetadataSource::GetCardinalityData(quarn_int32 in_columnTag, Support::SqlData* io_data)
    {
        switch (in_columnTag)
        {
            case DSI::DSI_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, 0);
            case DSI::DSI_CARDINALITY_COLUMN_TAG:
            {
                quarn_uint64 rows = 0;
                const bool known = m_currentTable->TryGetRowCount(rows);
                if (!known)
                {
                    ::Quarn::Support::quarn_abort(__func__, __FILE__, __LINE__, "%s",
                                                  "The row count should be available if this code has been reached");
                }
                if (rows > 2147483647u)
                {
                    return PutNull(io_data);
                }
                return PutFixed<quarn_int32>(io_data, static_cast<quarn_int32>(rows));
            }
            case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
            case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
            case DSI::DSI_NON_UNIQUE_COLUMN_TAG:
            case DSI::DSI_INDEX_QUALIFIER_COLUMN_TAG:
            case DSI::DSI_INDEX_NAME_COLUMN_TAG:
            case DSI::DSI_ASC_OR_DESC_COLUMN_TAG:
            case DSI::DSI_PAGES_COLUMN_TAG:
            case DSI::DSI_FILTER_CONDITION_COLUMN_TAG:
                return PutNull(io_data);
            default:
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
        }
    }

    bool DSIExtStatisticsMetadataSource::GetIndexData(quarn_int32 in_columnTag, Support::SqlData* io_data,
                                                      quarn_signed_native in_offset, quarn_signed_native in_maxSize)
    {
        QUARN_ASSERT(0 <= m_currentSegment);
        const DSIExtIndexColumn& column =
            m_currentIndex->GetIndexColumns()[static_cast<size_t>(m_currentSegment)];
        switch (in_columnTag)
        {
            case DSI::DSI_COLUMN_NAME_COLUMN_TAG:
            {
                quarn_wstring name;
                const_cast<DSIExtIndexColumn&>(column).GetName(name);
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_ORDINAL_POSITION_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, static_cast<quarn_int16>(m_currentSegment + 1));
            case DSI::DSI_NON_UNIQUE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, m_currentIndex->IsUnique() ? 0 : 1);
            case DSI::DSI_INDEX_NAME_COLUMN_TAG:
            {
                const quarn_wstring name = m_currentIndex->GetName();
                return DSIExtNameListMetadataSourceBase::OutputNameOf(name, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_TYPE_COLUMN_TAG:
                return PutFixed<quarn_int16>(io_data, m_currentIndex->GetType());
            case DSI::DSI_ASC_OR_DESC_COLUMN_TAG:
            {
                const DSIExtSortOrder order = column.GetSortOrder();
                if (DSIEXT_SORT_NONE == order)
                {
                    return PutNull(io_data);
                }
                QUARN_ASSERT((DSIEXT_SORT_ASCENDING == order) || (DSIEXT_SORT_DESCENDING == order));
                const quarn_wstring text((DSIEXT_SORT_ASCENDING == order) ? u"A" : u"D");
                return DSI::DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset, in_maxSize);
            }
            case DSI::DSI_INDEX_QUALIFIER_COLUMN_TAG:
            case DSI::DSI_CARDINALITY_COLUMN_TAG:
            case DSI::DSI_PAGES_COLUMN_TAG:
            case DSI::DSI_FILTER_CONDITION_COLUMN_TAG:
                return PutNull(io_data);
            default:
                DSIExtNameListMetadataSourceBase::RaiseUnknownColumnOf(in_columnTag);
        }
    }
}
}
