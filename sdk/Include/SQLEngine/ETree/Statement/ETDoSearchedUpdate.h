// ETDoSearchedUpdate: UPDATE ... SET ... WHERE and the searched UPSERT, the
// executor of the statement nodes of ETSearchedUpdate.h. The SET values go
// into every row that the condition selects; only the SET columns are
// written. An UPSERT that matched no row appends one: the SET columns from
// their values, every other column as its default.
#pragma once

#include <atomic>
#include <vector>

#include "DSI/Core/IColumns.h"
#include "SQLEngine/ETree/Statement/ETSearchedDMLExecutor.h"
#include "SQLEngine/ETree/Statement/ETSetClause.h"
#include "SQLEngine/ETree/Statement/ETSetClauseList.h"
#include "Support/AutoPtr.h"

namespace Quarn
{
namespace SQLEngine
{
    class ETDoSearchedUpdate : public ETSearchedDMLExecutor
    {
    public:
        struct Args
        {
            Support::AutoPtr<ETTable> m_tableOperand;
            /// The target table's columns: read while constructing, freed with the record.
            Support::AutoPtr<DSI::IColumns> m_tableColumns;
            Support::AutoPtr<ETSetClauseList> m_setClauses;
            /// The WHERE condition; the constant-true node when there is none.
            Support::AutoPtr<ETBooleanExpr> m_condition;
            Support::AutoPtr<ETMemoryManager> m_memoryManager;
            /// The statement's cancel flag, polled before every move of the table.
            const std::atomic<bool>* m_cancelFlag = nullptr;
            bool m_isUpsert = false;
            bool m_coalesceParameterSets = true;
            std::vector<quarn_uint16> m_requestedColumns;
        };

        /// A missing table, column list, set-clause list, condition or memory
        /// manager, a requested column out of range or a SET column not in
        /// the table throws the invalid-argument error.
        explicit ETDoSearchedUpdate(Args in_args);

        /// 0 the table, 1 the set-clause list, 2 the condition.
        quarn_size_t GetChildCount() const { return 3; }
        ETNode* GetChild(quarn_size_t in_index) const;

        /// Updates the selected rows (an UPSERT appends one when none was
        /// selected); the set's result when the set finished a batch of its
        /// own, else none.
        void DoExecuteCurrentParamSet(Support::AutoPtr<DSI::IResult>& out_result);

        bool IsUpsert() const { return m_isUpsert; }

    private:
        void InitDataRequests(DSI::IColumns& in_columns);

        /// Writes the SET values into the table's current row.
        void UpdateCurrentRow();

        Support::AutoPtr<ETSetClauseList> m_setClauses;
        /// One per table column; present only for the columns a clause names.
        std::vector<Support::AutoPtr<ETDataRequest>> m_dataRequests;
        /// The table columns that no clause names, ascending.
        std::vector<quarn_uint16> m_unsetColumns;
        bool m_isUpsert;
    };
}
}
