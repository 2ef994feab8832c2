// ETDoInsertDefaults: INSERT ... DEFAULT VALUES, the executor of the
// statement nodes of ETInsertDefaults.h: one row of defaults per parameter set.
#pragma once

#include <vector>

#include "SQLEngine/ETree/Statement/ETDMLExecutor.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETDoInsertDefaults : public ETDMLExecutor
    {
    public:
        struct Args
        {
            Support::AutoPtr<ETTable> m_tableOperand;
            bool m_coalesceParameterSets = true;
            std::vector<quarn_uint16> m_requestedColumns;
        };

        /// A missing table, or a requested column out of range, throws the
        /// invalid-argument error.
        explicit ETDoInsertDefaults(Args in_args);

        /// 0 the table.
        quarn_size_t GetChildCount() const { return 1; }
        ETNode* GetChild(quarn_size_t in_index) const;

        /// One row per parameter set.
        quarn_int64 GetRowCount() const { return 1; }

        void DoBeginExecution(quarn_uint32 in_numParamSets);

        /// Appends one row of defaults.
        void DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result);
        void DoEndExecution(Support::AutoPtr<DSI::IResult>& out_result);
    };
}
}
