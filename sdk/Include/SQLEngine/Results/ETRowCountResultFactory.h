// ETRowCountResultFactory: the result factory of statements that report
// affected-row counts (DDL, INSERT, UPDATE, DELETE, UPSERT, MERGE). An
// INSERT of values keeps its materialized tree across parameter sets and
// executions; a statement whose sets read tables runs each set of an array
// alone (ETChangeResultFactory).
#pragma once

#include <vector>

#include "SQLEngine/Results/ETChangeResultFactory.h"
#include "SQLEngine/Results/ETRowCountResult.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEModifiedRows;
    class ETRowCountResultFactory;

    template <>
    struct ETReusedStatementOf<ETRowCountResultFactory>
    {
        using Type = ETRowCountStatement;
    };

    class ETRowCountResultFactory : public ETChangeResultFactory<ETRowCountResultFactory>
    {
    public:
        using Base = ETChangeResultFactory<ETRowCountResultFactory>;

        class Execution : public Base::Execution
        {
        public:
            Execution(ETRowCountResultFactory* in_factory, DSIExtExecutionContext* in_context,
                      quarn_uint32 in_numParamSets);
            ~Execution() override;

            Support::AutoPtr<ETRowCountResult> TakeResults() { return std::move(m_results); }

        protected:
            void DoBeginExecution() override;
            void DoExecuteCurrentParameterSet(quarn_uint32 in_paramSet) override;

        private:
            Support::AutoPtr<ETRowCountResult> m_results;
        };

        ETRowCountResultFactory(AEStatement* in_statement, DSIExtExecutorContext* in_context,
                                bool in_aggregateRowCounts, bool in_aggregateResultSets);
        ~ETRowCountResultFactory() override;

        /// Refuses, naming the stage, a statement kind whose execution-tree
        /// statement this build cannot make yet, so the statement stops where
        /// it is prepared.
        static void CheckExecutable(AEStatement* in_statement);

        /// Ends the execution, leaves out the counts of the sets that failed
        /// and hands the counts over.
        void MakeResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                         DSI::IParameterSetStatusSet* in_statuses, DSI::DSIResults& io_results) override;

        // What the tree-reusing layer calls back.
        Support::AutoPtr<ETResultFactory::Execution> CreateExecution(quarn_uint32 in_numParamSets,
                                                                     DSIExtExecutionContext* in_context);
        void DoEndExecution(Execution& in_execution);
        /// The counts are per set, so a set may run as an execution of its own.
        static constexpr bool MayRunSetsAlone() { return true; }
        static ETRowCountStatement* AsReusedStatement(ETStatement* in_statement)
        {
            return in_statement->GetAsRowCountStatement();
        }
    };
}
}
