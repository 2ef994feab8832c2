// ETModifiedRowsStatement: a DML statement of the execution tree that returns
// the rows it modified, run parameter set by parameter set as a row-count
// statement is.
#pragma once

#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETModifiedRowsStatement : public ETStatement
    {
    public:
        /// in_coalesce: one result for all sets, handed back when the execution ends.
        explicit ETModifiedRowsStatement(bool in_coalesce) : m_coalesceParameterSets(in_coalesce) {}

        /// As for row counts; the result of ending an open execution is dropped.
        void BeginExecution(quarn_uint32 in_numParamSets);

        /// The set's rows; none when coalescing.
        Support::AutoPtr<DSI::IResult> ExecuteCurrentParamSet();

        /// The one result when coalescing; none otherwise and when idle.
        Support::AutoPtr<DSI::IResult> EndExecution();

        ETModifiedRowsStatement* GetAsModifiedRowsStatement() override { return this; }

        bool IsCoalescing() const { return m_coalesceParameterSets; }
        bool IsExecuting() const { return 0 != m_isExecuting; }
        quarn_uint32 GetRemainingParamSets() const { return m_remainingParamSets; }

    protected:
        virtual void DoBeginExecution(quarn_uint32 in_numParamSets) = 0;
        virtual Support::AutoPtr<DSI::IResult> DoExecuteCurrentParamSet() = 0;
        virtual Support::AutoPtr<DSI::IResult> DoEndExecution() = 0;

    private:
        bool m_coalesceParameterSets;
        quarn_int32 m_isExecuting = 0;
        quarn_uint32 m_remainingParamSets = 0;
    };
}
}
