// ETRowCountStatement: a statement of the execution tree that changes data
// or the schema (ETModifiedRowsStatement is one that returns the rows it
// modified), run parameter set by parameter set: begun once, one step per set, ended once. A set that fails
// ends the execution (what the sets before it did is flushed) and, when sets
// remain, begins a new one for them before its error goes on.
#pragma once

#include "DSI/Core/IResult.h"
#include "SQLEngine/ETree/ETNode.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETRowCountStatement : public ETStatement
    {
    public:
        /// No sets throws the invalid-argument error; an execution still open
        /// is ended first.
        void BeginExecution(quarn_uint32 in_numParamSets);

        /// Without an open execution, or past the last set, the
        /// invalid-operation error "ExecuteCurrentParamSet".
        void ExecuteCurrentParamSet();

        /// Ends an open execution; otherwise nothing.
        void EndExecution();

        /// The count of the set just run; false when it is not known.
        virtual bool GetRowCount(quarn_uint64& out_rowCount) = 0;

        ETRowCountStatement* GetAsRowCountStatement() override { return this; }

        bool IsExecuting() const { return 0 != m_isExecuting; }
        quarn_uint32 GetRemainingParamSets() const { return m_remainingParamSets; }

    protected:
        virtual void DoBeginExecution(quarn_uint32 in_numParamSets) = 0;
        virtual void DoExecuteCurrentParamSet() = 0;
        virtual void DoEndExecution() = 0;

    private:
        quarn_int32 m_isExecuting = 0;
        quarn_uint32 m_remainingParamSets = 0;
    };
}
}
