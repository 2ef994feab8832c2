// ETRowCountStatement: begin, one step per set, end.
#include "SQLEngine/ETree/Statement/ETRowCountStatement.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    void ETRowCountStatement::BeginExecution(quarn_uint32 in_numParamSets)
    {
        if (0 == in_numParamSets)
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_remainingParamSets = in_numParamSets;
        if (0 != m_isExecuting)
        {
            m_isExecuting = 0;
            DoEndExecution();
        }
        DoBeginExecution(in_numParamSets);
        m_isExecuting = 1;
    }

    void ETRowCountStatement::ExecuteCurrentParamSet()
    {
        if ((0 == m_isExecuting) || (0 == m_remainingParamSets))
        {
            QR_THROW_INVALID_OPERATION("ExecuteCurrentParamSet");
        }
        try
        {
            DoExecuteCurrentParamSet();
        }
        catch (...)
        {
            // The failed set is used up; the sets after it run on a new execution.
            EndExecution();
            --m_remainingParamSets;
            if (0 != m_remainingParamSets)
            {
                BeginExecution(m_remainingParamSets);
            }
            throw;
        }
        --m_remainingParamSets;
    }

    void ETRowCountStatement::EndExecution()
    {
        if (0 != m_isExecuting)
        {
            m_isExecuting = 0;
            DoEndExecution();
        }
    }
}
}
