// QueryExecutor: the ODBC layer's driver of one prepared or directly
// executed statement.  It owns the data store's query executor, executes it
// over the statement's parameter sets, judges the outcome over all sets and
// keeps the results the statement and its cursor read.
#pragma once

#include <memory>

#include <sql.h>

#include "DSI/IQueryExecutor.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/QueryManager/ExecutionResults.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/quarn_wstring.h"

namespace Quarn
{
namespace DSI
{
    class IConnection;
    class IDataEngine;
}

namespace ODBC
{
    class AppDescriptor;
    class ImplParamDescriptor;
    class Statement;

    class QueryExecutor
    {
    public:
        /// Prepares the text (mode 2: for direct execution; 1: with automatic
        /// parameter description; 0: without); "InvalidExecResults" when the
        /// data engine makes no executor.
        QueryExecutor(quarn_int32 in_mode, DSI::IDataEngine& in_dataEngine, const Support::quarn_wstring& in_text,
                      Statement& in_statement);
        ~QueryExecutor();

        QueryExecutor(const QueryExecutor&) = delete;
        QueryExecutor& operator=(const QueryExecutor&) = delete;

        /// Forgets the results and the execution of an earlier run.
        void ResetForExecute();
        /// One execution; SQL_NO_DATA when it produced only zero row counts.
        SQLRETURN Execute();
        /// None before an execution and past the last result.
        DSI::IResult* GetCurrentResult();
        bool MoveToNextResult();
        void Cancel(bool in_executing);

        DSI::IQueryExecutor& GetDSIQueryExecutor() { return *m_dsiExecutor; }
        /// The number of parameters sent, after the data store's parameter-count rule.
        quarn_uint16 GetNumParams();

    private:
        /// Each parameter's C and SQL types convert in its direction (07006); a
        /// default-typed character value takes the encoding of its default C type.
        void CheckConversionsAndEncodings(AppDescriptor& io_apd, ImplParamDescriptor& in_ipd, quarn_uint16 in_parameters);
        static bool CanConvertSqlToC(DSI::IConnection& in_connection, SQLSMALLINT in_sqlType, SQLSMALLINT in_cType);

        /// The sets the execution went through, into the IPD's processed-count target.
        void StoreProcessedCount(SQLULEN* out_processed) const;

        Statement& m_statement;
        Support::AutoPtr<DSI::IQueryExecutor> m_dsiExecutor;
        std::unique_ptr<ExecutionContext> m_context;
        std::unique_ptr<ExecutionResults> m_results;
        bool m_autoPopulate;
        bool m_hasExecution = false;
    };
}
}
