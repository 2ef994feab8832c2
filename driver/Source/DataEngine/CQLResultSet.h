// CQLResultSet: the rows of a CQL query sent as it stands, read page by
// page from the Cassandra result held in the executor's statement context.
#pragma once

#include "Core/StatementContext.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSISimpleResultSet.h"
#include "Support/Logging/ILogger.h"

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CassandraClient;

    class CQLResultSet : public DSI::DSISimpleResultSet
    {
    public:
        // Describes the columns of the context's current result at once.
        CQLResultSet(StatementContext* in_context, CassandraClient* in_client, Support::ILogger* in_log);
        ~CQLResultSet() override = default;

        using DSISimpleResultSet::RetrieveData;
        bool RetrieveData(quarn_uint16 in_column, Support::SqlData* io_data, quarn_signed_native in_offset,
                          quarn_unsigned_native in_maxSize) override;
        DSI::DSIResultType GetResultType() override { return DSI::RESULT_SET; }
        // The number of rows is not known before they are read.
        bool HasRowCount() override { return false; }
        quarn_unsigned_native GetRowCount() override;
        DSI::IColumns* GetSelectColumns() override;

    protected:
        void DoCloseCursor() override;
        bool MoveToNextRow() override;

    private:
        StatementContext* m_context;
        DSI::DSIResultSetColumns m_columns;
        CassandraClient* m_client;
        Support::ILogger* m_log;
        quarn_int32 m_rowCount = -1;
    };
}
}
