// CQLResultSet: the rows of a CQL query sent as it stands, read page by
// page from the Cassandra result held in the executor's statement context.
// With paging on, the next page is requested as soon as a page arrives, so
// that the node works while the application reads; at most two pages are
// held at a time.
#pragma once

#include "Core/CassHandle.h"
#include "Core/StatementContext.h"
#include "DSI/DSIResultSetColumns.h"
#include "DSI/DSISimpleResultSet.h"
#include "DSI/IStatement.h"
#include "Support/Logging/ILogger.h"

#include <atomic>

namespace Quarn
{
namespace ZizedovirIROZ
{
    class CassandraClient;

    class CQLResultSet : public DSI::DSISimpleResultSet
    {
    public:
        // Describes the columns of the context's current result at once.  The
        // cancel flag (the executor's) stops the rows at the next one; the
        // statement gives the query timeout of every page request.  Either
        // may be null.
        CQLResultSet(StatementContext* in_context, CassandraClient* in_client, Support::ILogger* in_log,
                     const std::atomic<bool>* in_canceled = nullptr, DSI::IStatement* in_statement = nullptr);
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
        void ThrowIfCanceled() const;
        // Asks for the page after the current one, when Cassandra has one.
        void RequestNextPage();
        // Waits for the requested page and stands before its first row.
        void TakeNextPage();

        StatementContext* m_context;
        DSI::DSIResultSetColumns m_columns;
        CassandraClient* m_client;
        Support::ILogger* m_log;
        const std::atomic<bool>* m_canceled;
        DSI::IStatement* m_statement;
        CassFutureHandle m_nextPage;
        quarn_int32 m_rowCount = -1;
        // Cached per cursor: the setting cannot change while rows are read.
        bool m_paging = false;
    };
}
}
