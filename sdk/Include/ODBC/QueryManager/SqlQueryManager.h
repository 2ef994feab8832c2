// SqlQueryManager: the query manager of SQL text prepared or executed
// directly; its query executor does the preparing and the executing.
#pragma once

#include "ODBC/QueryManager/QueryExecutor.h"
#include "ODBC/QueryManager/QueryManager.h"

namespace Quarn
{
namespace ODBC
{
    class SqlQueryManager : public QueryManager
    {
    public:
        /// Prepares at once, in the given mode; in_utf8Text as for QueryExecutor.
        SqlQueryManager(QueryPrepareMode in_mode, DSI::IDataEngine& in_dataEngine, const Support::quarn_wstring& in_text,
                        Statement& in_statement, const Support::quarn_string* in_utf8Text = nullptr);
        ~SqlQueryManager() override;

        QueryExecutor& GetQueryExecutor() override { return m_queryExecutor; }
        DSI::IResult* GetCurrentResult() override;
        bool MoveToNextResult() override;
        quarn_uint16 GetNumParams() override;
        DSI::IColumns* GetPrepareMetadata() override;
        void Cancel(bool in_executing) override;

    private:
        QueryExecutor m_queryExecutor;
    };
}
}
