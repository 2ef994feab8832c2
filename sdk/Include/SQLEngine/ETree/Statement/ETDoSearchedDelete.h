// ETDoSearchedDelete: DELETE ... WHERE, the executor of the statement nodes
// of ETSearchedDelete.h: every row of the target table that the condition
// selects is deleted.
#pragma once

#include <atomic>
#include <vector>

#include "SQLEngine/ETree/Statement/ETSearchedDMLExecutor.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETDoSearchedDelete : public ETSearchedDMLExecutor
    {
    public:
        struct Args
        {
            Support::AutoPtr<ETTable> m_tableOperand;
            /// The WHERE condition; the constant-true node when there is none.
            Support::AutoPtr<ETBooleanExpr> m_condition;
            Support::AutoPtr<ETMemoryManager> m_memoryManager;
            /// The statement's cancel flag, polled before every move of the table.
            const std::atomic<bool>* m_cancelFlag = nullptr;
            bool m_coalesceParameterSets = true;
            std::vector<quarn_uint16> m_requestedColumns;
        };

        /// A missing table, condition or memory manager, or a requested
        /// column out of range, throws the invalid-argument error.
        explicit ETDoSearchedDelete(Args in_args);

        /// 0 the table, 1 the condition.
        quarn_size_t GetChildCount() const { return 2; }
        ETNode* GetChild(quarn_size_t in_index) const;

        /// Deletes the selected rows; the set's result when the set finished
        /// a batch of its own, else none.
        void DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result);
    };
}
}
