// QueryExecutor: the ODBC layer's driver of one prepared or directly
// executed statement.  It owns the data store's query executor, executes it
// over the statement's parameter sets, judges the outcome over all sets and
// keeps the results the statement and its cursor read.
#pragma once

#include <atomic>
#include <vector>

#include <sql.h>

#include "DSI/Core/IQueryExecutor.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/QueryManager/ExecutionResults.h"
#include "ODBC/QueryManager/NeedDataExecution.h"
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
    class PreConvertedPushedParameterData;
    class PushParamSource;
    class PushedParamConverter;
    class Statement;

    /// How a statement's text is prepared.
    enum QueryPrepareMode : quarn_int32
    {
        // SQLPrepare; the application describes the parameters.
        QUERY_PREPARE_PLAIN = 0,
        // SQLPrepare with SQL_ATTR_ENABLE_AUTO_IPD; the data engine describes them.
        QUERY_PREPARE_DESCRIBING_PARAMETERS = 1,
        // SQLExecDirect: prepared to be executed once, with no result description.
        QUERY_PREPARE_DIRECT_EXECUTION = 2
    };

    class QueryExecutor : public NeedDataExecution
    {
    public:
        /// Prepares the text in the given mode; "InvalidExecResults" when the
        /// data engine makes no executor. in_utf8Text, when not null, is the
        /// same text in UTF-8, for an engine that reads that form.
        QueryExecutor(QueryPrepareMode in_mode, DSI::IDataEngine& in_dataEngine, const Support::quarn_wstring& in_text,
                      Statement& in_statement, const Support::quarn_string* in_utf8Text = nullptr);
        ~QueryExecutor() override;

        QueryExecutor(const QueryExecutor&) = delete;
        QueryExecutor& operator=(const QueryExecutor&) = delete;

        /// Forgets the results and the execution of an earlier run.
        void ResetForExecute();
        /// One execution; SQL_NO_DATA when it produced only zero row counts,
        /// SQL_NEED_DATA when values are to be supplied at execution time.
        SQLRETURN Execute();

        /// The parameters whose values come at execution time, one after
        /// another: those the data store cannot take as a stream first (their
        /// values are converted and kept), then the text and binary ones
        /// (pushed to the data store as they arrive), each by ascending
        /// parameter and row.
        bool GetNextNeedDataPtr(SQLPOINTER& out_token) override;
        void PutData(SQLPOINTER in_data, SQLLEN in_length) override;
        SQLRETURN CompleteExecution() override;
        /// None before an execution and past the last result.
        DSI::IResult* GetCurrentResult();
        bool MoveToNextResult();
        void Cancel(bool in_executing) override;

        DSI::IQueryExecutor& GetDSIQueryExecutor() { return *m_dsiExecutor; }
        /// The number of parameters sent, after the data store's parameter-count rule.
        quarn_uint16 GetNumParams();

    private:
        /// Each parameter's C and SQL types convert in its direction (07006); a
        /// default-typed character value takes the encoding of its default C type.
        void CheckConversionsAndEncodings(AppDescriptor& io_apd, ImplParamDescriptor& in_ipd, quarn_uint16 in_parameters);
        static bool CanConvertSqlToC(DSI::IConnection& in_connection, SQLSMALLINT in_sqlType, SQLSMALLINT in_cType);

        /// The rows and parameters whose values come at execution time, in
        /// the order they are asked for.  A data store that requests values
        /// while it runs is refused them (HYC00, naming row and parameter).
        void FindDataAtExecution(AppDescriptor& in_apd, ImplParamDescriptor& in_ipd, quarn_uint16 in_parameters,
                                 bool in_streaming);
        /// The data store's Execute over the context, and its results.
        SQLRETURN RunExecution();
        /// Ends the value of the parameter being supplied.
        void FinishCurrentValue();
        void DiscardNeedData();

        /// The sets the execution went through, into the IPD's processed-count target.
        void StoreProcessedCount(SQLULEN* out_processed) const;

        Statement& m_statement;
        Support::AutoPtr<DSI::IQueryExecutor> m_dsiExecutor;
        Support::AutoPtr<ExecutionContext> m_context;
        Support::AutoPtr<ExecutionResults> m_results;
        bool m_autoPopulate;
        /// Read by a cancel from another thread while the execution runs.
        std::atomic<bool> m_hasExecution{false};

        /// One value supplied at execution time.
        struct NeedData
        {
            quarn_uint32 m_row;        // 1-based application row
            quarn_uint32 m_set;        // 1-based data store set
            quarn_uint16 m_parameter;
            bool m_preConverted;
        };
        std::vector<NeedData> m_needData;
        size_t m_nextNeedData = 0;
        bool m_currentPreConverted = false;
        bool m_valueStarted = false;
        quarn_uint16 m_parameterCount = 0;
        Support::AutoPtr<PushedParamConverter> m_pushConverter;
        Support::AutoPtr<PreConvertedPushedParameterData> m_preConverted;
        std::vector<Support::AutoPtr<PushParamSource>> m_pushSources;
    };
}
}
