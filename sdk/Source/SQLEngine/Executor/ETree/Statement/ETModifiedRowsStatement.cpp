// ETModifiedRowsStatement: begin, one step per set, end; the modified rows
// of each set kept for the results.
#include "SQLEngine/ETree/Statement/ETModifiedRowsStatement.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETModifiedRowsStatement::BeginExecution(quarn_uint32 in_numParamSets)
    {
        if (0 == in_numParamSets)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_remainingParamSets = in_numParamSets;
        EndExecution();
        DoBeginExecution(in_numParamSets);
        m_isExecuting = 1;
    }

    Support::AutoPtr<DSI::IResult> ETModifiedRowsStatement::ExecuteCurrentParamSet()
    {
        if ((0 == m_isExecuting) || (0 == m_remainingParamSets))
        {
            QR_THROW_INVALID_OPERATION("ExecuteCurrentParamSet");
        }
        Support::AutoPtr<DSI::IResult> result;
        try
        {
            result = DoExecuteCurrentParamSet();
        }
        catch (...)
        {
            EndExecution();
            --m_remainingParamSets;
            if (0 != m_remainingParamSets)
            {
                BeginExecution(m_remainingParamSets);
            }
            throw;
        }
        QUARN_ASSERT((result.IsNull() == m_coalesceParameterSets) && "result.IsNull() == m_coalesceParameterSets");
        --m_remainingParamSets;
        return result;
    }

    Support::AutoPtr<DSI::IResult> ETModifiedRowsStatement::EndExecution()
    {
        if (0 == m_isExecuting)
        {
            return {};
        }
        // Idle even when the ending fails: a failed end is not retried.
        m_isExecuting = 0;
        Support::AutoPtr<DSI::IResult> result = DoEndExecution();
        QUARN_ASSERT((result.IsNull() != m_coalesceParameterSets) && "result.IsNull() != m_coalesceParameterSets");
        return result;
    }
}
}
