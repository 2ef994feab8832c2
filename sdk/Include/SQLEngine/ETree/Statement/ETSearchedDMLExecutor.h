// ETSearchedDMLExecutor: the scan that searched DELETE and searched UPDATE
// (and UPSERT) share. Each parameter set rescans the target table from its
// first row, polls the statement's cancel flag before every move, and hands
// each row whose condition is TRUE (FALSE and UNKNOWN keep the row) to the
// executor's change. The constant-true condition is not evaluated at all.
#pragma once

#include <atomic>
#include <vector>

#include "SQLEngine/ETree/ETCloseOnExit.h"
#include "SQLEngine/ETree/Statement/ETDMLExecutor.h"
#include "SQLEngine/ETree/MemManager/ETMemoryManager.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETSearchedDMLExecutor : public ETDMLExecutor
    {
    public:
        /// Opens the table; when coalescing, starts the one batch (its size
        /// is never known in advance).
        void DoBeginExecution(quarn_uint32 in_numParamSets);

        /// Finishes the coalesced batch and closes the table.
        void DoEndExecution(Support::AutoPtr<DSI::IResult>& out_result);

    protected:
        /// A missing condition or memory manager, besides the checks of the
        /// base, throws the invalid-argument error.
        ETSearchedDMLExecutor(Support::AutoPtr<ETTable> in_table, DSIExtDmlKind in_kind,
                              Support::AutoPtr<ETBooleanExpr> in_condition,
                              Support::AutoPtr<ETMemoryManager> in_memoryManager,
                              const std::atomic<bool>* in_cancelFlag, bool in_coalesce,
                              std::vector<quarn_uint16> in_requestedColumns);
        ~ETSearchedDMLExecutor() = default;

        /// One parameter set: rewinds the table, holds the tree's memory and
        /// (when not coalescing) the set's own batch around in_body.
        template <typename Body>
        void RunParamSet(Support::AutoPtr<DSI::IResult>& out_result, const Body& in_body)
        {
            out_result.Reset();
            m_rowCount = 0;
            m_tableOperand->Reset();
            {
                ETDMLMemoryScope memory(*m_memoryManager);
                StartSetBatch(DML_ROW_ESTIMATE_UNKNOWN);
                in_body();
            }
            FinishSetBatch(out_result);
        }

        /// Calls in_change on every row that the condition selects, counting them.
        template <typename Change>
        void ScanTarget(const Change& in_change)
        {
            ETTable& table = *m_tableOperand;
            ETMoveRequest next;
            next.m_direction = DSI::DSI_DIR_NEXT;
            next.m_offset = 1;
            if (!m_hasCondition)
            {
                for (CheckDMLCanceled(m_cancelFlag); table.Move(next); CheckDMLCanceled(m_cancelFlag))
                {
                    in_change();
                    ++m_rowCount;
                }
                return;
            }
            ETBooleanExpr& condition = *m_condition;
            condition.Open();
            ETCloseOnExit<ETBooleanExpr> closer(condition);
            for (CheckDMLCanceled(m_cancelFlag); table.Move(next); CheckDMLCanceled(m_cancelFlag))
            {
                if (ET_TRUE == condition.Evaluate())
                {
                    in_change();
                    ++m_rowCount;
                }
            }
        }

        // Freed before the table of the base: memory manager, then condition.
        Support::AutoPtr<ETBooleanExpr> m_condition;
        Support::AutoPtr<ETMemoryManager> m_memoryManager;
        const std::atomic<bool>* m_cancelFlag;
        /// False for the constant-true condition.
        bool m_hasCondition;
    };
}
}
