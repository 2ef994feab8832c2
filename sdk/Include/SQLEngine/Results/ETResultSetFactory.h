// ETResultSetFactory: the result factory of a query. Every parameter set is
// bound, optimized and materialized on its own copy of the prepared tree
// (only a direct execution of one set uses the prepared tree itself), and its
// result set joins the execution's query result.
#pragma once

#include "SQLEngine/ETree/Statement/ETQuery.h"
#include "SQLEngine/Results/ETResultFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEQuery;
    class ETMaterializer;

    class ETResultSetFactory : public ETResultFactory
    {
    public:
        /// The query is borrowed: it belongs to the query executor.
        ETResultSetFactory(AEQuery* in_query, DSIExtExecutorContext* in_context, bool in_aggregateRowCounts,
                           bool in_aggregateResultSets);
        ~ETResultSetFactory() override;

        /// The columns of the query's relational operand.
        Support::AutoPtr<DSI::IColumns> CreatePreparedResultMetadata() override;

        /// The last materialized tree; refused ("GetETreeLog") before one.
        Support::quarn_wstring GetETreeLog() override;

        /// No sets throws the invalid-argument error; more sets than results
        /// can be numbered (65534), each with a result of its own, is refused
        /// before any set runs.
        Support::AutoPtr<Execution> CreateStatementExecution(quarn_uint32 in_numParamSets, bool in_anyMetadataChanged,
                                                             DSIExtExecutionContext* in_context) override;

        /// A null execution refuses ("GetResults").
        void MakeResults(Support::AutoPtr<Execution> in_execution, DSI::IParameterSetStatusSet* in_statuses,
                         DSI::DSIResults& io_results) override;

        /// The tree of the last parameter set; null before one.
        ETQuery* GetMaterializedQuery() const { return m_materializedQuery.Get(); }

    protected:
        /// The materializer of one execution.
        virtual Support::AutoPtr<ETMaterializer> CreateMaterializer();

        /// The optimizer passes over the tree of one parameter set.
        /// Runs the optimizer over the tree one parameter set (of in_parameterSetCount)
        /// executes on.
        virtual void Optimize(AEStatement* io_statement, quarn_uint32 in_parameterSetCount);

    private:
        class QueryExecution;

        AEQuery* m_query;
        Support::SharedPtr<ETQuery> m_materializedQuery;
    };
}
}
