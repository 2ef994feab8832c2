// The shared scan of searched DELETE and UPDATE: its construction and the
// begin and end of an execution.
#include "SQLEngine/ETree/Statement/ETSearchedDMLExecutor.h"

#include "SQLEngine/Core/QRSqlEngineException.h"

namespace Quarn
{
namespace SQLEngine
{
    ETSearchedDMLExecutor::ETSearchedDMLExecutor(Support::AutoPtr<ETTable> in_table, DSIExtDmlKind in_kind,
                                                 Support::AutoPtr<ETBooleanExpr> in_condition,
                                                 Support::AutoPtr<ETMemoryManager> in_memoryManager,
                                                 const std::atomic<bool>* in_cancelFlag, bool in_coalesce,
                                                 std::vector<quarn_uint16> in_requestedColumns) :
        ETDMLExecutor(std::move(in_table), in_kind, in_coalesce, std::move(in_requestedColumns)),
        m_condition(std::move(in_condition)),
        m_memoryManager(std::move(in_memoryManager)),
        m_cancelFlag(in_cancelFlag),
        m_hasCondition(false)
    {
        if (m_condition.IsNull() || m_memoryManager.IsNull())
        {
            QR_THROW_INVALID_ARGUMENT();
        }
        m_hasCondition = (ET_NT_BOOLEAN_TRUE != m_condition->GetNodeType());
    }

    void ETSearchedDMLExecutor::DoBeginExecution(quarn_uint32 in_numParamSets)
    {
        (void)in_numParamSets;
        OpenTable(DML_ROW_ESTIMATE_UNKNOWN);
    }

    void ETSearchedDMLExecutor::DoEndExecution(Support::AutoPtr<DSI::IResult>& out_result) { CloseTable(out_result); }
}
}
