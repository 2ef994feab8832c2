// ETProcedureResultFactory: the result factory of a procedure call. Every
// parameter set runs the call on its own copy of the prepared tree, at once:
// a procedure declared to return row counts adds one count per set, one that
// returns a result set adds a procedure result per set.
#pragma once

#include "SQLEngine/ETree/Relational/ETProcedure.h"
#include "SQLEngine/ETree/Relational/ETProcedureCall.h"
#include "SQLEngine/Results/ETResultFactory.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEProcedureCall;
    class ETMaterializer;

    class ETProcedureResultFactory : public ETResultFactory
    {
    public:
        /// The call is borrowed: it belongs to the query executor.
        ETProcedureResultFactory(AEProcedureCall* in_call, DSIExtExecutorContext* in_context,
                                 bool in_aggregateRowCounts, bool in_aggregateResultSets);
        ~ETProcedureResultFactory() override;

        /// The procedure's columns when its declared result is a result set; else none.
        Support::AutoPtr<DSI::IColumns> CreatePreparedResultMetadata() override;

        /// The last materialized call; refused ("GetETreeLog") before one.
        Support::quarn_wstring GetETreeLog() override;

        /// No sets throws the invalid-argument error.
        Support::AutoPtr<Execution> CreateStatementExecution(quarn_uint32 in_numParamSets, bool in_anyMetadataChanged,
                                                             DSIExtExecutionContext* in_context) override;

        /// A null execution refuses ("GetResults").
        void MakeResults(Support::AutoPtr<Execution> in_execution, DSI::IParameterSetStatusSet* in_statuses,
                         DSI::DSIResults& io_results) override;

        /// The tree of the last parameter set; null before one.
        ETProcedureCall* GetMaterializedCall() const { return m_materializedCall.Get(); }

    protected:
        /// The materializer of one execution.
        virtual Support::AutoPtr<ETMaterializer> CreateMaterializer();

        /// The optimizer passes over the tree of one parameter set.
        virtual void Optimize(AEStatement* io_statement);

    private:
        class CallExecution;

        /// Whether the procedure's declared current result is a row count.
        bool ReturnsRowCounts() const;

        AEProcedureCall* m_call;
        Support::SharedPtr<ETProcedureCall> m_materializedCall;
    };
}
}
