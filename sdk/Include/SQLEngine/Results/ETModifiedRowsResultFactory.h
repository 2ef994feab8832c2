// ETModifiedRowsResultFactory: the result factory of a DML statement that
// returns the rows it modified. It keeps its materialized tree across
// parameter sets and executions (ETChangeResultFactory).
#pragma once

#include <vector>

#include "SQLEngine/Results/ETChangeResultFactory.h"
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"

namespace Quarn
{
namespace SQLEngine
{
    class AEModifiedRows;
    class ETModifiedRowsResultFactory;

    template <>
    struct ETReusedStatementOf<ETModifiedRowsResultFactory>
    {
        using Type = ETModifiedRowsStatement;
    };

    class ETModifiedRowsResultFactory : public ETChangeResultFactory<ETModifiedRowsResultFactory>
    {
    public:
        using Base = ETChangeResultFactory<ETModifiedRowsResultFactory>;

        class Execution : public Base::Execution
        {
        public:
            Execution(ETModifiedRowsResultFactory* in_factory, DSIExtExecutionContext* in_context,
                      quarn_uint32 in_numParamSets);

            /// Ends a begun statement execution while the results still
            /// exist, then deletes the results left.
            ~Execution() override;

            /// One slot per set, or one when the sets are coalesced.
            std::vector<Support::AutoPtr<DSI::IResult>>& GetResultVector() { return m_resultVector; }

        protected:
            void DoBeginExecution() override;
            void DoExecuteCurrentParameterSet(quarn_uint32 in_paramSet) override;

        private:
            std::vector<Support::AutoPtr<DSI::IResult>> m_resultVector;
        };

        ETModifiedRowsResultFactory(AEModifiedRows* in_statement, DSIExtExecutorContext* in_context,
                                    bool in_aggregateRowCounts, bool in_aggregateResultSets);
        ~ETModifiedRowsResultFactory() override;

        /// Refuses, naming the stage, while the statement it returns the rows
        /// of cannot be made into an execution-tree statement.
        static void CheckExecutable(AEModifiedRows* in_statement);

        /// The returned columns of the target table, in the statement's order.
        Support::AutoPtr<DSI::IColumns> CreatePreparedResultMetadata() override;

        /// Ends the execution and lists the rows of every set that succeeded.
        void MakeResults(Support::AutoPtr<ETResultFactory::Execution> in_execution,
                         DSI::IParameterSetStatusSet* in_statuses, DSI::DSIResults& io_results) override;

        Support::AutoPtr<ETResultFactory::Execution> CreateExecution(quarn_uint32 in_numParamSets,
                                                                     DSIExtExecutionContext* in_context);
        void DoEndExecution(Execution& in_execution);
        /// A set's rows are read from the table of the tree kept for the
        /// whole array, so the sets share it.
        static constexpr bool MayRunSetsAlone() { return false; }
        static ETModifiedRowsStatement* AsReusedStatement(ETStatement* in_statement)
        {
            return in_statement->GetAsModifiedRowsStatement();
        }

    private:
        AEModifiedRows* m_modifiedRows;
    };
}
}
