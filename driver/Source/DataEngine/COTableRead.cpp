// COTable: reading rows. One SELECT from the columns the engine needs, the
// passed-down filter and limit, paged through Cassandra; single values are
// converted by the client as the engine asks for them.
#include "DataEngine/COTable.h"

#include "Core/Client/ResultPaging.h"
#include "Core/Client/TypeAgreement.h"
#include "DataEngine/CODataEngine.h"
#include "DataEngine/CQLRequestErrors.h"

#include "DSI/Core/DSIStatementTextMasker.h"

#include "Support/Logging/QuarnLog.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace Quarn
{
namespace ZizedovirIROZ
{
    namespace cotable_read_detail
    {
        constexpr const char* READ_NS = "Quarn::ZizedovirIROZ";
        constexpr const char* READ_CLASS = "COTable";
    }

    using namespace cotable_read_detail;

    Support::quarn_string COTable::MaskedForLog(const Support::quarn_string& in_query)
    {
        const Support::quarn_wstring text(in_query.data(), static_cast<quarn_int32>(in_query.size()), Support::ENC_UTF8);
        return DSI::DSIStatementTextMasker::Mask(text).GetAsAnsiString(Support::ENC_UTF8);
    }

    Support::quarn_string COTable::Quoted(const Support::quarn_string& in_name) const
    {
        Support::quarn_string name = in_name;
        QuoteIdentifier(name, m_settings->EnableCaseSensitive);
        return name;
    }

    Support::quarn_string COTable::BuildUDTFieldReference(const Support::quarn_string& in_column,
                                                          const Support::quarn_string& in_field,
                                                          bool in_caseSensitive)
    {
        Support::quarn_string reference =
                "\"" + DoubleEmbeddedQuotes(in_column) + "\".\"" + DoubleEmbeddedQuotes(in_field) + "\"";
        if (!in_caseSensitive)
        {
            std::transform(reference.begin(), reference.end(), reference.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        }
        return reference;
    }

    void COTable::AppendColumnReference(quarn_uint32 in_column, Support::quarn_string& io_query) const
    {
        const COColumnMetadata& column = m_columnRecords[in_column];
        const std::vector<Support::quarn_string>& triple = m_columnNames[in_column];
        if (column.m_isUdtField && !IsVirtualTable())
        {
            io_query += BuildUDTFieldReference(triple[0], triple[1], m_settings->EnableCaseSensitive);
            return;
        }
        io_query += Quoted(triple[0]);
    }

    Support::quarn_string COTable::BuildSelectQuery()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "BuildSelectQuery");
        Support::quarn_string query = "SELECT ";
        m_readContext.m_tableMetadata = &m_tableMetadata;
        m_readContext.m_columnRecords = &m_columnRecords;
        m_readContext.m_tableColumns = &m_columnNames;
        m_readContext.m_schemaMap = m_client->GetSchemaMap();
        m_readContext.m_flattenCollection = false;
        m_readContext.m_collectionColumnNumber = 0;

        quarn_uint16 position = 0;
        quarn_uint16 selected = 0;
        m_selectedPlainColumns.clear();
        bool collectionAdded = false;
        const quarn_uint16 count = static_cast<quarn_uint16>(m_columnRecords.size());
        const quarn_int32 collectionType = m_tableMetadata.m_collectionType;
        for (quarn_uint16 i = 0; i < count; ++i)
        {
            const COColumnMetadata& column = m_columnRecords[i];
            // Under a projection the engine marks the columns it needs by
            // their projected positions, which map to table columns.
            bool read = false;
            if (m_projectionMappings.empty())
            {
                read = GetDataNeeded(i);
            }
            else
            {
                for (size_t p = 0; !read && (p < m_projectionMappings.size()); ++p)
                {
                    read = (i == m_projectionMappings[p]) && GetDataNeeded(static_cast<quarn_uint16>(p));
                }
            }
            read = read || (!m_isReadOnly && (1 == column.m_isKey));
            read = read && !IsDroppedColumn(i);
            read = read || (IsVirtualTable() && (i + 1 == count));
            read = read || ((CASS_VALUE_TYPE_MAP == collectionType) && (i + 2 == count));
            if (!read)
            {
                continue;
            }
            if (i < m_resultPositions.size())
            {
                m_resultPositions[i] = position;
            }
            ++position;
            if ((CO_ROLE_ELEMENT_VALUE == column.m_role) || (CO_ROLE_ELEMENT_INDEX == column.m_role))
            {
                m_readContext.m_flattenCollection = true;
                if (collectionAdded)
                {
                    continue;
                }
                collectionAdded = true;
                m_readContext.m_collectionColumnNumber = static_cast<quarn_uint32>(position);
            }
            if (position > 1)
            {
                query += ", ";
            }
            AppendColumnReference(i, query);
            if (CO_ROLE_PLAIN == column.m_role)
            {
                m_selectedPlainColumns.emplace_back(i, selected);
            }
            ++selected;
        }
        if (0 == position)
        {
            if (!m_resultPositions.empty())
            {
                m_resultPositions[0] = 0;
            }
            AppendColumnReference(0, query);
        }
        query += " FROM " + Quoted(m_tableMetadata.GetSchemaName()) + "." + Quoted(m_tableMetadata.GetSourceTableName());
        Support::quarn_string filter = m_filter.GetAsAnsiString(Support::ENC_UTF8);
        if (m_tableMetadata.m_isStaticCollection)
        {
            // Every row of a partition holds its static collection: one is
            // read, before the limit on the rows.
            filter.insert(m_limitAt.value_or(filter.size()), " PER PARTITION LIMIT 1");
        }
        query += filter;
        if (0 != m_filter.GetLength())
        {
            query += " ALLOW FILTERING";
        }
        (void)selected;
        return query;
    }

    bool COTable::MarkDroppedColumns()
    {
        // A write that reads the rows it changes keeps the refusal: its
        // condition or values may name the column, and a row matched on a
        // NULL there would be no row it was meant for.
        if (IsVirtualTable() || !m_isReadOnly)
        {
            return false;
        }
        // A statement that has not read yet fails as on a schema that shows
        // the drop: its column is not there to be read as NULL.
        if (!*m_hasRead)
        {
            return false;
        }
        m_client->RefreshSchema(true, m_readContext.m_canceled, m_readContext.m_callDeadline);
        const Support::quarn_string filter = m_filter.GetAsAnsiString(Support::ENC_UTF8);
        std::vector<bool> dropped(m_columnRecords.size(), false);
        bool any = false;
        for (size_t i = 0; i < m_columnRecords.size(); ++i)
        {
            if ((1 == m_columnRecords[i].m_isKey) || IsDroppedColumn(static_cast<quarn_uint16>(i)))
            {
                dropped[i] = IsDroppedColumn(static_cast<quarn_uint16>(i));
                continue;
            }
            // A field of a user-type column is read through its column.
            const Support::quarn_string& name = m_columnNames[i][0];
            if (m_client->HasSchemaColumn(m_tableMetadata.GetSchemaName(), m_tableMetadata.GetSourceTableName(), name))
            {
                continue;
            }
            if (Support::quarn_string::npos != filter.find(Quoted(name)))
            {
                // The filter names it: the statement cannot run as written.
                return false;
            }
            if ((i < m_columnsUsedOtherwise.size()) && m_columnsUsedOtherwise[i])
            {
                // A NULL in its place would change which rows match, their
                // order, groups or counts, or the values written.
                return false;
            }
            dropped[i] = true;
            any = true;
        }
        if (any)
        {
            m_droppedColumns.swap(dropped);
        }
        return any;
    }

    void COTable::CheckResultTypes()
    {
        const CassResult* result = m_readContext.m_result.Get();
        if (nullptr == result)
        {
            return;
        }
        for (const auto& [column, place] : m_selectedPlainColumns)
        {
            const COColumnMetadata& record = m_columnRecords[column];
            const CassDataType* given = cass_result_column_data_type(result, place);
            if (nullptr == given)
            {
                continue;
            }
            const quarn_int32 described =
                    (CASS_VALUE_TYPE_UNKNOWN != record.m_sourceValueType) && !record.m_isUdtField
                            ? record.m_sourceValueType
                            : record.m_valueType;
            const bool agrees = (nullptr != record.m_dataType) ? SameDataType(given, record.m_dataType)
                                                                : SameValueType(cass_data_type_type(given), described);
            if (agrees)
            {
                continue;
            }
            const quarn_int32 nodeType = cass_data_type_type(given);
            FreeReadState(m_readContext);
            m_client->FollowSchemaChange(m_readContext);
            ThrowColumnTypeChanged(m_tableMetadata.GetSchemaName() + "." + m_tableMetadata.GetSourceTableName(),
                                   m_columnNames[column][0], nodeType, described);
        }
    }

    void COTable::SetFilter(const Support::quarn_wstring& in_filter)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "SetFilter");
        if (0 != in_filter.GetLength())
        {
            m_filter = Support::quarn_wstring(" WHERE ") + in_filter;
            m_limitAt.reset();
        }
    }

    void COTable::ClearFilter()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "ClearFilter");
        m_filter = Support::quarn_wstring();
        m_limitAt.reset();
    }

    void COTable::AddLimit(quarn_uint64 in_limit)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "AddLimit");
        m_limitAt = m_filter.GetAsAnsiString(Support::ENC_UTF8).size();
        m_filter = m_filter + Support::quarn_wstring(" LIMIT ") + Support::quarn_wstring(std::to_string(in_limit));
    }

    void COTable::SetProjectionColumns(Support::AutoPtr<DSI::IColumns> in_columns)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "SetProjectionColumns");
        if (in_columns.Get() != m_projectionColumns.Get())
        {
            m_projectionColumns = std::move(in_columns);
        }
        else
        {
            // The same list handed over again: the table keeps its one owner.
            in_columns.Detach();
        }
    }

    void COTable::SetProjectionMappings(std::vector<quarn_uint16>& io_mappings)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "SetProjectionMappings");
        m_projectionMappings.swap(io_mappings);
    }

    void COTable::MoveToBeforeFirstRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "MoveToBeforeFirstRow");
        m_isStarted = false;
        StatementContext fresh;
        fresh.m_session = m_readContext.m_session;
        fresh.m_warningListener = m_readContext.m_warningListener;
        AssignStatementContext(m_readContext, fresh);
        m_readContext.m_elementIndex = -1;
        m_readContext.m_elementFlags[0] = false;
        m_readContext.m_elementFlags[1] = false;
    }

    bool COTable::MoveToNextRow()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "MoveToNextRow");
        if (m_isCounterUpdateByKey)
        {
            // One row per key the statement names in its own values: a
            // counter update needs no row to be there.
            if (!std::exchange(m_isStarted, true))
            {
                m_counterKeyRow = 0;
            }
            if (m_counterKeyRow >= m_counterKeyCount)
            {
                return false;
            }
            ++m_counterKeyRow;
            return true;
        }
        if (!m_isStarted)
        {
            const Support::quarn_string query = BuildSelectQuery();
            QUARN_LOG_INFO(m_log, READ_NS, READ_CLASS, "MoveToNextRow", "Reading the rows with the CQL query: %s",
                           MaskedForLog(query).c_str());
            // Each request of the read, and each wait for a page.
            TakeStatementBounds(m_readContext);
            try
            {
                RunClientRequest([&]() { m_client->ExecuteStatementDirect(query, m_readContext); });
            }
            catch (const Support::ErrorException& e)
            {
                // A column another client dropped after the statement was
                // prepared (SELECT * takes every column of the snapshot
                // then): the schema is read again, and the rows are read
                // without it, its values NULL, as a table without the column.
                if ((Support::DIAG_COLUMN_NOT_FOUND != e.GetDiagState()) || !MarkDroppedColumns())
                {
                    throw;
                }
                const Support::quarn_string again = BuildSelectQuery();
                QUARN_LOG_INFO(m_log, READ_NS, READ_CLASS, "MoveToNextRow",
                               "A column was dropped elsewhere; reading the rows with the CQL query: %s",
                               MaskedForLog(again).c_str());
                RunClientRequest([&]() { m_client->ExecuteStatementDirect(again, m_readContext); });
            }
            CheckResultTypes();
            *m_hasRead = true;
            m_readContext.m_session = m_client->GetSession();
            // A table is read to its end or closed: its next page is asked
            // for while the current one is read.
            m_readContext.m_readAhead = true;
            m_isStarted = true;
        }
        bool onRow = false;
        RunClientRequest([&]() { onRow = FetchNextRow(m_readContext, m_settings->EnablePaging); });
        if (IsVirtualTable() && m_readContext.m_elementFlags[1])
        {
            // The read has just left a base row: its element changes may go.
            Flush(false, true);
        }
        return onRow;
    }

    bool COTable::RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                               quarn_unsigned_native in_maxSize)
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "RetrieveData");
        if (m_isCounterUpdateByKey)
        {
            // Nothing was read: the update's values come from its statement,
            // which picks a key's value by the row's place (see
            // SetCounterChanges); a counter column reads as that place.
            const quarn_uint16 read = m_projectionMappings.empty() ? in_column : m_projectionMappings.at(in_column);
            if (IsCounterColumn(read) && (Support::TDW_SQL_SBIGINT == io_data->GetMetadata()->GetTDWType()))
            {
                *static_cast<quarn_int64*>(io_data->GetBuffer()) = static_cast<quarn_int64>(m_counterKeyRow) - 1;
                io_data->SetNull(false);
                return false;
            }
            io_data->SetNull(true);
            return false;
        }
        const quarn_uint16 column = m_projectionMappings.empty() ? in_column : m_projectionMappings.at(in_column);
        if (IsDroppedColumn(column))
        {
            io_data->SetNull(true);
            return false;
        }
        const quarn_uint16 position = (column < m_resultPositions.size()) ? m_resultPositions[column] : column;
        return m_client->RetrieveData(position, column, io_data, in_offset,
                                      static_cast<quarn_signed_native>(in_maxSize), m_readContext);
    }

    void COTable::FreeReadState(StatementContext& io_context)
    {
        io_context.m_rowIterator.Reset();
        io_context.m_elementIterator.Reset();
        io_context.m_nextPage.Reset();
        io_context.m_result.Reset();
        io_context.m_elementIndex = -1;
        io_context.m_elementFlags[0] = false;
    }

    void COTable::DoCloseCursor()
    {
        QUARN_LOG_FUNCTION_ENTRANCE(m_log, READ_NS, READ_CLASS, "DoCloseCursor");
        m_isStarted = false;
        FreeReadState(m_readContext);
        FreeReadState(m_writeContext);
    }
}
}
